/*
 * Exercises CRavlin, an event server where sources and sinks register under cookies. SendEvent and
 * SendEventEC deliver events to each sink on its own thread and write some of them to a file log
 * whose history is walked by record id. Calls can name a RavlinCaller owner; only that owner may
 * change or use its registrations, and dropping it removes them all. The fixture builds a
 * StateHome before each CRavlin, and Restart tears one server down before making the next, which
 * writes out the log. Cases cover cookie reuse, stamps, queue limits, log location, input limits,
 * failure of entry creation and ordering under racing senders.
 */
#include "ravlin/Ravlin.h"

#include "ravlindll/VrexSinkMapEntry.h"
#include "testsupport/FakeEventClients.h"
#include "testsupport/StateHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A fixed stamp 1700000000 seconds after the Unix epoch, used where a test needs a stamp in the
// past.
constexpr FileTime T0 = FILETIME_UNIX_EPOCH + 1700000000ull * FILETIME_SECOND;

// Source and sink share a host and differ in process id, which the own-process filtering test
// relies on.
const Loc SOURCE_AT{"bench", 100, "Main", "Graph", "Main/Graph"};
const Loc SINK_AT{"bench", 200, "Main", "List", "Main/List"};
const Loc ANYWHERE{"*", 0, "", "", ""};

// Builds an entry for interest lists and source event lists; ANYWHERE is the default location.
EventEntryPtr Entry(EventCode code, const std::string& description = "", Loc location = ANYWHERE)
{
    auto entry = std::make_shared<VrexEventEntry>();
    entry->SetEventCode(code);
    entry->SetDescription(description);
    entry->SetLocation(location);
    return entry;
}

// The code SendEvent gives an event made from an HRESULT.
EventCode FromResult(std::uint32_t hr)
{
    // ORs a mask into the result for the first part and keeps the result as the second, e.g.
    // 0x80004005 gives {0x8007FE05, 0x80004005}, as the delivery test expects.
    return {hr | 0x0007FE00, hr};
}

std::vector<std::string> Descriptions(const std::vector<Delivery>& deliveries)
{
    std::vector<std::string> found;
    for (const Delivery& d : deliveries)
        found.push_back(d.description);
    return found;
}

// A source that stays inside EventLevelChanged until released.
class HeldSource : public IVrexEventSource
{
public:
    // Runs on the server's notifier thread: it records the level, signals the test, then blocks
    // until Release or for at most 60 seconds.
    HRESULT EventLevelChanged(std::int16_t levelVector) override
    {
        m_level = levelVector;
        m_entered.set_value();
        m_release.get_future().wait_for(std::chrono::seconds(60));
        return S_OK;
    }
    bool bWaitEntered()
    {
        return m_entered.get_future().wait_for(std::chrono::seconds(60)) ==
               std::future_status::ready;
    }
    void Release() { m_release.set_value(); }
    std::int16_t Level() const { return m_level; }

private:
    std::promise<void> m_entered;
    std::promise<void> m_release;
    // Atomic because the notifier thread writes it while the test thread reads it.
    std::atomic<std::int16_t> m_level{0};
};

class RavlinTest : public ::testing::Test
{
protected:
    RavlinTest() : m_server(std::make_unique<CRavlin>()) {}

    void Restart()
    {
        // The old server is destroyed first, so two servers never hold the log at once and the new
        // one reads what the old one wrote.
        m_server.reset();
        m_server = std::make_unique<CRavlin>();
    }

    // Passes cookie 0, so each call registers a new source and returns its fresh cookie.
    std::uint32_t Source(Loc location = SOURCE_AT, std::vector<EventEntryPtr> events = {},
                         std::vector<EventSpec> eventOptions = {},
                         std::shared_ptr<IVrexEventSource> callback = nullptr)
    {
        std::uint32_t cookie = 0;
        EXPECT_EQ(m_server->ConnectSource(callback, location, events, eventOptions, cookie), S_OK);
        return cookie;
    }

    std::uint32_t Sink(std::shared_ptr<IVrexUnknown> sink, Loc location = SINK_AT,
                       std::vector<EventEntryPtr> interested = {})
    {
        std::uint32_t cookie = 0;
        EXPECT_EQ(m_server->ConnectSink(sink, location, interested, cookie), S_OK);
        return cookie;
    }

    // The whole history from id 0 in one direction, with the ids read.
    std::vector<EventEntryPtr> Walk(bool bForward, std::vector<std::int32_t>* ids = nullptr)
    {
        std::vector<EventEntryPtr> found;
        std::int32_t id = 0;
        EventEntryPtr entry;
        while (found.size() < 1000)
        {
            const std::int32_t at = id;
            const HRESULT hr = bForward ? m_server->GetNextEvent(id, entry)
                                        : m_server->GetPreviousEvent(id, entry);
            if (hr != S_OK)
                break;
            found.push_back(entry);
            if (ids)
                ids->push_back(at);
            if (id == 0)
                break;
        }
        return found;
    }

    StateHome m_home;
    std::unique_ptr<CRavlin> m_server;
};
} // namespace

TEST_F(RavlinTest, CookiesCountUpAndARegisteredOneIsKeptWhenReplaced)
{
    ASSERT_EQ(m_server->SetupResult(), S_OK);
    // Cookies count up from 1 over sources and sinks together: the first source gets 1, the first
    // sink 2.
    EXPECT_EQ(Source(), 1u);
    EXPECT_EQ(Sink(std::make_shared<CodeSink>()), 2u);

    Loc moved = SOURCE_AT;
    moved.viewName = "Main/Moved";
    std::uint32_t cookie = 1;
    // A cookie already registered is replaced in place: the source at 1 moves to the new location
    // and keeps 1.
    ASSERT_EQ(m_server->ConnectSource(nullptr, moved, {}, {}, cookie), S_OK);
    EXPECT_EQ(cookie, 1u);
    // A cookie that names no registration is not taken as given; a new one, 3, is handed out.
    cookie = 77;
    ASSERT_EQ(m_server->ConnectSource(nullptr, SOURCE_AT, {}, {}, cookie), S_OK);
    EXPECT_EQ(cookie, 3u);
    cookie = 2;
    ASSERT_EQ(m_server->ConnectSink(std::make_shared<CodeSink>(), moved, {}, cookie), S_OK);
    EXPECT_EQ(cookie, 2u);

    int count = 0;
    std::vector<Loc> locations;
    std::vector<std::uint32_t> cookies;
    // Sources list as 1 (moved) and 3, and the only sink is 2 at its replaced location.
    ASSERT_EQ(m_server->GetEventSourceLocations(count, locations, cookies), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(cookies, (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(locations, (std::vector<Loc>{moved, SOURCE_AT}));
    ASSERT_EQ(m_server->GetEventSinkLocations(count, locations, cookies), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(cookies, std::vector<std::uint32_t>{2});
    EXPECT_EQ(locations, std::vector<Loc>{moved});
}

TEST_F(RavlinTest, SendEventReachesSinksWithTheCodeMadeFromTheResult)
{
    auto byCode = std::make_shared<CodeSink>();
    auto byEntry = std::make_shared<EntrySink>();
    Sink(byCode);
    Sink(byEntry);
    const std::uint32_t source = Source();

    const FileTime stamp = T0 - 5 * FILETIME_SECOND;
    // Cookie 99 was never handed out, so the send is refused before any sink is reached.
    EXPECT_EQ(m_server->SendEvent(0x80004005, "unknown source", stamp, 99), EVS_E_BADSOURCECOOKIE);
    ASSERT_EQ(m_server->SendEvent(0x80004005, "x", stamp, source), S_OK);
    ASSERT_TRUE(byCode->bWaitForCount(1));
    ASSERT_TRUE(byEntry->bWaitForCount(1));
    // The code-taking sink gets the code built as FromResult does with stamp 0; the entry-taking
    // sink gets the same code and the sent stamp.
    EXPECT_EQ(byCode->Deliveries(),
              std::vector<Delivery>{(Delivery{true, {0x8007FE05, 0x80004005}, "x", 0})});
    EXPECT_EQ(byEntry->Deliveries(),
              std::vector<Delivery>{(Delivery{false, {0x8007FE05, 0x80004005}, "x", stamp})});

    Restart(); // writes the log
    const auto logged = Walk(true);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0]->GetDescription(), "x");
    // The logged record carries the location the source registered, not one given with the event.
    EXPECT_EQ(logged[0]->GetLocation(), SOURCE_AT);
}

TEST_F(RavlinTest, AStampInTheFutureIsHeldToNow)
{
    auto byEntry = std::make_shared<EntrySink>();
    Sink(byEntry);
    const std::uint32_t source = Source();
    const FileTime day = 24ull * 3600ull * FILETIME_SECOND;
    // Each future stamp is checked against readings of the clock taken just before and after the
    // send, down to all bits set in ~FileTime(0); only the past stamp passes through unchanged.
    const struct
    {
        const char* what;
        FileTime stamp;
        bool bKept;
    } cases[] = {
        {"in the past", T0, true},
        {"a day ahead", FileTimeNow() + day, false},
        {"centuries ahead", FileTimeNow() + 100000 * day, false},
        {"the largest stamp", ~FileTime(0), false},
    };
    std::size_t count = 0;
    for (const auto& c : cases)
    {
        const FileTime before = FileTimeNow();
        ASSERT_EQ(m_server->SendEvent(1, c.what, c.stamp, source), S_OK);
        const FileTime after = FileTimeNow();
        // count grows by one per case, so each wait is for that case's own delivery.
        ASSERT_TRUE(byEntry->bWaitForCount(++count)) << c.what;
        const FileTime given = byEntry->Deliveries().back().timeStamp;
        if (c.bKept)
            EXPECT_EQ(given, c.stamp) << c.what;
        else
            EXPECT_TRUE(given >= before && given <= after) << c.what;
    }
}

TEST_F(RavlinTest, ASinkThatDoesNotReadHoldsAtMostTheLimitAndLosesTheOldest)
{
    auto sink = std::make_shared<CodeSink>();
    Sink(sink);
    const std::uint32_t source = Source();
    // The sink's thread is held inside its first callback, so every later event stays in the
    // sink's queue.
    sink->HoldNextCall();
    ASSERT_EQ(m_server->SendEvent(1, "held", T0, source), S_OK);
    ASSERT_TRUE(sink->bWaitUntilHeld());

    const std::size_t limit = CVrexSinkMapEntry::QUEUE_LIMIT;
    // Half again as many as the limit: with a limit of 100, 150 are sent and 0 to 49 are dropped.
    const std::size_t sent = limit + limit / 2;
    for (std::size_t i = 0; i < sent; ++i)
        ASSERT_EQ(m_server->SendEvent(1, std::to_string(i), T0, source), S_OK);
    sink->Release();
    ASSERT_TRUE(sink->bWaitForCount(1 + limit));
    // Lets any deliveries beyond the limit arrive, so the size check below would see them.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::vector<std::string> got = Descriptions(sink->Deliveries());
    ASSERT_EQ(got.size(), 1 + limit) << "the queue held more than its limit";
    EXPECT_EQ(got[0], "held");
    // The first kept event after the held one is sent - limit, the rest run up to the last one
    // sent.
    EXPECT_EQ(got[1], std::to_string(sent - limit)); // the oldest went
    EXPECT_EQ(got.back(), std::to_string(sent - 1));
}

TEST_F(RavlinTest, SinksOfTheSourcesOwnProcessMissItsSendEventEvents)
{
    auto own = std::make_shared<CodeSink>();
    auto other = std::make_shared<CodeSink>();
    // This sink sits in the source's own host and process; SendEvent's event is skipped for it,
    // while SendEventEC's reaches it.
    Sink(own, {SOURCE_AT.hostName, SOURCE_AT.processId, "", "", ""});
    Sink(other);
    const std::uint32_t source = Source();
    ASSERT_EQ(m_server->SendEvent(0x00000001, "by result", T0, source), S_OK);
    ASSERT_EQ(m_server->SendEventEC({0x20000001, 1}, "by code", T0, source), S_OK);
    ASSERT_TRUE(other->bWaitForCount(2));
    ASSERT_TRUE(own->bWaitForCount(1)); // queued in order: "by result" would have come first
    EXPECT_EQ(Descriptions(own->Deliveries()), std::vector<std::string>{"by code"});
    EXPECT_EQ(Descriptions(other->Deliveries()),
              (std::vector<std::string>{"by result", "by code"}));
}

TEST_F(RavlinTest, HistoryWalksBothWaysInTimeStampOrder)
{
    std::int32_t id = 0;
    EventEntryPtr entry;
    // On an empty history both directions fail from id 0 with EVS_E_NOMOREEVENTS.
    EXPECT_EQ(m_server->GetNextEvent(id, entry), EVS_E_NOMOREEVENTS);
    EXPECT_EQ(m_server->GetPreviousEvent(id, entry), EVS_E_NOMOREEVENTS);

    const std::uint32_t source = Source();
    // Sent as b, c, a with stamps 4, 3 and 5 seconds back; the walk returns them by stamp, not by
    // send order.
    ASSERT_EQ(m_server->SendEvent(0x80000001, "b", T0 - 4 * FILETIME_SECOND, source), S_OK);
    ASSERT_EQ(m_server->SendEvent(0x80000002, "c", T0 - 3 * FILETIME_SECOND, source), S_OK);
    ASSERT_EQ(m_server->SendEvent(0x80000003, "a", T0 - 5 * FILETIME_SECOND, source), S_OK);
    // This code is sent but not written, so the walks find three records, not four.
    ASSERT_EQ(m_server->SendEvent(0x30000004, "not logged", T0, source), S_OK);
    Restart();

    std::vector<std::int32_t> ids;
    const auto forward = Walk(true, &ids);
    const auto backward = Walk(false);
    ASSERT_EQ(forward.size(), 3u);
    ASSERT_EQ(backward.size(), 3u);
    std::vector<std::string> order;
    for (std::size_t i = 0; i < 3; ++i)
    {
        order.push_back(forward[i]->GetDescription());
        // Each forward record matches, byte for byte, the backward record at the mirrored place.
        EXPECT_EQ(forward[i]->GetPersistentObject(), backward[2 - i]->GetPersistentObject());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(forward[0]->GetEventCode(), FromResult(0x80000003));
    EXPECT_EQ(forward[0]->GetTimeStamp(), T0 - 5 * FILETIME_SECOND);
    EXPECT_GT(ids[1], 28) << "the second record's id";

    // None of these ids is the id of a record, and each is refused in both directions instead of
    // being read.
    for (std::int32_t bad : {ids[1] + 1, 28 + 24, 1048576, 0x7FFFFFFF, -28})
    {
        std::int32_t at = bad;
        EXPECT_EQ(m_server->GetNextEvent(at, entry), EVS_E_NOMOREEVENTS) << bad;
        EXPECT_EQ(m_server->GetPreviousEvent(at, entry), EVS_E_NOMOREEVENTS) << bad;
    }
}

TEST_F(RavlinTest, TheLogLivesInTheStateFolderNeverTheCurrentOne)
{
    // The log goes under the StateHome folder; the file exists at 1048576 bytes as soon as the
    // server is built, and the process's current folder stays empty.
    const auto expected = m_home.Path() / "Z3107K" / "Ravlin.log";
    EXPECT_EQ(m_server->LogPath(), expected.string());
    EXPECT_EQ(std::filesystem::file_size(expected), 1048576u);
    EXPECT_TRUE(std::filesystem::is_empty(m_home.CurrentFolder()));
    m_server.reset();

    // A relative XDG_STATE_HOME is passed over for ~/.local/state.
    const std::string formerHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_STATE_HOME", "relative", 1);
    ::setenv("HOME", m_home.Path().c_str(), 1);
    // With a relative XDG_STATE_HOME the server falls back to HOME/.local/state.
    m_server = std::make_unique<CRavlin>();
    EXPECT_EQ(m_server->LogPath(),
              (m_home.Path() / ".local" / "state" / "Z3107K" / "Ravlin.log").string());
    m_server.reset();

    // With neither, the server cannot set up and refuses to send.
    ::unsetenv("HOME");
    // With HOME unset as well, set-up fails with EVS_E_LOGSETUP, and even a registered source's
    // send then gives E_FAIL.
    m_server = std::make_unique<CRavlin>();
    EXPECT_EQ(m_server->SetupResult(), EVS_E_LOGSETUP);
    EXPECT_EQ(m_server->SendEvent(1, "", T0, Source()), E_FAIL);
    ::setenv("HOME", formerHome.c_str(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(m_home.CurrentFolder()));
}

TEST_F(RavlinTest, UnknownCookiesInTheInfoCallsChangeNothing)
{
    const std::uint32_t source = Source(SOURCE_AT, {Entry(FromResult(1))}, {{LATH, 1, 0}});
    auto sink = std::make_shared<CodeSink>();
    const std::uint32_t sinkCookie = Sink(sink, SINK_AT, {Entry(FromResult(1))});

    // Sentinels: an unknown sink cookie returns S_OK but leaves count and the list untouched,
    // which the checks below rely on.
    int count = -7;
    std::vector<EventEntryPtr> entries{Entry(FromResult(9))};
    std::vector<EventSpec> eventOptions;
    EXPECT_EQ(m_server->GetEventSinkInfo(999, count, entries), S_OK);
    EXPECT_EQ(count, -7);
    EXPECT_EQ(entries.size(), 1u);
    // The source getter reports an unknown cookie, while both setters return S_OK for one and
    // change nothing.
    EXPECT_EQ(m_server->GetEventSourceInfo(999, count, entries, eventOptions),
              EVS_E_BADSOURCECOOKIE);
    EXPECT_EQ(m_server->SetEventSourceInfo(999, {}, {}), S_OK);
    EXPECT_EQ(m_server->SetEventSinkInfo(999, {}), S_OK);
    // The source registered one event and its option, and both are read back.
    EXPECT_EQ(m_server->GetEventSourceInfo(source, count, entries, eventOptions), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(eventOptions, (std::vector<EventSpec>{{LATH, 1, 0}}));

    // A new list applies from the next event the sink's thread takes.
    ASSERT_EQ(m_server->SendEvent(2, "2", T0, source), S_OK);
    ASSERT_EQ(m_server->SendEvent(1, "1", T0, source), S_OK);
    // Waiting for "1" means both earlier events were taken under the old list before it is
    // replaced.
    ASSERT_TRUE(sink->bWaitForCount(1));
    ASSERT_EQ(m_server->SetEventSinkInfo(sinkCookie, {Entry(FromResult(2))}), S_OK);
    ASSERT_EQ(m_server->GetEventSinkInfo(sinkCookie, count, entries), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(entries[0]->GetEventCode(), FromResult(2));
    // Under the new list code 1 is skipped and code 2 arrives, giving "1" then "2 again".
    ASSERT_EQ(m_server->SendEvent(1, "1 again", T0, source), S_OK);
    ASSERT_EQ(m_server->SendEvent(2, "2 again", T0, source), S_OK);
    ASSERT_TRUE(sink->bWaitForCount(2));
    EXPECT_EQ(Descriptions(sink->Deliveries()), (std::vector<std::string>{"1", "2 again"}));
}

TEST_F(RavlinTest, DisconnectSinkWaitsForAHeldCallback)
{
    auto sink = std::make_shared<CodeSink>();
    const std::uint32_t cookie = Sink(sink);
    const std::uint32_t source = Source();
    // The next callback blocks, so the sink's thread is inside it when DisconnectSink is called.
    sink->HoldNextCall();
    ASSERT_EQ(m_server->SendEvent(1, "held", T0, source), S_OK);
    ASSERT_TRUE(sink->bWaitUntilHeld());

    std::atomic<bool> bReturned{false};
    std::thread disconnect(
        [&]
        {
            EXPECT_EQ(m_server->DisconnectSink(cookie), S_OK);
            bReturned = true;
        });
    // After 100 ms the disconnect must still be waiting on the held callback.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(bReturned);
    sink->Release();
    disconnect.join();
    EXPECT_EQ(Descriptions(sink->Deliveries()), std::vector<std::string>{"held"});
    // The cookie went with the first disconnect, so a second one is refused.
    EXPECT_EQ(m_server->DisconnectSink(cookie), EVS_E_BADSINKCOOKIE);
}

TEST_F(RavlinTest, ALevelChangeReachesTheListenedSourcesAfterTheCallReturns)
{
    auto held = std::make_shared<HeldSource>();
    auto journal = std::make_shared<LevelJournal>();
    Source(SOURCE_AT, {}, {}, held);
    Source({"bench", 101, "", "", ""}); // no callback
    Source({"lab", 102, "", "", ""}, {}, {}, std::make_shared<RecordingSource>(journal, 1));
    Source({"bench", 103, "", "", ""}, {}, {}, std::make_shared<RecordingSource>(journal, 2));
    // The sink's interest entry names host "bench" with process id 0: of the sources with
    // callbacks, the two on "bench" are told the level and the one on "lab" is not.
    const std::uint32_t sink = Sink(std::make_shared<CodeSink>(), SINK_AT,
                                    {Entry(FromResult(1), "", {"bench", 0, "", "", ""})});

    EXPECT_EQ(m_server->ChangeMySourceEventLevel(sink, 5), S_OK);
    ASSERT_TRUE(held->bWaitEntered()); // the call returned while the source is being told
    held->Release();
    Restart(); // waits for the notifier
    EXPECT_EQ(held->Level(), 5);
    EXPECT_EQ(journal->calls, (std::vector<std::pair<int, std::int16_t>>{{2, 5}}));
    // The level is changed through a sink's cookie, so an unknown one, 77, is refused.
    EXPECT_EQ(m_server->ChangeMySourceEventLevel(77, 5), EVS_E_BADSINKCOOKIE);
}

TEST_F(RavlinTest, ASecondOwnerCannotChangeTheFirstOnesRegistrations)
{
    const RavlinCaller first{":1.5", 500};
    const RavlinCaller second{":1.6", 600};
    auto sink = std::make_shared<CodeSink>();
    std::uint32_t source = 0;
    std::uint32_t sinkCookie = 0;
    // Each registration is bound to its caller, the owner named in RavlinCaller.
    ASSERT_EQ(m_server->ConnectSource(first, nullptr, SOURCE_AT, {}, {}, source), S_OK);
    ASSERT_EQ(m_server->ConnectSink(first, sink, SINK_AT, {}, sinkCookie), S_OK);

    int count = 0;
    std::vector<Loc> locations;
    std::vector<std::uint32_t> cookies;
    m_server->GetEventSourceLocations(count, locations, cookies);
    ASSERT_EQ(locations.size(), 1u);
    EXPECT_EQ(locations[0].processId, 500u) << "the caller's process id, not the location's";

    // Neither another owner nor the call without a caller can remove the first owner's
    // registrations.
    EXPECT_EQ(m_server->DisconnectSource(second, source), EVS_E_BADSOURCECOOKIE);
    EXPECT_EQ(m_server->DisconnectSink(second, sinkCookie), EVS_E_BADSINKCOOKIE);
    EXPECT_EQ(m_server->DisconnectSource(source), EVS_E_BADSOURCECOOKIE); // the local owner
    std::uint32_t taken = source;
    // Passing another owner's cookie does not replace it; a new cookie is handed out.
    ASSERT_EQ(m_server->ConnectSource(second, nullptr, {"intruder", 1, "", "", ""}, {}, {}, taken),
              S_OK);
    EXPECT_NE(taken, source);
    // These setters answer S_OK to the other owner, yet the reads below show the first owner's
    // lists still empty and its location unchanged.
    EXPECT_EQ(m_server->SetEventSourceInfo(second, source, {Entry(FromResult(1))}, {{}}), S_OK);
    EXPECT_EQ(m_server->SetEventSinkInfo(second, sinkCookie, {Entry(FromResult(1))}), S_OK);
    EXPECT_EQ(m_server->ChangeMySourceEventLevel(second, sinkCookie, 3), EVS_E_BADSINKCOOKIE);

    std::vector<EventEntryPtr> events;
    std::vector<EventSpec> eventOptions;
    ASSERT_EQ(m_server->GetEventSourceInfo(source, count, events, eventOptions),
              S_OK); // reads are open
    EXPECT_EQ(count, 0);
    ASSERT_EQ(m_server->GetEventSinkInfo(sinkCookie, count, events), S_OK);
    EXPECT_EQ(count, 0);
    m_server->GetEventSourceLocations(count, locations, cookies);
    EXPECT_EQ(locations[0].hostName, "bench");

    // A cookie is usable only by its owner: both send calls fail for the other owner and for the
    // local caller.
    EXPECT_EQ(m_server->SendEvent(second, 1, "under a stolen cookie", T0, source),
              EVS_E_BADSOURCECOOKIE);
    EXPECT_EQ(m_server->SendEventEC(second, {0x20000001, 1}, "under a stolen cookie", T0, source),
              EVS_E_BADSOURCECOOKIE);
    EXPECT_EQ(m_server->SendEvent(1, "as the local owner", T0, source), EVS_E_BADSOURCECOOKIE);
    ASSERT_EQ(m_server->SendEventEC(first, {0x20000001, 1}, "own", T0, source), S_OK);
    ASSERT_TRUE(sink->bWaitForCount(1));
    EXPECT_EQ(Descriptions(sink->Deliveries()), std::vector<std::string>{"own"});

    // The rightful owner can still change the level and remove both registrations.
    EXPECT_EQ(m_server->ChangeMySourceEventLevel(first, sinkCookie, 3), S_OK);
    EXPECT_EQ(m_server->DisconnectSink(first, sinkCookie), S_OK);
    EXPECT_EQ(m_server->DisconnectSource(first, source), S_OK);
}

TEST_F(RavlinTest, SinksServedByTheirOwnerMissItsEventsAndAGoneOwnerLosesAll)
{
    const RavlinCaller companion{":1.7", 700};
    const RavlinCaller other{":1.8", 800};
    auto served = std::make_shared<CodeSink>();  // the owner delivers its own events to it
    auto plain = std::make_shared<CodeSink>();   // the same owner's, not so marked
    auto watcher = std::make_shared<CodeSink>(); // another owner's
    std::uint32_t cookie = 0;
    // The last argument marks the sink as served by its owner, so the owner's own events skip it;
    // the plain sink of the same owner still gets them.
    ASSERT_EQ(m_server->ConnectSink(companion, served, SINK_AT, {}, cookie, true), S_OK);
    cookie = 0;
    ASSERT_EQ(m_server->ConnectSink(companion, plain, SINK_AT, {}, cookie), S_OK);
    cookie = 0;
    ASSERT_EQ(m_server->ConnectSink(other, watcher, SINK_AT, {}, cookie), S_OK);
    const std::uint32_t watcherCookie = cookie;
    std::uint32_t mine = 0;
    std::uint32_t theirs = 0;
    ASSERT_EQ(m_server->ConnectSource(companion, nullptr, SOURCE_AT, {}, {}, mine), S_OK);
    ASSERT_EQ(m_server->ConnectSource(other, nullptr, SOURCE_AT, {}, {}, theirs), S_OK);

    ASSERT_EQ(m_server->SendEventEC(companion, {0x20000001, 1}, "own", T0, mine), S_OK);
    ASSERT_EQ(m_server->SendEventEC(other, {0x20000001, 1}, "theirs", T0, theirs), S_OK);
    ASSERT_TRUE(watcher->bWaitForCount(2));
    ASSERT_TRUE(plain->bWaitForCount(2));
    ASSERT_TRUE(served->bWaitForCount(1)); // queued in order: "own" would have come first
    EXPECT_EQ(Descriptions(served->Deliveries()), std::vector<std::string>{"theirs"});
    EXPECT_EQ(Descriptions(plain->Deliveries()), (std::vector<std::string>{"own", "theirs"}));

    served->HoldNextCall();
    ASSERT_EQ(m_server->SendEventEC(other, {0x20000001, 1}, "held", T0, theirs), S_OK);
    ASSERT_TRUE(served->bWaitUntilHeld());
    // Released after 100 ms, so DropOwner is called while the callback is still held.
    std::thread release(
        [&served]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            served->Release();
        });
    m_server->DropOwner(companion.owner); // returns once the held callback is over
    EXPECT_EQ(Descriptions(served->Deliveries()), (std::vector<std::string>{"theirs", "held"}));
    release.join();

    int count = 0;
    std::vector<Loc> locations;
    std::vector<std::uint32_t> cookies;
    // Only the other owner's source and sink remain after the drop.
    ASSERT_EQ(m_server->GetEventSourceLocations(count, locations, cookies), S_OK);
    EXPECT_EQ(cookies, std::vector<std::uint32_t>{theirs});
    ASSERT_EQ(m_server->GetEventSinkLocations(count, locations, cookies), S_OK);
    EXPECT_EQ(cookies, std::vector<std::uint32_t>{watcherCookie});
    EXPECT_EQ(m_server->SendEventEC(companion, {0x20000001, 1}, "gone", T0, mine),
              EVS_E_BADSOURCECOOKIE);
    // The dropped owner can register MAX_REGISTRATIONS sources again from zero.
    for (std::size_t i = 0; i < CRavlin::MAX_REGISTRATIONS; ++i)
    {
        cookie = 0;
        ASSERT_EQ(m_server->ConnectSource(companion, nullptr, SOURCE_AT, {}, {}, cookie), S_OK)
            << "a gone owner's count is forgotten too";
    }
}

TEST_F(RavlinTest, RefusedInputFailsOnlyThatCall)
{
    const std::uint32_t source = Source();
    // One byte over the limit; it is refused in event text, in a location's view name and in an
    // interest entry's description.
    const std::string tooLong(CRavlin::MAX_TEXT_BYTES + 1, 'x');
    Loc longView = SOURCE_AT;
    longView.viewName = tooLong;
    std::uint32_t cookie = 0;
    EXPECT_EQ(m_server->SendEvent(1, tooLong, T0, source), E_INVALIDARG);
    EXPECT_EQ(m_server->ConnectSource(nullptr, longView, {}, {}, cookie), E_INVALIDARG);
    EXPECT_EQ(m_server->ConnectSink(std::make_shared<CodeSink>(), SINK_AT, {nullptr}, cookie),
              E_INVALIDARG);
    EXPECT_EQ(m_server->ConnectSink(std::make_shared<CodeSink>(), SINK_AT,
                                    {Entry(FromResult(1), tooLong)}, cookie),
              E_INVALIDARG);
    // One event over MAX_EVENTS, with an option for each, is refused.
    const std::vector<EventEntryPtr> tooMany(CRavlin::MAX_EVENTS + 1, Entry(FromResult(1)));
    EXPECT_EQ(m_server->SetEventSourceInfo(source, tooMany, std::vector<EventSpec>(tooMany.size())),
              E_INVALIDARG);
    // None of the refused connects handed out a cookie.
    EXPECT_EQ(cookie, 0u);

    // An owner with no process id; it fills its quota of registrations.
    const RavlinCaller busy{":1.9", std::nullopt};
    std::vector<std::uint32_t> mine;
    for (std::size_t i = 0; i < CRavlin::MAX_REGISTRATIONS; ++i)
    {
        cookie = 0;
        ASSERT_EQ(m_server->ConnectSource(busy, nullptr, SOURCE_AT, {}, {}, cookie), S_OK);
        mine.push_back(cookie);
    }
    cookie = 0;
    // Sources and sinks count against the same quota, so both are refused once it is full.
    EXPECT_EQ(m_server->ConnectSource(busy, nullptr, SOURCE_AT, {}, {}, cookie), EVS_E_OUTOFMEMORY);
    EXPECT_EQ(m_server->ConnectSink(busy, std::make_shared<CodeSink>(), SINK_AT, {}, cookie),
              EVS_E_OUTOFMEMORY);
    EXPECT_EQ(cookie, 0u);
    // Replacing an existing registration does not count against the quota, and removing one makes
    // room for one more.
    cookie = mine[0]; // replacing needs no room
    EXPECT_EQ(m_server->ConnectSource(busy, nullptr, SINK_AT, {}, {}, cookie), S_OK);
    ASSERT_EQ(m_server->DisconnectSource(busy, mine[1]), S_OK);
    EXPECT_EQ(m_server->ConnectSource(busy, nullptr, SOURCE_AT, {}, {}, cookie), S_OK);
    Source(); // another owner has room

    // The refusals above left the first source working.
    EXPECT_EQ(m_server->SendEvent(1, "still sending", T0, source), S_OK);
}

TEST_F(RavlinTest, AnEntryThatCannotBeMadeStopsSendingAndTheHistory)
{
    // Shared so the copy of the factory kept by the server and the test count the same calls; the
    // second entry the server asks for comes back null.
    auto made = std::make_shared<std::atomic<int>>(0);
    m_server.reset();
    m_server = std::make_unique<CRavlin>(
        [made]() -> std::shared_ptr<VrexEventEntry>
        {
            if (++*made == 2)
                return nullptr;
            return std::make_shared<VrexEventEntry>();
        });
    const std::uint32_t source = Source();
    EXPECT_EQ(m_server->SendEvent(1, "one", T0, source), S_OK);
    // After the failed entry the server stays broken: later sends of both kinds and history reads
    // all give E_FAIL.
    EXPECT_EQ(m_server->SendEvent(1, "two", T0, source), EVS_E_ENTRYCREATE);
    EXPECT_EQ(m_server->SendEvent(1, "three", T0, source), E_FAIL);
    EXPECT_EQ(m_server->SendEventEC({1, 1}, "four", T0, source), E_FAIL);
    std::int32_t id = 0;
    EventEntryPtr entry;
    EXPECT_EQ(m_server->GetNextEvent(id, entry), E_FAIL);
    EXPECT_EQ(m_server->GetPreviousEvent(id, entry), E_FAIL);
}

TEST_F(RavlinTest, TearDownWritesEveryQueuedEventAndClosesTheLog)
{
    std::vector<std::shared_ptr<CodeSink>> sinks;
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        sinks.push_back(std::make_shared<CodeSink>());
        // Each sink gets its own process id, so none misses the source's SendEvent events.
        Sink(sinks.back(), {"bench", 200 + i, "", "", ""});
    }
    const std::uint32_t source = Source();
    const FileTime now = FileTimeNow();
    // Every code has the top bit set, so all 20 are written to the log.
    for (std::uint32_t i = 0; i < 20; ++i)
        ASSERT_EQ(m_server->SendEvent(0x80000000 | i, std::to_string(i), now, source), S_OK);
    const std::string path = m_server->LogPath();
    // Destroying the server must write everything still queued before the log is closed.
    m_server.reset();

    CVrexFileLog log(path, -1);
    std::uint32_t id = 0;
    std::vector<std::uint8_t> blob;
    int records = 0;
    // Counts records until a read fails or the id comes back to 0, with a cap of 100 against a
    // loop.
    while (log.ReadNext(id, blob) && ++records < 100 && id != 0)
        ;
    EXPECT_EQ(records, 20);
    std::ifstream file(path, std::ios::binary);
    char header[24] = {};
    file.read(header, sizeof header);
    // The four header bytes at offset 20 are all zero once the server has closed the log.
    EXPECT_EQ(header[20] | header[21] | header[22] | header[23], 0) << "flags";
}

TEST_F(RavlinTest, AllSinksSeeOneOrderWhileSendersRaceAndSinksComeAndGo)
{
    std::vector<std::shared_ptr<CodeSink>> steady;
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        steady.push_back(std::make_shared<CodeSink>());
        Sink(steady.back(), {"bench", 300 + i, "", "", ""});
    }
    const std::uint32_t source = Source();
    constexpr int SENDERS = 8;
    constexpr int EACH = 300;

    std::atomic<bool> bSending{true};
    std::vector<std::shared_ptr<CodeSink>> passing;
    // Connects and disconnects sinks until the senders finish; passing is touched only on this
    // thread until join, so the reads after it need no lock.
    std::thread churn(
        [&]
        {
            for (std::uint32_t n = 0; bSending; ++n)
            {
                auto sink = std::make_shared<CodeSink>();
                std::uint32_t cookie = 0;
                EXPECT_EQ(m_server->ConnectSink(sink, {"bench", 400 + n, "", "", ""}, {}, cookie),
                          S_OK);
                std::this_thread::yield();
                EXPECT_EQ(m_server->DisconnectSink(cookie), S_OK);
                passing.push_back(sink);
            }
        });
    std::vector<std::thread> senders;
    for (int t = 0; t < SENDERS; ++t)
    {
        senders.emplace_back(
            [&, t]
            {
                for (int i = 0; i < EACH; ++i)
                {
                    const std::string text = std::to_string(t) + "-" + std::to_string(i);
                    // Odd indices use SendEvent with the current stamp, even ones SendEventEC with
                    // the old stamp T0, so stamps do not set the delivery order.
                    const HRESULT hr =
                        i % 2 ? m_server->SendEvent(0x80000000 | i, text, FileTimeNow(), source)
                              : m_server->SendEventEC({0x30000001, 1}, text, T0, source);
                    EXPECT_EQ(hr, S_OK);
                }
            });
    }
    for (auto& sender : senders)
        sender.join();
    bSending = false;
    churn.join();

    for (const auto& sink : steady)
        ASSERT_TRUE(sink->bWaitForCount(SENDERS * EACH));
    const std::vector<std::string> order = Descriptions(steady[0]->Deliveries());
    for (const auto& sink : steady)
        EXPECT_EQ(Descriptions(sink->Deliveries()), order);
    // A passing sink saw a stretch of the same order.
    for (const auto& sink : passing)
    {
        const std::vector<std::string> seen = Descriptions(sink->Deliveries());
        if (seen.empty())
            continue;
        // A passing sink's events must be one unbroken run of the common order, starting where its
        // first event lies.
        const auto start = std::find(order.begin(), order.end(), seen[0]);
        ASSERT_LE(seen.size(), static_cast<std::size_t>(order.end() - start));
        EXPECT_TRUE(std::equal(seen.begin(), seen.end(), start));
    }
}
