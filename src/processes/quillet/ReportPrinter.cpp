/*
 * Holds the installed printer in an atomic pointer that any thread may set or read.
 */
#include "processes/quillet/ReportPrinter.h"

#include <atomic>

namespace
{
std::atomic<IReportPrinter*> g_printer{nullptr};
} // namespace

namespace report_printer
{
void Install(IReportPrinter* printer)
{
    g_printer.store(printer);
}

IReportPrinter* pGet()
{
    return g_printer.load();
}
} // namespace report_printer
