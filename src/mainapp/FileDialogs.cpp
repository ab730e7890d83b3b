#include "mainapp/FileDialogs.h"

#include "toolwell/UserMessages.h"
#include "vistal/ui/common/FileDialog.h"
#include "vistal/ui/common/StringSelectDlg.h"
#include "widgery/ui/QtText.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace
{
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
    CFileDialog box(dialog.bOpen, dialog.sDefExt, dialog.sFileName, dialog.nFlags, dialog.sFilter);
    if (!dialog.sTitle.IsEmpty())
        box.setWindowTitle(ToQString(dialog.sTitle));
    box.StartIn(dialog.sInitialFolder);
    if (box.DoModal() != IDOK)
        return false;
    path = box.GetPathName();
    return true;
}

bool CFileDialogs::bAskPrinter(QPrinter& printer)
{
    QPrintDialog dialog(&printer);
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
