#pragma once
// CFileDialogs: the program's file and print dialogs (IFileDialogs): the file
// dialog is vistal's CFileDialog (Qt's own dialog, never the desktop's native
// one) without an owner window, the print and page-setup dialogs Qt's
// QPrintDialog and QPageSetupDialog, the string selection vistal's CStringSelectDlg. No data.
//
// User-interface thread only.

#include "mainapp/IFileDialogs.h"

class CFileDialogs : public IFileDialogs
{
public:
    bool bAskFile(const FILE_DIALOG& dialog, CString& path) override;
    bool bAskPrinter(QPrinter& printer) override;
    bool bAskPageSetup(QPrinter& printer, QWidget* pParent) override;
    bool bSelectStrings(QWidget* pParent, const CString& caption, const CString& prompt,
                        std::vector<CString>& items, std::vector<bool>* pChecks) override;

private:
    // The question before a file that is there is replaced (4823); true on Yes.
    static bool bReplaceAsked(const CString& path);
};
