#pragma once
// CEMCOutlookCtrl: the outlook bar as the main window uses it. Beside the
// bar's own notifications it tells the owner when a left-button click
// changed the selected folder (WM_OUTBAR_NOTIFY, wParam NM_FOLDERCHANGE,
// lParam the new folder); a click on the selected folder's own button sends
// nothing. It also reads any folder's item data, with which the owner frees
// what its items point to.
//
// No data of its own. User-interface thread only.

#include "mainapp/GfxOutBarCtrl.h"

class CEMCOutlookCtrl : public CGfxOutBarCtrl
{
public:
    using CGfxOutBarCtrl::CGfxOutBarCtrl;
    using CGfxOutBarCtrl::GetItemData;

    // Data of item nItem of folder nFolder; 0 for an index out of range.
    std::uintptr_t GetItemData(int nFolder, int nItem) const;
    // The items of a folder; 0 for a folder that does not exist.
    int GetItemCount(int nFolder) const;

protected:
    void OnLButtonUp(QPoint pt) override;
};
