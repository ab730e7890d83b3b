// Objects saved without keeping their rows locked are written without a
// recordset: a new object's row added at once, a saved object's row written
// over in place. The file must hold exactly what a save through a recordset
// (one that keeps the rows locked) writes, also into class tables that have
// a column more or one less than the class.

#include "DBTestSupport.h"
#include "PersistsFixture.h"

#include "persist/ClassRegistry.h"
#include "persist/EMCException.h"

#include <string>

using dbtest::Sql;

namespace
{
// Every row of a table, each value quoted as SQL shows it, in rowid order.
std::string Dump(const CString& path, const std::string& table)
{
    const std::string columns =
        Sql(path, "SELECT group_concat('quote(\"' || name || '\")', '||''|''||') FROM "
                  "pragma_table_info('" +
                      table + "')");
    return Sql(path, "SELECT " + columns + " FROM \"" + table + "\" ORDER BY rowid");
}

void Fill(CPtAll& all)
{
    all.m_strName = "Root";
    all.m_nInt = -7;
    all.m_dDouble = 2.5;
    all.m_date = COleDateTime(2024, 5, 6, 7, 8, 9);
    all.m_word = 65535;
    all.m_embedded.m_strLabel = "embedded";
    all.m_embedded.m_samples = {1.5f, -2.5f};
    all.m_pPointer = new CPtLeaf;
    all.m_pPointer->m_strLabel = "pointed"; // its samples: an empty block
    all.m_pPointer->m_pOwner = &all;
    all.m_pShared = all.m_pPointer;
    all.m_strText = "text";
    all.m_pViewClass = RUNTIME_CLASS(CPtView);
    for (int i = 0; i < 16; ++i)
        all.m_fixed[i] = static_cast<unsigned char>(i * 7);
}

class SaveNewRowTest : public dbtest::DBTest
{
protected:
    void SetUp() override
    {
        DBTest::SetUp();
        if (!CDB::GetClassInfoProvider())
            CDB::SetClassInfoProvider(&CClassRegistry::GetClassInfo);
    }

    // A new file holding a new tree, saved with release (rows added at once)
    // or without (through recordsets that keep the rows locked). prepare
    // runs on the new file first.
    std::string SaveInto(bool release, const std::string& prepare = "")
    {
        const CString path = m_dir.File(std::to_string(++m_nFiles).c_str());
        CDB db;
        db.Create(path, false);
        if (!prepare.empty())
            db.Execute(prepare.c_str());
        CPtAll root;
        Fill(root);
        return SaveAndDump(root, db, path, release);
    }

    // A file holding a saved tree (prepare runs on it then), the tree changed
    // and saved into it again with release (rows written over in place) or
    // without (through recordsets that keep the rows locked).
    std::string SaveOver(bool release, const std::string& prepare)
    {
        const CString path = m_dir.File(std::to_string(++m_nFiles).c_str());
        CPtAll root;
        Fill(root);
        {
            CDB db;
            db.Create(path, false);
            root.Save(&db, true, true);
        }
        if (!prepare.empty())
            Sql(path, prepare);
        CDB db;
        db.Open(path);
        // A longer text, a block of another size, a pointed object replaced.
        root.m_strText = "a text longer than the one saved";
        root.m_embedded.m_samples = {4.0f, 5.0f, 6.0f};
        auto* other = new CPtLeaf;
        other->m_strLabel = "other";
        delete root.m_pPointer;
        root.m_pPointer = other;
        root.m_pShared = other;
        root.SetDirty(true, true);
        return SaveAndDump(root, db, path, release);
    }

    // The rows of both tables once root is saved (forced) into db, the
    // database of path, which is then closed; "failed: " and the errors when
    // the save fails.
    static std::string SaveAndDump(CPtAll& root, CDB& db, const CString& path, bool release)
    {
        try
        {
            root.Save(&db, release, true);
        }
        catch (const CEMCException& e)
        {
            return "failed: " + e.sGetErrorMessage().str();
        }
        db.Close();
        return Dump(path, "CPtAll") + "\n" + Dump(path, "CPtLeaf");
    }

    int m_nFiles = 0;
};

TEST_F(SaveNewRowTest, RowsAddedAtOnceHoldWhatARecordsetWrites)
{
    const std::string extra = "CREATE TABLE \"CPtLeaf\" (\"OID\" CURRENCY_INT NOT NULL, \"Value\" "
                              "LONG_INT, \"Label\" MEMO_TEXT, \"Samples\" LONGBINARY_BLOB, "
                              "\"Owner OID\" CURRENCY_INT, \"Later\" LONG_INT)";
    const struct
    {
        const char* name;
        std::string prepare;
    } cases[] = {
        {"tables made by the save", ""},
        {"a class table with a column more", extra},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string locked = SaveInto(false, c.prepare);
        EXPECT_EQ(SaveInto(true, c.prepare), locked);
        EXPECT_NE(locked.find("X'0000C03F000020C0'"), std::string::npos) << "the samples block";
        EXPECT_NE(locked.find("|X''|"), std::string::npos) << "an empty block";
    }
}

TEST_F(SaveNewRowTest, RowsWrittenOverInPlaceHoldWhatARecordsetWrites)
{
    // Without the root's row the replaced object is not known, and stays.
    const struct
    {
        const char* name;
        std::string prepare;
        bool replacedDeleted;
    } cases[] = {
        {"rows as saved", "", true},
        {"the root's row deleted meanwhile", "DELETE FROM \"CPtAll\"", false},
        {"a class table with a column more",
         "ALTER TABLE \"CPtLeaf\" ADD \"Later\" LONG_INT DEFAULT 5", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string locked = SaveOver(false, c.prepare);
        EXPECT_EQ(SaveOver(true, c.prepare), locked);
        EXPECT_NE(locked.find("'a text longer than the one saved'"), std::string::npos) << locked;
        EXPECT_NE(locked.find("X'000080400000A0400000C040'"), std::string::npos) << locked;
        EXPECT_NE(locked.find("'other'"), std::string::npos) << "the new pointed object";
        EXPECT_EQ(locked.find("'pointed'") == std::string::npos, c.replacedDeleted) << locked;
    }
}

TEST_F(SaveNewRowTest, AClassTableWithAColumnLessFailsTheSave)
{
    const std::string fewer = "CREATE TABLE \"CPtLeaf\" (\"OID\" CURRENCY_INT NOT NULL, "
                              "\"Value\" LONG_INT, \"Label\" MEMO_TEXT, \"Samples\" "
                              "LONGBINARY_BLOB)";
    const std::string locked = SaveInto(false, fewer);
    EXPECT_EQ(locked.rfind("failed: ", 0), 0u) << locked;
    EXPECT_NE(locked.find("3265 - No field at position 4."), std::string::npos) << locked;
    EXPECT_EQ(SaveInto(true, fewer), locked);
}
} // namespace
