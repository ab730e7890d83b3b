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
// BM_NoticeGrowth: the signals of a list of 1,000 and then of one of 5,000
//   measured one at a time in ascending frequency, as a run measures them
//   (new amplitudes, the frequency moved by up to 2 kHz), the window left
//   to follow and paint each notice before the next; "notice_us_1000" and
//   "notice_us_5000" are one notice's share, "growth" their ratio. Goal: at
//   most 1.3. Also with the amplitude markers on the graph.
//
// Both give "_mean", the same ratio of the means.
//
// Signals: frequencies spread over 30 MHz to 1 GHz, a third of them in pairs
// 10 kHz apart, each with a 100 kHz uncertainty (duplicates at 20 %).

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
#include "vistal/ui/signallist/SignalListView.h"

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

// Lets the event loop turn until the view has followed every notice (the
// pass waits out a frame after a paint), then once more for the paints the
// pass asked for.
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
    QApplication::processEvents();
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

// One notice's share, in thread seconds, of the measurement of n signals
// one at a time.
double NoticeSeconds(std::size_t n, long nSettings, std::mt19937& random)
{
    const std::vector<CSignal*> signals = Arrange(n, nSettings);
    const double start = bench_signals::ThreadSeconds();
    for (CSignal* signal : signals)
    {
        Measure(signal, random, true);
        Notice(signal);
        Idle();
    }
    Idle();
    return (bench_signals::ThreadSeconds() - start) / static_cast<double>(n);
}

// Argument: the settings (see Arrange).
void BM_NoticeGrowth(benchmark::State& state)
{
    std::mt19937 random(910);
    Times small;
    Times large;
    for (auto _ : state)
    {
        small.Add(NoticeSeconds(1000, state.range(0), random));
        large.Add(NoticeSeconds(5000, state.range(0), random));
    }
    state.counters["notice_us_1000"] = small.least * 1e6;
    state.counters["notice_us_5000"] = large.least * 1e6;
    state.counters["growth"] = large.least / small.least;
    state.counters["growth_mean"] = large.Mean() / small.Mean();
}
} // namespace

BENCHMARK(BM_NoticeBurst)
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Args({5000, 2})
    ->Args({5000, 3})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoticeGrowth)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
// With the amplitude markers (a notice draws every shown row's marker).
BENCHMARK(BM_NoticeGrowth)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);
