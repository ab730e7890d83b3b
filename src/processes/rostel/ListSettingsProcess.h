#pragma once
// CListSettingsProcess: the step of a test sequence that makes the
// signal-list view take over one complete set of list settings. The list
// settings sheet and the process-settings views edit the settings directly
// (GetListSettings); a run hands their address to the main window, which
// gives them to the signal-list view.
//
// The settings carry one margin per limit line, so the process follows the
// test's limit lines as a resource client: a limit line added gets a margin
// (used, -6 dB), a deleted one loses its margin, a renamed one keeps its
// margin under the new name.
//
// Stored columns after those of CProcess: "List Settings" (an embedded
// CListSettings). A new process starts with a copy of the settings of the
// current test's interactive list settings process, else with the defaults.
// No run state.
//
// Threads: the settings are edited, and the resource notifications arrive,
// on the user-interface thread. Start runs on the thread that calls it (the
// sequence worker in a run) and sends WM_APPLY_LIST_SETTINGS synchronously:
// the caller waits while the user-interface thread reads the settings,
// which stay owned by the process. No lock of its own. Called by anyone but
// the run's worker while a run holds the test, Start is refused (RunGate.h)
// and applies nothing.

#include "ordovan/Process.h"
#include "support/ListSettings.h"

class CListSettingsProcess : public CProcess
{
    DECLARE_DYNCREATE(CListSettingsProcess)

public:
    static constexpr WORD CLASS_ID = 27;
    // The margin a new limit line gets, in dB.
    static constexpr int NEW_LIMIT_MARGIN = -6;

    // A copy of the settings of the current test's interactive list settings
    // process, else the defaults; unless basePart the stored members are
    // registered.
    explicit CListSettingsProcess(bool basePart = false);
    // The process part and a copy of the settings.
    CListSettingsProcess(const CListSettingsProcess& other, bool basePart = false);
    // The process part and the settings.
    CListSettingsProcess& operator=(const CListSettingsProcess& other);
    ~CListSettingsProcess() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;

    // The settings, edited in place (no dirty marking of the process).
    CListSettings& GetListSettings() { return m_ListSettings; }
    const CListSettings& GetListSettings() const { return m_ListSettings; }

    // Sends WM_APPLY_LIST_SETTINGS (lParam the settings) to the main window
    // (nothing without one), then marks the process dirty.
    void Start() override;
    void Stop() override {}
    void Pause() override {}
    void CheckResources() override {}
    long lGetExecutionTime() override { return 1; }

    // Nothing for a null node or one without a parent. A limit line gets a
    // margin; the process is marked dirty for every node with a parent.
    void ResourceAdded(CTreeNode* parent, CTreeNode* node) override;
    // Nothing for a null node or one without a parent. A limit line's margin
    // is removed; the process is marked dirty.
    void ResourceDeleted(CTreeNode* node) override;
    // A limit line's margin takes its new name, keeping its values; the
    // process is marked dirty in every case.
    void ResourceRenamed(CTreeNode* node, CString oldName) override;

protected:
    void CreateProps(bool force) override;

private:
    CListSettings m_ListSettings;
};
