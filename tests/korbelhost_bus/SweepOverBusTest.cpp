// The sweep of the sweep process's end-to-end tests run through the asset
// server program on the bus: the same trace as through the server in the
// process; also through a server that an older program left running, which
// knows neither the control nor the count. A run holds the receiver from its
// start to its end, between its steps too, also when another program had it
// as the run started.

#include "korbelhost/KorbelControl.h"
#include "korbelhost/StateCount.h"
#include "korbelhost/bus/KorbelServerProxy.h"
#include "korbelhost_bus/OlderKorbelHost.h"
#include "rangor/SweepFixture.h"
#include "testsupport/KorbelHostCopy.h"

#include <vector>

using namespace std::chrono_literals;

class SweepOverBus : public SweepFixture
{
protected:
    // The output trace of a 9 kHz-1 GHz sweep through the installed source.
    CCompositeTrace::PointMap Sweep()
    {
        AddBand(9e3, 1e9);
        bool failed = true;
        EXPECT_TRUE(bRun(&failed));
        EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());
        CCompositeTrace* trace = m_pSession->pGetCompositeTrace("Scan");
        return trace ? trace->GetPoints() : CCompositeTrace::PointMap();
    }

    // Set up again with the program's proxy of the server on the bus as the
    // source of every connection.
    std::shared_ptr<CKorbelServerProxy> SetUpOverBus()
    {
        TearDown();
        SetUp();
        std::shared_ptr<CKorbelServerProxy> server = CKorbelServerProxy::Shared();
        EXPECT_NE(server, nullptr);
        CAssetServerConnection::SetServerSource([server](const CString&) { return server; });
        return server;
    }

    static void ExpectSameTrace(const CCompositeTrace::PointMap& overBus,
                                const CCompositeTrace::PointMap& inProcess)
    {
        ASSERT_EQ(overBus.size(), inProcess.size());
        auto there = inProcess.begin();
        for (const auto& [freq, point] : overBus)
        {
            ASSERT_EQ(freq, there->first);
            EXPECT_EQ(point.fMaxAmp, there->second.fMaxAmp) << freq;
            EXPECT_EQ(point.fMinAmp, there->second.fMinAmp) << freq;
            ++there;
        }
    }
};

TEST_F(SweepOverBus, TheSweepThroughTheBusHasTheTraceItHasInTheProcess)
{
    const CCompositeTrace::PointMap inProcess = Sweep();
    ASSERT_GT(inProcess.size(), 1000u);

    // A server program with the same simulated receiver; it reads the asset
    // list the fixture's server wrote.
    auto bus = sdbus::createSessionBusConnection();
    KorbelHostCopy host(KORBELHOST_PROGRAM, SIMULATOR_INI);
    ASSERT_TRUE(host.bStart(*bus));
    std::shared_ptr<CKorbelServerProxy> server = SetUpOverBus();
    ASSERT_NE(server, nullptr);
    ExpectSameTrace(Sweep(), inProcess);

    TearDown();
    server.reset();
    EXPECT_EQ(host.Process().Wait(60s), 0) << "the server ends after its last client";
}

TEST_F(SweepOverBus, ASweepThroughAnOlderServerWithoutControlOrCountHasTheTraceAndNoMessage)
{
    const CCompositeTrace::PointMap inProcess = Sweep();
    ASSERT_GT(inProcess.size(), 1000u);

    OlderKorbelHost older(m_setup.drivers.Folder().c_str(), KORBELHOST_BUS_XML, PLATFORM_BUS_XML);
    std::shared_ptr<CKorbelServerProxy> server = SetUpOverBus();
    ASSERT_NE(server, nullptr);
    {
        // The driver object tells that it has no count, answers neither the
        // count nor the control from then on, and works as before.
        std::shared_ptr<IKorbelObject> object;
        ASSERT_EQ(server->GetAssetByName("Rx", object), AS_S_OK);
        auto* counter = QueryKorbelInterface<IStateCount>(*object);
        ASSERT_NE(counter, nullptr);
        std::uint64_t count = 0;
        EXPECT_EQ(counter->GetStateCount(count), ASSET_E_FAIL);
        EXPECT_EQ(QueryKorbelInterface<IStateCount>(*object), nullptr);
        EXPECT_EQ(QueryKorbelInterface<IKorbelControl>(*object), nullptr);
        __MIDL_IEMIReceiver_0004 state;
        EXPECT_EQ(QueryKorbelInterface<IEMIReceiver>(*object)->GetState(&state), RCV_S_OK);
        object.reset();
        EXPECT_EQ(server->ReleaseAssetByName("Rx"), AS_S_OK);
    }
    ExpectSameTrace(Sweep(), inProcess);
    EXPECT_TRUE(ShownIds().empty()) << ::testing::PrintToString(ShownIds());

    TearDown();
    server.reset();
}

// Another program (a client of the server of its own) has the receiver's
// control as a sequence of two sweeps starts and gives it back before the
// first sweep: from that sweep on the run holds the receiver, so that the
// other program cannot take it between the two sweeps; both sweeps run
// without a word, and once the run has ended the other program takes it.
TEST_F(SweepOverBus, ARunHoldsTheReceiverBetweenItsStepsAlsoWhenAnotherProgramHadItAtItsStart)
{
    auto bus = sdbus::createSessionBusConnection();
    KorbelHostCopy host(KORBELHOST_PROGRAM, SIMULATOR_INI);
    ASSERT_TRUE(host.bStart(*bus));
    std::shared_ptr<CKorbelServerProxy> server = SetUpOverBus();
    ASSERT_NE(server, nullptr);
    auto other = std::make_shared<CKorbelServerProxy>();
    std::shared_ptr<IKorbelObject> object;
    ASSERT_EQ(other->GetAssetByName("Rx", object), AS_S_OK);
    auto* control = QueryKorbelInterface<IKorbelControl>(*object);
    ASSERT_NE(control, nullptr);
    const CString holder = "Other, process 1";
    ASSERT_EQ(control->TakeControl(holder), ASSET_S_OK);

    AddBand(30e6, 40e6);
    auto* second = new CCompositeSweepProcess;
    second->SetName("Sweep 2");
    second->SetOutputTraceName("Scan 2");
    m_pSequence->AddSubNode(second);
    auto* band = new CBand;
    band->SetName("Band 1");
    second->AddSubNode(band);
    band->SetStartFreq(30e6);
    band->SetStopFreq(40e6);
    band->SetPath("Path 1");
    // The steps' statuses come to the fake main window, as to a view.
    m_pSession->AddView(m_pMainWnd.get());
    std::vector<KSTATUS> takenBetween;
    m_onMessage = [&](UINT message, LPARAM lParam)
    {
        const auto* status = reinterpret_cast<const CTestStatus*>(lParam);
        if (message != WM_TEST_STATUS || !status || !status->m_pText)
            return;
        if (*status->m_pText == "Executing Sweep")
            control->GiveControl();
        else if (*status->m_pText == "Executing Sweep 2")
            takenBetween.push_back(control->TakeControl(holder));
    };
    bool failed = true;
    ASSERT_TRUE(bRun(&failed));
    EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());
    EXPECT_EQ(takenBetween, std::vector<KSTATUS>{AS_E_INUSE});
    for (const char* trace : {"Scan", "Scan 2"})
    {
        EXPECT_NE(m_pSession->pGetCompositeTrace(trace), nullptr) << trace;
    }
    EXPECT_EQ(control->TakeControl(holder), ASSET_S_OK);
    EXPECT_EQ(control->GiveControl(), ASSET_S_OK);

    object.reset();
    EXPECT_EQ(other->ReleaseAssetByName("Rx"), AS_S_OK);
    TearDown();
}

// A test with two signal paths on two receivers (two addresses) whose
// sequence sweeps on the first alone: while it runs, another program takes
// the second receiver's control and commands it, and is refused the first
// only; the run ends without a word.
TEST_F(SweepOverBus, ARunHoldsTheReceiverItUsesAndLeavesTheOtherToAnotherProgram)
{
    Asset bench = AssetServerSetup::SimulatorAsset("Rx 2");
    bench.Address = "19";
    ASSERT_EQ(m_setup.server->AMAddNewAsset(bench), AS_S_OK);
    auto bus = sdbus::createSessionBusConnection();
    KorbelHostCopy host(KORBELHOST_PROGRAM, SIMULATOR_INI);
    ASSERT_TRUE(host.bStart(*bus));
    std::shared_ptr<CKorbelServerProxy> server = SetUpOverBus();
    ASSERT_NE(server, nullptr);
    auto* path = new CSignalPath;
    path->SetName("Path 2");
    path->SetType(368);
    auto* unused = new CEMIReceiver;
    unused->SetName("Rx 2");
    unused->SetType(CDevice::TYPE_RECEIVER);
    unused->SetDriverID(simulator_driver::CLSID);
    unused->SetDriverFileName(simulator_driver::FILE_NAME);
    path->CFolder::AddSubNode(unused);
    const_cast<CTreeNode*>(m_pSession->pGetPaths())->AddSubNode(path);
    AddBand(30e6, 40e6);

    // The other program: a client of the server of its own, on both.
    auto other = std::make_shared<CKorbelServerProxy>();
    std::shared_ptr<IKorbelObject> used, idle;
    ASSERT_EQ(other->GetAssetByName("Rx", used), AS_S_OK);
    ASSERT_EQ(other->GetAssetByName("Rx 2", idle), AS_S_OK);
    ASSERT_NE(used, idle);
    const CString holder = "Other, process 1";
    m_pSession->AddView(m_pMainWnd.get());
    std::vector<KSTATUS> during;
    m_onMessage = [&](UINT message, LPARAM lParam)
    {
        const auto* status = reinterpret_cast<const CTestStatus*>(lParam);
        if (message != WM_TEST_STATUS || !status || !status->m_pText ||
            *status->m_pText != "Executing Sweep")
            return;
        during.push_back(QueryKorbelInterface<IKorbelControl>(*used)->TakeControl(holder));
        during.push_back(QueryKorbelInterface<IKorbelControl>(*idle)->TakeControl(holder));
        during.push_back(QueryKorbelInterface<IEMIReceiver>(*idle)->Tune(30e6, 40e6));
        during.push_back(QueryKorbelInterface<IKorbelControl>(*idle)->GiveControl());
    };
    bool failed = true;
    ASSERT_TRUE(bRun(&failed));
    EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());
    EXPECT_TRUE(ShownIds().empty()) << ::testing::PrintToString(ShownIds());
    EXPECT_EQ(during, (std::vector<KSTATUS>{AS_E_INUSE, ASSET_S_OK, RCV_S_OK, ASSET_S_OK}));
    EXPECT_NE(m_pSession->pGetCompositeTrace("Scan"), nullptr);

    used.reset();
    idle.reset();
    EXPECT_EQ(other->ReleaseAssetByName("Rx"), AS_S_OK);
    EXPECT_EQ(other->ReleaseAssetByName("Rx 2"), AS_S_OK);
    TearDown();
}
