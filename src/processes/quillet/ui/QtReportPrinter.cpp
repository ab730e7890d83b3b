#include "processes/quillet/ui/QtReportPrinter.h"

#include "platform/MessageQueue.h"
#include "toolwell/MessageFunctions.h"
#include "widgery/ui/EMCRichEditView.h"

#include <QPrintDialog>

namespace
{
constexpr unsigned int IDS_NOT_PRINTED = 11064; // "Printing was cancelled, or no page was printed."
constexpr unsigned int IDS_UNREADABLE = 11065;  // "The report cannot be read."
// "Nothing was printed: there is no printer, and the file %1 could not be written."
constexpr unsigned int IDS_PRINT_FILE_FAILED = 11067;
} // namespace

CQtReportPrinter::CQtReportPrinter() : m_gui(CMessageQueue::Current()) {}

CQtReportPrinter::~CQtReportPrinter() = default;

bool CQtReportPrinter::bPrint(const CString& rtf, const CPageSize& paper, const CPageRect& margins,
                              CString& reason)
{
    if (m_gui->bIsOwnerThread())
        return bPrintHere(rtf, paper, margins, reason);
    return m_gui->Invoke([&] { return LRESULT(bPrintHere(rtf, paper, margins, reason)); }) != 0;
}

bool CQtReportPrinter::bRunPrintDialog(QPrintDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

bool CQtReportPrinter::bPrintHere(const CString& rtf, const CPageSize& paper,
                                  const CPageRect& margins, CString& reason)
{
    // The view's print dialog is the printer's.
    class CReportView : public CEMCRichEditView
    {
    public:
        explicit CReportView(CQtReportPrinter& printer) : m_printer(printer) {}

    protected:
        bool bRunPrintDialog(QPrintDialog& dialog) override
        {
            return m_printer.bRunPrintDialog(dialog);
        }

    private:
        CQtReportPrinter& m_printer;
    };

    CReportView view(*this);
    view.m_sizePaper = QSize(paper.cx, paper.cy);
    view.m_rectMargin = QMargins(margins.left, margins.top, margins.right, margins.bottom);
    if (!view.SetTextRTF(rtf))
    {
        reason = sGetMessageText(IDS_UNREADABLE);
        return false;
    }
    // On a machine without a printer the report goes into a PDF file.
    const CEMCRichEditView::PRINT_OUTCOME outcome = view.PrintDocument(QStringLiteral("Report"));
    if (outcome.bPrinted)
        return true;
    reason = outcome.bFileFailed
                 ? sGetMessageText(IDS_PRINT_FILE_FAILED, outcome.sPlace.toStdString().c_str())
                 : sGetMessageText(IDS_NOT_PRINTED);
    if (outcome.bFileFailed && !outcome.sReason.isEmpty())
        reason += "\n" + outcome.sReason.toStdString();
    return false;
}
