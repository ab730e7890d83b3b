#include "ordovan/Sequence.h"

#include "ordovan/Process.h"
#include "ordovan/RunDevices.h"
#include "ordovan/Session.h"
#include "persist/ClassRegistry.h"
#include "persist/Exception.h"
#include "platform/Event.h"
#include "platform/MessageTarget.h"
#include "platform/Messages.h"
#include "platform/ResourceStrings.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"

#include <memory>
#include <utility>

IMPLEMENT_DYNCREATE(CSequence, CFolder)

namespace
{
constexpr unsigned int IDS_DONE = 1443;
constexpr unsigned int IDS_ERROR = 4825;
constexpr unsigned int IDS_STARTING_EXECUTION = 4830;
constexpr unsigned int IDS_EXECUTING = 4831;
constexpr unsigned int IDS_EXECUTION_ABORTED = 11013;
constexpr unsigned int IDS_EXECUTION_STOPPED = 11014;

// Waits until the main window has handled what was posted to it before (the
// steps' WM_PROCESS_STATUS records): a no-op message is posted behind them,
// and its record, freed once it has been handled (or dropped), signals. The
// message layer delivers a sent message before posted ones, so without this
// a status the worker sends to the views could overtake a step's earlier
// "Paused" or progress record, and the user interface would show the run
// paused after it has ended.
void WaitForPostedStatuses()
{
    IApplication* app = pGetApp();
    CMessageTarget* mainWnd = app ? app->pGetMainWnd() : nullptr;
    if (!mainWnd || mainWnd->GetOwnerQueue()->bIsOwnerThread())
        return;
    struct CDeliveredMark
    {
        explicit CDeliveredMark(std::shared_ptr<CEvent> event) : m_event(std::move(event)) {}
        CDeliveredMark(const CDeliveredMark&) = delete;
        CDeliveredMark& operator=(const CDeliveredMark&) = delete;
        ~CDeliveredMark() { m_event->Set(); }
        std::shared_ptr<CEvent> m_event;
    };
    auto delivered = std::make_shared<CEvent>(true);
    mainWnd->PostMessage(WM_FRAME_NO_OP, 0, std::make_unique<CDeliveredMark>(delivered));
    delivered->Wait();
}

// Runs step and drops whatever it throws (the worker's clean-up steps each
// run even when an earlier one failed).
template <class F> void Guarded(F step) noexcept
{
    try
    {
        step();
    }
    catch (...)
    {
    }
}
} // namespace

CSequence::CSequence(bool basePart) : CFolder(true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CSequence::CSequence(const CSequence& other, bool basePart) : CFolder(other, true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CSequence::~CSequence()
{
    StopAndWait();
}

void CSequence::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    CFolder::CreateProps(true);
}

CTreeNode* CSequence::pClone() const
{
    try
    {
        return new CSequence(*this, false);
    }
    catch (...)
    {
        return nullptr;
    }
}

CSession* CSequence::pGetSession() const
{
    for (CTreeNode* node = pGetParent(); node; node = node->pGetParent())
    {
        if (auto* session = dynamic_cast<CSession*>(node))
            return session;
    }
    return nullptr;
}

void CSequence::ShowStatus(const CString* text, double progress, CTestStatus::RUN_STATE state,
                           CTreeNode* node)
{
    CSession* session = pGetSession();
    if (!session)
        return;
    WaitForPostedStatuses();
    CString copy = text ? *text : CString();
    CTestStatus status(text ? &copy : nullptr, progress, state, node);
    session->MessageAllViews(nullptr, WM_TEST_STATUS, 0, reinterpret_cast<LPARAM>(&status));
}

void CSequence::SetInteractiveProcess(CProcess* process)
{
    if (m_pInteractiveProcess.exchange(process) != process)
        SetDirty(true, false);
}

void CSequence::ReleaseCOMInterfaces()
{
    IRunDevices* devices = run_devices::pGet();
    CSession* session = pGetSession();
    if (devices && session)
        devices->Release(*session);
}

void CSequence::JoinWorker()
{
    if (!m_worker.joinable())
        return;
    if (m_worker.get_id() == std::this_thread::get_id())
    {
        // Only a step could get here (deleting its own sequence); the thread
        // cannot wait for itself.
        m_worker.detach();
        return;
    }
    CMessageQueue::Current()->JoinDelivering(m_worker);
}

void CSequence::Start()
{
    try
    {
        ReleaseCOMInterfaces();
    }
    catch (...)
    {
    }
    try
    {
        if (m_bRunActive.load())
        {
            // A paused run: resume it.
            m_pWorkerQueue->PostThreadMessage(WM_PROCESS_START);
            return;
        }
        // The last run has ended its steps; its thread is at most finishing.
        JoinWorker();
        // The worker makes objects (signals, traces) while this thread does
        // too: every class's member table is filled here first.
        CClassRegistry::FillMemberTables();
        // Queue and run state exist before the thread, so requests posted
        // right after Start reach it.
        auto queue = CMessageQueue::Create();
        m_pWorkerQueue = queue;
        m_bRunActive.store(true);
        try
        {
            m_worker = std::thread(
                [this, queue]
                {
                    try
                    {
                        CMessageQueue::AttachToCurrentThread(queue);
                    }
                    catch (...)
                    {
                        EndRunState();
                        return;
                    }
                    RunSequence();
                });
        }
        catch (...)
        {
            m_bRunActive.store(false);
            m_pWorkerQueue.reset();
        }
    }
    catch (...)
    {
    }
}

void CSequence::Pause()
{
    try
    {
        if (m_bRunActive.load() && m_pWorkerQueue)
            m_pWorkerQueue->PostThreadMessage(WM_PROCESS_PAUSE);
    }
    catch (...)
    {
    }
}

void CSequence::Stop()
{
    if (!m_bRunActive.load())
        return;
    try
    {
        // Ends any wait of the worker for an instrument, so that it gets to
        // its next check for requests.
        IRunDevices* devices = run_devices::pGet();
        CSession* session = pGetSession();
        if (devices && session)
            devices->SignalAbort(*session);
    }
    catch (...)
    {
    }
    try
    {
        if (m_pWorkerQueue)
            m_pWorkerQueue->PostThreadMessage(WM_PROCESS_STOP);
    }
    catch (...)
    {
    }
}

void CSequence::StopAndWait()
{
    try
    {
        Stop();
        JoinWorker();
    }
    catch (...)
    {
    }
}

void CSequence::Report(unsigned int textId, CTestStatus::RUN_STATE state, CTreeNode* node,
                       const char* p1)
{
    CString text = resource_strings::Load(textId).value_or(CString());
    if (p1)
        text.Replace("%1", p1);
    ShowStatus(&text, 0.0, state, node);
}

void CSequence::EndRunState()
{
    m_bRunActive.store(false);
    if (CSession* session = pGetSession())
        session->GetRunEvent(CSession::RUN_EVENT_HALTED).Set();
}

void CSequence::ClearCurrentProcess()
{
    if (CProcess* process = m_pCurrentProcess.exchange(nullptr))
        process->SetInteractive(false);
}

void CSequence::FinishRun(bool failed)
{
    Guarded([this] { ReleaseCOMInterfaces(); });
    Guarded(
        [failed]
        {
            IApplication* app = pGetApp();
            if (CMessageTarget* mainWnd = app ? app->pGetMainWnd() : nullptr)
                mainWnd->PostMessage(WM_RECEIVER_LOCAL, 0, failed ? 1 : 0);
        });
}

void CSequence::RunSequence()
{
    enum
    {
        ENDED,
        STOPPED,
        FAILED
    } outcome = ENDED;
    bool bStateEnded = false;
    try
    {
        Report(IDS_STARTING_EXECUTION, CTestStatus::RUNNING);
        if (CProcess* interactive = m_pInteractiveProcess.load())
        {
            m_pCurrentProcess.store(interactive);
            CString name = interactive->sGetName();
            Report(IDS_EXECUTING, CTestStatus::RUNNING, interactive, name.c_str());
            interactive->SetInteractive(true);
            interactive->SetParent(this);
            interactive->Start();
            interactive->SetInteractive(false);
            interactive->SetParent(nullptr);
        }
        else
        {
            NODEPOS pos;
            for (CTreeNode* node = pGetFirstSubNode(pos); node; node = pGetNextSubNode(pos))
            {
                auto* process = dynamic_cast<CProcess*>(node);
                m_pCurrentProcess.store(process);
                if (process && process->bIsEnabled())
                {
                    CString name = process->sGetName();
                    Report(IDS_EXECUTING, CTestStatus::RUNNING, process, name.c_str());
                    process->Start();
                }
            }
        }
    }
    catch (CProcess::STATUS_EXCEPTION)
    {
        outcome = STOPPED;
    }
    catch (CException& e)
    {
        outcome = FAILED;
        // The run is over before the box is shown: the dialog waiting for
        // the run event may close meanwhile.
        EndRunState();
        bStateEnded = true;
        if (!dynamic_cast<CUserException*>(&e))
            Guarded([&e] { ExceptionMessage(IDS_ERROR, &e, nullptr); });
    }
    catch (...)
    {
        outcome = FAILED;
    }

    // The run state is cleared before the run event is set, so that a Start
    // made as soon as the event is seen starts a new run.
    if (!bStateEnded)
        EndRunState();
    switch (outcome)
    {
    case ENDED:
        m_pCurrentProcess.store(nullptr);
        Guarded([this] { Report(IDS_DONE, CTestStatus::FINISHED); });
        break;
    case STOPPED:
        Guarded([this] { ClearCurrentProcess(); });
        Guarded([this] { Report(IDS_EXECUTION_STOPPED, CTestStatus::FINISHED); });
        break;
    case FAILED:
        Guarded([this] { ClearCurrentProcess(); });
        Guarded(
            [this]
            {
                Report(IDS_EXECUTION_ABORTED, CTestStatus::ERROR);
                Report(IDS_EXECUTION_ABORTED, CTestStatus::FINISHED);
            });
        break;
    }
    FinishRun(outcome == FAILED);
}
