#include "SignalsFixture.h"

#include "testsupport/TempDatabase.h"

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
