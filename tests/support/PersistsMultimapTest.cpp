#include "testsupport/KeyedDBFixture.h"

#include "support/PersistsMultimap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A small persistent element: a frequency and a text.
class CKeyedSignal : public CPersists
{
    DECLARE_DYNCREATE(CKeyedSignal)

public:
    explicit CKeyedSignal(bool basePart = false) : CPersists(true)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    CKeyedSignal(double freq, const CString& text) : CKeyedSignal(false)
    {
        m_dFreq = freq;
        m_strText = text;
    }
    WORD wGetClassID() const override { return 951; }

    double m_dFreq = 0;
    CString m_strText;

protected:
    void CreateProps(bool force) override
    {
        if (!force && iGetNumProps() != 0)
            return;
        CPersists::CreateProps(true);
        AddProp("Freq", &m_dFreq);
        AddProp("Text", &m_strText);
    }
};
IMPLEMENT_DYNCREATE(CKeyedSignal, CPersists)

// A persistent class that is not an element class.
class CKeyedOther : public CPersists
{
    DECLARE_DYNCREATE(CKeyedOther)

public:
    explicit CKeyedOther(bool basePart = false) : CPersists(true)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    WORD wGetClassID() const override { return 952; }
    int m_n = 7;

protected:
    void CreateProps(bool force) override
    {
        if (!force && iGetNumProps() != 0)
            return;
        CPersists::CreateProps(true);
        AddProp("N", &m_n);
    }
};
IMPLEMENT_DYNCREATE(CKeyedOther, CPersists)

using CSignalMultimap = CPersistsMultimap<double, CKeyedSignal*, 61>;

// Owns the signals of its multimap, as the signal list does; also embeds an
// object of another class.
class CSignalHolder : public CPersists
{
    DECLARE_DYNCREATE(CSignalHolder)

public:
    explicit CSignalHolder(bool basePart = false) : CPersists(true)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    ~CSignalHolder() override
    {
        for (auto& entry : m_signals)
            delete entry.second;
    }
    WORD wGetClassID() const override { return 953; }

    void Add(double freq, const char* text)
    {
        m_signals.emplace(freq, new CKeyedSignal(freq, text));
    }
    // "key:text" of every entry, in multimap order.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> entries;
        for (const auto& [key, signal] : m_signals)
            entries.push_back(CString::Formatted("%g:%s", key, signal->m_strText).str());
        return entries;
    }

    CSignalMultimap m_signals;
    CKeyedOther m_other;

protected:
    void CreateProps(bool force) override
    {
        if (!force && iGetNumProps() != 0)
            return;
        CPersists::CreateProps(true);
        AddProp("Signal List", &m_signals);
        AddProp("Other", &m_other);
    }
};
IMPLEMENT_DYNCREATE(CSignalHolder, CPersists)

class PersistsMultimapTest : public KeyedDBFixture
{
};

TEST_F(PersistsMultimapTest, EqualKeysComeBackInSavedOrder)
{
    CSignalHolder saved;
    EXPECT_EQ(saved.m_signals.GetClassNameA(), CString("MULTIMAPCSIGNALLIST"));
    saved.Add(100e6, "a");
    saved.Add(50e6, "b");
    saved.Add(100e6, "c");
    saved.Add(100e6, "d");
    SaveNew(saved);
    EXPECT_EQ(Columns("MULTIMAPCSIGNALLIST"),
              (std::vector<std::string>{"OID", "Collected OID", "Collected double"}));
    EXPECT_EQ(Column("SELECT ClsName FROM \"_CLASSIDs\" WHERE ClsId = 61"),
              std::vector<std::string>{"MULTIMAPCSIGNALLIST"});
    EXPECT_EQ(
        Column("SELECT \"Collected double\" FROM \"MULTIMAPCSIGNALLIST\" ORDER BY rowid"),
        (std::vector<std::string>{"50000000.0", "100000000.0", "100000000.0", "100000000.0"}));

    CSignalHolder read;
    EXPECT_EQ(Load(read), "");
    EXPECT_EQ(read.Entries(),
              (std::vector<std::string>{"5e+07:b", "1e+08:a", "1e+08:c", "1e+08:d"}));
    EXPECT_TRUE(read.m_signals.bInMemory());

    // Grown from four to six: rows rewritten in place and added at the end;
    // the order of equal keys still follows the multimap.
    read.Add(100e6, "e");
    read.Add(10e6, "f");
    SaveAgain(read);
    CSignalHolder grown;
    Load(grown);
    EXPECT_EQ(grown.Entries(), (std::vector<std::string>{"1e+07:f", "5e+07:b", "1e+08:a", "1e+08:c",
                                                         "1e+08:d", "1e+08:e"}));
    EXPECT_EQ(Count("MULTIMAPCSIGNALLIST"), "6");

    // Shrunk: surplus rows and the records of the signals that left go.
    auto it = grown.m_signals.begin();
    while (it != grown.m_signals.end())
    {
        if (it->second->m_strText == "a" || it->second->m_strText == "f")
        {
            delete it->second;
            it = grown.m_signals.erase(it);
        }
        else
            ++it;
    }
    SaveAgain(grown);
    EXPECT_EQ(Count("MULTIMAPCSIGNALLIST"), "4");
    EXPECT_EQ(Count("CKeyedSignal"), "4");
    CSignalHolder shrunk;
    Load(shrunk);
    EXPECT_EQ(shrunk.Entries(),
              (std::vector<std::string>{"5e+07:b", "1e+08:c", "1e+08:d", "1e+08:e"}));

    // Emptied: every row and every signal record goes.
    for (auto& entry : shrunk.m_signals)
        delete entry.second;
    shrunk.m_signals.clear();
    SaveAgain(shrunk);
    EXPECT_EQ(Count("MULTIMAPCSIGNALLIST"), "0");
    EXPECT_EQ(Count("CKeyedSignal"), "0");
}

TEST_F(PersistsMultimapTest, BadRowsAreSkippedAndOtherClassesRefused)
{
    CSignalHolder saved;
    saved.Add(1e6, "a");
    saved.Add(2e6, "b");
    saved.Add(3e6, "c");
    SaveNew(saved);
    // Row 1 loses its OID; row 3 names the object of another class.
    Sql("UPDATE \"MULTIMAPCSIGNALLIST\" SET \"Collected OID\" = 0 WHERE rowid = 1");
    Sql("UPDATE \"MULTIMAPCSIGNALLIST\" SET \"Collected OID\" = (SELECT \"Other OID\" FROM "
        "\"CSignalHolder\") WHERE rowid = 3");

    CSignalHolder read;
    const std::string errors = Load(read);
    EXPECT_NE(errors.find("MULTIMAPCSIGNALLIST-Restore: Ignoring objects with invalid OID"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Unable to create object of class CKeyedOther"), std::string::npos)
        << errors;
    EXPECT_EQ(read.Entries(), std::vector<std::string>{"2e+06:b"});
    EXPECT_EQ(read.m_other.m_n, 7);
}

TEST_F(PersistsMultimapTest, RestoreKeepsNamedElementsAndFreesTheRest)
{
    CSignalHolder holder;
    holder.Add(1e6, "a");
    holder.Add(2e6, "b");
    SaveNew(holder);
    CKeyedSignal* a = holder.m_signals.begin()->second;
    a->m_strText = "changed in memory";
    // Not in the rows: one saved elsewhere and one never saved.
    CKeyedSignal* stray = new CKeyedSignal(5e6, "stray");
    holder.m_signals.emplace(5e6, stray);
    holder.m_signals.emplace(6e6, new CKeyedSignal(6e6, "new"));
    {
        CDB db;
        db.Open(m_path);
        stray->Save(&db, true, true);
    }

    // The rows are read again: the element held under a row's OID is kept
    // as it is in memory (the same object), the others are freed.
    EXPECT_EQ(Load(holder), "");
    EXPECT_EQ(holder.Entries(), (std::vector<std::string>{"1e+06:changed in memory", "2e+06:b"}));
    EXPECT_EQ(holder.m_signals.begin()->second, a);

    // Restoring a multimap in memory reads no rows.
    holder.m_signals.begin()->second->m_strText = "kept";
    EXPECT_EQ(Load(holder, true), "");
    EXPECT_EQ(holder.Entries(), (std::vector<std::string>{"1e+06:kept", "2e+06:b"}));
}

TEST_F(PersistsMultimapTest, NotInMemoryIsNotWrittenAndSecondSaveInPassWritesNothing)
{
    CSignalHolder holder;
    holder.Add(1e6, "a");
    SaveNew(holder);
    holder.m_signals.SetInMemory(false);
    holder.Add(2e6, "b");
    SaveAgain(holder);
    EXPECT_EQ(Count("MULTIMAPCSIGNALLIST"), "1");

    // A collection never saved before gets its table and rows in one call.
    CSignalMultimap alone;
    CKeyedSignal s(1, "x");
    alone.emplace(1.0, &s);
    SaveNew(alone);
    EXPECT_EQ(Count("MULTIMAPCSIGNALLIST"), "1");
    alone.clear();
}

// Holds one of its signals also through a pointer member that is restored
// before the multimap.
class CSharedSignalHolder : public CPersists
{
    DECLARE_DYNCREATE(CSharedSignalHolder)

public:
    explicit CSharedSignalHolder(bool basePart = false) : CPersists(true)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    ~CSharedSignalHolder() override
    {
        for (auto& entry : m_signals)
            if (entry.second != m_pFirst)
                delete entry.second;
        delete m_pFirst;
    }
    WORD wGetClassID() const override { return 954; }

    CKeyedSignal* m_pFirst = nullptr;
    CSignalMultimap m_signals;

protected:
    void CreateProps(bool force) override
    {
        if (!force && iGetNumProps() != 0)
            return;
        CPersists::CreateProps(true);
        AddProp("First", &m_pFirst, false);
        AddProp("Signal List", &m_signals);
    }
};
IMPLEMENT_DYNCREATE(CSharedSignalHolder, CPersists)

TEST_F(PersistsMultimapTest, SignalRestoredEarlierInThePassComesFirstAmongEqualKeys)
{
    CSharedSignalHolder saved;
    saved.m_signals.emplace(1e6, new CKeyedSignal(1e6, "x"));
    saved.m_pFirst = new CKeyedSignal(1e6, "y");
    saved.m_signals.emplace(1e6, saved.m_pFirst);
    SaveNew(saved);
    EXPECT_EQ(Count("CKeyedSignal"), "2");

    CSharedSignalHolder read;
    EXPECT_EQ(Load(read), "");
    ASSERT_NE(read.m_pFirst, nullptr);
    ASSERT_EQ(read.m_signals.size(), 2u);
    // The same object, not read twice, placed before the signal read anew.
    EXPECT_EQ(read.m_signals.begin()->second, read.m_pFirst);
    EXPECT_EQ(std::next(read.m_signals.begin())->second->m_strText, CString("x"));
}
