/*
 * Tests that a server lifetime counts client holds and ends its service once after an idle step
 * without any. It also tests that a client hold finds the service that owns a bus name, even while
 * an older owner is ending. CServerLifetime takes an idle step and a callback it calls to end, and
 * Quits counts those calls so a test can see whether, and how often, the end came. LifetimeService
 * ties a lifetime to a session bus connection through an adaptor and a loop thread. CServerHold is
 * checked against two such services in turn, and against an adaptor that refuses holds.
 */
#include "platform/bus/BusLoopThread.h"
#include "platform/bus/LifetimeAdaptor.h"
#include "platform/bus/ServerHold.h"
#include "platform/bus/ServerLifetime.h"
#include "testsupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sdbus-c++/sdbus-c++.h>
#include <string>

using namespace std::chrono_literals;

namespace
{
constexpr auto STEP = 100ms;

// The callback captures this, so each Quits here is declared before the lifetime that calls it and
// is destroyed after it.
struct Quits
{
    std::atomic<int> count{0};
    std::function<void()> Counter()
    {
        return [this] { ++count; };
    }
};

TEST(ServerLifetimeTest, AnIdleStepWithoutReferencesEndsTheServiceOnce)
{
    Quits unused;
    CServerLifetime idle(STEP, unused.Counter());
    // The test expects no end before StartWatching, however many idle steps pass.
    std::this_thread::sleep_for(3 * STEP);
    EXPECT_EQ(unused.count, 0) << "ended before it served";
    idle.StartWatching();
    EXPECT_TRUE(bEventually([&] { return unused.count == 1; }, 60s)) << "nobody ever held it";
    EXPECT_FALSE(idle.bHold(":1.1")) << "holds are refused once it ends";
    std::this_thread::sleep_for(3 * STEP);
    EXPECT_EQ(unused.count, 1);

    Quits held;
    CServerLifetime lifetime(STEP, held.Counter());
    // ":1.1" is held twice and ":1.2" once, so releasing ":1.1" once leaves both clients holding
    // and the service must stay up.
    ASSERT_TRUE(lifetime.bHold(":1.1"));
    ASSERT_TRUE(lifetime.bHold(":1.1"));
    ASSERT_TRUE(lifetime.bHold(":1.2"));
    lifetime.StartWatching();
    EXPECT_FALSE(lifetime.bRelease(":1.3")) << "holds none";
    EXPECT_TRUE(lifetime.bRelease(":1.1"));
    std::this_thread::sleep_for(5 * STEP);
    EXPECT_EQ(held.count, 0) << "ended while held";
    // DropClient removes what ":1.2" holds without a release call; one hold of ":1.1" remains, so
    // References reads one.
    lifetime.DropClient(":1.2"); // left the bus
    EXPECT_EQ(lifetime.References(), 1u);
    std::this_thread::sleep_for(5 * STEP);
    EXPECT_EQ(held.count, 0);
    lifetime.DropClient(":1.1");
    EXPECT_EQ(lifetime.References(), 0u);
    // The end comes only after the last hold is gone, and it comes once.
    EXPECT_TRUE(bEventually([&] { return held.count == 1; }, 60s));
    EXPECT_TRUE(lifetime.bIsQuitting());
}

TEST(ServerLifetimeTest, ActivityWithinAStepPutsTheEndOff)
{
    // The idle step is six times the time between the activities, so a
    // loaded machine that wakes this thread late still acts within a step.
    Quits quits;
    CServerLifetime lifetime(30 * STEP, quits.Counter());
    lifetime.StartWatching();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i)
    {
        std::this_thread::sleep_for(5 * STEP);
        ASSERT_TRUE(lifetime.bHold(":1.1"));
        ASSERT_TRUE(lifetime.bRelease(":1.1")); // falls to zero again
    }
    EXPECT_EQ(quits.count, 0);
    EXPECT_TRUE(bEventually([&] { return quits.count == 1; }, 60s));
    // Here the step is 3 s and the last of four activities comes after about 2 s, so the end
    // cannot come sooner than 3 s after start.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30 * STEP);
}

// A service that exports only client references under a name of its own,
// which a newer one takes over at once (no moment without an owner: the bus
// would start a new service there, and this test has none to start).
struct LifetimeService
{
    // Members are initialised in declaration order: bQuitting exists before the lifetime's
    // callback can set it, the adaptor exports the lifetime on the connection, and the loop thread
    // serves that connection.
    explicit LifetimeService(std::chrono::milliseconds step)
        : connection(sdbus::createSessionBusConnection()),
          lifetime(step, [this] { bQuitting = true; }), adaptor(*connection, "/Lifetime", lifetime),
          loop(*connection)
    {
        // The two D-Bus RequestName flags together: this instance lets a later request take the
        // name, and its own request takes the name from an earlier holder, so the name passes from
        // one to the next without a gap.
        constexpr std::uint32_t ALLOW_REPLACEMENT = 1;
        constexpr std::uint32_t REPLACE_EXISTING = 2;
        auto daemon =
            sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        std::uint32_t reply = 0;
        daemon->callMethod("RequestName")
            .onInterface("org.freedesktop.DBus")
            .withArguments(std::string(NAME), ALLOW_REPLACEMENT | REPLACE_EXISTING)
            .storeResultsTo(reply);
        // Watching starts only after the name is requested, so the idle step is counted from then.
        lifetime.StartWatching();
    }
    static constexpr const char* NAME = "com.vosbeck.LifetimeTest";
    std::atomic<bool> bQuitting{false};
    std::unique_ptr<sdbus::IConnection> connection;
    CServerLifetime lifetime;
    CLifetimeAdaptor adaptor;
    CBusLoopThread loop;
};

TEST(ServerHoldTest, AHoldThatMeetsAnEndingServiceIsTakenByTheNextOne)
{
    auto client = sdbus::createSessionBusConnection();
    CBusLoopThread clientLoop(*client);

    auto ending = std::make_unique<LifetimeService>(STEP);
    // With a one-step lifetime and no holds, the first service is already ending before any hold
    // is tried.
    ASSERT_TRUE(bEventually([&] { return ending->bQuitting.load(); }, 60s));
    const std::string endingName = ending->connection->getUniqueName();
    std::unique_ptr<LifetimeService> next;
    std::jthread replace(
        [&]
        {
            // The ending one still owns the name for a while, refusing holds.
            std::this_thread::sleep_for(5 * STEP);
            next = std::make_unique<LifetimeService>(100 * STEP);
        });
    {
        CServerHold hold(*client, LifetimeService::NAME, "/Lifetime");
        // The thread assigns next; joining before reading it orders that write before the reads
        // below.
        replace.join();
        EXPECT_NE(hold.ServerName(), endingName);
        EXPECT_EQ(hold.ServerName(), next->connection->getUniqueName());
        EXPECT_EQ(next->lifetime.References(), 1u);
        // The ending service refused the hold and counts none; the next one counts exactly one.
        EXPECT_EQ(ending->lifetime.References(), 0u);
    }
    // Destroying the hold releases its reference on the next service.
    EXPECT_EQ(next->lifetime.References(), 0u) << "released with the hold";

    auto refusing = sdbus::createSessionBusConnection();
    CServerLifetime lifetime(100 * STEP, [] {});
    // An adaptor given an error answers holds with it, so the hold's constructor throws and no
    // reference is left behind.
    CLifetimeAdaptor adaptor(*refusing, "/Lifetime", lifetime,
                             sdbus::Error("com.vosbeck.LifetimeTest.Error.SetUp", "cannot"));
    CBusLoopThread loop(*refusing);
    EXPECT_THROW(CServerHold(*client, refusing->getUniqueName(), "/Lifetime"), sdbus::Error);
    EXPECT_EQ(lifetime.References(), 0u);
}
} // namespace
