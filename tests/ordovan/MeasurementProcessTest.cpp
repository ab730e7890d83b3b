/*
 * Tests a measurement process run on a sequence's worker thread. A logging subclass overrides the
 * band hooks to record each band it measures in a locked run log and to count resource claims,
 * releases and event checks. The MeasurementRun fixture builds a session whose sequence reports to
 * a fake main window on a headless loop. The window's handler sets an event when WM_RECEIVER_LOCAL
 * arrives, and Run waits for that event before stopping the sequence. Each test then compares the
 * log, the counters and the statuses the view saw; one test drives a process directly, without a
 * run.
 */
#include "ordovan/MeasurementProcess.h"
#include "lexicon/Lexicon.h"
#include "ordovan/ActivePath.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "platform/Event.h"
#include "platform/Messages.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/FakeMainWindow.h"
#include "testsupport/HeadlessLoop.h"
#include "testsupport/RecordingUserMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// What the worker did, in order.
class CRunLog
{
public:
    // The worker thread adds entries while the test thread reads them, so both Add and Get take
    // the lock.
    void Add(std::string entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    std::vector<std::string> Get() const
    {
        // Returns a copy made under the lock, so the caller can compare it after the lock is
        // released.
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// A measurement step that logs the bands it measures. Its resources are a
// claim that it holds at most once, so giving them back twice is harmless.
class CLoggingMeasurement : public CMeasurementProcess
{
public:
    CLoggingMeasurement(const char* name, CRunLog& log)
        : CMeasurementProcess(0, name, true, "logging", false), m_log(log)
    {
    }

    // Sets the path to "interactive" so that MeasureBand's log line shows that the band handed
    // over here is the one measured; the tests check that the stored bands keep an empty path.
    void ApplyInteractiveBand(CBand& band, CBand& defaultBand) override
    {
        m_log.Add("apply " + band.sGetName().str());
        m_pDefaultBandSeen = &defaultBand;
        band.SetPath("interactive");
    }
    void MeasureBand(CBand* band) override
    {
        m_log.Add("measure " + band->sGetName().str() + " on '" + band->sGetPath().str() + "'");
        m_measured.push_back(band);
        // With a gate set for this band, the worker tells the test it has reached the band and
        // then blocks until the test opens the gate, so the test can call Stop while a band is
        // being measured.
        if (m_pGate && band->sGetName() == m_gateBand)
        {
            m_pGate->reached.Set();
            m_pGate->open.Wait();
        }
    }
    // When m_bAvailable is false the claim fails, and the run ends with error statuses and no box
    // shown.
    bool bGetResources() override
    {
        if (!m_bAvailable)
            return false;
        m_bHeld = true;
        ++m_nTaken;
        return true;
    }
    // m_nReleaseCalls counts every call, but m_nGivenBack counts only calls that found the claim
    // held; in the stop test, three calls give the claim back once.
    void ReleaseResources() override
    {
        ++m_nReleaseCalls;
        if (m_bHeld)
        {
            m_bHeld = false;
            ++m_nGivenBack;
        }
    }
    // Counts each check before delegating to the base; with three bands, one of them disabled, the
    // count is 3, so the disabled band is counted too.
    void CheckEvents(bool allowPause, bool second) override
    {
        ++m_nChecks;
        CMeasurementProcess::CheckEvents(allowPause, second);
    }
    void CheckResources() override {}
    long lGetExecutionTime() override { return 0; }

    // The name is set before the band is added, and the frequencies and enable flag after; the
    // direct test shows such a band keeps its name but takes path, segment size and receiver
    // states from the default band.
    CBand* pAddBand(const char* name, double start, double stop, bool enabled = true)
    {
        auto* band = new CBand(false);
        band->SetName(name);
        AddSubNode(band);
        band->SetStartFreq(start);
        band->SetStopFreq(stop);
        band->Enable(enabled);
        return band;
    }

    // Handshake between worker and test: the worker sets reached, then waits on open.
    struct Gate
    {
        CEvent reached;
        CEvent open;
    };

    CRunLog& m_log;
    // Raw pointers, so tests can tell whether the stored bands or copies of them were measured.
    std::vector<CBand*> m_measured;
    CBand* m_pDefaultBandSeen = nullptr;
    bool m_bAvailable = true;
    bool m_bHeld = false;
    int m_nTaken = 0;
    int m_nGivenBack = 0;
    int m_nReleaseCalls = 0;
    int m_nChecks = 0;
    Gate* m_pGate = nullptr;
    CString m_gateBand;
};

// The defaulted == and the operator<< below let EXPECT_EQ compare whole vectors of statuses and
// print them when they differ.
struct SeenStatus
{
    std::string text;
    int state;
    double progress;
    friend bool operator==(const SeenStatus&, const SeenStatus&) = default;
};

std::ostream& operator<<(std::ostream& out, const SeenStatus& s)
{
    return out << "{\"" << s.text << "\", " << s.state << ", " << s.progress << "}";
}

constexpr int RUNNING = CTestStatus::RUNNING;
constexpr int FINISHED = CTestStatus::FINISHED;
constexpr int PROGRESS = CTestStatus::PROGRESS;
// The error state is named FAILED here.
constexpr int FAILED = CTestStatus::ERROR;

// A test with a sequence, run on its worker; the main window (on a headless
// user-interface thread) is also the test's view.
class MeasurementRun : public ::testing::Test
{
protected:
    // Sets the language once for the suite, so status texts compare against the English strings.
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    // The window is its own only view, and its handler sets m_runEnded when the end-of-run message
    // arrives.
    void SetUp() override
    {
        m_pMainWnd = std::make_unique<CFakeMainWindow>(m_loop.Queue());
        m_pMainWnd->SetViews({m_pMainWnd.get()});
        m_pMainWnd->SetHandler(
            [this](UINT message, WPARAM, LPARAM)
            {
                if (message == WM_RECEIVER_LOCAL)
                    m_runEnded.Set();
                return LRESULT(0);
            });
        m_app.m_pMainWnd = m_pMainWnd.get();
        m_pSession = new CSession(false);
        m_pSequence = new CSequence(false);
        m_pSession->SetSequence(m_pSequence);
        m_app.m_pSession = m_pSession;
    }

    // Clears any active-path provider a test installed, deletes the session, then destroys the
    // window on the loop's thread through Invoke.
    void TearDown() override
    {
        active_path::Install({});
        delete m_pSession;
        m_app.m_pSession = nullptr;
        m_loop.Invoke([this] { m_pMainWnd.reset(); });
    }

    CLoggingMeasurement* pAddProcess(const char* name)
    {
        auto* process = new CLoggingMeasurement(name, m_log);
        m_pSequence->AddSubNode(process);
        return process;
    }

    // Starts the run and waits for its end.
    void Run()
    {
        // The view is added before Start; the wait fails the test after 60 seconds, and
        // StopAndWait runs before the counters are read.
        m_pSession->AddView(m_pMainWnd.get());
        m_pSession->Start();
        ASSERT_TRUE(m_runEnded.Wait(std::chrono::seconds(60)));
        m_pSequence->StopAndWait();
    }

    // Every status the views saw, in order; or only those posted by the
    // running process (progress records), or only the others.
    std::vector<SeenStatus> Statuses() const
    {
        std::vector<SeenStatus> seen;
        for (const auto& s : m_pMainWnd->GetStatuses())
            seen.push_back(SeenStatus{s.sText.str(), s.eState, s.dValue});
        return seen;
    }
    // Keeps the statuses whose state is PROGRESS when progress is true, and the others when it is
    // false.
    std::vector<SeenStatus> Statuses(bool progress) const
    {
        std::vector<SeenStatus> seen;
        for (const SeenStatus& s : Statuses())
            if ((s.state == PROGRESS) == progress)
                seen.push_back(s);
        return seen;
    }

    CHeadlessLoop m_loop;
    // Records boxes shown to the user; several tests expect none.
    CRecordingUserMessages m_messages;
    CFakeApplication m_app;
    std::unique_ptr<CFakeMainWindow> m_pMainWnd;
    CSession* m_pSession = nullptr;
    CSequence* m_pSequence = nullptr;
    CRunLog m_log;
    CEvent m_runEnded;
};
} // namespace

// The disabled Band 2 is neither measured nor reported.
TEST_F(MeasurementRun, ThreeBandsOneDisabledOnTheWorker)
{
    CLoggingMeasurement* sweep = pAddProcess("Sweep");
    CBand* b1 = sweep->pAddBand("Band 1", 150e3, 30e6);
    sweep->pAddBand("Band 2", 30e6, 300e6, false);
    CBand* b3 = sweep->pAddBand("Band 3", 300e6, 1e9);

    Run();

    // The band statuses are posted by the process and may pass the ones the
    // sequence sends; each kind keeps its own order.
    EXPECT_EQ(Statuses(false), (std::vector<SeenStatus>{{"Starting execution...", RUNNING, 0.0},
                                                        {"Executing Sweep", RUNNING, 0.0},
                                                        {"Done", FINISHED, 0.0}}));
    EXPECT_EQ(Statuses(true), (std::vector<SeenStatus>{{"Executing Band 1", PROGRESS, -1.0},
                                                       {"Executing Band 3", PROGRESS, -1.0}}));
    EXPECT_EQ(m_log.Get(),
              (std::vector<std::string>{"measure Band 1 on ''", "measure Band 3 on ''"}));
    EXPECT_EQ(sweep->m_measured, (std::vector<CBand*>{b1, b3})); // the stored bands themselves
    EXPECT_EQ(sweep->m_nChecks, 3);                              // after every band
    EXPECT_EQ(sweep->m_nTaken, 2);
    EXPECT_EQ(sweep->m_nGivenBack, 2);
    // After a complete run no node is current, unlike after a stop.
    EXPECT_EQ(sweep->pGetCurrentNode(), nullptr);
    EXPECT_TRUE(m_messages.GetShown().empty());
}

// The interactive process names "Sweep A" as its default process, so it measures copies of that
// process's bands and calls apply before each measure.
TEST_F(MeasurementRun, InteractiveRunMeasuresCopiesOfTheDefaultProcessBands)
{
    CLoggingMeasurement* stored = pAddProcess("Sweep A");
    CBand* b1 = stored->pAddBand("Low", 150e3, 30e6);
    CBand* b2 = stored->pAddBand("High", 30e6, 1e9);
    auto interactive = std::make_unique<CLoggingMeasurement>("Sweep", m_log);
    interactive->SetDefaultProcess("Sweep A");
    m_pSession->SetInteractiveProcess(interactive.get());

    Run();

    EXPECT_EQ(m_log.Get(),
              (std::vector<std::string>{"apply Low", "measure Low on 'interactive'", "apply High",
                                        "measure High on 'interactive'"}));
    ASSERT_EQ(interactive->m_measured.size(), 2U);
    EXPECT_NE(interactive->m_measured[0], b1); // a copy was measured
    // apply receives the interactive process's own default band.
    EXPECT_EQ(interactive->m_pDefaultBandSeen, &interactive->GetDefaultBand());
    EXPECT_EQ(b1->sGetPath(), ""); // the stored bands are unchanged
    EXPECT_EQ(b2->sGetPath(), "");
    EXPECT_TRUE(stored->m_measured.empty());
    EXPECT_EQ(interactive->m_nChecks, 2);
}

// With no bands, the default band is measured once, on the path the installed provider returns.
TEST_F(MeasurementRun, WithoutBandsTheDefaultBandIsMeasuredOnTheActivePath)
{
    CTreeNode path(false);
    path.SetName("LISN Path");
    active_path::Install([&](CSession&) { return &path; });
    CLoggingMeasurement* sweep = pAddProcess("Sweep");

    Run();

    // The default band's name is empty, hence the two spaces.
    EXPECT_EQ(m_log.Get(), std::vector<std::string>{"measure  on 'LISN Path'"});
    EXPECT_EQ(sweep->m_measured, std::vector<CBand*>{&sweep->GetDefaultBand()});
    EXPECT_EQ(sweep->GetDefaultBand().sGetPath(), "LISN Path");
    EXPECT_EQ(sweep->m_nChecks, 0);
    EXPECT_EQ(sweep->m_nGivenBack, 1);
}

TEST_F(MeasurementRun, ResourcesNotAvailableEndTheRunAsAnErrorWithoutABox)
{
    CLoggingMeasurement* sweep = pAddProcess("Sweep");
    sweep->pAddBand("Band 1", 150e3, 30e6);
    sweep->m_bAvailable = false;

    Run();

    EXPECT_TRUE(m_log.Get().empty());
    // Only a lower bound, since the number of release calls on this path is not pinned.
    EXPECT_GE(sweep->m_nReleaseCalls, 1);
    EXPECT_EQ(sweep->m_nGivenBack, 0);
    const auto seen = Statuses();
    ASSERT_GE(seen.size(), 2U);
    // The last two statuses share the text: first the error state, then finished.
    EXPECT_EQ(seen[seen.size() - 2], (SeenStatus{"Execution aborted due to error.", FAILED, 0.0}));
    EXPECT_EQ(seen.back(), (SeenStatus{"Execution aborted due to error.", FINISHED, 0.0}));
    EXPECT_TRUE(m_messages.GetShown().empty());
}

TEST_F(MeasurementRun, StopAfterABandReleasesOnceAndMeasuresNoMore)
{
    CLoggingMeasurement* sweep = pAddProcess("Sweep");
    sweep->pAddBand("Band 1", 150e3, 30e6);
    CBand* b2 = sweep->pAddBand("Band 2", 30e6, 1e9);
    CLoggingMeasurement::Gate gate;
    sweep->m_pGate = &gate;
    sweep->m_gateBand = "Band 1";

    // Stop is called while the worker is blocked in Band 1, and the gate is opened only
    // afterwards.
    m_pSession->AddView(m_pMainWnd.get());
    m_pSession->Start();
    ASSERT_TRUE(gate.reached.Wait(std::chrono::seconds(60)));
    m_pSession->Stop();
    gate.open.Set();
    ASSERT_TRUE(m_runEnded.Wait(std::chrono::seconds(60)));
    m_pSequence->StopAndWait();

    EXPECT_EQ(m_log.Get(), std::vector<std::string>{"measure Band 1 on ''"});
    // Given back by the band, by the stop and once more while unwinding:
    // the claim itself was given back once.
    EXPECT_EQ(sweep->m_nReleaseCalls, 3);
    EXPECT_EQ(sweep->m_nTaken, 1);
    EXPECT_EQ(sweep->m_nGivenBack, 1);
    // The stop left Band 2 current even though it was never measured.
    EXPECT_EQ(sweep->pGetCurrentNode(), b2); // left where the stop found it
    EXPECT_EQ(Statuses().back(), (SeenStatus{"Execution stopped by user.", FINISHED, 0.0}));
}

// Runs without a session or worker; only the tree and the dirty flag are exercised.
TEST(MeasurementProcess, BandsAddedBecomeCopiesOfTheDefaultBand)
{
    CRunLog log;
    CLoggingMeasurement process("Sweep", log);
    process.GetDefaultBand().SetSegmentSize(10e6);
    process.GetDefaultBand().SetPath("Antenna Path");
    // A receiver state set at index 1 gives a count of 2.
    process.GetDefaultBand().SetReceiverState(1, CReceiverState(false));

    CBand* band = process.pAddBand("Band 1", 30e6, 1e9);
    EXPECT_EQ(band->sGetName(), "Band 1");
    EXPECT_EQ(band->sGetPath(), "Antenna Path");
    EXPECT_EQ(band->dGetSegmentSize(), 10e6);
    EXPECT_EQ(band->nGetReceiverStateCount(), 2U);
    EXPECT_EQ(band->pGetParent(), &process);

    // Bands and measurement processes are accepted as sub-nodes; a plain tree node is not.
    EXPECT_TRUE(process.bCanAddSubNode(band));
    CLoggingMeasurement nested("Nested", log);
    EXPECT_TRUE(process.bCanAddSubNode(&nested));
    CTreeNode other(false);
    EXPECT_FALSE(process.bCanAddSubNode(&other));

    // Setting the description to the text the constructor also passed, and an empty default
    // process, leaves the process clean; naming "Sweep A" marks it dirty.
    process.SetDirty(false, false);
    process.SetDescription("logging");
    process.SetDefaultProcess("");
    EXPECT_FALSE(process.IsDirty(false));
    process.SetDefaultProcess("Sweep A");
    EXPECT_TRUE(process.IsDirty(false));
}

// The inner process runs as a node among the outer process's bands and reports at progress 0.0;
// the disabled nested process is skipped but still counted in the outer checks.
TEST_F(MeasurementRun, NestedProcessIsStartedAmongTheBands)
{
    CLoggingMeasurement* outer = pAddProcess("Outer");
    outer->pAddBand("Band 1", 150e3, 30e6);
    auto* inner = new CLoggingMeasurement("Inner", m_log);
    outer->AddSubNode(inner);
    inner->pAddBand("Inner Band", 30e6, 1e9);
    auto* skipped = new CLoggingMeasurement("Skipped", m_log);
    outer->AddSubNode(skipped);
    skipped->pAddBand("Never", 1e9, 2e9);
    skipped->Enable(false);

    Run();

    EXPECT_EQ(m_log.Get(),
              (std::vector<std::string>{"measure Band 1 on ''", "measure Inner Band on ''"}));
    EXPECT_EQ(Statuses(true), (std::vector<SeenStatus>{{"Executing Band 1", PROGRESS, -1.0},
                                                       {"Executing Inner", PROGRESS, 0.0},
                                                       {"Executing Inner Band", PROGRESS, -1.0}}));
    EXPECT_EQ(outer->m_nChecks, 3);
    EXPECT_EQ(inner->m_nChecks, 1);
}

// With no provider installed, the default band keeps the path stored on it.
TEST_F(MeasurementRun, WithoutAnActivePathTheDefaultBandKeepsItsPath)
{
    CLoggingMeasurement* sweep = pAddProcess("Sweep");
    sweep->GetDefaultBand().SetPath("Stored Path");

    Run();

    EXPECT_EQ(m_log.Get(), std::vector<std::string>{"measure  on 'Stored Path'"});
}
