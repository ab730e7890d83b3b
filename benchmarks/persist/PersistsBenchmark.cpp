// Saving and restoring a tree of persistent objects (100,000 rows) beside
// plain SQLite writing and reading the very same file: the same schema and
// indexes and the same rows, written in one transaction through prepared
// statements, and read with every column copied into memory. Both sides open
// and close the file in their measured time; medians of five warm runs.
// Goals: save and restore at most 2x plain SQLite.

#include "benchsupport/PlainDatabase.h"
#include "persist/DB.h"
#include "persist/Persists.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int FAN_OUT = 4;
constexpr int NODES = 100000;

// A node of a tree: a few values and up to four owned children.
class CBenchNode : public CPersists
{
    DECLARE_DYNCREATE(CBenchNode)

public:
    explicit CBenchNode(bool basePart = false) : CPersists(true)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    ~CBenchNode() override
    {
        for (CBenchNode* child : m_children)
            delete child;
    }
    CBenchNode(const CBenchNode&) = delete;
    CBenchNode& operator=(const CBenchNode&) = delete;
    WORD wGetClassID() const override { return 950; }

    CString m_strName;
    int m_nCount = 0;
    double m_dValue = 0;
    CBenchNode* m_children[FAN_OUT] = {};

protected:
    void CreateProps(bool force) override
    {
        if (!force && iGetNumProps() != 0)
            return;
        CPersists::CreateProps(true);
        AddProp("Name", &m_strName);
        AddProp("Count", &m_nCount);
        AddProp("Value", &m_dValue);
        for (int i = 0; i < FAN_OUT; ++i)
            AddProp(i == 0   ? "Child 0"
                    : i == 1 ? "Child 1"
                    : i == 2 ? "Child 2"
                             : "Child 3",
                    &m_children[i], false);
    }
};
IMPLEMENT_DYNCREATE(CBenchNode, CPersists)

// A complete tree of n nodes in breadth-first order.
std::unique_ptr<CBenchNode> BuildTree(int n)
{
    std::vector<CBenchNode*> nodes;
    nodes.reserve(static_cast<size_t>(n));
    auto root = std::make_unique<CBenchNode>();
    nodes.push_back(root.get());
    for (int i = 1; i < n; ++i)
    {
        auto* node = new CBenchNode;
        node->m_strName = CString::Formatted("node %d of the benchmark tree", i);
        node->m_nCount = i;
        node->m_dValue = i * 0.5;
        CBenchNode* parent = nodes[static_cast<size_t>((i - 1) / FAN_OUT)];
        parent->m_children[(i - 1) % FAN_OUT] = node;
        nodes.push_back(node);
    }
    return root;
}

constexpr double SAVE_GOAL = 2.0;
constexpr double RESTORE_GOAL = 2.0;

// Saves a new tree into a new file as the application saves a test.
double SaveTree(const std::string& path)
{
    auto root = BuildTree(NODES);
    const double seconds = plain::Seconds(
        [&]
        {
            CDB db;
            db.Create(CString(path), false);
            root->Save(&db, true, true);
            db.SetRootOID(root->GetOID());
            db.Close();
        });
    plain::Remove(path);
    return seconds;
}

void BM_SaveTree(benchmark::State& state)
{
    plain::TempDir dir;
    const std::string saved = dir.File("tree.tdb");
    {
        auto root = BuildTree(NODES);
        CDB db;
        db.Create(CString(saved), false);
        root->Save(&db, true, true);
        db.SetRootOID(root->GetOID());
    }
    const plain::Image image = plain::Image::Read(saved);
    for (auto _ : state)
    {
        const plain::Medians m = plain::Compare([&] { return SaveTree(dir.File("save.tdb")); },
                                                [&]
                                                {
                                                    const std::string path = dir.File("plain.db");
                                                    const double seconds =
                                                        plain::Seconds([&] { image.Write(path); });
                                                    plain::Remove(path);
                                                    return seconds;
                                                });
        state.SetIterationTime(m.measured);
        plain::Report(state, m, "plain", SAVE_GOAL);
    }
    state.counters["rows"] = static_cast<double>(image.nRows());
}
BENCHMARK(BM_SaveTree)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_RestoreTree(benchmark::State& state)
{
    plain::TempDir dir;
    const std::string path = dir.File("tree.tdb");
    {
        auto root = BuildTree(NODES);
        CDB db;
        db.Create(CString(path), false);
        root->Save(&db, true, true);
        db.SetRootOID(root->GetOID());
    }
    for (auto _ : state)
    {
        const plain::Medians m = plain::Compare(
            [&]
            {
                auto root = std::make_unique<CBenchNode>();
                const double seconds = plain::Seconds(
                    [&]
                    {
                        CDB db;
                        db.Open(CString(path));
                        root->SetInMemory(false);
                        root->SetOID(db.GetRootOID());
                        root->Restore(&db, false, false);
                        db.Close();
                    });
                if (!root->m_children[0] || root->m_children[0]->m_nCount != 1)
                    state.SkipWithError("tree not restored");
                return seconds;
            },
            [&]
            {
                std::vector<plain::Table> tables;
                return plain::Seconds([&] { plain::ReadAll(path, tables); });
            });
        state.SetIterationTime(m.measured);
        plain::Report(state, m, "plain", RESTORE_GOAL);
    }
}
BENCHMARK(BM_RestoreTree)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
} // namespace
