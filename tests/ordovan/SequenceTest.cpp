#include "RunFixture.h"

#include "ordovan/CompositeTrace.h"
#include "ordovan/RunGate.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "ordovan/UndoManager.h"
#include "ordovan/UnwindingHook.h"
#include "persist/EMCException.h"
#include "persist/Exception.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

namespace
{
using Sequence = RunFixture;

constexpr int RUNNING = CTestStatus::RUNNING;
constexpr int FINISHED = CTestStatus::FINISHED;
constexpr int PAUSED = CTestStatus::PAUSED;
constexpr int FAILED = CTestStatus::ERROR;
} // namespace

TEST_F(Sequence, NormalRunReportsEachEnabledProcessThenDone)
{
    CScriptedProcess* a = pAddProcess("A");
    pAddProcess("B", 2, false);
    m_pSequence->AddSubNode(new CFolder(false)); // not a process: skipped
    CScriptedProcess* c = pAddProcess("C");
    Watch();

    m_pSession->Start();
    ASSERT_TRUE(bWaitForRunEnds(1));
    m_pSequence->StopAndWait();

    EXPECT_EQ(Statuses(), (std::vector<SeenStatus>{{"Starting execution...", RUNNING, nullptr},
                                                   {"Executing A", RUNNING, a},
                                                   {"Executing C", RUNNING, c},
                                                   {"Done", FINISHED, nullptr}}));
    EXPECT_EQ(RunEnds(), std::vector<LPARAM>{0});
    EXPECT_TRUE(bEndsWithRunEnd());
    EXPECT_EQ(m_log.Get(), (std::vector<std::string>{"A start", "A end", "C start", "C end"}));
    EXPECT_TRUE(m_pSession->GetRunEvent(CSession::RUN_EVENT_HALTED).TryWait());
    EXPECT_FALSE(m_pSequence->bIsRunning());
    EXPECT_EQ(m_pSequence->pGetCurrentProcess(), nullptr);
    EXPECT_TRUE(m_messages.GetShown().empty());
}

TEST_F(Sequence, EmptySequenceStartsAndEnds)
{
    Watch();
    m_pSession->Start();
    ASSERT_TRUE(bWaitForRunEnds(1));
    m_pSequence->StopAndWait();
    EXPECT_EQ(Statuses(), (std::vector<SeenStatus>{{"Starting execution...", RUNNING, nullptr},
                                                   {"Done", FINISHED, nullptr}}));
    EXPECT_EQ(RunEnds(), std::vector<LPARAM>{0});
}

TEST_F(Sequence, InteractiveProcessRunsAloneUnderTheSequence)
{
    pAddProcess("Step");
    auto interactive = std::make_unique<CScriptedProcess>("Sweep", m_log);
    m_pSession->SetInteractiveProcess(interactive.get());
    Watch();

    m_pSession->Start();
    ASSERT_TRUE(bWaitForRunEnds(1));
    m_pSequence->StopAndWait();

    EXPECT_EQ(Statuses(), (std::vector<SeenStatus>{{"Starting execution...", RUNNING, nullptr},
                                                   {"Executing Sweep", RUNNING, interactive.get()},
                                                   {"Done", FINISHED, nullptr}}));
    EXPECT_EQ(m_log.Get(), (std::vector<std::string>{"Sweep start", "Sweep end"}));
    EXPECT_TRUE(interactive->m_bInteractiveSeen);
    EXPECT_EQ(interactive->m_pParentSeen, m_pSequence);
    EXPECT_FALSE(interactive->bGetInteractive());
    EXPECT_EQ(interactive->pGetParent(), nullptr);
    EXPECT_EQ(m_pSession->pGetInteractiveProcess(), interactive.get());
}

TEST_F(Sequence, StopUnwindsTheProcessAndEndsTheRun)
{
    CRecordingRunDevices devices;
    CScriptedProcess* a = pAddProcess("A", 3);
    pAddProcess("B");
    CScriptedProcess::Gate gate{1, CEvent(), CEvent()};
    a->m_gates.push_back(&gate);
    Watch();

    m_pSession->Start();
    ASSERT_TRUE(gate.reached.Wait(std::chrono::seconds(60)));
    m_pSession->Stop();
    gate.open.Set();
    ASSERT_TRUE(bWaitForRunEnds(1));
    m_pSequence->StopAndWait();

    EXPECT_EQ(Statuses(),
              (std::vector<SeenStatus>{{"Starting execution...", RUNNING, nullptr},
                                       {"Executing A", RUNNING, a},
                                       {"Execution stopped by user.", FINISHED, nullptr}}));
    EXPECT_EQ(RunEnds(), std::vector<LPARAM>{0});
    EXPECT_TRUE(bEndsWithRunEnd());
    // Restore, release, run event, post-processing, then the unwinding; B never runs.
    EXPECT_EQ(m_log.Get(),
              (std::vector<std::string>{"A start", "A restore", "A release", "A post"}));
    EXPECT_TRUE(m_messages.GetShown().empty());

    // Start released the connections of this thread, Stop aborted the
    // instruments, the worker took the aborts back once it had taken the
    // stop (before the restore) and again at its end, and released its own
    // connections at the end while the run still counted as active (so a run
    // started once the end is seen never meets it at an instrument).
    auto calls = devices.Get();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].what, "release");
    EXPECT_EQ(calls[0].thread, std::this_thread::get_id());
    EXPECT_EQ(calls[1].what, "abort");
    EXPECT_EQ(calls[1].thread, std::this_thread::get_id());
    EXPECT_EQ(calls[2].what, "end abort");
    EXPECT_NE(calls[2].thread, std::this_thread::get_id());
    EXPECT_EQ(calls[3].what, "end abort");
    EXPECT_EQ(calls[4].what, "release");
    EXPECT_NE(calls[4].thread, std::this_thread::get_id());
    EXPECT_FALSE(calls[0].bRunActive);
    EXPECT_TRUE(calls[4].bRunActive);
}

// The worker held at each point of its unwinding (and at the pause's mark,
// where a stop and a pause meet), and a stop made there: the run ends once,
// as stopped; it never reads paused after its stop; the instruments are
// aborted only by a stop that found the run working, and the worker takes
// those aborts back before it restores or hands anything over.
TEST_F(Sequence, AStopAtEachUnwindingPointEndsTheRunOnceAsStopped)
{
    using Point = unwinding_hook::Point;
    struct Case
    {
        const char* name;
        bool bPauseFirst; // the run is paused (and held at its mark when holdAt is PAUSING)
        Point holdAt;     // the second stop is made here (the first when the pause meets it)
    };
    const Case cases[] = {
        {"a stop meets the pause at its mark", true, Point::PAUSING},
        {"running, at the stop taken", false, Point::STOP_TAKEN},
        {"running, steps unwound", false, Point::STEPS_UNWOUND},
        {"running, devices given back", false, Point::DEVICES_GIVEN_BACK},
        {"paused, at the stop taken", true, Point::STOP_TAKEN},
        {"paused, steps unwound", true, Point::STEPS_UNWOUND},
        {"paused, devices given back", true, Point::DEVICES_GIVEN_BACK},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NewSession();
        m_log.Clear();
        CRecordingRunDevices devices;
        CScriptedProcess* a = pAddProcess("A", 3);
        CScriptedProcess::Gate gate{1, CEvent(), CEvent()};
        a->m_gates.push_back(&gate);
        Watch();
        CEvent reached(true), open(true);
        unwinding_hook::Set(
            [&](Point point)
            {
                if (point != c.holdAt)
                    return;
                reached.Set();
                open.Wait(std::chrono::seconds(60));
            });
        const size_t ends = m_pMainWnd->nCount(WM_RECEIVER_LOCAL);
        const size_t statusesBefore = Statuses().size();

        m_pSession->Start();
        ASSERT_TRUE(gate.reached.Wait(std::chrono::seconds(60)));
        const bool pausing = c.holdAt == Point::PAUSING;
        if (c.bPauseFirst)
        {
            m_pSession->Pause();
            gate.open.Set();
            if (pausing)
                ASSERT_TRUE(reached.Wait(std::chrono::seconds(60)));
            else
                ASSERT_TRUE(m_pausedShown.Wait(std::chrono::seconds(60)));
        }
        m_pSession->Stop();
        gate.open.Set();
        if (!pausing)
        {
            ASSERT_TRUE(reached.Wait(std::chrono::seconds(60)));
            m_pSession->Stop();
        }
        EXPECT_FALSE(m_pSequence->bIsPaused());
        open.Set();
        ASSERT_TRUE(bWaitForRunEnds(ends + 1));
        EXPECT_FALSE(m_pSequence->bIsPaused());
        m_pSequence->StopAndWait();
        unwinding_hook::Set({});

        std::vector<SeenStatus> statuses = Statuses();
        statuses.erase(statuses.begin(), statuses.begin() + static_cast<long>(statusesBefore));
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(),
                             SeenStatus{"Execution stopped by user.", FINISHED, nullptr}),
                  1);
        EXPECT_EQ(statuses.back(), (SeenStatus{"Execution stopped by user.", FINISHED, nullptr}));
        // A pause that the stop met is never shown.
        EXPECT_EQ(
            std::count(statuses.begin(), statuses.end(), SeenStatus{"Paused", PAUSED, nullptr}),
            c.bPauseFirst && !pausing ? 1 : 0);
        EXPECT_EQ(RunEnds().back(), 0);
        EXPECT_TRUE(m_messages.GetShown().empty());
        const std::vector<std::string> log = m_log.Get();
        EXPECT_EQ(std::count(log.begin(), log.end(), "A restore"), c.bPauseFirst ? 0 : 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "A get"), 0);

        std::vector<std::string> calls;
        for (const CRecordingRunDevices::Call& call : devices.Get())
            calls.push_back(call.what);
        const bool working = !c.bPauseFirst || pausing;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "abort"), working ? 1 : 0);
        if (working)
        {
            // The worker takes the aborts back before anything else.
            const auto abort = std::find(calls.begin(), calls.end(), "abort");
            EXPECT_NE(std::find(abort, calls.end(), "end abort"), calls.end());
        }
        EXPECT_EQ(calls.back(), "release");
        if (HasFailure())
            return;
    }
}

TEST_F(Sequence, PausedRunResumesWhereItStopped)
{
    CScriptedProcess* a = pAddProcess("A", 3);
    CScriptedProcess::Gate beforePause{1, CEvent(), CEvent()};
    CScriptedProcess::Gate afterResume{2, CEvent(), CEvent()};
    a->m_gates = {&beforePause, &afterResume};
    Watch();

    m_pSession->Start();
    ASSERT_TRUE(beforePause.reached.Wait(std::chrono::seconds(60)));
    m_pSession->Pause();
    beforePause.open.Set();
    // The process releases its resources and sets the run event when it pauses.
    ASSERT_TRUE(m_pSession->GetRunEvent(CSession::RUN_EVENT_HALTED).Wait(std::chrono::seconds(60)));
    EXPECT_TRUE(m_pSequence->bIsRunning());
    m_pSession->Pause(); // swallowed while paused
    m_pSession->Start(); // resumes: no second run
    ASSERT_TRUE(afterResume.reached.Wait(std::chrono::seconds(60)));
    ASSERT_TRUE(m_continued.Wait(std::chrono::seconds(60)));
    afterResume.open.Set();
    ASSERT_TRUE(bWaitForRunEnds(1));
    m_pSequence->StopAndWait();

    EXPECT_EQ(Statuses(), (std::vector<SeenStatus>{{"Starting execution...", RUNNING, nullptr},
                                                   {"Executing A", RUNNING, a},
                                                   {"Paused", PAUSED, nullptr},
                                                   {"Resuming from pause", RUNNING, nullptr},
                                                   {"Done", FINISHED, nullptr}}));
    EXPECT_EQ(m_pMainWnd->nCount(WM_CONTINUE_COMPLETE), 1u);
    EXPECT_EQ(RunEnds(), std::vector<LPARAM>{0});
    EXPECT_TRUE(bEndsWithRunEnd());
    EXPECT_EQ(m_log.Get(),
              (std::vector<std::string>{"A start", "A release", "A post", "A get", "A end"}));
}

TEST_F(Sequence, FailingRunIsReportedAsAbortedWithLParam1)
{
    struct Case
    {
        const char* name;
        std::function<void()> fail;
        bool bMessageBox;
    } cases[] = {
        {"database failure", [] { throw CEMCException("Disk gone"); }, true},
        {"resources missing", [] { throw CUserException(); }, false},
        {"other failure", [] { throw std::runtime_error("odd"); }, false},
    };
    size_t nRuns = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NewSession();
        CScriptedProcess* a = pAddProcess("A", 3);
        pAddProcess("B");
        a->m_nThrowAfter = 1;
        a->m_throwAfter = c.fail;
        a->SetInteractive(true);
        Watch();
        size_t nStatuses = Statuses().size();
        size_t nShown = m_messages.GetShown().size();

        m_pSession->Start();
        ASSERT_TRUE(bWaitForRunEnds(++nRuns));
        m_pSequence->StopAndWait();

        auto statuses = Statuses();
        EXPECT_EQ(
            std::vector<SeenStatus>(statuses.begin() + nStatuses, statuses.end()),
            (std::vector<SeenStatus>{{"Starting execution...", RUNNING, nullptr},
                                     {"Executing A", RUNNING, a},
                                     {"Execution aborted due to error.", FAILED, nullptr},
                                     {"Execution aborted due to error.", FINISHED, nullptr}}));
        EXPECT_EQ(RunEnds().back(), 1);
        EXPECT_TRUE(bEndsWithRunEnd());
        EXPECT_FALSE(a->bGetInteractive());
        auto shown = m_messages.GetShown();
        ASSERT_EQ(shown.size() - nShown, c.bMessageBox ? 1u : 0u);
        if (c.bMessageBox)
        {
            EXPECT_EQ(shown.back().request.nId, 4825u);
            EXPECT_NE(shown.back().request.sText.Find("Disk gone"), -1)
                << shown.back().request.sText.str();
        }
    }
}

TEST_F(Sequence, StaleResumeDoesNotHideALaterStop)
{
    CScriptedProcess* a = pAddProcess("A");
    a->m_bEndless = true;
    Watch();

    m_pSession->Start();
    m_pSession->Start(); // a second Start while running: a resume with nothing paused
    m_pSession->Start();
    m_pSession->Stop();
    ASSERT_TRUE(bWaitForRunEnds(1));
    m_pSequence->StopAndWait();

    EXPECT_EQ(Statuses().back(), (SeenStatus{"Execution stopped by user.", FINISHED, nullptr}));
    EXPECT_EQ(RunEnds(), std::vector<LPARAM>{0});
}

TEST_F(Sequence, DestroyingTheTestDuringARunStopsAndJoinsTheWorker)
{
    struct Case
    {
        const char* name;
        bool bPauseFirst;
        bool bOnViewThread; // the thread the worker's statuses are sent to
        // A paused worker has given its instruments back: its stop aborts none.
        long nAborts;
    } cases[] = {{"running", false, false, 1},
                 {"paused", true, false, 0},
                 {"on the views' thread", false, true, 1}};
    size_t nRuns = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRecordingRunDevices devices;
        if (!m_pSession)
            NewSession();
        CScriptedProcess* a = pAddProcess("A");
        a->m_bEndless = true;
        Watch();
        m_pSession->Start();
        if (c.bPauseFirst)
        {
            m_pSession->Pause();
            ASSERT_TRUE(
                m_pSession->GetRunEvent(CSession::RUN_EVENT_HALTED).Wait(std::chrono::seconds(60)));
        }

        // Returns only when the worker has ended; the deleting thread goes on
        // handling what the worker sends it meanwhile.
        if (c.bOnViewThread)
            m_loop.Invoke([this] { DeleteSession(); });
        else
            DeleteSession();

        // The run's end is posted to the main window, which handles it on its
        // own thread: wait for it rather than expect it at once.
        ASSERT_TRUE(bWaitForRunEnds(++nRuns));
        EXPECT_EQ(m_pMainWnd->nCount(WM_RECEIVER_LOCAL), nRuns);
        EXPECT_EQ(Statuses().back(), (SeenStatus{"Execution stopped by user.", FINISHED, nullptr}));
        EXPECT_EQ(RunEnds().back(), 0);
        auto calls = devices.Get();
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const auto& call) { return call.what == "abort"; }),
                  c.nAborts);
    }
}

TEST_F(Sequence, StartRightAfterTheRunEventBeginsANewRun)
{
    pAddProcess("A", 1);
    Watch();
    constexpr size_t nRuns = 50;
    CEvent& halted = m_pSession->GetRunEvent(CSession::RUN_EVENT_HALTED);
    for (size_t i = 0; i < nRuns; ++i)
    {
        m_pSession->Start();
        ASSERT_TRUE(halted.Wait(std::chrono::seconds(60))) << "run " << i;
    }
    ASSERT_TRUE(bWaitForRunEnds(nRuns));
    m_pSequence->StopAndWait();

    auto statuses = Statuses();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(),
                         SeenStatus{"Starting execution...", RUNNING, nullptr}),
              static_cast<long>(nRuns));
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), SeenStatus{"Done", FINISHED, nullptr}),
              static_cast<long>(nRuns));
}

TEST_F(Sequence, ThousandShortRunsBackToBack)
{
    pAddProcess("A", 3);
    Watch();
    constexpr size_t nRuns = 1000;
    CEvent& halted = m_pSession->GetRunEvent(CSession::RUN_EVENT_HALTED);
    for (size_t i = 0; i < nRuns; ++i)
    {
        ASSERT_FALSE(m_pSequence->bIsRunning()) << "run " << i;
        halted.Reset();
        m_pSession->Start();
        if (i % 3 == 1)
            m_pSession->Stop();
        else if (i % 3 == 2)
        {
            // Paused, unless the run was over first; either sets the run event.
            m_pSession->Pause();
            ASSERT_TRUE(halted.Wait(std::chrono::seconds(60))) << "run " << i;
            if (m_pSequence->bIsRunning())
                m_pSession->Start();
        }
        ASSERT_TRUE(bWaitForRunEnds(i + 1)) << "run " << i;
    }
    m_pSequence->StopAndWait();

    auto ends = RunEnds();
    EXPECT_EQ(ends.size(), nRuns);
    EXPECT_EQ(std::count(ends.begin(), ends.end(), 0), static_cast<long>(nRuns));
    auto statuses = Statuses();
    const long nStarted = std::count(statuses.begin(), statuses.end(),
                                     SeenStatus{"Starting execution...", RUNNING, nullptr});
    const long nDone =
        std::count(statuses.begin(), statuses.end(), SeenStatus{"Done", FINISHED, nullptr});
    const long nStopMessages =
        std::count(statuses.begin(), statuses.end(),
                   SeenStatus{"Execution stopped by user.", FINISHED, nullptr});
    EXPECT_EQ(nStarted, static_cast<long>(nRuns));
    EXPECT_EQ(nDone + nStopMessages, static_cast<long>(nRuns));
}

// While a run works, every change of the test's traces and signals from a
// thread other than the run's worker is refused with 3526 and changes
// nothing (refused signals are freed), whether it comes through the test, its
// signal list or the undo manager (whose refused entries stay); the worker's
// own changes pass. While the run is paused, signals may be added and
// changed, nothing else.
TEST_F(Sequence, OnlyTheRunsWorkerChangesTracesAndSignalsWhileTheRunIsActive)
{
    CScriptedProcess* a = pAddProcess("A", 2);
    CScriptedProcess::Gate held{1, CEvent(), CEvent()};
    a->m_gates = {&held};
    a->m_eachSegment = [this](int segment)
    {
        if (segment != 0)
            return;
        m_pSession->Insert(new CSignal(1e6, 0.0f));
        m_pSession->Insert(new CCompositeTrace("Worker", 0, TRACETYPE_MEASURED, 0.0, 0.0));
    };
    CCompositeTrace* kept =
        m_pSession->Insert(new CCompositeTrace("Kept", 0, TRACETYPE_MEASURED, 0.0, 0.0));
    CSignal* signal = m_pSession->Insert(new CSignal(2e6, 0.0f));
    ASSERT_NE(signal, nullptr);
    CSignalList& list = *m_pSession->pGetSignalList();
    CSignal changed(2.5e6, -10.0f);
    CUndoManager& undo = *m_pSession->pGetUndoMgr();
    undo.Push(UNDO_TREE_NODES, CUndoManager::sMakeTreeNodesInfo("Root", 0),
              std::vector<CPersists*>{new CTreeNode()});
    undo.Push(UNDO_SIGNAL, std::vector<CPersists*>{new CSignal(6e6, 0.0f)});
    const auto names = [this]
    {
        std::vector<CString> traces;
        m_pSession->GetCompositeTraceNames(traces);
        std::vector<std::string> all;
        for (const CString& name : traces)
            all.push_back(name.str());
        return all;
    };
    // The ids of the boxes shown from the first'th on.
    const auto idsFrom = [this](size_t first)
    {
        const std::vector<unsigned int> ids = m_messages.GetIds();
        return std::vector<unsigned int>(ids.begin() + static_cast<std::ptrdiff_t>(first),
                                         ids.end());
    };
    struct Change
    {
        const char* name;
        std::function<bool()> refused;
    };
    const std::vector<Change> changes = {
        {"insert a signal", [&] { return m_pSession->Insert(new CSignal(3e6, 0.0f)) == nullptr; }},
        {"insert signals",
         [&]
         {
             std::vector<CSignal*> more{new CSignal(4e6, 0.0f)};
             m_pSession->Insert(more);
             return more.empty();
         }},
        {"delete a signal",
         [&]
         {
             m_pSession->Delete(signal);
             return m_pSession->pGetSignalList()->size() == 2;
         }},
        {"delete ambients",
         [&]
         {
             m_pSession->DeleteAmbients();
             return true;
         }},
        {"insert a trace",
         [&]
         {
             CCompositeTrace trace("Mine", 0, TRACETYPE_MEASURED, 0.0, 0.0);
             return m_pSession->Insert(&trace) == nullptr;
         }},
        {"delete a trace", [&] { return !m_pSession->bDelete(kept); }},
        {"rename a trace", [&] { return !run_gate::bRenameTrace(*m_pSession, *kept, "Other"); }},
        {"read the receiver's trace", [&] { return !m_pSession->GetReceiverTrace(); }},
        {"delete signals through the list", [&] { return !list.Delete({signal}, nullptr); }},
        {"remove a signal from the list", [&] { return !list.Remove(signal); }},
        {"change a signal through the list",
         [&] { return !list.Modify({signal}, {&changed}, nullptr) && signal->dGetFreq() == 2e6; }},
        {"insert signals through the list",
         [&] { return !list.Insert({new CSignal(7e6, 0.0f)}, nullptr); }},
        {"undo a deleted signal", [&] { return !undo.Undo() && undo.nGetStackSize() == 2; }},
    };

    m_pSession->Start();
    ASSERT_TRUE(held.reached.Wait(std::chrono::seconds(20)));
    size_t shown = m_messages.GetIds().size();
    for (const Change& change : changes)
        EXPECT_TRUE(change.refused()) << change.name;
    EXPECT_EQ(idsFrom(shown), std::vector<unsigned int>(changes.size(), 3526));
    EXPECT_EQ(m_pSession->pGetSignalList()->size(), 2u);
    EXPECT_EQ(names(), (std::vector<std::string>{"Worker", "Kept"}));

    // Paused: a signal is added; a trace is still not deleted.
    m_pSession->Pause();
    held.open.Set();
    ASSERT_TRUE(m_pSession->GetRunEvent(CSession::RUN_EVENT_HALTED).Wait(std::chrono::seconds(20)));
    ASSERT_TRUE(m_pSequence->bIsPaused());
    shown = m_messages.GetIds().size();
    EXPECT_NE(m_pSession->Insert(new CSignal(5e6, 0.0f)), nullptr);
    EXPECT_TRUE(list.Modify({signal}, {&changed}, nullptr));
    EXPECT_TRUE(undo.Undo()) << "the deleted signal comes back";
    EXPECT_FALSE(m_pSession->bDelete(kept));
    EXPECT_FALSE(list.Delete({signal}, nullptr));
    // A deleted tree node never goes back into the paused test.
    EXPECT_FALSE(undo.Undo());
    EXPECT_EQ(undo.nGetStackSize(), 1u);
    EXPECT_EQ(idsFrom(shown), std::vector<unsigned int>(3, 3526));
    m_pSession->Start();
    ASSERT_TRUE(bWaitForRunEnds(1));
    m_pSequence->StopAndWait();
    EXPECT_EQ(m_pSession->pGetSignalList()->size(), 4u);
    EXPECT_TRUE(list.bHolds(signal));
    EXPECT_EQ(signal->dGetFreq(), 2.5e6);
    EXPECT_EQ(names(), (std::vector<std::string>{"Worker", "Kept"}));
    EXPECT_EQ(kept->sGetName(), "Kept");
}

// While a run is active, a node of the test marked changed by a thread other
// than the run's worker is a breach of the run gate, told to the handler:
// the worker's own changes, the signal list changed while the run is paused
// and every change without an active run are none.
TEST_F(Sequence, ANodeChangedPastTheGateDuringARunIsABreach)
{
    std::vector<std::string> breaches;
    const run_gate::BreachHandler previous =
        run_gate::SetBreachHandler([&](const std::string& what) { breaches.push_back(what); });
    CScriptedProcess* a = pAddProcess("A", 2);
    CScriptedProcess::Gate held{1, CEvent(), CEvent()};
    a->m_gates = {&held};
    a->m_eachSegment = [a](int) { a->SetDirty(true, false); };
    CSignalList& list = *m_pSession->pGetSignalList();
    a->Enable(false);
    a->Enable(true);

    m_pSession->Start();
    ASSERT_TRUE(held.reached.Wait(std::chrono::seconds(20)));
    a->SetDirty(true, false);
    list.SetDirty(true, false);
    m_pSession->Pause();
    held.open.Set();
    ASSERT_TRUE(m_pSession->GetRunEvent(CSession::RUN_EVENT_HALTED).Wait(std::chrono::seconds(20)));
    ASSERT_TRUE(m_pSequence->bIsPaused());
    list.SetDirty(true, false);
    m_pSession->Start();
    ASSERT_TRUE(bWaitForRunEnds(1));
    m_pSequence->StopAndWait();
    a->SetDirty(true, false);
    run_gate::SetBreachHandler(previous);

    ASSERT_EQ(breaches.size(), 2u);
    EXPECT_NE(breaches[0].find("\"A\" changed during a run"), std::string::npos) << breaches[0];
    EXPECT_EQ(breaches[1].rfind("CSignalList", 0), 0u) << breaches[1];
}
