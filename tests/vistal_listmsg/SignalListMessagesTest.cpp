// The signal list view's answers to its list's notifications and questions,
// and its markers on the trace graph.

#include "vistal/ui/signallist/SignalListView.h"

#include "ordovan/CompositeTrace.h"
#include "platform/MessageQueue.h"
#include "support/FreqRange.h"
#include "support/GraphSettings.h"
#include "support/LimitLine.h"
#include "support/ReceiverStateRecord.h"
#include "testsupport/Frequencies.h"
#include "testsupport/SignalListViewFixture.h"
#include "testsupport/SignalsByAddress.h"
#include "units/NoValueMarks.h"
#include "vistal/ui/graph/CompositeTraceView.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QColor>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

// A marker as the graph keeps it: kind, frequency (Hz), amplitude.
using Marker = std::tuple<int, double, double>;

// The list view with the trace graph view as the application's graph view.
class SignalListMessagesTest : public SignalListViewFixture
{
protected:
    void SetUp() override
    {
        SignalListViewFixture::SetUp();
        m_pGraph = std::make_unique<CCompositeTraceView>();
        m_pGraph->resize(600, 300);
        m_app.m_pGraphView = m_pGraph.get();
        ShowView();
    }

    void TearDown() override
    {
        SignalListViewFixture::TearDown();
        m_app.m_pGraphView = nullptr;
        m_pGraph.reset();
    }

    // A signal (amplitudes in dBm, the A-B value in dB; NOVAL: absent)
    // inserted into the test's list, which tells the view; its row is there
    // once the view has followed.
    CSignal* Add(double hz, float peak, float qp = NOVAL, float avg = NOVAL, float ab = NOVAL)
    {
        auto* signal = new CSignal(hz, peak);
        signal->SetQPAmp(qp);
        signal->SetAvgAmp(avg);
        signal->SetABAmp(ab);
        List().Insert(signal, nullptr);
        Settle();
        return signal;
    }

    // The rows of a view made now over the test, as Open makes it.
    std::vector<CSignal*> Rebuilt()
    {
        CSignalListView fresh;
        fresh.AttachTest(m_pSession.get());
        std::vector<CSignal*> rows;
        fresh.SendMessage(WM_GET_VIEWED_SIGNALS, 0, reinterpret_cast<LPARAM>(&rows));
        return rows;
    }

    // Writes a signal as a worker does: under the test's data lock.
    template <class F> void Write(F&& write)
    {
        std::unique_lock lock(*List().pGetLock());
        write();
    }

    unsigned long Row(const CSignal* signal) const { return m_pView->GetRowForSignal(signal); }
    unsigned long Column(COLUMN_NAMES column)
    {
        int index = -1;
        EXPECT_TRUE(Settings().bGetColumnNameIndex(column, index));
        return static_cast<unsigned long>(index + 1);
    }
    std::string Cell(const CSignal* signal, COLUMN_NAMES column)
    {
        return m_pView->Grid().GetShownText(Row(signal), Column(column)).toStdString();
    }

    void Select(const std::vector<const CSignal*>& signals)
    {
        m_pView->clearSelection();
        for (const CSignal* signal : signals)
            m_pView->selectionModel()->select(
                m_pView->Grid().index(static_cast<int>(Row(signal)) - 1, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The view's answer to one of the list's questions.
    std::vector<CSignal*> Ask(UINT message, WPARAM wParam = 0)
    {
        std::vector<CSignal*> signals;
        m_pView->SendMessage(message, wParam, reinterpret_cast<LPARAM>(&signals));
        return signals;
    }

    std::vector<Marker> Markers() const
    {
        std::vector<Marker> markers;
        for (const CCompositeTraceView::MARKER_INFO& m : m_pGraph->GetMarkers())
            markers.emplace_back(static_cast<int>(m.type), m.x, m.y);
        return markers;
    }

    // A left-button release over the middle of the cells, with no press.
    void ReleaseOverCells()
    {
        const QPointF at(m_pView->viewport()->width() / 2.0, m_pView->viewport()->height() / 2.0);
        QMouseEvent release(QEvent::MouseButtonRelease, at, m_pView->viewport()->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_pView->viewport(), &release);
    }

    std::unique_ptr<CCompositeTraceView> m_pGraph;
};

TEST_F(SignalListMessagesTest, AnInsertFromAWorkerIsInTheViewsAnswersOnceItReturns)
{
    auto* signal = new CSignal(5 * MHz, -40.0f);
    std::atomic<bool> bInserted{false};
    std::thread worker(
        [&]
        {
            List().Insert(signal, nullptr);
            bInserted = true;
        });
    // The GUI thread delivers the send; the moment the worker's insert has
    // returned, the view's answers hold the signal (a question brings the
    // rows up to date first).
    std::vector<CSignal*> viewedOnReturn;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < end)
    {
        if (bInserted)
        {
            viewedOnReturn = Ask(WM_GET_VIEWED_SIGNALS);
            break;
        }
        CMessageQueue::Current()->DeliverPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_EQ(viewedOnReturn, std::vector<CSignal*>{signal});
    EXPECT_NE(Row(signal), CSignalListView::NO_ROW);
}

TEST_F(SignalListMessagesTest, AVectorInsertShowsTheRowsAgainThenAddsTheNewOnesInItsOrder)
{
    // No shown column to sort on: the rows keep the list's order.
    Settings().m_nSortColumn = COL_DATE_TIME;
    CSignal* shown = Add(1 * MHz, -50.0f);
    Write([&] { shown->SetComment("marked"); }); // nobody told
    std::vector<CSignal*> more = {new CSignal(3 * MHz, -40.0f), new CSignal(2 * MHz, -45.0f)};
    List().Insert(more, nullptr);
    Settle();
    EXPECT_EQ(Cell(shown, COL_COMMENT), "marked");
    EXPECT_EQ(Ask(WM_GET_VIEWED_SIGNALS), (std::vector<CSignal*>{shown, more[1], more[0]}));
}

// Rows that tie on the sort column keep the list's order (by frequency, the
// order a file keeps), whatever the order of adding, live and after a
// rebuild, wherever the signals lie in memory.
TEST_F(SignalListMessagesTest, RowsThatTieKeepTheListsOrderWhateverTheAddresses)
{
    Settings().m_nSortColumn = COL_PEAK;
    const struct
    {
        const char* what;
        std::vector<std::size_t> ranks; // address rank of the 1st to 5th added
    } cases[] = {
        {"addresses ascending", {0, 1, 2, 3, 4}},
        {"addresses descending", {4, 3, 2, 1, 0}},
        {"addresses interleaved", {3, 0, 4, 1, 2}},
    };
    for (const auto& c : cases)
    {
        List().Delete(Ask(WM_GET_VIEWED_SIGNALS), nullptr);
        const std::vector<CSignal*> added = SignalsAtAddressRanks(c.ranks);
        for (std::size_t i = 0; i < added.size(); ++i)
        {
            added[i]->SetFreq((10.0 - static_cast<double>(i)) * MHz);
            added[i]->SetPeakAmp(-50.0f);
        }
        List().Insert(added[0], nullptr);
        List().Insert(std::vector<CSignal*>{added[1], added[2], added[3]}, nullptr);
        List().Insert(added[4], nullptr);
        Settle();
        const std::vector<CSignal*> byFrequency(added.rbegin(), added.rend());
        EXPECT_EQ(Ask(WM_GET_VIEWED_SIGNALS), byFrequency) << c.what;
        EXPECT_EQ(Rebuilt(), byFrequency) << c.what;
    }
}

// A measurement's notices, an insert and a removal in a burst are followed
// in one pass on a later turn of the event loop: the rows then are those a
// rebuild shows, and the selected row is still the same signal's.
TEST_F(SignalListMessagesTest, ABurstOfNoticesIsFollowedInOnePass)
{
    Settings().m_nSortColumn = COL_PEAK;
    std::vector<CSignal*> signals;
    for (int i = 0; i < 8; ++i)
        signals.push_back(Add((1 + i) * MHz, -50.0f - static_cast<float>(i)));
    Select({signals[2]});
    int nLayouts = 0;
    QObject::connect(&m_pView->Grid(), &QAbstractItemModel::layoutChanged, m_pView.get(),
                     [&nLayouts] { ++nLayouts; });

    // Each measured higher than the one before: the order turns round.
    for (std::size_t i = 0; i < signals.size(); ++i)
    {
        Write([&] { signals[i]->SetPeakAmp(-40.0f + static_cast<float>(i)); });
        List().Update(signals[i], nullptr);
    }
    CSignal* late = List().Insert(new CSignal(20 * MHz, -45.0f), nullptr);
    List().Delete(std::vector<CSignal*>{signals[0]}, nullptr);
    EXPECT_EQ(Row(signals[0]), CSignalListView::NO_ROW); // freed: its row went at once
    EXPECT_EQ(Row(late), CSignalListView::NO_ROW);
    EXPECT_EQ(nLayouts, 0);

    Settle();
    EXPECT_LE(nLayouts, 2); // put in the list's order and sorted, once
    const std::vector<CSignal*> rows = Ask(WM_GET_VIEWED_SIGNALS);
    EXPECT_EQ(rows, (std::vector<CSignal*>{late, signals[1], signals[2], signals[3], signals[4],
                                           signals[5], signals[6], signals[7]}));
    EXPECT_EQ(rows, Rebuilt());
    EXPECT_EQ(Cell(signals[7], COL_PEAK), "74.0"); // -33 dBm in dBuV
    EXPECT_EQ(Ask(WM_GET_SELECTED_SIGNALS), std::vector<CSignal*>{signals[2]});
}

// The notices the window's thread takes in one turn of its event loop (a
// run's come as queued calls) are followed together, in one pass, once that
// turn has handled them: the rows are up to date when the turn ends, not a
// turn later. A view painted within the last frame waits for the frame to
// end instead, so the view followed here is not shown.
TEST_F(SignalListMessagesTest, TheNoticesOfOneTurnAreFollowedInOnePassAsTheTurnEnds)
{
    CSignal* first = Add(10 * MHz, -50.0f);
    CSignal* second = Add(20 * MHz, -40.0f);
    Add(30 * MHz, -45.0f);
    // The shown view goes. The event loop turns until it has nothing left to
    // do (the new view's layout), so that the turn below handles the notices
    // alone.
    m_pView.reset();
    CSignalListView hidden;
    hidden.AttachTest(m_pSession.get());
    while (QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents))
        ;
    const unsigned long nPasses = hidden.nGetPassCount();

    // The second measured across the others, the first given a new peak.
    const auto measure = [this](CSignal* signal, double hz, float peak)
    {
        Write(
            [&]
            {
                signal->SetFreq(hz);
                signal->SetPeakAmp(peak);
            });
        List().UpdateFrequency(signal);
        List().Update(signal, nullptr);
    };
    QMetaObject::invokeMethod(
        &hidden, [&] { measure(second, 40 * MHz, -30.0f); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &hidden, [&] { measure(first, 10 * MHz, -35.0f); }, Qt::QueuedConnection);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    EXPECT_FALSE(hidden.bNoticesPending());
    EXPECT_EQ(hidden.nGetPassCount(), nPasses + 1);
    EXPECT_EQ(Table(hidden), RebuiltTable());
    EXPECT_EQ(hidden.GetRowForSignal(second), 3u);
}

// Notices of single signals, as a run measuring or adding one signal at a
// time sends them with the window idle in between, are followed without a
// rebuild: after each, the rows and every cell are what a view made afresh
// over the list shows (Open), under every list setting, whatever the notice
// changed: a row's place, a signal moving in and out of the selection, a
// duplicate group forming and its highest changing, the marks of a signal
// that no notice named, a potential ambient, a trace name, the limit, the
// order of amplitudes under the top N, the highest frequency of the list. A
// removal shows every row again, as a redisplay does.
TEST_F(SignalListMessagesTest, SingleNoticesAreFollowedWithoutARebuildAsARebuildShowsThem)
{
    // 40 dBuV (-67 dBm) over the whole range.
    auto* line = new CLimitLine("Class B", "B", INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_MHZ,
                                AMP_DBUV, 0);
    line->Insert(CSegment(1.0, 40.0f, 1000.0, 40.0f));
    m_pSession->Insert(line);
    const auto signal = [](double hz, float peak, const char* trace = "")
    {
        // 100 kHz frequency uncertainty: at 20 % those within 20 kHz of one
        // another are duplicates.
        auto* s = new CSignal(hz, peak);
        s->SetFreqUncertainty(100e3f);
        s->SetTraceName(trace);
        return s;
    };
    // As the run measures a signal and the main window tells the list.
    const auto measure = [this](CSignal* s, double hz, float peak)
    {
        Write(
            [&]
            {
                s->SetFreq(hz);
                s->SetPeakAmp(peak);
            });
        List().UpdateFrequency(s);
        List().Update(s, nullptr);
    };
    const auto sortOnPeak = [](CListSettings& settings)
    { settings.SetSortOrder(COL_PEAK, COLSORT_DESCENDING); };
    const struct
    {
        const char* what;
        std::function<void(CListSettings&)> apply;
    } settings[] = {
        {"the default: the highest of duplicates, ambients, sorted on frequency",
         [](CListSettings&) {}},
        {"every duplicate, sorted on the peak",
         [&](CListSettings& settings)
         {
             settings.m_bDuplicates = false;
             sortOnPeak(settings);
         }},
        {"no ambients, sorted on the peak",
         [&](CListSettings& settings)
         {
             settings.m_bAmbients = false;
             sortOnPeak(settings);
         }},
        {"over the limit, sorted on the peak",
         [&](CListSettings& settings)
         {
             settings.m_nSignalFilterStyle = 1;
             settings.m_strLimitLine = "Class B";
             settings.m_nLimitDetector = DETECTOR_PEAK;
             sortOnPeak(settings);
         }},
        {"the top 3 by peak, sorted on frequency",
         [](CListSettings& settings)
         {
             settings.m_nSignalFilterStyle = 3;
             settings.m_lTopN = 3;
             settings.m_nDetector = DETECTOR_PEAK;
         }},
        {"the top 3 by peak with every duplicate, sorted on frequency",
         [](CListSettings& settings)
         {
             settings.m_nSignalFilterStyle = 3;
             settings.m_lTopN = 3;
             settings.m_nDetector = DETECTOR_PEAK;
             settings.m_bDuplicates = false;
         }},
        {"the top 3 by peak, sorted on the peak",
         [&](CListSettings& settings)
         {
             settings.m_nSignalFilterStyle = 3;
             settings.m_lTopN = 3;
             settings.m_nDetector = DETECTOR_PEAK;
             sortOnPeak(settings);
         }},
        {"trace A with its duplicates, sorted on the peak",
         [&](CListSettings& settings)
         {
             settings.m_strTraceName = "A";
             sortOnPeak(settings);
         }},
        {"trace A without duplicates, sorted on frequency",
         [](CListSettings& settings)
         {
             settings.m_strTraceName = "A";
             settings.m_bDuplicates = false;
         }},
    };
    const CListSettings original = Settings();
    for (const auto& setting : settings)
    {
        std::vector<CSignal*> all;
        List().GetSignalList(nullptr, all);
        List().Delete(all, nullptr);
        CListSettings applied = original;
        applied.InsertColumnNameAt(1, COL_DUPLICATE);
        applied.InsertColumnNameAt(2, COL_POTENTIAL_AMBIENT);
        setting.apply(applied);
        applied.m_bNoChange = false;
        m_pView->SetSettings(applied);

        std::vector<CSignal*> s;
        for (int i = 0; i < 6; ++i)
            s.push_back(List().Insert(
                signal((10 + 10 * i) * MHz, -50.0f - static_cast<float>(i), i % 2 ? "A" : ""),
                nullptr));
        CSignal* ambient = signal(45 * MHz, -60.0f);
        ambient->SetAmbient(true);
        List().Insert(ambient, nullptr);
        Settle();
        ASSERT_EQ(Table(*m_pView), RebuiltTable()) << setting.what;

        const struct
        {
            const char* what;
            std::function<void()> change;
            unsigned long nRebuilds;
        } cases[] = {
            {"measured above the others: its row moves up",
             [&] { measure(s[4], 50 * MHz, -30.0f); }, 0},
            {"measured below the others: its row moves down, below the limit",
             [&] { measure(s[0], 10 * MHz, -70.0f); }, 0},
            {"measured onto another's frequency below it: a duplicate group forms, the lower "
             "leaves the rows, the other's mark changes",
             [&] { measure(s[5], 20.005 * MHz, -60.0f); }, 0},
            {"the lower of the group measured higher: the group's highest changes",
             [&] { measure(s[5], 20.005 * MHz, -20.0f); }, 0},
            {"moved out of the group: both rows, no marks",
             [&] { measure(s[5], 65 * MHz, -20.0f); }, 0},
            {"measured onto the ambient: a potential ambient",
             [&] { measure(s[3], 45.005 * MHz, -53.0f); }, 0},
            {"moved off the ambient again", [&] { measure(s[3], 40 * MHz, -53.0f); }, 0},
            {"given a trace name: it joins the trace's rows",
             [&]
             {
                 Write([&] { s[4]->SetTraceName("A"); });
                 List().Update(s[4], nullptr);
             },
             0},
            {"measured below the limit", [&] { measure(s[2], 30 * MHz, -80.0f); }, 0},
            {"measured over the limit again", [&] { measure(s[2], 30 * MHz, -45.0f); }, 0},
            {"measured across the top from below: it enters, the lowest leaves",
             [&] { measure(s[0], 10 * MHz, -25.0f); }, 0},
            {"measured across the top from above: it leaves, the next enters",
             [&] { measure(s[4], 50 * MHz, -90.0f); }, 0},
            {"two of the top change order", [&] { measure(s[0], 10 * MHz, -19.0f); }, 0},
            {"measured within the rest, up to just below the last of the top",
             [&] { measure(s[1], 20 * MHz, -46.0f); }, 0},
            {"measured lower within the rest", [&] { measure(s[4], 50 * MHz, -70.0f); }, 0},
            {"the last of the top measured higher, still the last",
             [&] { measure(s[2], 30 * MHz, -21.0f); }, 0},
            {"measured to the amplitude of the last of the top, earlier in the list: it stays "
             "out",
             [&] { measure(s[1], 20 * MHz, -21.0f); }, 0},
            {"a new signal", [&] { s.push_back(List().Insert(signal(70 * MHz, -45.0f), nullptr)); },
             0},
            {"a new duplicate of a shown signal, higher",
             [&] { s.push_back(List().Insert(signal(70.01 * MHz, -15.0f, "A"), nullptr)); }, 0},
            {"a new signal above every other: the highest frequency moves",
             [&] { s.push_back(List().Insert(signal(80 * MHz, -10.0f), nullptr)); }, 0},
            {"the highest measured down below the others",
             [&] { measure(s.back(), 5 * MHz, -10.0f); }, 0},
            {"a removal shows every row again",
             [&]
             {
                 List().Delete(std::vector<CSignal*>{s[1]}, nullptr);
                 s.erase(s.begin() + 1);
             },
             1},
            {"measured after the removal: its row moves",
             [&] { measure(s[1], 30.005 * MHz, -35.0f); }, 0},
            // Of equal amplitudes top N takes the later in the list; the
            // places of one frequency's signals change as others leave it.
            {"four of one frequency, the last high",
             [&]
             {
                 for (float peak : {-60.0f, -60.0f, -60.0f, -12.0f})
                     s.push_back(List().Insert(signal(85 * MHz, peak), nullptr));
             },
             0},
            {"the first two leave its frequency, the other two stay duplicates",
             [&]
             {
                 measure(s[s.size() - 4], 86 * MHz, -60.0f);
                 measure(s[s.size() - 3], 87 * MHz, -60.0f);
             },
             0},
            {"a new signal takes the second place",
             [&] { s.push_back(List().Insert(signal(95 * MHz, -11.0f), nullptr)); }, 0},
            {"a later signal of that frequency and amplitude takes the last place",
             [&] { s.push_back(List().Insert(signal(85 * MHz, -12.0f), nullptr)); }, 0},
            {"the earlier of the two measured again at its frequency: it comes after the other",
             [&] { measure(s[s.size() - 3], 85 * MHz, -12.0f); }, 0},
        };
        for (const auto& c : cases)
        {
            const unsigned long before = m_pView->nGetRebuildCount();
            c.change();
            Settle();
            EXPECT_EQ(Table(*m_pView), RebuiltTable()) << setting.what << ": " << c.what;
            EXPECT_EQ(m_pView->nGetRebuildCount() - before, c.nRebuilds)
                << setting.what << ": " << c.what;
        }
    }
}

// Single notices that move rows past the selected ones and the current cell
// leave them on their signals, whether one row or a range of rows is
// selected.
TEST_F(SignalListMessagesTest, TheSelectionStaysOnItsSignalsWhileSingleNoticesMoveTheRows)
{
    Settings().SetSortOrder(COL_PEAK, COLSORT_DESCENDING);
    Settings().m_bNoChange = false;
    m_pView->SetSettings(m_pView->pGetSettings());
    std::vector<CSignal*> s;
    for (int i = 0; i < 6; ++i)
        s.push_back(Add((10 + 10 * i) * MHz, -50.0f - static_cast<float>(i)));
    const auto measure = [this](CSignal* signal, float peak)
    {
        Write([&] { signal->SetPeakAmp(peak); });
        List().Update(signal, nullptr);
    };
    const auto index = [this](const CSignal* signal)
    { return m_pView->Grid().index(static_cast<int>(Row(signal)) - 1, 0); };
    const struct
    {
        const char* what;
        std::vector<CSignal*> selected; // one range from the first to the last
        std::vector<std::pair<CSignal*, float>> measured;
    } cases[] = {
        {"one row; others move down and up past it, then it moves itself",
         {s[3]},
         {{s[0], -90.0f}, {s[5], -10.0f}, {s[3], -5.0f}, {s[3], -95.0f}}},
        {"a range of two rows; others move past it, then one of it moves",
         {s[1], s[2]},
         {{s[4], -5.0f}, {s[0], -99.0f}, {s[2], -3.0f}}},
    };
    for (const auto& c : cases)
    {
        m_pView->clearSelection();
        m_pView->selectionModel()->select(
            QItemSelection(index(c.selected.front()), index(c.selected.back())),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_pView->selectionModel()->setCurrentIndex(index(c.selected.front()),
                                                   QItemSelectionModel::NoUpdate);
        std::vector<CSignal*> selected = Ask(WM_GET_SELECTED_SIGNALS);
        for (const auto& [signal, peak] : c.measured)
        {
            const unsigned long before = m_pView->nGetRebuildCount();
            measure(signal, peak);
            Settle();
            EXPECT_EQ(Table(*m_pView), RebuiltTable()) << c.what;
            EXPECT_EQ(m_pView->nGetRebuildCount(), before) << c.what;
            std::vector<CSignal*> now = Ask(WM_GET_SELECTED_SIGNALS);
            std::sort(now.begin(), now.end());
            std::sort(selected.begin(), selected.end());
            EXPECT_EQ(now, selected) << c.what;
            EXPECT_EQ(m_pView->currentIndex().row(), index(c.selected.front()).row()) << c.what;
        }
    }
}

// A measurement going down (or up) the rows keeps the measured row in view,
// turning a page when it leaves the window rather than scrolling at each row.
TEST_F(SignalListMessagesTest, AMeasurementKeepsTheMeasuredRowInViewTurningAPageAtATime)
{
    std::vector<CSignal*> signals;
    for (int i = 0; i < 60; ++i)
        signals.push_back(new CSignal((1 + i) * MHz, -50.0f));
    List().Insert(signals, nullptr);
    Settle();
    const int nShown = m_pView->viewport()->height() / m_pView->rowHeight(0);
    ASSERT_GT(nShown, 2);
    const auto inView = [this](const CSignal* signal)
    {
        const QRect rect =
            m_pView->visualRect(m_pView->Grid().index(static_cast<int>(Row(signal)) - 1, 0));
        return rect.top() >= 0 && rect.bottom() < m_pView->viewport()->height();
    };
    const struct
    {
        const char* what;
        bool bDown;
    } cases[] = {{"down the rows", true}, {"up the rows", false}};
    for (const auto& c : cases)
    {
        int nScrolls = 0;
        const QMetaObject::Connection counting = QObject::connect(
            m_pView->verticalScrollBar(), &QScrollBar::valueChanged, [&nScrolls] { ++nScrolls; });
        for (std::size_t i = 0; i < signals.size(); ++i)
        {
            CSignal* signal = signals[c.bDown ? i : signals.size() - 1 - i];
            Write([&] { signal->SetPeakAmp(-40.0f); });
            List().Update(signal, nullptr);
            Settle();
            EXPECT_TRUE(inView(signal)) << c.what << ", row " << Row(signal);
        }
        QObject::disconnect(counting);
        EXPECT_LE(nScrolls, static_cast<int>(signals.size()) / (nShown - 1) + 1) << c.what;
    }
}

// A cell being edited keeps its row and its text while notices come; the
// edit lands on its signal, and the rows follow once the editor closes.
TEST_F(SignalListMessagesTest, AnOpenEditorHoldsOffThePassUntilItCloses)
{
    Settings().m_nSortColumn = COL_PEAK;
    CSignal* low = Add(1 * MHz, -60.0f);
    CSignal* high = Add(2 * MHz, -40.0f);
    ASSERT_EQ(Row(low), 1u);
    const QModelIndex at = m_pView->Grid().index(0, static_cast<int>(Column(COL_COMMENT)) - 1);
    m_pView->setCurrentIndex(at);
    m_pView->edit(at);
    auto* editor = qobject_cast<QLineEdit*>(m_pView->pGetEditor());
    ASSERT_NE(editor, nullptr);
    editor->setText("typed");

    // A run measures the edited row's signal above the other.
    Write([&] { low->SetPeakAmp(-30.0f); });
    List().Update(low, nullptr);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(m_pView->bNoticesPending());
    EXPECT_EQ(Row(low), 1u);
    EXPECT_EQ(editor->text(), "typed");

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    Settle();
    EXPECT_EQ(low->sGetComment(), "typed");
    EXPECT_EQ(high->sGetComment(), "");
    EXPECT_EQ(Ask(WM_GET_VIEWED_SIGNALS), (std::vector<CSignal*>{high, low}));
    EXPECT_EQ(Cell(low, COL_COMMENT), "typed");
}

TEST_F(SignalListMessagesTest, IgnoredNotificationsChangeNoRowYetARedisplayShowsEveryRowAgain)
{
    CSignal* first = Add(1 * MHz, -50.0f);
    CSignal* second = Add(2 * MHz, -40.0f);
    {
        CSignalListView::IgnoreNotifications ignore(*m_pView);
        CSignal* hidden = Add(3 * MHz, -45.0f);
        EXPECT_EQ(Row(hidden), CSignalListView::NO_ROW);

        Write(
            [&]
            {
                first->SetComment("one");
                second->SetComment("two");
            });
        List().Update(first, nullptr);
        List().Update(std::vector<CSignal*>{first, second}, nullptr);
        EXPECT_EQ(Cell(first, COL_COMMENT) + Cell(second, COL_COMMENT), "");

        m_pView->SendMessage(WM_REDISPLAY_SIGNALS);
        EXPECT_EQ(Cell(first, COL_COMMENT), "one");
        EXPECT_EQ(Cell(second, COL_COMMENT), "two");
    }
    EXPECT_FALSE(m_pView->bIgnoringNotifications());
    EXPECT_NE(Row(Add(4 * MHz, -45.0f)), CSignalListView::NO_ROW);
}

TEST_F(SignalListMessagesTest, QuestionsAnswerInRowOrderSelectionOrderAndAddingOrder)
{
    // Added 1, 2, 3, 5 MHz; the rows sorted on frequency descending.
    CSignal* s1 = Add(1 * MHz, -50.0f);
    CSignal* s2 = Add(2 * MHz, -40.0f);
    CSignal* s3 = Add(3 * MHz, -45.0f);
    CSignal* s5 = Add(5 * MHz, -60.0f);
    m_pView->Grid().SortRows(Column(COL_FREQUENCY), true);
    EXPECT_EQ(Ask(WM_GET_VIEWED_SIGNALS), (std::vector<CSignal*>{s5, s3, s2, s1}));
    Select({s1, s3});
    EXPECT_EQ(Ask(WM_GET_SELECTED_SIGNALS), (std::vector<CSignal*>{s3, s1}));

    const struct
    {
        double start, stop; // MHz
        std::vector<CSignal*> expected;
    } cases[] = {
        {3, 1, {s1, s2, s3}}, {1, 3, {s1, s2, s3}}, {2, 2, {s2}}, {2.5, 4, {s3}}, {6, 7, {}},
    };
    for (const auto& c : cases)
    {
        CFreqRange range(c.start * MHz, c.stop * MHz);
        EXPECT_EQ(Ask(WM_GET_SIGNALS_FROM_RANGE, reinterpret_cast<WPARAM>(&range)), c.expected)
            << c.start << " to " << c.stop;
    }
}

TEST_F(SignalListMessagesTest, UpdatesShowTheRowAgainAndRedrawTheMarkersRemovalsLeaveThem)
{
    Settings().m_bAmpMarkers = true;
    CSignal* kept = Add(10 * MHz, -50.0f);
    CSignal* gone = Add(20 * MHz, -40.0f);
    EXPECT_EQ(Markers(), (std::vector<Marker>{{1, 10 * MHz, -50.0}, {1, 20 * MHz, -40.0}}));

    List().Delete(std::vector<CSignal*>{gone}, nullptr);
    EXPECT_EQ(Row(gone), CSignalListView::NO_ROW);
    EXPECT_EQ(Markers().size(), 2u);

    Write([&] { kept->SetPeakAmp(-30.0f); });
    List().Update(kept, nullptr);
    Settle();
    EXPECT_EQ(Cell(kept, COL_PEAK), "77.0"); // -30 dBm in dBuV
    EXPECT_EQ(Markers(), (std::vector<Marker>{{1, 10 * MHz, -30.0}}));
}

TEST_F(SignalListMessagesTest, MarkersFollowTheSwitchesAndTheSelectedRows)
{
    CSignal* full = Add(10 * MHz, -50.0f, -55.0f, -60.0f);
    CSignal* peak = Add(20 * MHz, -40.0f);
    CSignal* ab = Add(30 * MHz, NOVAL, NOVAL, NOVAL, 6.0f);
    CSignal* qp = Add(40 * MHz, NOVAL, -57.0f);
    const std::vector<Marker> amplitudes = {{1, 10 * MHz, -50.0}, {2, 10 * MHz, -55.0},
                                            {3, 10 * MHz, -60.0}, {1, 20 * MHz, -40.0},
                                            {6, 30 * MHz, 6.0},   {2, 40 * MHz, -57.0}};
    auto plus = [](std::vector<Marker> markers, const std::vector<Marker>& more)
    {
        markers.insert(markers.end(), more.begin(), more.end());
        return markers;
    };
    const struct
    {
        const char* what;
        bool bAmp, bHighlight;
        std::vector<const CSignal*> selected;
        std::vector<Marker> expected;
    } cases[] = {
        {"both on, two rows selected",
         true,
         true,
         {full, peak},
         plus(amplitudes, {{4, 10 * MHz, -50.0}, {4, 20 * MHz, -40.0}})},
        {"amplitudes only", true, false, {full, peak}, amplitudes},
        {"highlight of an A-B value only", false, true, {ab}, {{5, 30 * MHz, 6.0}}},
        {"highlight of the first amplitude present", false, true, {qp}, {{4, 40 * MHz, -57.0}}},
        {"both off", false, false, {full}, {}},
    };
    for (const auto& c : cases)
    {
        Select(c.selected);
        m_pView->SetAmplitudeMarkers(c.bAmp);
        m_pView->SetHighlightMarkers(c.bHighlight);
        EXPECT_EQ(Markers(), c.expected) << c.what;
        EXPECT_EQ(Settings().m_bAmpMarkers, c.bAmp);
        EXPECT_EQ(Settings().m_bHighLightMarkers, c.bHighlight);
    }
}

TEST_F(SignalListMessagesTest, ReleasesWithoutASelectionLeaveTheSameMarkers)
{
    Add(10 * MHz, -50.0f, -55.0f);
    Add(20 * MHz, -40.0f);
    m_pView->SetAmplitudeMarkers(true);
    m_pView->clearSelection();
    const std::vector<Marker> before = Markers();
    ASSERT_EQ(before.size(), 3u);
    for (int i = 0; i < 10; ++i)
        ReleaseOverCells();
    EXPECT_EQ(Markers(), before);
}

// Open of a list with its amplitude markers on adds every row's markers and
// has the graph draw them once, not once a row; each is on the graph.
TEST_F(SignalListMessagesTest, OpenDrawsTheMarkersOfEveryRowOnce)
{
    Settings().m_bAmpMarkers = true;
    std::vector<CSignal*> signals;
    for (int i = 0; i < 150; ++i)
    {
        signals.push_back(new CSignal((10.0 + i) * MHz, -50.0f));
        signals.back()->SetQPAmp(-53.0f);
    }
    List().Insert(signals, nullptr);
    Settle();
    m_pView->AttachTest(nullptr);
    EXPECT_TRUE(Markers().empty());
    const unsigned long before = m_pGraph->nGetMarkerRefreshCount();
    m_pView->AttachTest(m_pSession.get());
    EXPECT_EQ(m_pGraph->nGetMarkerRefreshCount() - before, 1u);
    EXPECT_EQ(Markers().size(), 300u);
    EXPECT_EQ(m_pGraph->GetMainGraph().pGetWindow()->Model().GetAnnotations().size(), 300u);
}

// A trace given another colour in the graph's settings shows it in the
// trace cells of its signals, as a rebuild shows it.
TEST_F(SignalListMessagesTest, ATraceColourChangedInTheGraphShowsInItsCells)
{
    m_pSession->Insert(new CCompositeTrace("A", 0x0000FF, TRACETYPE_MEASURED, 0.0, 0.0));
    CSignal* signal = Add(10 * MHz, -50.0f);
    Write([&] { signal->SetTraceName("A"); });
    List().Update(signal, nullptr);
    Settle();
    const auto traceColour = [this, signal]
    { return m_pView->Grid().GetTextColor(Row(signal), Column(COL_TRACE_NAME)); };
    ASSERT_EQ(traceColour(), QColor(Qt::red));
    CGraphSettings settings;
    m_pGraph->GetGraphSettings(settings);
    settings.m_CompositeTraces.push_back("A");
    settings.m_strTraceColorName = "A";
    settings.m_crTraceColor = 0x00FF00;
    m_pGraph->SetGraphSettings(settings);
    Settle();
    EXPECT_EQ(traceColour(), QColor(Qt::green));
    EXPECT_EQ(Table(*m_pView), RebuiltTable());
}

// Whatever changes the list, the view shows the rows a view made afresh
// over the same list and settings shows (as after Open): the highest of each
// duplicate group, the top N, in frequency order; nothing leaves the list,
// and the duplicate marks are the list's.
TEST_F(SignalListMessagesTest, RowsFollowTheSettingsAsAfterARebuildWhateverChangesTheList)
{
    // Signals of 100 kHz frequency uncertainty: at 20 % those within 20 kHz
    // of one another are duplicates.
    const auto signal = [](double hz, float peak)
    {
        auto* s = new CSignal(hz, peak);
        s->SetFreqUncertainty(100e3f);
        return s;
    };
    const auto add = [&](double hz, float peak)
    { return List().Insert(signal(hz, peak), nullptr); };
    const auto moveTo = [this](CSignal* s, double hz)
    {
        Write([&] { s->SetFreq(hz); });
        List().UpdateFrequency(s);
        List().Update(s, nullptr);
    };
    CSignal* high = add(100 * MHz, -50.0f);
    CSignal* low = add(101 * MHz, -60.0f);
    CSignal* hand = add(50 * MHz, -70.0f);
    CSignal* strong = nullptr;
    CSignal* weak = nullptr;
    const struct
    {
        const char* what;
        std::function<void()> change;
        std::function<std::vector<CSignal*>()> expected;
        size_t nSignals;
        // A signal the rows leave out as a lower duplicate, none when null.
        CSignal* const* hidden;
    } cases[] = {
        {"inserted singly, sorted", [] {},
         [&] {
             return std::vector{hand, high, low};
         },
         3, nullptr},
        {"a measurement moves a peak onto another", [&] { moveTo(low, 100 * MHz); },
         [&] {
             return std::vector{hand, high};
         },
         3, &low},
        {"a vector insert of duplicates",
         [&]
         {
             strong = signal(30 * MHz, -40.0f);
             weak = signal(30.01 * MHz, -45.0f);
             List().Insert(std::vector<CSignal*>{weak, strong}, nullptr);
         },
         [&] {
             return std::vector{strong, hand, high};
         },
         5, &weak},
        {"the highest deleted, the next comes back",
         [&] { List().Delete(std::vector<CSignal*>{high}, nullptr); },
         [&] {
             return std::vector{strong, hand, low};
         },
         4, &weak},
        {"moved apart again", [&] { moveTo(weak, 20 * MHz); },
         [&] {
             return std::vector{weak, strong, hand, low};
         },
         4, nullptr},
        {"top 2 by peak",
         [&]
         {
             CListSettings top = Settings();
             top.m_nSignalFilterStyle = 3;
             top.m_lTopN = 2;
             top.m_bNoChange = false;
             m_pView->SetSettings(top);
             add(10 * MHz, -80.0f);
         },
         [&] {
             return std::vector{weak, strong};
         },
         5, nullptr},
    };
    for (const auto& c : cases)
    {
        c.change();
        Settle();
        const std::vector<CSignal*> rows = Ask(WM_GET_VIEWED_SIGNALS);
        EXPECT_EQ(rows, c.expected()) << c.what;
        EXPECT_EQ(rows, Rebuilt()) << c.what;
        EXPECT_EQ(List().size(), c.nSignals) << c.what;
        if (c.hidden)
        {
            EXPECT_EQ((*c.hidden)->eGetDuplicate(), SIGSTATUS_YES) << c.what;
        }
    }
}
} // namespace
