// The saves of a test file as the main program makes them on its window
// thread (CTestFile), for tests of about 16, 128 and 512 MiB (the size made
// by composite traces of 26,863 points): the file in the rollback journal,
// watched as the program's own.
//
// Each round, on the calling thread, in this order:
// - in place, unchanged: the check whether the file changed outside, the
//   modified time set (as every Save does), the test written in one
//   operation;
// - in place, one field changed: the same after one trace was renamed (its
//   row, with the trace's points, changes size);
// - the check after a touch: the file's times set anew by another program,
//   then the check whether the file changed outside (which must find it
//   unchanged);
// - Save As: the whole test written into a new file put in place of a path
//   that holds none; the new file is the test's file for the next round;
// - a durable copy of the same file (dd conv=fsync), the yardstick of Save
//   As;
// - the engine's own floor for the same file, each into a new file that is
//   written as Save As writes its new file (no journal on disk, nothing
//   synced on the way) and then synced once (fsync, as dd's): VACUUM INTO,
//   and the backup API (the source copied in one step).
// Reported: the wall-clock medians (ms_unchanged, ms_one_field, ms_touch,
// ms_save_as, ms_copy, ms_vacuum, ms_backup), the calling thread's
// processor time of the saves and of the engine's copies (cpu_*), and the
// ratios x_unchanged and x_one_field (a Save in place to Save As; goal at
// most 0.6), x_vacuum and x_backup (Save As to the engine's copies; goal at
// most 1.2) and x_copy (Save As to the durable copy; goal at most 2, judged
// at 16 MiB); the check after a touch has the goal of 10 ms. Every round
// runs each of them once, in this order, so that a slower spell of a busy
// machine falls on all of them alike. Rounds: 11 at 16 MiB, 7 at 128 MiB,
// 5 at 512 MiB. The benchmark's time is that of the Save in place of the
// unchanged test.

#include "benchsupport/PlainDatabase.h"
#include "benchsupport/SweptTest.h"
#include "mainapp/ReaderWait.h"
#include "mainapp/TestFile.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "persist/DB.h"
#include "persist/Exception.h"
#include "platform/OleDateTime.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr unsigned SAVE_TRACE_POINTS = 26863;
constexpr double IN_PLACE_GOAL = 0.6;
constexpr double COPY_GOAL = 2.0;
constexpr double COPY_GOAL_UP_TO_MIB = 16;
constexpr double FLOOR_GOAL = 1.2;
constexpr double TOUCH_GOAL_MS = 10.0;

std::unique_ptr<CSession> MakeTestOf(int traces)
{
    auto test = std::make_unique<CSession>(false);
    test->SetName("Benchmark test");
    test->SetTestName("Benchmark test");
    for (int t = 0; t < traces; ++t)
        test->Insert(swept::MakeTrace(t, SAVE_TRACE_POINTS));
    return test;
}

// Save As of the test into path, as the program makes it.
std::unique_ptr<CTestFile> SaveTestAs(CSession& test, std::unique_ptr<CTestFile>& current,
                                      const std::string& path)
{
    test.SavingTest(true);
    std::unique_ptr<CException> failure;
    std::unique_ptr<CTestFile> file = CTestFile::SaveWhole(
        current, test, CString(path), [&](CDB& db) { CTestFile::WriteTest(test, db); }, failure);
    test.SavingTest(false);
    if (!file)
        std::abort();
    return file;
}

// Save of the test into its open file, as the program makes it.
void SaveTestInPlace(CSession& test, CTestFile& file, const std::string& path)
{
    // The program first asks whether the file is still the one it wrote.
    if (file.bChangedOutside())
        std::abort();
    test.SavingTest(true);
    test.SetModifiedDateTime(COleDateTime::GetCurrentTime());
    CReaderWait wait(nullptr, CString(path));
    std::unique_ptr<CException> failure;
    if (file.eSaveInPlace([&](CDB& db) { CTestFile::WriteTest(test, db); }, wait, failure) !=
        CTestFile::IN_PLACE::SAVED)
        std::abort();
    test.SavingTest(false);
}

// Another program sets the file's times anew; the program's check.
void CheckAfterTouch(CTestFile& file, const std::string& path)
{
    if (::utimensat(AT_FDCWD, path.c_str(), nullptr, 0) != 0)
        std::abort();
    if (file.bChangedOutside())
        std::abort();
}

void DurableCopy(const std::string& from, const std::string& to)
{
    const std::string command = "dd if='" + from + "' of='" + to + "' bs=1M conv=fsync status=none";
    if (std::system(command.c_str()) != 0)
        std::abort();
}

void SyncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
}

// A connection that syncs nothing and keeps its journal in memory.
sqlite3* OpenPlain(const std::string& path, int flags)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
        std::abort();
    return db;
}

// The engine's whole copy of a file into a new one, synced.
void VacuumInto(const std::string& from, const std::string& to)
{
    sqlite3* db = OpenPlain(from, SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &st, nullptr) != SQLITE_OK ||
        sqlite3_bind_text(st, 1, to.c_str(), -1, SQLITE_TRANSIENT) != SQLITE_OK ||
        sqlite3_step(st) != SQLITE_DONE)
        std::abort();
    sqlite3_finalize(st);
    sqlite3_close(db);
    SyncFile(to);
}

// The engine's page copy of a file (the backup API, one step) into a new
// one, synced.
void BackupInto(const std::string& from, const std::string& to)
{
    sqlite3* source = OpenPlain(from, SQLITE_OPEN_READONLY);
    sqlite3* target = OpenPlain(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup || sqlite3_backup_step(backup, -1) != SQLITE_DONE ||
        sqlite3_backup_finish(backup) != SQLITE_OK)
        std::abort();
    sqlite3_close(target);
    sqlite3_close(source);
    SyncFile(to);
}

// Bytes of a test file of the given number of traces.
double FileBytesOf(int traces)
{
    plain::TempDir dir;
    const std::string path = dir.File("probe.tdb");
    auto test = MakeTestOf(traces);
    std::unique_ptr<CTestFile> none;
    SaveTestAs(*test, none, path).reset();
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
    return mib <= 16 ? 11 : mib <= 128 ? 7 : 5;
}

void BM_TestFileSave(benchmark::State& state)
{
    const double mib = static_cast<double>(state.range(0));
    const int traces = TracesFor(mib);
    const int rounds = RoundsFor(mib);
    plain::TempDir dir;
    const std::string files[2] = {dir.File("a.tdb"), dir.File("b.tdb")};
    const std::string copy = dir.File("copy.tdb");
    const std::string vacuumed = dir.File("vacuumed.tdb");
    const std::string backedUp = dir.File("backed-up.tdb");
    int current = 0;
    {
        std::unique_ptr<CTestFile> none;
        SaveTestAs(*MakeTestOf(traces), none, files[current]).reset();
    }
    // The test as the program opens it: restored from its file, which stays
    // open with the test's root held.
    std::unique_ptr<CTestFile> file = CTestFile::Open(CString(files[current]));
    std::unique_ptr<CSession> test = std::make_unique<CSession>(false);
    test->SetInMemory(false);
    test->SetOID(file->GetDB().GetRootOID());
    test->Restore(&file->GetDB(), true, false);
    test->SetDirty(false, true);
    file->TakeAsOwn();
    CCompositeTrace* renamed = test->pGetCompositeTrace("Trace 1");
    if (!renamed || !test->IsLocked(&file->GetDB()))
    {
        state.SkipWithError("test not opened");
        return;
    }

    for (auto _ : state)
    {
        std::vector<double> unchanged, oneField, touch, saveAs, durable, vacuum, backup;
        std::vector<double> cpuUnchanged, cpuOneField, cpuSaveAs, cpuVacuum, cpuBackup;
        auto timed = [](std::vector<double>& wall, std::vector<double>* cpu,
                        const std::function<void()>& work)
        {
            plain::t_cpuSeconds = 0;
            wall.push_back(plain::Seconds(work));
            if (cpu)
                cpu->push_back(plain::t_cpuSeconds);
        };
        for (int round = 0; round < rounds; ++round)
        {
            timed(unchanged, &cpuUnchanged, [&] { SaveTestInPlace(*test, *file, files[current]); });
            renamed->SetName(round % 2 ? "Trace 1" : "Trace 1 (renamed)");
            timed(oneField, &cpuOneField, [&] { SaveTestInPlace(*test, *file, files[current]); });
            timed(touch, nullptr, [&] { CheckAfterTouch(*file, files[current]); });
            const int next = 1 - current;
            plain::Remove(files[next]);
            timed(saveAs, &cpuSaveAs, [&] { file = SaveTestAs(*test, file, files[next]); });
            plain::Remove(copy);
            timed(durable, nullptr, [&] { DurableCopy(files[next], copy); });
            plain::Remove(vacuumed);
            timed(vacuum, &cpuVacuum, [&] { VacuumInto(files[next], vacuumed); });
            plain::Remove(backedUp);
            timed(backup, &cpuBackup, [&] { BackupInto(files[next], backedUp); });
            plain::Remove(files[current]);
            current = next;
        }
        const double inPlace = plain::Median(unchanged);
        const double changed = plain::Median(oneField);
        const double touched = plain::Median(touch);
        const double whole = plain::Median(saveAs);
        const double copied = plain::Median(durable);
        const double vacuumMs = plain::Median(vacuum);
        const double backupMs = plain::Median(backup);
        state.SetIterationTime(inPlace);
        state.counters["ms_unchanged"] = inPlace * 1e3;
        state.counters["ms_one_field"] = changed * 1e3;
        state.counters["ms_touch"] = touched * 1e3;
        state.counters["ms_save_as"] = whole * 1e3;
        state.counters["ms_copy"] = copied * 1e3;
        state.counters["ms_vacuum"] = vacuumMs * 1e3;
        state.counters["ms_backup"] = backupMs * 1e3;
        state.counters["cpu_ms_unchanged"] = plain::Median(cpuUnchanged) * 1e3;
        state.counters["cpu_ms_one_field"] = plain::Median(cpuOneField) * 1e3;
        state.counters["cpu_ms_save_as"] = plain::Median(cpuSaveAs) * 1e3;
        state.counters["cpu_ms_vacuum"] = plain::Median(cpuVacuum) * 1e3;
        state.counters["cpu_ms_backup"] = plain::Median(cpuBackup) * 1e3;
        state.counters["x_unchanged"] = inPlace / whole;
        state.counters["x_one_field"] = changed / whole;
        state.counters["x_copy"] = whole / copied;
        state.counters["x_vacuum"] = whole / vacuumMs;
        state.counters["x_backup"] = whole / backupMs;
        const bool copyJudged = mib <= COPY_GOAL_UP_TO_MIB;
        const bool met = inPlace <= whole * IN_PLACE_GOAL && changed <= whole * IN_PLACE_GOAL &&
                         (!copyJudged || whole <= copied * COPY_GOAL) &&
                         whole <= vacuumMs * FLOOR_GOAL && whole <= backupMs * FLOOR_GOAL &&
                         touched * 1e3 <= TOUCH_GOAL_MS;
        char label[300];
        std::snprintf(label, sizeof label,
                      "%d traces: in place %.2fx / %.2fx Save As; Save As %.2fx VACUUM INTO, "
                      "%.2fx backup, %.2fx a durable copy; touch check %.2f ms: %s",
                      traces, inPlace / whole, changed / whole, whole / vacuumMs, whole / backupMs,
                      whole / copied, touched * 1e3, met ? "met" : "NOT met");
        state.SetLabel(label);
    }
    state.counters["MiB"] =
        static_cast<double>(std::filesystem::file_size(files[current])) / (1024.0 * 1024.0);
    test.reset();
    file.reset();
}
} // namespace

// Argument: the test's size in MiB.
BENCHMARK(BM_TestFileSave)
    ->ArgNames({"MiB"})
    ->Args({16})
    ->Args({128})
    ->Args({512})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
