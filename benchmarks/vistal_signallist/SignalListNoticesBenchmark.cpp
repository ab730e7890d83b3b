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
// of the same rows, cells and columns doing the same change: the measured
// row's cells set anew from the signal's values, the row moved to its place
// in the order with the rows between redrawn (under the top N, whose
// members a plain vector of every signal by peak gives, a signal that
// enters takes the row of the one that leaves), brought into view and
// drawn by the toolkit's own item delegate. Both are given the same
// measurement of each signal. The two are
// measured notice by notice in turns (thread processor time), in rounds of
// BARE_NOTICES notices; "ratio" is the median of the rounds' ratios,
// "view_us" and "bare_us" the medians of a notice's share, for each order:
// 0 frequency (the default settings), 1 the peak, descending, 2 the top 100
// by peak, 3 the QP. Goal: at most 1.5 in every order. A round's ratio
// weighs the few notices that draw rows (a signal entering the top 100)
// against the many that draw none, and a paint costs the two sides
// differently; "quiet_ratio" is the median of the notices' own ratios over
// the notices that neither side drew anything for (following the notice
// alone), "quiet_view_us" and "quiet_bare_us" the medians of their costs.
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

#include "benchsupport/PaintCounter.h"
#include "benchsupport/SpreadSignals.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMetaObject>
#include <QPaintEvent>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <thread>
#include <unordered_map>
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

// A signal's measured values, as the run writes them.
struct Measured
{
    double freq = 0.0;
    float peak = 0.0f;
    float qp = 0.0f;
    float avg = 0.0f;
};

// The run's measurement of a signal: new amplitudes, its frequency moved by
// up to 2 kHz.
Measured Measurement(double freq, std::mt19937& random)
{
    std::uniform_real_distribution<double> drift(-2e3, 2e3);
    std::uniform_real_distribution<float> amp(-100.0f, -20.0f);
    Measured m;
    m.freq = freq + drift(random);
    m.peak = amp(random);
    m.qp = m.peak - 3.0f;
    m.avg = m.peak - 6.0f;
    return m;
}

// The bare toolkit's table: a plain model of rows of texts over the values
// of the signals, each row with the signal it shows and its sort value.
class BareModel : public QAbstractTableModel
{
public:
    struct Row
    {
        const CSignal* signal = nullptr;
        double key = 0.0;
        std::vector<QString> cells;
    };
    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(headers.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return rows[static_cast<std::size_t>(index.row())]
            .cells[static_cast<std::size_t>(index.column())];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return headers[static_cast<std::size_t>(section)];
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // The values of the rows from first to last changed.
    void Changed(std::size_t first, std::size_t last)
    {
        Q_EMIT dataChanged(index(static_cast<int>(first), 0),
                           index(static_cast<int>(last), static_cast<int>(headers.size()) - 1));
    }

    std::vector<QString> headers;
    std::vector<Row> rows;
};

// A bare QTableView showing the rows the list view shows, with the same
// columns, widths and font, over the signals' values kept in a plain map:
// what the toolkit does for a measured signal, without the program's own
// bookkeeping. A row that moves takes the values of the rows between its
// old and new place along, so that only those are drawn again; under the
// top N the signals are kept in a plain vector by amplitude, and a signal
// that enters takes the row of the one that leaves.
class BareTable
{
public:
    BareTable(CSignalListView& view, const std::vector<CSignal*>& signals, long nSettings)
        : m_bTopN(nSettings == 2), m_bDescending(nSettings == 1)
    {
        CListSettings settings;
        view.GetSettings(settings);
        const CGridModel& grid = view.Grid();
        for (const COLUMN_NAMES column : settings.GetColumnNames())
            m_columns.push_back(column);
        m_sortColumn = nSettings == 1 ? COL_PEAK : nSettings == 3 ? COL_QP : COL_FREQUENCY;
        for (int c = 0; c < grid.columnCount(QModelIndex()); ++c)
        {
            m_model.headers.push_back(
                grid.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            // The texts of the columns a measurement leaves alone.
            m_fixed.push_back(grid.rowCount(QModelIndex()) > 0
                                  ? grid.data(grid.index(0, c), Qt::DisplayRole).toString()
                                  : QString());
        }
        for (const CSignal* signal : signals)
            m_values[signal] = Measured{signal->dGetFreq(), signal->fGetPeakAmp(),
                                        signal->fGetQPAmp(), signal->fGetAvgAmp()};
        // The rows: those the view shows, or the top N of every signal.
        std::vector<const CSignal*> shown;
        if (m_bTopN)
        {
            m_ranked.assign(signals.begin(), signals.end());
            std::stable_sort(m_ranked.begin(), m_ranked.end(),
                             [this](const CSignal* a, const CSignal* b)
                             { return m_values.at(a).peak > m_values.at(b).peak; });
            shown.assign(m_ranked.begin(),
                         m_ranked.begin() + static_cast<std::ptrdiff_t>(
                                                std::min<std::size_t>(TOP_N, m_ranked.size())));
        }
        else
            for (unsigned long row = 1; row <= grid.GetRowCount(); ++row)
                shown.push_back(static_cast<const CSignal*>(grid.GetItemDataPtr(row)));
        for (const CSignal* signal : shown)
            m_model.rows.push_back(RowOf(signal));
        std::stable_sort(m_model.rows.begin(), m_model.rows.end(),
                         [this](const BareModel::Row& a, const BareModel::Row& b)
                         { return bBefore(a.key, b.key); });
        m_view.setModel(&m_model);
        m_view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_view.verticalHeader()->setDefaultSectionSize(view.rowHeight(0));
        m_view.setFont(view.font());
        for (int c = 0; c < grid.columnCount(QModelIndex()); ++c)
            m_view.setColumnWidth(c, view.columnWidth(c));
        m_view.resize(view.size());
        m_view.show();
        QApplication::processEvents();
    }
    QWidget& Viewport() { return *m_view.viewport(); }

    // The run's worker: the signal's values written under the lock.
    void Measure(const CSignal* signal, const Measured& values, std::shared_mutex& lock)
    {
        std::unique_lock hold(lock);
        m_values[signal] = values;
    }
    // The notice of a measured signal: its row set anew and moved to its
    // place, brought into view when out of it.
    void Follow(const CSignal* signal, std::shared_mutex& lock)
    {
        // The values are read under the lock.
        std::shared_lock hold(lock);
        const CSignal* leaving = signal;
        const CSignal* entering = signal;
        if (m_bTopN)
        {
            const auto old = std::find(m_ranked.begin(), m_ranked.end(), signal);
            const auto from = static_cast<std::size_t>(old - m_ranked.begin());
            m_ranked.erase(old);
            const float peak = m_values.at(signal).peak;
            const auto place = std::upper_bound(m_ranked.begin(), m_ranked.end(), peak,
                                                [this](float p, const CSignal* other)
                                                { return p > m_values.at(other).peak; });
            const auto to = static_cast<std::size_t>(place - m_ranked.begin());
            m_ranked.insert(place, signal);
            const std::size_t n = m_model.rows.size();
            if (from >= n && to >= n)
                return;
            if (to >= n)
                entering = m_ranked[n - 1];
            else if (from >= n)
                leaving = m_ranked[n];
        }
        // The leaving row out, the entering one in at its place: the rows
        // between move by one.
        std::vector<BareModel::Row>& rows = m_model.rows;
        const auto out =
            std::find_if(rows.begin(), rows.end(),
                         [leaving](const BareModel::Row& row) { return row.signal == leaving; });
        const auto first = static_cast<std::size_t>(out - rows.begin());
        rows.erase(out);
        BareModel::Row row = RowOf(entering);
        const auto in = std::upper_bound(rows.begin(), rows.end(), row.key,
                                         [this](double key, const BareModel::Row& other)
                                         { return bBefore(key, other.key); });
        const auto last = static_cast<std::size_t>(in - rows.begin());
        rows.insert(in, std::move(row));
        m_model.Changed(std::min(first, last), std::max(first, last));
        if (entering != signal)
            return;
        const QModelIndex at = m_model.index(static_cast<int>(last), 0);
        const QRect rect = m_view.visualRect(at);
        if (!m_view.viewport()->rect().contains(rect))
            m_view.scrollTo(at, rect.bottom() >= m_view.viewport()->height()
                                    ? QAbstractItemView::PositionAtTop
                                : rect.top() < 0 ? QAbstractItemView::PositionAtBottom
                                                 : QAbstractItemView::EnsureVisible);
    }

private:
    double KeyOf(const Measured& values) const
    {
        return m_sortColumn == COL_FREQUENCY ? values.freq
               : m_sortColumn == COL_QP      ? values.qp
                                             : values.peak;
    }
    bool bBefore(double a, double b) const { return m_bDescending ? a > b : a < b; }
    BareModel::Row RowOf(const CSignal* signal) const
    {
        const Measured& values = m_values.at(signal);
        BareModel::Row row{signal, KeyOf(values), m_fixed};
        const QLocale locale;
        for (std::size_t c = 0; c < m_columns.size() && c < row.cells.size(); ++c)
        {
            if (m_columns[c] == COL_FREQUENCY)
                row.cells[c] = locale.toString(values.freq / 1e6, 'f', 3);
            else if (m_columns[c] == COL_PEAK)
                row.cells[c] = locale.toString(values.peak, 'f', 2);
            else if (m_columns[c] == COL_QP)
                row.cells[c] = locale.toString(values.qp, 'f', 2);
            else if (m_columns[c] == COL_AVG)
                row.cells[c] = locale.toString(values.avg, 'f', 2);
        }
        return row;
    }

    bool m_bTopN;
    bool m_bDescending;
    COLUMN_NAMES m_sortColumn = COL_FREQUENCY;
    std::vector<COLUMN_NAMES> m_columns;
    std::vector<QString> m_fixed;
    std::unordered_map<const CSignal*, Measured> m_values;
    // Under the top N: every signal, by peak, descending.
    std::vector<const CSignal*> m_ranked;
    BareModel m_model;
    QTableView m_view;
};

// Lets the event loop turn, sleeping, until bDone answers true (at most a
// minute).
void TurnUntil(const std::function<bool()>& bDone)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!bDone() && std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (!bDone())
        std::abort();
}

// The notices of a round of BM_DrawnAgainstBare, and its rounds.
constexpr std::size_t BARE_NOTICES = 40;
constexpr int BARE_ROUNDS = 15;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Argument: the settings (see ApplySettings), at 5,000 signals.
void BM_DrawnAgainstBare(benchmark::State& state)
{
    constexpr std::size_t N = 5000;
    Scene scene(N);
    ApplySettings(scene, state.range(0));
    QApplication::processEvents();
    BareTable bare(*scene.view, scene.signals, state.range(0));
    std::shared_mutex& lock = *scene.List().pGetLock();
    // Both measure the signals in ascending frequency, round after round.
    std::vector<CSignal*> byFrequency = scene.signals;
    std::stable_sort(byFrequency.begin(), byFrequency.end(),
                     [](const CSignal* a, const CSignal* b)
                     { return a->dGetFreq() < b->dGetFreq(); });
    std::mt19937 random(910);
    std::vector<double> ratios;
    std::vector<double> viewShares;
    std::vector<double> bareShares;
    std::size_t next = 0;
    bench_signals::PaintCounter viewPaints;
    bench_signals::PaintCounter barePaints;
    scene.view->viewport()->installEventFilter(&viewPaints);
    bare.Viewport().installEventFilter(&barePaints);
    std::vector<double> quietRatios;
    std::vector<double> quietView;
    std::vector<double> quietBare;
    for (auto _ : state)
        for (int round = 0; round < BARE_ROUNDS; ++round)
        {
            double viewSeconds = 0.0;
            double bareSeconds = 0.0;
            for (std::size_t i = 0; i < BARE_NOTICES; ++i, next = (next + 1) % N)
            {
                CSignal* signal = byFrequency[next];
                // One measurement for both, so that both make the same change
                // (the same rows enter, leave and move, and are drawn).
                const Measured m = Measurement(signal->dGetFreq(), random);
                // The list view: the values written by the worker, the notice
                // handed to the window's thread, followed and drawn.
                const unsigned long paintsBefore = viewPaints.nPaints + barePaints.nPaints;
                auto posted = std::chrono::steady_clock::now();
                double start = bench_signals::ThreadSeconds();
                {
                    std::unique_lock hold(lock);
                    signal->SetFreq(m.freq);
                    signal->SetPeakAmp(m.peak);
                    signal->SetQPAmp(m.qp);
                    signal->SetAvgAmp(m.avg);
                }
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
                TurnUntil([&] { return bDelivered && !scene.view->bNoticesPending(); });
                bench_signals::DrawPending();
                const double viewNotice = bench_signals::ThreadSeconds() - start;
                viewSeconds += viewNotice;
                std::this_thread::sleep_until(posted + std::chrono::milliseconds(20));
                // The bare table: the same change.
                posted = std::chrono::steady_clock::now();
                start = bench_signals::ThreadSeconds();
                bare.Measure(signal, m, lock);
                bool bFollowed = false;
                QMetaObject::invokeMethod(
                    &bare.Viewport(),
                    [&bare, signal, &lock, &bFollowed]
                    {
                        bare.Follow(signal, lock);
                        bFollowed = true;
                    },
                    Qt::QueuedConnection);
                TurnUntil([&] { return bFollowed; });
                bench_signals::DrawPending();
                const double bareNotice = bench_signals::ThreadSeconds() - start;
                bareSeconds += bareNotice;
                if (viewPaints.nPaints + barePaints.nPaints == paintsBefore)
                {
                    quietRatios.push_back(viewNotice / bareNotice);
                    quietView.push_back(viewNotice);
                    quietBare.push_back(bareNotice);
                }
                std::this_thread::sleep_until(posted + std::chrono::milliseconds(20));
            }
            ratios.push_back(viewSeconds / bareSeconds);
            viewShares.push_back(viewSeconds / BARE_NOTICES);
            bareShares.push_back(bareSeconds / BARE_NOTICES);
        }
    state.counters["rows"] = static_cast<double>(scene.view->Grid().GetRowCount());
    state.counters["view_us"] = Median(viewShares) * 1e6;
    state.counters["bare_us"] = Median(bareShares) * 1e6;
    state.counters["ratio"] = Median(ratios);
    if (!quietRatios.empty())
    {
        state.counters["quiet_view_us"] = Median(quietView) * 1e6;
        state.counters["quiet_bare_us"] = Median(quietBare) * 1e6;
        state.counters["quiet_ratio"] = Median(quietRatios);
    }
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
