/*
 * Checks maps from text or integer keys to plain values that are stored as one row per key, with
 * the value held in the row itself. Texts copies a text map into a standard map so the comparisons
 * work on plain strings. The tests cover a duplicate key on insert and in the rows, an emptied
 * map, and the rewriting of rows in place when keys change but their count stays the same.
 */
#include "testsupport/KeyedDBFixture.h"

#include "support/PersistsObjMap.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
using CTextMap = CPersistsObjMap<CString, CString, 42>;
using CIntMap = CPersistsObjMap<int, int, 63>;

std::map<std::string, std::string> Texts(const CTextMap& m)
{
    std::map<std::string, std::string> texts;
    for (const auto& [k, v] : m)
        texts.emplace(k.str(), v.str());
    return texts;
}
} // namespace

class PersistsObjMapTest : public KeyedDBFixture
{
};

TEST_F(PersistsObjMapTest, TextsRoundTripWhole)
{
    CTextMap saved;
    EXPECT_EQ(saved.GetClassNameA(), CString("MAPCSTRINGCSTRING"));
    const std::string longText(1000, 'x');
    saved.emplace("snap b", CString(longText));
    saved.emplace("snap a", "{\\rtf1 a}");
    // emplace leaves the existing value when the key is present, so only two rows are written, in
    // key order.
    saved.emplace("snap a", "ignored: the key is present");
    SaveNew(saved);
    EXPECT_EQ(Columns("MAPCSTRINGCSTRING"),
              (std::vector<std::string>{"OID", "Collected CString", "Key Collected CString"}));
    EXPECT_EQ(Column("SELECT \"Key Collected CString\" FROM \"MAPCSTRINGCSTRING\" ORDER BY rowid"),
              (std::vector<std::string>{"snap a", "snap b"}));

    CTextMap read;
    EXPECT_EQ(Load(read), "");
    EXPECT_EQ(Texts(read),
              (std::map<std::string, std::string>{{"snap a", "{\\rtf1 a}"}, {"snap b", longText}}));

    // Two rows with one key: the first row's value stays.
    Sql("INSERT INTO \"MAPCSTRINGCSTRING\" SELECT \"OID\", 'second', 'snap a' FROM "
        "\"MAPCSTRINGCSTRING\" LIMIT 1");
    // The added row repeats the map's OID under key 'snap a' with another value, and the restore
    // keeps the value read first.
    CTextMap twice;
    EXPECT_EQ(Load(twice), "");
    EXPECT_EQ(Texts(twice).at("snap a"), "{\\rtf1 a}");

    // An emptied map deletes all its rows.
    read.clear();
    SaveAgain(read);
    EXPECT_EQ(Count("MAPCSTRINGCSTRING"), "0");
    CTextMap empty;
    EXPECT_EQ(Load(empty), "");
    EXPECT_TRUE(empty.empty());
}

TEST_F(PersistsObjMapTest, IntegersRoundTripAndRowsAreRewrittenInPlace)
{
    CIntMap saved;
    saved[19] = 2;
    saved[0] = 1;
    saved[4] = 0;
    SaveNew(saved);
    // Class id 63 gets the table name MAPCOLSORTORDER, not one built from the key and value types.
    EXPECT_EQ(Columns("MAPCOLSORTORDER"),
              (std::vector<std::string>{"OID", "Collected integer", "Key Collected integer"}));
    const auto rowids = Column("SELECT rowid FROM \"MAPCOLSORTORDER\" ORDER BY rowid");

    CIntMap read;
    EXPECT_EQ(Load(read), "");
    EXPECT_EQ((std::map<int, int>(read.begin(), read.end())),
              (std::map<int, int>{{0, 1}, {4, 0}, {19, 2}}));
    // Erasing key 4 and adding key 2 keeps three entries, so the save is expected to reuse the
    // same three rowids.
    read.erase(4);
    read[2] = 2;
    SaveAgain(read);
    EXPECT_EQ(Column("SELECT rowid FROM \"MAPCOLSORTORDER\" ORDER BY rowid"), rowids);
    CIntMap again;
    Load(again);
    EXPECT_EQ((std::map<int, int>(again.begin(), again.end())),
              (std::map<int, int>{{0, 1}, {2, 2}, {19, 2}}));
}
