/*
 * Exercises the collection base, which stores a collection as rows of one shared table keyed by
 * the collection's identifier: its class table and names, element-to-variant conversions, column
 * names, and the saving, restoring, deleting and exchanging of rows. A list of class 44 stands in
 * for a real collection; its Save hands the base one lambda gathering persistent elements and one
 * building a row per element with a 1-based sort order. Each fixture test gets a fresh file and
 * installs the collection base's class information, so deletes cascade into collection tables.
 * RowLockTest adds a second connection holding the list's rows in an edit.
 */
#include "persist/PersistsCollectionBase.h"

#include "persist/ClassRegistry.h"
#include "persist/DB.h"
#include "persist/DBMethodGuard.h"
#include "persist/EMCException.h"
#include "persist/NamedPersist.h"
#include "persist/Recordset.h"
#include "persist/TableDef.h"
#include "platform/ResourceStrings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The program's English texts, read from the string table of the source tree.
void InstallCollectionTexts()
{
    // Built once per process on the first call, so later tests reuse the parsed table and only
    // install the loader again.
    static const std::map<unsigned, CString> texts = []
    {
        std::map<unsigned, CString> m;
        const auto file = std::filesystem::path(LEXICON_DATA_DIR) / "LexENU2";
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line))
        {
            const auto tab = line.find('\t');
            // Blank lines, lines starting with '#' and lines without a tab carry no text and are
            // skipped.
            if (line.empty() || line[0] == '#' || tab == std::string::npos)
                continue;
            // The id is the text before the first tab and the text is everything after it; a
            // repeated id keeps the last line read.
            m[static_cast<unsigned>(std::stoul(line.substr(0, tab)))] = line.substr(tab + 1);
        }
        return m;
    }();
    // The loader answers nullopt for an id the table lacks, so a missing text is reported as
    // absent instead of as an empty string.
    resource_strings::SetLoader(
        [](unsigned id) -> std::optional<CString>
        {
            auto it = texts.find(id);
            if (it == texts.end())
                return std::nullopt;
            return it->second;
        });
}

std::vector<CString> g_log; // "<Save|Restore> <name>" in call order

// Elements of three classes; Save and Restore log their calls. A "bad"
// element throws from its Save and Restore.
template <WORD ID> class CCollTestItem : public CNamedPersist
{
public:
    // The base is always built with true; only the most derived constructor, the one from
    // COLL_TEST_ITEM, decides whether InitPersistence and CreateProps run.
    explicit CCollTestItem(bool) : CNamedPersist(true) {}
    WORD wGetClassID() const override { return ID; }
    void Save(CDB* db, bool release, bool force) override
    {
        // Logged before the "bad" check, so a failing element still appears in g_log and the tests
        // can see where a pass stopped.
        g_log.push_back("Save " + sGetName());
        if (sGetName() == "bad")
            throw std::runtime_error("bad element");
        CNamedPersist::Save(db, release, force);
    }
    void Restore(CDB* db, bool lock, bool shallow) override
    {
        g_log.push_back("Restore " + sGetName());
        if (sGetName() == "bad")
            throw std::runtime_error("bad element");
        CNamedPersist::Restore(db, lock, shallow);
    }
};

// Each generated class runs InitPersistence and CreateProps only when built whole (basePart
// false); IMPLEMENT_DYNCREATE registers it for dynamic creation under CNamedPersist.
#define COLL_TEST_ITEM(cls, id)                                                                    \
    class cls : public CCollTestItem<id>                                                           \
    {                                                                                              \
        DECLARE_DYNCREATE(cls)                                                                     \
    public:                                                                                        \
        explicit cls(bool basePart = false) : CCollTestItem(true)                                  \
        {                                                                                          \
            if (!basePart)                                                                         \
            {                                                                                      \
                InitPersistence();                                                                 \
                CreateProps(false);                                                                \
            }                                                                                      \
        }                                                                                          \
    };                                                                                             \
    IMPLEMENT_DYNCREATE(cls, CNamedPersist)

// Three distinct class ids give SaveObjects three groups to visit.
COLL_TEST_ITEM(CCollTestItemA, 811)
COLL_TEST_ITEM(CCollTestItemB, 812)
COLL_TEST_ITEM(CCollTestItemC, 813)

// An ordered list of object pointers written through the collection base:
// the list of tree nodes (class 44) with its sort-order column.
class CTestObjList : public CPersistsCollectionBase, public std::vector<CPersists*>
{
public:
    WORD wGetClassID() const override { return 44; }
    // The name comes from the collection class table; the tests show class 44 names the table
    // LISTCTREENODE.
    CString GetClassNameA() const override { return sGetCollClassName(44, "list"); }
    void CreateTable(CDB* db) override
    {
        CreateCollectionTable(db,
                              [](CTableDef& td)
                              {
                                  // The element column gets no prefix and becomes "Collected OID";
                                  // the order column's prefix makes it "Sort Order Collected
                                  // DWORD", the name Save passes to SaveCollection.
                                  CreateColumn(&td, static_cast<CPersists*>(nullptr), "");
                                  CreateColumn(&td, static_cast<unsigned long*>(nullptr),
                                               "Sort Order ");
                              });
    }
    void Save(CDB* db, bool release, bool force) override
    {
        SaveCollection(
            db, release, force, true, "\"Sort Order Collected DWORD\"",
            [this](std::list<CPersists*>& objects)
            {
                // Entries for which pGetPersists gives null are left out of the objects the base
                // saves, but the row lambda below still writes a row for every entry.
                for (CPersists* p : *this)
                    if (CPersists* obj = pGetPersists(p))
                        objects.push_back(obj);
            },
            [this](std::vector<CCollRow>& rows)
            {
                // Pre-incremented, so orders are 1-based: a list of a, b, c gets rows with orders
                // 1, 2 and 3, each row also carrying the element's identifier.
                unsigned long n = 0;
                for (CPersists* p : *this)
                {
                    CCollRow row;
                    CopyToVariant(row.value, p);
                    row.bHasThird = true;
                    CopyToVariant(row.third, ++n);
                    rows.push_back(row);
                }
            });
    }
    // A reference to the pause hook the base runs between attempts on a locked row; tests assign
    // to it, and RowLockTest restores the previous hook in TearDown because it outlives each test.
    static std::function<void()>& RowLockPause() { return s_rowLockPause; }
};

// A persistent object that owns a list as an embedded member.
class CListOwner : public CNamedPersist
{
    DECLARE_DYNCREATE(CListOwner)
public:
    explicit CListOwner(bool basePart = false) : CNamedPersist(true)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    WORD wGetClassID() const override { return 814; }
    CTestObjList m_nodes;

protected:
    void CreateProps(bool force) override
    {
        // Without force the properties are built once: a second call finds them present and
        // returns.
        if (!force && iGetNumProps() != 0)
            return;
        CNamedPersist::CreateProps(true);
        // Registering the embedded list as a property is what lets saving and deleting the owner
        // reach the list's rows.
        AddProp("Nodes", &m_nodes);
    }
};
IMPLEMENT_DYNCREATE(CListOwner, CNamedPersist)

struct Row
{
    // The SQLite rowid, which shows whether a row was rewritten in place or replaced.
    std::int64_t rowid;
    // The element's raw identifier, read from the row's currency column.
    std::int64_t element;
    // The 1-based sort order that CTestObjList::Save writes.
    int order;
};

class CollectionBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallCollectionTexts();
        // The provider is process-wide, so the previous one is kept here and put back in TearDown;
        // without that, later tests would keep the collection base's class information.
        m_provider = CDB::GetClassInfoProvider();
        CDB::SetClassInfoProvider(&CPersistsCollectionBase::GetClassInfo);
        g_log.clear();
        // The process id and test name keep concurrent runs and different tests from sharing a
        // directory; anything left from an earlier run is removed first.
        m_dir = std::filesystem::temp_directory_path() /
                ("collbase-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_path = (m_dir / "test.tdb").string();
        m_db.Create(m_path, true);
    }
    void TearDown() override
    {
        m_db.Close();
        std::filesystem::remove_all(m_dir);
        CDB::SetClassInfoProvider(m_provider);
    }

    template <class T> T* Make(const char* name)
    {
        // The fixture keeps ownership in m_items, because the lists hold raw pointers and objects
        // must outlive every list that names them.
        auto obj = std::make_unique<T>();
        obj->SetName(name);
        T* p = obj.get();
        m_items.push_back(std::move(obj));
        return p;
    }

    // The list's rows in table order.
    std::vector<Row> Rows(const CPersists& list)
    {
        std::vector<Row> rows;
        CRecordset rs(&m_db);
        // Rows of one list only, since lists of the same class share the table; field 1 is the
        // element and field 2 the order, in CreateTable's column order.
        rs.Open(CRecordset::dbOpenDynaset,
                "SELECT * FROM \"LISTCTREENODE\" WHERE \"OID\" = ? ORDER BY rowid",
                {COleVariant::Currency(list.GetOID().GetValue())});
        for (; !rs.IsEOF(); rs.MoveNext())
            rows.push_back(
                {rs.GetRowID(), rs.GetFieldValue(1).cyVal(), rs.GetFieldValue(2).lVal()});
        return rows;
    }

    // Whether the object's record is in its class table.
    bool HasRecord(const CPersists& obj)
    {
        CRecordset rs(&m_db);
        // The class name is quoted because collection and object class names are used as table
        // names.
        rs.Open(CRecordset::dbOpenDynaset,
                "SELECT * FROM " + CDB::sQuoteName(obj.GetClassNameA()) + " WHERE \"OID\" = ?",
                {COleVariant::Currency(obj.GetOID().GetValue())});
        return !rs.IsEOF();
    }

    std::filesystem::path m_dir;
    CString m_path;
    CDB m_db;
    std::vector<std::unique_ptr<CPersists>> m_items;
    CDB::ClassInfoProvider m_provider;
};

std::vector<std::int64_t> Elements(const std::vector<Row>& rows)
{
    std::vector<std::int64_t> v;
    for (const Row& r : rows)
        v.push_back(r.element);
    return v;
}

std::vector<std::int64_t> OIDs(std::initializer_list<const CPersists*> objects)
{
    std::vector<std::int64_t> v;
    for (const CPersists* p : objects)
        v.push_back(p->GetOID().GetValue());
    return v;
}
} // namespace

// ---------------------------------------------------------------------------
// Collection classes and typed functions

TEST(CollClsPropsTest, RowsAndNames)
{
    // The class table has 25 rows; a class id with no row, such as 43, gives index -1.
    EXPECT_EQ(COLLCLSPROPS_COUNT, 25);
    EXPECT_EQ(CPersistsCollectionBase::GetCollClsPropIndex(41), 10);
    EXPECT_EQ(CPersistsCollectionBase::GetCollClsPropIndex(30), 12);
    EXPECT_EQ(CPersistsCollectionBase::GetCollClsPropIndex(43), -1);
    EXPECT_STREQ(CollClsProps[18].szClassName, "VECTORCFREQRANCE");
    for (const COLLCLSPROP& row : CollClsProps)
        EXPECT_EQ(row.bOwned, 1) << row.szClassName;
    EXPECT_EQ(CPersistsCollectionBase::sGetCollClassName(37, "set"), "SETCFREQAMP");
    // A class with no row in the table gets a name built from the kind and the id, such as
    // "vector_99".
    EXPECT_EQ(CPersistsCollectionBase::sGetCollClassName(99, "vector"), "vector_99");
    EXPECT_EQ(CPersistsCollectionBase::sGetCollClassName(99, "list"), "list_99");

    // What the cascading delete learns of a class named in a file.
    using B = CPersistsCollectionBase;
    EXPECT_EQ(B::GetClassInfo(41, "VECTORCSTRING").nKind, CDBClassInfo::CLASS_VALUE_COLLECTION);
    EXPECT_EQ(B::GetClassInfo(44, "LISTCTREENODE").nKind, CDBClassInfo::CLASS_OBJECT_COLLECTION);
    // A name counts only when it matches the table row for that class id exactly; a name with
    // extra text or one belonging to another id gives CLASS_UNKNOWN.
    EXPECT_EQ(B::GetClassInfo(44, "LISTCTREENODE; DROP").nKind, CDBClassInfo::CLASS_UNKNOWN);
    EXPECT_EQ(B::GetClassInfo(41, "LISTCTREENODE").nKind, CDBClassInfo::CLASS_UNKNOWN);
    EXPECT_EQ(B::GetClassInfo(811, "CCollTestItemA").nKind, CDBClassInfo::CLASS_OBJECT);
}

TEST(CollTypedFunctionsTest, VariantFormsAndBack)
{
    using B = CPersistsCollectionBase;
    COleVariant v;

    B::CopyToVariant(v, true);
    EXPECT_EQ(v.GetType(), VT_BOOL);
    EXPECT_EQ(v.boolVal(), -1);
    B::CopyToVariant(v, false);
    EXPECT_EQ(v.boolVal(), 0);
    // Any nonzero short reads as true, including -1 and 0x100, whose low byte is zero.
    for (short raw : {short(1), short(2), short(-1), short(0x100)})
    {
        bool b = false;
        B::GetValue(b, COleVariant(raw));
        EXPECT_TRUE(b) << raw;
    }

    // 65535 does not fit a signed short, so it is held as -1 with the same bits and GetValue turns
    // it back into 65535.
    B::CopyToVariant(v, static_cast<unsigned short>(65535));
    EXPECT_EQ(v.GetType(), VT_I2);
    EXPECT_EQ(v.iVal(), -1);
    unsigned short w = 0;
    B::GetValue(w, v);
    EXPECT_EQ(w, 65535);

    // 4000000000 is beyond the signed 32-bit range yet comes back unchanged from its VT_I4 form.
    B::CopyToVariant(v, 4000000000UL);
    EXPECT_EQ(v.GetType(), VT_I4);
    unsigned long dw = 0;
    B::GetValue(dw, v);
    EXPECT_EQ(dw, 4000000000UL);

    B::CopyToVariant(v, static_cast<unsigned char>(200));
    EXPECT_EQ(v.GetType(), VT_UI1);
    B::CopyToVariant(v, 2.5f);
    EXPECT_EQ(v.GetType(), VT_R4);
    B::CopyToVariant(v, -1.25);
    EXPECT_EQ(v.GetType(), VT_R8);
    double d = 0;
    B::GetValue(d, v);
    EXPECT_EQ(d, -1.25);

    B::CopyToVariant(v, CString("a text"));
    EXPECT_EQ(v.GetType(), VT_BSTR);
    CString s;
    B::GetValue(s, v);
    EXPECT_EQ(s, "a text");

    COleDateTime date(2020, 2, 29, 12, 0, 0);
    B::CopyToVariant(v, date);
    EXPECT_EQ(v.GetType(), VT_DATE);
    COleDateTime back;
    // The null status set here must survive GetValue, which replaces only the date value.
    back.SetStatus(COleDateTime::null);
    B::GetValue(back, v);
    EXPECT_EQ(back.Value(), date.Value());
    EXPECT_EQ(back.GetStatus(), COleDateTime::null); // the status is kept

    int* pInt = nullptr;
    B::CopyToVariant(v, 42);
    // For a pointer target GetValue allocates a new int from the variant, and the caller owns it,
    // hence the delete below.
    B::GetValue(pInt, v);
    ASSERT_NE(pInt, nullptr);
    EXPECT_EQ(*pInt, 42);
    delete pInt;

    CCollTestItemA item;
    EXPECT_EQ(B::pGetPersists(item), &item);
    EXPECT_EQ(B::pGetPersists(static_cast<CPersists*>(&item)), &item);
    // Values that are not persistent objects give null, which is how the list's gathering lambda
    // leaves them out.
    EXPECT_EQ(B::pGetPersists(CString("x")), nullptr);
    EXPECT_EQ(B::pGetPersists(3), nullptr);
    B::CopyToVariant(v, static_cast<const CPersists*>(nullptr));
    EXPECT_EQ(v.GetType(), VT_CY);
    // A null object pointer is written as a currency zero, the empty identifier.
    EXPECT_EQ(v.cyVal(), 0);
}

TEST_F(CollectionBaseTest, CreateColumnNamesAndPrefixes)
{
    using B = CPersistsCollectionBase;
    // Each CreateColumn call appends one column named from the prefix, "Collected " and a word for
    // the element type.
    CTableDef td(&m_db);
    td.Create("ColumnProbe");
    td.CreateField("OID", dbCurrency, 8, 0);
    B::CreateColumn(&td, static_cast<double*>(nullptr), "Key ");
    B::CreateColumn(&td, static_cast<int*>(nullptr), "Key ");
    B::CreateColumn(&td, static_cast<unsigned long*>(nullptr), "Sort Order ");
    B::CreateColumn(&td, static_cast<CString*>(nullptr), "");
    B::CreateColumn(&td, static_cast<CPersists*>(nullptr), "");
    B::CreateColumn(&td, static_cast<unsigned short*>(nullptr), "");
    B::CreateColumn(&td, static_cast<COleDateTime*>(nullptr), "");
    td.Append();
    td.Close();

    CRecordset rs(&m_db);
    rs.Open(CRecordset::dbOpenTable, "ColumnProbe");
    const std::vector<CString> expected = {"OID",
                                           "Collected double",
                                           "Key Collected integer",
                                           "Sort Order Collected DWORD",
                                           "Collected CString",
                                           "Collected OID",
                                           "Collected WORD",
                                           "Collected DateTime"};
    ASSERT_EQ(rs.GetFieldCount(), static_cast<short>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rs.sGetFieldName(static_cast<int>(i)), expected[i]);

    // A text element keeps its digits as written (no numeric affinity).
    rs.AddNew();
    // Field 4 is the "Collected CString" column.
    rs.SetFieldValue(4, COleVariant(CString("1.50")));
    rs.Update();
    EXPECT_EQ(rs.GetFieldValue(4).strVal(), "1.50");
}

// ---------------------------------------------------------------------------
// SaveObjects and RestoreObjects

TEST_F(CollectionBaseTest, SaveObjectsVisitsClassByClass)
{
    CTestObjList list;
    std::list<CPersists*> objects = {Make<CCollTestItemA>("a1"), Make<CCollTestItemB>("b1"),
                                     Make<CCollTestItemA>("a2"), Make<CCollTestItemC>("c1"),
                                     Make<CCollTestItemB>("b2")};
    // The objects are saved grouped by class, in the order each class first appears (A, B, C),
    // keeping their order within a class.
    list.SaveObjects(objects, &m_db, true, true);

    EXPECT_EQ(g_log, (std::vector<CString>{"Save a1", "Save a2", "Save b1", "Save b2", "Save c1"}));
    std::vector<CString> order;
    for (CPersists* p : objects)
    {
        order.push_back(static_cast<CNamedPersist*>(p)->sGetName());
        EXPECT_FALSE(p->GetOID().IsEmpty());
    }
    // SaveObjects also reorders the caller's list into that grouped order.
    EXPECT_EQ(order, (std::vector<CString>{"a1", "a2", "b1", "b2", "c1"}));
    // A depth of zero shows that every guard SaveObjects entered was left.
    EXPECT_EQ(m_db.nGetFunctionCallDepth(), 0u);

    // One class keeps its order; an empty list only passes the guard.
    g_log.clear();
    std::list<CPersists*> one = {Make<CCollTestItemB>("x"), Make<CCollTestItemB>("y"),
                                 Make<CCollTestItemB>("z")};
    list.SaveObjects(one, &m_db, true, true);
    EXPECT_EQ(g_log, (std::vector<CString>{"Save x", "Save y", "Save z"}));
    std::list<CPersists*> none;
    EXPECT_NO_THROW(list.SaveObjects(none, &m_db, true, true));
    EXPECT_EQ(m_db.nGetFunctionCallDepth(), 0u);
    // Neither pass counted an error on the database.
    EXPECT_EQ(m_db.GetErrorCount(), 0);
}

// A save stops at the first element that fails (nothing more of it can be
// kept); a restore reads every element it can.
TEST_F(CollectionBaseTest, AFailingElementStopsTheSaveButNotTheRestore)
{
    CTestObjList list;
    CPersists* b1 = Make<CCollTestItemB>("b1");
    std::list<CPersists*> objects = {Make<CCollTestItemA>("a1"), Make<CCollTestItemA>("bad"), b1};
    try
    {
        list.SaveObjects(objects, &m_db, true, true);
        ADD_FAILURE() << "no exception";
    }
    catch (const CEMCException& e)
    {
        // The save's message has no space after the colon, unlike the restore's below.
        EXPECT_EQ(e.sGetErrorMessage(), "LISTCTREENODE:Invlaid Object pointer.\n");
    }
    EXPECT_EQ(g_log, (std::vector<CString>{"Save a1", "Save bad"}));
    // A failed save neither removes nor reorders away any of the list's entries.
    EXPECT_EQ(objects.size(), 3u);

    // The element the save never reached, saved on its own.
    b1->Save(&m_db, true, true);
    g_log.clear();
    try
    {
        list.RestoreObjects(objects, &m_db, false, false);
        ADD_FAILURE() << "no exception";
    }
    catch (const CEMCException& e)
    {
        EXPECT_EQ(e.sGetErrorMessage(), "LISTCTREENODE: Invlaid Object pointer.\n");
    }
    // The restore went on past "bad" to b1 and threw only after the whole list.
    EXPECT_EQ(g_log, (std::vector<CString>{"Restore a1", "Restore bad", "Restore b1"}));
    EXPECT_EQ(m_db.nGetFunctionCallDepth(), 0u);
}

// ---------------------------------------------------------------------------
// Writing the rows

TEST_F(CollectionBaseTest, FirstSaveCreatesTableAndWritesRowsInOrder)
{
    CTestObjList list;
    auto* a = Make<CCollTestItemA>("a");
    auto* b = Make<CCollTestItemB>("b");
    auto* c = Make<CCollTestItemA>("c");
    list.assign({a, b, c});
    list.Save(&m_db, true, false);

    EXPECT_FALSE(list.GetOID().IsEmpty());
    // The collection's identifier carries its own class id, 44.
    EXPECT_EQ(list.GetOID().wGetClassID(), 44);
    // A successful save leaves the list clean.
    EXPECT_FALSE(list.IsDirty(false));
    const auto rows = Rows(list);
    EXPECT_EQ(Elements(rows), OIDs({a, b, c}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].order, 1);
    EXPECT_EQ(rows[1].order, 2);
    EXPECT_EQ(rows[2].order, 3);
    for (const CPersists* p : std::initializer_list<const CPersists*>({a, b, c}))
        EXPECT_TRUE(HasRecord(*p));

    CRecordset table(&m_db);
    table.Open(CRecordset::dbOpenTable, "LISTCTREENODE");
    ASSERT_EQ(table.GetFieldCount(), 3);
    EXPECT_EQ(table.sGetFieldName(0), "OID");
    EXPECT_EQ(table.sGetFieldName(1), "Collected OID");
    EXPECT_EQ(table.sGetFieldName(2), "Sort Order Collected DWORD");
    // The first save also registers the class and its table name with the database at version 1.
    EXPECT_EQ(m_db.sGetClassName(44), "LISTCTREENODE");
    EXPECT_EQ(m_db.wGetClassVer(44), 1);

    // The index is on "OID" alone and not unique: two lists share the table.
    CTestObjList other;
    other.push_back(Make<CCollTestItemB>("d"));
    // A second list writes into the same table without a unique-key clash.
    EXPECT_NO_THROW(other.Save(&m_db, true, false));
    EXPECT_EQ(Rows(other).size(), 1u);
    EXPECT_EQ(Rows(list).size(), 3u);
}

TEST_F(CollectionBaseTest, RowsRewrittenInPlaceWhenGrownAndShrunk)
{
    CTestObjList list;
    auto* a = Make<CCollTestItemA>("a");
    auto* b = Make<CCollTestItemA>("b");
    auto* c = Make<CCollTestItemA>("c");
    auto* d = Make<CCollTestItemA>("d");
    list.assign({a, b, c});
    list.Save(&m_db, true, false);
    const auto first = Rows(list);

    // Grown: the first rows keep their place, new rows follow.
    list.assign({c, a, b, d});
    list.Save(&m_db, true, false);
    auto rows = Rows(list);
    ASSERT_EQ(rows.size(), 4u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(rows[i].rowid, first[i].rowid);
    EXPECT_EQ(Elements(rows), OIDs({c, a, b, d}));
    // Elements that only moved were saved in the pass: no record deleted.
    for (const CPersists* p : std::initializer_list<const CPersists*>({a, b, c, d}))
        EXPECT_TRUE(HasRecord(*p));

    // Shrunk: the middle elements leave; surplus rows go with their records.
    list.assign({c, d});
    list.Save(&m_db, true, false);
    rows = Rows(list);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rowid, first[0].rowid);
    EXPECT_EQ(rows[1].rowid, first[1].rowid);
    EXPECT_EQ(Elements(rows), OIDs({c, d}));
    // Orders are rewritten from the new positions, so d, now second, gets 2.
    EXPECT_EQ(rows[1].order, 2);
    EXPECT_TRUE(HasRecord(*c));
    EXPECT_TRUE(HasRecord(*d));
    // The collection owns its elements (every class table row is owned), so removing a and b from
    // the list deletes their records.
    EXPECT_FALSE(HasRecord(*a));
    EXPECT_FALSE(HasRecord(*b));

    // Emptied: every row goes, with the records.
    list.clear();
    // Saving an empty list deletes every remaining row and each owned element's record.
    list.Save(&m_db, true, false);
    EXPECT_TRUE(Rows(list).empty());
    EXPECT_FALSE(HasRecord(*c));
    EXPECT_FALSE(HasRecord(*d));
}

TEST_F(CollectionBaseTest, ElementKeptElsewhereInThePassIsNotDeleted)
{
    CTestObjList first;
    CTestObjList second;
    auto* shared = Make<CCollTestItemA>("shared");
    auto* gone = Make<CCollTestItemA>("gone");
    first.assign({shared, gone});
    first.Save(&m_db, true, false);

    // In one pass: the second list saves the element first, then the first
    // list drops it; the element is in the pass registry and stays.
    first.assign({gone});
    second.assign({shared});
    {
        // One guard around both saves makes them a single pass sharing one registry.
        CDBMethodGuard guard(&m_db, "test");
        second.Save(&m_db, true, false);
        first.Save(&m_db, true, false);
        m_db.MethodExit();
    }
    EXPECT_TRUE(HasRecord(*shared));
    EXPECT_EQ(Elements(Rows(first)), OIDs({gone}));
    EXPECT_EQ(Elements(Rows(second)), OIDs({shared}));
}

TEST_F(CollectionBaseTest, DeletingTheOwnerDeletesRowsAndElements)
{
    CListOwner owner;
    auto* a = Make<CCollTestItemA>("a");
    auto* b = Make<CCollTestItemB>("b");
    owner.m_nodes.assign({a, b});
    owner.Save(&m_db, true, false);
    ASSERT_EQ(Elements(Rows(owner.m_nodes)), OIDs({a, b}));

    CTestObjList kept;
    auto* c = Make<CCollTestItemA>("c");
    kept.assign({c});
    kept.Save(&m_db, true, false);

    // Deleting the owner reaches its list through the "Nodes" property and the collection class
    // information installed in SetUp.
    m_db.Delete(owner.GetOID());
    EXPECT_FALSE(HasRecord(owner));
    EXPECT_TRUE(Rows(owner.m_nodes).empty());
    EXPECT_FALSE(HasRecord(*a));
    EXPECT_FALSE(HasRecord(*b));
    // Another list of the same table keeps its rows.
    EXPECT_EQ(Elements(Rows(kept)), OIDs({c}));
    EXPECT_TRUE(HasRecord(*c));
}

TEST_F(CollectionBaseTest, NotInMemoryOrSecondSaveInPassWritesNothing)
{
    CTestObjList list;
    auto* a = Make<CCollTestItemA>("a");
    list.assign({a});
    list.Save(&m_db, true, false);

    list.push_back(Make<CCollTestItemA>("b"));
    // A list marked not in memory writes nothing, even though it changed and the save below is
    // forced.
    list.SetInMemory(false);
    list.Save(&m_db, true, true);
    EXPECT_EQ(Rows(list).size(), 1u);

    list.SetInMemory(true);
    {
        CDBMethodGuard guard(&m_db, "test");
        // Registering the list in the pass registry marks it as already saved in this pass, so the
        // forced save below writes nothing.
        m_db.pGetPassRegistry()->RegisterObj(list.GetOID().GetValue(), &list);
        list.Save(&m_db, true, true);
        m_db.MethodExit();
    }
    EXPECT_EQ(Rows(list).size(), 1u);
    // A plain save outside the pass finally writes the second row.
    list.Save(&m_db, true, false);
    EXPECT_EQ(Rows(list).size(), 2u);
}

// ---------------------------------------------------------------------------
// Rows that another user holds locked

class RowLockTest : public CollectionBaseTest
{
protected:
    void SetUp() override
    {
        CollectionBaseTest::SetUp();
        m_list.assign({Make<CCollTestItemA>("a"), Make<CCollTestItemA>("b")});
        m_list.Save(&m_db, true, false);
        // The current hook is kept so TearDown can put it back.
        m_savedPause = CTestObjList::RowLockPause();
        // Another user of the file holds the list's rows.
        m_other.Open(m_path);
        m_holder = std::make_unique<CRecordset>(&m_other);
        m_holder->Open(CRecordset::dbOpenDynaset,
                       "SELECT * FROM \"LISTCTREENODE\" WHERE \"OID\" = ?",
                       {COleVariant::Currency(m_list.GetOID().GetValue())});
        // Edit on the other connection holds the list's rows, so this connection's writes to them
        // are refused until the edit ends.
        m_holder->Edit();
    }
    void TearDown() override
    {
        CTestObjList::RowLockPause() = m_savedPause;
        m_holder.reset();
        m_other.Close();
        CollectionBaseTest::TearDown();
    }

    CTestObjList m_list;
    CDB m_other;
    std::unique_ptr<CRecordset> m_holder;
    std::function<void()> m_savedPause;
};

TEST_F(RowLockTest, ConflictThenSuccessWritesTheSameRow)
{
    int pauses = 0;
    // The first pause only counts; the second ends the other user's edit, so the attempt after it
    // succeeds.
    CTestObjList::RowLockPause() = [&]
    {
        if (++pauses == 2)
            m_holder->CancelUpdate(); // the other user lets go
    };
    auto* c = Make<CCollTestItemA>("c");
    // Inserting at the front shifts every element, so every existing row must be rewritten.
    m_list.insert(m_list.begin(), c);
    m_list.Save(&m_db, true, false);

    EXPECT_EQ(pauses, 2);
    const auto rows = Rows(m_list);
    ASSERT_EQ(rows.size(), 3u);
    // After the insert the list is c, a, b, and the rows follow that order.
    EXPECT_EQ(Elements(rows), OIDs({c, m_list[1], m_list[2]}));
    EXPECT_EQ(rows[0].order, 1);
    EXPECT_EQ(rows[2].order, 3);
}

TEST_F(RowLockTest, FifthConflictFailsAndChangesNothing)
{
    int pauses = 0;
    CTestObjList::RowLockPause() = [&] { ++pauses; };
    const auto before = Rows(m_list);
    m_list.assign({m_list[1], m_list[0]});
    m_list.SetDirty(true, false);
    try
    {
        m_list.Save(&m_db, true, false);
        ADD_FAILURE() << "no exception";
    }
    catch (const CEMCException& e)
    {
        EXPECT_EQ(e.sGetErrorMessage().Find("LISTCTREENODE-Save: 3260 - "), 0)
            << e.sGetErrorMessage();
    }
    // No pause follows the last attempt, so there is one pause fewer than ROW_LOCK_ATTEMPTS.
    EXPECT_EQ(pauses, CPersistsCollectionBase::ROW_LOCK_ATTEMPTS - 1);
    // The reordering is not written at all: the rows keep their old elements.
    EXPECT_EQ(Elements(Rows(m_list)), Elements(before));
    // The failed save leaves the list dirty, so a later save will try again.
    EXPECT_TRUE(m_list.IsDirty(false));
}

// ---------------------------------------------------------------------------
// DeleteObject and SwapObjects

TEST_F(CollectionBaseTest, DeleteObjectRemovesTheRowAndTheOwnedRecord)
{
    CTestObjList list;
    auto* a = Make<CCollTestItemA>("a");
    auto* b = Make<CCollTestItemB>("b");
    auto* c = Make<CCollTestItemA>("c");
    list.assign({a, b, c});
    list.Save(&m_db, true, false);

    // Only b's row goes; b is owned, so its record is deleted too, while a and c keep theirs.
    list.DeleteObject(&m_db, b);
    EXPECT_EQ(Elements(Rows(list)), OIDs({a, c}));
    EXPECT_FALSE(HasRecord(*b));
    EXPECT_TRUE(HasRecord(*a));
    EXPECT_EQ(m_db.nGetFunctionCallDepth(), 0u);
}

TEST_F(CollectionBaseTest, DeleteObjectOnClosedDatabaseReportsAndChangesNothing)
{
    CTestObjList list;
    auto* a = Make<CCollTestItemA>("a");
    list.assign({a});
    list.Save(&m_db, true, false);
    m_db.Close();
    try
    {
        // On a closed database DeleteObject throws and leaves the rows and the record as they
        // were.
        list.DeleteObject(&m_db, a);
        ADD_FAILURE() << "no exception";
    }
    catch (const CEMCException& e)
    {
        EXPECT_EQ(e.sGetErrorMessage(), "LISTCTREENODE-DeleteObject: Database not open\n");
    }
    EXPECT_EQ(m_db.nGetFunctionCallDepth(), 0u);
    m_db.Open(m_path);
    EXPECT_EQ(Elements(Rows(list)), OIDs({a}));
    EXPECT_TRUE(HasRecord(*a));
    // No database at all: nothing happens.
    EXPECT_NO_THROW(list.DeleteObject(nullptr, a));
}

TEST_F(CollectionBaseTest, SwapObjectsCommits)
{
    CTestObjList list;
    auto* a = Make<CCollTestItemA>("a");
    auto* b = Make<CCollTestItemB>("b");
    auto* c = Make<CCollTestItemA>("c");
    list.assign({a, b, c});
    list.Save(&m_db, true, false);
    const auto before = Rows(list);

    // Only the element identifiers are exchanged: each row keeps its rowid and its sort order, so
    // positions 1 and 3 now name c and a.
    EXPECT_TRUE(list.SwapObjects(&m_db, a, c));
    const auto rows = Rows(list);
    EXPECT_EQ(Elements(rows), OIDs({c, b, a}));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ(rows[i].rowid, before[i].rowid);
        EXPECT_EQ(rows[i].order, before[i].order);
    }
    EXPECT_FALSE(m_db.bInTransaction());

    // Seen by another user of the file: committed.
    CDB other;
    other.Open(m_path);
    CRecordset rs(&other);
    rs.Open(
        CRecordset::dbOpenDynaset,
        "SELECT * FROM \"LISTCTREENODE\" WHERE \"OID\" = ? ORDER BY \"Sort Order Collected DWORD\"",
        {COleVariant::Currency(list.GetOID().GetValue())});
    // The row with the lowest sort order now holds c, read through a second connection, which sees
    // only committed rows.
    EXPECT_EQ(rs.GetFieldValue(1).cyVal(), c->GetOID().GetValue());

    // A collection without rows: nothing to exchange.
    CTestObjList empty;
    empty.Save(&m_db, true, false);
    // With no rows there is nothing to exchange, and the call still reports success.
    EXPECT_TRUE(empty.SwapObjects(&m_db, a, b));
}

TEST_F(CollectionBaseTest, SwapObjectsWithAMissingElementRollsBack)
{
    CTestObjList list;
    auto* a = Make<CCollTestItemA>("a");
    auto* b = Make<CCollTestItemB>("b");
    auto* stranger = Make<CCollTestItemB>("stranger");
    list.assign({a, b});
    list.Save(&m_db, true, false);
    stranger->Save(&m_db, true, false);
    const auto before = Rows(list);

    // Outermost: the failure is thrown.
    try
    {
        // The stranger has a record but no row in this list, so the exchange fails and is undone.
        list.SwapObjects(&m_db, a, stranger);
        ADD_FAILURE() << "no exception";
    }
    catch (const CEMCException& e)
    {
        EXPECT_EQ(e.sGetErrorMessage(), "LISTCTREENODE-SwapObjects\n");
    }
    EXPECT_EQ(Elements(Rows(list)), Elements(before));

    // Nested: false, a's row keeps a.
    {
        CDBMethodGuard guard(&m_db, "test");
        // Inside an open operation the failure is counted as an error and reported by returning
        // false instead of throwing.
        EXPECT_FALSE(list.SwapObjects(&m_db, a, stranger));
        EXPECT_EQ(Elements(Rows(list)), Elements(before));
        EXPECT_EQ(m_db.GetErrorCount(), 1);
        m_db.ClearErrors();
        m_db.MethodExit();
    }
    EXPECT_EQ(Elements(Rows(list)), Elements(before));
    EXPECT_FALSE(m_db.bInTransaction());
}

TEST_F(RowLockTest, SwapObjectsOnRowsHeldByAnotherUserChangesNothing)
{
    const auto before = Rows(m_list);
    const CString errors = [&]
    {
        try
        {
            m_list.SwapObjects(&m_db, m_list[0], m_list[1]);
        }
        catch (const CEMCException& e)
        {
            return e.sGetErrorMessage();
        }
        return CString();
    }();
    EXPECT_EQ(errors.Find("LISTCTREENODE-SwapObjects: 3260 - "), 0) << errors;
    // The message is one line: its only newline is the last character.
    EXPECT_EQ(errors.Find("\n"), errors.GetLength() - 1) << "one line: " << errors;
    EXPECT_EQ(Elements(Rows(m_list)), Elements(before));
    EXPECT_FALSE(m_db.bInTransaction());
    EXPECT_EQ(m_db.nGetFunctionCallDepth(), 0u);
}

TEST_F(CollectionBaseTest, SwapObjectsInsideAnOpenTransactionIsASavepoint)
{
    CTestObjList list;
    auto* a = Make<CCollTestItemA>("a");
    auto* b = Make<CCollTestItemB>("b");
    list.assign({a, b});
    list.Save(&m_db, true, false);

    m_db.BeginTrans();
    EXPECT_TRUE(list.SwapObjects(&m_db, a, b));
    // The exchange inside the caller's transaction neither commits nor ends it, so the caller's
    // rollback below also undoes it.
    EXPECT_TRUE(m_db.bInTransaction()); // the caller's transaction goes on
    EXPECT_EQ(Elements(Rows(list)), OIDs({b, a}));
    m_db.Rollback();
    EXPECT_EQ(Elements(Rows(list)), OIDs({a, b}));

    m_db.BeginTrans();
    EXPECT_TRUE(list.SwapObjects(&m_db, a, b));
    m_db.CommitTrans();
    EXPECT_EQ(Elements(Rows(list)), OIDs({b, a}));
}
