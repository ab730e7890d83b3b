#pragma once
// CGraphSettingsProcess: the step of a test sequence that makes the graph
// view take over one complete set of graph settings. The graph settings
// sheet and the process-settings views edit the settings directly
// (GetGraphSettings); a run hands their address to the main window, which
// gives them to the graph view.
//
// Stored columns after those of CProcess: "Graph Settings" (an embedded
// CGraphSettings, default-constructed). No run state.
//
// Threads: the settings are edited on the user-interface thread while no run
// is going. Start runs on the thread that calls it (the sequence worker in a
// run) and sends WM_APPLY_GRAPH_SETTINGS synchronously: the caller waits
// while the user-interface thread reads the settings, which stay owned by
// the process. No lock of its own. Called by anyone but the run's worker
// while a run holds the test, Start is refused (RunGate.h) and applies
// nothing.

#include "ordovan/Process.h"
#include "support/GraphSettings.h"

class CGraphSettingsProcess : public CProcess
{
    DECLARE_DYNCREATE(CGraphSettingsProcess)

public:
    static constexpr WORD CLASS_ID = 26;

    // Default settings; unless basePart the stored members are registered.
    explicit CGraphSettingsProcess(bool basePart = false);
    // The process part and a copy of the settings.
    CGraphSettingsProcess(const CGraphSettingsProcess& other, bool basePart = false);
    // The process part and the settings.
    CGraphSettingsProcess& operator=(const CGraphSettingsProcess& other);
    ~CGraphSettingsProcess() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;

    // The settings, edited in place (no dirty marking of the process).
    CGraphSettings& GetGraphSettings() { return m_GraphSettings; }
    const CGraphSettings& GetGraphSettings() const { return m_GraphSettings; }

    // Sends WM_APPLY_GRAPH_SETTINGS (lParam the settings) to the main
    // window; nothing without one. Nothing is marked dirty.
    void Start() override;
    void Stop() override {}
    void Pause() override {}
    void CheckResources() override {}
    long lGetExecutionTime() override { return 0; }

protected:
    void CreateProps(bool force) override;

private:
    CGraphSettings m_GraphSettings;
};
