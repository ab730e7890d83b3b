/*
 * Checks a persistent vector stored as one row per element, with a 'Sort Order Collected DWORD'
 * column for the position. Texts and integers are held in the row itself. Trace and receiver
 * states are saved as their own records, and the row holds their OID. CVectorPair puts two state
 * vectors in one object so that both are restored in one pass, which lets a row of one vector name
 * an element already read for the other. The tests cover order and duplicates, shrinking and
 * growing, bad rows, the in-memory flag, and the dirty and read-only flags.
 */
#include "SupportDBFixture.h"

#include "support/PersistsObjVector.h"
#include "support/ReceiverState.h"
#include "support/TraceState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using CTextVector = CPersistsObjVector<CString, 41>;
using CColumnVector = CPersistsObjVector<int, 62>;
using CStateVector = CPersistsObjVector<CTraceState, 39>;
using CReceiverStateVector = CPersistsObjVector<CReceiverState, 57>;

std::vector<std::string> VectorTexts(const CTextVector& v)
{
    std::vector<std::string> texts;
    for (const CString& s : v)
        texts.push_back(s.str());
    return texts;
}

CTraceState State(float rbw)
{
    // Only rbw varies between calls, so states built from different rbw values tell the elements
    // apart in comparisons.
    return CTraceState(rbw, 3 * rbw, DETECTOR_PEAK, 1.0f, 10.0f);
}
} // namespace

// An object with two vectors of states, restored in one pass.
class CVectorPair : public CPersists
{
    DECLARE_DYNCREATE(CVectorPair)

public:
    explicit CVectorPair(bool basePart = false) : CPersists(true)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    WORD wGetClassID() const override { return 903; }

    CStateVector m_first;
    CStateVector m_second;

protected:
    // Returns early once properties exist, unless forced, so 'First' and 'Second' are added only
    // once.
    void CreateProps(bool force) override
    {
        if (!force && iGetNumProps() != 0)
            return;
        CPersists::CreateProps(true);
        AddProp("First", &m_first);
        AddProp("Second", &m_second);
    }
};
IMPLEMENT_DYNCREATE(CVectorPair, CPersists)

class PersistsObjVectorTest : public SupportDBFixture
{
};

TEST_F(PersistsObjVectorTest, TextsKeepOrderAndDuplicates)
{
    CTextVector saved;
    EXPECT_EQ(saved.GetClassNameA(), CString("VECTORCSTRING"));
    saved.push_back("b");
    saved.push_back("a");
    saved.push_back("b");
    // Positions are written from 1 (1:b, 2:a, 3:b), and each duplicate keeps its own row.
    SaveNew(saved);
    EXPECT_EQ(Columns("VECTORCSTRING"),
              (std::vector<std::string>{"OID", "Collected CString", "Sort Order Collected DWORD"}));
    EXPECT_EQ(Column("SELECT \"Sort Order Collected DWORD\" || ':' || \"Collected CString\" "
                     "FROM \"VECTORCSTRING\" ORDER BY rowid"),
              (std::vector<std::string>{"1:b", "2:a", "3:b"}));
    EXPECT_EQ(Column("SELECT ClsName FROM \"_CLASSIDs\" WHERE ClsId = 41"),
              std::vector<std::string>{"VECTORCSTRING"});

    CTextVector read;
    EXPECT_EQ(Load(read), "");
    EXPECT_EQ(VectorTexts(read), (std::vector<std::string>{"b", "a", "b"}));
    EXPECT_TRUE(read.bInMemory());

    // Shorter: the first rows are rewritten, the rest deleted; longer: rows added.
    read.erase(read.begin());
    SaveAgain(read);
    EXPECT_EQ(Column("SELECT \"Collected CString\" FROM \"VECTORCSTRING\" ORDER BY rowid"),
              (std::vector<std::string>{"a", "b"}));
    read.push_back("c");
    read.push_back("d");
    SaveAgain(read);
    CTextVector again;
    Load(again);
    EXPECT_EQ(VectorTexts(again), (std::vector<std::string>{"a", "b", "c", "d"}));
    // An emptied vector deletes all its rows on save.
    again.clear();
    SaveAgain(again);
    EXPECT_EQ(Column("SELECT count(*) FROM \"VECTORCSTRING\""), std::vector<std::string>{"0"});
}

TEST_F(PersistsObjVectorTest, RowsAreReadInPositionOrder)
{
    CColumnVector saved;
    for (int c : {5, 0, 22, 7})
        saved.push_back(c);
    SaveNew(saved);
    // Class id 62 gets the table name VECTORCOLUMNNAMES, not one built from int.
    EXPECT_EQ(Columns("VECTORCOLUMNNAMES")[1], "Collected integer");
    // Rows stored out of order come back by their positions.
    Sql("UPDATE \"VECTORCOLUMNNAMES\" SET \"Sort Order Collected DWORD\" = "
        "5 - \"Sort Order Collected DWORD\"");
    // The update maps positions 1, 2, 3, 4 to 4, 3, 2, 1, so reading by position turns the saved
    // 5, 0, 22, 7 into 7, 22, 0, 5.
    CColumnVector read;
    EXPECT_EQ(Load(read), "");
    EXPECT_EQ(std::vector<int>(read.begin(), read.end()), (std::vector<int>{7, 22, 0, 5}));
}

TEST_F(PersistsObjVectorTest, ObjectsRoundTripAndLeftElementsAreDeleted)
{
    CStateVector saved;
    for (float rbw : {9e3f, 120e3f, 1e6f})
        saved.push_back(State(rbw));
    SaveNew(saved);
    EXPECT_EQ(Columns("VECTORCTRACESTATE")[1], "Collected OID");
    EXPECT_EQ(Column("SELECT count(*) FROM \"CTraceState\""), std::vector<std::string>{"3"});

    CStateVector read;
    EXPECT_EQ(Load(read), "");
    ASSERT_EQ(read.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(read[i], saved[i]) << i;
        // The restored element carries the OID of the saved record, not a new one.
        EXPECT_EQ(read[i].GetOID(), saved[i].GetOID()) << "the element keeps its identity";
        EXPECT_TRUE(read[i].bInMemory());
    }

    // Removing elements deletes their objects with the rows.
    read.erase(read.begin(), read.begin() + 2);
    SaveAgain(read);
    EXPECT_EQ(Column("SELECT count(*) FROM \"CTraceState\""), std::vector<std::string>{"1"});
    CStateVector again;
    Load(again);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], State(1e6f));
}

TEST_F(PersistsObjVectorTest, AnElementReadEarlierInThePassIsCopiedInRowOrder)
{
    CVectorPair saved;
    saved.m_first.push_back(State(1e3f));
    saved.m_second.push_back(State(2e3f));
    saved.m_second.push_back(State(3e3f));
    SaveNew(saved);
    // The second vector's first row names the first vector's element.
    Sql("UPDATE \"VECTORCTRACESTATE\" SET \"Collected OID\" = " +
        std::to_string(saved.m_first[0].GetOID().GetValue()) +
        " WHERE \"OID\" = " + std::to_string(saved.m_second.GetOID().GetValue()) +
        " AND \"Sort Order Collected DWORD\" = 1");

    CVectorPair read;
    EXPECT_EQ(Load(read), "");
    ASSERT_EQ(read.m_first.size(), 1u);
    ASSERT_EQ(read.m_second.size(), 2u);
    // The first row now names the element already read for the first vector. It gets an equal copy
    // at its own address, and the 2e3 state it held before is not read.
    EXPECT_EQ(read.m_second[0], State(1e3f)) << "a copy of the object read before";
    EXPECT_NE(&read.m_second[0], &read.m_first[0]);
    EXPECT_EQ(read.m_second[1], State(3e3f));
    EXPECT_EQ(read.m_first[0].GetOID(), saved.m_first[0].GetOID());
}

TEST_F(PersistsObjVectorTest, ReceiverStatesRoundTrip)
{
    CReceiverStateVector saved;
    for (double start : {30e6, 200e6})
    {
        CReceiverState s;
        s.SetStartFreq(start);
        // The segment size is a tenth of the start frequency, so the second state should come back
        // with 20e6.
        s.SetSegmentSize(start / 10);
        s.SetInput(CString("RF In"));
        saved.push_back(s);
    }
    SaveNew(saved);
    CReceiverStateVector read;
    EXPECT_EQ(Load(read), "");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1], saved[1]);
    EXPECT_EQ(read[1].dGetSegmentSize(), 20e6);
}

TEST_F(PersistsObjVectorTest, BadRowsAreSkippedWithTheirErrors)
{
    CStateVector saved;
    for (float rbw : {1e3f, 2e3f, 3e3f, 4e3f})
        saved.push_back(State(rbw));
    SaveNew(saved);
    COID receiverOid;
    // An OID of the receiver state class, placed in a trace state vector, from which no trace
    // state can be created.
    receiverOid.SetOID(-900000000000, CReceiverState::CLASS_ID);
    // Row 2: no OID; row 3: an object of another class than the elements.
    Sql("UPDATE \"VECTORCTRACESTATE\" SET \"Collected OID\" = NULL "
        "WHERE \"Sort Order Collected DWORD\" = 2");
    Sql("UPDATE \"VECTORCTRACESTATE\" SET \"Collected OID\" = " +
        std::to_string(receiverOid.GetValue()) + " WHERE \"Sort Order Collected DWORD\" = 3");

    CStateVector read;
    const std::string errors = Load(read);
    EXPECT_NE(errors.find("VECTORCTRACESTATE-Restore: Ignoring objects with invalid OID"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Unable to create object of class"), std::string::npos) << errors;
    // Rows 2 and 3 are skipped, leaving the first and fourth states in position order.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], State(1e3f));
    EXPECT_EQ(read[1], State(4e3f));
}

TEST_F(PersistsObjVectorTest, SavesOnlyWhenInMemoryAndOncePerPass)
{
    CTextVector saved;
    saved.push_back("x");
    SaveNew(saved);
    saved.push_back("y");
    saved.SetInMemory(false);
    // A vector that is not in memory is not written, so the table keeps only 'x'.
    SaveAgain(saved);
    EXPECT_EQ(Column("SELECT count(*) FROM \"VECTORCSTRING\""), std::vector<std::string>{"1"})
        << "a vector that is not in memory is not written, even when forced";

    CTextVector noId;
    noId.SetInMemory(false);
    CDB db;
    db.Open(m_path);
    try
    {
        // A not-in-memory vector with an empty OID throws a CEMCException instead of reading rows.
        noId.Restore(&db, false, false);
        ADD_FAILURE() << "restoring without an OID reports";
    }
    catch (const CEMCException& e)
    {
        EXPECT_NE(e.sGetErrorMessage().Find("Cannot restore object with invalid OID"), -1);
    }
}

TEST(PersistsObjVectorFlagsTest, DirtyReadOnlyAndClearedIdentifiers)
{
    CStateVector v;
    v.push_back(State(1e3f));
    v.push_back(State(2e3f));
    // The vector is made clean and, through the second argument, its elements too.
    v.SetDirty(false, true);
    EXPECT_FALSE(v.IsDirty(true));
    // One dirty element shows only in the deep check, not in IsDirty(false).
    v[1].SetDirty(true, false);
    EXPECT_TRUE(v.IsDirty(true)) << "a dirty element makes the vector dirty deep";
    EXPECT_FALSE(v.IsDirty(false));

    v.SetReadOnly(true, true);
    EXPECT_TRUE(v.bReadOnly());
    EXPECT_TRUE(v[0].bReadOnly());
    // Without recursion only the vector's own read-only flag is cleared.
    v.SetReadOnly(false, false);
    EXPECT_FALSE(v.bReadOnly());
    EXPECT_TRUE(v[0].bReadOnly()) << "without recursion the elements stay";

    // Clearing the OIDs empties the vector's OID and also marks it dirty.
    v.ClearOIDs();
    EXPECT_TRUE(v.GetOID().IsEmpty());
    EXPECT_TRUE(v.IsDirty(false));
    EXPECT_EQ(v.wGetClassID(), 39);
    EXPECT_EQ(v.wGetClassVer(), 1);
    // An id with no registered name yields 'vector_' followed by the id.
    EXPECT_EQ((CPersistsObjVector<int, 999>().GetClassNameA()), CString("vector_999"));
}
