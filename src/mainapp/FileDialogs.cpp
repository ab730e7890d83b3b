#include "mainapp/FileDialogs.h"

#include "toolwell/Application.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/FileDialog.h"
#include "vistal/ui/StringSelectDlg.h"
#include "widgery/ui/QtText.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <cmath>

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
    CFileDialog box(dialog.bOpen, dialog.sDefExt, CString(), dialog.nFlags, dialog.sFilter);
    if (!dialog.sTitle.IsEmpty())
        box.setWindowTitle(ToQString(dialog.sTitle));
    if (!dialog.sInitialFolder.IsEmpty())
        box.setDirectory(ToQString(dialog.sInitialFolder));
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

bool CFileDialogs::bPageSetup(QPrinter& printer, CPageSetupValues& values, QWidget* pParent)
{
    // The dialog's unit: hundredths of a millimetre, or thousandths of an inch.
    const QPageLayout::Unit unit = values.bMetric ? QPageLayout::Millimeter : QPageLayout::Inch;
    const double scale = values.bMetric ? 100.0 : 1000.0;
    const CPageRect& m = values.margins;
    printer.setPageMargins(
        QMarginsF(m.left / scale, m.top / scale, m.right / scale, m.bottom / scale), unit);
    QPageSetupDialog dialog(&printer, pParent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF chosen = layout.margins(unit);
    values.margins = {
        int(std::lround(chosen.left() * scale)), int(std::lround(chosen.top() * scale)),
        int(std::lround(chosen.right() * scale)), int(std::lround(chosen.bottom() * scale))};
    const QSizeF paper = layout.fullRect(unit).size();
    values.paper = {int(std::lround(paper.width() * scale)),
                    int(std::lround(paper.height() * scale))};
    return true;
}

bool CFileDialogs::bSelectStrings(QWidget* pParent, const CString& caption, const CString& prompt,
                                  std::vector<CString>& items, std::vector<bool>* pChecks)
{
    CStringSelectDlg dialog(pParent);
    return dialog.Display(&items, caption, pChecks, nullptr, prompt, true, true) == IDOK;
}
