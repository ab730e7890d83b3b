#include "ordovan/Process.h"

#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "ordovan/UnwindingHook.h"
#include "persist/Exception.h"
#include "platform/MessageQueue.h"
#include "platform/MessageTarget.h"
#include "platform/Messages.h"
#include "platform/ResourceStrings.h"
#include "toolwell/AppAccess.h"

#include <memory>

IMPLEMENT_DYNAMIC(CProcess, CFolder)

namespace
{
constexpr unsigned int IDS_PAUSED = 4832;
constexpr unsigned int IDS_RESUMING_FROM_PAUSE = 4840;

// A status record posted to the main window (as a CTestStatus, the type its
// handler takes); it carries its own copy of the text, freed with the record.
class CPostedTestStatus : public CTestStatus
{
public:
    CPostedTestStatus(const CString* text, double progress, RUN_STATE state)
        : CTestStatus(nullptr, progress, state, nullptr)
    {
        if (text)
        {
            m_sText = *text;
            m_pText = &m_sText;
        }
    }
    CPostedTestStatus(const CPostedTestStatus&) = delete;
    CPostedTestStatus& operator=(const CPostedTestStatus&) = delete;

private:
    CString m_sText;
};

CMessageTarget* pMainWnd()
{
    IApplication* app = pGetApp();
    return app ? app->pGetMainWnd() : nullptr;
}
} // namespace

CProcess::CProcess(bool basePart) : CFolder(true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CProcess::CProcess(UINT type, const CString& name, bool enabled, bool basePart) : CFolder(true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
    SetType(type);
    SetName(name);
    Enable(enabled);
}

CProcess::CProcess(const CProcess& other, bool basePart)
    : CFolder(other, true), CResourceClient(other), m_bInteractive(other.m_bInteractive)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CProcess& CProcess::operator=(const CProcess& other)
{
    if (this != &other)
    {
        CTreeNode::operator=(other);
        CResourceClient::operator=(other);
        m_bInteractive = other.m_bInteractive;
    }
    return *this;
}

CProcess::~CProcess() = default;

void CProcess::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    CFolder::CreateProps(true);
    AddProp("Interactive", &m_bInteractive);
}

unsigned int CProcess::nGetIconRsrcID(bool open) const
{
    return CTreeNode::nGetIconRsrcID(open);
}

bool CProcess::bShowEnabledState() const
{
    return true;
}

void CProcess::Stop()
{
    throw STATUS_STOPPED;
}

bool CProcess::bValidate()
{
    return true;
}

bool CProcess::bGetResources()
{
    return true;
}

void CProcess::ReleaseResources() {}

void CProcess::Restore() {}

void CProcess::PostProcessing() {}

CSession* CProcess::pGetSession()
{
    for (CTreeNode* node = pGetParent(); node; node = node->pGetParent())
    {
        if (auto* session = dynamic_cast<CSession*>(node))
            return session;
    }
    return ::pGetSession();
}

void CProcess::SetRunEvent()
{
    if (CSession* session = pGetSession())
        session->GetRunEvent(CSession::RUN_EVENT_HALTED).Set();
}

void CProcess::ShowStatus(const CString* text, double progress, CTestStatus::RUN_STATE state)
{
    if (!pGetSession())
        return;
    CMessageTarget* mainWnd = pMainWnd();
    if (!mainWnd)
        return;
    std::unique_ptr<CTestStatus> record =
        std::make_unique<CPostedTestStatus>(text, progress, state);
    mainWnd->PostMessage(WM_PROCESS_STATUS, 0, std::move(record));
}

void CProcess::StopHere(UINT message)
{
    unwinding_hook::Reached(unwinding_hook::Point::STOP_TAKEN);
    // No abort of the stop lands from here on: the receiver is put back whole.
    CSequence::StopTaken();
    Restore();
    ReleaseResources();
    SetRunEvent();
    PostProcessing();
    if (message == WM_PROCESS_STOP)
    {
        MSG msg;
        CMessageQueue::Current()->PeekMessage(msg, WM_PROCESS_STOP, WM_PROCESS_STOP, true);
    }
    throw STATUS_STOPPED;
}

void CProcess::CheckEvents(bool allowPause, bool)
{
    const std::shared_ptr<CMessageQueue> queue = CMessageQueue::Current();
    MSG msg;
    // A stop (or quit) anywhere in the queue wins over everything before it.
    if (queue->PeekMessage(msg, WM_PROCESS_STOP, WM_PROCESS_STOP, false))
        StopHere(msg.message);
    // The other requests in the order they came. Nothing is paused here, so
    // a resume (or 35032) is stale; left queued it would hide a later pause.
    while (queue->PeekMessage(msg, WM_PROCESS_START, WM_PROCESS_STOP - 1, false))
    {
        if (msg.message == WM_QUIT)
            StopHere(msg.message);
        if (msg.message == WM_PROCESS_PAUSE)
        {
            if (!allowPause)
                return;
            queue->PeekMessage(msg, WM_PROCESS_PAUSE, WM_PROCESS_PAUSE, true);
            Pause();
            return;
        }
        queue->PeekMessage(msg, msg.message, msg.message, true);
    }
}

UINT CProcess::WaitWhilePaused()
{
    const std::shared_ptr<CMessageQueue> queue = CMessageQueue::Current();
    for (;;)
    {
        MSG msg;
        if (!queue->GetMessage(msg, WM_PROCESS_START, WM_PROCESS_STOP))
            return WM_QUIT;
        if (msg.message == WM_PROCESS_START || msg.message == WM_PROCESS_STOP)
            return msg.message;
        // Further pause requests (and 35032) are swallowed.
    }
}

void CProcess::Pause()
{
    ReleaseResources();
    unwinding_hook::Reached(unwinding_hook::Point::PAUSING);
    UINT request = 0;
    {
        // From here until the wait ends the step touches none of the test's
        // data and no instrument (its post-processing only posts), so the
        // test may hold the run still (a save) once it has seen "Paused";
        // leaving the wait waits for such a hold to end. The pause is marked
        // before the run event is set: whoever sees the halt (the run's
        // dialog handing the receiver over) finds the run paused. A stop
        // asked for before the mark turns the pause into that stop.
        CSequence::CPausedWorker paused;
        SetRunEvent();
        PostProcessing();
        if (paused.bStopFirst())
            request = WM_PROCESS_STOP;
        else
        {
            const CString text = resource_strings::Load(IDS_PAUSED).value_or(CString());
            ShowStatus(&text, -1.0, CTestStatus::PAUSED);
            request = WaitWhilePaused();
        }
    }

    // WM_QUIT counts as a stop: the step must not go on without its resources.
    // A stop unwinds without taking the instruments again: the step gave them
    // back when it paused, so there is nothing to restore, and the unwinding
    // callers' second ReleaseResources finds nothing to give back.
    if (request != WM_PROCESS_START)
    {
        unwinding_hook::Reached(unwinding_hook::Point::STOP_TAKEN);
        CSequence::StopTaken();
        throw STATUS_STOPPED;
    }

    const CString text = resource_strings::Load(IDS_RESUMING_FROM_PAUSE).value_or(CString());
    if (!bGetResources())
        throw CUserException();
    ShowStatus(&text, -1.0, CTestStatus::RUNNING);
    if (CMessageTarget* mainWnd = pMainWnd())
        mainWnd->PostMessage(WM_CONTINUE_COMPLETE, 0, 0);
}
