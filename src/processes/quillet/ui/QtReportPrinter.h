#pragma once
// CQtReportPrinter: prints composed reports with Qt. The report is loaded
// into a hidden rich-text view on the paper and within the margins given,
// the print dialog is shown and the pages are printed (on a machine without
// a printer: into a new PDF file in the documents folder, whose path the
// status bar shows, CPrintDestination), always on the
// user-interface thread: the printer is created there (it remembers that
// thread's message queue), and a call from another thread (a report step
// of a test run) is carried out on it through the message layer while the
// caller waits. The user interface installs one with report_printer::Install.

#include "processes/quillet/ReportPrinter.h"

#include <memory>

class CMessageQueue;
class QPrintDialog;

class CQtReportPrinter : public IReportPrinter
{
public:
    CQtReportPrinter();
    ~CQtReportPrinter() override;
    CQtReportPrinter(const CQtReportPrinter&) = delete;
    CQtReportPrinter& operator=(const CQtReportPrinter&) = delete;

    bool bPrint(const CString& rtf, const CPageSize& paper, const CPageRect& margins,
                CString& reason) override;

protected:
    // Shows the print dialog (user-interface thread); true on OK.
    // Replaceable by tests.
    virtual bool bRunPrintDialog(QPrintDialog& dialog);

private:
    bool bPrintHere(const CString& rtf, const CPageSize& paper, const CPageRect& margins,
                    CString& reason);

    std::shared_ptr<CMessageQueue> m_gui;
};
