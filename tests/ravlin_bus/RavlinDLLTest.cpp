/*
 * Tests the companion returned by the fixture's Companion against the server. One group checks
 * that sources and sinks are registered under this process's host and process id, and that sinks
 * without callbacks are refused. Another checks that sending returns while the server is stopped,
 * and that what was sent before a disconnect still arrives in order. A third checks that events
 * from another process, and from several connections, reach every sink exactly once. The last runs
 * in a death test and checks that a companion which cannot reach the server marks the whole
 * process failed. RavlinBusTest provides Companion, Proxy, ServerPid and the location helpers used
 * throughout.
 */
#include "testsupport/ChildProcess.h"
#include "testsupport/FakeEventClients.h"
#include "testsupport/RavlinBusFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace std::chrono_literals;

namespace
{
using RavlinDLLTest = RavlinBusTest;

// Host and process id that differ from this process's, so the tests can see the companion put its
// own in their place.
const Loc ELSEWHERE{"elsewhere", 4242, "Sub", "Component", "Main/View"};

// Continues a stopped process however the test ends.
struct Continue
{
    pid_t pid;
    ~Continue() { ::kill(pid, SIGCONT); }
};

TEST_F(RavlinDLLTest, ASourceIsRegisteredWithTheCompanionsHostAndProcessId)
{
    auto companion = Companion();
    ASSERT_TRUE(companion);
    std::uint32_t cookie = 0;
    ASSERT_EQ(companion->ConnectSource(nullptr, ELSEWHERE, {}, {}, cookie), S_OK);
    auto sink = std::make_shared<CodeSink>();
    std::uint32_t sinkCookie = 0;
    ASSERT_EQ(companion->ConnectSink(sink, ELSEWHERE, {}, sinkCookie), S_OK);
    // The companion replaces the given host name and process id with this process's, for the
    // source and the sink alike, and keeps the other fields.
    Loc expected = ELSEWHERE;
    expected.hostName = VrexEventEntry::ProcessHostName();
    expected.processId = static_cast<std::uint32_t>(::getpid());
    EXPECT_EQ(SourceLocations(*companion), std::vector<Loc>{expected});
    EXPECT_EQ(SinkLocations(*companion), std::vector<Loc>{expected});
}

TEST_F(RavlinDLLTest, SendEventReturnsBeforeTheServerHasItAndWhatCameBeforeADisconnectArrives)
{
    auto companion = Companion();
    auto watcher = Proxy(); // another connection's sink
    ASSERT_TRUE(companion && watcher);
    auto sink = std::make_shared<CodeSink>();
    std::uint32_t sinkCookie = 0;
    ASSERT_EQ(watcher->ConnectSink(sink, {}, {}, sinkCookie), S_OK);
    std::uint32_t cookie = 0;
    ASSERT_EQ(companion->ConnectSource(nullptr, {}, {}, {}, cookie), S_OK);

    const std::uint32_t server = ServerPid();
    ASSERT_NE(server, 0u);
    {
        ::kill(static_cast<pid_t>(server), SIGSTOP);
        const Continue resume{static_cast<pid_t>(server)};
        EXPECT_EQ(companion->SendEvent(0x00000001, "first", 0, cookie), S_OK);
        EXPECT_EQ(companion->SendEventEC({0x20000002, 2}, "second", 0, cookie), S_OK);
        EXPECT_EQ(companion->DisconnectSource(cookie), S_OK);
        EXPECT_TRUE(sink->Deliveries().empty());
    }
    // Once Continue resumes the server, both events arrive in the order sent, although the source
    // was disconnected before the server saw either.
    ASSERT_TRUE(sink->bWaitForCount(2));
    EXPECT_EQ(sink->Descriptions(), (std::vector<std::string>{"first", "second"}));
    // The event sent by result arrives under the code pair checked here, not under the value
    // passed to SendEvent.
    EXPECT_EQ(sink->Deliveries()[0].code, (EventCode{0x0007FE01, 1}));
    EXPECT_TRUE(bEventually([&] { return SourceLocations(*watcher).empty(); }, 60s));
    // The disconnect has been applied, so the old cookie is now refused.
    EXPECT_EQ(companion->SendEvent(1, "after", 0, cookie), EVS_E_BADSOURCECOOKIE);
}

TEST_F(RavlinDLLTest, ASinkWithoutCallbacksIsRefusedAndNothingIsRegistered)
{
    auto companion = Companion();
    ASSERT_TRUE(companion);
    std::uint32_t cookie = 0;
    EXPECT_EQ(companion->ConnectSink(std::make_shared<NoCallbackSink>(), {}, {}, cookie),
              EVS_E_SINKINTERFACE);
    EXPECT_EQ(companion->ConnectSink(nullptr, {}, {}, cookie), EVS_E_SINKINTERFACE);
    // The refused calls leave the cookie untouched at zero.
    EXPECT_EQ(cookie, 0u);
    EXPECT_TRUE(SinkLocations(*companion).empty());
    // With nothing registered, any sink cookie is unknown.
    EXPECT_EQ(companion->DisconnectSink(1), EVS_E_BADSINKCOOKIE);
}

TEST_F(RavlinDLLTest, AFailureReachesAnotherProcessesSinkWithItsSelectionWord)
{
    auto companion = Companion();
    ASSERT_TRUE(companion);
    auto byCode = std::make_shared<CodeSink>();
    auto byEntry = std::make_shared<EntrySink>();
    std::uint32_t cookie = 0;
    ASSERT_EQ(companion->ConnectSink(byCode, {}, {}, cookie), S_OK);
    cookie = 0;
    ASSERT_EQ(companion->ConnectSink(byEntry, {}, {}, cookie), S_OK);

    // A second process sends the failure and must exit 0 before the sinks are checked.
    ChildProcess peer(RAVLIN_BUS_PEER, {"send", "80004005", "1", "failed"});
    ASSERT_EQ(peer.Wait(30s), 0);
    ASSERT_TRUE(byCode->bWaitForCount(1));
    ASSERT_TRUE(byEntry->bWaitForCount(1));
    // The code sink gets the delivery flagged true, with the code pair and description checked
    // here; the entry sink below gets the same code and description plus a non-zero time stamp.
    EXPECT_EQ(byCode->Deliveries()[0], (Delivery{true, {0x8007FE05, 0x80004005}, "failed 0", 0}));
    const Delivery entry = byEntry->Deliveries()[0];
    EXPECT_EQ(entry.code, (EventCode{0x8007FE05, 0x80004005}));
    EXPECT_EQ(entry.description, "failed 0");
    EXPECT_NE(entry.timeStamp, 0u);
}

// Sends an event of each kind from a source of the companion.
void SendBoth(IRavlin& companion, std::uint32_t cookie, const std::string& from)
{
    EXPECT_EQ(companion.SendEvent(0x00000001, from + " by result", 0, cookie), S_OK);
    EXPECT_EQ(companion.SendEventEC({0x20000001, 0x30000801}, from + " by code", 0, cookie), S_OK);
}

TEST_F(RavlinDLLTest, EverySinkGetsEachEventOnce)
{
    auto first = Companion();
    auto second = Companion(); // same process, another connection
    auto watcher = Proxy();
    ASSERT_TRUE(first && second && watcher);
    auto firstSink = std::make_shared<CodeSink>();
    auto secondSink = std::make_shared<CodeSink>();
    auto watcherSink = std::make_shared<CodeSink>();
    std::uint32_t cookie = 0;
    ASSERT_EQ(first->ConnectSink(firstSink, {}, {}, cookie), S_OK);
    cookie = 0;
    ASSERT_EQ(second->ConnectSink(secondSink, {}, {}, cookie), S_OK);
    cookie = 0;
    ASSERT_EQ(watcher->ConnectSink(watcherSink, {}, {}, cookie), S_OK);
    std::uint32_t firstSource = 0;
    std::uint32_t secondSource = 0;
    ASSERT_EQ(first->ConnectSource(nullptr, {}, {}, {}, firstSource), S_OK);
    ASSERT_EQ(second->ConnectSource(nullptr, {}, {}, {}, secondSource), S_OK);

    // The code 0x30000801 is the companion's disconnection marker's, but an
    // event that carries it is an event like any other.
    SendBoth(*first, firstSource, "first");
    SendBoth(*second, secondSource, "second");
    const std::vector<std::string> fromFirst = {"first by result", "first by code"};
    const std::vector<std::string> fromSecond = {"second by result", "second by code"};
    // Once the watcher has all four, the server has had every forward, so a
    // second copy through the server would be queued before an event the
    // watcher sends now. A companion's own events reach its sinks on a
    // delivery of its own, beside the server's: they may come after that
    // event, so each sink is waited for until it has all it should have.
    ASSERT_TRUE(watcherSink->bWaitForCount(4));
    std::uint32_t fence = 0;
    ASSERT_EQ(watcher->ConnectSource(nullptr, {}, {}, {}, fence), S_OK);
    ASSERT_EQ(watcher->SendEventEC({0x20000001, 1}, "fence", 0, fence), S_OK);
    const std::pair<const char*, std::shared_ptr<CodeSink>> sinks[] = {
        {"first's sink", firstSink},
        {"second's sink", secondSink},
        {"watcher's sink", watcherSink}};
    for (const auto& [name, sink] : sinks)
    {
        SCOPED_TRACE(name);
        std::vector<std::string> gotFirst;
        std::vector<std::string> gotSecond;
        // Splits what the sink has by description prefix, skipping the fence. It is true once the
        // fence and at least two events from each companion have come. The test is "at least", not
        // "exactly", so that a duplicate still ends the wait and then fails the equality checks
        // below.
        const auto bAllCame = [&]
        {
            const std::vector<std::string> got = sink->Descriptions();
            gotFirst.clear();
            gotSecond.clear();
            for (const std::string& d : got)
            {
                if (d != "fence")
                    (d.rfind("first", 0) == 0 ? gotFirst : gotSecond).push_back(d);
            }
            return std::find(got.begin(), got.end(), "fence") != got.end() &&
                   gotFirst.size() >= fromFirst.size() && gotSecond.size() >= fromSecond.size();
        };
        EXPECT_TRUE(bEventually(bAllCame, 10s)) << ::testing::PrintToString(sink->Descriptions());
        EXPECT_EQ(gotFirst, fromFirst);
        EXPECT_EQ(gotSecond, fromSecond);
    }
    // Three sources remain, the two companions' and the watcher's fence source, so sending the
    // disconnection marker's code disconnected none of them.
    EXPECT_EQ(SourceLocations(*watcher).size(), 3u) << "no source was disconnected";
}

// The first Create, pointed at a bus path that does not exist, answers EVS_E_NOSERVER. The second,
// with the address restored, still answers E_FAIL and leaves the companion empty, because the
// first failure is recorded for the whole process. The child exits 0 only if all four conditions
// hold.
TEST(RavlinDLLSetUpTest, ACompanionThatCannotReachTheServerBlocksTheProcess)
{
    // The threadsafe style starts the child by running the test binary anew rather than only
    // forking this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a process of its own: the failed flag is the whole process's.
    EXPECT_EXIT(
        {
            const std::string address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
            ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
            std::unique_ptr<CRavlinDLL> companion;
            const HRESULT unreachable = CRavlinDLL::Create(companion);
            ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
            const HRESULT blocked = CRavlinDLL::Create(companion);
            std::exit(unreachable == EVS_E_NOSERVER && blocked == E_FAIL &&
                              CRavlinDLL::bProcessFailed() && !companion
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
