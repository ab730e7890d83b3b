#pragma once
// The signal list view against the bare toolkit doing the same change, for
// the benchmarks that measure a list of signals notice by notice. Header
// only.
//
// BareTable: a bare QTableView over a plain table model of rows of texts,
// showing the rows a signal list view shows, with the same columns, widths,
// row height and font, the signals' values kept in a plain map: what the
// toolkit does for a measured signal, without the program's own
// bookkeeping. The rows it shows change as the view's did for the same
// notice (Change, taken from the view after the view followed it, outside
// the time measured): the rows of signals the view stopped showing go, the
// rows of signals it began to show come, and the measured signal's row,
// shown before and after, is set anew from its values and moved to its
// place. So a signal the view hides (a duplicate that is not the highest of
// its group) changes no row on either side, and one that takes its group's
// row from another, or enters the top N, makes the same rows go and come on
// both. The rows between the first and the last place touched are drawn
// again (the rows between move by one), the row of the measured signal is
// brought into view when shown and out of it, and every cell is drawn by
// the toolkit's own item delegate.
//
// DrawnAgainstBare(state, view, lock, signals, sortColumn, bDescending,
// notice): the measurement of a list of signals one at a time in ascending
// frequency, each notice drawn before the next, the worker taking 20 ms a
// signal: both sides given the same measurement of each signal, in turns,
// notice by notice (the calling thread's processor time), in rounds of
// BARE_NOTICES notices. notice(signal) hands the view the notice of the
// signal, whose values are written, and returns once the view has followed
// it. Counters: "ratio", the median of the rounds' ratios; "view_us" and
// "bare_us", the medians of a notice's share; "quiet_ratio", "quiet_view_us"
// and "quiet_bare_us", the same over the notices that neither side drew
// anything for; "view_rows_drawn" and "bare_rows_drawn", the area each side
// drew again for a notice, in rows of its width; "rows_agree", 1 when the
// bare table shows the view's rows in the view's order at the end.

#include "ordovan/Signal.h"
#include "support/ListSettings.h"
#include "vistal/ui/signallist/SignalListView.h"

#include "benchsupport/PaintCounter.h"
#include "benchsupport/SpreadSignals.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMetaObject>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bench_signals
{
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
inline Measured Measurement(double freq, std::mt19937& random)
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

// A plain model of rows of texts over the values of the signals, each row
// with the signal it shows and its sort value.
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
    // The rows change in number: the view lays them out anew.
    void Reshaping() { Q_EMIT layoutAboutToBeChanged(); }
    void Reshaped() { Q_EMIT layoutChanged(); }

    std::vector<QString> headers;
    std::vector<Row> rows;
};

// The signals the view's rows show, in order.
inline std::vector<const CSignal*> ShownSignals(const CSignalListView& view)
{
    std::vector<const CSignal*> shown;
    const CGridModel& grid = view.Grid();
    for (unsigned long row = 1; row <= grid.GetRowCount(); ++row)
        shown.push_back(static_cast<const CSignal*>(grid.GetItemDataPtr(row)));
    return shown;
}

class BareTable
{
public:
    // How the view's rows changed for a notice: the signals whose rows went
    // and those whose rows came.
    struct Change
    {
        std::vector<const CSignal*> leaving;
        std::vector<const CSignal*> entering;
    };

    BareTable(CSignalListView& view, const std::vector<CSignal*>& signals, COLUMN_NAMES sortColumn,
              bool bDescending)
        : m_sortColumn(sortColumn), m_bDescending(bDescending)
    {
        CListSettings settings;
        view.GetSettings(settings);
        const CGridModel& grid = view.Grid();
        for (const COLUMN_NAMES column : settings.GetColumnNames())
            m_columns.push_back(column);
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
        for (const CSignal* signal : ShownSignals(view))
        {
            m_model.rows.push_back(RowOf(signal));
            m_shown.insert(signal);
        }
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
    int RowHeight() const { return m_view.rowHeight(0); }

    // How the view's rows differ from this table's: what the view's last
    // notice changed.
    Change ChangeTo(const CSignalListView& view) const
    {
        Change change;
        const std::vector<const CSignal*> shown = ShownSignals(view);
        const std::unordered_set<const CSignal*> viewShows(shown.begin(), shown.end());
        for (const BareModel::Row& row : m_model.rows)
            if (!viewShows.count(row.signal))
                change.leaving.push_back(row.signal);
        for (const CSignal* signal : shown)
            if (!m_shown.count(signal))
                change.entering.push_back(signal);
        return change;
    }
    // Whether the table shows the view's rows in the view's order.
    bool bShowsAsView(const CSignalListView& view) const
    {
        const std::vector<const CSignal*> shown = ShownSignals(view);
        return std::equal(shown.begin(), shown.end(), m_model.rows.begin(), m_model.rows.end(),
                          [](const CSignal* signal, const BareModel::Row& row)
                          { return signal == row.signal; });
    }

    // The run's worker: the signal's values written under the lock.
    void Measure(const CSignal* signal, const Measured& values, std::shared_mutex& lock)
    {
        std::unique_lock hold(lock);
        m_values[signal] = values;
    }
    // The notice of a measured signal: the rows the change names go and
    // come, the signal's own row, shown before and after, set anew and moved
    // to its place, brought into view when out of it.
    void Follow(const CSignal* signal, const Change& change, std::shared_mutex& lock)
    {
        // The values are read under the lock.
        std::shared_lock hold(lock);
        std::vector<const CSignal*> out = change.leaving;
        std::vector<const CSignal*> in = change.entering;
        const bool bStays =
            m_shown.count(signal) != 0 && std::find(out.begin(), out.end(), signal) == out.end();
        if (bStays)
        {
            out.push_back(signal);
            in.push_back(signal);
        }
        if (out.empty() && in.empty())
            return;
        std::vector<BareModel::Row>& rows = m_model.rows;
        const bool bReshaped = out.size() != in.size();
        if (bReshaped)
            m_model.Reshaping();
        std::size_t first = rows.size();
        std::size_t last = 0;
        for (const CSignal* leaving : out)
        {
            const auto at =
                std::find_if(rows.begin(), rows.end(),
                             [leaving](const auto& row) { return row.signal == leaving; });
            const auto place = static_cast<std::size_t>(at - rows.begin());
            first = std::min(first, place);
            last = std::max(last, place);
            rows.erase(at);
            m_shown.erase(leaving);
        }
        for (const CSignal* entering : in)
        {
            BareModel::Row row = RowOf(entering);
            const auto at = std::upper_bound(rows.begin(), rows.end(), row.key,
                                             [this](double key, const BareModel::Row& other)
                                             { return bBefore(key, other.key); });
            const auto place = static_cast<std::size_t>(at - rows.begin());
            first = std::min(first, place);
            last = std::max(last, place);
            rows.insert(at, std::move(row));
            m_shown.insert(entering);
        }
        if (bReshaped)
            m_model.Reshaped();
        else
            m_model.Changed(first, std::min(last, rows.size() - 1));
        if (std::find(in.begin(), in.end(), signal) == in.end())
            return;
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [signal](const auto& each) { return each.signal == signal; });
        const QModelIndex at = m_model.index(static_cast<int>(row - rows.begin()), 0);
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

    COLUMN_NAMES m_sortColumn;
    bool m_bDescending;
    std::vector<COLUMN_NAMES> m_columns;
    std::vector<QString> m_fixed;
    std::unordered_map<const CSignal*, Measured> m_values;
    std::unordered_set<const CSignal*> m_shown;
    BareModel m_model;
    QTableView m_view;
};

// Lets the event loop turn, sleeping, until bDone answers true (at most a
// minute).
inline void TurnUntil(const std::function<bool()>& bDone)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!bDone() && std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (!bDone())
        std::abort();
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The notices of a round of DrawnAgainstBare, and its rounds.
constexpr std::size_t BARE_NOTICES = 40;
constexpr int BARE_ROUNDS = 15;

inline void DrawnAgainstBare(benchmark::State& state, CSignalListView& view,
                             std::shared_mutex& lock, const std::vector<CSignal*>& signals,
                             COLUMN_NAMES sortColumn, bool bDescending,
                             const std::function<void(CSignal*)>& notice)
{
    QApplication::processEvents();
    BareTable bare(view, signals, sortColumn, bDescending);
    // Both measure the signals in ascending frequency, round after round.
    std::vector<CSignal*> byFrequency = signals;
    std::stable_sort(byFrequency.begin(), byFrequency.end(),
                     [](const CSignal* a, const CSignal* b)
                     { return a->dGetFreq() < b->dGetFreq(); });
    std::mt19937 random(910);
    std::vector<double> ratios, viewShares, bareShares;
    std::vector<double> quietRatios, quietView, quietBare;
    std::size_t next = 0;
    PaintCounter viewPaints;
    PaintCounter barePaints;
    view.viewport()->installEventFilter(&viewPaints);
    bare.Viewport().installEventFilter(&barePaints);
    for (auto _ : state)
        for (int round = 0; round < BARE_ROUNDS; ++round)
        {
            double viewSeconds = 0.0;
            double bareSeconds = 0.0;
            for (std::size_t i = 0; i < BARE_NOTICES; ++i, next = (next + 1) % byFrequency.size())
            {
                CSignal* signal = byFrequency[next];
                // One measurement for both, so that both make the same change.
                const Measured m = Measurement(signal->dGetFreq(), random);
                // The list view: the values written by the worker, the notice
                // handed to the window's thread, followed and drawn.
                const unsigned long paintsBefore = viewPaints.nPaints + barePaints.nPaints;
                auto posted = std::chrono::steady_clock::now();
                double start = ThreadSeconds();
                {
                    std::unique_lock hold(lock);
                    signal->SetFreq(m.freq);
                    signal->SetPeakAmp(m.peak);
                    signal->SetQPAmp(m.qp);
                    signal->SetAvgAmp(m.avg);
                }
                notice(signal);
                DrawPending();
                const double viewNotice = ThreadSeconds() - start;
                viewSeconds += viewNotice;
                // What the view's rows did, found outside the time measured.
                const BareTable::Change change = bare.ChangeTo(view);
                std::this_thread::sleep_until(posted + std::chrono::milliseconds(20));
                // The bare table: the same change.
                posted = std::chrono::steady_clock::now();
                start = ThreadSeconds();
                bare.Measure(signal, m, lock);
                bool bFollowed = false;
                QMetaObject::invokeMethod(
                    &bare.Viewport(),
                    [&bare, signal, &change, &lock, &bFollowed]
                    {
                        bare.Follow(signal, change, lock);
                        bFollowed = true;
                    },
                    Qt::QueuedConnection);
                TurnUntil([&] { return bFollowed; });
                DrawPending();
                const double bareNotice = ThreadSeconds() - start;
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
    view.viewport()->removeEventFilter(&viewPaints);
    const double notices = static_cast<double>(state.iterations()) * BARE_ROUNDS * BARE_NOTICES;
    const double viewRow = static_cast<double>(view.viewport()->width()) * view.rowHeight(0);
    const double bareRow = static_cast<double>(bare.Viewport().width()) * bare.RowHeight();
    state.counters["rows"] = static_cast<double>(view.Grid().GetRowCount());
    state.counters["view_us"] = Median(viewShares) * 1e6;
    state.counters["bare_us"] = Median(bareShares) * 1e6;
    state.counters["ratio"] = Median(ratios);
    state.counters["view_rows_drawn"] = viewPaints.area / notices / viewRow;
    state.counters["bare_rows_drawn"] = barePaints.area / notices / bareRow;
    state.counters["rows_agree"] = bare.bShowsAsView(view) ? 1.0 : 0.0;
    if (!quietRatios.empty())
    {
        state.counters["quiet_view_us"] = Median(quietView) * 1e6;
        state.counters["quiet_bare_us"] = Median(quietBare) * 1e6;
        state.counters["quiet_ratio"] = Median(quietRatios);
    }
}
} // namespace bench_signals
