// Objects that move, within one save pass, from an owned collection or
// pointer member that is written earlier to one that is written later: the
// first must not delete the record that the second still holds, while an
// object that left every place is still deleted, with what it owns.

#include "persist/DB.h"
#include "persist/EMCException.h"
#include "persist/NamedPersist.h"
#include "persist/PersistsCollectionBase.h"
#include "persist/Recordset.h"
#include "support/PersistsList.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// What the lists and the pointer of a node hold (every one a CMoveNode).
class CMoveItem : public CNamedPersist
{
    DECLARE_DYNAMIC(CMoveItem)
public:
    explicit CMoveItem(bool) : CNamedPersist(true) {}
};
IMPLEMENT_DYNAMIC(CMoveItem, CNamedPersist)
using CMoveList = CPersistsList<CMoveItem*, 44>;

// A named node with, in this stored order, two owned lists of nodes and an
// owned pointer to a node: its save writes its row (the pointer column
// included), then "Steps", then "Spare", then the "Next" node. It frees what
// it holds.
class CMoveNode : public CMoveItem
{
    DECLARE_DYNCREATE(CMoveNode)
public:
    explicit CMoveNode(bool basePart = false) : CMoveItem(true)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    ~CMoveNode() override
    {
        std::set<CMoveItem*> all(m_steps.begin(), m_steps.end());
        all.insert(m_spare.begin(), m_spare.end());
        all.insert(m_pNext);
        for (CMoveItem* node : all)
            delete node;
    }
    CMoveNode(const CMoveNode&) = delete;
    CMoveNode& operator=(const CMoveNode&) = delete;
    WORD wGetClassID() const override { return 821; }

    CMoveList m_steps;
    CMoveList m_spare;
    CMoveItem* m_pNext = nullptr;

protected:
    void CreateProps(bool force) override
    {
        if (!force && iGetNumProps() != 0)
            return;
        CNamedPersist::CreateProps(true);
        AddProp("Steps", &m_steps);
        AddProp("Spare", &m_spare);
        AddProp("Next", reinterpret_cast<CPersists**>(&m_pNext), false);
    }
};
IMPLEMENT_DYNCREATE(CMoveNode, CMoveItem)

CMoveNode* Node(const char* name)
{
    auto* node = new CMoveNode();
    node->SetName(name);
    return node;
}

// "name" for a node that holds nothing, otherwise
// "name[steps|spare|next]", e.g. "root[z|x|]".
std::string ItemLayout(const CMoveItem* item)
{
    const auto* node = dynamic_cast<const CMoveNode*>(item);
    if (!node)
        return std::string();
    std::string text(node->sGetName().c_str());
    if (node->m_steps.empty() && node->m_spare.empty() && !node->m_pNext)
        return text;
    auto join = [](const CMoveList& list)
    {
        std::string s;
        for (const CMoveItem* n : list)
            s += (s.empty() ? "" : ",") + ItemLayout(n);
        return s;
    };
    return text + "[" + join(node->m_steps) + "|" + join(node->m_spare) + "|" +
           ItemLayout(node->m_pNext) + "]";
}

// Adds node and every node below it to nodes.
void Reach(const CMoveItem* item, std::set<const CMoveItem*>& nodes)
{
    const auto* node = dynamic_cast<const CMoveNode*>(item);
    if (!node || !nodes.insert(node).second)
        return;
    for (const CMoveItem* n : node->m_steps)
        Reach(n, nodes);
    for (const CMoveItem* n : node->m_spare)
        Reach(n, nodes);
    Reach(node->m_pNext, nodes);
}

// The nodes of a case: root holds them as arrange puts them; move then
// takes "gone" out of every place (the caller frees it) and puts "x"
// somewhere written later in the save of root.
struct Nodes
{
    CMoveNode* x = Node("x");
    CMoveNode* y = Node("y");
    CMoveNode* z = Node("z");
    CMoveNode* p = Node("p");
    CMoveNode* q = Node("q");
    CMoveNode* gone = nullptr;
};

struct MoveCase
{
    const char* name;
    void (*arrange)(CMoveNode& root, Nodes& n);
    void (*move)(CMoveNode& root, Nodes& n);
    const char* before; // Layout after the first save
    const char* after;  // Layout read back after the move
};
void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}

const MoveCase kCases[] = {
    {"list to a later list, its row given to another element",
     [](CMoveNode& root, Nodes& n) {
         root.m_steps.assign({n.x, n.y, n.z});
     },
     [](CMoveNode& root, Nodes& n)
     {
         root.m_steps.assign({n.z});
         root.m_spare.assign({n.x});
         n.gone = n.y;
     },
     "root[x,y,z||]", "root[z|x|]"},
    {"list to a later list, from a surplus row",
     [](CMoveNode& root, Nodes& n) {
         root.m_steps.assign({n.z, n.y, n.x});
     },
     [](CMoveNode& root, Nodes& n)
     {
         root.m_steps.assign({n.z});
         root.m_spare.assign({n.x});
         n.gone = n.y;
     },
     "root[z,y,x||]", "root[z|x|]"},
    {"list to the pointer written later",
     [](CMoveNode& root, Nodes& n) {
         root.m_steps.assign({n.x, n.y});
     },
     [](CMoveNode& root, Nodes& n)
     {
         root.m_steps.clear();
         root.m_pNext = n.x;
         n.gone = n.y;
     },
     "root[x,y||]", "root[||x]"},
    {"pointer (written with the owner's row) to a list",
     [](CMoveNode& root, Nodes& n)
     {
         root.m_pNext = n.x;
         root.m_steps.assign({n.y});
     },
     [](CMoveNode& root, Nodes& n)
     {
         root.m_pNext = nullptr;
         root.m_steps.clear();
         root.m_spare.assign({n.x});
         n.gone = n.y;
     },
     "root[y||x]", "root[|x|]"},
    {"out of a node that left, into a later list",
     [](CMoveNode& root, Nodes& n)
     {
         root.m_steps.assign({n.y});
         n.y->m_steps.assign({n.x, n.z});
     },
     [](CMoveNode& root, Nodes& n)
     {
         root.m_steps.clear();
         root.m_spare.assign({n.x});
         n.y->m_steps.assign({n.z}); // y and z leave together
         n.gone = n.y;
     },
     "root[y[x,z||]||]", "root[|x|]"},
    {"between two owners saved in the pass",
     [](CMoveNode& root, Nodes& n)
     {
         root.m_steps.assign({n.p, n.q});
         n.p->m_steps.assign({n.x, n.y});
     },
     [](CMoveNode&, Nodes& n)
     {
         n.p->m_steps.clear();
         n.q->m_spare.assign({n.x});
         n.gone = n.y;
     },
     "root[p[x,y||],q||]", "root[p,q[|x|]||]"},
};

class CollectionMoveFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_provider = CDB::GetClassInfoProvider();
        CDB::SetClassInfoProvider(&CPersistsCollectionBase::GetClassInfo);
        std::string pattern = (std::filesystem::temp_directory_path() / "collmove-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_path = (m_dir / "test.tdb").string();
        m_db.Create(m_path, true);
        ASSERT_TRUE(m_db.IsOpen());
    }
    void TearDown() override
    {
        m_db.Close();
        std::filesystem::remove_all(m_dir);
        CDB::SetClassInfoProvider(m_provider);
    }

    bool HasRecord(const COID& oid)
    {
        CRecordset rs(&m_db);
        rs.Open(CRecordset::dbOpenDynaset, "SELECT * FROM \"CMoveNode\" WHERE \"OID\" = ?",
                {COleVariant::Currency(oid.GetValue())});
        return !rs.IsEOF();
    }

    std::filesystem::path m_dir;
    CString m_path;
    CDB m_db;
    CDB::ClassInfoProvider m_provider;
};

class CollectionMoveTest : public CollectionMoveFile, public ::testing::WithParamInterface<MoveCase>
{
};
} // namespace

TEST_P(CollectionMoveTest, MovedElementKeptAndElementThatLeftDeleted)
{
    const MoveCase& c = GetParam();
    COID rootOID;
    std::vector<std::pair<char, COID>> saved; // every node the case saved
    {
        CMoveNode root;
        root.SetName("root");
        Nodes n;
        c.arrange(root, n);
        root.Save(&m_db, true, false);
        ASSERT_EQ(ItemLayout(&root), c.before);

        // Every node is clean now; the move changes only the places that
        // hold them, and the save is not forced.
        c.move(root, n);
        root.SetDirty(true, false);
        ASSERT_FALSE(n.x->IsDirty(false));
        root.Save(&m_db, true, false);
        rootOID = root.GetOID();
        for (CMoveNode* node : {n.x, n.y, n.z, n.p, n.q})
            if (!node->GetOID().IsEmpty())
                saved.emplace_back(node->sGetName()[0], node->GetOID());

        // The node that left frees what it still holds; the nodes the case
        // did not use are in nobody's hands.
        std::set<const CMoveItem*> held;
        Reach(&root, held);
        Reach(n.gone, held);
        delete n.gone;
        for (CMoveNode* unused : {n.x, n.y, n.z, n.p, n.q})
            if (!held.count(unused))
                delete unused;
    }

    m_db.Close();
    m_db.Open(m_path);
    ASSERT_TRUE(m_db.IsOpen());
    CMoveNode back;
    back.SetOID(rootOID);
    back.SetInMemory(false);
    EXPECT_NO_THROW(back.Restore(&m_db, false, false));
    EXPECT_EQ(ItemLayout(&back), c.after);
    // A node keeps its record exactly when the file still holds it.
    for (const auto& [name, oid] : saved)
        EXPECT_EQ(HasRecord(oid), std::string(c.after).find(name) != std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(Moves, CollectionMoveTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MoveCase>& info)
                         {
                             std::string name;
                             for (const char* s = info.param.name; *s; ++s)
                                 name += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
                             return name;
                         });

// A save that fails is rolled back: the elements that left are not deleted
// after it either, and the file still lists them.
TEST_F(CollectionMoveFile, FailedSaveDeletesNothing)
{
    CMoveNode root;
    root.SetName("root");
    auto* x = Node("x");
    auto* y = Node("y");
    root.m_steps.assign({x, y});
    root.Save(&m_db, true, false);

    // Another user holds x, which the next save must write.
    CDB other;
    other.Open(m_path);
    CMoveNode held;
    held.SetOID(x->GetOID());
    held.SetInMemory(false);
    held.Restore(&other, true, false);
    ASSERT_TRUE(held.IsLocked(&other));

    x->SetName("x2");
    root.m_steps.assign({x});
    EXPECT_THROW(root.Save(&m_db, true, false), CEMCException);
    other.Close();

    m_db.Close();
    m_db.Open(m_path);
    CMoveNode back;
    back.SetOID(root.GetOID());
    back.SetInMemory(false);
    EXPECT_NO_THROW(back.Restore(&m_db, false, false));
    EXPECT_EQ(ItemLayout(&back), "root[x,y||]");
    delete y;
}
