/*
 * Checks CVrexEventQueue in its two modes: ordered by time stamp, where an older item is sorted in
 * ahead of newer ones, and plain first-in first-out. Drain pops until Pop fails and returns the
 * descriptions, which name the items.
 */
#include "ravlindll/VrexEventQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
EventEntryPtr Stamped(FileTime stamp, const char* name)
{
    auto entry = std::make_shared<VrexEventEntry>();
    entry->SetTimeStamp(stamp);
    entry->SetDescription(name);
    return entry;
}

std::vector<std::string> Drain(CVrexEventQueue& queue)
{
    std::vector<std::string> names;
    EventEntryPtr entry;
    while (queue.Pop(entry))
        names.push_back(entry->GetDescription());
    return names;
}
} // namespace

TEST(VrexEventQueue, OrderedQueueSortsOlderItemsInAndKeepsEqualStampsAsQueued)
{
    CVrexEventQueue queue(true);
    // Stamps 10, 30, 20, 30, 5 and 20 drain as 5, 10, 20, 20, 30, 30. c comes before f and b
    // before d because items with equal stamps keep their push order.
    for (auto [stamp, name] :
         {std::pair{10, "a"}, {30, "b"}, {20, "c"}, {30, "d"}, {5, "e"}, {20, "f"}})
        ASSERT_TRUE(queue.Push(Stamped(stamp, name)));
    EXPECT_EQ(Drain(queue), (std::vector<std::string>{"e", "a", "c", "f", "b", "d"}));
}

TEST(VrexEventQueue, UnorderedQueueKeepsTheOrderQueued)
{
    CVrexEventQueue queue(false);
    for (auto [stamp, name] : {std::pair{10, "a"}, {30, "b"}, {20, "c"}})
        queue.Push(Stamped(stamp, name));
    EXPECT_EQ(Drain(queue), (std::vector<std::string>{"a", "b", "c"}));
    EventEntryPtr entry;
    EXPECT_FALSE(queue.Pop(entry));
}

TEST(VrexEventQueue, PopStampedByTakesOnlyDueItemsFromTheFront)
{
    CVrexEventQueue queue(true);
    queue.Push(Stamped(30, "late"));
    queue.Push(Stamped(10, "early"));
    EventEntryPtr entry;
    // Only the front item can be taken, and only when its stamp is at or before the limit: 9 is
    // before 10, and once "early" is gone, 29 is before 30.
    EXPECT_FALSE(queue.PopStampedBy(9, entry));
    ASSERT_TRUE(queue.PopStampedBy(10, entry));
    EXPECT_EQ(entry->GetDescription(), "early");
    EXPECT_FALSE(queue.PopStampedBy(29, entry));
    EXPECT_EQ(queue.Size(), 1u);
}

TEST(VrexEventQueue, AClosedQueueDropsItsItemsAndTakesNoMore)
{
    CVrexEventQueue queue(false);
    queue.Push(Stamped(1, "a"));
    // Close discards the queued item at once, and every later Push fails, even a null one.
    queue.Close();
    EXPECT_TRUE(queue.bIsClosed());
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_FALSE(queue.Push(Stamped(2, "b")));
    EXPECT_FALSE(queue.Push(nullptr));
    EXPECT_TRUE(Drain(queue).empty());
}
