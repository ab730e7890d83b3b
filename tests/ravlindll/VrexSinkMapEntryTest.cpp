/*
 * Checks CVrexSinkMapEntry: how its interest list decides which events a sink wants and which
 * locations it listens to, and how delivery, once started on a FakeEventHost, hands queued events
 * to the fake sinks. Want builds a pattern entry, and Event builds an event coded the way
 * SendEvent codes an HRESULT. The interest tests init with a null sink and never start delivery,
 * while SinkDeliveryTest::Start inits at BENCH and starts delivery. The delivery tests wait on the
 * fakes' counts because delivery runs on a thread.
 */
#include "ravlindll/VrexSinkMapEntry.h"

#include "testsupport/FakeEventClients.h"
#include "testsupport/FakeEventHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
EventEntryPtr Want(Loc location, EventCode code, const char* description = "")
{
    auto entry = std::make_shared<VrexEventEntry>();
    entry->SetLocation(location);
    entry->SetEventCode(code);
    entry->SetDescription(description);
    return entry;
}

// The code SendEvent gives an event made from an HRESULT.
EventCode Code(std::uint32_t hr)
{
    // The select is the HRESULT with bits 0x0007FE00 added, so 0x80004005 gives {0x8007FE05,
    // 0x80004005}. Because 0x200 is one of those bits, the mask {0x200, 0} takes every code made
    // this way.
    return {hr | 0x0007FE00, hr};
}

EventEntryPtr Event(Loc location, std::uint32_t hr, const char* description = "")
{
    auto entry = std::make_shared<VrexEventEntry>();
    entry->SetLocation(location);
    entry->SetEventCode(Code(hr));
    entry->SetDescription(description);
    return entry;
}

const Loc ANYWHERE{"*", 0, "", "", ""};
const Loc BENCH{"bench", 42, "Main", "Graph", "Main/Graph"};

class SinkDeliveryTest : public ::testing::Test
{
protected:
    // A started sink entry for the object, wanting the given events.
    std::unique_ptr<CVrexSinkMapEntry> Start(std::shared_ptr<IVrexUnknown> sink,
                                             const std::vector<EventEntryPtr>& interested = {})
    {
        auto entry = std::make_unique<CVrexSinkMapEntry>();
        // EXPECT is used rather than ASSERT because ASSERT cannot be used in a function that
        // returns a value; the entry is returned either way.
        EXPECT_TRUE(entry->bInit(std::move(sink), BENCH, interested));
        EXPECT_TRUE(entry->bStartDelivery(m_host));
        return entry;
    }

    FakeEventHost m_host;
};
} // namespace

TEST(VrexSinkMapEntry, InterestByLocationCodeAndDescription)
{
    struct Case
    {
        const char* what;
        EventEntryPtr want;
        EventEntryPtr event;
        bool bWanted;
    };
    // A description of "" or "*" takes any event; any other description must equal the event's, so
    // "x" refuses an event with none. A nonzero pattern code matches only that exact code, so
    // Code(1) refuses Code(2).
    const Case cases[] = {
        {"mask over SendEvent codes, success", Want(ANYWHERE, {0x200, 0}), Event(BENCH, 0), true},
        {"mask over SendEvent codes, failure", Want(ANYWHERE, {0x200, 0}),
         Event({"lab", 7, "", "", ""}, 0x80004005), true},
        {"mask over SendEvent codes, odd code", Want(ANYWHERE, {0x200, 0}),
         Event({"", 0, "", "", ""}, 0xFFFFFFFF), true},
        {"star subsystem and component", Want({"*", 0, "*", "*", ""}, {0x200, 0}), Event(BENCH, 1),
         true},
        {"other subsystem", Want({"*", 0, "Setup", "", ""}, {0x200, 0}), Event(BENCH, 1), false},
        {"description empty", Want(ANYWHERE, {0x200, 0}, ""), Event(BENCH, 1, "x"), true},
        {"description star", Want(ANYWHERE, {0x200, 0}, "*"), Event(BENCH, 1, "x"), true},
        {"description equal", Want(ANYWHERE, {0x200, 0}, "x"), Event(BENCH, 1, "x"), true},
        {"description other", Want(ANYWHERE, {0x200, 0}, "x"), Event(BENCH, 1, "y"), false},
        {"description wanted, event has none", Want(ANYWHERE, {0x200, 0}, "x"), Event(BENCH, 1),
         false},
        {"code other", Want(ANYWHERE, Code(1)), Event(BENCH, 2), false},
        {"view", Want({"*", 0, "", "", "Main/*"}, {0x200, 0}), Event(BENCH, 2), true},
    };
    for (const Case& c : cases)
    {
        CVrexSinkMapEntry sink;
        ASSERT_TRUE(sink.bInit(nullptr, BENCH, {c.want}));
        EXPECT_EQ(sink.bIsInterested(*c.event), c.bWanted) << c.what;
    }

    // Any of several, and none wanted means every event.
    CVrexSinkMapEntry sink;
    ASSERT_TRUE(sink.bInit(nullptr, BENCH, {}));
    // With no interests every event is wanted; with several, one match is enough.
    EXPECT_TRUE(sink.bIsInterested(*Event({"x", 1, "", "", ""}, 0x12345678)));
    ASSERT_TRUE(sink.bSetInterested({Want(ANYWHERE, Code(1)), Want(ANYWHERE, Code(2))}));
    EXPECT_TRUE(sink.bIsInterested(*Event(BENCH, 2)));
    EXPECT_FALSE(sink.bIsInterested(*Event(BENCH, 3)));
}

TEST(VrexSinkMapEntry, InterestedCopiesKeepLocationDescriptionAndCodeOnly)
{
    auto passed = std::make_shared<VrexEventEntry>();
    passed->SetLocation({"", 5, "Main", "Graph", "Main/*"});
    passed->SetDescription("wanted");
    passed->SetEventCode(Code(1));
    passed->SetTimeStamp(12345);
    passed->SetInfo({"info"});

    CVrexSinkMapEntry sink;
    ASSERT_TRUE(sink.bInit(nullptr, BENCH, {passed}));
    const auto interested = sink.Interested();
    ASSERT_EQ(interested.size(), 1u);
    // The entry keeps its own copy rather than the caller's pointer.
    EXPECT_NE(interested[0], passed);
    // An empty host becomes this process's.
    EXPECT_EQ(interested[0]->GetLocation(),
              (Loc{VrexEventEntry::ProcessHostName(), 5, "Main", "Graph", "Main/*"}));
    EXPECT_EQ(interested[0]->GetDescription(), "wanted");
    EXPECT_EQ(interested[0]->GetEventCode(), Code(1));
    EXPECT_TRUE(interested[0]->GetInfo().empty());
    // Only location, description and code are copied: the info is dropped, and the time stamp is
    // not the one passed.
    EXPECT_NE(interested[0]->GetTimeStamp(), 12345u);

    // A single null entry refuses the whole list.
    EXPECT_FALSE(sink.bSetInterested({nullptr}));
    EXPECT_EQ(sink.Interested().size(), 1u) << "a refused list keeps the old one";
}

TEST(VrexSinkMapEntry, ListensToLocationsItsPatternsMatch)
{
    CVrexSinkMapEntry sink;
    ASSERT_TRUE(sink.bInit(nullptr, BENCH, {}));
    // An empty list listens everywhere. Otherwise a location passes if any pattern matches it:
    // BENCH passes by process 42, lab 1 by host, and bench 43 fails both.
    EXPECT_TRUE(sink.bListensTo({"anything", 9, "", "", ""}));
    ASSERT_TRUE(sink.bSetInterested(
        {Want({"*", 42, "", "", ""}, {0x200, 0}), Want({"lab", 0, "", "", ""}, {0x200, 0})}));
    EXPECT_TRUE(sink.bListensTo(BENCH));
    EXPECT_TRUE(sink.bListensTo({"lab", 1, "", "", ""}));
    EXPECT_FALSE(sink.bListensTo({"bench", 43, "", "", ""}));
}

TEST_F(SinkDeliveryTest, CodeCallbackIsPreferredOverEntryCallback)
{
    auto both = std::make_shared<CodeAndEntrySink>();
    auto byEntry = std::make_shared<EntrySink>();
    auto bothEntry = Start(both);
    auto entryEntry = Start(byEntry);
    const EventEntryPtr event = Event(BENCH, 0x80004005, "x");
    bothEntry->bQueue(event);
    entryEntry->bQueue(event);
    ASSERT_TRUE(both->bWaitForCount(1));
    ASSERT_TRUE(byEntry->bWaitForCount(1));
    // The sink with both callbacks is called through the code callback, whose record holds 0 as
    // its time stamp; the entry callback's record carries the event's stamp.
    EXPECT_EQ(both->Deliveries()[0], (Delivery{true, {0x8007FE05, 0x80004005}, "x", 0}));
    EXPECT_EQ(byEntry->Deliveries()[0],
              (Delivery{false, {0x8007FE05, 0x80004005}, "x", event->GetTimeStamp()}));
}

TEST_F(SinkDeliveryTest, DeliversOnlyWantedEventsInQueueOrderAndAppliesANewListFromTheNextEvent)
{
    auto sink = std::make_shared<CodeSink>();
    auto entry = Start(sink, {Want(ANYWHERE, Code(1))});
    for (std::uint32_t code : {2u, 1u, 3u, 1u})
        entry->bQueue(Event(BENCH, code, std::to_string(code).c_str()));
    // The wait lets the first batch be delivered under the old list. After the change, 1 is
    // dropped and 3 is delivered, so there are three descriptions in all.
    ASSERT_TRUE(sink->bWaitForCount(2));
    ASSERT_TRUE(entry->bSetInterested({Want(ANYWHERE, Code(3))}));
    for (std::uint32_t code : {1u, 3u})
        entry->bQueue(Event(BENCH, code, std::to_string(code).c_str()));
    ASSERT_TRUE(sink->bWaitForCount(3));
    std::vector<std::string> seen;
    for (const Delivery& d : sink->Deliveries())
        seen.push_back(d.description);
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "1", "3"}));
}

TEST_F(SinkDeliveryTest, ASinkWithNeitherCallbackStaysWithAnEmptyQueue)
{
    auto entry = Start(std::make_shared<NoCallbackSink>());
    // A sink with neither callback is dead once delivery stops: queuing is then refused and
    // nothing stays queued, yet the entry still holds the sink object.
    entry->StopDelivery();
    EXPECT_TRUE(entry->bIsDead());
    EXPECT_FALSE(entry->bQueue(Event(BENCH, 1)));
    EXPECT_EQ(entry->Queue().Size(), 0u);
    EXPECT_NE(entry->Sink(), nullptr);
}

TEST_F(SinkDeliveryTest, AFailingSinkGetsNothingMore)
{
    auto sink = std::make_shared<CodeSink>();
    // The second call fails. Two calls are made, but only the first counts as a delivery, and the
    // third event never reaches the sink.
    sink->FailFromCall(2);
    auto entry = Start(sink);
    for (std::uint32_t code : {1u, 2u, 3u})
        entry->bQueue(Event(BENCH, code));
    ASSERT_TRUE(sink->bWaitForCalls(2));
    entry->StopDelivery(); // the thread marks the sink dead before it ends
    EXPECT_EQ(sink->Calls(), 2);
    EXPECT_EQ(sink->Deliveries().size(), 1u);
    EXPECT_TRUE(entry->bIsDead());
    // A hundred thousand refused events leave the queue empty, so a dead sink gathers nothing.
    for (int i = 0; i < 100000; ++i)
        EXPECT_FALSE(entry->bQueue(Event(BENCH, 4)));
    EXPECT_EQ(entry->Queue().Size(), 0u);
}

TEST_F(SinkDeliveryTest, ASinkHeldInACallbackDelaysNoOtherSink)
{
    auto slow = std::make_shared<CodeSink>();
    auto quick = std::make_shared<CodeSink>();
    // The slow sink blocks inside its first callback until Release; meanwhile the quick sink must
    // receive all five, so one held sink does not hold up another.
    slow->HoldNextCall();
    auto slowEntry = Start(slow);
    auto quickEntry = Start(quick);
    for (std::uint32_t code = 1; code <= 5; ++code)
    {
        slowEntry->bQueue(Event(BENCH, code));
        quickEntry->bQueue(Event(BENCH, code));
    }
    ASSERT_TRUE(slow->bWaitUntilHeld());
    EXPECT_TRUE(quick->bWaitForCount(5));
    EXPECT_TRUE(slow->Deliveries().empty());
    slow->Release();
    EXPECT_TRUE(slow->bWaitForCount(5));
}
