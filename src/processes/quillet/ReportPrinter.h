#pragma once
// IReportPrinter: how a composed report reaches the printer. Printing needs
// the user interface (the print dialog, the printer), which lives on the
// user-interface thread, while a report may be run by a test's worker
// thread; an implementation therefore runs the printing on the
// user-interface thread and makes a caller on another thread wait for the
// outcome. The user interface installs its implementation at start-up;
// tests install one that records what it was given. Until one is installed
// nothing can be printed.

#include "platform/String.h"
#include "toolwell/Application.h"

class IReportPrinter
{
public:
    virtual ~IReportPrinter() = default;
    // Prints the rich text (RTF) on paper of that size within those margins
    // (twips). True when it was printed; false, with the reason in reason,
    // when nothing was (the user cancelled, no printer, a failure).
    virtual bool bPrint(const CString& rtf, const CPageSize& paper, const CPageRect& margins,
                        CString& reason) = 0;
};

namespace report_printer
{
// Installs the printer (the caller keeps it alive); null removes it.
void Install(IReportPrinter* printer);
// The printer installed, or null.
IReportPrinter* pGet();
} // namespace report_printer
