#include "SignalsFixture.h"

#include "testsupport/TempDatabase.h"

#include <memory>
#include <string>

// The list is stored with its signals and comes back in frequency order,
// equal frequencies in the order they were saved, with their states.
TEST_F(SignalsTest, SavedListComesBackAsItWas)
{
    TempDatabase file;

    CSignalList list;
    list.SetName("Signal List");
    CSignal* first = MakeSignal(2e6, 1.0f, 100e3f);
    CSignal* second = MakeSignal(2e6, 2.0f, 100e3f);
    second->SetComment("second");
    list.Insert(std::vector<CSignal*>{MakeSignal(3e6, 3.0f), first, second}, nullptr);
    list.AmbientInsert(MakeSignal(1e6, 4.0f));
    ASSERT_TRUE(first->bGetDuplicate());
    ASSERT_NO_FATAL_FAILURE(file.SaveNew(list, true, false));
    CSignalList restored;
    ASSERT_NO_FATAL_FAILURE(file.Restore(restored));
    EXPECT_EQ(restored.sGetName(), "Signal List");
    EXPECT_EQ(restored.size(), 4u);
    EXPECT_TRUE(restored.bIsEqual(list));
    std::vector<CSignal*> signals;
    restored.GetSignalList(nullptr, signals);
    ASSERT_EQ(signals.size(), 4u);
    EXPECT_TRUE(signals[0]->bGetAmbient());
    EXPECT_EQ(signals[1]->sGetComment(), "");
    EXPECT_EQ(signals[2]->sGetComment(), "second");
    EXPECT_EQ(signals[1]->eGetDuplicate(), SIGSTATUS_YES);
}

// Whether the list holds a signal follows every way its signals come and go:
// inserted, moved to another frequency, taken out, deleted, and read from a
// file (the restored list holds its own new signals, not the saved ones).
TEST_F(SignalsTest, HoldsExactlyTheSignalsItHasNow)
{
    TempDatabase file;
    CSignalList list;
    CSignal* kept = MakeSignal(1e6, 1.0f);
    CSignal* moved = MakeSignal(2e6, 2.0f);
    CSignal* removed = MakeSignal(3e6, 3.0f);
    CSignal* deleted = MakeSignal(4e6, 4.0f);
    const CSignal outside(5e6, 5.0f);
    list.Insert(std::vector<CSignal*>{kept, moved, removed, deleted}, nullptr);
    moved->SetFreq(6e6);
    list.UpdateFrequency(moved);
    std::unique_ptr<CSignal> out(list.Remove(removed));
    ASSERT_EQ(out.get(), removed);
    list.Delete(std::vector<CSignal*>{deleted}, nullptr);
    const auto held = [](const CSignalList& l, const std::vector<const CSignal*>& signals)
    {
        std::string text;
        for (const CSignal* signal : signals)
            text += l.bHolds(signal) ? "1" : "0";
        return text;
    };
    EXPECT_EQ(held(list, {kept, moved, removed, deleted, &outside, nullptr}), "110000");

    ASSERT_NO_FATAL_FAILURE(file.SaveNew(list, true, false));
    CSignalList restored;
    ASSERT_NO_FATAL_FAILURE(file.Restore(restored));
    std::vector<CSignal*> signals;
    restored.GetSignalList(nullptr, signals);
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(held(restored, {signals[0], signals[1], kept, moved}), "1100");
    restored.DeleteAll();
    EXPECT_EQ(held(restored, {signals[0], signals[1]}), "00");
}
