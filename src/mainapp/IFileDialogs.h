#pragma once
// IFileDialogs: the file, print and page-setup dialogs of the main window's
// file and output commands, and the string selection they put their lists in. The
// program's implementation (CFileDialogs) shows Qt's dialogs; tests install
// one that answers from a script, so that no dialog is ever shown offscreen.
// One implementation is installed for the whole program (InstallFileDialogs);
// until one is, the program's own is used.
//
// FILE_DIALOG describes one file dialog as the commands ask for it: open or
// save, the default extension, the filter in the system's form ("Test Files
// (*.tdb)|*.tdb||"), the flags of CFileDialog, the title (empty: the dialog's
// own), the folder it starts in until the user has chosen a file in any
// file dialog (empty: the Test Files folder; afterwards every dialog starts
// in the folder of the file chosen last) and the file name it shows at its
// start (empty: none). With OFN_OVERWRITEPROMPT, a save dialog asks before
// it gives a file that is there already, unless pReplacedUnasked says the
// file is one the command takes over without a question (a name the
// command's own save that never ended left reserved).
//
// User-interface thread only.

#include "platform/String.h"

#include <vector>

class QPrinter;
class QWidget;

struct FILE_DIALOG
{
    bool bOpen = true;
    CString sDefExt;
    CString sFilter;
    unsigned long nFlags = 0;
    CString sTitle;
    CString sInitialFolder;
    CString sFileName;
    bool (*pReplacedUnasked)(const CString& path) = nullptr;
    bool operator==(const FILE_DIALOG&) const = default;
};

class IFileDialogs
{
public:
    virtual ~IFileDialogs() = default;
    // The file dialog; true with the chosen full path in path on OK, false
    // (path untouched) otherwise.
    virtual bool bAskFile(const FILE_DIALOG& dialog, CString& path) = 0;
    // The print dialog over printer (all pages, no page numbers, no
    // selection, no print to file); true on OK with the printer set as the
    // user chose.
    virtual bool bAskPrinter(QPrinter& printer) = 0;
    // The page-setup dialog over printer, owned by pParent; true on OK with
    // the printer's page layout (paper and margins) as the user chose.
    virtual bool bAskPageSetup(QPrinter& printer, QWidget* pParent) = 0;
    // The string selection with Cancel, every entry ticked at the start.
    // With pChecks every item stays, in order, with its tick in *pChecks;
    // without, only the ticked items stay in items. False (nothing
    // changed) on Cancel.
    virtual bool bSelectStrings(QWidget* pParent, const CString& caption, const CString& prompt,
                                std::vector<CString>& items, std::vector<bool>* pChecks) = 0;
};

// The dialogs in use; the program's own when none is installed.
IFileDialogs& GetFileDialogs();
// Installs dialogs (null: the program's own again); the caller keeps them
// alive while installed.
void InstallFileDialogs(IFileDialogs* pDialogs);
