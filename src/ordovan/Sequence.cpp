#include "ordovan/Sequence.h"

#include "devices/AutoDevice.h"
#include "devices/ReceiverRunHold.h"
#include "devices/ToldFailures.h"
#include "ordovan/Process.h"
#include "ordovan/RunAbortRight.h"
#include "ordovan/RunDevices.h"
#include "ordovan/RunGate.h"
#include "ordovan/Session.h"
#include "ordovan/UnwindingHook.h"
#include "persist/ClassRegistry.h"
#include "persist/Exception.h"
#include "platform/Event.h"
#include "platform/MessageTarget.h"
#include "platform/Messages.h"
#include "platform/ResourceStrings.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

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

// Runs step; a failure of it is dropped, so that each of the worker's
// end steps runs even when an earlier one failed. Only our own failures and
// the library's (memory for a status text, a message box that could not be
// shown) are expected here, and nothing is left to report them to: the run
// is already over.
template <class F> void Guarded(F step) noexcept
{
    try
    {
        step();
    }
    catch (const std::exception&) // see above: the end steps go on
    {
    }
}

// The sequence whose run the calling thread executes; null on other threads.
thread_local CSequence* t_pRunningSequence = nullptr;

// Lends the interactive process to a run: the sequence becomes its parent
// and its interactive flag is set; on every way out it gets its former
// parent back and the flag cleared.
class CInteractiveLoan
{
public:
    CInteractiveLoan(CProcess& process, CSequence& sequence)
        : m_process(process), m_pFormerParent(process.pGetParent())
    {
        m_process.SetInteractive(true);
        m_process.SetParent(&sequence);
    }
    ~CInteractiveLoan()
    {
        m_process.SetInteractive(false);
        m_process.SetParent(m_pFormerParent);
    }
    CInteractiveLoan(const CInteractiveLoan&) = delete;
    CInteractiveLoan& operator=(const CInteractiveLoan&) = delete;

private:
    CProcess& m_process;
    CTreeNode* m_pFormerParent;
};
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
    catch (const std::exception&) // construction failed: out of memory or a clone of a step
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
    // A run goes on with the process it started with (DeleteAfterRun keeps
    // it), so replacing it is no change of the run's data: the mark bypasses
    // the run gate's change watch.
    if (m_pInteractiveProcess.exchange(process) != process)
        CPersists::SetDirty(true, false);
}

void CSequence::ReleaseCOMInterfaces()
{
    IRunDevices* devices = run_devices::pGet();
    CSession* session = pGetSession();
    // The worker leaves the connections the main window's holds left (a
    // receiver the run does not use, held by the window meanwhile).
    if (devices && session)
        devices->Release(*session, t_pRunningSequence != this);
}

void CSequence::JoinWorker()
{
    if (m_worker.joinable())
    {
        if (m_worker.get_id() == std::this_thread::get_id())
        {
            // Only a step could get here (deleting its own sequence); the
            // thread cannot wait for itself.
            m_worker.detach();
            return;
        }
        CMessageQueue::Current()->JoinDelivering(m_worker);
    }
    // No worker: nothing executes the processes kept for a run now.
    m_afterRun.clear();
}

void CSequence::DeleteAfterRun(std::unique_ptr<CProcess> process)
{
    if (!process)
        return;
    m_afterRun.push_back(std::move(process));
    if (!m_bRunActive.load())
        JoinWorker();
}

std::unique_lock<std::mutex> CSequence::HoldStill(bool pausedRunToo)
{
    if (!m_bRunActive.load())
        JoinWorker();
    std::unique_lock hold(m_stillGate);
    // A run that is active now stays so: only this thread could end a pause
    // or start a run. A worker that marked its pause cannot leave it while
    // the gate is held.
    if (m_bRunActive.load() && !(pausedRunToo && bIsPaused()))
        hold.unlock();
    return hold;
}

bool run_gate::bIsRunThread(const CSequence& sequence)
{
    if (t_pRunningSequence == &sequence)
        return true;
    // A thread handling a message the worker sent acts for the worker, which
    // waits meanwhile.
    const std::thread::id served = CMessageQueue::ServedSender();
    return served != std::thread::id() && served == sequence.WorkerThread();
}

CSequence::CPausedWorker::CPausedWorker() : m_pSequence(t_pRunningSequence)
{
    if (!m_pSequence)
        return;
    RunPhase working = RunPhase::WORKING;
    m_bStopFirst = !m_pSequence->m_phase.compare_exchange_strong(working, RunPhase::PAUSED);
}

CSequence::CPausedWorker::~CPausedWorker()
{
    if (!m_pSequence || m_bStopFirst)
        return;
    std::lock_guard pass(m_pSequence->m_stillGate);
    // The controlling thread ended the pause (working or stopping); a pause
    // that the thread's quit ended unwinds as a stop.
    RunPhase paused = RunPhase::PAUSED;
    m_pSequence->m_phase.compare_exchange_strong(paused, RunPhase::STOPPING);
}

void CSequence::StopTaken()
{
    if (CSequence* sequence = t_pRunningSequence)
        sequence->RevokeAbortRight();
}

void CSequence::HoldForRun(CAutoDevice& device)
{
    if (CSequence* sequence = t_pRunningSequence)
        sequence->KeepAtServer(device);
}

void CSequence::KeepAtServer(CAutoDevice& device)
{
    const auto held = std::find_if(m_runHolds.begin(), m_runHolds.end(),
                                   [&device](const std::unique_ptr<CReceiverRunHold>& hold)
                                   { return &hold->GetDevice() == &device; });
    if (held != m_runHolds.end() && !(*held)->bRefused())
        return;
    // Told when the server where the run has the control ends.
    // The server checks the run's data against their set-up, when it can:
    // asked with the take, for the whole run.
    auto hold = std::make_unique<CReceiverRunHold>(
        device, [this, name = device.sGetName(), worker = CMessageQueue::Current()]
        { ServerEnded(name, *worker); });
    if (held != m_runHolds.end())
        *held = std::move(hold);
    else
        m_runHolds.push_back(std::move(hold));
}

void CSequence::ServerEnded(const CString& device, CMessageQueue& worker) noexcept
{
    try
    {
        {
            std::lock_guard lock(m_serverEndMutex);
            if (!m_sServerEnded.IsEmpty())
                return;
            m_sServerEnded = device;
        }
        // Taken as a stop wherever the worker is: a prompt's or a pause's
        // wait, a step's check for requests, the next step.
        worker.PostThreadMessage(WM_PROCESS_STOP);
    }
    catch (const std::exception&) // no memory: the run meets the server's end at its next call
    {
    }
}

CString CSequence::sServerEnded()
{
    std::lock_guard lock(m_serverEndMutex);
    return m_sServerEnded;
}

void CSequence::RevokeAbortRight()
{
    // Once revoked, no abort of the stop lands any more; those that landed
    // before are taken back (the run devices never throw).
    if (m_pAbortRight)
        m_pAbortRight->Revoke();
    IRunDevices* devices = run_devices::pGet();
    CSession* session = pGetSession();
    if (devices && session)
        devices->EndAbort(*session);
}

void CSequence::ReportControlFailure(const std::exception& failure)
{
    Guarded([&failure] { ExceptionMessage(IDS_ERROR, &failure, nullptr); });
}

void CSequence::Start()
{
    // Closes the instrument connections no hold holds; the worker's holds
    // connect anew (the run devices never throw).
    ReleaseCOMInterfaces();
    try
    {
        if (m_bRunActive.load())
        {
            // A paused run: resume it. A hold on this thread cannot be
            // taken from now on until the worker pauses again. A run that
            // works or stops drops the request.
            RunPhase paused = RunPhase::PAUSED;
            m_phase.compare_exchange_strong(paused, RunPhase::WORKING);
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
        m_pAbortRight = std::make_shared<CRunAbortRight>();
        m_phase.store(RunPhase::WORKING);
        SetRunActive(true);
        m_worker = std::thread(
            [this, queue]
            {
                t_pRunningSequence = this;
                m_workerThread.store(std::this_thread::get_id());
                CMessageQueue::AttachToCurrentThread(queue);
                RunSequence();
            });
    }
    catch (const std::exception& failure) // no queue or no thread: the run does not start
    {
        if (!m_worker.joinable())
        {
            SetRunActive(false);
            m_pWorkerQueue.reset();
            if (CSession* session = pGetSession())
                session->GetRunEvent(CSession::RUN_EVENT_HALTED).Set();
        }
        ReportControlFailure(failure);
    }
}

void CSequence::Pause()
{
    try
    {
        if (m_bRunActive.load() && m_pWorkerQueue)
            m_pWorkerQueue->PostThreadMessage(WM_PROCESS_PAUSE);
    }
    catch (const std::exception& failure) // out of memory for the request
    {
        ReportControlFailure(failure);
    }
}

void CSequence::Stop()
{
    if (!m_bRunActive.load())
        return;
    // Only this thread ends a pause, so a worker that has marked its pause
    // stays in it until the request below; one that has not marked it yet
    // finds the stop first and unwinds as a stop.
    const RunPhase before = m_phase.exchange(RunPhase::STOPPING);
    try
    {
        if (m_pWorkerQueue)
            m_pWorkerQueue->PostThreadMessage(WM_PROCESS_STOP);
    }
    catch (const std::exception& failure) // out of memory for the request
    {
        ReportControlFailure(failure);
    }
    // Ends any wait of the worker on an instrument, and the instrument's
    // operation, so that it gets to its next check for requests, which finds
    // the request posted above (the run devices never throw). Only a working
    // run's waits are ended: a paused worker gave its instruments back
    // before it paused and unwinds without them, so its stop leaves the
    // devices (and whoever uses them meanwhile) alone; and an earlier stop
    // made the aborts already. The abort right keeps them off the devices
    // once the worker has taken the stop or given the devices back.
    IRunDevices* devices = run_devices::pGet();
    CSession* session = pGetSession();
    if (before == RunPhase::WORKING && devices && session && m_pAbortRight)
        devices->SignalAbort(*session, *m_pAbortRight);
}

void CSequence::StopAndWait()
{
    Stop();
    try
    {
        JoinWorker();
    }
    catch (const std::exception& failure) // no thread for the delivering join
    {
        ReportControlFailure(failure);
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

void CSequence::SetRunActive(bool bActive)
{
    // The count goes up before the run shows active and down after it shows
    // ended: a zero count means no run is active.
    if (bActive)
    {
        if (m_bRunActive.load())
            return;
        s_nActiveRuns.fetch_add(1);
        m_bRunActive.store(true);
    }
    else if (m_bRunActive.exchange(false))
        s_nActiveRuns.fetch_sub(1);
}

void CSequence::EndRunState()
{
    SetRunActive(false);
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
    Guarded(
        [failed]
        {
            IApplication* app = pGetApp();
            if (CMessageTarget* mainWnd = app ? app->pGetMainWnd() : nullptr)
                mainWnd->PostMessage(WM_RECEIVER_LOCAL, 0, failed ? 1 : 0);
        });
}

void CSequence::RunInteractive(CProcess& process)
{
    m_pCurrentProcess.store(&process);
    CString name = process.sGetName();
    Report(IDS_EXECUTING, CTestStatus::RUNNING, &process, name.c_str());
    CInteractiveLoan loan(process, *this);
    // Lent, the process measures the bands it runs with.
    HoldUsedDevices({&process});
    process.Start();
}

void CSequence::RunSteps()
{
    std::vector<CProcess*> steps;
    NODEPOS pos;
    for (CTreeNode* node = pGetFirstSubNode(pos); node; node = pGetNextSubNode(pos))
        if (auto* process = dynamic_cast<CProcess*>(node); process && process->bIsEnabled())
            steps.push_back(process);
    HoldUsedDevices(steps);
    for (CTreeNode* node = pGetFirstSubNode(pos); node; node = pGetNextSubNode(pos))
    {
        auto* process = dynamic_cast<CProcess*>(node);
        m_pCurrentProcess.store(process);
        if (process && process->bIsEnabled())
        {
            // A step that checks for no request (a report, a prompt that
            // only waits for OK) never starts after the server's end.
            if (!sServerEnded().IsEmpty())
                throw CProcess::STATUS_STOPPED;
            CString name = process->sGetName();
            Report(IDS_EXECUTING, CTestStatus::RUNNING, process, name.c_str());
            process->Start();
        }
    }
}

void CSequence::HoldUsedDevices(const std::vector<CProcess*>& steps)
{
    if (IRunDevices* devices = run_devices::pGet(); devices && pGetSession())
        devices->HoldForRun(*pGetSession(), steps,
                            [this](CAutoDevice& device) { KeepAtServer(device); });
}

void CSequence::RunSequence()
{
    enum
    {
        ENDED,
        STOPPED,
        FAILED
    } outcome = ENDED;
    // A failure to show once the run is over (the dialog waiting for the
    // run event may close meanwhile).
    std::unique_ptr<CException> failure;
    // What the run's devices told: a server's end that a call met and told
    // is not told again.
    CToldFailures told;
    {
        std::lock_guard lock(m_serverEndMutex);
        m_sServerEnded.Empty();
    }
    try
    {
        Report(IDS_STARTING_EXECUTION, CTestStatus::RUNNING);
        if (CProcess* interactive = m_pInteractiveProcess.load())
            RunInteractive(*interactive);
        else
            RunSteps();
    }
    catch (CProcess::STATUS_EXCEPTION)
    {
        outcome = STOPPED;
    }
    catch (const CUserException&) // resources not available: an error without a box
    {
        // Unless a stop was asked for: it may have ended the step's connect.
        outcome = m_phase.load() == RunPhase::STOPPING ? STOPPED : FAILED;
    }
    catch (const CException& e)
    {
        outcome = FAILED;
        failure = e.Clone();
    }
    catch (...) // any other failure: reported below as an aborted run (status and 35067 with 1)
    {
        outcome = FAILED;
    }

    // A server that ended under the run's control stopped it: the run
    // failed, for that end.
    const CString serverEnded = outcome == ENDED ? CString() : sServerEnded();
    if (!serverEnded.IsEmpty())
        outcome = FAILED;
    // The run touches its processes no more once it is declared over: the
    // test may then replace, save or free them.
    if (outcome == ENDED)
        m_pCurrentProcess.store(nullptr);
    else
        ClearCurrentProcess();
    if (outcome == STOPPED)
        unwinding_hook::Reached(unwinding_hook::Point::STEPS_UNWOUND);
    // The instruments are let go while the run still counts as active: once
    // its end is seen, a new run or the main window's hand-back of the
    // receiver never meets this thread at an instrument. The abort right is
    // revoked first, so no stop's abort lands on the devices given back,
    // and the aborts made before are taken back (also from a connection
    // another thread made, which the release leaves to that thread).
    RevokeAbortRight();
    ReleaseCOMInterfaces();
    // What the run held at the asset server goes with it (a hold never throws).
    m_runHolds.clear();
    if (outcome == STOPPED)
        unwinding_hook::Reached(unwinding_hook::Point::DEVICES_GIVEN_BACK);
    // The run state is cleared before the run event is set, so that a Start
    // made as soon as the event is seen starts a new run.
    EndRunState();
    if (failure)
        Guarded([&failure] { ExceptionMessage(IDS_ERROR, failure.get(), nullptr); });
    if (!serverEnded.IsEmpty() && !told.bServerEnded())
        Guarded([&serverEnded] { CAutoDevice::TellServerEnded(serverEnded); });
    switch (outcome)
    {
    case ENDED:
        Guarded([this] { Report(IDS_DONE, CTestStatus::FINISHED); });
        break;
    case STOPPED:
        Guarded([this] { Report(IDS_EXECUTION_STOPPED, CTestStatus::FINISHED); });
        break;
    case FAILED:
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
