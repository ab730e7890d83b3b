// Two programs on one simulated receiver through the asset server program:
// while this one sweeps, another program in a process of its own reads and
// sets the receiver as the sweep dialog does, measures and presets, under
// the receiver's asset name and under another name of the same instrument
// (driver, bus and address). Each of
// its commands is refused with the message that another program uses the
// receiver and changes nothing; this program's run goes on to its end with
// the trace of a run alone; once it has ended, the other program's commands
// go through.

#include "devices/ServerControl.h"
#include "korbelhost/bus/KorbelServerProxy.h"
#include "rangor/SweepFixture.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/KorbelHostCopy.h"

#include <sstream>

using namespace std::chrono_literals;

namespace
{
// The receiver at the instrument's own times: each of the band's three
// segments takes two seconds.
constexpr const char* TWO_PROGRAMS_INI = "[Simulator]\nTime Scale=1\n"
                                         "[Emitter 1]\nFrequency=30500000\nPeak=-62\n"
                                         "[Emitter 2]\nFrequency=32400000\nPeak=-70\n";
constexpr const char* IN_USE = " is in use by another program (";
// The receiver's asset names: the one this program uses, and the same
// instrument (driver, bus and address) listed under another name.
const std::vector<std::string> NAMES = {"Rx", "Rx on the bench"};

// The other program's lines, three for each of the receiver's names: the
// command's word and its outcome with texts.
std::vector<std::string> RunOtherProgram()
{
    ChildProcess other(RECEIVER_PEER, NAMES);
    std::vector<std::string> lines;
    for (size_t i = 0; i < 3 * NAMES.size(); ++i)
        if (std::optional<std::string> line = other.ReadLine(120s))
            lines.push_back(*line);
    EXPECT_EQ(other.Wait(60s), std::optional<int>(0));
    return lines;
}
} // namespace

class TwoProgramsOneReceiver : public SweepFixture
{
protected:
    void SetUp() override
    {
        SweepFixture::SetUp();
        ASSERT_EQ(m_setup.server->AMAddNewAsset(AssetServerSetup::SimulatorAsset(NAMES[1].c_str())),
                  AS_S_OK);
        ASSERT_TRUE(m_host.bStart(*m_bus));
        m_server = CKorbelServerProxy::Shared();
        ASSERT_NE(m_server, nullptr);
        std::shared_ptr<CKorbelServerProxy> server = m_server;
        CAssetServerConnection::SetServerSource([server](const CString&) { return server; });
        CBand* band = AddBandOfSegments(3);
        band->GetReceiverState(0).SetAutoSweepTime(false);
        band->GetReceiverState(0).SetSweepTime(2.0f);
    }
    void TearDown() override
    {
        SweepFixture::TearDown();
        m_server.reset();
    }

    CCompositeTrace::PointMap Points() const
    {
        CCompositeTrace* trace = m_pSession->pGetCompositeTrace("Scan");
        return trace ? trace->GetPoints() : CCompositeTrace::PointMap();
    }

    std::unique_ptr<sdbus::IConnection> m_bus = sdbus::createSessionBusConnection();
    KorbelHostCopy m_host{KORBELHOST_PROGRAM, TWO_PROGRAMS_INI};
    std::shared_ptr<CKorbelServerProxy> m_server;
};

TEST_F(TwoProgramsOneReceiver, TheOtherProgramIsToldDuringTheRunChangesNothingAndWorksAfterIt)
{
    bool failed = true;
    ASSERT_TRUE(bRun(&failed));
    ASSERT_FALSE(failed) << ::testing::PrintToString(ShownIds());
    const CCompositeTrace::PointMap alone = Points();
    ASSERT_GT(alone.size(), 100u);

    // The run again; the other program's commands once this one sweeps.
    const size_t before = m_pMainWnd->nCount(WM_RECEIVER_LOCAL);
    const size_t statusesBefore = m_pMainWnd->GetStatuses().size();
    m_pSession->Start();
    ASSERT_TRUE(bEventually(
        [&]
        {
            const auto statuses = m_pMainWnd->GetStatuses();
            for (size_t i = statusesBefore; i < statuses.size(); ++i)
                if (statuses[i].sText.Find("Sweeping") == 0)
                    return true;
            return false;
        },
        60s));
    const std::vector<std::string> during = RunOtherProgram();
    const std::string holder = CServerControl::sHolderName().str();
    ASSERT_EQ(during.size(), 3 * NAMES.size());
    for (size_t i = 0; i < during.size(); ++i)
    {
        const std::string& line = during[i];
        std::istringstream words(line);
        std::string command, outcome;
        words >> command >> outcome;
        EXPECT_EQ(outcome, "refused") << line;
        EXPECT_NE(line.find("\t" + NAMES[i / 3] + IN_USE + holder + ")"), std::string::npos)
            << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 1) << "told once: " << line;
    }
    EXPECT_EQ(m_pMainWnd->nCount(WM_RECEIVER_LOCAL), before)
        << "the run outlasted the other program's commands";
    while (m_pMainWnd->nCount(WM_RECEIVER_LOCAL) == before)
        ASSERT_TRUE(m_runEnded.Wait(std::chrono::seconds(120)));
    m_pSequence->StopAndWait();
    EXPECT_EQ(m_pMainWnd->GetReceived().back().lParam, 0) << "the run did not fail";
    EXPECT_TRUE(ShownIds().empty()) << ::testing::PrintToString(ShownIds());
    const CCompositeTrace::PointMap shared = Points();
    ASSERT_EQ(shared.size(), alone.size());
    for (auto a = alone.begin(), s = shared.begin(); a != alone.end(); ++a, ++s)
    {
        ASSERT_EQ(s->first, a->first);
        EXPECT_EQ(s->second.fMaxAmp, a->second.fMaxAmp) << s->first;
        EXPECT_EQ(s->second.fMinAmp, a->second.fMinAmp) << s->first;
    }

    // The run gave the receiver back: the other program's commands go through.
    const std::vector<std::string> after = RunOtherProgram();
    EXPECT_EQ(after, (std::vector<std::string>{"dialog done", "measure done", "preset done",
                                               "dialog done", "measure done", "preset done"}));
}
