// The main window following the notices of measured signals, as a run
// posts them (WM_SIGNAL_UPDATED to the main window, which checks that the
// test's list still holds the signal, moves it to its frequency and tells
// the list's views), with the graph and the signal list shown offscreen, so
// that both really paint. Measured as the processor time of the window's
// thread (notices, passes of the list view, paints; the writes of the
// signals' values, standing in for the run's worker, are on this thread
// too) against one rebuild of the list view with its paint (as Open does
// it). Times that are compared are taken in turns, one of each kind in
// every iteration, so that a machine running slower for a while (other
// work, a shared host) slows both alike, and compared by the least of each
// kind, as the rebuild always was (what the machine adds only ever makes a
// time longer); the ratio of the means is given beside it.
//
// BM_NoticeBurst: a burst of notices, one for each of N signals whose
//   values the run wrote before, all posted before the window turns, and
//   after it one rebuild of the list as the burst left it;
//   "rebuilds_worth" is a burst's time in rebuilds. Goal: at most 2 at
//   5,000 signals, sorted on frequency (the default settings), on the peak,
//   on QP, and with the top 100 by peak.
// BM_NoticeDrawn: a measurement of a list of 5,000 signals one at a time in
//   ascending frequency, as a run measures them (new amplitudes, the
//   frequency moved by up to 2 kHz), each notice followed and drawn by the
//   window before the next comes: either the worker takes 20 ms a signal
//   (the next notice 20 ms after the last; the window sleeps meanwhile), or
//   the next notice comes right after the paint of the last (the window's
//   pass then waits out the rest of a frame). The run's first
//   SAMPLED_NOTICES signals are measured, as many as keep the benchmark
//   short (a page of rows is turned as often as in the whole run); a notice's
//   share is their mean, and "rebuilds_worth" the whole measurement's time
//   (5,000 such notices) in rebuilds. "painted_rows" is the list's area a
//   notice paints, in rows of the list's width; "graph_paints" how often a
//   notice made the graph draw. Goal: at most 50 rebuilds' worth sorted on
//   frequency, on the peak, on QP, and with the top 100.
// BM_NoticeGrowth: the same measurement, the next notice right after the
//   paint, of a list of 1,000 and then of one of 5,000, in turns;
//   "notice_us_1000" and "notice_us_5000" are one notice's share, "growth"
//   their ratio. Goal: at most 1.3, also with the amplitude markers on.
// BM_Markers: with the amplitude markers on against without, in turns, at
//   5,000 signals: a new view of the list (as Open shows it, the graph's
//   markers drawn with it) and a notice drawn. Goal: at most 3 times each.
// BM_DrawnAgainstBare: the measurement of 5,000 signals, the worker taking
//   20 ms a signal, each notice posted to the main window and drawn before
//   the next, beside a bare QTableView that finds and makes the same change
//   of its rows itself (benchsupport/BareSignalTable.h: what both sides do
//   in the time measured, and the counters), notice by notice in turns, for
//   the orders 0 to 3 of Arrange. Goal: at most 1.3 in every order, as the
//   list view's own benchmark measures it (benchmarks/vistal_signallist).
//
// The bursts and the growth give "_mean", the same ratio of the means.
//
// Signals: frequencies spread over 30 MHz to 1 GHz, a third of them in pairs
// 10 kHz apart, each with a 100 kHz uncertainty (duplicates at 20 %).

#include "graphkit/PlotWidget.h"
#include "lexicon/Lexicon.h"
#include "mainapp/EMCOutlookCtrl.h"
#include "mainapp/GraphListView.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/ShellSteps.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/Messages.h"
#include "support/ListSettings.h"
#include "toolwell/ui/QtMessagePump.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/signallist/SignalListView.h"

#include "benchsupport/BareSignalTable.h"
#include "benchsupport/PaintCounter.h"
#include "benchsupport/SpreadSignals.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
// The program's start-up without its two questions (the receiver wizard,
// the setup of a new test): the default test stays attached.
class QuietSteps : public CShellSteps
{
public:
    bool bRunSetupWizard(CMainAppApp&) override { return false; }
    bool bNewTestFromSetup(CMainAppApp&, bool) override { return false; }
};

// A fresh temporary folder, removed when the program ends.
std::filesystem::path FreshFolder()
{
    struct Made
    {
        std::vector<std::filesystem::path> folders;
        ~Made()
        {
            for (const std::filesystem::path& folder : folders)
            {
                std::error_code ignored; // what cannot be removed stays in the temporary folder
                std::filesystem::remove_all(folder, ignored);
            }
        }
    };
    static Made made;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "bench_notices_XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    made.folders.emplace_back(pattern);
    return pattern;
}

// The application offscreen, its profile and library in temporary folders,
// the main window shown with the graph and the signal list; once.
CMainAppApp& App()
{
    static CMainAppApp* app = []
    {
        static int argc = 1;
        static char name[] = "bench_notices";
        static char* argv[] = {name, nullptr};
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ::setenv("XDG_CONFIG_HOME", FreshFolder().c_str(), 1);
        std::filesystem::current_path(FreshFolder());
        new QApplication(argc, argv);
        // Posted messages are delivered from Qt's event loop, as in the program.
        qt_message_pump::Install();
        CGraphListView::SetListPaneMaker([](QWidget* pParent)
                                         { return new CSignalListView(pParent); });
        static QuietSteps steps;
        auto* a = new CMainAppApp(&steps);
        if (!a->InitInstance())
            std::abort();
        CMainFrame& frame = *a->pGetMainFrame();
        frame.resize(1280, 1000);
        frame.show();
        frame.SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
        // The outlook bar slides to the folder, drawn on each tick: the
        // window is measured once it has come to rest.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        QApplication::processEvents();
        while (frame.pGetOutlookBar()->bIsSliding() && std::chrono::steady_clock::now() < end)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
        return a;
    }();
    return *app;
}

CMainFrame& Frame()
{
    return *App().pGetMainFrame();
}
CSession& Test()
{
    return *App().pGetSession();
}
CSignalList& List()
{
    return *Test().pGetSignalList();
}
CSignalListView& View()
{
    return *dynamic_cast<CSignalListView*>(Frame().pGetGraphListView()->pGetListPane());
}

CCompositeTraceView& Graph()
{
    return *Frame().pGetGraphListView()->pGetGraphView();
}

// Lets the event loop turn until the view has followed every notice, then
// draws what the pass changed (the window's pending paints).
void Idle()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    QApplication::processEvents();
    // The loop sleeps while it waits (for the end of a burst, or of a
    // frame), as the program's does, so that only work is counted.
    while (View().bNoticesPending() && std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (View().bNoticesPending())
        std::abort();
    bench_signals::DrawPending();
}

// The test's list emptied and filled with n signals, shown with the
// settings: 0 the default (sorted on frequency), 1 sorted on the peak and
// 2 on QP, descending, 3 the top 100 by peak, 4 the default with the
// amplitude markers on the graph. The signals in ascending
// frequency.
std::vector<CSignal*> Arrange(std::size_t n, long nSettings)
{
    std::vector<CSignal*> old;
    List().GetSignalList(nullptr, old);
    List().Delete(old, nullptr);
    std::vector<CSignal*> signals = bench_signals::SpreadSignals(n, -100.0f, -20.0f);
    List().Insert(signals, nullptr);
    // The test's own settings as the program started, once.
    static const CListSettings defaults = []
    {
        CListSettings own;
        View().GetSettings(own);
        return own;
    }();
    CListSettings settings = defaults;
    if (nSettings == 1)
        settings.SetSortOrder(COL_PEAK, COLSORT_DESCENDING);
    else if (nSettings == 2)
        settings.SetSortOrder(COL_QP, COLSORT_DESCENDING);
    else if (nSettings == 3)
    {
        settings.m_nSignalFilterStyle = 3;
        settings.m_lTopN = 100;
        settings.m_nDetector = DETECTOR_PEAK;
    }
    else if (nSettings == 4)
        settings.m_bAmpMarkers = true;

    settings.m_bNoChange = false;
    View().SetSettings(settings);
    Idle();
    std::stable_sort(signals.begin(), signals.end(),
                     [](const CSignal* a, const CSignal* b)
                     { return a->dGetFreq() < b->dGetFreq(); });
    return signals;
}

// One rebuild of the view's rows as Open makes it (the view, emptied first
// and untimed, shows the test's signals anew) with its paint, in thread
// seconds, the least of nTries. Showing the same rows again would only
// compare them.
double RebuildSeconds(int nTries)
{
    return bench_signals::RebuildSeconds([] { View().AttachTest(nullptr); },
                                         [] { View().AttachTest(&Test()); }, *View().viewport(),
                                         nTries);
}

// The run's measurement of one signal: its values written under the
// test's lock.
void Measure(CSignal* signal, std::mt19937& random, bool bMove)
{
    std::uniform_real_distribution<double> drift(-2e3, 2e3);
    std::uniform_real_distribution<float> amp(-100.0f, -20.0f);
    std::unique_lock lock(*List().pGetLock());
    if (bMove)
        signal->SetFreq(signal->dGetFreq() + drift(random));
    signal->SetPeakAmp(amp(random));
    signal->SetQPAmp(signal->fGetPeakAmp() - 3.0f);
    signal->SetAvgAmp(signal->fGetPeakAmp() - 6.0f);
}

void Notice(CSignal* signal)
{
    Frame().PostMessage(WM_SIGNAL_UPDATED, 0, reinterpret_cast<LPARAM>(signal));
}

// Times of one kind: the least and the sum.
struct Times
{
    double least = std::numeric_limits<double>::infinity();
    double sum = 0.0;
    int n = 0;
    void Add(double seconds)
    {
        least = std::min(least, seconds);
        sum += seconds;
        ++n;
    }
    double Mean() const { return sum / n; }
};

// Arguments: the number of signals, the settings (see Arrange).
void BM_NoticeBurst(benchmark::State& state)
{
    const std::vector<CSignal*> signals =
        Arrange(static_cast<std::size_t>(state.range(0)), state.range(1));
    const unsigned long rebuildsBefore = View().nGetRebuildCount();
    const unsigned long passesBefore = View().nGetPassCount();
    std::mt19937 random(678);
    Times bursts;
    Times rebuilds;
    for (auto _ : state)
    {
        for (CSignal* signal : signals)
            Measure(signal, random, false);
        const double start = bench_signals::ThreadSeconds();
        for (CSignal* signal : signals)
            Notice(signal);
        Idle();
        bursts.Add(bench_signals::ThreadSeconds() - start);
        // The list as the burst left it, every detector's value written.
        rebuilds.Add(RebuildSeconds(1));
    }
    state.counters["rows"] = static_cast<double>(View().Grid().GetRowCount());
    state.counters["rebuild_ms"] = rebuilds.least * 1e3;
    state.counters["rebuilds_worth"] = bursts.least / rebuilds.least;
    state.counters["rebuilds_worth_mean"] = bursts.Mean() / rebuilds.Mean();
    // The view's own count: each burst is one whole derivation, each
    // rebuild compared with another.
    const auto nBursts = static_cast<double>(state.iterations());
    state.counters["rebuilds"] =
        static_cast<double>(View().nGetRebuildCount() - rebuildsBefore) / nBursts - 1.0;
    state.counters["passes"] = static_cast<double>(View().nGetPassCount() - passesBefore) / nBursts;
}

// The first signals a drawn measurement measures: as many as keep a
// benchmark within seconds.
constexpr std::size_t SAMPLED_NOTICES = 400;

// How the next notice comes: 20 ms after the last (the worker's time for a
// signal), or right after the window drew the last.
enum class Dwell
{
    Worker20ms,
    AfterPaint
};

// What a drawn measurement cost: one notice's share in thread seconds, the
// list's area painted and the graph's paints, each a notice's share.
struct Drawn
{
    double seconds = 0.0;
    double area = 0.0;
    double graphPaints = 0.0;
};

// The measurement of the first nNotices of n signals (in ascending
// frequency), each notice followed and drawn before the next comes.
Drawn MeasureDrawn(std::size_t n, long nSettings, Dwell dwell, std::size_t nNotices,
                   std::mt19937& random)
{
    const std::vector<CSignal*> signals = Arrange(n, nSettings);
    nNotices = std::min(nNotices, signals.size());
    bench_signals::PaintCounter list;
    bench_signals::PaintCounter graph;
    View().viewport()->installEventFilter(&list);
    Graph().GetMainGraph().pGetWindow()->installEventFilter(&graph);
    double seconds = 0.0;
    for (std::size_t i = 0; i < nNotices; ++i)
    {
        const auto posted = std::chrono::steady_clock::now();
        const double start = bench_signals::ThreadSeconds();
        Measure(signals[i], random, true);
        Notice(signals[i]);
        Idle();
        seconds += bench_signals::ThreadSeconds() - start;
        // The worker measures the next signal meanwhile; the window sleeps.
        if (dwell == Dwell::Worker20ms)
            std::this_thread::sleep_until(posted + std::chrono::milliseconds(20));
    }
    View().viewport()->removeEventFilter(&list);
    Graph().GetMainGraph().pGetWindow()->removeEventFilter(&graph);
    const auto count = static_cast<double>(nNotices);
    return Drawn{seconds / count, list.area / count, static_cast<double>(graph.nPaints) / count};
}

// The list's area in rows of its width.
double Rows(double area)
{
    const double row =
        static_cast<double>(View().viewport()->width()) * static_cast<double>(View().rowHeight(0));
    return row > 0.0 ? area / row : 0.0;
}

// Arguments: the settings (see Arrange), the dwell (0: the worker's 20 ms,
// 1: right after the paint).
void BM_NoticeDrawn(benchmark::State& state)
{
    constexpr std::size_t N = 5000;
    const Dwell dwell = state.range(1) == 0 ? Dwell::Worker20ms : Dwell::AfterPaint;
    std::mt19937 random(910);
    Drawn drawn;
    for (auto _ : state)
        drawn = MeasureDrawn(N, state.range(0), dwell, SAMPLED_NOTICES, random);
    const double rebuild = RebuildSeconds(3);
    state.counters["notice_us"] = drawn.seconds * 1e6;
    state.counters["rebuild_ms"] = rebuild * 1e3;
    state.counters["rebuilds_worth"] = drawn.seconds * static_cast<double>(N) / rebuild;
    state.counters["painted_rows"] = Rows(drawn.area);
    state.counters["graph_paints"] = drawn.graphPaints;
}

// Argument: the settings (see Arrange).
void BM_NoticeGrowth(benchmark::State& state)
{
    std::mt19937 random(910);
    Times small;
    Times large;
    for (auto _ : state)
    {
        small.Add(
            MeasureDrawn(1000, state.range(0), Dwell::AfterPaint, SAMPLED_NOTICES, random).seconds);
        large.Add(
            MeasureDrawn(5000, state.range(0), Dwell::AfterPaint, SAMPLED_NOTICES, random).seconds);
    }
    state.counters["notice_us_1000"] = small.least * 1e6;
    state.counters["notice_us_5000"] = large.least * 1e6;
    state.counters["growth"] = large.least / small.least;
    state.counters["growth_mean"] = large.Mean() / small.Mean();
}

// The amplitude markers on (settings 4) against off (0), at 5,000 signals.
void BM_Markers(benchmark::State& state)
{
    constexpr std::size_t N = 5000;
    std::mt19937 random(910);
    Times views[2];
    Times notices[2];
    unsigned long refreshes = 0;
    for (auto _ : state)
        for (int markers = 0; markers < 2; ++markers)
        {
            const long nSettings = markers ? 4 : 0;
            notices[markers].Add(
                MeasureDrawn(N, nSettings, Dwell::AfterPaint, SAMPLED_NOTICES, random).seconds);
            const unsigned long before = Graph().nGetMarkerRefreshCount();
            views[markers].Add(RebuildSeconds(1));
            if (markers)
                refreshes = Graph().nGetMarkerRefreshCount() - before;
        }
    state.counters["view_ms"] = views[0].least * 1e3;
    state.counters["view_ms_markers"] = views[1].least * 1e3;
    state.counters["view_ratio"] = views[1].least / views[0].least;
    state.counters["notice_us"] = notices[0].least * 1e6;
    state.counters["notice_us_markers"] = notices[1].least * 1e6;
    state.counters["notice_ratio"] = notices[1].least / notices[0].least;
    // The graph's whole drawings of markers for the last new view.
    state.counters["marker_refreshes"] = static_cast<double>(refreshes);
}

// Argument: the settings (see Arrange), at 5,000 signals.
void BM_DrawnAgainstBare(benchmark::State& state)
{
    constexpr std::size_t N = 5000;
    const std::vector<CSignal*> signals = Arrange(N, state.range(0));
    // The top 100 are sorted on frequency, as the default settings sort.
    const COLUMN_NAMES sortColumn = state.range(0) == 1   ? COL_PEAK
                                    : state.range(0) == 2 ? COL_QP
                                                          : COL_FREQUENCY;
    bench_signals::DrawnAgainstBare(state, View(), *List().pGetLock(), signals, sortColumn,
                                    state.range(0) == 1 || state.range(0) == 2,
                                    [](CSignal* signal)
                                    {
                                        Notice(signal);
                                        Idle();
                                    });
}
} // namespace

BENCHMARK(BM_NoticeBurst)
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Args({5000, 2})
    ->Args({5000, 3})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoticeDrawn)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoticeGrowth)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Markers)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawnAgainstBare)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
