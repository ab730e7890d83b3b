// The signal list view following a burst of its list's notices against one
// rebuild of the same rows: N signals updated one by one (a measurement of
// every row), N signals inserted one by one (an add-peaks step), and the
// rebuild of N rows (Open, applied settings) with the paint of the window
// after it, for N = 1,000 and 5,000. Goal: a burst costs at most twice a
// rebuild. The view is shown offscreen, so it really paints; the burst's
// notices are taken as the run's worker sends them, and its one pass is the
// one the event loop runs next.
//
// A measurement of 1,000 and 5,000 listed signals: one signal measured at a
// time in ascending frequency, as the run measures them (new amplitudes, its
// frequency moved by up to 2 kHz, moved in the list and its notice sent as
// the run and the main window do), each notice followed and drawn before the
// next comes, right after the paint (the pass then waits out the rest of a
// frame, sleeping). The run's first SAMPLED_NOTICES signals are measured, as
// many as keep the benchmark short. Shown with the default settings (rows
// sorted on frequency, the highest of each duplicate group), with the top
// 100 by peak, sorted on the peak, descending, and sorted on the QP.
// Measured as the thread's processor time (passes, paints and the worker's
// writes, all on this thread) against one rebuild of the same list with its
// paint: "rebuilds_worth" is the whole measurement's time (a notice for
// every signal) in rebuilds, "notice_us" one notice's share, "painted_rows"
// the cells' area a notice paints again, in rows. Goals: at most 50
// rebuilds' worth at 5,000 signals in every one of these orders, and a
// notice at 5,000 signals at most 1.3 times one at 1,000.
//
// Against the bare toolkit (BM_DrawnAgainstBare): the same measurement of
// 5,000 listed signals, the worker taking 20 ms a signal, each notice handed
// to the window thread as a queued call (as the run's notices come) and
// drawn before the next, beside a bare QTableView over a plain table model
// of the same rows, cells and columns that finds the change of its rows
// itself, by the same rules, from plain containers
// (benchsupport/BareSignalTable.h): both sides do the same work in the time
// measured (the values written, the notice handed over, the list's and the
// table's change found and made, the paint), and a signal the view hides
// changes no row on either side. The two are measured notice by notice in
// turns (thread processor time), in rounds of BARE_NOTICES notices; "ratio"
// is the median of the rounds' ratios, "view_us" and "bare_us" the medians
// of a notice's share, for each order: 0 frequency (the default settings),
// 1 the peak, descending, 2 the top 100 by peak, 3 the QP. Goal: at most 1.3
// in every order. A round's ratio weighs the few notices that draw rows (a
// signal entering the top 100) against the many that draw none, and a paint
// costs the two sides differently; "quiet_ratio" is the median of the
// notices' own ratios over the notices that neither side drew anything for
// (finding and following the notice alone), "quiet_view_us" and
// "quiet_bare_us" the medians of their costs; "view_rows_drawn" and
// "bare_rows_drawn" what each drew for a notice, in rows, and "rows_agree"
// the share of rounds after which both showed the same rows. The main
// window's road is measured the same way in
// benchmarks/mainapp/SignalNoticesBenchmark.cpp.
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

#include "benchsupport/BareSignalTable.h"
#include "benchsupport/PaintCounter.h"
#include "benchsupport/SpreadSignals.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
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

// A fresh default test whose list holds n signals, shown by a view.
struct Scene
{
    explicit Scene(std::size_t n, bool bFill = true)
    {
        CBenchApplication& app = App();
        app.m_pSession.reset();
        app.m_pSession.reset(pCreateDefaultTestSetup());
        signals = bench_signals::SpreadSignals(n, -100.0f, -20.0f);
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

// Lets the event loop turn until the view has followed every notice, then
// draws what the pass changed.
void Idle(CSignalListView& view)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The loop sleeps while it waits (for the end of a burst, or of a
    // frame), as the program's does, so that only work is counted.
    while (view.bNoticesPending() && std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (view.bNoticesPending())
        std::abort();
    bench_signals::DrawPending();
}

// The first signals a measurement measures: as many as keep the benchmark
// within seconds.
constexpr std::size_t SAMPLED_NOTICES = 400;

// One rebuild of the view's rows as Open makes it (the view, emptied first
// and untimed, shows the test's signals anew) with its paint, in thread
// seconds. Showing the same rows again would only compare them.
double RebuildSeconds(Scene& scene)
{
    return bench_signals::RebuildSeconds(
        [&scene] { scene.view->AttachTest(nullptr); },
        [&scene] { scene.view->AttachTest(App().m_pSession.get()); }, *scene.view->viewport());
}

// The top N of the settings 2.
constexpr long TOP_N = 100;

// Shows the scene's rows with the settings: 0 the default, 1 sorted on the
// peak, descending, 2 the top TOP_N by peak, 3 sorted on the QP.
void ApplySettings(Scene& scene, long nSettings)
{
    if (nSettings == 0)
        return;
    CListSettings settings;
    scene.view->GetSettings(settings);
    if (nSettings == 1)
        settings.SetSortOrder(COL_PEAK, COLSORT_DESCENDING);
    else if (nSettings == 3)
        settings.SetSortOrder(COL_QP, COLSORT_ASCENDING);
    else
    {
        settings.m_nSignalFilterStyle = 3;
        settings.m_lTopN = TOP_N;
        settings.m_nDetector = DETECTOR_PEAK;
    }
    settings.m_bNoChange = false;
    scene.view->SetSettings(settings);
}

// Arguments: the number of signals; the settings (see ApplySettings).
void BM_MeasureOneByOne(benchmark::State& state)
{
    Scene scene(static_cast<std::size_t>(state.range(0)));
    ApplySettings(scene, state.range(1));
    std::mt19937 random(678);
    std::uniform_real_distribution<double> drift(-2e3, 2e3);
    std::uniform_real_distribution<float> amp(-100.0f, -20.0f);
    bench_signals::PaintCounter paints;
    scene.view->viewport()->installEventFilter(&paints);
    const double rebuild = RebuildSeconds(scene);
    const unsigned long rebuildsBefore = scene.view->nGetRebuildCount();
    const unsigned long passesBefore = scene.view->nGetPassCount();
    const unsigned long paintsBefore = paints.nPaints;
    const double areaBefore = paints.area;
    double seconds = 0.0;
    for (auto _ : state)
    {
        // The run measures its signals in ascending frequency.
        std::vector<CSignal*> byFrequency = scene.signals;
        {
            std::shared_lock lock(*scene.List().pGetLock());
            std::stable_sort(byFrequency.begin(), byFrequency.end(),
                             [](const CSignal* a, const CSignal* b)
                             { return a->dGetFreq() < b->dGetFreq(); });
        }
        byFrequency.resize(std::min(byFrequency.size(), SAMPLED_NOTICES));
        const double start = bench_signals::ThreadSeconds();
        for (CSignal* signal : byFrequency)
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
        seconds += bench_signals::ThreadSeconds() - start;
    }
    const auto notices =
        static_cast<double>(state.iterations() * std::min(scene.signals.size(), SAMPLED_NOTICES));
    state.counters["rows"] = static_cast<double>(scene.view->Grid().GetRowCount());
    state.counters["rebuild_ms"] = rebuild * 1e3;
    state.counters["notice_us"] = seconds / notices * 1e6;
    state.counters["rebuilds_worth"] =
        seconds / notices * static_cast<double>(scene.signals.size()) / rebuild;
    state.counters["paints"] = static_cast<double>(paints.nPaints - paintsBefore);
    // The cells' area a notice paints again, in rows of the view's width.
    const double row = static_cast<double>(scene.view->viewport()->width()) *
                       static_cast<double>(scene.view->rowHeight(0));
    state.counters["painted_rows"] = (paints.area - areaBefore) / notices / row;
    state.counters["rebuilds"] =
        static_cast<double>(scene.view->nGetRebuildCount() - rebuildsBefore);
    state.counters["passes"] = static_cast<double>(scene.view->nGetPassCount() - passesBefore);
    state.counters["notices"] = notices;
}

// Argument: the settings (see ApplySettings), at 5,000 signals.
void BM_DrawnAgainstBare(benchmark::State& state)
{
    constexpr std::size_t N = 5000;
    Scene scene(N);
    ApplySettings(scene, state.range(0));
    const COLUMN_NAMES sortColumn = state.range(0) == 1   ? COL_PEAK
                                    : state.range(0) == 3 ? COL_QP
                                                          : COL_FREQUENCY;
    bench_signals::DrawnAgainstBare(
        state, *scene.view, *scene.List().pGetLock(), scene.signals, sortColumn,
        state.range(0) == 1,
        [&scene](CSignal* signal)
        {
            // The notice handed to the window's thread, as the run's come.
            bool bDelivered = false;
            QMetaObject::invokeMethod(
                scene.view.get(),
                [&scene, signal, &bDelivered]
                {
                    scene.List().UpdateFrequency(signal);
                    scene.List().Update(signal, nullptr);
                    bDelivered = true;
                },
                Qt::QueuedConnection);
            bench_signals::TurnUntil([&] { return bDelivered && !scene.view->bNoticesPending(); });
        });
}

void BM_Rebuild(benchmark::State& state)
{
    Scene scene(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
    {
        scene.view->AttachTest(App().m_pSession.get());
        QApplication::processEvents();
    }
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
    ->Args({1000, 0})
    ->Args({5000, 0})
    ->Args({1000, 2})
    ->Args({5000, 2})
    ->Args({5000, 1})
    ->Args({5000, 3})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawnAgainstBare)
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
