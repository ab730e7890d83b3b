// A run through the asset server on the bus, which holds the receiver's
// control for the run's program: another party's change of the receiver's
// settings between a segment's or a measurement's set-up and its data (the
// simulator's own change, right after the set-up or during the data) stops
// the run with 11291 and stores nothing of them, what was measured before
// stays; and the server tells the program so itself, so that a segment or a
// signal costs no round trip of its own for the check. A server of an
// earlier build, which has the control but does not watch, leaves the check
// to the run's readings of the count.
//
// The server is the test's asset server object, served on the bus behind a
// relay that counts the program's calls; the test reaches the simulator's
// control in its pool.

#include "korbelhost/KorbelControl.h"
#include "korbelhost/bus/KorbelServerProxy.h"
#include "korbelhost_bus/RelayedKorbelHost.h"
#include "rangor/SweepFixture.h"
#include "tallier/MeasureRunFixture.h"
#include "testsupport/Frequencies.h"

#include <memory>
#include <string>
#include <vector>

namespace settings_watch
{
constexpr unsigned int IDS_SETTINGS_CHANGED = 11291;
constexpr float NEAR_DB = 1.0f;

// A run fixture (SweepFixture or one made from it) whose program reaches
// the fixture's asset server through the bus; without watchKnown, one of an
// earlier build, which has the control but not the watch (WatchSettings).
template <class Run, bool watchKnown = true> class OverBus : public Run
{
protected:
    void SetUp() override
    {
        Run::SetUp();
        m_server = CKorbelServerProxy::Shared();
        ASSERT_NE(m_server, nullptr);
        CAssetServerConnection::SetServerSource([server = m_server](const CString&)
                                                { return server; });
    }
    void TearDown() override
    {
        Run::TearDown();
        m_server.reset();
    }

    // During one run (Record first): the program's round trips to the
    // receiver's driver object over the bus, its readings of the count among
    // them, and the calls that reached the receiver (but SystemControl,
    // which is sent without waiting).
    struct RoundTrips
    {
        size_t calls = 0;
        size_t countReadings = 0;
        size_t receiverCalls = 0;
    };
    RoundTrips RunCounted()
    {
        const auto count = [this]
        {
            size_t receiverCalls = 0;
            for (const SimulatorCall& call : this->m_pControl->GetRecordedCalls())
                receiverCalls += call.sOperation != "SystemControl";
            return RoundTrips{m_host.nRoundTripsToDrivers(), m_host.nRelayed("GetStateCount"),
                              receiverCalls};
        };
        const RoundTrips before = count();
        bool failed = true;
        EXPECT_TRUE(this->bRun(&failed));
        EXPECT_FALSE(failed) << ::testing::PrintToString(this->ShownIds());
        const RoundTrips after = count();
        return {after.calls - before.calls, after.countReadings - before.countReadings,
                after.receiverCalls - before.receiverCalls};
    }

    RelayedKorbelHost m_host{*this->m_setup.server, KORBELHOST_BUS_XML, PLATFORM_BUS_XML,
                             watchKnown ? std::vector<std::string>{}
                                        : std::vector<std::string>{"WatchSettings"}};
    std::shared_ptr<CKorbelServerProxy> m_server;
};
} // namespace settings_watch

using SweepWatchedOverBus = settings_watch::OverBus<SweepFixture>;
using MeasureWatchedOverBus = settings_watch::OverBus<MeasureRun>;
using SweepOnEarlierServer = settings_watch::OverBus<SweepFixture, false>;

TEST_F(SweepWatchedOverBus, ASettingsChangeBeforeASegmentsDataStopsTheRunAndStoresNothingOfIt)
{
    // The band's own set-up sets the state once, then each segment's. A
    // change right after a segment's set-up reaches no sweep of it; one
    // during its sweep has its trace withheld.
    struct Case
    {
        const char* what;
        const char* operation;
        unsigned int calls;
        size_t changedSegment; // 1-based
        size_t sweeps;         // that reached the receiver
    };
    const Case cases[] = {
        {"right after the first segment's set-up", "SetState", 2, 1, 0},
        {"right after the second segment's set-up", "SetState", 3, 2, 1},
        {"once the second segment's sweep has begun", "Sweep", 2, 2, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        AddBandOfSegments(3);
        ISimulatorControl* control = Record();
        ASSERT_TRUE(control->SetSettingsChangeAfter(c.operation, c.calls));
        const size_t countReadings = m_host.nRelayed("GetStateCount");
        bool failed = false;
        ASSERT_TRUE(bRun(&failed));
        EXPECT_TRUE(failed);
        EXPECT_EQ(ShownIds(), std::vector<unsigned int>{settings_watch::IDS_SETTINGS_CHANGED});
        EXPECT_EQ(nCalls("Sweep"), c.sweeps);
        EXPECT_EQ(nCalls("GetTrace"), c.changedSegment - 1) << "no trace of the changed segment";
        EXPECT_EQ(m_host.nRelayed("GetStateCount"), countReadings) << "the server checked";
        // The segments sweep 30 to 31, 31 to 32 and 32 to 33 MHz.
        ExpectOnlyTheSegmentsBefore(c.changedSegment);
        // Nothing changes the settings any more: the next run sweeps the band.
        ExpectTheNextRunSweepsTheBand();
    }
}

TEST_F(MeasureWatchedOverBus, ASettingsChangeDuringAMeasurementStopsTheRunAndKeepsTheSignalsBefore)
{
    // Each signal's set-up switches the demodulation off, then measures: a
    // change right after the second's set-up reaches no measurement of it,
    // one during its measurement has its values withheld.
    struct Case
    {
        const char* operation;
        size_t measured; // the measurements that reached the receiver
    };
    for (const Case& c : {Case{"SetDemod", 1}, Case{"MeasureSignal", 2}})
    {
        SCOPED_TRACE(c.operation);
        SetUp();
        m_pMeasure->SetUpdate(CMeasureProcess::UPDATE_ALWAYS);
        CSignal* first = AddSignal(48 * MHz, -100.0f);
        CSignal* second = AddSignal(144 * MHz, -100.0f);
        m_pMeasure->SetSignals({first, second});
        ISimulatorControl* control = Record();
        ASSERT_TRUE(control->SetSettingsChangeAfter(c.operation, 2));
        const size_t countReadings = m_host.nRelayed("GetStateCount");
        bool failed = false;
        ASSERT_TRUE(bRun(&failed));
        EXPECT_TRUE(failed);
        EXPECT_EQ(ShownIds(), std::vector<unsigned int>{settings_watch::IDS_SETTINGS_CHANGED});
        EXPECT_EQ(nCalls("MeasureSignal"), c.measured);
        EXPECT_EQ(m_host.nRelayed("GetStateCount"), countReadings) << "the server checked";
        EXPECT_NEAR(first->fGetPeakAmp(), -62.0f, settings_watch::NEAR_DB);
        EXPECT_EQ(second->fGetPeakAmp(), -100.0f);

        ASSERT_TRUE(bRun(&failed));
        EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());
        EXPECT_NEAR(second->fGetPeakAmp(), -70.0f, settings_watch::NEAR_DB);
    }
}

// Each further segment of a band and each further signal of a measurement
// costs only the round trips of the calls that reach the receiver (a
// signal: its set-up and its measurement): no reading of the settings
// count, before or after.
TEST_F(SweepWatchedOverBus, ASegmentCostsNoRoundTripForTheSettingsCheck)
{
    AddBandOfSegments(2);
    Record();
    const RoundTrips two = RunCounted();
    SetUp();
    AddBandOfSegments(5);
    Record();
    const RoundTrips five = RunCounted();
    EXPECT_EQ(two.countReadings, 0u);
    EXPECT_EQ(five.countReadings, 0u);
    EXPECT_EQ(five.calls - two.calls, five.receiverCalls - two.receiverCalls);
    EXPECT_GT(five.calls, two.calls);
}

TEST_F(MeasureWatchedOverBus, ASignalCostsNoRoundTripForTheSettingsCheck)
{
    const auto run = [this](int signals)
    {
        SetUp();
        std::vector<CSignal*> list;
        for (int i = 0; i < signals; ++i)
            list.push_back(AddSignal(48 * MHz, -100.0f));
        m_pMeasure->SetSignals(list);
        Record();
        return RunCounted();
    };
    const RoundTrips two = run(2);
    const RoundTrips five = run(5);
    EXPECT_EQ(two.countReadings, 0u);
    EXPECT_EQ(five.countReadings, 0u);
    EXPECT_EQ(five.calls - two.calls, five.receiverCalls - two.receiverCalls);
    EXPECT_EQ(five.calls - two.calls, 3u * 2u) << "SetDemod and MeasureSignal a signal";
}

// What the server answers a client's data calls after another party's
// change of the settings: a client without the control, and the holder of
// the control that did not ask for the watch (a dialog's call), get their
// data as before; a client without the control is refused the watch; the
// watched holder is refused its data (its sweep before it starts, its trace
// also when the change came while it was read) until its next set-up, whose
// own changes are expected, and the watch ends with the control.
TEST_F(SweepWatchedOverBus,
       OnlyTheHolderThatAskedForTheWatchIsRefusedDataOfChangedSettingsUntilItsNextSetUp)
{
    std::shared_ptr<IKorbelObject> object;
    ASSERT_EQ(m_server->GetAssetByName("Rx", object), AS_S_OK);
    IEMIReceiver* receiver = QueryKorbelInterface<IEMIReceiver>(*object);
    IKorbelControl* control = QueryKorbelInterface<IKorbelControl>(*object);
    ASSERT_NE(receiver, nullptr);
    ASSERT_NE(control, nullptr);
    ISimulatorControl* simulator = Record();
    __MIDL_IEMIReceiver_0004 state;
    ASSERT_EQ(receiver->GetState(&state), RCV_S_OK);
    state.dStartFreq = 30e6;
    state.dStopFreq = 40e6;
    const auto setUp = [&] { return receiver->SetState(&state, 1); };
    const auto sweep = [&] { return receiver->Sweep(0); };
    const auto trace = [&]
    {
        std::vector<float> amplitudes(10);
        unsigned int count = 10;
        return receiver->GetTrace(amplitudes.data(), count);
    };
    const auto changeAfter = [&](const char* operation)
    { EXPECT_TRUE(simulator->SetSettingsChangeAfter(operation, 1)); };

    const auto dataKept = [&]
    {
        changeAfter("SetState");
        EXPECT_EQ(setUp(), RCV_S_OK);
        EXPECT_EQ(sweep(), RCV_S_OK);
        EXPECT_EQ(trace(), RCV_S_OK);
    };

    {
        SCOPED_TRACE("no control");
        EXPECT_EQ(control->WatchSettings(), ASSET_E_FAIL);
        dataKept();
    }
    ASSERT_EQ(control->TakeControl("test"), ASSET_S_OK);
    {
        SCOPED_TRACE("the control without the watch");
        dataKept();
    }
    ASSERT_EQ(control->WatchSettings(), ASSET_S_OK);
    changeAfter("SetState");
    EXPECT_EQ(setUp(), RCV_S_OK);
    const size_t sweeps = nCalls("Sweep");
    EXPECT_EQ(sweep(), AS_E_STATECHANGED);
    EXPECT_EQ(nCalls("Sweep"), sweeps) << "the refused sweep did not start";
    EXPECT_EQ(trace(), AS_E_STATECHANGED) << "nor is the trace read without a new set-up";
    EXPECT_EQ(setUp(), RCV_S_OK);
    EXPECT_EQ(sweep(), RCV_S_OK);
    EXPECT_EQ(trace(), RCV_S_OK);
    EXPECT_EQ(trace(), RCV_S_OK) << "a second read of one set-up";
    changeAfter("GetTrace");
    EXPECT_EQ(trace(), AS_E_STATECHANGED) << "changed while it was read";
    EXPECT_EQ(setUp(), RCV_S_OK);
    EXPECT_EQ(trace(), RCV_S_OK);
    EXPECT_EQ(control->GiveControl(), ASSET_S_OK);
    {
        SCOPED_TRACE("given back");
        dataKept();
    }
    ASSERT_EQ(control->TakeControl("test"), ASSET_S_OK);
    {
        SCOPED_TRACE("taken again: the watch ended with the control");
        dataKept();
    }
    EXPECT_EQ(control->GiveControl(), ASSET_S_OK);
    object.reset();
    EXPECT_EQ(m_server->ReleaseAssetByName("Rx"), AS_S_OK);
}

// A server of an earlier build has the control but does not watch: the run
// has the control there and still checks its data by the count, so a
// settings change right after a segment's set-up stops it with 11291 and
// stores nothing of that segment.
TEST_F(SweepOnEarlierServer, ASettingsChangeAfterASegmentsSetUpStillStopsTheRun)
{
    for (const unsigned int segment : {1u, 2u})
    {
        SCOPED_TRACE(segment);
        SetUp();
        AddBandOfSegments(3);
        ISimulatorControl* control = Record();
        // The band's own set-up sets the state once, then each segment's.
        ASSERT_TRUE(control->SetSettingsChangeAfter("SetState", segment + 1));
        const size_t takes = m_host.nRelayed("TakeControl");
        const size_t countReadings = m_host.nRelayed("GetStateCount");
        bool failed = false;
        ASSERT_TRUE(bRun(&failed));
        EXPECT_TRUE(failed);
        EXPECT_EQ(ShownIds(), std::vector<unsigned int>{settings_watch::IDS_SETTINGS_CHANGED});
        EXPECT_GT(m_host.nRelayed("TakeControl"), takes) << "the run had the control";
        EXPECT_GT(m_host.nRelayed("GetStateCount"), countReadings) << "the run read the count";
        ExpectOnlyTheSegmentsBefore(segment);
    }
}
