// The signal list view following a burst of its list's notices against one
// rebuild of the same rows: N signals updated one by one (a measurement of
// every row), N signals inserted one by one (an add-peaks step), and the
// rebuild of N rows (Open, applied settings), for N = 1,000 and 5,000.
// Goal: a burst costs at most twice a rebuild. The view runs offscreen; the
// burst's notices are taken as the run's worker sends them, and its one pass
// is the one the event loop runs next.
//
// A slow measurement of 5,000 listed signals: one signal measured at a time
// (new amplitudes, its frequency moved by up to 2 kHz, moved in the list
// and its notice sent as the run and the main window do), the window left
// idle until it has followed before the next. Shown with the default
// settings (rows sorted on frequency, the highest of each duplicate group)
// and sorted on the peak, descending. Goal: at most 10 rebuilds of the list
// over the whole measurement; the counters give the rebuilds and the passes.
//
// Signals: frequencies spread over 30 MHz to 1 GHz, a third of them in pairs
// 10 kHz apart, each with a 100 kHz uncertainty (duplicates at 20 %).

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "toolwell/AppAccess.h"
#include "toolwell/AppOptions.h"
#include "toolwell/Application.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <vector>

namespace
{
// The default test as the application's current test; nothing else.
class CBenchApplication : public IApplication
{
public:
    CString sGetAppName() const override { return "Z3107K"; }
    CSession* pGetSession() override { return m_pSession.get(); }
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

    std::unique_ptr<CSession> m_pSession;
    CAppOptions m_options;
    std::list<CSignal*> m_copyBuffer;
};

// The application, the offscreen platform and the language, once.
CBenchApplication& App()
{
    static CBenchApplication* app = []
    {
        static int argc = 1;
        static char name[] = "bench_signallist";
        static char* argv[] = {name, nullptr};
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        new QApplication(argc, argv);
        LexSetLanguage("ENU");
        auto* a = new CBenchApplication();
        SetApp(a);
        return a;
    }();
    return *app;
}

std::vector<CSignal*> MakeSignals(std::size_t n)
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> freq(30e6, 1e9);
    std::uniform_real_distribution<float> amp(-100.0f, -20.0f);
    std::vector<CSignal*> signals;
    signals.reserve(n);
    while (signals.size() < n)
    {
        const double f = freq(random);
        auto* signal = new CSignal(f, amp(random));
        signal->SetFreqUncertainty(100e3f);
        signals.push_back(signal);
        if (signals.size() % 3 == 0 && signals.size() < n)
        {
            auto* twin = new CSignal(f + 10e3, amp(random));
            twin->SetFreqUncertainty(100e3f);
            signals.push_back(twin);
        }
    }
    return signals;
}

// A fresh default test whose list holds n signals, shown by a view.
struct Scene
{
    explicit Scene(std::size_t n, bool bFill = true)
    {
        CBenchApplication& app = App();
        app.m_pSession.reset();
        app.m_pSession.reset(pCreateDefaultTestSetup());
        signals = MakeSignals(n);
        if (bFill)
            List().Insert(signals, nullptr);
        view = std::make_unique<CSignalListView>();
        view->resize(900, 600);
        view->AttachTest(app.m_pSession.get());
        view->show();
        QApplication::processEvents();
    }
    ~Scene()
    {
        view.reset();
        App().m_pSession.reset();
    }
    CSignalList& List() { return *App().m_pSession->pGetSignalList(); }

    std::vector<CSignal*> signals;
    std::unique_ptr<CSignalListView> view;
};

// The pass the event loop runs for the notices taken.
void RunPass(CSignalListView& view)
{
    view.FollowNotices();
    if (view.Grid().GetRowCount() == 0)
        std::abort();
}

// Lets the event loop turn until the view has followed every notice.
void Idle(CSignalListView& view)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (view.bNoticesPending() && std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (view.bNoticesPending())
        std::abort();
}

// Arguments: the number of signals; 1 to sort on the peak, descending.
void BM_MeasureOneByOne(benchmark::State& state)
{
    Scene scene(static_cast<std::size_t>(state.range(0)));
    if (state.range(1) != 0)
    {
        CListSettings settings;
        scene.view->GetSettings(settings);
        settings.SetSortOrder(COL_PEAK, COLSORT_DESCENDING);
        scene.view->SetSettings(settings);
    }
    std::mt19937 random(678);
    std::uniform_real_distribution<double> drift(-2e3, 2e3);
    std::uniform_real_distribution<float> amp(-100.0f, -20.0f);
    const unsigned long rebuildsBefore = scene.view->nGetRebuildCount();
    const unsigned long passesBefore = scene.view->nGetPassCount();
    for (auto _ : state)
    {
        for (CSignal* signal : scene.signals)
        {
            {
                std::unique_lock lock(*scene.List().pGetLock());
                signal->SetFreq(signal->dGetFreq() + drift(random));
                signal->SetPeakAmp(amp(random));
                signal->SetQPAmp(signal->fGetPeakAmp() - 3.0f);
                signal->SetAvgAmp(signal->fGetPeakAmp() - 6.0f);
            }
            scene.List().UpdateFrequency(signal);
            scene.List().Update(signal, nullptr);
            Idle(*scene.view);
        }
    }
    const auto notices = static_cast<double>(state.iterations() * scene.signals.size());
    state.counters["rows"] = static_cast<double>(scene.view->Grid().GetRowCount());
    state.counters["rebuilds"] =
        static_cast<double>(scene.view->nGetRebuildCount() - rebuildsBefore);
    state.counters["passes"] = static_cast<double>(scene.view->nGetPassCount() - passesBefore);
    state.counters["notices"] = notices;
}

void BM_Rebuild(benchmark::State& state)
{
    Scene scene(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        scene.view->AttachTest(App().m_pSession.get());
    state.counters["rows"] = static_cast<double>(scene.view->Grid().GetRowCount());
}

void BM_UpdateBurst(benchmark::State& state)
{
    Scene scene(static_cast<std::size_t>(state.range(0)));
    const unsigned long rebuildsBefore = scene.view->nGetRebuildCount();
    const unsigned long passesBefore = scene.view->nGetPassCount();
    for (auto _ : state)
    {
        for (CSignal* signal : scene.signals)
            scene.List().Update(signal, nullptr);
        RunPass(*scene.view);
    }
    const auto bursts = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(scene.view->Grid().GetRowCount());
    state.counters["rebuilds_per_burst"] =
        static_cast<double>(scene.view->nGetRebuildCount() - rebuildsBefore) / bursts;
    state.counters["passes_per_burst"] =
        static_cast<double>(scene.view->nGetPassCount() - passesBefore) / bursts;
}

void BM_InsertBurst(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>(n, false);
        state.ResumeTiming();
        for (CSignal* signal : scene->signals)
            scene->List().Insert(signal, nullptr);
        RunPass(*scene->view);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(BM_Rebuild)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateBurst)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertBurst)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureOneByOne)
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
