/*
 * Adds reads of any folder's items and a folder-change notice to the outlook bar. The notice
 * compares the selected folder before and after the base class handles the button release.
 */
#include "mainapp/EMCOutlookCtrl.h"

std::uintptr_t CEMCOutlookCtrl::GetItemData(int nFolder, int nItem) const
{
    const CBarFolder* folder = pGetFolder(nFolder);
    if (!folder || nItem < 0 || nItem >= folder->GetItemCount())
        return 0;
    return folder->items[static_cast<std::size_t>(nItem)]->dwData;
}

int CEMCOutlookCtrl::GetItemCount(int nFolder) const
{
    const CBarFolder* folder = pGetFolder(nFolder);
    return folder ? folder->GetItemCount() : 0;
}

void CEMCOutlookCtrl::OnLButtonUp(QPoint pt)
{
    // The folder changes only when the button is let go over another folder.
    const int before = GetSelectedFolder();
    CGfxOutBarCtrl::OnLButtonUp(pt);
    if (GetSelectedFolder() != before)
        Notify(NM_FOLDERCHANGE, GetSelectedFolder());
}
