#pragma once
// CCaptureProcess: the step of a test sequence that has the main window
// capture the graph view, the signal-list view or both into a named
// snapshot of the test, which a later report can print. The process-settings
// views edit it through the accessors, which mark it dirty when they change a
// value.
//
// Stored columns after those of CProcess, in this order: "Report Graph"
// (bool, true), "Report List" (bool, true), "List Name" (string, empty: the
// name of the snapshot to make). No run state.
//
// The capture itself is the main window's: on WM_CAPTURE_FOR_REPORT it
// calls bMakeSnapshot with its two views' captures (CaptureSnapshot.cpp).
//
// Threads: edited on the user-interface thread while no run is going. Start
// runs on the thread that calls it (the sequence worker in a run) and sends
// WM_CAPTURE_FOR_REPORT synchronously, so the process stays alive while the
// user-interface thread reads it; bMakeSnapshot runs on the user-interface
// thread. No lock of its own; the test locks its snapshots itself.

#include "ordovan/GatedSetting.h"
#include "ordovan/Process.h"

#include <functional>

class CCaptureProcess : public CProcess
{
    DECLARE_DYNCREATE(CCaptureProcess)

public:
    static constexpr WORD CLASS_ID = 24;
    // The rich text of one view's capture.
    using ViewCapture = std::function<CString()>;

    // Graph and list, no name; unless basePart the stored members are
    // registered.
    explicit CCaptureProcess(bool basePart = false);
    // The process part and the three settings.
    CCaptureProcess(const CCaptureProcess& other, bool basePart = false);
    // The process part and the three settings.
    CCaptureProcess& operator=(const CCaptureProcess& other);
    ~CCaptureProcess() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;

    void SetReportGraph(bool report) { bGatedStore(*this, m_bReportGraph, report); }
    bool bGetReportGraph() const { return m_bReportGraph; }
    void SetReportList(bool report) { bGatedStore(*this, m_bReportList, report); }
    bool bGetReportList() const { return m_bReportList; }
    // The name of the snapshot ("List Name").
    void SetSnapshotName(const CString& name) { bGatedStore(*this, m_strListName, name); }
    CString sGetSnapshotName() const { return m_strListName; }

    // Sends WM_CAPTURE_FOR_REPORT (lParam the process) to the main window;
    // nothing without one.
    void Start() override;
    void Stop() override {}
    void Pause() override {}
    void CheckResources() override {}
    long lGetExecutionTime() override { return 0; }

    // The main window's handling of WM_CAPTURE_FOR_REPORT: nothing (false)
    // without a test, with an empty name or with neither view asked for.
    // Otherwise the views asked for are captured and joined in memory, the
    // graph first, two paragraph ends, then the list, and the test inserts
    // the result as the snapshot of that name; false, and nothing inserted,
    // when a capture is not readable rich text.
    bool bMakeSnapshot(CSession* test, const ViewCapture& graph, const ViewCapture& list) const;

protected:
    void CreateProps(bool force) override;

private:
    void CopySettings(const CCaptureProcess& other);

    bool m_bReportGraph = true;
    bool m_bReportList = true;
    CString m_strListName;
};
