#pragma once
// A test with one sweep process in its sequence, run on the sequence's
// worker against the simulated receiver of an in-process asset server: the
// receiver held directly by the test's signal path "Path 1", a user-interface
// thread (headless loop) owning the main window, which records what the
// worker posts, and recorded message boxes. The simulator completes at once
// (time scale 0, unless a test asks for another INI) and emits at three
// frequencies.

#include "devices/AssetServerConnection.h"
#include "devices/EMIReceiver.h"
#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "drivers/SimulatorControl.h"
#include "korbelhost/SimulatorDriver.h"
#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "ordovan/SignalList.h"
#include "platform/Event.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/FakeMainWindow.h"
#include "testsupport/HeadlessLoop.h"
#include "testsupport/RecordingUserMessages.h"
#include "testsupport/SimulatedSweepTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class SweepFixture : public ::testing::Test
{
protected:
    static constexpr const char* SIMULATOR_INI = "[Simulator]\nTime Scale=0\n"
                                                 "[Emitter 1]\nFrequency=1200000\nPeak=-58\n"
                                                 "[Emitter 2]\nFrequency=48000000\nPeak=-62\n"
                                                 "[Emitter 3]\nFrequency=144000000\nPeak=-70\n";

    // simulatorIni: the simulated receiver's INI text.
    explicit SweepFixture(const char* simulatorIni = SIMULATOR_INI) : m_setup(simulatorIni)
    {
        EXPECT_EQ(m_setup.server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx")), AS_S_OK);
    }

    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    // Also called by tests that set up more than once: what the last set-up
    // made goes first.
    void SetUp() override
    {
        if (m_pSession)
            TearDown();
        IKorbelServer* server = m_setup.server.get();
        CAssetServerConnection::SetServerSource(
            [server](const CString&)
            { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
        m_nShownBefore = m_messages.GetShown().size();
        m_pMainWnd =
            m_loop.Invoke([this] { return std::make_unique<CFakeMainWindow>(m_loop.Queue()); });
        m_pMainWnd->SetHandler(
            [this](UINT message, WPARAM, LPARAM lParam)
            {
                if (m_onMessage)
                    m_onMessage(message, lParam);
                // Asked as the signal-list view (when a test names it so):
                // it shows every signal of the test's list.
                if (message == WM_GET_VIEWED_SIGNALS && m_pSession)
                    m_pSession->pGetSignalList()->GetSignalList(
                        nullptr, *reinterpret_cast<std::vector<CSignal*>*>(lParam));
                if (message == WM_RECEIVER_LOCAL)
                    m_runEnded.Set();
                return LRESULT(0);
            });
        m_pMainWnd->SetViews({m_pMainWnd.get()});
        m_app.m_pMainWnd = m_pMainWnd.get();

        m_pSession = new CSession(false);
        m_app.m_pSession = m_pSession;
        const simulated_sweep::Parts parts = simulated_sweep::Build(*m_pSession);
        m_pReceiver = parts.pReceiver;
        m_pSequence = parts.pSequence;
        m_pSweep = parts.pSweep;
    }

    // Also called by tests that set up more than once; harmless when done.
    void TearDown() override
    {
        if (m_pSequence)
            m_pSequence->StopAndWait();
        m_onMessage = nullptr;
        delete m_pSession;
        m_pSession = nullptr;
        m_pSequence = nullptr;
        m_pSweep = nullptr;
        m_pReceiver = nullptr;
        m_app.m_pSession = nullptr;
        LetGoOfTheDriver();
        m_loop.Invoke([this] { m_pMainWnd.reset(); });
        m_app.m_pMainWnd = nullptr;
        CAssetServerConnection::SetServerSource({});
    }

    // A band of the sweep (a copy of its default band) on "Path 1".
    CBand* AddBand(double start, double stop, const char* name = "Band 1")
    {
        auto* band = new CBand;
        band->SetName(name);
        m_pSweep->AddSubNode(band);
        band->SetStartFreq(start);
        band->SetStopFreq(stop);
        band->SetPath("Path 1");
        return band;
    }

    // A band of exactly n segments of 1 MHz from 30 MHz (manual RBW and
    // segment size, no overlap).
    CBand* AddBandOfSegments(int n)
    {
        CBand* band = AddBand(30e6, 30e6 + n * 1e6);
        band->GetReceiverState(0).SetAutoRBW(false);
        band->SetAutoSegmentSize(false);
        band->SetSegmentSize(1e6);
        m_pSweep->SetSegmentOverlapPercent(0.0);
        return band;
    }

    // Runs the sequence to its end; true when it ended, and whether it failed.
    bool bRun(bool* failed = nullptr)
    {
        const size_t before = m_pMainWnd->nCount(WM_RECEIVER_LOCAL);
        m_pSession->Start();
        while (m_pMainWnd->nCount(WM_RECEIVER_LOCAL) == before)
        {
            if (!m_runEnded.Wait(std::chrono::seconds(60)))
                return false;
        }
        m_pSequence->StopAndWait();
        if (failed)
            *failed = m_pMainWnd->GetReceived().back().lParam != 0;
        return true;
    }

    // Runs the sequence and stops it (as the user would) once the receiver
    // was asked for the operation for the nth time (Record first); true when
    // it ended, with the time from the stop to the run's end and whether the
    // run failed. Until then onCalls (when given) is told each count of the
    // operation's calls seen.
    bool bRunStoppedAt(const char* operation, size_t nth,
                       std::chrono::steady_clock::duration& stopToEnd, bool& failed,
                       const std::function<void(size_t)>& onCalls = {})
    {
        using Clock = std::chrono::steady_clock;
        const size_t before = m_pMainWnd->nCount(WM_RECEIVER_LOCAL);
        m_pSession->Start();
        const Clock::time_point started = Clock::now();
        for (size_t calls = nCalls(operation); calls < nth; calls = nCalls(operation))
        {
            if (onCalls)
                onCalls(calls);
            if (Clock::now() - started > std::chrono::minutes(1))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const Clock::time_point stopped = Clock::now();
        m_pSession->Stop();
        while (m_pMainWnd->nCount(WM_RECEIVER_LOCAL) == before)
        {
            if (!m_runEnded.Wait(std::chrono::seconds(60)))
                return false;
        }
        stopToEnd = Clock::now() - stopped;
        m_pSequence->StopAndWait();
        failed = m_pMainWnd->GetReceived().back().lParam != 0;
        return true;
    }

    // The simulator's control, recording the calls from now on (the test
    // holds a use of the pooled driver until LetGoOfTheDriver).
    ISimulatorControl* Record()
    {
        if (!m_held)
        {
            EXPECT_EQ(m_setup.server->GetAssetByName("Rx", m_held), AS_S_OK);
            m_pControl = QueryKorbelInterface<ISimulatorControl>(*m_held);
        }
        m_pControl->SetRecording(true);
        return m_pControl;
    }
    void LetGoOfTheDriver()
    {
        if (!m_held)
            return;
        m_held.reset();
        m_setup.server->ReleaseAssetByName("Rx");
        m_pControl = nullptr;
    }
    // How often the receiver was asked for an operation.
    size_t nCalls(const char* operation) const
    {
        size_t n = 0;
        for (const SimulatorCall& call : m_pControl->GetRecordedCalls())
            n += call.sOperation == operation;
        return n;
    }

    // After a run stopped at a changed segment of a band of three 1 MHz
    // segments from 30 MHz (1-based): the segments before it are in the
    // trace, nothing of it or after it; a run after that sweeps every
    // segment.
    void ExpectOnlyTheSegmentsBefore(size_t changedSegment)
    {
        CCompositeTrace* trace = m_pSession->pGetCompositeTrace("Scan");
        ASSERT_NE(trace, nullptr);
        const CCompositeTrace::PointMap points = trace->GetPoints();
        const double changedFrom = 30e6 + 1e6 * static_cast<double>(changedSegment - 1);
        EXPECT_EQ(nPointsWithin(points, 29e6, changedFrom) > 0, changedSegment > 1)
            << "the segments before are kept";
        EXPECT_EQ(nPointsWithin(points, changedFrom, 34e6), 0u)
            << "the changed segment is not stored";
    }
    void ExpectTheNextRunSweepsTheBand()
    {
        bool failed = false;
        ASSERT_TRUE(bRun(&failed));
        EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());
        const CCompositeTrace::PointMap points =
            m_pSession->pGetCompositeTrace("Scan")->GetPoints();
        EXPECT_GT(nPointsWithin(points, 30e6, 31e6), 0u);
        EXPECT_GT(nPointsWithin(points, 31e6, 32e6), 0u);
        EXPECT_GT(nPointsWithin(points, 32e6, 33e6), 0u);
    }
    // The trace's points above start up to stop (a segment's points with its
    // stop, without its start, which the segment before it swept).
    static size_t nPointsWithin(const CCompositeTrace::PointMap& points, double start, double stop)
    {
        return static_cast<size_t>(
            std::distance(points.upper_bound(start), points.upper_bound(stop)));
    }

    // The boxes shown since SetUp, in order.
    std::vector<CRecordingUserMessages::Shown> Shown() const
    {
        std::vector<CRecordingUserMessages::Shown> shown = m_messages.GetShown();
        shown.erase(shown.begin(), shown.begin() + static_cast<long>(m_nShownBefore));
        return shown;
    }
    std::vector<unsigned int> ShownIds() const
    {
        std::vector<unsigned int> ids;
        for (const CRecordingUserMessages::Shown& box : Shown())
            ids.push_back(box.request.nId);
        return ids;
    }

    // A link of "Path 1" to a device of that name and type that neither
    // the test nor its library (an empty one) holds, as a stored test whose
    // device was deleted may name it.
    CProxyNode* AddLinkToAGoneDevice(const char* name, unsigned int type)
    {
        m_pSession->SetResources(&m_emptyLibrary);
        CDevice gone;
        gone.SetName(name);
        gone.SetType(type);
        auto* link = new CProxyNode;
        link->SetResourceNode(&gone, CString("System Resources^Equipment^Devices^") + name);
        m_pSession->pGetPath("Path 1")->CFolder::AddSubNode(link);
        return link;
    }

    std::vector<UINT> Posted(std::initializer_list<UINT> kinds) const
    {
        std::vector<UINT> seen;
        for (UINT message : m_pMainWnd->GetMessages())
            for (UINT kind : kinds)
                if (message == kind)
                    seen.push_back(message);
        return seen;
    }

    CMeasurementResources m_emptyLibrary;
    AssetServerSetup m_setup;
    CHeadlessLoop m_loop;
    CRecordingUserMessages m_messages;
    size_t m_nShownBefore = 0;
    CFakeApplication m_app;
    std::unique_ptr<CFakeMainWindow> m_pMainWnd;
    // Called on the user-interface thread for every message the main window gets.
    std::function<void(UINT, LPARAM)> m_onMessage;
    CEvent m_runEnded;
    CSession* m_pSession = nullptr;
    CSequence* m_pSequence = nullptr;
    CCompositeSweepProcess* m_pSweep = nullptr;
    CEMIReceiver* m_pReceiver = nullptr;
    std::shared_ptr<IKorbelObject> m_held;
    ISimulatorControl* m_pControl = nullptr;
};
