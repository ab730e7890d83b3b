#include "DBTestSupport.h"
#include "PersistsFixture.h"

#include "persist/ClassRegistry.h"
#include "persist/ClearedOIDs.h"
#include "persist/DBMethodGuard.h"
#include "persist/EMCException.h"
#include "persist/RecordLock.h"

#include <algorithm>
#include <csignal>
#include <map>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using dbtest::Sql;
using dbtest::Thrown;

namespace
{
void InstallObjectTexts()
{
    static const std::map<unsigned, const char*> texts = {
        {6009, "Problem creating object table"},
        {6010, "Problem creating index for %1"},
        {6011, "Problem adding class table map for"},
        {6012, "Could not restore object of type %1 OID"},
        {6013, "Restore locking error"},
        {6014, "Unable to create object of class %1"},
        {6015, "Cannot restore object with invalid OID"},
    };
    resource_strings::SetLoader(
        [](unsigned id) -> std::optional<CString>
        {
            auto it = texts.find(id);
            if (it == texts.end())
                return std::nullopt;
            return CString(it->second);
        });
}

unsigned short* Wide(const char16_t* s)
{
    size_t n = std::char_traits<char16_t>::length(s);
    auto* w = new unsigned short[n + 1];
    for (size_t i = 0; i <= n; ++i)
        w[i] = s[i];
    return w;
}

class PersistsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallObjectTexts();
        // The registry's provider (or one that asks it for persistent classes).
        if (!CDB::GetClassInfoProvider())
            CDB::SetClassInfoProvider(&CClassRegistry::GetClassInfo);
        m_path = m_dir.File("objects.tdb");
    }

    // A tree with every member set: the shared pointer points at the same
    // leaf as the pointer, whose owner points back at the root.
    static void Fill(CPtAll& all)
    {
        all.m_strName = "Root";
        all.m_nType = 7;
        all.m_nShort = -12345;
        all.m_nInt = -2000000000;
        all.m_lLong = 2000000001;
        all.m_fFloat = 1.25f;
        all.m_dDouble = -3.0e-300;
        all.m_date = COleDateTime(2026, 12, 12, 18, 30, 5);
        all.m_pWide = Wide(u"wide \u00e9");
        all.m_bFlag = true;
        all.m_byte = 250;
        all.m_char = 'x';
        all.m_word = 65000;
        all.m_uInt = 4000000000u;
        all.m_ulLong = 4000000001ul;
        all.m_embedded.m_nValue = 11;
        all.m_embedded.m_strLabel = "embedded";
        all.m_embedded.m_samples = {1.5f, -2.5f};
        all.m_pPointer = new CPtLeaf;
        all.m_pPointer->m_nValue = 22;
        all.m_pPointer->m_strLabel = "pointed";
        all.m_pPointer->m_pOwner = &all;
        all.m_pShared = all.m_pPointer;
        all.m_strText = "text with 'quotes' and \"doubles\"";
        all.m_pViewClass = RUNTIME_CLASS(CPtView);
        for (int i = 0; i < 16; ++i)
            all.m_fixed[i] = static_cast<unsigned char>(i * 7);
    }

    // Creates the file and saves the root as a new test is saved.
    void SaveNew(CPtAll& root)
    {
        CDB db;
        db.Create(m_path, true);
        ASSERT_TRUE(db.IsOpen());
        root.ClearOIDs();
        root.Save(&db, true, true);
        db.SetRootOID(root.GetOID());
        db.FinishCreate();
        root.SetDirty(false, true);
    }

    // Opens the file and restores its root into root.
    void Load(CDB& db, CPtAll& root, bool lock, bool shallow)
    {
        db.Open(m_path);
        ASSERT_TRUE(db.IsOpen());
        root.SetInMemory(false);
        root.SetOID(db.GetRootOID());
        root.Restore(&db, lock, shallow);
    }

    dbtest::TempDir m_dir;
    CString m_path;
};

TEST_F(PersistsTest, EveryMemberTypeRoundTripsThroughTheFile)
{
    {
        CPtAll root;
        Fill(root);
        SaveNew(root);
        EXPECT_FALSE(root.IsDirty(true));
    }
    CDB db;
    CPtAll back;
    Load(db, back, false, false);
    EXPECT_EQ(back.m_strName, "Root");
    EXPECT_EQ(back.m_nType, 7u);
    EXPECT_EQ(back.m_nShort, -12345);
    EXPECT_EQ(back.m_nInt, -2000000000);
    EXPECT_EQ(back.m_lLong, 2000000001);
    EXPECT_EQ(back.m_fFloat, 1.25f);
    EXPECT_EQ(back.m_dDouble, -3.0e-300);
    EXPECT_EQ(back.m_date.Format("%Y-%m-%d %H:%M:%S"), "2026-12-12 18:30:05");
    EXPECT_TRUE(back.m_bFlag);
    EXPECT_EQ(back.m_byte, 250);
    EXPECT_EQ(back.m_char, 'x');
    EXPECT_EQ(back.m_word, 65000);
    EXPECT_EQ(back.m_uInt, 4000000000u);
    EXPECT_EQ(back.m_ulLong, 4000000001ul);
    EXPECT_EQ(back.m_embedded.m_nValue, 11);
    EXPECT_EQ(back.m_embedded.m_strLabel, "embedded");
    EXPECT_EQ(back.m_embedded.m_samples, (std::vector<float>{1.5f, -2.5f}));
    EXPECT_TRUE(back.m_embedded.bInMemory());
    ASSERT_NE(back.m_pPointer, nullptr);
    EXPECT_EQ(back.m_pPointer->m_nValue, 22);
    EXPECT_EQ(back.m_pPointer->m_strLabel, "pointed");
    EXPECT_TRUE(back.m_pPointer->bInMemory());
    // One object for the two pointers, and the back pointer is the root itself.
    EXPECT_EQ(back.m_pShared, back.m_pPointer);
    EXPECT_EQ(back.m_pPointer->m_pOwner, &back);
    EXPECT_EQ(back.m_strText, "text with 'quotes' and \"doubles\"");
    EXPECT_EQ(back.m_pViewClass, RUNTIME_CLASS(CPtView));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(back.m_fixed[i], i * 7) << i;
    // A wide-text pointer is written as text but has no owner for restored
    // memory: the member is left as it was.
    EXPECT_EQ(back.m_pWide, nullptr);
    EXPECT_EQ(db.GetErrorCount(), 0);
    EXPECT_EQ(db.pGetPassRegistry()->nGetRegisteredCount(), 0u);

    // Tables named by class, columns by member in declaration order; the
    // array member takes no column and shifts nothing.
    db.Close();
    EXPECT_EQ(Sql(m_path, "SELECT name FROM pragma_table_info('CPtAll')"),
              "OID|Name|Type|Read Only|Short|Int|Long|Float|Double|Date|Wide|Flag|Byte|Char|"
              "Word|UInt|ULong|Embedded OID|Pointer OID|Shared OID|Text|View Class|Fixed");
    EXPECT_EQ(Sql(m_path, "SELECT name FROM pragma_table_info('CPtLeaf')"),
              "OID|Value|Label|Samples|Owner OID");
    EXPECT_EQ(Sql(m_path, "SELECT name FROM pragma_index_list('CPtAll')"), "CPtAll:Main OID Index");
    EXPECT_EQ(Sql(m_path, "SELECT ClsId || ' ' || ClsName || ' ' || ClsVer FROM _CLASSIDs "
                          "ORDER BY ClsId"),
              "901 CPtLeaf 1|902 CPtAll 1");
    EXPECT_EQ(Sql(m_path, "SELECT Wide FROM CPtAll"), "wide \xc3\xa9");
    EXPECT_EQ(Sql(m_path, "SELECT \"View Class\" FROM CPtAll"), "CPtView");
    EXPECT_EQ(Sql(m_path, "SELECT count(*) FROM CPtLeaf"), "2");
    // Children get identifiers after their parent, in member order.
    EXPECT_EQ(Sql(m_path, "SELECT \"Embedded OID\" > OID AND \"Pointer OID\" > \"Embedded OID\" "
                          "AND \"Shared OID\" = \"Pointer OID\" FROM CPtAll"),
              "1");
}

TEST_F(PersistsTest, ReplacedAndDroppedChildrenAreDeleted)
{
    CPtAll root;
    Fill(root);
    SaveNew(root);
    CDB db;
    db.Open(m_path);
    const std::int64_t oldPointed = root.m_pPointer->GetOID().GetValue();

    // Replace the embedded object by another one (a new identifier) and drop
    // the pointed object: both old rows go.
    root.m_embedded.ClearOIDs();
    root.m_embedded.m_nValue = 33;
    delete root.m_pPointer;
    root.m_pPointer = nullptr;
    root.m_pShared = nullptr;
    root.SetDirty(true, false);
    root.Save(&db, true, false);
    db.Close();
    EXPECT_EQ(Sql(m_path, "SELECT Value FROM CPtLeaf"), "33");
    EXPECT_EQ(Sql(m_path, "SELECT \"Pointer OID\" || ' ' || \"Shared OID\" FROM CPtAll"), "0 0");
    EXPECT_EQ(Sql(m_path, "SELECT count(*) FROM CPtLeaf WHERE OID = " + std::to_string(oldPointed)),
              "0");
}

TEST_F(PersistsTest, CleanObjectsAreNotWrittenButTheirChildrenAre)
{
    CPtAll root;
    Fill(root);
    SaveNew(root);
    CDB db;
    db.Open(m_path);
    // Change the database behind the objects' back, then save a clean root
    // whose pointed child is dirty: only the child is written.
    db.Close();
    Sql(m_path, "UPDATE CPtAll SET Int = 5");
    db.Open(m_path);
    root.m_nInt = 6;
    root.m_pPointer->m_nValue = 99;
    root.m_pPointer->SetDirty(true, false);
    root.Save(&db, true, false);
    db.Close();
    EXPECT_EQ(Sql(m_path, "SELECT Int FROM CPtAll"), "5");
    EXPECT_EQ(Sql(m_path, "SELECT group_concat(Value) FROM (SELECT Value FROM CPtLeaf ORDER BY "
                          "Value)"),
              "11,99");
    EXPECT_FALSE(root.IsDirty(true));
}

TEST_F(PersistsTest, ShallowRestoreLeavesMembersUnreadUntilAsked)
{
    {
        CPtAll root;
        Fill(root);
        SaveNew(root);
    }
    CDB db;
    CPtAll back;
    Load(db, back, false, true);
    EXPECT_EQ(back.m_nInt, -2000000000);
    ASSERT_NE(back.m_pPointer, nullptr);
    // The pointed object exists, of the stored class, with its identifier,
    // and nothing read yet.
    EXPECT_FALSE(back.m_pPointer->GetOID().IsEmpty());
    EXPECT_FALSE(back.m_pPointer->bInMemory());
    EXPECT_EQ(back.m_pPointer->m_nValue, 0);
    EXPECT_FALSE(back.m_embedded.bInMemory());
    EXPECT_EQ(back.m_embedded.m_nValue, 0);
    EXPECT_FALSE(back.m_embedded.GetOID().IsEmpty());

    // Asked for, each is read in a pass of its own.
    back.m_pPointer->Restore(&db, false, true);
    EXPECT_EQ(back.m_pPointer->m_nValue, 22);
    back.m_embedded.Restore(&db, false, true);
    EXPECT_EQ(back.m_embedded.m_nValue, 11);
    EXPECT_EQ(back.m_embedded.m_samples.size(), 2u);
}

TEST_F(PersistsTest, RestoreFailuresAreReportedWithTheObjectName)
{
    {
        CPtAll root;
        Fill(root);
        SaveNew(root);
    }
    CDB db;
    db.Open(m_path);
    CPtAll noId;
    EXPECT_EQ(Thrown([&] { noId.Restore(&db, false, false); }),
              "CPtAll-Restore: Cannot restore object with invalid OID\n");

    CPtAll missing;
    missing.m_strName = "Gone";
    missing.SetInMemory(false);
    COID oid;
    oid.SetOID(-5, 902);
    missing.SetOID(oid);
    EXPECT_EQ(Thrown([&] { missing.Restore(&db, false, false); }),
              "Gone-Restore: Could not restore object of type CPtAll OID-5902\n");
    EXPECT_EQ(db.nGetFunctionCallDepth(), 0u);
    EXPECT_FALSE(db.pGetPassRegistry()->bInPass());
}

TEST_F(PersistsTest, StoredBlocksAndClassNamesAreCheckedOnRestore)
{
    {
        CPtAll root;
        Fill(root);
        SaveNew(root);
    }
    // A longer fixed block, a managed block that is no whole number of
    // floats, and class names that are unknown or of the wrong kind.
    Sql(m_path, "UPDATE CPtAll SET Fixed = zeroblob(4096), \"View Class\" = 'CPtLeaf'");
    Sql(m_path, "UPDATE CPtLeaf SET Samples = x'010203'");
    CDB db;
    CPtAll back;
    std::string message = Thrown([&] { Load(db, back, false, false); });
    EXPECT_NE(message.find("Root Restore: Fixed"), std::string::npos) << message;
    EXPECT_NE(message.find("Restore: Samples"), std::string::npos) << message;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(back.m_fixed[i], 0) << "fixed block kept its value";
    EXPECT_EQ(back.m_pViewClass, nullptr);
    EXPECT_EQ(back.m_nInt, -2000000000);
    EXPECT_TRUE(CClassRegistry::GetRuntimeClass("CPtAll")->m_nObjectSize > 0);
}

TEST_F(PersistsTest, PointerToAnUnknownClassIsReported)
{
    {
        CPtAll root;
        Fill(root);
        SaveNew(root);
    }
    Sql(m_path, "UPDATE _CLASSIDs SET ClsName = 'CNoSuchClass' WHERE ClsId = 901");
    CDB db;
    CPtAll back;
    std::string message = Thrown([&] { Load(db, back, false, false); });
    EXPECT_NE(message.find("Unable to create object of class CNoSuchClass"), std::string::npos)
        << message;
    EXPECT_EQ(back.m_pPointer, nullptr);
}

// A class that claims the class id of CPtLeaf.
class CPtClash : public CPersists
{
    DECLARE_DYNCREATE(CPtClash)

public:
    explicit CPtClash(bool basePart = false) : CPersists(true)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    WORD wGetClassID() const override { return 901; }
    int m_n = 0;

protected:
    void CreateProps(bool force) override
    {
        if (!force && iGetNumProps() != 0)
            return;
        CPersists::CreateProps(true);
        AddProp("N", &m_n);
    }
};
IMPLEMENT_DYNCREATE(CPtClash, CPersists)

TEST_F(PersistsTest, AClassTableThatCannotBeListedStopsTheSave)
{
    CPtAll root;
    Fill(root);
    SaveNew(root);
    CDB db;
    db.Open(m_path);
    CPtClash clash;
    const std::string message = Thrown([&] { clash.Save(&db, true, true); });
    EXPECT_EQ(message.rfind("Problem adding class table map for CPtClash: 3022 - ", 0), 0u)
        << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_TRUE(clash.IsDirty(false));
    db.Close();
    // The failed save left nothing behind: no table, no listing.
    EXPECT_EQ(Sql(m_path, "SELECT count(*) FROM sqlite_master WHERE name = 'CPtClash'"), "0");
    EXPECT_EQ(Sql(m_path, "SELECT count(*) FROM _CLASSIDs"), "2");
}

TEST_F(PersistsTest, SavingIntoAFileAnewGivesNewIdentifiers)
{
    CPtAll root;
    Fill(root);
    SaveNew(root);
    const std::int64_t first = root.GetOID().GetValue();
    const CString other = m_dir.File("other.tdb");
    CDB db;
    db.Open(m_path);
    db.SetLastOID();
    db.Create(other, true);
    root.ClearOIDs();
    EXPECT_TRUE(root.m_pPointer->GetOID().IsEmpty());
    EXPECT_TRUE(root.IsDirty(true));
    root.Save(&db, true, true);
    db.SetRootOID(root.GetOID());
    EXPECT_GT(root.GetOID().GetValue(), first);
    EXPECT_FALSE(root.m_pPointer->GetOID().IsEmpty());
    db.Close();
    EXPECT_EQ(Sql(other, "SELECT count(*) FROM CPtLeaf"), "2");
}

TEST_F(PersistsTest, FlagsFollowOwnedChildren)
{
    CPtAll root;
    Fill(root);
    root.SetDirty(false, true);
    EXPECT_FALSE(root.IsDirty(true));
    root.m_pPointer->SetDirty(true, false);
    EXPECT_FALSE(root.IsDirty(false));
    EXPECT_TRUE(root.IsDirty(true));

    root.SetInMemory(true);
    root.SetInMemory(false);
    EXPECT_FALSE(root.m_embedded.bInMemory());
    EXPECT_FALSE(root.m_pPointer->bInMemory());
    root.SetInMemory(true);
    EXPECT_FALSE(root.m_pPointer->bInMemory()) << "setting does not recurse";

    root.CPersists::SetReadOnly(true, true);
    EXPECT_TRUE(root.m_embedded.bReadOnly());
    EXPECT_TRUE(root.m_pPointer->bReadOnly());
    root.SetTempTag(true);
    EXPECT_TRUE(root.bGetTempTag());
    EXPECT_FALSE(root.m_embedded.bGetTempTag());
}

TEST_F(PersistsTest, ACopyIsANewObjectWithTheTableOfItsClass)
{
    CPtLeaf leaf;
    leaf.m_nValue = 5;
    leaf.SetOID(COID(-50120000));
    leaf.SetDirty(false, false);
    const CPtLeaf copy(leaf); // the implicit copy of a persistent class
    EXPECT_TRUE(copy.GetOID().IsEmpty());
    EXPECT_TRUE(copy.IsDirty(false));
    EXPECT_TRUE(copy.bInMemory());
    ASSERT_EQ(copy.iGetNumProps(), 4);
    EXPECT_STREQ(copy.sGetPropName(0), "Value");
    EXPECT_EQ(*static_cast<const int*>(copy.pGetPropPtr(0)), 5);
}

TEST_F(PersistsTest, ClassRegistryTablesAndPassRegistry)
{
    CDB passDB;
    CClassRegistry* reg = passDB.pGetPassRegistry();
    EXPECT_EQ(CClassRegistry::pCreateObject(""), nullptr);
    EXPECT_EQ(CClassRegistry::pCreateObject("CNoSuchClass"), nullptr);
    EXPECT_EQ(CClassRegistry::pCreateObject("cptleaf"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(CClassRegistry::pCreateObject("CPtView"), nullptr) << "not a persistent class";
    std::unique_ptr<CPersists> made(CClassRegistry::pCreateObject("CPtAll"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassNameA(), "CPtAll");
    EXPECT_EQ(made->iGetNumProps(), 23);
    EXPECT_STREQ(made->sGetPropName(0), "Name");
    EXPECT_EQ(made->iGetPropType(16), PROP_EMBEDDED);
    EXPECT_EQ(made->iGetColumn(16), 17);
    EXPECT_EQ(made->iGetColumn(17), -1) << "array member";
    EXPECT_EQ(made->iGetColumn(18), 18);

    CPtLeaf a, b;
    EXPECT_EQ(reg->GetFirstKey(), 0);
    reg->RegisterObj(-5, &a);
    reg->RegisterObj(-9, &b);
    reg->RegisterObj(-5, &b);
    EXPECT_EQ(reg->GetFirstKey(), -9);
    EXPECT_EQ(reg->FindObj(-5), &a) << "the first object stays";
    EXPECT_EQ(reg->FindObj(-7), nullptr);
    reg->ClearRegisteredObjs();
    EXPECT_EQ(reg->nGetRegisteredCount(), 0u);

    // The cascade of the database learns the owned columns of a class.
    const CDBClassInfo info = CClassRegistry::GetClassInfo(902, "CPtAll");
    EXPECT_EQ(info.nKind, CDBClassInfo::CLASS_OBJECT);
    EXPECT_EQ(info.ownedColumns, (std::vector<int>{17, 18, 19}));
    EXPECT_EQ(CClassRegistry::GetClassInfo(901, "CPtLeaf").ownedColumns.size(), 0u)
        << "the back pointer is not owned";
    EXPECT_EQ(CClassRegistry::GetClassInfo(0, "CPtView").nKind, CDBClassInfo::CLASS_UNKNOWN);
    EXPECT_EQ(CClassRegistry::GetClassInfo(0, "x\"; DROP TABLE _DBOID; --").nKind,
              CDBClassInfo::CLASS_UNKNOWN);
}

TEST_F(PersistsTest, DeletingAnObjectDeletesWhatItOwns)
{
    CPtAll root;
    Fill(root);
    SaveNew(root);
    CDB db;
    db.Open(m_path);
    db.Delete(root.GetOID());
    db.Close();
    EXPECT_EQ(Sql(m_path, "SELECT count(*) FROM CPtAll"), "0");
    EXPECT_EQ(Sql(m_path, "SELECT count(*) FROM CPtLeaf"), "0");
}

// --- Several processes ---------------------------------------------------

// Runs child in a forked process; it writes one byte to the pipe when it is
// ready. Returns the child's pid once the byte arrived.
template <class F> pid_t Fork(F child)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close(fds[0]);
        child(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    char byte = 0;
    if (::read(fds[0], &byte, 1) != 1)
        ADD_FAILURE() << "child ended before it was ready";
    ::close(fds[0]);
    return pid;
}

void Signal(int fd)
{
    const char byte = 1;
    if (::write(fd, &byte, 1) != 1)
        ::_exit(3);
}

TEST_F(PersistsTest, LockingRestoreOfAnObjectAnotherProcessHoldsFails)
{
    {
        CPtAll root;
        Fill(root);
        SaveNew(root);
    }
    const pid_t holder = Fork(
        [this](int ready)
        {
            CDB db;
            CPtAll held;
            Load(db, held, true, false);
            if (!held.IsLocked(&db))
                ::_exit(2);
            Signal(ready);
            ::pause();
        });
    ASSERT_GT(holder, 0);

    CDB db;
    CPtAll second;
    const std::string message = Thrown([&] { Load(db, second, true, false); });
    // The object is not read yet, so it is named by its class.
    EXPECT_EQ(message.rfind("CPtAllRestore locking error: 3260 - ", 0), 0u) << message;
    EXPECT_FALSE(second.IsLocked(&db));
    EXPECT_EQ(second.m_nInt, 0) << "nothing read";
    // A reading restore goes on unhindered.
    db.Close();
    CPtAll reader;
    Load(db, reader, false, false);
    EXPECT_EQ(reader.m_nInt, -2000000000);

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // The lock went with the process.
    db.Close();
    CPtAll third;
    Load(db, third, true, false);
    EXPECT_TRUE(third.IsLocked(&db));
}

TEST_F(PersistsTest, ASaveThatFailsWritesNothingAndLeavesTheObjectsDirty)
{
    CPtAll root;
    Fill(root);
    SaveNew(root);
    const COID pointed = root.m_pPointer->GetOID();
    const pid_t holder = Fork(
        [this, pointed](int ready)
        {
            CDB db;
            db.Open(m_path);
            CPtLeaf leaf;
            leaf.SetInMemory(false);
            leaf.SetOID(pointed);
            leaf.Restore(&db, true, false);
            if (!leaf.IsLocked(&db))
                ::_exit(2);
            Signal(ready);
            ::pause();
        });
    ASSERT_GT(holder, 0);

    CDB db;
    db.Open(m_path);
    root.m_nInt = 5;
    root.m_embedded.m_nValue = 6;
    root.m_pPointer->m_nValue = 7;
    root.SetDirty(true, true);
    const std::string message = Thrown([&] { root.Save(&db, true, false); });
    EXPECT_EQ(message.rfind("CPtLeaf-Save: 3260 - ", 0), 0u) << message;
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);

    // Nothing of the failed save is in the file, and what it had written is
    // still marked dirty, so the next save writes it.
    db.Close();
    EXPECT_EQ(Sql(m_path, "SELECT Int FROM CPtAll"), "-2000000000");
    EXPECT_EQ(Sql(m_path, "SELECT group_concat(Value) FROM (SELECT Value FROM CPtLeaf ORDER BY "
                          "Value)"),
              "11,22");
    EXPECT_TRUE(root.IsDirty(false));
    EXPECT_TRUE(root.m_embedded.IsDirty(false));
    db.Open(m_path);
    root.Save(&db, true, false);
    db.Close();
    EXPECT_EQ(Sql(m_path, "SELECT Int FROM CPtAll"), "5");
    EXPECT_EQ(Sql(m_path, "SELECT group_concat(Value) FROM (SELECT Value FROM CPtLeaf ORDER BY "
                          "Value)"),
              "6,7");
}

// What an operation notes of an object by its address goes with the object:
// an object destroyed while a save's operation is still open (a view
// replacing what the save had written) is neither found by its identifier
// nor marked dirty again when the operation is undone; the objects alive
// are. The same for the identifiers a whole write cleared.
TEST_F(PersistsTest, WhatAnOperationNotedOfAnObjectGoesWithTheObject)
{
    CPtAll root;
    Fill(root);
    SaveNew(root);
    CDB db;
    db.Open(m_path);
    root.SetDirty(true, true);
    const std::int64_t leafId = root.m_pPointer->GetOID().GetValue();
    const std::string message = Thrown(
        [&]
        {
            CDBMethodGuard guard(&db, "Save Test");
            root.Save(&db, true, false);
            EXPECT_FALSE(root.m_pPointer->IsDirty(false));
            EXPECT_EQ(db.pGetPassRegistry()->FindObj(leafId), root.m_pPointer);
            delete root.m_pPointer;
            root.m_pPointer = root.m_pShared = nullptr;
            EXPECT_EQ(db.pGetPassRegistry()->FindObj(leafId), nullptr);
            db.MethodExit("Save Test: stopped");
        });
    EXPECT_NE(message.find("stopped"), std::string::npos) << message;
    EXPECT_TRUE(root.IsDirty(false));
    EXPECT_TRUE(root.m_embedded.IsDirty(false));

    const COID rootId = root.GetOID();
    {
        CClearedOIDs cleared;
        root.m_pPointer = new CPtLeaf;
        root.m_pPointer->SetOID(COID(leafId));
        root.ClearOIDs();
        delete root.m_pPointer;
        root.m_pPointer = nullptr;
        cleared.Restore();
    }
    EXPECT_EQ(root.GetOID(), rootId);
}

TEST_F(PersistsTest, ASaveThatWaitedInVainForTheWriteLockIsStillAllOrNothing)
{
    CPtAll root;
    Fill(root);
    SaveNew(root);
    CDB db;
    db.Open(m_path);

    // Another connection writes while the save begins; it finishes just as
    // the save gives up waiting for an immediate transaction.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_busy_handler(
        db.GetConnection(),
        [](void* other, int) -> int
        {
            sqlite3_exec(static_cast<sqlite3*>(other), "COMMIT", nullptr, nullptr, nullptr);
            return 0;
        },
        writer);

    // Another user holds the embedded object: the save fails half-way.
    CDB other;
    other.Open(m_path);
    int holder = 0;
    other.pGetLockFile()->Lock(CRecordLockFile::nOffsetOf(root.m_embedded.GetOID().GetValue()),
                               &holder);
    root.m_nInt = 5;
    root.SetDirty(true, true);
    EXPECT_FALSE(Thrown([&] { root.Save(&db, true, false); }).empty());
    db.Close();
    other.Close();
    sqlite3_close(writer);
    EXPECT_EQ(Sql(m_path, "SELECT Int FROM CPtAll"), "-2000000000");
}

TEST_F(PersistsTest, ASaveKeepsTheLockOfALockedRoot)
{
    {
        CPtAll root;
        Fill(root);
        SaveNew(root);
    }
    CDB db;
    CPtAll root;
    Load(db, root, true, false);
    ASSERT_TRUE(root.IsLocked(&db));
    root.m_nInt = 77;
    root.SetDirty(true, false);
    root.Save(&db, true, true);
    EXPECT_TRUE(root.IsLocked(&db)) << "the open test stays locked";
    EXPECT_FALSE(root.m_pPointer->IsLocked(&db));
    root.ReleaseLock(&db);
    EXPECT_FALSE(root.IsLocked(&db));
    // An explicit lock, as after writing a new file.
    EXPECT_TRUE(root.bLock(&db));
    EXPECT_TRUE(root.IsLocked(&db));
    db.Close();
    EXPECT_EQ(Sql(m_path, "SELECT Int FROM CPtAll"), "77");
}

TEST_F(PersistsTest, AFailedSaveOfALockedRootLeavesNoStaleRowForTheNextSave)
{
    {
        CPtAll root;
        Fill(root);
        SaveNew(root);
    }
    CDB db;
    CPtAll root;
    Load(db, root, true, false);
    ASSERT_TRUE(root.IsLocked(&db));
    const std::int64_t oldPointed = root.m_pPointer->GetOID().GetValue();

    // Another user holds the embedded object, so the save fails after the
    // root's row was written with the new pointer (and rolled back).
    CDB other;
    other.Open(m_path);
    CPtLeaf held;
    held.SetInMemory(false);
    held.SetOID(root.m_embedded.GetOID());
    held.Restore(&other, true, false);
    ASSERT_TRUE(held.IsLocked(&other));

    delete root.m_pPointer;
    root.m_pShared = nullptr;
    root.m_pPointer = new CPtLeaf;
    root.m_pPointer->m_nValue = 44;
    root.SetDirty(true, true);
    EXPECT_FALSE(Thrown([&] { root.Save(&db, true, false); }).empty());
    other.Close();

    // The next save still sees the replaced object in the file and deletes it.
    root.Save(&db, true, false);
    db.Close();
    EXPECT_EQ(Sql(m_path, "SELECT count(*) FROM CPtLeaf WHERE OID = " + std::to_string(oldPointed)),
              "0");
    EXPECT_EQ(Sql(m_path, "SELECT group_concat(Value) FROM (SELECT Value FROM CPtLeaf ORDER BY "
                          "Value)"),
              "11,44");
}

// A leaf that, while being written, tells the parent process and waits to be
// killed.
class CPtStopper : public CPtLeaf
{
    DECLARE_DYNCREATE(CPtStopper)

public:
    explicit CPtStopper(bool basePart = false) : CPtLeaf(true)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    WORD wGetClassID() const override { return 903; }
    bool bMemMgr(CString memberName, void** buffer, long* size) override
    {
        if (*size == -1 && s_fd >= 0)
        {
            Signal(s_fd);
            ::pause();
        }
        return CPtLeaf::bMemMgr(memberName, buffer, size);
    }
    static int s_fd;
};
int CPtStopper::s_fd = -1;
IMPLEMENT_DYNCREATE(CPtStopper, CPtLeaf)

TEST_F(PersistsTest, AProcessKilledInTheMiddleOfASaveLeavesThePreviousState)
{
    {
        CPtAll root;
        Fill(root);
        SaveNew(root);
    }
    const std::string before = Sql(m_path, "SELECT count(*), sum(Value) FROM CPtLeaf");

    const pid_t writer = Fork(
        [this](int ready)
        {
            CDB db;
            CPtAll root;
            Load(db, root, false, false);
            // A long chain of new leaves with large blocks, linked through
            // their pointers; the stopper at its end halts the save after all
            // of them were written.
            root.m_nInt = 1;
            root.m_pPointer->m_nValue = -1;
            root.SetDirty(true, true);
            // Linked by typed pointers: a leaf's pointer written through a
            // pointer of its base type would not alias it, and an
            // optimizing build may then keep the head empty.
            CPtLeaf* head = nullptr;
            CPtLeaf* last = nullptr;
            for (int i = 0; i < 3000; ++i)
            {
                auto* leaf = new CPtLeaf;
                leaf->m_nValue = i;
                leaf->m_samples.assign(2048, 1.0f);
                if (last)
                    last->m_pOwner = leaf;
                else
                    head = leaf;
                last = leaf;
            }
            CPtStopper::s_fd = ready;
            last->m_pOwner = new CPtStopper;
            root.m_pShared = head;
            root.Save(&db, true, true);
            ::_exit(4); // not reached
        });
    ASSERT_GT(writer, 0);
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(Sql(m_path, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Sql(m_path, "SELECT count(*), sum(Value) FROM CPtLeaf"), before);
    CDB db;
    CPtAll back;
    Load(db, back, false, false);
    EXPECT_EQ(back.m_nInt, -2000000000);
    ASSERT_NE(back.m_pPointer, nullptr);
    EXPECT_EQ(back.m_pPointer->m_nValue, 22);
    EXPECT_EQ(back.m_strText, "text with 'quotes' and \"doubles\"");
}
} // namespace
