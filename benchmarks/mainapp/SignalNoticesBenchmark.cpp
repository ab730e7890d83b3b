// The main window following the notices of measured signals, as a run
// posts them (WM_SIGNAL_UPDATED to the main window, which checks that the
// test's list still holds the signal, moves it to its frequency and tells
// the list's views), with the graph and the signal list shown offscreen, so
// that both really paint. Measured as the processor time of the window's
// thread (notices, passes of the list view, paints; the writes of the
// signals' values, standing in for the run's worker, are on this thread
// too) against one rebuild of the list view with its paint (as Open does
// it).
//
// BM_NoticeBurst: a burst of notices, one for each of N signals whose
//   values the run wrote before, all posted before the window turns;
//   "rebuilds_worth" is the burst's time in rebuilds. Goal: at most 2 at
//   5,000 signals, sorted on frequency (the default settings), on the peak,
//   on QP, and with the top 100 by peak.
// BM_NoticeEach: the N signals measured one at a time in ascending
//   frequency, as a run measures them (new amplitudes, the frequency moved
//   by up to 2 kHz), the window left to follow and paint each notice before
//   the next; "notice_us" is one notice's share. Goal: a notice at 5,000
//   signals costs at most 1.3 times one at 1,000 ("notice_us" of the two
//   runs). Also with the amplitude markers on the graph, which the list
//   view draws again for every row after each notice.
//
// Signals: frequencies spread over 30 MHz to 1 GHz, a third of them in pairs
// 10 kHz apart, each with a 100 kHz uncertainty (duplicates at 20 %).

#include "lexicon/Lexicon.h"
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

// Lets the event loop turn until the view has followed every notice (and,
// unless told otherwise, drawn what a pass held back for a frame), then once
// more for the paints the pass asked for.
void Idle(bool bUntilDrawn = true)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    QApplication::processEvents();
    // The loop sleeps while it waits (for the end of a burst, or of a
    // frame), as the program's does, so that only work is counted.
    while ((View().bNoticesPending() || (bUntilDrawn && View().bDrawingHeld())) &&
           std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (View().bNoticesPending() || (bUntilDrawn && View().bDrawingHeld()))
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
// seconds. Showing the same rows again would only compare them.
double RebuildSeconds()
{
    return bench_signals::RebuildSeconds([] { View().AttachTest(nullptr); },
                                         [] { View().AttachTest(&Test()); }, *View().viewport());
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

// Arguments: the number of signals, the settings (see Arrange).
void BM_NoticeBurst(benchmark::State& state)
{
    const std::vector<CSignal*> signals =
        Arrange(static_cast<std::size_t>(state.range(0)), state.range(1));
    const double rebuild = RebuildSeconds();
    const unsigned long rebuildsBefore = View().nGetRebuildCount();
    const unsigned long passesBefore = View().nGetPassCount();
    std::mt19937 random(678);
    double seconds = 0.0;
    for (auto _ : state)
    {
        for (CSignal* signal : signals)
            Measure(signal, random, false);
        const double start = bench_signals::ThreadSeconds();
        for (CSignal* signal : signals)
            Notice(signal);
        Idle();
        seconds += bench_signals::ThreadSeconds() - start;
    }
    const auto bursts = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(View().Grid().GetRowCount());
    state.counters["rebuild_ms"] = rebuild * 1e3;
    state.counters["rebuilds_worth"] = seconds / bursts / rebuild;
    state.counters["rebuilds"] =
        static_cast<double>(View().nGetRebuildCount() - rebuildsBefore) / bursts;
    state.counters["passes"] = static_cast<double>(View().nGetPassCount() - passesBefore) / bursts;
}

// Arguments: the number of signals, the settings (see Arrange).
void BM_NoticeEach(benchmark::State& state)
{
    const std::vector<CSignal*> signals =
        Arrange(static_cast<std::size_t>(state.range(0)), state.range(1));
    std::mt19937 random(910);
    double seconds = 0.0;
    for (auto _ : state)
    {
        const double start = bench_signals::ThreadSeconds();
        for (CSignal* signal : signals)
        {
            Measure(signal, random, true);
            Notice(signal);
            Idle(false);
        }
        Idle();
        seconds += bench_signals::ThreadSeconds() - start;
    }
    const auto notices = static_cast<double>(state.iterations() * signals.size());
    state.counters["rows"] = static_cast<double>(View().Grid().GetRowCount());
    state.counters["notice_us"] = seconds / notices * 1e6;
}
} // namespace

BENCHMARK(BM_NoticeBurst)
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Args({5000, 2})
    ->Args({5000, 3})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoticeEach)
    ->Args({1000, 0})
    ->Args({5000, 0})
    ->Args({1000, 1})
    ->Args({5000, 1})
    ->Args({1000, 2})
    ->Args({5000, 2})
    ->Args({1000, 3})
    ->Args({5000, 3})
    ->Args({1000, 4})
    ->Args({5000, 4})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
