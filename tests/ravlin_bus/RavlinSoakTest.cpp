#include "testsupport/ChildProcess.h"
#include "testsupport/RavlinBusFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{
// Counts the events of each sender ("<sender> <n>") and notes any that come
// out of order or twice.
class CountingSink : public IVrexEventSinkEC
{
public:
    HRESULT OnEventCode(std::uint32_t, std::uint32_t, const std::string& description) override
    {
        std::istringstream in(description);
        std::string sender;
        long n = -1;
        in >> sender >> n;
        std::lock_guard lock(m_mutex);
        long& next = m_next[sender];
        if (n != next)
            ++m_faults;
        next = n + 1;
        ++m_count;
        return S_OK;
    }
    long Count() const
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }
    long Faults() const
    {
        std::lock_guard lock(m_mutex);
        return m_faults;
    }
    std::map<std::string, long> Senders() const
    {
        std::lock_guard lock(m_mutex);
        return m_next;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, long> m_next;
    long m_count = 0;
    long m_faults = 0;
};

class RavlinSoakTest : public RavlinBusTest
{
protected:
    // The server's resident size once a round has settled: the least of a
    // few readings, as threads that just ended and buffers of the last burst
    // come and go by a megabyte or so.
    long SettledResidentKiB(std::uint32_t server)
    {
        long least = ResidentKiB(server);
        for (int i = 0; i < 5; ++i)
        {
            std::this_thread::sleep_for(100ms);
            least = std::min(least, ResidentKiB(server));
        }
        return least;
    }
};

TEST_F(RavlinSoakTest, FourSendersTenRoundsEveryEventOnceInOrderAndTheServerDoesNotGrow)
{
    constexpr int ROUNDS = 10;
    constexpr int SENDERS = 4;
    constexpr long PER_SENDER = 2500; // 10^5 events in all
    // The server starts without the allocator's quarantine, so that its
    // resident size shows what it keeps, not what it holds back from reuse.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ASSERT_TRUE(m_daemon.bSetActivationEnvironment(
        {{"ASAN_OPTIONS", std::string(asan ? asan : "") + ":quarantine_size_mb=0"}}));

    auto watcher = Proxy();
    ASSERT_TRUE(watcher);
    auto sink = std::make_shared<CountingSink>();
    std::uint32_t cookie = 0;
    ASSERT_EQ(watcher->ConnectSink(sink, {}, {}, cookie), S_OK);
    const std::uint32_t server = ServerPid();
    ASSERT_NE(server, 0u);

    long plateau = 0;
    for (int round = 1; round <= ROUNDS; ++round)
    {
        std::vector<std::unique_ptr<ChildProcess>> senders;
        for (int s = 0; s < SENDERS; ++s)
        {
            const std::string name = "r" + std::to_string(round) + "s" + std::to_string(s);
            senders.push_back(std::make_unique<ChildProcess>(
                RAVLIN_BUS_PEER,
                std::vector<std::string>{"send", "10000001", std::to_string(PER_SENDER), name}));
        }
        for (auto& sender : senders)
            ASSERT_EQ(sender->Wait(60s), 0) << "round " << round;
        const long expected = round * SENDERS * PER_SENDER;
        ASSERT_TRUE(bEventually([&] { return sink->Count() >= expected; }, 60s))
            << "round " << round << ": " << sink->Count();
        // The senders have gone: their sources with them.
        ASSERT_TRUE(bEventually([&] { return SourceLocations(*watcher).empty(); }, 60s));
        // The plateau: the highest settled size of rounds 2 to 4. A single
        // early reading can catch the allocator just after it handed pages
        // back, which made a flat server look as if it grew.
        if (round >= 2 && round <= 4)
            plateau = std::max(plateau, SettledResidentKiB(server));
    }
    const long residentAfterLast = SettledResidentKiB(server);
    EXPECT_EQ(sink->Count(), ROUNDS * SENDERS * PER_SENDER);
    EXPECT_EQ(sink->Faults(), 0) << "events out of order or twice";
    const auto senders = sink->Senders();
    EXPECT_EQ(senders.size(), static_cast<std::size_t>(ROUNDS * SENDERS));
    for (const auto& [sender, next] : senders)
        EXPECT_EQ(next, PER_SENDER) << sender;
    ASSERT_GT(plateau, 0);
    EXPECT_LE(residentAfterLast - plateau, 2048)
        << "KiB: " << plateau << " at most in rounds 2 to 4, " << residentAfterLast << " after 10";
    EXPECT_EQ(ServerPid(), server) << "one server throughout";
}
} // namespace
