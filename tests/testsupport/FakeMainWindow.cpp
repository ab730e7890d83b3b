/*
 * WindowProc passes each message to the base handler first, then updates this window's state under
 * one mutex. The getters copy that state out under the same mutex, so tests on other threads read
 * consistent snapshots. WM_TEST_STATUS feeds OnTestStatus, which models the status bar, progress
 * bar, run state and open prompts. WM_PROCESS_STATUS forwards a status record to the views given
 * to SetViews.
 */
#include "testsupport/FakeMainWindow.h"

CFakeMainWindow::~CFakeMainWindow() = default;

void CFakeMainWindow::SetViews(std::vector<CMessageTarget*> views)
{
    std::lock_guard lock(m_stateMutex);
    m_views = std::move(views);
}

std::vector<CFakeMainWindow::Status> CFakeMainWindow::GetStatuses() const
{
    std::lock_guard lock(m_stateMutex);
    return m_statuses;
}

CString CFakeMainWindow::sGetStatusText() const
{
    std::lock_guard lock(m_stateMutex);
    return m_sStatusText;
}

double CFakeMainWindow::dGetProgress() const
{
    std::lock_guard lock(m_stateMutex);
    return m_dProgress;
}

int CFakeMainWindow::nGetRunState() const
{
    std::lock_guard lock(m_stateMutex);
    return m_nRunState;
}

std::vector<CString> CFakeMainWindow::GetPrompts() const
{
    std::lock_guard lock(m_stateMutex);
    return m_prompts;
}

size_t CFakeMainWindow::nOpenPrompts() const
{
    std::lock_guard lock(m_stateMutex);
    return m_nOpenPrompts;
}

int CFakeMainWindow::nGetOutlookFolder() const
{
    std::lock_guard lock(m_stateMutex);
    return m_nOutlookFolder;
}

bool CFakeMainWindow::bGetLastRunFailed() const
{
    std::lock_guard lock(m_stateMutex);
    return m_bLastRunFailed;
}

std::vector<LPARAM> CFakeMainWindow::GetShownTraces() const
{
    std::lock_guard lock(m_stateMutex);
    return m_shownTraces;
}

void CFakeMainWindow::OnTestStatus(const CTestStatus& status)
{
    std::lock_guard lock(m_stateMutex);
    m_statuses.push_back(Status{status.m_pText != nullptr,
                                status.m_pText ? *status.m_pText : CString(), status.m_dValue,
                                status.m_eState, status.m_pNode});
    if (status.m_pText)
        m_sStatusText = *status.m_pText;
    // Zero or negative values leave the progress bar where it was.
    if (status.m_dValue > 0)
        m_dProgress = status.m_dValue;
    // A PROGRESS record only moves the bar and never changes the run state.
    if (status.m_eState != CTestStatus::PROGRESS)
        m_nRunState = status.m_eState;
    // Any state but PAUSED closes all open prompts; for example, RUNNING after one prompt drops
    // the count from 1 to 0.
    if (status.m_eState != CTestStatus::PAUSED)
        m_nOpenPrompts = 0;
    // Any state outside these three clears the bar, even after the value set above: a FINISHED
    // record with value 0.7 leaves the progress at 0.
    if (status.m_eState != CTestStatus::RUNNING && status.m_eState != CTestStatus::PAUSED &&
        status.m_eState != CTestStatus::PROGRESS)
        m_dProgress = 0;
}

LRESULT CFakeMainWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    CRecordingTarget::WindowProc(message, wParam, lParam);
    switch (message)
    {
    case WM_TEST_STATUS:
        if (lParam)
            OnTestStatus(*reinterpret_cast<const CTestStatus*>(lParam));
        break;
    case WM_PROMPT_CONTINUE:
    {
        // A missing text still counts as an opened prompt, with empty text.
        const auto text = TakeMessageRecord<CString>(lParam);
        std::lock_guard lock(m_stateMutex);
        m_prompts.push_back(text ? *text : CString());
        ++m_nOpenPrompts;
        break;
    }
    case WM_CHANGE_OUTLOOK_FOLDER:
    {
        std::lock_guard lock(m_stateMutex);
        m_nOutlookFolder = static_cast<int>(lParam);
        break;
    }
    case WM_SHOW_TRACE_SYNC:
    {
        std::lock_guard lock(m_stateMutex);
        m_shownTraces.push_back(lParam);
        break;
    }
    case WM_RECEIVER_LOCAL:
    {
        std::lock_guard lock(m_stateMutex);
        m_bLastRunFailed = lParam != 0;
        break;
    }
    case WM_PROCESS_STATUS:
    {
        // Lent to the views, then freed here.
        const auto status = TakeMessageRecord<CTestStatus>(lParam);
        if (!status)
            break;
        // The views are copied and the lock released before sending, so a view handler that calls
        // back into this window cannot deadlock on m_stateMutex.
        std::vector<CMessageTarget*> views;
        {
            std::lock_guard lock(m_stateMutex);
            views = m_views;
        }
        for (CMessageTarget* view : views)
            view->SendMessage(WM_TEST_STATUS, 0, lParam);
        break;
    }
    default:
        break;
    }
    return 0;
}
