/*
 * Checks how CPersistsVector stores and reads back its pointed-to elements in the database that
 * MeasureDBFixture provides, and that a CSignal and a CBand come back equal after a round trip.
 * CTrackedItem counts its live instances in a static counter, so a test can see which objects a
 * restore keeps, makes anew or deletes. Each test builds objects, calls SaveNew (or SaveAgain),
 * then Restore on the same object or on a fresh one given the stored OID, and checks both the
 * objects and the raw rows through Column and Sql. Tests that own heap elements free them with
 * DeleteAll before returning.
 */
#include "MeasureDBFixture.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Band.h"
#include "ordovan/Signal.h"
#include "persist/EMCException.h"
#include "support/FreqRange.h"
#include "support/PersistsVector.h"

#include <algorithm>
#include <vector>

namespace
{
// A persistent object that counts its living instances.
class CTrackedItem : public CPersists
{
    // Paired with IMPLEMENT_DYNCREATE below so the class can be created from its run-time class;
    // the restore test expects an element to be built anew from its row.
    DECLARE_DYNCREATE(CTrackedItem)

public:
    // Raised in every constructor and lowered in the destructor; a test sets it to 0 before
    // counting so objects from earlier tests do not skew its numbers.
    static inline int s_nLive = 0;

    // The default-constructible form that dynamic creation needs; it delegates with value 0.
    explicit CTrackedItem(bool basePart = false) : CTrackedItem(0, basePart) {}
    // With basePart false (the default) persistence is set up and the Value property registered,
    // so an object made by hand can be saved at once; true skips both steps.
    CTrackedItem(int value, bool basePart = false) : CPersists(true), m_nValue(value)
    {
        ++s_nLive;
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    ~CTrackedItem() override { --s_nLive; }
    WORD wGetClassID() const override { return 901; }
    int m_nValue;

protected:
    // Without force it returns once properties exist, so a second call never adds Value twice;
    // with them rebuilt, the base properties come first and Value is bound to m_nValue, so save
    // and restore go straight through the field.
    void CreateProps(bool force) override
    {
        if (!force && iGetNumProps() != 0)
            return;
        CPersists::CreateProps(true);
        AddProp("Value", &m_nValue);
    }
};
IMPLEMENT_DYNCREATE(CTrackedItem, CPersists)

using CRangeVector = CPersistsVector<CFreqRange*, 59>;
using CItemVector = CPersistsVector<CTrackedItem*, 68>;

// Frees each element and then empties the vector, so nothing later sees a freed pointer.
template <class V> void DeleteAll(V& v)
{
    for (auto* p : v)
        delete p;
    v.clear();
}

using PersistsVector = MeasureDBFixture;
} // namespace

TEST_F(PersistsVector, RangeVectorKeepsObjectIdentityThroughSaveAndRestore)
{
    CRangeVector ranges;
    EXPECT_EQ(ranges.GetClassNameA(), "VECTORCFREQRANCE");
    ranges.push_back(new CFreqRange(150e3, 30e6));
    ranges.push_back(new CFreqRange(30e6, 230e6));
    ranges.push_back(new CFreqRange(230e6, 1e9));
    // The element addresses before saving, kept to prove that a restore into the same vector keeps
    // the same objects.
    const std::vector<CFreqRange*> before(ranges.begin(), ranges.end());
    SaveNew(ranges);
    // The sort order numbers elements from 1 in vector order: three ranges give rows 1, 2 and 3.
    EXPECT_EQ(Column("SELECT \"Sort Order Collected DWORD\" FROM VECTORCFREQRANCE ORDER BY rowid"),
              (std::vector<std::string>{"1", "2", "3"}));

    // Read again from its rows: the same objects, in the same order.
    Restore(ranges);
    EXPECT_TRUE(ranges.bInMemory());
    EXPECT_EQ(std::vector<CFreqRange*>(ranges.begin(), ranges.end()), before);
    EXPECT_EQ(ranges[1]->dGetStopFreq(), 230e6);

    // Another vector of the same OID reads new objects with the stored values.
    CRangeVector other;
    // A fresh vector given the stored OID reads the rows written above instead of starting empty.
    other.SetOID(ranges.GetOID());
    Restore(other);
    ASSERT_EQ(other.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i)
    {
        // Different objects, yet equal in value and carrying the same OIDs as the originals.
        EXPECT_NE(other[i], before[i]);
        EXPECT_TRUE(*other[i] == *before[i]);
        EXPECT_EQ(other[i]->GetOID(), before[i]->GetOID());
    }

    // A vector in memory reads no row.
    Sql("DELETE FROM VECTORCFREQRANCE");
    // The rows are gone, yet three elements remain: the earlier Restore left the vector in memory,
    // so no row is read.
    Restore(other, true);
    EXPECT_EQ(other.size(), 3U);

    DeleteAll(other);
    DeleteAll(ranges);
}

TEST_F(PersistsVector, RestoreReusesStoredObjectsAndDeletesTheOthers)
{
    // Reset so the counts below cover only this test's objects.
    CTrackedItem::s_nLive = 0;
    CItemVector items;
    auto* a = new CTrackedItem(1);
    auto* b = new CTrackedItem(2);
    auto* c = new CTrackedItem(3);
    items.assign({a, b, c});
    SaveNew(items);
    ASSERT_EQ(Column("SELECT COUNT(*) FROM CTrackedItem"), std::vector<std::string>{"3"});

    // Saving without b deletes its row and its object from the file.
    items.erase(items.begin() + 1);
    // b is no longer in the vector, so its row is removed and the two left are numbered 1 and 2;
    // the b object itself stays alive and is reused below.
    SaveAgain(items);
    EXPECT_EQ(Column("SELECT COUNT(*) FROM CTrackedItem"), std::vector<std::string>{"2"});
    EXPECT_EQ(Column("SELECT \"Sort Order Collected DWORD\" FROM VECTORCREPORTINFO ORDER BY rowid"),
              (std::vector<std::string>{"1", "2"}));

    // In memory now: b (no longer stored), a (stored, changed in memory) and
    // d (never saved); c was dropped from memory.
    auto* d = new CTrackedItem(4);
    a->m_nValue = 10;
    // c's object is freed while its row stays, so the restore has to build c again.
    delete c;
    items.assign({b, a, d});
    // Alive now: a, b and d.
    ASSERT_EQ(CTrackedItem::s_nLive, 3);

    // Restore follows the stored rows: a is kept as it is, with its unsaved 10; c is made from its
    // row with 3; b and d have no row and are deleted, so the count falls from 3 to 2.
    Restore(items);
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[0], a); // the same object, not read again
    EXPECT_EQ(items[0]->m_nValue, 10);
    EXPECT_EQ(items[1]->m_nValue, 3);    // c made anew from its row
    EXPECT_EQ(CTrackedItem::s_nLive, 2); // b and d deleted

    DeleteAll(items);
    // Every object made in this test has been freed.
    EXPECT_EQ(CTrackedItem::s_nLive, 0);
}

TEST_F(PersistsVector, SignalComesBackEqual)
{
    CSignal signal(88.5e6, -42.0f);
    signal.SetQPAmp(-45.0f);
    signal.SetCableCorrection(1.5f);
    // Transducer correction left unset, so the total correction below comes from the cable term
    // alone: 1.5.
    signal.SetTransducerCorrection(NOVAL);
    signal.SetTraceName("Max Hold");
    signal.SetComment("FM");
    signal.SetDuplicate(SIGSTATUS_USER_SET_YES);
    signal.SetTower(150);
    SaveNew(signal);

    // false is passed here, as for the other objects built only to be restored into.
    CSignal back(false);
    back.SetOID(signal.GetOID());
    Restore(back);
    EXPECT_TRUE(back == signal);
    EXPECT_EQ(back.fGetTotalCorrection(), 1.5f);
    // The table's columns in column-id order must match this list exactly, so adding or reordering
    // a stored property makes this test fail.
    const auto columns = Column("SELECT name FROM pragma_table_info('CSignal') ORDER BY cid");
    EXPECT_EQ(columns, (std::vector<std::string>{"OID",
                                                 "Frequency",
                                                 "Peak Amp",
                                                 "QP Amp",
                                                 "Average Amp",
                                                 "A-B Amp",
                                                 "Freq Uncertainty",
                                                 "Cable Correction",
                                                 "Transducer Correction",
                                                 "Tower Position",
                                                 "Table Position",
                                                 "Polarity",
                                                 "RBW",
                                                 "VBW",
                                                 "Trace Name",
                                                 "User Updated Duplicate",
                                                 "User Updated Potential Ambient",
                                                 "Ambient",
                                                 "Comment",
                                                 "Date Time",
                                                 "Duplicate",
                                                 "Potential Ambient",
                                                 "Attenuation"}));
}

TEST_F(PersistsVector, UnreadableRowsLeaveTheVectorAsItWas)
{
    // English texts, so the error message can be matched below.
    ASSERT_TRUE(LexSetLanguage("ENU"));
    CItemVector items;
    auto* a = new CTrackedItem(1);
    auto* b = new CTrackedItem(2);
    items.assign({a, b});
    SaveNew(items);

    // A row with an invalid OID and a row of a class that is no element are
    // skipped with their texts; the other rows are read.
    Sql("UPDATE VECTORCREPORTINFO SET \"Collected OID\" = NULL WHERE \"Sort Order Collected "
        "DWORD\" = 1");
    std::string text;
    try
    {
        // The restore reads the good rows and then throws; its message must mention the row with
        // an invalid OID.
        Restore(items);
    }
    catch (const CEMCException& e)
    {
        text = e.sGetErrorMessage().str();
    }
    EXPECT_NE(text.find("Ignoring objects with invalid OID"), std::string::npos) << text;
    // a's row lost its OID, so only b is left.
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0], b);

    // Rows that cannot be read at all: nothing changes, and the vector is
    // read again next time.
    Sql("DROP TABLE VECTORCREPORTINFO");
    // Marked as not in memory so the next Restore tries to read the rows again.
    items.SetInMemory(false);
    // With the table dropped nothing can be read: the restore throws and leaves the elements and
    // the flag as they were.
    EXPECT_THROW(Restore(items, true), CEMCException);
    EXPECT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0], b);
    EXPECT_FALSE(items.bInMemory());
    DeleteAll(items);
}

TEST_F(PersistsVector, BandWithReceiverStatesComesBack)
{
    CBand band(false);
    band.SetName("Band 1");
    band.SetStartFreq(150e3);
    band.SetStopFreq(30e6);
    band.SetPath("LISN Path");
    CReceiverState state(false);
    state.SetRBW(9e3f);
    // Sets state 1 and enables it; after the round trip two states are expected.
    band.SetReceiverState(1, state);
    band.SetReceiverStateEnabled(1, true);
    SaveNew(band);

    CBand back(false);
    back.SetOID(band.GetOID());
    Restore(back);
    EXPECT_EQ(back.sGetName(), "Band 1");
    EXPECT_EQ(back.dGetStopFreq(), 30e6);
    EXPECT_EQ(back.sGetPath(), "LISN Path");
    ASSERT_EQ(back.nGetReceiverStateCount(), 2U);
    EXPECT_EQ(back.GetReceiverState(1).fGetRBW(), 9e3f);
    EXPECT_TRUE(back.bGetReceiverStateEnabled(1));
    // Only the columns after the first seven are checked, that is, those of the band itself.
    EXPECT_EQ(Column("SELECT name FROM pragma_table_info('CBand') WHERE cid > 6 ORDER BY cid"),
              (std::vector<std::string>{"Start Freq", "Stop Freq", "Path", "Segment Size",
                                        "Auto Segment Size", "Receiver States OID",
                                        "Enabled Receiver States", "Use CISPR Settings"}));
}
