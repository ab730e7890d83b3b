#pragma once
// The baseline of the object store's benchmarks: the same database file read
// and written with plain SQLite, as a program would that knows its rows.
//
// PlainImage::Read takes a file's schema (every table and index as its
// CREATE text) and its rows, in rowid order. PlainImage::Write makes a new
// file with that schema (WAL, synchronous NORMAL, as the object store opens
// its files) and inserts the rows in one transaction through one prepared
// statement a table. ReadAll reads every column of every row of every table
// of a file into memory (texts and blobs copied). Write and ReadAll open and
// close the file themselves, as the object store's save and reopen do.
//
// Measuring: Compare runs both sides of a comparison one after the other,
// warm (one untimed round first), five times, and gives the median of each
// side, wall-clock and processor time; Report puts the ratio and its goal into the benchmark's
// counters and label ("1.42x plain, goal at most 1.5x: met").

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <variant>
#include <vector>

namespace plain
{
using Value =
    std::variant<std::monostate, std::int64_t, double, std::string, std::vector<unsigned char>>;
using Row = std::vector<Value>;

struct Table
{
    std::string name;
    std::string create;
    std::vector<std::string> indexes; // CREATE INDEX texts
    int columns = 0;
    std::vector<Row> rows;
};

inline void Check(sqlite3* db, int rc, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

inline sqlite3* Open(const std::string& path, bool create)
{
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK)
    {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path);
    }
    Check(db, sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), "wal");
    Check(db, sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr), "sync");
    return db;
}

inline std::string Quote(const std::string& name)
{
    std::string q = "\"";
    for (char c : name)
    {
        q += c;
        if (c == '"')
            q += '"';
    }
    return q + "\"";
}

inline Value ColumnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i))
    {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(st, i);
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, i);
    case SQLITE_TEXT:
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                           static_cast<size_t>(sqlite3_column_bytes(st, i)));
    case SQLITE_BLOB:
    {
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st, i));
        return std::vector<unsigned char>(p, p + sqlite3_column_bytes(st, i));
    }
    default:
        return std::monostate();
    }
}

inline void BindValue(sqlite3_stmt* st, int i, const Value& v)
{
    if (const auto* n = std::get_if<std::int64_t>(&v))
        sqlite3_bind_int64(st, i, *n);
    else if (const auto* d = std::get_if<double>(&v))
        sqlite3_bind_double(st, i, *d);
    else if (const auto* s = std::get_if<std::string>(&v))
        sqlite3_bind_text(st, i, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
    else if (const auto* b = std::get_if<std::vector<unsigned char>>(&v))
        sqlite3_bind_blob(st, i, b->data(), static_cast<int>(b->size()), SQLITE_STATIC);
    else
        sqlite3_bind_null(st, i);
}

// Every row of a table into memory, every column copied.
inline void ReadRows(sqlite3* db, Table& table)
{
    sqlite3_stmt* st = nullptr;
    Check(db,
          sqlite3_prepare_v2(db, ("SELECT * FROM " + Quote(table.name)).c_str(), -1, &st, nullptr),
          "select");
    table.columns = sqlite3_column_count(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
    {
        Row row;
        row.reserve(static_cast<size_t>(table.columns));
        for (int i = 0; i < table.columns; ++i)
            row.push_back(ColumnValue(st, i));
        table.rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    Check(db, rc, "step");
}

// The tables of an open file with their indexes (no rows).
inline std::vector<Table> Schema(sqlite3* db)
{
    std::vector<Table> tables;
    sqlite3_stmt* st = nullptr;
    Check(db,
          sqlite3_prepare_v2(db,
                             "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE sql IS "
                             "NOT NULL ORDER BY rowid",
                             -1, &st, nullptr),
          "schema");
    while (sqlite3_step(st) == SQLITE_ROW)
    {
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const std::string owner = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        if (type == "table")
            tables.push_back(Table{name, sql, {}, 0, {}});
        else if (type == "index")
            for (Table& t : tables)
                if (t.name == owner)
                    t.indexes.push_back(sql);
    }
    sqlite3_finalize(st);
    return tables;
}

// Every table of a file, with its rows.
struct Image
{
    std::vector<Table> tables;

    static Image Read(const std::string& path)
    {
        sqlite3* db = Open(path, false);
        Image image;
        image.tables = Schema(db);
        for (Table& t : image.tables)
            ReadRows(db, t);
        sqlite3_close(db);
        return image;
    }

    std::size_t nRows() const
    {
        std::size_t n = 0;
        for (const Table& t : tables)
            n += t.rows.size();
        return n;
    }

    // A new file at path with the schema and the rows: one transaction, one
    // prepared insert a table.
    void Write(const std::string& path) const
    {
        sqlite3* db = Open(path, true);
        Check(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), "begin");
        for (const Table& t : tables)
        {
            Check(db, sqlite3_exec(db, t.create.c_str(), nullptr, nullptr, nullptr), "create");
            for (const std::string& index : t.indexes)
                Check(db, sqlite3_exec(db, index.c_str(), nullptr, nullptr, nullptr), "index");
            if (t.rows.empty())
                continue;
            std::string sql = "INSERT INTO " + Quote(t.name) + " VALUES (";
            for (int i = 0; i < t.columns; ++i)
                sql += i ? ",?" : "?";
            sql += ")";
            sqlite3_stmt* st = nullptr;
            Check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), "insert");
            for (const Row& row : t.rows)
            {
                for (int i = 0; i < t.columns; ++i)
                    BindValue(st, i + 1, row[static_cast<size_t>(i)]);
                Check(db, sqlite3_step(st), "step");
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
        }
        Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
        sqlite3_close(db);
    }
};

// Reads every row of every table of the file into tables (freed by the
// caller, outside the measured time); the number of rows read.
inline std::size_t ReadAll(const std::string& path, std::vector<Table>& tables)
{
    sqlite3* db = Open(path, false);
    tables = Schema(db);
    std::size_t n = 0;
    for (Table& t : tables)
    {
        ReadRows(db, t);
        n += t.rows.size();
    }
    sqlite3_close(db);
    return n;
}

// Removes a database file and its journal files.
inline void Remove(const std::string& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal", ".lck"})
        std::remove((path + suffix).c_str());
}

// A temporary folder, removed with everything in it.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "emi-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        m_dir = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(m_dir); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string File(const std::string& name) const { return (m_dir / name).string(); }

private:
    std::filesystem::path m_dir;
};

// Processor seconds of the Seconds regions run since Compare last cleared
// it (the calling thread's).
inline thread_local double t_cpuSeconds = 0;

inline double CpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Wall-clock seconds of work; its processor seconds are added to
// t_cpuSeconds.
inline double Seconds(const std::function<void()>& work)
{
    const double cpu = CpuNow();
    const auto start = std::chrono::steady_clock::now();
    work();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t_cpuSeconds += CpuNow() - cpu;
    return wall;
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Median seconds of the measured side and of the baseline, wall-clock and
// processor time.
struct Medians
{
    double measured = 0;
    double baseline = 0;
    double measuredCpu = 0;
    double baselineCpu = 0;
    double Ratio() const { return baseline > 0 ? measured / baseline : 0; }
    double CpuRatio() const { return baselineCpu > 0 ? measuredCpu / baselineCpu : 0; }
};

constexpr int ROUNDS = 5;

// One warm-up round, then ROUNDS timed rounds of the measured side and the
// baseline, one after the other. Each side does its untimed preparation and
// clean-up itself and returns the seconds of its timed part (Seconds).
inline Medians Compare(const std::function<double()>& measured,
                       const std::function<double()>& baseline)
{
    std::vector<double> a, b, ca, cb;
    for (int round = 0; round <= ROUNDS; ++round)
    {
        t_cpuSeconds = 0;
        const double ta = measured();
        const double cpuA = t_cpuSeconds;
        t_cpuSeconds = 0;
        const double tb = baseline();
        const double cpuB = t_cpuSeconds;
        if (round == 0)
            continue; // warm-up
        a.push_back(ta);
        b.push_back(tb);
        ca.push_back(cpuA);
        cb.push_back(cpuB);
    }
    return Medians{Median(a), Median(b), Median(ca), Median(cb)};
}

// Counters "x_<baseline>" (the ratio of the wall-clock medians), "cpu_x"
// (the ratio of the processor-time medians, which other programs running at
// the same time disturb less) and "goal" (the highest ratio allowed), the
// medians in milliseconds, and a label that says whether the goal is met
// (judged by the wall-clock ratio).
inline void Report(benchmark::State& state, const Medians& m, const char* baseline, double goal)
{
    state.counters[std::string("x_") + baseline] = m.Ratio();
    state.counters["cpu_x"] = m.CpuRatio();
    state.counters["goal"] = goal;
    state.counters["ms"] = m.measured * 1e3;
    state.counters[std::string("ms_") + baseline] = m.baseline * 1e3;
    char label[160];
    std::snprintf(label, sizeof label, "%.2fx %s (processor time %.2fx), goal at most %.1fx: %s",
                  m.Ratio(), baseline, m.CpuRatio(), goal, m.Ratio() <= goal ? "met" : "NOT met");
    state.SetLabel(label);
}
} // namespace plain
