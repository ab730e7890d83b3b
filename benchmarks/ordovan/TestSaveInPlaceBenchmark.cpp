// Save of a test into its own open file beside Save As of the same test into
// a new file, as the main program does them on its window thread, for tests
// of about 16, 128 and 512 MiB (the size made by composite traces of 26,863
// points), with the engine's write-ahead log and with its rollback journal
// (journal_mode=DELETE, synchronous=FULL, set on the connection here).
//
// Each round, on the calling thread, in this order:
// - in place, unchanged: the modified time set (as every Save does), the
//   test saved with release and force, its root recorded;
// - in place, one field changed: the same after one trace was renamed (its
//   row, with the trace's points, changes size);
// - Save As: a new file made, the identifiers cleared, the test saved whole,
//   the root recorded, the new file put in place, the old database closed.
//   The new file is the test's file for the next round, as after Save As in
//   the program.
// Reported: the wall-clock medians (ms_unchanged, ms_one_field, ms_save_as),
// the calling thread's processor time (cpu_*), and the ratios of the two
// Saves in place to Save As (x_unchanged, x_one_field). Goal: a Save in
// place costs no more than Save As (ratio at most 1).
// The test is saved in place as opened from its file (restored whole, its
// root held). Rounds: 5 at 16 MiB, 3 at 128 MiB, 1 at 512 MiB. The file is
// watched as the program watches it: a Save in place first asks whether the
// file changed outside, and the state each own commit leaves (and that Save
// As leaves) is taken; both are part of the times. The benchmark's time is
// that of the Save in place of the unchanged test.

#include "benchsupport/PlainDatabase.h"
#include "benchsupport/SweptTest.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "persist/DB.h"
#include "platform/OleDateTime.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr unsigned SAVE_TRACE_POINTS = 26863;
constexpr double SAVE_IN_PLACE_GOAL = 1.0;

enum class Journal
{
    WAL = 0,
    ROLLBACK = 1
};

std::unique_ptr<CSession> MakeTestOf(int traces)
{
    auto test = std::make_unique<CSession>(false);
    test->SetName("Benchmark test");
    test->SetTestName("Benchmark test");
    for (int t = 0; t < traces; ++t)
        test->Insert(swept::MakeTrace(t, SAVE_TRACE_POINTS));
    return test;
}

// The journal the test file is written with, on the database's connection.
void UseJournal(CDB& db, Journal journal)
{
    if (journal == Journal::ROLLBACK)
    {
        sqlite3_exec(db.GetConnection(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        sqlite3_exec(db.GetConnection(), "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    }
}

// Save As of the test into path, as the program does it: the new file goes
// on with the current file's identifiers, and once it is complete the
// current database is closed. Returns the new database.
std::unique_ptr<CDB> SaveTestAsNew(CSession& test, CDB* current, const std::string& path,
                                   Journal journal)
{
    auto db = std::make_unique<CDB>();
    test.SavingTest(true);
    if (current)
    {
        current->SetLastOID();
        db->SetRememberedLastOID(current->nGetRememberedLastOID());
    }
    db->Create(CString(path), true);
    UseJournal(*db, journal);
    test.ClearOIDs();
    test.Save(db.get(), true, true);
    db->SetRootOID(test.GetOID());
    db->FinishCreate();
    // The program watches the file it saved to from here on.
    db->WatchOutsideChanges();
    test.SavingTest(false);
    if (current)
        current->Close();
    return db;
}

// Save of the test into its open database, as the program does it.
void SaveTestInPlace(CSession& test, CDB& db)
{
    // The program first asks whether the file is still the one it wrote.
    if (db.bChangedOutside())
        std::abort();
    test.SavingTest(true);
    test.SetModifiedDateTime(COleDateTime::GetCurrentTime());
    test.Save(&db, true, true);
    db.SetRootOID(test.GetOID());
    test.SavingTest(false);
}

// Bytes of a test file of the given number of traces.
double FileBytesOf(int traces)
{
    plain::TempDir dir;
    const std::string path = dir.File("probe.tdb");
    auto test = MakeTestOf(traces);
    auto db = SaveTestAsNew(*test, nullptr, path, Journal::WAL);
    db->Close();
    return static_cast<double>(std::filesystem::file_size(path));
}

// The number of traces that make a test file of about mib MiB.
int TracesFor(double mib)
{
    static const double empty = FileBytesOf(0);
    static const double perTrace = (FileBytesOf(4) - empty) / 4;
    const double traces = (mib * 1024 * 1024 - empty) / perTrace;
    return traces < 1 ? 1 : static_cast<int>(traces + 0.5);
}

int RoundsFor(double mib)
{
    return mib <= 16 ? 5 : mib <= 128 ? 3 : 1;
}

void BM_TestSaveInPlace(benchmark::State& state)
{
    const double mib = static_cast<double>(state.range(0));
    const auto journal = static_cast<Journal>(state.range(1));
    const int traces = TracesFor(mib);
    const int rounds = RoundsFor(mib);
    plain::TempDir dir;
    const std::string files[2] = {dir.File("a.tdb"), dir.File("b.tdb")};
    int current = 0;
    SaveTestAsNew(*MakeTestOf(traces), nullptr, files[current], journal)->Close();
    // The test as the program opens it: restored from its file, which stays
    // open with the test's root held.
    auto db = std::make_unique<CDB>();
    std::unique_ptr<CSession> test = swept::OpenTest(*db, files[current]);
    test->SetDirty(false, true);
    UseJournal(*db, journal);
    db->WatchOutsideChanges();
    CCompositeTrace* renamed = test->pGetCompositeTrace("Trace 1");
    if (!renamed || !test->IsLocked(db.get()))
    {
        state.SkipWithError("test not opened");
        return;
    }

    for (auto _ : state)
    {
        std::vector<double> unchanged, oneField, saveAs, cpuUnchanged, cpuOneField, cpuSaveAs;
        auto timed = [](std::vector<double>& wall, std::vector<double>& cpu,
                        const std::function<void()>& work)
        {
            plain::t_cpuSeconds = 0;
            wall.push_back(plain::Seconds(work));
            cpu.push_back(plain::t_cpuSeconds);
        };
        for (int round = 0; round < rounds; ++round)
        {
            timed(unchanged, cpuUnchanged, [&] { SaveTestInPlace(*test, *db); });
            renamed->SetName(round % 2 ? "Trace 1" : "Trace 1 (renamed)");
            timed(oneField, cpuOneField, [&] { SaveTestInPlace(*test, *db); });
            const int next = 1 - current;
            plain::Remove(files[next]);
            timed(saveAs, cpuSaveAs,
                  [&] { db = SaveTestAsNew(*test, db.get(), files[next], journal); });
            UseJournal(*db, journal);
            plain::Remove(files[current]);
            current = next;
        }
        const double inPlace = plain::Median(unchanged);
        const double changed = plain::Median(oneField);
        const double whole = plain::Median(saveAs);
        state.SetIterationTime(inPlace);
        state.counters["ms_unchanged"] = inPlace * 1e3;
        state.counters["ms_one_field"] = changed * 1e3;
        state.counters["ms_save_as"] = whole * 1e3;
        state.counters["cpu_ms_unchanged"] = plain::Median(cpuUnchanged) * 1e3;
        state.counters["cpu_ms_one_field"] = plain::Median(cpuOneField) * 1e3;
        state.counters["cpu_ms_save_as"] = plain::Median(cpuSaveAs) * 1e3;
        state.counters["x_unchanged"] = inPlace / whole;
        state.counters["x_one_field"] = changed / whole;
        state.counters["goal"] = SAVE_IN_PLACE_GOAL;
        char label[160];
        std::snprintf(label, sizeof label, "%s, %d traces: in place %.2fx / %.2fx Save As: %s",
                      journal == Journal::WAL ? "WAL" : "rollback journal", traces, inPlace / whole,
                      changed / whole,
                      inPlace <= whole * SAVE_IN_PLACE_GOAL && changed <= whole * SAVE_IN_PLACE_GOAL
                          ? "met"
                          : "NOT met");
        state.SetLabel(label);
    }
    state.counters["MiB"] =
        static_cast<double>(std::filesystem::file_size(files[current])) / (1024.0 * 1024.0);
    db->Close();
}
} // namespace

// Arguments: the test's size in MiB, the journal (0 write-ahead log, 1 rollback).
BENCHMARK(BM_TestSaveInPlace)
    ->ArgNames({"MiB", "journal"})
    ->ArgsProduct({{16, 128, 512}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
