/*
 * Tests CNamedPersist, a persistent object with a name, a type number and a read-only mark: its
 * property table, equality, dirty marking, the spread of the read-only mark to embedded objects,
 * the name-and-number text and copying. Two small derived classes declared with DYNCREATE stand in
 * for real ones: one keeps a number, the other embeds a CNamedPersist as a fourth property. The
 * name-and-number test installs a text loader that knows one id only, and CopyAndAssignment saves
 * objects into a CDB file in a per-process temporary folder.
 */
#include "persist/NamedPersist.h"

#include "persist/ClassRegistry.h"
#include "persist/DB.h"
#include "persist/Recordset.h"
#include "platform/ResourceStrings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
constexpr unsigned SWEEP_TEXT_ID = 1093; // "Sweep"

// The loader answers only SWEEP_TEXT_ID, so any other type has no text, which the 4242 case of
// NameAndNumber relies on.
void InstallTexts()
{
    // The one text these tests show; other numbers have none.
    resource_strings::SetLoader(
        [](unsigned id) -> std::optional<CString>
        {
            if (id == SWEEP_TEXT_ID)
                return CString("Sweep");
            return std::nullopt;
        });
}

// A numbered object (numbered within its parent).
class CNumberedTestNode : public CNamedPersist
{
    DECLARE_DYNCREATE(CNumberedTestNode)
public:
    // InitPersistence and CreateProps run in this constructor, where virtual calls reach this
    // class's overrides.
    explicit CNumberedTestNode(bool basePart = false) : CNamedPersist(true)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    // Overrides the base's numbering hooks, which ignore the number.
    void SetNumber(int number) override { m_nNumber = number; }
    int nGetNumber() const override { return m_nNumber; }

private:
    int m_nNumber = 0;
};
IMPLEMENT_DYNCREATE(CNumberedTestNode, CNamedPersist)

// A named object with a named object embedded in it.
class CNamedTestParent : public CNamedPersist
{
    DECLARE_DYNCREATE(CNamedTestParent)
public:
    // The embedded child is built with false, so it sets up its own properties as a plain object
    // does.
    explicit CNamedTestParent(bool basePart = false) : CNamedPersist(true), m_child(false)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    // A fixed class id of 821 for this test class.
    WORD wGetClassID() const override { return 821; }
    CNamedPersist m_child;

protected:
    // Without force an existing property table is kept; with force it is built again.
    void CreateProps(bool force) override
    {
        if (!force && iGetNumProps() != 0)
            return;
        // The base's properties go in first, so the table reads Name, Type, Read Only, and Child
        // comes fourth at index 3.
        CNamedPersist::CreateProps(true);
        AddProp("Child", &m_child);
    }
};
IMPLEMENT_DYNCREATE(CNamedTestParent, CNamedPersist)

CNamedPersist Named(const char* name, unsigned type)
{
    CNamedPersist obj;
    obj.SetName(name);
    obj.SetType(type);
    return obj;
}
} // namespace

TEST(NamedPersistTest, NewObjectAndStoredMembers)
{
    CNamedPersist obj;
    EXPECT_EQ(obj.sGetName(), "");
    EXPECT_EQ(obj.nGetType(), 0u);
    EXPECT_FALSE(obj.bIsReadOnly());
    // A new object starts dirty, in memory and without an OID, before anything is saved.
    EXPECT_TRUE(obj.IsDirty(false));
    EXPECT_TRUE(obj.bInMemory());
    EXPECT_TRUE(obj.GetOID().IsEmpty());
    EXPECT_EQ(obj.GetClassNameA(), "CNamedPersist");

    ASSERT_EQ(obj.iGetNumProps(), 3);
    EXPECT_STREQ(obj.sGetPropName(0), "Name");
    EXPECT_EQ(obj.iGetPropType(0), PROP_CSTRING);
    EXPECT_STREQ(obj.sGetPropName(1), "Type");
    EXPECT_EQ(obj.iGetPropType(1), PROP_DWORD);
    EXPECT_STREQ(obj.sGetPropName(2), "Read Only");
    EXPECT_EQ(obj.iGetPropType(2), PROP_BOOL);

    // A derived class's table starts with the three, then its own members.
    CNamedTestParent parent;
    ASSERT_EQ(parent.iGetNumProps(), 4);
    EXPECT_STREQ(parent.sGetPropName(0), "Name");
    EXPECT_STREQ(parent.sGetPropName(3), "Child");

    // Re-created by class name.
    std::unique_ptr<CPersists> made(CClassRegistry::pCreateObject("CNamedPersist"));
    ASSERT_NE(dynamic_cast<CNamedPersist*>(made.get()), nullptr);
}

TEST(NamedPersistTest, EqualityByExactNameAndType)
{
    struct Case
    {
        const char* nameA;
        unsigned typeA;
        const char* nameB;
        unsigned typeB;
        bool equal;
    };
    // Names compare exactly: case and a trailing space both make two objects unequal.
    const Case cases[] = {
        {"Cable", 5, "Cable", 5, true},
        {"Cable", 5, "cable", 5, false},
        {"Cable", 5, "Cable", 6, false},
        {"Cable", 5, "Cable ", 5, false},
        {"", 0, "", 0, true},
    };
    for (const Case& c : cases)
    {
        const CNamedPersist a = Named(c.nameA, c.typeA);
        const CNamedPersist b = Named(c.nameB, c.typeB);
        EXPECT_EQ(a == b, c.equal) << c.nameA << "/" << c.nameB;
        EXPECT_EQ(a != b, !c.equal) << c.nameA << "/" << c.nameB;
        EXPECT_EQ(a.bIsEqual(b), c.equal) << c.nameA << "/" << c.nameB;
    }

    // A plain persistent object is never equal to a named one.
    CPersists plain;
    EXPECT_FALSE(Named("", 0).bIsEqual(plain));
    // Equality ignores read-only mark and identity.
    CNamedPersist a = Named("X", 1);
    CNamedPersist b = Named("X", 1);
    // The read-only mark does not take part in equality.
    b.SetReadOnly(true);
    EXPECT_TRUE(a == b);
}

TEST(NamedPersistTest, SettersMarkDirtyOnlyOnChange)
{
    CNamedPersist obj;
    obj.SetName("Band A");
    obj.SetType(7);
    obj.SetDirty(false, false);

    // Setting the same name, type and read-only value again leaves the object clean.
    obj.SetName("Band A");
    obj.SetType(7);
    obj.SetReadOnly(false);
    EXPECT_FALSE(obj.IsDirty(false));

    obj.SetName("band A"); // case counts
    EXPECT_TRUE(obj.IsDirty(false));
    EXPECT_EQ(obj.sGetName(), "band A");

    obj.SetDirty(false, false);
    obj.SetType(8);
    EXPECT_TRUE(obj.IsDirty(false));
    EXPECT_EQ(obj.nGetType(), 8u);

    obj.SetDirty(false, false);
    obj.SetReadOnly(true);
    EXPECT_TRUE(obj.IsDirty(false));
    EXPECT_TRUE(obj.bIsReadOnly());
    EXPECT_TRUE(obj.bReadOnly());

    // The numbering and report hooks of the base do nothing.
    obj.SetDirty(false, false);
    obj.SetNumber(4);
    EXPECT_EQ(obj.nGetNumber(), 0);
    EXPECT_FALSE(obj.IsDirty(false));
    EXPECT_FALSE(obj.bReportable());
    EXPECT_EQ(obj.sGetReport(1), "");
}

TEST(NamedPersistTest, SetReadOnlyAgainStillMarksTheSubtree)
{
    CNamedTestParent parent;
    parent.SetReadOnly(true);
    // Clears the dirty mark on the parent and its embedded child.
    parent.SetDirty(false, true);
    // Clears only the child's read-only flag bit through CPersists, leaving its own Read Only
    // field unchanged.
    parent.m_child.CPersists::SetReadOnly(false, false);

    // The parent's value does not change, so nothing turns dirty, yet the flag bit is set on the
    // child again.
    parent.SetReadOnly(true);
    EXPECT_FALSE(parent.IsDirty(true)); // nothing changed: nobody dirty
    EXPECT_TRUE(parent.bReadOnly());
    EXPECT_TRUE(parent.m_child.bReadOnly()); // but the flag bit reached the child

    parent.SetReadOnly(false);
    EXPECT_FALSE(parent.bReadOnly());
    EXPECT_FALSE(parent.m_child.bReadOnly());
    // Clearing the mark on the parent clears the child's flag bit, while the child's own field was
    // never set.
    EXPECT_FALSE(parent.m_child.bIsReadOnly()); // the child's own field is its own
}

TEST(NamedPersistTest, NameAndNumber)
{
    InstallTexts();
    CNumberedTestNode node;
    node.SetName("Band A");

    struct Case
    {
        unsigned type;
        int number;
        const char* expected;
    };
    // Text and number appear only when the number is above zero and the type is not 0; a type
    // without text leaves an empty prefix, so 4242 with number 3 gives " 3 - Band A".
    const Case cases[] = {
        {SWEEP_TEXT_ID, 2, "Sweep 2 - Band A"},
        {0, 2, "Band A"},
        {SWEEP_TEXT_ID, 0, "Band A"},
        {SWEEP_TEXT_ID, -1, "Band A"},
        {4242, 3, " 3 - Band A"}, // a type without text
    };
    for (const Case& c : cases)
    {
        node.SetType(c.type);
        node.SetNumber(c.number);
        EXPECT_EQ(node.sGetNameAndNumber(), c.expected) << c.type << " " << c.number;
    }

    // The base is not numbered: the name alone.
    CNamedPersist plain = Named("Cable", SWEEP_TEXT_ID);
    EXPECT_EQ(plain.sGetNameAndNumber(), "Cable");
}

TEST(NamedPersistTest, CopyAndAssignment)
{
    // The folder name carries the process id, so parallel test processes do not share the file.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("namedpersist-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    CDB db;
    db.Create((dir / "copy.tdb").string(), true);

    CNamedPersist original = Named("Cable", 3);
    original.SetReadOnly(true);
    // Saving gives the object an OID and clears its dirty mark.
    original.Save(&db, true, false);
    ASSERT_FALSE(original.GetOID().IsEmpty());
    EXPECT_FALSE(original.IsDirty(false));

    CNamedPersist copy(original);
    EXPECT_EQ(copy.sGetName(), "Cable");
    EXPECT_EQ(copy.nGetType(), 3u);
    EXPECT_TRUE(copy.bIsReadOnly());
    // A copy takes the values but not the identity: it has no OID and is dirty, with its own
    // three-property table.
    EXPECT_TRUE(copy.GetOID().IsEmpty());
    EXPECT_TRUE(copy.IsDirty(false));
    EXPECT_EQ(copy.iGetNumProps(), 3);

    CNamedPersist target = Named("Other", 9);
    target.Save(&db, true, false);
    const COID targetOID = target.GetOID();
    target = original;
    EXPECT_EQ(target.sGetName(), "Cable");
    EXPECT_EQ(target.nGetType(), 3u);
    EXPECT_TRUE(target.bIsReadOnly());
    // Assignment copies the values but keeps the target's own OID.
    EXPECT_EQ(target.GetOID(), targetOID); // identity stays

    // The stored row: "Name", "Type", "Read Only" after "OID"; read back alike.
    CRecordset rs(&db);
    rs.Open(CRecordset::dbOpenTable, "CNamedPersist");
    // The row has OID first, then the three properties in table order.
    ASSERT_EQ(rs.GetFieldCount(), 4);
    EXPECT_EQ(rs.sGetFieldName(1), "Name");
    EXPECT_EQ(rs.sGetFieldName(2), "Type");
    EXPECT_EQ(rs.sGetFieldName(3), "Read Only");
    rs.MoveFirst();
    EXPECT_EQ(rs.GetFieldValue(1).strVal(), "Cable");
    EXPECT_EQ(rs.GetFieldValue(2).lVal(), 3);
    // The stored Read Only reads back as -1, the VARIANT_TRUE value of a boolean variant.
    EXPECT_EQ(rs.GetFieldValue(3).boolVal(), -1);
    rs.Close();
    db.Close();
    std::filesystem::remove_all(dir);
}
