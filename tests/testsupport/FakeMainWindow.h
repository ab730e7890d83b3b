#pragma once
// A main window for headless tests: it handles the messages the libraries
// send and post to the application's main window the way the real one does,
// without windows, and records what it saw.

#include "platform/String.h"
#include "testsupport/RecordingTarget.h"
#include "toolwell/TestStatus.h"

#include <mutex>
#include <vector>

class CFakeMainWindow : public CRecordingTarget
{
public:
    // A copy of a status record as it arrived.
    struct Status
    {
        bool bHasText;
        CString sText;
        double dValue;
        CTestStatus::RUN_STATE eState;
        CTreeNode* pNode;
    };

    CFakeMainWindow() = default;
    explicit CFakeMainWindow(std::shared_ptr<CMessageQueue> owner)
        : CRecordingTarget(std::move(owner))
    {
    }
    ~CFakeMainWindow() override;

    // The views WM_PROCESS_STATUS is passed on to (the open test's views).
    void SetViews(std::vector<CMessageTarget*> views);

    std::vector<Status> GetStatuses() const; // every WM_TEST_STATUS, in order
    CString sGetStatusText() const;          // the status bar's text
    double dGetProgress() const;             // the progress bar's position, 0 when cleared
    int nGetRunState() const;                // the recorded run state
    std::vector<CString> GetPrompts() const; // texts of the prompt dialogs opened
    size_t nOpenPrompts() const;             // prompt dialogs still open
    int nGetOutlookFolder() const;
    bool bGetLastRunFailed() const;
    std::vector<LPARAM> GetShownTraces() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnTestStatus(const CTestStatus& status);

    mutable std::mutex m_stateMutex;
    std::vector<CMessageTarget*> m_views;
    std::vector<Status> m_statuses;
    CString m_sStatusText;
    double m_dProgress = 0;
    int m_nRunState = CTestStatus::FINISHED;
    std::vector<CString> m_prompts;
    size_t m_nOpenPrompts = 0;
    int m_nOutlookFolder = -1;
    bool m_bLastRunFailed = false;
    std::vector<LPARAM> m_shownTraces;
};
