// Saving and reopening a test file as the application does, beside plain
// SQLite writing and reading the very same file. The test holds 10 composite
// traces of 26,863 points and 1,000 or 10,000 signals.
//
// Save: the test saved into a new file (cleared identifiers, release and
// force, the root recorded); the baseline makes a new file with the same
// schema and indexes and inserts the same rows in one transaction through
// prepared statements. Reopen: the file opened and the test restored with
// its root locked; the baseline reads every row of every table with every
// column copied into memory. Both sides open and close the file in their
// measured time; medians of five warm runs.
// Goals: save at most 1.5x, reopen at most 2x plain SQLite.

#include "benchsupport/PlainDatabase.h"
#include "benchsupport/SweptTest.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "persist/DB.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int TRACES = 10;
constexpr unsigned TRACE_POINTS = 26863;
constexpr double SAVE_GOAL = 1.5;
constexpr double REOPEN_GOAL = 2.0;

std::vector<CSignal*> MakeSignals(std::size_t n)
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> freq(30e6, 1e9);
    std::uniform_real_distribution<float> amp(0.0f, 80.0f);
    std::vector<CSignal*> signals;
    signals.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        auto* signal = new CSignal(freq(random), amp(random));
        signal->SetQPAmp(signal->fGetPeakAmp() - 3.0f);
        signal->SetAvgAmp(signal->fGetPeakAmp() - 9.0f);
        signal->SetFreqUncertainty(100e3f);
        signal->SetRBW(120e3f);
        signal->SetTraceName(CString::Formatted("Trace %d", static_cast<int>(i % TRACES) + 1));
        signals.push_back(signal);
    }
    return signals;
}

std::unique_ptr<CSession> MakeTest(std::size_t signals)
{
    auto test = std::make_unique<CSession>(false);
    test->SetName("Benchmark test");
    test->SetTestName("Benchmark test");
    for (int t = 0; t < TRACES; ++t)
        test->Insert(swept::MakeTrace(t, TRACE_POINTS));
    std::vector<CSignal*> list = MakeSignals(signals);
    test->Insert(list);
    return test;
}

// Saves the test into a new file as Save As does.
void SaveTestAs(CSession& test, const std::string& path)
{
    CDB db;
    db.Create(CString(path), true);
    test.SavingTest(true);
    test.ClearOIDs();
    test.Save(&db, true, true);
    db.SetRootOID(test.GetOID());
    db.FinishCreate();
    test.SavingTest(false);
    db.Close();
}

// Everything was read: the signals, and every trace in memory with its points.
bool bComplete(CSession& test, CDB& db, std::size_t signals)
{
    if (!test.IsLocked(&db) || !test.pGetSignalList() || test.pGetSignalList()->size() != signals)
        return false;
    std::vector<CString> names;
    test.GetCompositeTraceNames(names);
    if (names.size() != TRACES)
        return false;
    for (const CString& name : names)
    {
        CCompositeTrace* trace = test.pGetCompositeTrace(name);
        if (!trace || trace->nGetTotalPoints() != TRACE_POINTS)
            return false;
    }
    return true;
}

void BM_TestSave(benchmark::State& state)
{
    const auto signals = static_cast<std::size_t>(state.range(0));
    plain::TempDir dir;
    const std::string saved = dir.File("test.tdb");
    auto test = MakeTest(signals);
    SaveTestAs(*test, saved);
    const plain::Image image = plain::Image::Read(saved);
    for (auto _ : state)
    {
        const plain::Medians m = plain::Compare(
            [&]
            {
                const std::string path = dir.File("save.tdb");
                const double seconds = plain::Seconds([&] { SaveTestAs(*test, path); });
                plain::Remove(path);
                return seconds;
            },
            [&]
            {
                const std::string path = dir.File("plain.db");
                const double seconds = plain::Seconds([&] { image.Write(path); });
                plain::Remove(path);
                return seconds;
            });
        state.SetIterationTime(m.measured);
        plain::Report(state, m, "plain", SAVE_GOAL);
    }
    state.counters["rows"] = static_cast<double>(image.nRows());
}

void BM_TestReopen(benchmark::State& state)
{
    const auto signals = static_cast<std::size_t>(state.range(0));
    plain::TempDir dir;
    const std::string path = dir.File("test.tdb");
    SaveTestAs(*MakeTest(signals), path);
    for (auto _ : state)
    {
        const plain::Medians m = plain::Compare(
            [&]
            {
                CDB db;
                std::unique_ptr<CSession> test;
                double seconds = plain::Seconds([&] { test = swept::OpenTest(db, path); });
                if (!test || !bComplete(*test, db, signals))
                    state.SkipWithError("test not reopened");
                seconds += plain::Seconds([&] { db.Close(); });
                return seconds;
            },
            [&]
            {
                std::vector<plain::Table> tables;
                return plain::Seconds([&] { plain::ReadAll(path, tables); });
            });
        state.SetIterationTime(m.measured);
        plain::Report(state, m, "plain", REOPEN_GOAL);
    }
}
} // namespace

BENCHMARK(BM_TestSave)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(BM_TestReopen)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
