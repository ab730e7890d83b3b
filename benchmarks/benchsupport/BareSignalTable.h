#pragma once
// The signal list view against the bare toolkit doing the same work, for
// the benchmarks that measure a list of signals notice by notice. Header
// only.
//
// BareTable: a bare QTableView over a plain table model of rows of texts,
// showing the rows a signal list view shows, with the same columns, widths,
// row height and font, the signals' values kept in plain standard
// containers: what the toolkit and plain code do for a measured signal,
// without the program's own bookkeeping. Like the view, it finds the change
// of its rows itself, from the values the worker wrote, by the rules of the
// view's settings (the highest of each group of duplicates, and the top N
// by a detector's amplitude): the signal is moved to its frequency in a map
// in frequency order, the duplicate marks near its old and new place and
// the highest of each group there are decided again, and under top N the
// few signals that cross the line between the N taken and the rest are
// found in two ordered sets. The rows of the signals it no longer shows go,
// those of the signals it shows anew come, and the measured signal's row,
// shown before and after, is set anew and moved to its place. So a signal
// neither side shows (a duplicate that is not the highest of its group, one
// below the top N) changes no row on either side. The rows between the
// first and the last place touched are drawn again (the rows between move
// by one), the row of the measured signal is brought into view when shown
// and out of it, and every cell is drawn by the toolkit's own item
// delegate.
//
// DrawnAgainstBare(state, view, lock, signals, sortColumn, bDescending,
// notice): the measurement of a list of signals one at a time in ascending
// frequency, each notice drawn before the next, the worker taking 20 ms a
// signal: both sides given the same measurement of each signal, in turns,
// notice by notice, in rounds of BARE_NOTICES notices. Each side's time is
// the calling thread's processor time for the same work: the worker's write
// of the signal's values under the list's lock, the notice handed to the
// window's thread, the change of the rows found and made, and the paint.
// notice(signal) hands the view the notice of the signal, whose values are
// written, and returns once the view has followed it. Counters: "ratio",
// the median of the rounds' ratios; "view_us" and "bare_us", the medians of
// a notice's share; "quiet_ratio", "quiet_view_us" and "quiet_bare_us", the
// same over the notices that neither side drew anything for;
// "view_rows_drawn" and "bare_rows_drawn", the area each side drew again for
// a notice, in rows of its width; "rows_agree", the share of rounds after
// which the bare table showed the view's rows in the view's order (1 when
// both found the same changes throughout).

#include "ordovan/Signal.h"
#include "ordovan/UndoManager.h"
#include "support/ListSettings.h"
#include "support/ReceiverStateRecord.h"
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
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <shared_mutex>
#include <thread>
#include <unordered_map>
#include <utility>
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
// with the signal it shows, its sort value and its frequency (which orders
// rows of equal sort values, as the list's order does).
class BareModel : public QAbstractTableModel
{
public:
    struct Row
    {
        const CSignal* signal = nullptr;
        double key = 0.0;
        double freq = 0.0;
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
    // The rows the view shows at the start, found by the table's own rules
    // from the signals' values; the sort column, its direction and the
    // columns as the view has them.
    BareTable(CSignalListView& view, const std::vector<CSignal*>& signals, COLUMN_NAMES sortColumn,
              bool bDescending)
        : m_sortColumn(sortColumn), m_bDescending(bDescending)
    {
        CListSettings settings;
        view.GetSettings(settings);
        // The rules of the settings the benchmarks use: no trace of its own,
        // no limit line, no ambient signal.
        if (!settings.m_strTraceName.IsEmpty() ||
            (settings.m_nSignalFilterStyle != 0 && settings.m_nSignalFilterStyle != 3))
            std::abort();
        m_bHighestDuplicates = settings.m_bDuplicates;
        if (settings.m_nSignalFilterStyle == 3)
            m_topN = static_cast<std::size_t>(std::max(0L, settings.m_lTopN));
        m_detector = settings.m_nDetector;
        const float percent = pGetSessionServices()->fGetPercentFreqUncert();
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
        {
            if (signal->bGetAmbient())
                std::abort();
            Entry& entry = m_entries[signal];
            entry.values = Measured{signal->dGetFreq(), signal->fGetPeakAmp(), signal->fGetQPAmp(),
                                    signal->fGetAvgAmp()};
            const float uncertainty = signal->fGetFreqUncertainty();
            entry.half = uncertainty == NOVAL ? 0.0 : std::max(0.0, uncertainty * percent / 100.0);
            m_widest = std::max(m_widest, entry.half);
            entry.place = m_byFreq.emplace(entry.values.freq, signal);
            m_written[signal] = entry.values;
        }
        for (auto& [signal, entry] : m_entries)
            entry.bDuplicate = bMarkedDuplicate(signal, entry);
        std::vector<const CSignal*> touched;
        for (auto& [signal, entry] : m_entries)
            SetCandidate(signal, entry, bIsCandidate(signal, entry), touched);
        Rebalance(touched);
        for (auto& [signal, entry] : m_entries)
        {
            entry.bShown = bShows(entry);
            if (entry.bShown)
                m_model.rows.push_back(RowOf(signal));
        }
        std::sort(m_model.rows.begin(), m_model.rows.end(),
                  [this](const BareModel::Row& a, const BareModel::Row& b)
                  { return bBefore(a, b); });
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
        m_written[signal] = values;
    }
    // The notice of a measured signal: its values read under the lock, the
    // change of the rows found (the signal moved to its frequency, the
    // duplicates near its old and new place marked again, the highest of
    // each group there chosen again, and under top N the signals that cross
    // the line between the N taken and the rest), the rows of the signals
    // no longer shown gone, those of the signals shown anew come, the
    // signal's own row, shown before and after, set anew and moved to its
    // place and brought into view when out of it.
    void Follow(const CSignal* signal, std::shared_mutex& lock)
    {
        std::shared_lock hold(lock);
        Entry& entry = m_entries.at(signal);
        const Measured before = entry.values;
        entry.values = m_written.at(signal);
        if (entry.values.freq != before.freq)
        {
            m_byFreq.erase(entry.place);
            entry.place = m_byFreq.emplace(entry.values.freq, signal);
        }
        const double low = std::min(before.freq, entry.values.freq);
        const double high = std::max(before.freq, entry.values.freq);
        // A signal's mark reads the signals within its window; the highest
        // of duplicates reads the marks of those within the widest window.
        for (auto it = m_byFreq.lower_bound(low - m_widest);
             it != m_byFreq.end() && it->first <= high + m_widest; ++it)
        {
            Entry& near = m_entries.at(it->second);
            near.bDuplicate = bMarkedDuplicate(it->second, near);
        }
        std::vector<const CSignal*> touched{signal};
        for (auto it = m_byFreq.lower_bound(low - 2 * m_widest);
             it != m_byFreq.end() && it->first <= high + 2 * m_widest; ++it)
        {
            Entry& near = m_entries.at(it->second);
            SetCandidate(it->second, near, bIsCandidate(it->second, near), touched);
        }
        Rebalance(touched);
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        std::vector<const CSignal*> out;
        std::vector<const CSignal*> in;
        for (const CSignal* each : touched)
        {
            Entry& near = m_entries.at(each);
            const bool bNow = bShows(near);
            if (bNow == near.bShown && (each != signal || !bNow))
                continue;
            // The signal's own row, shown before and after, goes and comes.
            if (near.bShown)
                out.push_back(each);
            if (bNow)
                in.push_back(each);
            near.bShown = bNow;
        }
        ApplyRows(signal, out, in);
    }

private:
    // A signal as the table follows it: its values, its half window, its
    // place in frequency order, its duplicate mark, whether the rules make
    // it a candidate (the highest of its duplicates, or no duplicate),
    // whether it is among the top N taken, and whether it has a row.
    struct Entry
    {
        Measured values;
        double half = 0.0;
        std::multimap<double, const CSignal*>::iterator place;
        bool bDuplicate = false;
        bool bCandidate = false;
        std::optional<float> ranked;
        bool bTaken = false;
        bool bShown = false;
    };
    using Ranked = std::pair<float, const CSignal*>;

    // A duplicate: within the window of another signal that lies within its
    // own.
    bool bMarkedDuplicate(const CSignal* signal, const Entry& entry) const
    {
        const double freq = entry.values.freq;
        for (auto it = m_byFreq.lower_bound(freq - entry.half);
             it != m_byFreq.end() && it->first <= freq + entry.half; ++it)
        {
            if (it->second == signal)
                continue;
            const Entry& other = m_entries.at(it->second);
            if (freq >= other.values.freq - other.half && freq <= other.values.freq + other.half)
                return true;
        }
        return false;
    }
    // A candidate: no duplicate, or a duplicate that no other duplicate near
    // it (closer than the wider of their half windows) is higher than; of
    // two equal peaks, the later in frequency order.
    bool bIsCandidate(const CSignal* signal, const Entry& entry) const
    {
        if (!m_bHighestDuplicates || !entry.bDuplicate || entry.values.peak == NOVAL)
            return true;
        const double freq = entry.values.freq;
        bool bLater = false;
        for (auto it = m_byFreq.lower_bound(freq - m_widest);
             it != m_byFreq.end() && it->first <= freq + m_widest; ++it)
        {
            if (it->second == signal)
            {
                bLater = true;
                continue;
            }
            const Entry& other = m_entries.at(it->second);
            if (!other.bDuplicate || other.values.peak == NOVAL)
                continue;
            const double distance = std::abs(other.values.freq - freq);
            if (!(distance < entry.half || distance < other.half))
                continue;
            if (bLater ? entry.values.peak <= other.values.peak
                       : other.values.peak > entry.values.peak)
                return false;
        }
        return true;
    }
    // The amplitude a top N ranks by; none without one.
    std::optional<float> RankedAmp(const Measured& values) const
    {
        const float amp = m_detector == DETECTOR_QUASI_PEAK ? values.qp
                          : m_detector == DETECTOR_AVERAGE  ? values.avg
                                                            : values.peak;
        if (amp == NOVAL)
            return std::nullopt;
        return amp;
    }
    // A signal made a candidate or not, under top N ranked anew among the
    // rest (Rebalance takes the N highest again); the signals whose row may
    // change are added to touched.
    void SetCandidate(const CSignal* signal, Entry& entry, bool bCandidate,
                      std::vector<const CSignal*>& touched)
    {
        const std::optional<float> ranked =
            bCandidate && m_topN ? RankedAmp(entry.values) : std::nullopt;
        if (bCandidate == entry.bCandidate && ranked == entry.ranked)
            return;
        entry.bCandidate = bCandidate;
        touched.push_back(signal);
        if (!m_topN)
            return;
        if (entry.ranked)
        {
            (entry.bTaken ? m_taken : m_rest).erase(Ranked{*entry.ranked, signal});
            entry.bTaken = false;
        }
        entry.ranked = ranked;
        if (ranked)
            m_rest.emplace(*ranked, signal);
    }
    // Under top N: the N highest candidates taken, the rest left; those
    // that crossed the line are added to touched.
    void Rebalance(std::vector<const CSignal*>& touched)
    {
        if (!m_topN)
            return;
        const auto move = [&](std::set<Ranked>& from, std::set<Ranked>::iterator it,
                              std::set<Ranked>& to, bool bTaken)
        {
            const Ranked ranked = *it;
            from.erase(it);
            to.insert(ranked);
            m_entries.at(ranked.second).bTaken = bTaken;
            touched.push_back(ranked.second);
        };
        while (m_taken.size() > m_topN)
            move(m_taken, m_taken.begin(), m_rest, false);
        while (m_taken.size() < m_topN && !m_rest.empty())
            move(m_rest, std::prev(m_rest.end()), m_taken, true);
        while (!m_rest.empty() && !m_taken.empty() && *m_taken.begin() < *m_rest.rbegin())
        {
            move(m_taken, m_taken.begin(), m_rest, false);
            move(m_rest, std::prev(m_rest.end()), m_taken, true);
        }
    }
    bool bShows(const Entry& entry) const { return entry.bCandidate && (!m_topN || entry.bTaken); }

    // The rows of out go, those of in come in their places (the rows between
    // the first and the last place touched drawn again), the signal's row
    // brought into view when shown and out of it.
    void ApplyRows(const CSignal* signal, const std::vector<const CSignal*>& out,
                   const std::vector<const CSignal*>& in)
    {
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
        }
        for (const CSignal* entering : in)
        {
            BareModel::Row row = RowOf(entering);
            const auto at = std::upper_bound(
                rows.begin(), rows.end(), row,
                [this](const BareModel::Row& a, const BareModel::Row& b) { return bBefore(a, b); });
            const auto place = static_cast<std::size_t>(at - rows.begin());
            first = std::min(first, place);
            last = std::max(last, place);
            rows.insert(at, std::move(row));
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

    double KeyOf(const Measured& values) const
    {
        return m_sortColumn == COL_FREQUENCY ? values.freq
               : m_sortColumn == COL_QP      ? values.qp
                                             : values.peak;
    }
    // The sort column's order, rows of equal values in frequency order.
    bool bBefore(const BareModel::Row& a, const BareModel::Row& b) const
    {
        if (a.key != b.key)
            return m_bDescending ? a.key > b.key : a.key < b.key;
        return a.freq < b.freq;
    }
    BareModel::Row RowOf(const CSignal* signal) const
    {
        const Measured& values = m_entries.at(signal).values;
        BareModel::Row row{signal, KeyOf(values), values.freq, m_fixed};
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
    bool m_bHighestDuplicates = true;
    std::size_t m_topN = 0;
    int m_detector = DETECTOR_PEAK;
    std::vector<COLUMN_NAMES> m_columns;
    std::vector<QString> m_fixed;
    // The values the worker wrote, read at the notice.
    std::unordered_map<const CSignal*, Measured> m_written;
    std::unordered_map<const CSignal*, Entry> m_entries;
    std::multimap<double, const CSignal*> m_byFreq;
    double m_widest = 0.0;
    // Under top N, the candidates with an amplitude: the N highest taken,
    // the others the rest.
    std::set<Ranked> m_taken;
    std::set<Ranked> m_rest;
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
    int roundsAgreeing = 0;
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
                std::this_thread::sleep_until(posted + std::chrono::milliseconds(20));
                // The bare table: the same values written, the notice handed
                // to the window's thread, its change found, followed and
                // drawn.
                posted = std::chrono::steady_clock::now();
                start = ThreadSeconds();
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
            // Both show the same rows after each round, each having found
            // its own changes.
            roundsAgreeing += bare.bShowsAsView(view) ? 1 : 0;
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
    state.counters["rows_agree"] = static_cast<double>(roundsAgreeing) /
                                   (static_cast<double>(state.iterations()) * BARE_ROUNDS);
    if (!quietRatios.empty())
    {
        state.counters["quiet_view_us"] = Median(quietView) * 1e6;
        state.counters["quiet_bare_us"] = Median(quietBare) * 1e6;
        state.counters["quiet_ratio"] = Median(quietRatios);
    }
}
} // namespace bench_signals
