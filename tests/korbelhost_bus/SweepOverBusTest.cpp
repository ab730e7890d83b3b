// The sweep of the sweep process's end-to-end tests run through the asset
// server program on the bus: the same trace as through the server in the
// process.

#include "korbelhost/bus/KorbelServerProxy.h"
#include "rangor/SweepFixture.h"
#include "testsupport/KorbelHostCopy.h"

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
    TearDown();
    SetUp();
    std::shared_ptr<CKorbelServerProxy> server = CKorbelServerProxy::Shared();
    ASSERT_NE(server, nullptr);
    CAssetServerConnection::SetServerSource([server](const CString&) { return server; });
    const CCompositeTrace::PointMap overBus = Sweep();

    ASSERT_EQ(overBus.size(), inProcess.size());
    auto there = inProcess.begin();
    for (const auto& [freq, point] : overBus)
    {
        ASSERT_EQ(freq, there->first);
        EXPECT_EQ(point.fMaxAmp, there->second.fMaxAmp) << freq;
        EXPECT_EQ(point.fMinAmp, there->second.fMinAmp) << freq;
        ++there;
    }

    TearDown();
    server.reset();
    EXPECT_EQ(host.Process().Wait(60s), 0) << "the server ends after its last client";
}
