/*
 * Runs the main window's modal dialogs for a test and creates its progress and prompt windows.
 * Each run method builds its dialog on the stack with the test and the main frame as parent and
 * shows it modally. Where it returns bool, the result says whether the user ended the dialog with
 * OK; the snapshot and report dialogs count as done however they close. The creating methods hand
 * back a new window and keep no pointer to it.
 */
#include "mainapp/MainDialogs.h"

#include "mainapp/MainFrame.h"
#include "mainapp/SignalMeasurementPromptWindow.h"
#include "mainapp/TestInProgressWindow.h"
#include "persist/Exception.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/measure/MeasureDlg.h"
#include "vistal/ui/report/ReportDlg.h"
#include "vistal/ui/report/TraceMathDlg.h"
#include "vistal/ui/report/TraceToListDlg.h"
#include "vistal/ui/run/OkSkipDlg.h"
#include "vistal/ui/run/UnMeasuredSignalsDlg.h"
#include "vistal/ui/setup/SessionHeaderDlg.h"
#include "vistal/ui/signallist/SnapshotDlg.h"
#include "vistal/ui/sweep/SweepDlg2.h"

// False both when the user cancels and when loading fails with a CUserException or an int. Those
// two are swallowed here; any other exception reaches the caller.
bool CMainDialogs::bSweepSheet(CMainFrame& frame, CSession& test, CCompositeSweepProcess& process)
{
    try
    {
        CSweepDlg2 sheet(&test, process, &frame, "", 0);
        return sheet.DoModal() == IDOK;
    }
    catch (const CUserException&)
    {
        // The sheet could not load the process because the receiver could not
        // be connected; the receiver layer has told the user.
    }
    catch (int)
    {
        // A driver error while loading, which the receiver layer has reported.
    }
    return false;
}

bool CMainDialogs::bMeasureSheet(CMainFrame& frame, CSession& test, const CString& caption)
{
    CMeasureDlg sheet(&test, &frame, caption.c_str(), 0);
    return sheet.DoModal() == IDOK;
}

// True only when the dialog ended with OK. A run error the dialog kept is rethrown in place of
// that result, so the caller sees the failure even after OK.
bool CMainDialogs::bTraceToList(CMainFrame& frame, CSession& test, CTraceToRosteless& process)
{
    CTraceToListDlg dialog(&test, process, &frame, "");
    const bool bAdded = dialog.DoModal() == IDOK;
    // A failed run is the command's to report, now that the dialog is gone.
    if (const std::exception_ptr error = dialog.GetRunError())
        std::rethrow_exception(error);
    return bAdded;
}

bool CMainDialogs::bTraceMath(CMainFrame& frame, CSession& test, CTraceMathProcess& process)
{
    CTraceMathDlg dialog(&test, process, &frame);
    return dialog.DoModal() == IDOK;
}

bool CMainDialogs::bTestHeader(CMainFrame& frame, CSession& test)
{
    CSessionHeaderDlg dialog(&test, &frame);
    return dialog.DoModal() == IDOK;
}

// Always true: closing the dialog by any means counts as done.
bool CMainDialogs::bSnapshotDlg(CMainFrame& frame, CSession& test)
{
    CSnapshotDlg dialog(&test, &frame);
    dialog.DoModal();
    return true;
}

bool CMainDialogs::bReportDlg(CMainFrame& frame, CSession& test, CReportProcess& process)
{
    CReportDlg dialog(&test, &process, &frame);
    dialog.DoModal();
    return true;
}

ITestInProgressDlg* CMainDialogs::pCreateTestInProgress(CMainFrame& frame,
                                                        const PROGRESS_TEXTS& texts)
{
    return CTestInProgressWindow::pCreate(texts, &frame);
}

ISignalMeasurementPromptDlg* CMainDialogs::pCreateSignalMeasurementPrompt()
{
    return new CSignalMeasurementPromptWindow;
}

// The dialog gets the question by address, so nothing is returned here; whatever it records there
// is the caller's to read.
void CMainDialogs::RunOkSkip(CMainFrame& frame, MEASURE_SKIP_UPDATE& question)
{
    COkSkipDlg dialog(&question, &frame);
    dialog.DoModal();
}

void CMainDialogs::RunUnmeasuredSignals(CMainFrame& frame, std::vector<CSignal*>& signals,
                                        const CFreqRange* range)
{
    UnMeasuredSignalsDlg dialog(&signals, &frame, range);
    dialog.DoModal();
}
