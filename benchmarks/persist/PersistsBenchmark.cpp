// Saving and restoring a tree of persistent objects (about 100,000 rows)
// beside a plain SQLite bulk insert and select of the same rows. Each
// benchmark also times its plain counterpart (outside the measured time) and
// reports the ratio as the counter "x_plain".

#include "persist/DB.h"
#include "persist/Persists.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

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

class TempDir
{
public:
    TempDir()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "persistobj-bench-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(m_dir); }
    CString File(const char* name) const { return CString((m_dir / name).string()); }

private:
    std::filesystem::path m_dir;
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The same rows with plain SQLite: the same table and columns, one prepared
// insert in one transaction (WAL, synchronous NORMAL as the database layer).
sqlite3* OpenPlain(const CString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("open");
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr,
                 nullptr);
    return db;
}

double PlainInsert(const CString& path)
{
    sqlite3* db = OpenPlain(path);
    sqlite3_exec(db,
                 "CREATE TABLE \"CBenchNode\" (\"OID\" CURRENCY_INT NOT NULL, \"Name\" MEMO_TEXT, "
                 "\"Count\" LONG_INT, \"Value\" DOUBLE, \"Child 0 OID\" CURRENCY_INT, "
                 "\"Child 1 OID\" CURRENCY_INT, \"Child 2 OID\" CURRENCY_INT, \"Child 3 OID\" "
                 "CURRENCY_INT); CREATE UNIQUE INDEX \"CBenchNode:Main OID Index\" ON "
                 "\"CBenchNode\" (\"OID\")",
                 nullptr, nullptr, nullptr);
    const auto start = std::chrono::steady_clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO \"CBenchNode\" VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &st,
                       nullptr);
    for (int i = 0; i < NODES; ++i)
    {
        const std::string name = "node " + std::to_string(i) + " of the benchmark tree";
        sqlite3_bind_int64(st, 1, -9223372036830120000 + i * 10000000LL);
        sqlite3_bind_text(st, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, i);
        sqlite3_bind_double(st, 4, i * 0.5);
        for (int c = 0; c < FAN_OUT; ++c)
        {
            const long long child = static_cast<long long>(i) * FAN_OUT + c + 1;
            sqlite3_bind_int64(st, 5 + c,
                               child < NODES ? -9223372036830120000 + child * 10000000LL : 0);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = Seconds(start);
    sqlite3_close(db);
    return seconds;
}

double PlainSelect(const CString& path)
{
    sqlite3* db = OpenPlain(path);
    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM \"CBenchNode\"", -1, &st, nullptr);
    long long sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
    {
        sum += sqlite3_column_int64(st, 0);
        sum += sqlite3_column_bytes(st, 1);
        sum += sqlite3_column_int(st, 2);
        sum += static_cast<long long>(sqlite3_column_double(st, 3));
        for (int c = 0; c < FAN_OUT; ++c)
            sum += sqlite3_column_int64(st, 4 + c);
    }
    benchmark::DoNotOptimize(sum);
    sqlite3_finalize(st);
    const double seconds = Seconds(start);
    sqlite3_close(db);
    return seconds;
}

void BM_SaveTree(benchmark::State& state)
{
    TempDir dir;
    double persistSeconds = 0, plainSeconds = 0;
    int n = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto root = BuildTree(NODES);
        const CString path = dir.File(CString::Formatted("save%d.tdb", n).c_str());
        CDB db;
        db.Create(path, true);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        root->Save(&db, true, true);
        db.SetRootOID(root->GetOID());
        persistSeconds += Seconds(start);

        state.PauseTiming();
        db.Close();
        plainSeconds += PlainInsert(dir.File(CString::Formatted("plain%d.db", n++).c_str()));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * NODES);
    state.counters["x_plain"] = persistSeconds / plainSeconds;
}
BENCHMARK(BM_SaveTree)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RestoreTree(benchmark::State& state)
{
    TempDir dir;
    const CString path = dir.File("tree.tdb");
    {
        auto root = BuildTree(NODES);
        CDB db;
        db.Create(path, true);
        root->Save(&db, true, true);
        db.SetRootOID(root->GetOID());
    }
    const CString plainPath = dir.File("plain.db");
    PlainInsert(plainPath);

    double persistSeconds = 0, plainSeconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        CDB db;
        db.Open(path);
        CBenchNode root;
        root.SetInMemory(false);
        root.SetOID(db.GetRootOID());
        root.Restore(&db, false, false);
        persistSeconds += Seconds(start);

        state.PauseTiming();
        if (root.m_children[0] == nullptr || root.m_children[0]->m_nCount != 1)
            state.SkipWithError("tree not restored");
        plainSeconds += PlainSelect(plainPath);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * NODES);
    state.counters["x_plain"] = persistSeconds / plainSeconds;
}
BENCHMARK(BM_RestoreTree)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
} // namespace
