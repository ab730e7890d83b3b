#pragma once
// CMainDialogs: the dialogs of the main window's run commands as the program
// shows them (see IMainDialogs). A dialog whose class is not plugged in here
// yet answers Cancel (false). The test-in-progress dialog, the signal
// measurement prompt, the OK/Skip question and the left-out signals notice
// are the user-interface library's.
//
// User-interface thread only.

#include "mainapp/IMainDialogs.h"

class CMainDialogs : public IMainDialogs
{
public:
    bool bSweepSheet(CMainFrame& frame, CSession& test, CCompositeSweepProcess& process) override;
    bool bMeasureSheet(CMainFrame& frame, CSession& test, const CString& caption) override;
    bool bTraceToList(CMainFrame& frame, CSession& test, CTraceToRosteless& process) override;
    bool bTraceMath(CMainFrame& frame, CSession& test, CTraceMathProcess& process) override;
    bool bTestHeader(CMainFrame& frame, CSession& test) override;
    bool bSnapshotDlg(CMainFrame& frame, CSession& test) override;
    bool bReportDlg(CMainFrame& frame, CSession& test, CReportProcess& process) override;
    ITestInProgressDlg* pCreateTestInProgress(CMainFrame& frame,
                                              const PROGRESS_TEXTS& texts) override;
    // MainDialogsEdit.cpp
    int nOptionsSheet(CMainFrame& frame, CAppOptions& options,
                      CMessageTarget* pSetupWindow) override;
    bool bGraphSettingsSheet(CMainFrame& frame, CSession& test,
                             CGraphSettingsProcess& process) override;
    bool bListSettingsSheet(CMainFrame& frame, CSession& test,
                            CListSettingsProcess& process) override;
    bool bTraceProps(CString& name, unsigned long& colour, int& createStatus) override;
    void InsertSignals(CMainFrame& frame) override;
    ISignalMeasurementPromptDlg* pCreateSignalMeasurementPrompt() override;
    void RunOkSkip(CMainFrame& frame, MEASURE_SKIP_UPDATE& question) override;
    void RunUnmeasuredSignals(CMainFrame& frame, std::vector<CSignal*>& signals,
                              const CFreqRange* range) override;
};
