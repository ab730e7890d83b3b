/*
 * Checks CPersistsList, a persisted list of object pointers that saves one row per element,
 * holding the element's OID and its 1-based position, in a table named after the list's id, and
 * restores the elements by class. Three step classes and a sequence holding two such lists form
 * the object graph, and g_alive counts live steps so that tests can see what a restore frees or
 * creates. Covered are row order and reuse across saves, deletion of rows and records, restores
 * over objects held in memory, elements shared between lists, skipped rows, assignment and flags.
 */
#include "CollectionsFixture.h"

#include "persist/ClassRegistry.h"
#include "persist/DBMethodGuard.h"
#include "persist/NamedPersist.h"
#include "support/FreqRange.h"
#include "support/PersistsList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Reset in SetUp; each CTestStep constructor and destructor moves it by one.
int g_alive = 0; // steps alive

// Steps of a sequence, of three classes.
class CTestStep : public CNamedPersist
{
    DECLARE_DYNAMIC(CTestStep)
public:
    // The base part is always built with true, so only the derived constructors run
    // InitPersistence and CreateProps.
    explicit CTestStep(bool) : CNamedPersist(true) { ++g_alive; }
    ~CTestStep() override { --g_alive; }
};
IMPLEMENT_DYNAMIC(CTestStep, CNamedPersist)

#define TEST_STEP(cls, id)                                                                         \
    class cls : public CTestStep                                                                   \
    {                                                                                              \
        DECLARE_DYNCREATE(cls)                                                                     \
    public:                                                                                        \
        explicit cls(bool basePart = false) : CTestStep(true)                                      \
        {                                                                                          \
            if (!basePart)                                                                         \
            {                                                                                      \
                InitPersistence();                                                                 \
                CreateProps(false);                                                                \
            }                                                                                      \
        }                                                                                          \
        WORD wGetClassID() const override { return id; }                                           \
    };                                                                                             \
    IMPLEMENT_DYNCREATE(cls, CTestStep)

TEST_STEP(CTestSweep, 841)
TEST_STEP(CTestAddPeaks, 842)
TEST_STEP(CTestMeasure, 843)

using CStepList = CPersistsList<CTestStep*, 44>;

// A sequence: two lists of steps; it frees its steps.
class CTestSequence : public CNamedPersist
{
    DECLARE_DYNCREATE(CTestSequence)
public:
    // With basePart true the persistence setup is left to a derived class; otherwise it runs here.
    explicit CTestSequence(bool basePart = false) : CNamedPersist(true)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    ~CTestSequence() override
    {
        // A step may sit in both lists, so the pointers are gathered into a set first and each one
        // is deleted once.
        std::set<CTestStep*> all(m_steps.begin(), m_steps.end());
        all.insert(m_spare.begin(), m_spare.end());
        for (CTestStep* s : all)
            delete s;
    }
    WORD wGetClassID() const override { return 844; }
    CStepList m_steps;
    CStepList m_spare;

protected:
    void CreateProps(bool force) override
    {
        // Props are made only once unless forced. The base props come first, then Steps and then
        // Spare, and Save writes the lists in that order.
        if (!force && iGetNumProps() != 0)
            return;
        CNamedPersist::CreateProps(true);
        AddProp("Steps", &m_steps);
        AddProp("Spare", &m_spare);
    }
};
IMPLEMENT_DYNCREATE(CTestSequence, CNamedPersist)

template <class T> T* Step(const char* name)
{
    // The caller, or the sequence whose list takes the step, frees it.
    T* step = new T();
    step->SetName(name);
    return step;
}

std::vector<CString> StepNames(const CStepList& list)
{
    std::vector<CString> v;
    for (const CTestStep* s : list)
        v.push_back(s->sGetName());
    return v;
}

std::vector<std::int64_t> OIDsOf(const CStepList& list)
{
    std::vector<std::int64_t> v;
    for (const CTestStep* s : list)
        v.push_back(s->GetOID().GetValue());
    return v;
}

class ListTest : public CollectionsFixture
{
protected:
    void SetUp() override
    {
        CollectionsFixture::SetUp();
        g_alive = 0;
    }
    // Returns the rows of the shared list table that belong to the given list.
    std::vector<CollRow> StepRows(const CPersists& list) { return Rows("LISTCTREENODE", list); }
};
} // namespace

TEST(ListNamesTest, TableNames)
{
    // Ids 44 and 35 map to named tables, and any other id falls back to list_ followed by the
    // number.
    EXPECT_EQ(CStepList().GetClassNameA(), "LISTCTREENODE");
    EXPECT_EQ((CPersistsList<CTestStep*, 35>().GetClassNameA()), "LISTCCOMPOSITETRACE");
    EXPECT_EQ((CPersistsList<CTestStep*, 99>().GetClassNameA()), "list_99");
}

TEST_F(ListTest, StepsOfThreeClassesComeBackInTheSavedOrder)
{
    {
        CTestSequence seq;
        seq.m_steps.push_back(Step<CTestSweep>("Sweep A"));
        seq.m_steps.push_back(Step<CTestAddPeaks>("Add peaks"));
        seq.m_steps.push_back(Step<CTestMeasure>("Measure"));
        seq.m_steps.push_back(Step<CTestSweep>("Sweep B"));
        seq.Save(&m_db, true, false);

        EXPECT_EQ(m_db.sGetClassName(44), "LISTCTREENODE");
        CRecordset table(&m_db);
        table.Open(CRecordset::dbOpenTable, "LISTCTREENODE");
        // Field 1 holds the element OID and field 2 its position.
        ASSERT_EQ(table.GetFieldCount(), 3);
        EXPECT_EQ(table.sGetFieldName(1), "Collected OID");
        EXPECT_EQ(table.sGetFieldName(2), "Sort Order Collected DWORD");
        table.Close();
        const auto rows = StepRows(seq.m_steps);
        EXPECT_EQ(ElementsOf(rows), OIDsOf(seq.m_steps));
        // Positions are 1-based and follow the list order.
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].third, static_cast<long>(i + 1));

        CTestSequence read;
        Load(read, seq.GetOID());
        EXPECT_EQ(StepNames(read.m_steps),
                  (std::vector<CString>{"Sweep A", "Add peaks", "Measure", "Sweep B"}));
        EXPECT_EQ(OIDsOf(read.m_steps), OIDsOf(seq.m_steps));
        // The second element comes back as a CTestAddPeaks, so the restore creates each element by
        // its saved class.
        EXPECT_NE(dynamic_cast<CTestAddPeaks*>(*std::next(read.m_steps.begin())), nullptr);
        EXPECT_TRUE(read.m_steps.bInMemory());

        // Saved again as read, and read again: the order holds.
        read.Save(&m_db, true, true);
        CTestSequence again;
        Load(again, seq.GetOID());
        EXPECT_EQ(StepNames(again.m_steps), StepNames(read.m_steps));
    }
    EXPECT_EQ(g_alive, 0);
}

TEST_F(ListTest, RemovingAndMovingElements)
{
    CTestSequence seq;
    auto* a = Step<CTestSweep>("a");
    auto* b = Step<CTestMeasure>("b");
    auto* c = Step<CTestSweep>("c");
    seq.m_steps.assign({a, b, c});
    seq.Save(&m_db, true, false);
    const auto first = RowIDsOf(StepRows(seq.m_steps));

    // c moves to the front: every element in the pass, nothing deleted.
    seq.m_steps.assign({c, a, b});
    seq.Save(&m_db, true, false);
    auto rows = StepRows(seq.m_steps);
    EXPECT_EQ(RowIDsOf(rows), first);
    EXPECT_EQ(ElementsOf(rows), OIDsOf(seq.m_steps));
    for (const CTestStep* s : std::initializer_list<const CTestStep*>({a, b, c}))
        EXPECT_TRUE(HasRecord(*s));

    // The middle one leaves: rows 1 and 2 rewritten, row 3 deleted, and its record.
    seq.m_steps.remove(a);
    seq.Save(&m_db, true, false);
    rows = StepRows(seq.m_steps);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rowid, first[0]);
    EXPECT_EQ(rows[1].rowid, first[1]);
    EXPECT_EQ(ElementsOf(rows), OIDsOf(seq.m_steps));
    EXPECT_EQ(rows[1].third, 2);
    // The removed element loses its record too, so the test frees the object itself.
    EXPECT_FALSE(HasRecord(*a));
    delete a;

    // Moved in one pass from the list saved second ("Spare") into the one
    // saved first ("Steps"): saved in the pass before it leaves, it stays.
    auto* d = Step<CTestMeasure>("d");
    seq.m_spare.assign({d});
    seq.Save(&m_db, true, false);
    seq.m_spare.clear();
    seq.m_steps.push_back(d);
    // d is written with Steps in the same pass that drops it from Spare, so its record survives
    // the removal of its Spare row.
    seq.Save(&m_db, true, false);
    EXPECT_TRUE(HasRecord(*d));
    EXPECT_TRUE(StepRows(seq.m_spare).empty());
    EXPECT_EQ(ElementsOf(StepRows(seq.m_steps)), OIDsOf(seq.m_steps));
    seq.m_steps.remove(b);
    // b leaves without a save, and the test frees it since the sequence no longer holds it.
    delete b;

    // Emptied: its rows and records go.
    seq.m_steps.clear();
    seq.Save(&m_db, true, false);
    EXPECT_TRUE(StepRows(seq.m_steps).empty());
    // Clearing the list deletes its rows and the records of c and d.
    EXPECT_FALSE(HasRecord(*c));
    EXPECT_FALSE(HasRecord(*d));
    delete c;
    delete d;
}

TEST_F(ListTest, RestoreKeepsHeldElementsAndFreesTheOthers)
{
    CTestSequence seq;
    auto* a = Step<CTestSweep>("a");
    auto* b = Step<CTestMeasure>("b");
    seq.m_steps.assign({a, b});
    seq.Save(&m_db, true, false);
    const int saved = g_alive;

    // In memory: b (its OID in a row) stays the same object with its state;
    // a new unsaved step is freed; a goes since no row holds it any more.
    b->SetName("b edited");
    auto* fresh = Step<CTestSweep>("fresh");
    m_db.Execute("DELETE FROM \"LISTCTREENODE\" WHERE \"Collected OID\" = ?",
                 {COleVariant::Currency(a->GetOID().GetValue())});
    seq.m_steps.push_back(fresh);
    // Marking the list as not in memory makes Restore reread its rows, while b, marked as in
    // memory, is kept as it is.
    seq.m_steps.SetInMemory(false);
    b->SetInMemory(true);
    seq.m_steps.Restore(&m_db, false, false);
    ASSERT_EQ(seq.m_steps.size(), 1u);
    EXPECT_EQ(seq.m_steps.front(), b);
    EXPECT_EQ(b->sGetName(), "b edited");
    // Worked count: saved is 2 (a and b); fresh raises the count to 3; freeing a and fresh leaves
    // 1.
    EXPECT_EQ(g_alive, saved - 1); // a and fresh freed, nothing new made
}

TEST_F(ListTest, ElementReadEarlierInThePassIsShared)
{
    CTestSequence seq;
    auto* shared = Step<CTestSweep>("shared");
    seq.m_steps.assign({Step<CTestMeasure>("m"), shared});
    seq.m_spare.assign({shared});
    // The same step sits in both lists.
    seq.Save(&m_db, true, false);

    CTestSequence read;
    Load(read, seq.GetOID());
    ASSERT_EQ(read.m_steps.size(), 2u);
    ASSERT_EQ(read.m_spare.size(), 1u);
    EXPECT_EQ(read.m_spare.front(), read.m_steps.back()); // one object, read once
    EXPECT_EQ(read.m_spare.front()->sGetName(), "shared");
}

TEST_F(ListTest, RowsOfAnotherTypeOrWithoutObjectAreSkipped)
{
    CTestSequence seq;
    seq.m_steps.assign({Step<CTestSweep>("a"), Step<CTestSweep>("b"), Step<CTestSweep>("c")});
    seq.Save(&m_db, true, false);
    CFreqRange stranger(1, 2);
    stranger.Save(&m_db, true, false);
    const auto rows = StepRows(seq.m_steps);
    // The first row now points to a record of another class, and the second row has no OID.
    m_db.Execute("UPDATE \"LISTCTREENODE\" SET \"Collected OID\" = ? WHERE rowid = ?",
                 {COleVariant::Currency(stranger.GetOID().GetValue()),
                  COleVariant::Currency(rows[0].rowid)});
    m_db.Execute("UPDATE \"LISTCTREENODE\" SET \"Collected OID\" = NULL WHERE rowid = ?",
                 {COleVariant::Currency(rows[1].rowid)});

    CTestSequence read;
    // Thrown returns the exception text; both problems are reported in one message.
    EXPECT_EQ(Thrown([&] { Load(read, seq.GetOID()); }),
              "LISTCTREENODE-Restore: Ignoring objects with invalid OID\n"
              "Unable to create object of class CFreqRange\n");
    // Only c, whose row is untouched, is read.
    EXPECT_EQ(StepNames(read.m_steps), (std::vector<CString>{"c"}));
}

TEST_F(ListTest, AssignmentAndFlags)
{
    CTestSequence seq;
    auto* a = Step<CTestSweep>("a");
    seq.m_steps.assign({a});
    seq.Save(&m_db, true, false);
    const COID spareOID = seq.m_spare.GetOID();

    // Assignment copies the pointers, not the objects, and the target list keeps its own OID.
    seq.m_spare = seq.m_steps;
    EXPECT_EQ(seq.m_spare.front(), a); // the same object
    EXPECT_EQ(seq.m_spare.GetOID(), spareOID);

    // Clears the dirty flags deeply, so the next change shows only in the deep check.
    seq.SetDirty(false, true);
    a->SetName("changed");
    // A changed element makes the list dirty in the deep check only.
    EXPECT_FALSE(seq.m_steps.IsDirty(false));
    EXPECT_TRUE(seq.m_steps.IsDirty(true));
    // The second argument passes read-only on to the elements.
    seq.m_steps.SetReadOnly(true, true);
    EXPECT_TRUE(a->bReadOnly());

    seq.m_spare.clear();
    // ClearOIDs reaches the lists and their elements.
    seq.ClearOIDs();
    EXPECT_TRUE(seq.m_steps.GetOID().IsEmpty());
    EXPECT_TRUE(a->GetOID().IsEmpty());
}
