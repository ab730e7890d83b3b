// The signal list at the size of a long test: inserting N signals (one by
// one, as the add-peaks step does, and as one vector), marking the duplicates
// of the whole list again, and selecting the top 100 and the highest of each
// group of duplicates for the list view. Each runs for N = 1,000 to 10,000
// (and 100,000), and Google Benchmark fits the growth: none of them is
// quadratic in N.
//
// Signals: frequencies spread over 30 MHz to 1 GHz, a third of them in pairs
// 10 kHz apart, each with a 100 kHz uncertainty (a 20 kHz window at 20 %).

#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "ordovan/UndoManager.h"
#include "support/ListSettings.h"
#include "toolwell/AppAccess.h"
#include "toolwell/AppOptions.h"
#include "toolwell/Application.h"

#include "benchsupport/SpreadSignals.h"

#include <benchmark/benchmark.h>

#include <list>
#include <random>
#include <type_traits>
#include <vector>

namespace
{
// The interface as a second base only while the test does not offer it
// itself.
struct CNoServices
{
};
using ServicesBase = std::conditional_t<std::is_base_of_v<ISessionServices, CSession>, CNoServices,
                                        ISessionServices>;

// A test that offers the percentage and an undo manager; nothing else.
class CBenchSession : public CSession, public ServicesBase
{
public:
    float fGetPercentFreqUncert() const override { return 20.0f; }
    CUndoManager* pGetUndoMgr() override { return &m_undo; }
    CLimitLine* pGetLimitLine(const CString&) const override { return nullptr; }
    void Insert(std::vector<CSignal*>&) override {}
    CCompositeTrace* Insert(CCompositeTrace* trace) override { return trace; }
    void GetCompositeTraceNames(std::vector<CString>&) override {}
    CTreeNode* pGetResourcesAndSetup() const override { return nullptr; }
    void SetAutoAddResources(bool) override {}

    CUndoManager m_undo;
};

class CBenchApplication : public IApplication
{
public:
    CString sGetAppName() const override { return "Z3107K"; }
    CSession* pGetSession() override { return &m_session; }
    CTreeNodePair* pGetTreeNodePair() override { return nullptr; }
    CAppOptions& GetOptions() override { return m_options; }
    std::list<CSignal*>& GetCopyBuffer() override { return m_copyBuffer; }
    CMessageTarget* pGetMainWnd() override { return nullptr; }
    CMessageTarget* pGetGraphView() override { return nullptr; }
    CMessageTarget* pGetListView() override { return nullptr; }
    bool bGetDebugMessages() const override { return false; }
    int nGetMetric() const override { return 0; }
    CPageRect GetPageMargins() const override { return {}; }
    void SetPageMargins(const CPageRect&) override {}
    CPageSize GetPaperSize() const override { return {}; }
    void SetPaperSize(const CPageSize&) override {}
    bool bRunPageSetupDialog(CPageSetupValues&) override { return false; }
    void SelectPageSetupPrinter() override {}

    CBenchSession m_session;
    CAppOptions m_options;
    std::list<CSignal*> m_copyBuffer;
};

// Installed for the whole program.
CBenchApplication& App()
{
    static CBenchApplication* app = []
    {
        auto* a = new CBenchApplication();
        SetApp(a);
        return a;
    }();
    return *app;
}

std::vector<CSignal*> MakeSignals(std::size_t n)
{
    return bench_signals::SpreadSignals(n, 0.0f, 80.0f);
}

void InsertOneByOne(benchmark::State& state)
{
    App();
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto list = std::make_unique<CSignalList>();
        std::vector<CSignal*> signals = MakeSignals(n);
        state.ResumeTiming();
        for (CSignal* signal : signals)
            list->Insert(signal, nullptr);
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void InsertVector(benchmark::State& state)
{
    App();
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto list = std::make_unique<CSignalList>();
        std::vector<CSignal*> signals = MakeSignals(n);
        state.ResumeTiming();
        list->Insert(signals, nullptr);
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// A filled list shared by the benchmarks that only read or re-mark it.
CSignalList& FilledList(std::size_t n)
{
    static std::size_t size = 0;
    static std::unique_ptr<CSignalList> list;
    if (size != n)
    {
        list = std::make_unique<CSignalList>();
        list->Insert(MakeSignals(n), nullptr);
        size = n;
    }
    return *list;
}

void RemarkDuplicates(benchmark::State& state)
{
    App();
    CSignalList& list = FilledList(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        list.UpdateDuplicateState(20.0f);
    state.SetComplexityN(state.range(0));
}

void SelectTop100(benchmark::State& state)
{
    App();
    CSignalList& list = FilledList(static_cast<std::size_t>(state.range(0)));
    CListSettings settings;
    settings.m_nSignalFilterStyle = 3;
    settings.m_lTopN = 100;
    for (auto _ : state)
    {
        std::vector<CSignal*> shown;
        list.GetSignalList(&settings, shown);
        benchmark::DoNotOptimize(shown.data());
        if (shown.size() != 100)
            state.SkipWithError("not 100 signals");
    }
    state.SetComplexityN(state.range(0));
}

void SelectHighestDuplicates(benchmark::State& state)
{
    App();
    CSignalList& list = FilledList(static_cast<std::size_t>(state.range(0)));
    CListSettings settings; // every signal, the highest of each duplicate group
    for (auto _ : state)
    {
        std::vector<CSignal*> shown;
        list.GetSignalList(&settings, shown);
        benchmark::DoNotOptimize(shown.data());
    }
    state.SetComplexityN(state.range(0));
}
} // namespace

BENCHMARK(InsertOneByOne)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(InsertVector)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RemarkDuplicates)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SelectTop100)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SelectHighestDuplicates)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
