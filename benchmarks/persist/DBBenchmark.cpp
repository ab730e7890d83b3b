// Identifier allocation, and rows written through the recordset layer beside
// the same rows written by a plain loop over one prepared SQLite statement.
// Rows are written in transactions of ROWS_PER_TRANSACTION rows in both. The
// check of a watched file for outside changes, by the file's size.

#include "persist/DB.h"
#include "persist/DBMethodGuard.h"
#include "persist/Recordset.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Times three persistence paths on temporary files: handing out new identifiers, alone and grouped
// into outermost operations; inserting rows through a CRecordset beside a loop over one prepared
// SQLite statement on the same table; and asking a watched database whether its file changed from
// outside. Each database lives in a TempFile directory that is deleted with it. Inserts are
// committed in batches of ROWS_PER_TRANSACTION, with a final commit for the partial batch the loop
// leaves.
constexpr int ROWS_PER_TRANSACTION = 1000;

class TempFile
{
public:
    explicit TempFile(const char* name)
    {
        // mkdtemp replaces the trailing XXXXXX of this writable buffer in place, so each benchmark
        // gets its own new directory under the system temp path.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "persistdb-bench-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
        m_path = (m_dir / name).string();
    }
    // remove_all deletes the directory together with the database file created inside it.
    ~TempFile() { std::filesystem::remove_all(m_dir); }
    CString Path() const { return CString(m_path); }

private:
    std::filesystem::path m_dir;
    std::string m_path;
};

const char* const CREATE_TABLE = "CREATE TABLE \"CThing\" (\"OID\" CURRENCY_INT NOT NULL, \"Name\" "
                                 "MEMO_TEXT, \"Count\" LONG_INT)";

void BM_GetNewOID(benchmark::State& state)
{
    TempFile file("oid.tdb");
    CDB db;
    db.Create(file.Path(), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(db.GetNewOID(12));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetNewOID);

// As a save asks for identifiers: inside one outermost operation.
void BM_GetNewOIDInsideOperation(benchmark::State& state)
{
    TempFile file("oid-nested.tdb");
    CDB db;
    db.Create(file.Path(), false);
    int inOperation = 0;
    auto guard = std::make_unique<CDBMethodGuard>(&db, "Save");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(db.GetNewOID(12));
        // Every ROWS_PER_TRANSACTION identifiers the operation is exited and its guard replaced,
        // so each outermost operation spans 1,000 requests; the last, partial one is closed the
        // same way after the loop.
        if (++inOperation == ROWS_PER_TRANSACTION)
        {
            db.MethodExit();
            guard.reset();
            guard = std::make_unique<CDBMethodGuard>(&db, "Save");
            inOperation = 0;
        }
    }
    db.MethodExit();
    guard.reset();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetNewOIDInsideOperation);

void BM_RecordsetInsert(benchmark::State& state)
{
    TempFile file("rs.tdb");
    CDB db;
    db.Create(file.Path(), false);
    db.Execute(CREATE_TABLE);
    auto rs = std::make_unique<CRecordset>(&db);
    rs->Open(CRecordset::dbOpenTable, "CThing");
    const COleVariant name("a trace name of usual length");
    // Both insert benchmarks start at this value and add 10,000,000 per row, so their OID columns
    // receive the same sequence.
    std::int64_t oid = -9223372036830120000;
    int inTransaction = 0;
    db.BeginTrans();
    for (auto _ : state)
    {
        rs->AddNew();
        rs->SetFieldValue(0, COleVariant::Currency(oid += 10000000));
        rs->SetFieldValue(1, name);
        rs->SetFieldValue(2, COleVariant(static_cast<int>(inTransaction)));
        rs->Update();
        if (++inTransaction == ROWS_PER_TRANSACTION)
        {
            // After each commit a new recordset replaces the old one with timing paused, so only
            // the inserts and commits are measured. Its query selects no rows (WHERE 0), so it
            // opens empty and serves only for AddNew.
            db.CommitTrans();
            // A fresh recordset, as the persistence code opens one per object.
            state.PauseTiming();
            rs = std::make_unique<CRecordset>(&db);
            rs->Open(CRecordset::dbOpenDynaset, "SELECT * FROM \"CThing\" WHERE 0");
            state.ResumeTiming();
            db.BeginTrans();
            inTransaction = 0;
        }
    }
    // Commits the rows of the last, partial batch.
    db.CommitTrans();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordsetInsert);

void BM_PlainPreparedInsert(benchmark::State& state)
{
    TempFile file("plain.db");
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.Path().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The plain side sets write-ahead logging and NORMAL sync explicitly, then creates the same
    // CThing table the recordset side uses.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, CREATE_TABLE, nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO \"CThing\" (\"OID\", \"Name\", \"Count\") VALUES (?, ?, ?)",
                       -1, &insert, nullptr);
    const std::string name = "a trace name of usual length";
    std::int64_t oid = -9223372036830120000;
    int inTransaction = 0;
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (auto _ : state)
    {
        sqlite3_bind_int64(insert, 1, oid += 10000000);
        // SQLITE_TRANSIENT makes SQLite copy the text when binding, so the buffer need not outlive
        // the statement's use.
        sqlite3_bind_text(insert, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, inTransaction);
        if (sqlite3_step(insert) != SQLITE_DONE)
            state.SkipWithError("insert failed");
        // The statement must be reset before it can be stepped again; all three parameters are
        // bound afresh each row.
        sqlite3_reset(insert);
        if (++inTransaction == ROWS_PER_TRANSACTION)
        {
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            inTransaction = 0;
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainPreparedInsert);

// What a watched test file costs a plain save and its closing: the whole
// file read and hashed, for files of 1, 16 and 64 MiB.
void BM_ChangedOutsideCheck(benchmark::State& state)
{
    TempFile file("watched.tdb");
    CFileOwnership dbOwn;
    CDB db;
    db.Create(file.Path(), false);
    db.Execute("CREATE TABLE \"Blocks\" (\"Data\" LONGBINARY_BLOB)");
    // One 1 MiB block is inserted range(0) times, so the file holds about 1, 16 or 64 MiB of data
    // plus SQLite's own pages.
    const std::vector<char> block(1 << 20, 'x');
    for (std::int64_t i = 0; i < state.range(0); ++i)
        db.Execute("INSERT INTO \"Blocks\" VALUES (?)", {},
                   {CDBBlock{1, block.data(), block.size()}});
    // Watching starts only after every block is written, so the file as it now stands is what
    // later checks compare against; any check reporting a change skips the run.
    db.WatchOutsideChanges(dbOwn);
    for (auto _ : state)
        if (db.bChangedOutside())
            state.SkipWithError("the file counts as changed");
    // Throughput uses the file's real size on disk, not range(0) MiB.
    state.SetBytesProcessed(
        state.iterations() *
        static_cast<std::int64_t>(std::filesystem::file_size(file.Path().str())));
}
BENCHMARK(BM_ChangedOutsideCheck)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
} // namespace
