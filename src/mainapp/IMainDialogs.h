#pragma once
// IMainDialogs: the dialogs the main window's run commands open: the sweep
// sheet, the measurement sheet, the add-peaks dialog, the trace math dialog,
// the test header dialog (each modal, true for OK) and the modeless
// test-in-progress dialog. The window reaches them only through this
// interface (CMainDialogs unless a test installs another one with
// CMainFrame::SetMainDialogs), so that the window is tested with recording
// dialogs and each dialog is plugged in where CMainDialogs makes it.
//
// ITestInProgressDlg is the window's side of a test-in-progress dialog: the
// message target the window forwards a running test's requests to (and posts
// WM_CLOSE to when the run ends), and showing or hiding it. The dialog owns
// itself: it goes when it is closed, and tells the window first with 35063,
// so the window's pointer is valid until that message.
//
// User-interface thread only.

#include "platform/String.h"

#include <vector>

class CAppOptions;
class CCompositeSweepProcess;
class CGraphSettingsProcess;
class CListSettingsProcess;
class CFreqRange;
class CSignal;
class ISignalMeasurementPromptDlg;
struct MEASURE_SKIP_UPDATE;
class CMainFrame;
class CMessageTarget;
class CProcess;
class CReportProcess;
class CSession;
class CTraceMathProcess;
class CTraceToRosteless;

class ITestInProgressDlg
{
public:
    virtual ~ITestInProgressDlg() = default;
    virtual CMessageTarget& GetTarget() = 0;
    // Shown (true) or hidden (false).
    virtual void ShowWindow(bool bShow) = 0;
};

class IMainDialogs
{
public:
    // The texts of a test-in-progress dialog: string numbers of caption,
    // title and message, and the placement number.
    struct PROGRESS_TEXTS
    {
        unsigned int nCaption = 0;
        unsigned int nTitle = 0;
        unsigned int nMessage = 0;
        int nPlacement = 0;
        bool operator==(const PROGRESS_TEXTS&) const = default;
    };

    virtual ~IMainDialogs() = default;
    // The sweep sheet over process (the test's interactive sweep), first
    // page 0, empty caption. On OK it has written the bands and settings
    // into the process and made it the sequence's interactive process.
    virtual bool bSweepSheet(CMainFrame& frame, CSession& test,
                             CCompositeSweepProcess& process) = 0;
    // The measurement sheet with the caption text, first page 0. Its OK
    // starts the measurement run itself.
    virtual bool bMeasureSheet(CMainFrame& frame, CSession& test, const CString& caption) = 0;
    // The add-peaks dialog over process, empty caption; it edits the
    // process and runs it. May throw.
    virtual bool bTraceToList(CMainFrame& frame, CSession& test, CTraceToRosteless& process) = 0;
    // The trace math dialog over a process that lives only while the dialog
    // is shown; the dialog runs what it needs itself.
    virtual bool bTraceMath(CMainFrame& frame, CSession& test, CTraceMathProcess& process) = 0;
    // The test header dialog.
    virtual bool bTestHeader(CMainFrame& frame, CSession& test) = 0;
    // A new modeless test-in-progress dialog with the texts, made modeless
    // from template 185 as a window owned by the frame (kept above it, and
    // gone with it) and not yet shown; null when it could not be made.
    virtual ITestInProgressDlg* pCreateTestInProgress(CMainFrame& frame,
                                                      const PROGRESS_TEXTS& texts) = 0;

    // The output dialogs, modal over the window: the report dialog over the
    // test's interactive report process (it makes the report itself) and
    // the snapshot dialog of the test. Cancel (false) until plugged in.
    virtual bool bReportDlg(CMainFrame& /*frame*/, CSession& /*test*/, CReportProcess& /*process*/)
    {
        return false;
    }
    virtual bool bSnapshotDlg(CMainFrame& /*frame*/, CSession& /*test*/) { return false; }

    // The edit and view commands' dialogs, modal; Cancel (false, 0) until
    // plugged in. The options sheet captioned "Options" over the window
    // edits the options in place and tells the setup window (may be null)
    // of changed units; its answer, 1 for OK.
    virtual int nOptionsSheet(CMainFrame& /*frame*/, CAppOptions& /*options*/,
                              CMessageTarget* /*pSetupWindow*/)
    {
        return 0;
    }
    // The graph and list settings sheets over the test's process, empty
    // caption, first page 0; they apply what they change themselves.
    virtual bool bGraphSettingsSheet(CMainFrame& /*frame*/, CSession& /*test*/,
                                     CGraphSettingsProcess& /*process*/)
    {
        return false;
    }
    virtual bool bListSettingsSheet(CMainFrame& /*frame*/, CSession& /*test*/,
                                    CListSettingsProcess& /*process*/)
    {
        return false;
    }
    // The receiver trace's name, colour and create status (0 replace, 1 add
    // as max hold), without parent; on OK they hold the user's choice.
    virtual bool bTraceProps(CString& /*name*/, unsigned long& /*colour*/, int& /*createStatus*/)
    {
        return false;
    }
    // The modal insert signals dialog over the current test, the frame as
    // parent; it inserts what the user enters itself. Unplugged: nothing.
    virtual void InsertSignals(CMainFrame& /*frame*/) {}

    // The dialogs of a measurement's questions about its signals. Until they
    // are plugged in there are none: no prompt is made and the questions are
    // left as asked.
    // A new modeless per-signal prompt without a parent, not yet shown; the
    // caller owns it. Null when it could not be made.
    virtual ISignalMeasurementPromptDlg* pCreateSignalMeasurementPrompt() { return nullptr; }
    // The OK/Skip question about one measured signal, modal over the window;
    // the answer goes into the record.
    virtual void RunOkSkip(CMainFrame& /*frame*/, MEASURE_SKIP_UPDATE& /*question*/) {}
    // The notice of the signals left out of a measurement's range, modal
    // over the window.
    virtual void RunUnmeasuredSignals(CMainFrame& /*frame*/, std::vector<CSignal*>& /*signals*/,
                                      const CFreqRange* /*range*/)
    {
    }
};
