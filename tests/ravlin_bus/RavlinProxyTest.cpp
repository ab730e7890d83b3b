/*
 * Tests the client proxy returned by the fixture's Proxy against the server. It checks that a
 * faked process id is replaced by the real one, and that cookies answer only to the connection
 * that registered them. It checks that source and sink information, level changes, sent events and
 * logged records all round-trip over the bus. It checks that only the server can call a client's
 * sink. It also checks that a sink process that stalls and then dies costs the other sinks no
 * events and no ordering.
 */
#include "testsupport/ChildProcess.h"
#include "testsupport/FakeEventClients.h"
#include "testsupport/RavlinBusFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace std::chrono_literals;

namespace
{
using RavlinProxyTest = RavlinBusTest;

// Builds an entry with the given code, description and location plus two info strings, so the
// round trips below carry every field.
EventEntryPtr Entry(EventCode code, const std::string& description, const Loc& location)
{
    auto entry = std::make_shared<VrexEventEntry>();
    entry->SetEventCode(code);
    entry->SetDescription(description);
    entry->SetLocation(location);
    entry->SetInfo({"one", "two"});
    return entry;
}

TEST_F(RavlinProxyTest, AFakedProcessIdIsReplacedAndSuppressesByTheRealOne)
{
    auto liar = Proxy();
    auto neighbour = Proxy(); // the same process, another connection
    ASSERT_TRUE(liar && neighbour);
    const auto realPid = static_cast<std::uint32_t>(::getpid());
    // The source claims a process id one above the real one.
    const Loc faked{"bench", realPid + 1, "", "", ""};
    std::uint32_t source = 0;
    ASSERT_EQ(liar->ConnectSource(nullptr, faked, {}, {}, source), S_OK);
    auto sink = std::make_shared<CodeSink>();
    std::uint32_t sinkCookie = 0;
    // The neighbour's sink asks for the real process id, and the registered source's location
    // already shows it.
    ASSERT_EQ(neighbour->ConnectSink(sink, {"bench", realPid, "", "", ""}, {}, sinkCookie), S_OK);
    ASSERT_EQ(SourceLocations(*neighbour).at(0).processId, realPid);

    ASSERT_EQ(liar->SendEvent(0x00000001, "suppressed", 0, source), S_OK);
    ASSERT_EQ(liar->SendEventEC({0x20000001, 1}, "by code", 0, source), S_OK);
    ASSERT_TRUE(sink->bWaitForCount(1)); // queued in order: "suppressed" would have come first
    // Only the event sent by code reaches the sink; the one sent by result does not.
    EXPECT_EQ(sink->Descriptions(), std::vector<std::string>{"by code"});
}

TEST_F(RavlinProxyTest, AnotherClientsCookiesAnswerAsUnknown)
{
    auto owner = Proxy();
    auto intruder = Proxy();
    ASSERT_TRUE(owner && intruder);
    std::uint32_t source = 0;
    ASSERT_EQ(owner->ConnectSource(nullptr, {}, {}, {}, source), S_OK);
    auto sink = std::make_shared<CodeSink>();
    std::uint32_t sinkCookie = 0;
    ASSERT_EQ(owner->ConnectSink(sink, {}, {}, sinkCookie), S_OK);

    // Each call uses the owner's cookies from another connection and is answered as if the cookie
    // did not exist.
    EXPECT_EQ(intruder->DisconnectSource(source), EVS_E_BADSOURCECOOKIE);
    EXPECT_EQ(intruder->DisconnectSink(sinkCookie), EVS_E_BADSINKCOOKIE);
    EXPECT_EQ(intruder->SendEvent(0x80004005, "forged", 0, source), EVS_E_BADSOURCECOOKIE);
    EXPECT_EQ(intruder->SendEventEC({0x20000001, 1}, "forged", 0, source), EVS_E_BADSOURCECOOKIE);
    EXPECT_EQ(intruder->ChangeMySourceEventLevel(sinkCookie, 1), EVS_E_BADSINKCOOKIE);
    // taken starts out as the owner's cookie, but ConnectSource hands out a fresh one instead of
    // reusing the value it was given.
    std::uint32_t taken = source;
    ASSERT_EQ(intruder->ConnectSource(nullptr, {}, {}, {}, taken), S_OK);
    EXPECT_NE(taken, source) << "a new registration, not the owner's";

    // The owner's registrations survive all of the above.
    ASSERT_EQ(owner->SendEventEC({0x20000001, 1}, "genuine", 0, source), S_OK);
    ASSERT_TRUE(sink->bWaitForCount(1));
    EXPECT_EQ(sink->Descriptions(), std::vector<std::string>{"genuine"});
    EXPECT_EQ(owner->DisconnectSink(sinkCookie), S_OK);
    EXPECT_EQ(owner->DisconnectSource(source), S_OK);
}

TEST_F(RavlinProxyTest, RecordsEntriesAndResultsTravelBothWays)
{
    auto client = Proxy();
    ASSERT_TRUE(client);
    const Loc at{"bench", 7, "Main", "Graph", "Main/Graph"};
    const std::vector<EventEntryPtr> events = {Entry({0x80000001, 0}, "", at),
                                               Entry({0xA0000002, 2}, "quiet", at)};
    // The second option holds a latency value outside the named ones; GetEventSourceInfo hands it
    // back unchanged.
    const std::vector<EventSpec> eventOptions = {{LATH, 1, 1},
                                                 {static_cast<EventLatency>(99), 0, 0}};
    auto journal = std::make_shared<LevelJournal>();
    auto source = std::make_shared<RecordingSource>(journal, 1);
    std::uint32_t cookie = 0;
    ASSERT_EQ(client->ConnectSource(source, at, events, eventOptions, cookie), S_OK);

    int count = 0;
    std::vector<EventEntryPtr> gotEvents;
    std::vector<EventSpec> gotOptions;
    ASSERT_EQ(client->GetEventSourceInfo(cookie, count, gotEvents, gotOptions), S_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(gotOptions, eventOptions);
    // Entries are compared by their persistent form.
    EXPECT_EQ(gotEvents[1]->GetPersistentObject(), events[1]->GetPersistentObject());
    // For an unknown cookie GetEventSourceInfo fails, whereas GetEventSinkInfo below answers S_OK
    // and leaves its outputs alone.
    EXPECT_EQ(client->GetEventSourceInfo(cookie + 100, count, gotEvents, gotOptions),
              EVS_E_BADSOURCECOOKIE);

    auto entrySink = std::make_shared<EntrySink>();
    std::uint32_t sinkCookie = 0;
    ASSERT_EQ(client->ConnectSink(entrySink, {"elsewhere", 0, "", "", ""},
                                  {Entry({0x80000000, 0}, "", {"*", 0, "", "", ""})}, sinkCookie),
              S_OK);
    // -7 cannot be a count, so finding it unchanged shows the call wrote nothing.
    count = -7;
    EXPECT_EQ(client->GetEventSinkInfo(sinkCookie + 100, count, gotEvents), S_OK);
    EXPECT_EQ(count, -7) << "an unknown cookie changes nothing";
    ASSERT_EQ(client->GetEventSinkInfo(sinkCookie, count, gotEvents), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(gotEvents[0]->GetEventCode(), (EventCode{0x80000000, 0}));

    // A level change reaches the source's callback over the bus.
    ASSERT_EQ(client->ChangeMySourceEventLevel(sinkCookie, 5), S_OK);
    ASSERT_TRUE(bEventually(
        [&]
        {
            std::lock_guard lock(journal->mutex);
            return !journal->calls.empty();
        },
        10s));
    // One call, carrying 1, the value the RecordingSource was made with, and the new level 5.
    EXPECT_EQ(journal->calls, (std::vector<std::pair<int, std::int16_t>>{{1, 5}}));

    // A logged event, stamped in the past, is written on the writer's next
    // pass and read back whole; the entry sink gets it as an entry.
    const FileTime past = FileTimeNow() - 10 * FILETIME_SECOND;
    ASSERT_EQ(client->SendEvent(0x80004005, "logged", past, cookie), S_OK);
    // The second event is sent the same way, but only the first reaches the entry sink and is read
    // back as the only record.
    ASSERT_EQ(client->SendEventEC({0xA0000002, 2}, "quiet", past, cookie), S_OK);
    ASSERT_TRUE(entrySink->bWaitForCount(1));
    // The entry sink's delivery is flagged false and keeps the past time stamp given to SendEvent.
    EXPECT_EQ(entrySink->Deliveries()[0],
              (Delivery{false, {0x8007FE05, 0x80004005}, "logged", past}));
    std::int32_t id = 0;
    EventEntryPtr read;
    // Reading is retried until the writer has written the record.
    ASSERT_TRUE(bEventually([&] { return client->GetNextEvent(id, read) == S_OK; }, 60s));
    EXPECT_EQ(read->GetDescription(), "logged");
    // The record carries this process's id.
    EXPECT_EQ(read->GetLocation().processId, static_cast<std::uint32_t>(::getpid()));
    EXPECT_EQ(id, 0) << "the only record";
    EXPECT_EQ(client->GetPreviousEvent(id, read), S_OK);
    id = 28 + 1;
    // An id beyond the last record reads as no more events.
    EXPECT_EQ(client->GetNextEvent(id, read), EVS_E_NOMOREEVENTS);

    // A null entry in the source info is rejected as an invalid argument.
    EXPECT_EQ(client->SetEventSourceInfo(cookie, {nullptr}, {{}}), E_INVALIDARG);
    EXPECT_EQ(client->SetEventSinkInfo(sinkCookie, {}), S_OK);
    EXPECT_EQ(client->DisconnectSink(sinkCookie), S_OK);
    EXPECT_EQ(client->DisconnectSink(sinkCookie), EVS_E_BADSINKCOOKIE);
}

TEST_F(RavlinProxyTest, OnlyTheServerMayCallAClientsSink)
{
    auto client = Proxy();
    ASSERT_TRUE(client);
    auto sink = std::make_shared<CodeSink>();
    std::uint32_t cookie = 0;
    ASSERT_EQ(client->ConnectSink(sink, {}, {}, cookie), S_OK);
    // A plain bus proxy on the fixture's connection, aimed at the client's sink object, acts as a
    // caller that is not the server.
    auto stranger = sdbus::createProxy(*m_bus, client->ClientName(), "/Ravlin/Sink/1");
    std::uint32_t result = 0;
    EXPECT_THROW(
        stranger->callMethod("OnEventCode")
            .onInterface("com.vosbeck.Ravlin1.EventSink")
            .withArguments(std::uint32_t{0x20000001}, std::uint32_t{1}, std::string("forged"))
            .storeResultsTo(result),
        sdbus::Error);
    // The short wait gives a call that was wrongly accepted time to reach the sink before the sink
    // is checked empty.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(sink->Deliveries().empty());
}

TEST_F(RavlinProxyTest, ASinkProcessKilledMidDeliveryCostsTheOthersNothing)
{
    auto source = Companion();
    auto watcher = Proxy();
    ASSERT_TRUE(source && watcher);
    auto sink = std::make_shared<CodeSink>();
    std::uint32_t cookie = 0;
    ASSERT_EQ(watcher->ConnectSink(sink, {}, {}, cookie), S_OK);
    std::uint32_t sourceCookie = 0;
    ASSERT_EQ(source->ConnectSource(nullptr, {}, {}, {}, sourceCookie), S_OK);

    ChildProcess peer(RAVLIN_BUS_PEER, {"sink"});
    ASSERT_EQ(peer.ReadLine(30s), "ready");
    ASSERT_EQ(SinkLocations(*watcher).size(), 2u);
    // Stopping the peer keeps it from answering the server, so the server's calls to it wait while
    // the events below keep coming.
    peer.Signal(SIGSTOP); // the server's call to it hangs; its queue fills

    constexpr int EVENTS = 10000;
    for (int n = 0; n < EVENTS; ++n)
        ASSERT_EQ(source->SendEventEC({0x30000001, 1}, std::to_string(n), 0, sourceCookie), S_OK);
    // The watcher's sink still gets all ten thousand events while the peer is stopped.
    ASSERT_TRUE(bEventually([&] { return sink->Deliveries().size() >= EVENTS; }, 60s))
        << sink->Deliveries().size();
    peer.Signal(SIGKILL);
    // The peer was killed by a signal, which Wait is expected to report as -1.
    EXPECT_EQ(peer.Wait(10s), -1);

    std::vector<std::uint32_t> cookies;
    EXPECT_TRUE(bEventually(
        [&]
        {
            // Polls until the server has dropped the dead peer's sink and only the watcher's
            // cookie is listed.
            SinkLocations(*watcher, &cookies);
            return cookies == std::vector<std::uint32_t>{cookie};
        },
        10s));
    const auto got = sink->Descriptions();
    // The events came in the order sent, with none lost.
    for (int n = 0; n < EVENTS; ++n)
        ASSERT_EQ(got[n], std::to_string(n));
    ASSERT_EQ(source->SendEventEC({0x30000001, 1}, "still going", 0, sourceCookie), S_OK);
    EXPECT_TRUE(sink->bWaitForCount(EVENTS + 1));
}
} // namespace
