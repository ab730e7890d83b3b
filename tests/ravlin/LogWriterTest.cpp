/*
 * Checks how CLogWriter moves stamped entries from a CVrexEventQueue into a FakeEventHost's log,
 * and that CLevelNotifier tells its sources a level. A pass writes only entries at least two
 * seconds older than the host's clock and leaves younger ones queued. A stop writes everything
 * left, in time-stamp order. An append the host refuses drops the entry for good. The fixture
 * builds host, queue and writer in that order, and the writer is handed the other two.
 */
#include "ravlin/LogWriter.h"
#include "ravlin/LevelNotifier.h"

#include "testsupport/FakeEventClients.h"
#include "testsupport/FakeEventHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A fixed stamp; the writer ages entries against the clock set with m_host.SetNow, not against the
// wall clock.
constexpr FileTime NOW = FILETIME_UNIX_EPOCH + 1700000000ull * FILETIME_SECOND;

EventEntryPtr Stamped(FileTime stamp, const char* description)
{
    auto entry = std::make_shared<VrexEventEntry>();
    entry->SetTimeStamp(stamp);
    entry->SetDescription(description);
    return entry;
}

// Decodes each appended blob back into an entry, in append order; a blob that does not decode
// fails the test.
std::vector<std::string> LoggedDescriptions(const FakeEventHost& host)
{
    std::vector<std::string> found;
    for (const auto& blob : host.Appended())
    {
        VrexEventEntry entry;
        EXPECT_TRUE(entry.SetPersistentObject(blob));
        found.push_back(entry.GetDescription());
    }
    return found;
}

class LogWriterTest : public ::testing::Test
{
protected:
    FakeEventHost m_host;
    CVrexEventQueue m_queue{true};
    // Declared after the host and queue it is given, so it is built after them and destroyed
    // before them.
    CLogWriter m_writer{m_host, m_queue};
};
} // namespace

TEST_F(LogWriterTest, WritesEventsTwoSecondsOldAndLeavesYoungerOnesForALaterPass)
{
    m_host.SetNow(NOW);
    m_queue.Push(Stamped(NOW - FILETIME_SECOND, "one second"));
    m_queue.Push(Stamped(NOW - 3 * FILETIME_SECOND, "three seconds"));
    // With the clock at NOW, the 3-second-old entry is written and the 1-second-old one stays
    // queued.
    m_writer.WritePass(false);
    EXPECT_EQ(LoggedDescriptions(m_host), std::vector<std::string>{"three seconds"});
    // The same clock again: the young entry is still too young, so nothing more is appended.
    m_writer.WritePass(false);
    EXPECT_EQ(m_host.Appended().size(), 1u);

    // One second later the held entry is 2 seconds old, which is old enough, and it is appended
    // after the first.
    m_host.SetNow(NOW + FILETIME_SECOND);
    m_writer.WritePass(false);
    EXPECT_EQ(LoggedDescriptions(m_host),
              (std::vector<std::string>{"three seconds", "one second"}));
}

TEST_F(LogWriterTest, WritesEverythingInTimeStampOrderWhenStopped)
{
    m_host.SetNow(NOW);
    m_queue.Push(Stamped(NOW, "b"));
    m_queue.Push(Stamped(NOW + 5 * FILETIME_SECOND, "c"));
    m_queue.Push(Stamped(NOW - FILETIME_SECOND, "a"));
    // The entries were pushed out of stamp order, and one is 5 seconds ahead of the clock; the
    // stopping thread still writes all three, sorted a, b, c.
    ASSERT_TRUE(m_writer.bStart());
    m_host.StopEvent().Set();
    m_writer.Join();
    EXPECT_EQ(LoggedDescriptions(m_host), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(m_queue.Size(), 0u);
}

TEST_F(LogWriterTest, AnEventTheLogRefusesIsLost)
{
    m_host.SetNow(NOW);
    m_queue.Push(Stamped(NOW - 3 * FILETIME_SECOND, "refused"));
    // The refused pass still takes the entry off the queue, so the later final pass finds nothing
    // to append.
    m_host.RefuseAppends(true);
    m_writer.WritePass(false);
    EXPECT_EQ(m_queue.Size(), 0u);
    m_host.RefuseAppends(false);
    m_writer.WritePass(true);
    EXPECT_TRUE(m_host.Appended().empty());
}

TEST(LevelNotifier, TellsEverySourceInOrderWhateverTheyAnswer)
{
    auto journal = std::make_shared<LevelJournal>();
    // The null entry is skipped, and the E_FAIL and 0x80000001 answers do not stop the sources
    // after them: 1, 2 and 3 each get level 7, in list order.
    std::vector<std::shared_ptr<IVrexEventSource>> sources = {
        std::make_shared<RecordingSource>(journal, 1, E_FAIL),
        nullptr,
        std::make_shared<RecordingSource>(journal, 2),
        std::make_shared<RecordingSource>(journal, 3, 0x80000001),
    };
    {
        CLevelNotifier notifier(sources, 7);
    } // waits for the thread
    EXPECT_EQ(journal->calls, (std::vector<std::pair<int, std::int16_t>>{{1, 7}, {2, 7}, {3, 7}}));
}
