/*
 * Checks that a map from integer keys to list user data pointers saves one row per key, holding
 * the element's OID, with each element kept as its own record. It also checks that the map is read
 * back in ascending key order. UserData builds the elements, Entries turns a map into comparable
 * text, and COwnedMap deletes the elements when it goes. The second test edits rows by SQL to
 * check that a bad OID is reported and skipped and that a repeated key keeps only its first row.
 */
#include "testsupport/KeyedDBFixture.h"

#include "support/ListUserData.h"
#include "support/PersistsMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using CUserDataMap = CPersistsMap<int, CListUserData*, 65>;

CListUserData* UserData(const char* header, const char* limit, DETECTOR detector)
{
    // The object is heap-allocated; the map it is placed in only holds the pointer, and a
    // COwnedMap deletes it.
    auto* data = new CListUserData;
    data->SetHeaderName(header);
    data->SetLimitLine(limit);
    data->SetDetector(detector);
    return data;
}

// "id:header/limit/detector" of every entry.
std::vector<std::string> Entries(const CUserDataMap& map)
{
    std::vector<std::string> entries;
    for (const auto& [id, data] : map)
        entries.push_back(CString::Formatted("%d:%s/%s/%d", id, data->sGetHeaderName(),
                                             data->sGetLimitLine(),
                                             static_cast<int>(data->eGetDetector()))
                              .str());
    return entries;
}

// The map as its owner holds it: the owner frees the elements.
struct COwnedMap : CUserDataMap
{
    ~COwnedMap() override
    {
        // Every pointed-to element is deleted before clear(). An entry erased earlier must be
        // deleted by the code that erases it, as the first test does.
        for (auto& entry : *this)
            delete entry.second;
        clear();
    }
};
} // namespace

class PersistsMapTest : public KeyedDBFixture
{
};

TEST_F(PersistsMapTest, EntriesRoundTripInKeyOrder)
{
    COwnedMap saved;
    EXPECT_EQ(saved.GetClassNameA(), CString("MAPLISTUSERDATA"));
    // The keys go in as 30, 23, 25, so the rows and the restored map show ascending key order.
    saved.emplace(30, UserData("Margin QP", "EN 55022 B", DETECTOR_QUASI_PEAK));
    saved.emplace(23, UserData("Limit", "EN 55022 A", DETECTOR_NONE));
    saved.emplace(25, UserData("", "", DETECTOR_NONE));
    SaveNew(saved);
    EXPECT_EQ(Columns("MAPLISTUSERDATA"),
              (std::vector<std::string>{"OID", "Collected OID", "Key Collected integer"}));
    EXPECT_EQ(Column("SELECT \"Key Collected integer\" FROM \"MAPLISTUSERDATA\" ORDER BY rowid"),
              (std::vector<std::string>{"23", "25", "30"}));
    EXPECT_EQ(Columns("CListUserData"),
              (std::vector<std::string>{"OID", "Header Name", "Limit Line", "Detector"}));

    COwnedMap read;
    EXPECT_EQ(Load(read), "");
    EXPECT_EQ(Entries(read), (std::vector<std::string>{"23:Limit/EN 55022 A/847", "25://847",
                                                       "30:Margin QP/EN 55022 B/839"}));

    // A removed entry takes its row and its record along.
    auto it = read.find(25);
    // The element is deleted before erase because the map holds raw pointers. SaveAgain is then
    // expected to drop both the row and the element's record, leaving two of each.
    delete it->second;
    read.erase(it);
    SaveAgain(read);
    EXPECT_EQ(Count("MAPLISTUSERDATA"), "2");
    EXPECT_EQ(Count("CListUserData"), "2");
}

TEST_F(PersistsMapTest, BadAndDuplicateRowsRestoreOneEntryAKey)
{
    COwnedMap saved;
    saved.emplace(23, UserData("a", "", DETECTOR_PEAK));
    saved.emplace(24, UserData("b", "", DETECTOR_PEAK));
    saved.emplace(25, UserData("c", "", DETECTOR_PEAK));
    SaveNew(saved);
    // Row 1 holds no valid OID; row 3 repeats the key of row 2.
    Sql("UPDATE \"MAPLISTUSERDATA\" SET \"Collected OID\" = 'x' WHERE rowid = 1");
    // Row 1 now has the text OID 'x', and rows 2 and 3 both carry key 24, so only row 2's element
    // 'b' can be restored.
    Sql("UPDATE \"MAPLISTUSERDATA\" SET \"Key Collected integer\" = 24 WHERE rowid = 3");

    COwnedMap read;
    const std::string errors = Load(read);
    EXPECT_NE(errors.find("MAPLISTUSERDATA-Restore: Ignoring objects with invalid OID"),
              std::string::npos)
        << errors;
    // The first row of a key wins; the object of the other is freed.
    EXPECT_EQ(Entries(read), std::vector<std::string>{"24:b//838"});
}
