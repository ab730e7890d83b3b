/*
 * Shows the program's file, print, page-setup and string-selection dialogs. It also picks which
 * IFileDialogs the program uses: the one set by InstallFileDialogs, or else a CFileDialogs made on
 * first use. The save dialog can take over the replace question. Files that the caller's
 * pReplacedUnasked accepts are then replaced without asking, and the user is asked about the
 * others through the user-message layer.
 */
#include "mainapp/FileDialogs.h"

#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/FileDialog.h"
#include "vistal/ui/common/StringSelectDlg.h"
#include "widgery/ui/QtText.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <filesystem>
#include <system_error>

namespace
{
// "%1 already exists.\nDo you want to replace it?"
constexpr unsigned int IDS_REPLACE_FILE = 4823;

// Not owned here; null selects the program's own CFileDialogs.
IFileDialogs* s_pInstalled = nullptr;
} // namespace

IFileDialogs& GetFileDialogs()
{
    static CFileDialogs program;
    return s_pInstalled ? *s_pInstalled : program;
}

void InstallFileDialogs(IFileDialogs* pDialogs)
{
    s_pInstalled = pDialogs;
}

bool CFileDialogs::bAskFile(const FILE_DIALOG& dialog, CString& path)
{
    // Where some files there are taken over unasked, the dialog leaves the
    // question to this loop.
    const bool ask = !dialog.bOpen && dialog.pReplacedUnasked &&
                     (dialog.nFlags & CFileDialog::OFN_OVERWRITEPROMPT);
    CString name = dialog.sFileName;
    // Each pass reopens the box with the last choice as its file name. The loop ends when a file
    // is accepted or the box is cancelled. When the question is taken over, the overwrite flag is
    // cleared for the box so that Qt does not ask as well.
    for (;;)
    {
        CFileDialog box(dialog.bOpen, dialog.sDefExt, name,
                        ask ? dialog.nFlags & ~CFileDialog::OFN_OVERWRITEPROMPT : dialog.nFlags,
                        dialog.sFilter);
        if (!dialog.sTitle.IsEmpty())
            box.setWindowTitle(ToQString(dialog.sTitle));
        box.StartIn(dialog.sInitialFolder);
        if (box.DoModal() != IDOK)
            return false;
        const CString chosen = box.GetPathName();
        std::error_code error;
        // The choice is accepted at once in four cases: the loop does not ask, the file is not
        // there (an error from exists counts as not there), the callback lets the file be
        // replaced, or the user answers Yes. A No reopens the box.
        if (!ask || !std::filesystem::exists(chosen.str(), error) ||
            dialog.pReplacedUnasked(chosen) || bReplaceAsked(chosen))
        {
            path = chosen;
            return true;
        }
        name = chosen;
    }
}

bool CFileDialogs::bReplaceAsked(const CString& path)
{
    CMessageBoxRequest request;
    request.sText = sGetMessageText(IDS_REPLACE_FILE, path.c_str());
    request.nId = IDS_REPLACE_FILE;
    request.nType = MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2;
    // No is the default button, so pressing Enter keeps the existing file.
    return user_messages::Get().nMessageBox(request) == IDYES;
}

bool CFileDialogs::bAskPrinter(QPrinter& printer)
{
    QPrintDialog dialog(&printer);
    // Printing to a file, printing a selection and printing a page range are all switched off, so
    // the printer always gets all pages.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    return dialog.exec() == QDialog::Accepted;
}

bool CFileDialogs::bAskPageSetup(QPrinter& printer, QWidget* pParent)
{
    QPageSetupDialog dialog(&printer, pParent);
    return dialog.exec() == QDialog::Accepted;
}

bool CFileDialogs::bSelectStrings(QWidget* pParent, const CString& caption, const CString& prompt,
                                  std::vector<CString>& items, std::vector<bool>* pChecks)
{
    CStringSelectDlg dialog(pParent);
    return dialog.Display(&items, caption, pChecks, nullptr, prompt, true, true) == IDOK;
}
