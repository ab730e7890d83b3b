#pragma once
// CSequence: the ordered steps of a test and the owner of the worker thread
// on which a test run executes.
//
// The sub-nodes are the steps (CProcess) in run order; other nodes are
// skipped by a run. A run executes either the interactive process alone (a
// sweep or measurement started from a dialog) or every enabled process in
// order. Stored members: those of CFolder; class id 10.
//
// Run control (user-interface thread):
//   Start  releases the instrument connections of the calling thread; when a
//          run is active (a paused run) posts WM_PROCESS_START (35030) to the
//          worker, otherwise starts a new worker;
//   Pause  posts WM_PROCESS_PAUSE (35031) to an active worker;
//   Stop   posts WM_PROCESS_STOP (35033) to an active worker, then aborts
//          the test's instruments (ending the worker's waits on them, a
//          measurement's dwell and a connect included) while the worker
//          works; a worker that waits in a pause has given them back and
//          unwinds without them. The aborts are made under the run's abort
//          right (CRunAbortRight), which the worker revokes once it has taken
//          the stop (before it puts the receiver back), when a stop met its
//          pause and when it gives its instruments back, taking back the
//          aborts made before: no abort ends a restore call or outlives the
//          run.
// A stop and a pause meet in one run phase (working, paused, stopping): the
// worker marks its pause only while the run works, so a stop that comes
// first turns the pause into the stop, and a run never reads paused after
// its stop. A failure for want of resources (CUserException) once a stop
// was asked for (a connect the stop ended) ends the run as stopped.
// Other programs: from its start to its end the worker holds the receivers
// its steps measure on at the asset server (IRunDevices::HoldForRun: the
// paths their bands name, else the test's active path), and no other
// instrument of the test, so that no other program changes them between its
// bands and steps, at its prompts or in its pauses (where this program's own
// commands use them), and it is never refused by one meanwhile. An instrument another program had
// at the start is held from the first band that gets it (HoldForRun). The worker gives them back
// with its connections. The worker reports "Starting execution...", "Executing %1" for each step,
// and ends with "Done", "Execution stopped by user." or "Execution aborted due
// to error." (twice: error state, then finished), sent as WM_TEST_STATUS to
// the test's views once the main window has handled the status records the
// steps posted before (so a step's "Paused" never follows the end); it releases the instrument
// connections it made while the run still counts as active, then sets the test's first run event
// and posts WM_RECEIVER_LOCAL (35067) to the main window, lParam 1 after an error and 0
// otherwise. A failure other than CUserException is shown with the message "Error:\n".
// The server's end: when the asset server of a receiver the run holds there
// ends (killed, or gone with its bus), the run has lost that hold, and the
// server the next call starts would leave the receiver to any program: the
// run stops at once (asked from the bus's thread as Stop asks: in a band, at
// a prompt, in a pause, before its next step) and ends as aborted with the
// device-communication message naming the server's end (4816 with 11280),
// told once (not again when a call of the run met the end and told it);
// what it measured before stays.
//
// Lifetime: the worker's queue and the run state exist before the thread
// starts; the sequence owns the thread and always joins it (a new run joins
// the one that just ended). The run state is cleared before the first run
// event is set at the end, so a Start made after that event starts a new run.
// Destroying a sequence during a run first stops it and waits for the worker
// while the calling thread goes on delivering its messages.
//
// What a run borrows it gives back on every way out (end, stop, failure)
// before the run state is cleared: the interactive process runs with the
// sequence as its parent and its interactive flag set, and gets its former
// parent and a cleared flag back; the current process is cleared. A process
// that the test replaces while a run may still execute it (running or
// paused) is handed to the sequence (DeleteAfterRun), which frees it only
// once the worker has been joined.
//
// Holding a run still: the controlling thread may work on the test's data
// (a save) only while no run changes them: when no run is active, or while
// the worker waits in a pause (HoldStill). The worker marks that wait
// (CPausedWorker); once the wait ends it goes on only after such a hold has
// been released. Only the controlling thread resumes a paused run, so a
// hold taken on that thread cannot race with a resume; a stop that the
// server's end asks for leaves the pause only through that gate too.
//
// Threads: everything here is called on the controlling (user-interface)
// thread, except what the worker itself runs (RunSequence, ShowStatus,
// CPausedWorker).

#include "platform/MessageQueue.h"
#include "platform/String.h"
#include "support/Folder.h"
#include "toolwell/TestStatus.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CAutoDevice;
class CProcess;
class CReceiverRunHold;
class CRunAbortRight;
class CSession;

class CSequence : public CFolder
{
    DECLARE_DYNCREATE(CSequence)

public:
    static constexpr WORD CLASS_ID = 10;

    // No run, no interactive process; unless basePart, the stored members
    // are registered.
    explicit CSequence(bool basePart = false);
    // A sequence owns its worker: it is not copied (pClone copies the steps).
    CSequence(const CSequence&) = delete;
    CSequence& operator=(const CSequence&) = delete;
    // Ends a run that is still going (StopAndWait), then frees the steps.
    ~CSequence() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    // A new sequence with clones of the steps, without run or interactive process.
    CTreeNode* pClone() const override;

    // The first ancestor that is a test; null when there is none.
    virtual CSession* pGetSession() const;
    // Sends WM_TEST_STATUS with a record of these values (living during the
    // call) to the test's views; nothing without a test.
    virtual void ShowStatus(const CString* text, double progress, CTestStatus::RUN_STATE state,
                            CTreeNode* node);

    // The process to run alone instead of the steps; marks the sequence
    // dirty when it changes. Not owned: the owner (the test, for its
    // interactive processes) keeps it alive while the sequence holds it, and
    // one it replaces goes to DeleteAfterRun, since a run that started with
    // it goes on executing it.
    void SetInteractiveProcess(CProcess* process);
    CProcess* pGetInteractiveProcess() const { return m_pInteractiveProcess.load(); }

    // Run control; none of them lets an exception out.
    void Start();
    void Pause();
    void Stop();
    // Stops an active run (as Stop) and waits until the worker has ended,
    // delivering the calling thread's messages meanwhile. For closing the
    // test or the application.
    void StopAndWait();

    // True from Start until the worker has finished its steps (running,
    // paused or stopping).
    bool bIsRunning() const { return m_bRunActive.load(); }
    // Whether any sequence of the program has a run active: false means no
    // test's run is (any thread). Counted before a run becomes active and
    // after it has ended, so false is never answered while one is.
    static bool bAnyRunActive() { return s_nActiveRuns.load() != 0; }
    // True while the worker waits in a pause, until the controlling thread
    // resumes or stops it.
    bool bIsPaused() const { return m_phase.load() == RunPhase::PAUSED; }
    // The process the worker is running; null outside a run. Alive while
    // the run lasts.
    CProcess* pGetCurrentProcess() const { return m_pCurrentProcess.load(); }
    // The thread of the last run's worker (none before the first run); any thread.
    std::thread::id WorkerThread() const { return m_workerThread.load(); }

    // Takes a process the test no longer holds (an interactive process it
    // replaced). Deleted at once when no run is active (a worker that is
    // just ending is joined first); otherwise kept until the worker has
    // been joined (the next Start, StopAndWait, the sequence's end), so that
    // a run executing it, running or paused, never sees it freed.
    void DeleteAfterRun(std::unique_ptr<CProcess> process);

    // Holds the test's data still for work of the controlling thread (a
    // save). Owns its lock when no run can change the data until it is
    // released: no run is active (a worker that is just ending is joined
    // first), or, with pausedRunToo, the worker has marked its pause (before
    // it reported "Paused") and cannot leave it while the hold lasts. Owns
    // nothing while a run is working.
    std::unique_lock<std::mutex> HoldStill(bool pausedRunToo);

    // Made by the worker (CProcess::Pause) from just before it sets the run
    // event and reports "Paused" until its wait ends: it marks the run
    // paused while the run works; when a stop came first it marks nothing
    // (bStopFirst), and the pause is to unwind as that stop. On a thread that
    // runs no sequence it does nothing. Its end waits for a HoldStill of the
    // controlling thread to be released.
    class CPausedWorker
    {
    public:
        CPausedWorker();
        ~CPausedWorker();
        CPausedWorker(const CPausedWorker&) = delete;
        CPausedWorker& operator=(const CPausedWorker&) = delete;
        bool bStopFirst() const { return m_bStopFirst; }

    private:
        CSequence* m_pSequence;
        bool m_bStopFirst = false;
    };

    // The worker has taken its run's stop (it unwinds, and puts the
    // receiver back first): the run's abort right is revoked and the aborts
    // made under it are taken back. Nothing on a thread that runs no
    // sequence.
    static void StopTaken();
    // The run whose worker calls (none on another thread) holds device at
    // the asset server from now to its end, unless it does already (a try
    // that another program's control refused is made again); a band calls
    // it once it holds its receiver.
    static void HoldForRun(CAutoDevice& device);

protected:
    CSequence(const CSequence& other, bool basePart);
    void CreateProps(bool force) override;

    // At a run's start (off the run's worker), closes the instrument
    // connections no hold holds (IRunDevices::Release).
    virtual void ReleaseCOMInterfaces();
    // The body of the worker thread.
    virtual void RunSequence();

private:
    // The run is over (worker thread): the run state cleared, then the first
    // run event set.
    void EndRunState();
    // Clears the interactive flag of the current process and the current process.
    void ClearCurrentProcess();
    // The worker's last step: WM_RECEIVER_LOCAL posted.
    void FinishRun(bool failed);
    // Runs the interactive process alone, lent to the run (see Lifetime).
    void RunInteractive(CProcess& process);
    // Runs every enabled step in order.
    void RunSteps();
    // Tells the user that a run request failed (GUI thread).
    static void ReportControlFailure(const std::exception& failure);
    void Report(unsigned int textId, CTestStatus::RUN_STATE state, CTreeNode* node = nullptr,
                const char* p1 = nullptr);
    // Joins a worker that has ended or is ending, delivering messages meanwhile.
    void JoinWorker();
    // Revokes the run's abort right and takes its aborts back (worker).
    void RevokeAbortRight();
    // HoldForRun for this sequence's run (worker).
    void KeepAtServer(CAutoDevice& device);
    // The asset server of the named device ended while the run had the
    // control there (any thread): noted for the run, which then stops at
    // once (a stop request to its worker), and tells it at its end.
    void ServerEnded(const CString& device, CMessageQueue& worker) noexcept;
    // The device whose server ended under the run's control; empty when
    // none did.
    CString sServerEnded();
    // Holds at the asset server, for the run to its end, the receivers the
    // steps measure on (IRunDevices::HoldForRun).
    void HoldUsedDevices(const std::vector<CProcess*>& steps);

    std::thread m_worker;
    // The worker's thread, set by the worker itself (readable from any thread).
    std::atomic<std::thread::id> m_workerThread{};
    // The active run's thread queue; only the controlling thread uses it.
    std::shared_ptr<CMessageQueue> m_pWorkerQueue;
    std::atomic<bool> m_bRunActive{false};
    // Marks the run active or ended, and counts it in s_nActiveRuns.
    void SetRunActive(bool bActive);
    static inline std::atomic<int> s_nActiveRuns{0};
    std::atomic<CProcess*> m_pCurrentProcess{nullptr};
    std::atomic<CProcess*> m_pInteractiveProcess{nullptr};
    // The active run's phase; a stop and a pause meet here. Paused: the
    // worker waits in a pause (CPausedWorker) until this thread resumes
    // (working) or stops (stopping) it.
    enum class RunPhase
    {
        WORKING,
        PAUSED,
        STOPPING,
    };
    std::atomic<RunPhase> m_phase{RunPhase::WORKING};
    // The active run's right to abort its devices; made by Start before the
    // worker, revoked by the worker.
    std::shared_ptr<CRunAbortRight> m_pAbortRight;
    // Held by HoldStill; a worker leaving a pause passes it.
    std::mutex m_stillGate;
    // Replaced processes that a run may still execute; controlling thread only.
    std::vector<std::unique_ptr<CProcess>> m_afterRun;
    // The run's holds of its instruments at the asset server, from its start
    // to its end, one a device (one that holds nothing tells why); worker only.
    std::vector<std::unique_ptr<CReceiverRunHold>> m_runHolds;
    // The first device of the active run whose asset server ended while the
    // run had the control there (ServerEnded); set from the bus's thread.
    std::mutex m_serverEndMutex;
    CString m_sServerEnded;
};
