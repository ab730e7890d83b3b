#include "SignalsFixture.h"

#include "persist/DB.h"

#include <filesystem>
#include <string>
#include <unistd.h>

// The list is stored with its signals and comes back in frequency order,
// equal frequencies in the order they were saved, with their states.
TEST_F(SignalsTest, SavedListComesBackAsItWas)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "signals-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    const CString path((dir / "test.tdb").string());

    CSignalList list;
    list.SetName("Signal List");
    CSignal* first = MakeSignal(2e6, 1.0f, 100e3f);
    CSignal* second = MakeSignal(2e6, 2.0f, 100e3f);
    second->SetComment("second");
    list.Insert(std::vector<CSignal*>{MakeSignal(3e6, 3.0f), first, second}, nullptr);
    list.AmbientInsert(MakeSignal(1e6, 4.0f));
    ASSERT_TRUE(first->bGetDuplicate());
    {
        CDB db;
        db.Create(path, true);
        ASSERT_TRUE(db.IsOpen());
        list.ClearOIDs();
        list.Save(&db, true, true);
        db.SetRootOID(list.GetOID());
    }
    CSignalList restored;
    {
        CDB db;
        db.Open(path);
        ASSERT_TRUE(db.IsOpen());
        restored.SetInMemory(false);
        restored.SetOID(db.GetRootOID());
        restored.Restore(&db, false, false);
    }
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
    std::filesystem::remove_all(dir);
}
