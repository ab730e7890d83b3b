/*
 * Checks a persistent set stored as one row per element. For a point set each row holds the OID of
 * a separately saved point record; for a text set each row holds the text itself. CCorrectionOwner
 * embeds a point set so that saves and restores run through an owning object. PointRows reads the
 * set's rows through the fixture so that rowids and element OIDs can be compared. The tests trace
 * a first save, growth and shrinking with rows rewritten in place, a failed class registration,
 * bad or equal rows on restore, the in-memory flag, flag propagation, clearing OIDs before saving
 * to another file, and copying.
 */
#include "CollectionsFixture.h"

#include "persist/DBMethodGuard.h"
#include "support/FreqAmp.h"
#include "support/FreqRange.h"
#include "support/PersistsObjSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using CPointSet = CPersistsObjSet<CFreqAmp, 37>;
using CTextSet = CPersistsObjSet<CString, 56>;

// A correction table: its points in an embedded set "Factors".
class CCorrectionOwner : public CPersists
{
    DECLARE_DYNCREATE(CCorrectionOwner)
public:
    // With basePart true, the constructor skips InitPersistence and CreateProps.
    explicit CCorrectionOwner(bool basePart = false) : CPersists(true)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    WORD wGetClassID() const override { return 831; }
    CPointSet m_points;

protected:
    void CreateProps(bool force) override
    {
        // Once properties exist, the method returns early unless forced, so a second call does not
        // add 'Factors' again.
        if (!force && iGetNumProps() != 0)
            return;
        CPersists::CreateProps(true);
        AddProp("Factors", &m_points);
    }
};
IMPLEMENT_DYNCREATE(CCorrectionOwner, CPersists)

std::vector<double> Freqs(const CPointSet& set)
{
    std::vector<double> v;
    for (const CFreqAmp& p : set)
        v.push_back(p.dGetFreq());
    return v;
}

// Gives the OIDs in set order, which is ascending frequency, to compare with the 'Collected OID'
// column read in rowid order.
std::vector<std::int64_t> PointOIDs(const CPointSet& set)
{
    std::vector<std::int64_t> v;
    for (const CFreqAmp& p : set)
        v.push_back(p.GetOID().GetValue());
    return v;
}

class ObjSetTest : public CollectionsFixture
{
protected:
    std::vector<CollRow> PointRows(const CPersists& set) { return Rows("SETCFREQAMP", set); }
};
} // namespace

TEST(ObjSetNamesTest, TableNames)
{
    EXPECT_EQ(CPointSet().GetClassNameA(), "SETCFREQAMP");
    // An id with no registered name gives the generic form 'set_' followed by the id.
    EXPECT_EQ((CPersistsObjSet<CFreqAmp, 99>().GetClassNameA()), "set_99");
    EXPECT_EQ(CTextSet().GetClassNameA(), "SETCSTRING");
    EXPECT_EQ(CPointSet().wGetClassID(), 37);
    EXPECT_EQ(CPointSet().wGetClassVer(), 1);
}

TEST_F(ObjSetTest, FirstSaveCreatesTableAndRowsInAscendingOrder)
{
    CCorrectionOwner owner;
    owner.m_points.insert(CFreqAmp(3e6, 3.0f));
    owner.m_points.insert(CFreqAmp(1e6, 1.0f));
    owner.m_points.insert(CFreqAmp(2e6, 2.0f));
    // Saving the owner writes the embedded set too: its table is created, and class id 37 is
    // registered with version 1.
    owner.Save(&m_db, true, false);

    EXPECT_EQ(m_db.sGetClassName(37), "SETCFREQAMP");
    EXPECT_EQ(m_db.wGetClassVer(37), 1);
    CRecordset table(&m_db);
    table.Open(CRecordset::dbOpenTable, "SETCFREQAMP");
    ASSERT_EQ(table.GetFieldCount(), 2);
    EXPECT_EQ(table.sGetFieldName(0), "OID");
    EXPECT_EQ(table.sGetFieldName(1), "Collected OID");
    table.Close();

    // Rows read by rowid match PointOIDs, so they were written in ascending frequency (1e6, 2e6,
    // 3e6), although 3e6 was inserted first.
    EXPECT_EQ(ElementsOf(PointRows(owner.m_points)), PointOIDs(owner.m_points));
    for (const CFreqAmp& p : owner.m_points)
        EXPECT_TRUE(HasRecord(p));

    // Read back in a fresh pass: ascending, each under the OID it was saved with.
    CCorrectionOwner read;
    // A fresh owner is restored by OID, so each point is read from its own record under the OID it
    // was saved with.
    Load(read, owner.GetOID());
    EXPECT_EQ(Freqs(read.m_points), (std::vector<double>{1e6, 2e6, 3e6}));
    EXPECT_EQ(PointOIDs(read.m_points), PointOIDs(owner.m_points));
    EXPECT_EQ(read.m_points.begin()->fGetAmp(), 1.0f);
    EXPECT_TRUE(read.m_points.bInMemory());
    EXPECT_TRUE(read.m_points.begin()->bInMemory());
}

TEST_F(ObjSetTest, GrowAndShrinkRewriteInPlace)
{
    CCorrectionOwner owner;
    for (double f : {1.0, 2.0, 3.0})
        owner.m_points.insert(CFreqAmp(f, 0.0f));
    owner.Save(&m_db, true, false);
    const auto first = RowIDsOf(PointRows(owner.m_points));

    // Grown to five, one of them below the others: every element moves a row,
    // but all were saved in the pass, so no record is deleted.
    owner.m_points.insert(CFreqAmp(0.5, 0.0f));
    owner.m_points.insert(CFreqAmp(4.0, 0.0f));
    owner.Save(&m_db, true, false);
    auto rows = PointRows(owner.m_points);
    ASSERT_EQ(rows.size(), 5u);
    const auto grown = RowIDsOf(rows);
    // The first three rowids are unchanged, showing that those rows were updated in place, not
    // deleted and inserted again.
    EXPECT_EQ(std::vector<std::int64_t>(grown.begin(), grown.begin() + 3), first);
    EXPECT_EQ(ElementsOf(rows), PointOIDs(owner.m_points));
    for (const CFreqAmp& p : owner.m_points)
        EXPECT_TRUE(HasRecord(p));

    // Shrunk to three: rows 1 to 3 rewritten, rows 4 and 5 deleted, and the
    // records of the points that left.
    const std::vector<std::int64_t> all = PointOIDs(owner.m_points);
    // This removes the lowest point (0.5) and the highest (4.0), leaving 1, 2 and 3 for rows 1 to
    // 3.
    owner.m_points.erase(owner.m_points.begin());
    owner.m_points.erase(std::prev(owner.m_points.end()));
    owner.Save(&m_db, true, false);
    rows = PointRows(owner.m_points);
    EXPECT_EQ(RowIDsOf(rows), first);
    EXPECT_EQ(ElementsOf(rows), PointOIDs(owner.m_points));
    // all.front() and all.back() are the removed 0.5 and 4.0 points, whose records are expected to
    // go with the rows.
    EXPECT_FALSE(HasRecord("CFreqAmp", COID(all.front())));
    EXPECT_FALSE(HasRecord("CFreqAmp", COID(all.back())));
    for (const CFreqAmp& p : owner.m_points)
        EXPECT_TRUE(HasRecord(p));

    // A point replaced by one of another frequency: the same number of rows,
    // the replaced record gone.
    const COID replaced = owner.m_points.begin()->GetOID();
    // Replacing 1.0 by 9.0 keeps three elements, so the same three rowids stay while the record of
    // point 1.0 is deleted.
    owner.m_points.erase(owner.m_points.begin());
    owner.m_points.insert(CFreqAmp(9.0, 0.0f));
    owner.Save(&m_db, true, false);
    rows = PointRows(owner.m_points);
    EXPECT_EQ(RowIDsOf(rows), first);
    EXPECT_FALSE(HasRecord("CFreqAmp", replaced));

    // Emptied: no row, no record.
    const std::vector<std::int64_t> last = PointOIDs(owner.m_points);
    owner.m_points.clear();
    owner.Save(&m_db, true, false);
    EXPECT_TRUE(PointRows(owner.m_points).empty());
    for (std::int64_t oid : last)
        EXPECT_FALSE(HasRecord("CFreqAmp", COID(oid)));
}

TEST_F(ObjSetTest, TableThatCannotBeRegisteredStopsTheSave)
{
    // The class id is taken in "_CLASSIDs" already: the new table cannot be
    // registered, the save reports it and leaves nothing behind.
    m_db.Execute("INSERT INTO \"_CLASSIDs\" VALUES (37, 'Other', 1)");
    CPointSet set;
    set.insert(CFreqAmp(1.0, 0.0f));
    // Thrown collects the text of what the call throws. The expected text starts with the table
    // name and the error number and is one line ending in a single newline.
    const CString errors = Thrown([&] { set.Save(&m_db, true, false); });
    EXPECT_EQ(errors.Find("Problem adding class to class ID table -SETCFREQAMP: 3022 - "), 0)
        << errors;
    EXPECT_EQ(errors.Find("\n"), errors.GetLength() - 1) << "one text: " << errors;
    CRecordset rs(&m_db);
    // The table was not created, and the set is still dirty.
    EXPECT_THROW(rs.Open(CRecordset::dbOpenTable, "SETCFREQAMP"), CDaoException);
    EXPECT_TRUE(set.IsDirty(false));
}

TEST_F(ObjSetTest, NotInMemoryIsNotWritten)
{
    CCorrectionOwner owner;
    owner.m_points.insert(CFreqAmp(1.0, 0.0f));
    owner.Save(&m_db, true, false);
    owner.m_points.insert(CFreqAmp(2.0, 0.0f));
    // With the in-memory flag cleared, even a direct save of the set writes no row for point 2.0,
    // leaving the one row from the first save.
    owner.m_points.SetInMemory(false);
    owner.m_points.Save(&m_db, true, true);
    EXPECT_EQ(PointRows(owner.m_points).size(), 1u);
}

TEST_F(ObjSetTest, EqualRowsGiveOnePointAndTheNextSaveTidiesUp)
{
    CCorrectionOwner owner;
    owner.m_points.insert(CFreqAmp(1.0, 5.0f));
    owner.m_points.insert(CFreqAmp(2.0, 6.0f));
    owner.Save(&m_db, true, false);
    // The second row is made to hold a point of the first one's frequency.
    CFreqAmp twin(1.0, 7.0f);
    // The twin is saved as its own record so that its OID can replace the second row's element;
    // both rows then hold frequency 1.0.
    twin.Save(&m_db, true, false);
    const auto rows = PointRows(owner.m_points);
    m_db.Execute(
        "UPDATE \"SETCFREQAMP\" SET \"Collected OID\" = ? WHERE rowid = ?",
        {COleVariant::Currency(twin.GetOID().GetValue()), COleVariant::Currency(rows[1].rowid)});

    CCorrectionOwner read;
    // Both rows give a point at 1.0. The set keeps the one read first, with amplitude 5, and the
    // twin is not kept.
    Load(read, owner.GetOID());
    ASSERT_EQ(read.m_points.size(), 1u);
    EXPECT_EQ(read.m_points.begin()->fGetAmp(), 5.0f); // the first row's

    // Saving rewrites the rows to the single element and deletes the twin's record, because the
    // twin is no longer in the set.
    read.Save(&m_db, true, false);
    EXPECT_EQ(ElementsOf(PointRows(read.m_points)), PointOIDs(read.m_points));
    EXPECT_FALSE(HasRecord(twin)); // dropped from the set: deleted
    EXPECT_TRUE(HasRecord("CFreqAmp", read.m_points.begin()->GetOID()));
}

TEST_F(ObjSetTest, BadRowsAreSkippedAndReported)
{
    CCorrectionOwner owner;
    for (double f : {1.0, 2.0, 3.0, 4.0, 5.0})
        owner.m_points.insert(CFreqAmp(f, 0.0f));
    owner.Save(&m_db, true, false);
    CFreqRange stranger(1, 2);
    stranger.Save(&m_db, true, false);
    const auto rows = PointRows(owner.m_points);
    COID unknown;
    // The OID is built with class id 777, which the class id table does not list, so no object can
    // be created from it.
    unknown.SetOID(-900000000000, 777); // a class id the file does not list
    auto setRow = [&](int i, const COleVariant& v)
    {
        m_db.Execute("UPDATE \"SETCFREQAMP\" SET \"Collected OID\" = ? WHERE rowid = ?",
                     {v, COleVariant::Currency(rows[static_cast<size_t>(i)].rowid)});
    };
    // Rows 1 to 4 get, in turn, a null OID, zero, the unknown class and a CFreqRange record; only
    // row 5, frequency 5.0, stays valid.
    setRow(0, COleVariant::Null());
    setRow(1, COleVariant::Currency(0));
    setRow(2, COleVariant::Currency(unknown.GetValue()));
    setRow(3, COleVariant::Currency(stranger.GetOID().GetValue()));

    CCorrectionOwner read;
    const CString errors = Thrown([&] { Load(read, owner.GetOID()); });
    // One line per bad row, in row order: null and zero both give the invalid OID text, the
    // unknown class gives an empty class name, and the CFreqRange row names its class.
    EXPECT_EQ(errors, "SETCFREQAMP-Restore: Ignoring objects with invalid OID\n"
                      "SETCFREQAMP-Restore: Ignoring objects with invalid OID\n"
                      "Unable to create object of class \n"
                      "Unable to create object of class CFreqRange\n");
    EXPECT_EQ(Freqs(read.m_points), (std::vector<double>{5.0}));
}

TEST_F(ObjSetTest, InMemorySetReadsNoRows)
{
    CCorrectionOwner owner;
    owner.m_points.insert(CFreqAmp(1.0, 0.0f));
    owner.Save(&m_db, true, false);
    // The rows are deleted in the file only. Because the set is in memory, both restore calls
    // leave its one element.
    m_db.Execute("DELETE FROM \"SETCFREQAMP\"");
    owner.m_points.Restore(&m_db, false, false);
    EXPECT_EQ(owner.m_points.size(), 1u);
    owner.m_points.Restore(&m_db, false, true);
    EXPECT_EQ(owner.m_points.size(), 1u);

    // Without OID: reported, nothing read.
    CPointSet loose;
    // The set is not in memory and was never saved, so the restore would need rows but has no OID
    // to find them by.
    loose.SetInMemory(false);
    EXPECT_EQ(Thrown([&] { loose.Restore(&m_db, false, false); }),
              "SETCFREQAMP-Restore: Cannot restore object with invalid OID\n");
}

TEST_F(ObjSetTest, FlagsReachTheElements)
{
    CPointSet set;
    set.insert(CFreqAmp(1.0, 0.0f));
    set.insert(CFreqAmp(2.0, 0.0f));
    // The set and, through the second argument, its elements are made clean. Marking one element
    // dirty afterwards shows only in the deep IsDirty(true).
    set.SetDirty(false, true);
    EXPECT_FALSE(set.IsDirty(true));
    // Set elements can only be reached as const, hence the const_cast to set one element's flag.
    const_cast<CFreqAmp&>(*set.begin()).SetDirty(true, false);
    EXPECT_FALSE(set.IsDirty(false));
    EXPECT_TRUE(set.IsDirty(true));

    set.SetReadOnly(true, true);
    EXPECT_TRUE(set.bReadOnly());
    for (const CFreqAmp& p : set)
        EXPECT_TRUE(p.bReadOnly());
    // Without recursion only the set's own flag is cleared, and the elements stay read-only.
    set.SetReadOnly(false, false);
    EXPECT_FALSE(set.bReadOnly());
    EXPECT_TRUE(set.begin()->bReadOnly());
}

TEST_F(ObjSetTest, ClearOIDsThenSaveIntoAnotherFile)
{
    CCorrectionOwner owner;
    owner.m_points.insert(CFreqAmp(1.0, 0.0f));
    owner.m_points.insert(CFreqAmp(2.0, 0.0f));
    owner.Save(&m_db, true, false);

    CDB other;
    other.Create(CString((m_dir / "other.tdb").string()), true);
    // The set's OID and every point's OID are emptied, so the save into the other file assigns new
    // ones.
    owner.ClearOIDs();
    EXPECT_TRUE(owner.m_points.GetOID().IsEmpty());
    for (const CFreqAmp& p : owner.m_points)
        EXPECT_TRUE(p.GetOID().IsEmpty());
    owner.Save(&other, true, true);
    EXPECT_FALSE(owner.m_points.GetOID().IsEmpty());
    for (const CFreqAmp& p : owner.m_points)
        EXPECT_FALSE(p.GetOID().IsEmpty());

    CCorrectionOwner read;
    Load(read, owner.GetOID(), &other);
    EXPECT_EQ(Freqs(read.m_points), (std::vector<double>{1.0, 2.0}));
}

TEST_F(ObjSetTest, TextSet)
{
    CTextSet texts;
    texts.insert("b");
    texts.insert("a");
    // The set drops the repeated 'b', so two texts are saved and read back as a, b.
    texts.insert("b");
    texts.Save(&m_db, true, false);
    EXPECT_EQ(m_db.sGetClassName(56), "SETCSTRING");
    CRecordset table(&m_db);
    table.Open(CRecordset::dbOpenTable, "SETCSTRING");
    EXPECT_EQ(table.sGetFieldName(1), "Collected CString");
    table.Close();

    CTextSet read;
    Load(read, texts.GetOID());
    EXPECT_EQ(std::vector<CString>(read.begin(), read.end()), (std::vector<CString>{"a", "b"}));

    // Copies take the elements, not the identity.
    CTextSet copy(read);
    // A copy-constructed set gets the elements but no OID of its own.
    EXPECT_TRUE(copy.GetOID().IsEmpty());
    EXPECT_EQ(copy.size(), 2u);
    CTextSet target;
    target.insert("z");
    target.Save(&m_db, true, false);
    const COID targetOID = target.GetOID();
    // Assignment replaces the elements but keeps target's OID from its own save.
    target = read;
    EXPECT_EQ(target.GetOID(), targetOID);
    EXPECT_EQ(std::vector<CString>(target.begin(), target.end()), (std::vector<CString>{"a", "b"}));
}
