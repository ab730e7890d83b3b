// The signal list view's rows against those of a view made afresh over the
// same list (as Open makes it) after the changes a run and the user make:
// random changes under every list setting and sort column, a measurement
// followed and drawn notice by notice with the graph's markers on, and the
// ways in which the rows once stayed wrong until something rebuilt them.

#include "vistal/ui/signallist/SignalListView.h"

#include "ordovan/CompositeTrace.h"
#include "support/LimitLine.h"
#include "testsupport/Frequencies.h"
#include "testsupport/SignalListViewFixture.h"
#include "units/NoValueMarks.h"
#include "vistal/ui/graph/CompositeTraceView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>

#include <algorithm>
#include <functional>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// The list settings the rows are compared under, and the sort columns.
struct Setting
{
    const char* what;
    std::function<void(CListSettings&)> apply;
};
const std::vector<Setting>& Settings_()
{
    static const std::vector<Setting> settings = {
        {"the default", [](CListSettings&) {}},
        {"every duplicate", [](CListSettings& s) { s.m_bDuplicates = false; }},
        {"no ambients", [](CListSettings& s) { s.m_bAmbients = false; }},
        {"over the limit line",
         [](CListSettings& s)
         {
             s.m_nSignalFilterStyle = 1;
             s.m_strLimitLine = "Class B";
             s.m_nLimitDetector = DETECTOR_PEAK;
         }},
        {"the top 3 by peak",
         [](CListSettings& s)
         {
             s.m_nSignalFilterStyle = 3;
             s.m_lTopN = 3;
             s.m_nDetector = DETECTOR_PEAK;
         }},
        {"the top 4 by QP with every duplicate",
         [](CListSettings& s)
         {
             s.m_nSignalFilterStyle = 3;
             s.m_lTopN = 4;
             s.m_nDetector = DETECTOR_QUASI_PEAK;
             s.m_bDuplicates = false;
         }},
        {"trace A", [](CListSettings& s) { s.m_strTraceName = "A"; }},
    };
    return settings;
}
struct SortColumn
{
    const char* what;
    COLUMN_NAMES column;
    COLSORTORDER order;
};
const std::vector<SortColumn>& SortColumns()
{
    static const std::vector<SortColumn> columns = {
        {"frequency", COL_FREQUENCY, COLSORT_ASCENDING},
        {"peak, descending", COL_PEAK, COLSORT_DESCENDING},
        {"QP", COL_QP, COLSORT_ASCENDING},
        {"duplicate", COL_DUPLICATE, COLSORT_ASCENDING},
        {"potential ambient, descending", COL_POTENTIAL_AMBIENT, COLSORT_DESCENDING},
        {"trace name", COL_TRACE_NAME, COLSORT_ASCENDING},
        {"a column not shown", COL_TOWER, COLSORT_ASCENDING},
    };
    return columns;
}

class RandomChanges;

class SignalListDerivationTest : public SignalListViewFixture
{
    friend class RandomChanges;

protected:
    void SetUp() override
    {
        SignalListViewFixture::SetUp();
        // 40 dBuV (-67 dBm) over the whole range.
        m_pLine = new CLimitLine("Class B", "B", INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_MHZ,
                                 AMP_DBUV, 0);
        SetLineLevel(40.0f);
        m_pSession->Insert(m_pLine);
        // The trace cells of signals of trace A show its colour.
        m_pSession->Insert(new CCompositeTrace("A", 0x0000FF, TRACETYPE_MEASURED, 0.0, 0.0));
        ShowView();
    }

    void SetLineLevel(float dBuV)
    {
        m_pLine->DeleteAll();
        m_pLine->Insert(CSegment(1.0, dBuV, 1000.0, dBuV));
    }

    // A signal of 100 kHz frequency uncertainty: at 20 % those within 20 kHz
    // of one another are duplicates. Its QP is 3 dB below its peak.
    static CSignal* Make(double hz, float peak, const char* trace = "")
    {
        auto* signal = new CSignal(hz, peak);
        signal->SetFreqUncertainty(100e3f);
        signal->SetQPAmp(peak - 3.0f);
        signal->SetTraceName(trace);
        return signal;
    }
    CSignal* Add(double hz, float peak, const char* trace = "")
    {
        return List().Insert(Make(hz, peak, trace), nullptr);
    }

    // Writes signals as the worker does: under the test's data lock.
    template <class F> void Write(F&& write)
    {
        std::unique_lock lock(*List().pGetLock());
        write();
    }
    // A run's measurement of one signal, without its notice: new values,
    // moved to its place in the list.
    void Measured(CSignal* signal, double hz, float peak)
    {
        Write(
            [&]
            {
                signal->SetFreq(hz);
                signal->SetPeakAmp(peak);
                signal->SetQPAmp(peak - 3.0f);
            });
        List().UpdateFrequency(signal);
    }

    // The settings with the duplicate and potential-ambient columns shown,
    // sorted on the column given, applied.
    void Apply(const Setting& setting, const SortColumn& sort)
    {
        CListSettings applied = m_original;
        applied.InsertColumnNameAt(1, COL_DUPLICATE);
        applied.InsertColumnNameAt(2, COL_POTENTIAL_AMBIENT);
        setting.apply(applied);
        applied.SetSortOrder(sort.column, sort.order);
        applied.m_bNoChange = false;
        m_pView->SetSettings(applied);
    }

    unsigned long Row(const CSignal* signal) const { return m_pView->GetRowForSignal(signal); }
    void Select(const CSignal* signal)
    {
        m_pView->clearSelection();
        m_pView->selectionModel()->select(
            m_pView->Grid().index(static_cast<int>(Row(signal)) - 1, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    std::vector<CSignal*> Viewed()
    {
        std::vector<CSignal*> rows;
        m_pView->SendMessage(WM_GET_VIEWED_SIGNALS, 0, reinterpret_cast<LPARAM>(&rows));
        return rows;
    }
    // The frequencies of the rows, in MHz.
    std::vector<double> RowFreqs(const Rows& rows)
    {
        std::vector<double> freqs;
        std::shared_lock lock(*List().pGetLock());
        for (const auto& row : rows)
            freqs.push_back(row.first->dGetFreq() / MHz);
        return freqs;
    }

    CListSettings m_original;
    CLimitLine* m_pLine = nullptr;
};

// Random changes of a small list, each followed as the window follows it;
// after every change the rows and every cell equal those of a view made
// afresh over the list, under every list setting and sort column.
class RandomChanges
{
public:
    RandomChanges(SignalListDerivationTest& test, unsigned seed) : m_test(test), m_random(seed) {}

    // One change; its description.
    std::string Step();

    std::vector<CSignal*> m_signals;

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    double Freq()
    {
        static const double offsets[] = {0.0, 0.0, 0.005, 0.01};
        return (10.0 + 5.0 * Pick(8) + offsets[Pick(4)]) * MHz;
    }
    float Peak()
    {
        static const float peaks[] = {-75.0f, -60.0f, -50.0f, -50.0f, -40.0f, -30.0f};
        return peaks[Pick(6)];
    }
    const char* Trace() { return Pick(2) ? "A" : ""; }
    CSignal* Any()
    {
        return m_signals[static_cast<std::size_t>(Pick(static_cast<int>(m_signals.size())))];
    }
    void Forget(const CSignal* signal) { std::erase(m_signals, signal); }
    // The signal of a random row; null without rows.
    CSignal* AnyRow()
    {
        const std::vector<CSignal*> rows = m_test.Viewed();
        return rows.empty() ? nullptr
                            : rows[static_cast<std::size_t>(Pick(static_cast<int>(rows.size())))];
    }

    SignalListDerivationTest& m_test;
    std::mt19937 m_random;
};

std::string RandomChanges::Step()
{
    SignalListDerivationTest& t = m_test;
    std::ostringstream what;
    const int kind = m_signals.size() < 4 ? 0 : m_signals.size() > 18 ? 9 : Pick(12);
    switch (kind)
    {
    case 0:
    {
        const double hz = Freq();
        m_signals.push_back(t.Add(hz, Peak(), Trace()));
        what << "inserted at " << hz / MHz;
        break;
    }
    case 1:
    {
        std::vector<CSignal*> more = {SignalListDerivationTest::Make(Freq(), Peak(), Trace()),
                                      SignalListDerivationTest::Make(Freq(), Peak())};
        t.List().Insert(more, nullptr);
        m_signals.insert(m_signals.end(), more.begin(), more.end());
        what << "two inserted at once";
        break;
    }
    case 2:
    case 3:
    {
        // The worker writes the next signal before the window has followed
        // the notice of the last.
        const int n = 1 + Pick(4);
        CSignal* last = nullptr;
        what << "measured, the worker ahead:";
        for (int i = 0; i < n; ++i)
        {
            CSignal* signal = Any();
            const double hz = Pick(2) ? Freq() : signal->dGetFreq();
            t.Measured(signal, hz, Peak());
            what << " " << hz / MHz;
            if (last)
            {
                t.Settle();
                t.List().Update(last, nullptr);
            }
            last = signal;
        }
        t.List().Update(last, nullptr);
        break;
    }
    case 4:
    {
        CSignal* signal = Any();
        const bool bAmbient = !signal->bGetAmbient();
        t.List().SetAmbient({signal}, bAmbient);
        what << "ambient " << bAmbient << " through the list";
        break;
    }
    case 5:
    {
        CSignal* signal = AnyRow();
        if (!signal)
            return "nothing to mark";
        t.Select(signal);
        if (signal->bGetAmbient())
            t.m_pView->OnRemoveFromAmbientList();
        else
            t.m_pView->OnSaveToAmbientList();
        t.m_pView->clearSelection();
        what << "ambient switched through the commands";
        break;
    }
    case 6:
    {
        CSignal* signal = Any();
        const char* trace = signal->sGetTraceName().IsEmpty() ? "A" : "";
        t.Write([&] { signal->SetTraceName(trace); });
        t.List().Update(signal, nullptr);
        what << "trace name '" << trace << "'";
        break;
    }
    case 7:
    {
        const std::size_t setting = static_cast<std::size_t>(Pick(7));
        const std::size_t sort = static_cast<std::size_t>(Pick(7));
        t.Apply(Settings_()[setting], SortColumns()[sort]);
        what << "settings: " << Settings_()[setting].what << ", sorted on "
             << SortColumns()[sort].what;
        break;
    }
    case 8:
    {
        static const float levels[] = {30.0f, 40.0f, 50.0f, 60.0f};
        const float level = levels[Pick(4)];
        t.SetLineLevel(level);
        t.m_pView->UpdateLimits("Class B");
        what << "the limit line at " << level << " dBuV";
        break;
    }
    case 9:
    {
        CSignal* signal = Any();
        Forget(signal);
        t.List().Delete(std::vector<CSignal*>{signal}, nullptr);
        what << "deleted from the list";
        break;
    }
    case 10:
    {
        CSignal* signal = AnyRow();
        if (!signal)
            return "nothing to delete";
        t.Select(signal);
        t.m_pView->DeleteSelectedSignals();
        Forget(signal);
        what << "its row deleted";
        break;
    }
    default:
    {
        // A row selected, a signal inserted below it (the user's place), and
        // the row let go.
        const CSignal* chosen = AnyRow();
        if (!chosen)
            return "nothing to select";
        t.Select(chosen);
        m_signals.push_back(t.Add(Freq(), Peak(), Trace()));
        t.Settle();
        t.m_pView->clearSelection();
        what << "inserted below a selected row, let go";
        break;
    }
    }
    return what.str();
}
} // namespace

// Random changes under one list setting, from two seeds, in every sort
// order. Each setting and seed is a case of its own, so that the cases run
// side by side.
class SignalListRandomChangesTest
    : public SignalListDerivationTest,
      public ::testing::WithParamInterface<std::tuple<unsigned, std::size_t>>
{
};

TEST_P(SignalListRandomChangesTest, LeaveTheRowsOfAFreshView)
{
    const auto [seed, setting] = GetParam();
    m_original = Settings();
    for (std::size_t sort = 0; sort < SortColumns().size(); ++sort)
    {
        std::vector<CSignal*> all;
        List().GetSignalList(nullptr, all);
        List().Delete(all, nullptr);
        SetLineLevel(40.0f);
        Apply(Settings_()[setting], SortColumns()[sort]);
        RandomChanges changes(*this, seed * 1000 + static_cast<unsigned>(setting * 10 + sort));
        std::vector<std::string> steps;
        for (int step = 0; step < 40; ++step)
        {
            steps.push_back(changes.Step());
            Settle();
            const Rows rows = Table(*m_pView);
            const Rows rebuilt = RebuiltTable();
            if (rows == rebuilt)
                continue;
            std::ostringstream history;
            for (const std::string& s : steps)
                history << "\n  " << s;
            ADD_FAILURE() << "seed " << seed << ", " << Settings_()[setting].what << ", sorted on "
                          << SortColumns()[sort].what << ", after:" << history.str()
                          << "\nrows:    " << ::testing::PrintToString(RowFreqs(rows))
                          << "\nrebuilt: " << ::testing::PrintToString(RowFreqs(rebuilt)) << "\n"
                          << ::testing::PrintToString(rows) << "\n"
                          << ::testing::PrintToString(rebuilt);
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EverySetting, SignalListRandomChangesTest,
                         ::testing::Combine(::testing::Values(7u, 11u),
                                            ::testing::Range<std::size_t>(0, Settings_().size())),
                         [](const ::testing::TestParamInfo<std::tuple<unsigned, std::size_t>>& info)
                         {
                             return "Seed" + std::to_string(std::get<0>(info.param)) + "Setting" +
                                    std::to_string(std::get<1>(info.param));
                         });

// A measurement of every signal in ascending frequency (new amplitudes, some
// moved onto a neighbour), each notice followed and drawn before the next,
// with the amplitude and highlight markers on: after every notice the
// graph holds exactly the markers of the rows (and of the selected row)
// where they are drawn, and the rows and cells are a fresh view's, in every
// sort order.
TEST_F(SignalListDerivationTest, AMeasurementDrawnNoticeByNoticeLeavesTheRowsAndMarkersOfAFreshView)
{
    CCompositeTraceView graph;
    graph.resize(600, 300);
    graph.show();
    m_app.m_pGraphView = &graph;
    m_original = Settings();
    m_original.m_bAmpMarkers = true;
    m_original.m_bHighLightMarkers = true;
    using Marker = std::tuple<int, double, double>;
    // The markers the rows ask for, sorted.
    const auto expected = [this]
    {
        std::vector<Marker> markers;
        const unsigned long selected =
            m_pView->GetSelectedRows().empty() ? 0 : m_pView->GetSelectedRows().front();
        std::shared_lock lock(*List().pGetLock());
        for (unsigned long row = 1; row <= m_pView->Grid().GetRowCount(); ++row)
        {
            const auto* s = static_cast<const CSignal*>(m_pView->Grid().GetItemDataPtr(row));
            const double hz = s->dGetFreq();
            markers.emplace_back(CCompositeTraceView::PEAK_MARKER, hz, s->fGetPeakAmp());
            markers.emplace_back(CCompositeTraceView::QP_MARKER, hz, s->fGetQPAmp());
            if (row == selected)
                markers.emplace_back(CCompositeTraceView::HIGHLIGHT_MARKER, hz, s->fGetPeakAmp());
        }
        std::sort(markers.begin(), markers.end());
        return markers;
    };
    const auto shown = [&graph]
    {
        std::vector<Marker> markers;
        for (const CCompositeTraceView::MARKER_INFO& m : graph.GetMarkers())
            markers.emplace_back(static_cast<int>(m.type), m.x, m.y);
        std::sort(markers.begin(), markers.end());
        return markers;
    };
    std::mt19937 random(5);
    for (const SortColumn& sort : SortColumns())
    {
        std::vector<CSignal*> all;
        List().GetSignalList(nullptr, all);
        List().Delete(all, nullptr);
        std::vector<CSignal*> signals;
        for (int i = 0; i < 12; ++i)
            signals.push_back(Make((10.0 + 5.0 * i) * MHz, -60.0f + 2.0f * i, i % 3 ? "" : "A"));
        List().Insert(signals, nullptr);
        Apply(Settings_()[0], sort);
        Settle();
        Select(signals[4]);
        for (std::size_t i = 0; i < signals.size(); ++i)
        {
            // Every third signal moves onto its neighbour's frequency.
            const double hz = signals[i]->dGetFreq() + (i % 3 == 2 ? 5.005 * MHz : 0.0);
            Measured(signals[i], hz, std::uniform_real_distribution<float>(-80.0f, -30.0f)(random));
            List().Update(signals[i], nullptr);
            Settle();
            QApplication::processEvents(); // the paint of the pass
            ASSERT_EQ(shown(), expected()) << "sorted on " << sort.what << ", signal " << i;
            // Drawn on the graph where they are: one annotation a marker.
            ASSERT_EQ(graph.GetMainGraph().pGetWindow()->Model().GetAnnotations().size(),
                      graph.nGetMarkerCount());
            // The fresh view without the graph, whose markers stay this view's.
            m_app.m_pGraphView = nullptr;
            const Rows rebuilt = RebuiltTable();
            m_app.m_pGraphView = &graph;
            ASSERT_EQ(Table(*m_pView), rebuilt) << "sorted on " << sort.what << ", signal " << i;
        }
    }
    m_pView->AttachTest(nullptr);
    m_app.m_pGraphView = nullptr;
}

// Sorted on a column where every row ties, a measurement whose worker has
// moved the next signal before the window followed the last: the rows end
// in the order of a rebuild, not in one a search misled by the next
// signal's new value made.
TEST_F(SignalListDerivationTest, TheWorkerRunningAheadOfTheWindowLeavesTheRowsInOrder)
{
    m_original = Settings();
    Apply(Settings_()[0], {"duplicate", COL_DUPLICATE, COLSORT_ASCENDING});
    std::vector<CSignal*> s;
    for (double mhz : {5.0, 10.0, 15.0, 20.0, 40.0, 50.0})
        s.push_back(Add(mhz * MHz, -50.0f));
    Settle();

    Measured(s[5], 50 * MHz, -40.0f);
    List().Update(s[5], nullptr);
    Measured(s[2], 55 * MHz, -45.0f); // before the window has followed s[5]
    Settle();
    List().Update(s[2], nullptr);
    Settle();
    EXPECT_EQ(RowFreqs(Table(*m_pView)), (std::vector<double>{5, 10, 20, 40, 50, 55}));
    EXPECT_EQ(Table(*m_pView), RebuiltTable());
}

// The worker moves a signal next to a measured one and on again before the
// window has followed either: the measured one is marked a duplicate of it
// meanwhile, and not any more once the mover's notice is followed.
TEST_F(SignalListDerivationTest, ASignalMovedOnBeforeItsNoticeLeavesNoStaleMark)
{
    m_original = Settings();
    Apply(Settings_()[1], SortColumns()[0]);
    CSignal* measured = Add(25.01 * MHz, -50.0f);
    CSignal* mover = Add(40 * MHz, -60.0f);
    Settle();

    Measured(measured, 25.01 * MHz, -45.0f);
    List().Update(measured, nullptr);
    Measured(mover, 25 * MHz, -60.0f);
    Settle(); // the measured signal marked against the mover at 25 MHz
    Measured(mover, 20.005 * MHz, -60.0f);
    List().Update(mover, nullptr);
    Settle();
    EXPECT_EQ(measured->eGetDuplicate(), SIGSTATUS_NO);
    EXPECT_EQ(Table(*m_pView), RebuiltTable());
}

// A signal inserted while one row is selected lands below it (the user's
// place); the rows whose marks the insert changed are in order meanwhile,
// and every row once the row is let go.
TEST_F(SignalListDerivationTest, RowsComeBackInOrderAfterAnInsertBelowTheSelectedRow)
{
    m_original = Settings();
    Apply(Settings_()[1], {"duplicate, descending", COL_DUPLICATE, COLSORT_DESCENDING});
    CSignal* low = Add(10 * MHz, -50.0f);
    CSignal* high = Add(50 * MHz, -50.0f);
    Settle();
    Select(low);
    CSignal* twin = Add(50.005 * MHz, -55.0f); // a duplicate of high
    Settle();
    EXPECT_EQ(Row(twin), Row(low) + 1);
    EXPECT_LT(Row(high), Row(low)); // marked a duplicate: before the others
    m_pView->clearSelection();
    Settle();
    EXPECT_EQ(Table(*m_pView), RebuiltTable());
    EXPECT_EQ(Viewed(), (std::vector<CSignal*>{high, twin, low}));
}

// Over the limit line, a line lowered selects the signals over it now,
// whether the window is told of the line or only of a later notice.
TEST_F(SignalListDerivationTest, AChangedFilterLineSelectsTheSignalsOverItsNewValues)
{
    m_original = Settings();
    Apply(Settings_()[3], SortColumns()[0]);
    CSignal* strong = Add(10 * MHz, -50.0f); // 57 dBuV
    CSignal* weak = Add(20 * MHz, -80.0f);   // 27 dBuV
    Settle();
    ASSERT_EQ(Viewed(), std::vector<CSignal*>{strong});

    SetLineLevel(20.0f);
    m_pView->UpdateLimits("Class B");
    Settle();
    EXPECT_EQ(Viewed(), (std::vector<CSignal*>{strong, weak})) << "told of the line";

    SetLineLevel(40.0f); // the window not told
    Measured(strong, 10 * MHz, -49.0f);
    List().Update(strong, nullptr);
    Settle();
    EXPECT_EQ(Viewed(), std::vector<CSignal*>{strong}) << "after a later notice";
    EXPECT_EQ(Table(*m_pView), RebuiltTable());
}

// Save to and Remove from Ambient List through one list view: a second view
// of the same list shows the marks the list gave its neighbours.
TEST_F(SignalListDerivationTest, AnotherViewShowsTheMarksOfTheAmbientCommands)
{
    m_original = Settings();
    Apply(Settings_()[1], SortColumns()[0]);
    CSignal* saved = Add(10 * MHz, -50.0f);
    CSignal* near = Add(10.005 * MHz, -60.0f);
    Add(30 * MHz, -50.0f);
    Settle();
    CSignalListView other;
    other.AttachTest(m_pSession.get());
    const struct
    {
        const char* what;
        std::function<void()> command;
        SIGSTATUS potential;
    } cases[] = {
        {"saved to the ambient list", [this] { m_pView->OnSaveToAmbientList(); }, SIGSTATUS_YES},
        {"removed from it", [this] { m_pView->OnRemoveFromAmbientList(); }, SIGSTATUS_NO},
    };
    for (const auto& c : cases)
    {
        Select(saved);
        c.command();
        m_pView->clearSelection();
        Settle();
        ASSERT_TRUE(bListSettled(other)) << c.what;
        EXPECT_EQ(near->eGetPotentialAmbient(), c.potential) << c.what;
        const Rows rebuilt = RebuiltTable();
        EXPECT_EQ(Table(other), rebuilt) << c.what;
        EXPECT_EQ(Table(*m_pView), rebuilt) << c.what;
    }
}

// The top 3 with lower duplicates hidden: deleting a shown row brings the
// hidden duplicate in as the third.
TEST_F(SignalListDerivationTest, DeletingARowShowsAsManyRowsAsTheSettingsSelect)
{
    m_original = Settings();
    Apply(Settings_()[4], SortColumns()[0]);
    // Without an uncertainty only signals of one frequency are duplicates.
    const auto add = [this](double mhz, float peak)
    {
        CSignal* signal = Make(mhz * MHz, peak);
        signal->SetFreqUncertainty(0.0f);
        return List().Insert(signal, nullptr);
    };
    CSignal* first = add(47.988, -40.0f);
    add(47.988, -50.0f);
    add(48.000, -45.0f);
    add(144.000, -30.0f);
    add(144.000, -60.0f);
    add(144.000, -70.0f);
    Settle();
    ASSERT_EQ(RowFreqs(Table(*m_pView)), (std::vector<double>{47.988, 48.0, 144.0}));
    Select(first);
    m_pView->DeleteSelectedSignals();
    Settle();
    EXPECT_EQ(RowFreqs(Table(*m_pView)), (std::vector<double>{47.988, 48.0, 144.0}));
    EXPECT_EQ(Table(*m_pView), RebuiltTable());
}

// A value that goes leaves its cell empty: a trace name cleared, an
// amplitude no longer measured.
TEST_F(SignalListDerivationTest, AValueThatGoesEmptiesItsCell)
{
    m_original = Settings();
    Apply(Settings_()[0], SortColumns()[0]);
    CSignal* signal = Add(10 * MHz, -50.0f, "A");
    Settle();
    Write(
        [&]
        {
            signal->SetTraceName("");
            signal->SetQPAmp(NOVAL);
        });
    List().Update(signal, nullptr);
    Settle();
    EXPECT_EQ(Table(*m_pView), RebuiltTable());
    int qp = -1;
    int trace = -1;
    ASSERT_TRUE(Settings().bGetColumnNameIndex(COL_QP, qp));
    ASSERT_TRUE(Settings().bGetColumnNameIndex(COL_TRACE_NAME, trace));
    EXPECT_EQ(Table(*m_pView)[0].second[static_cast<std::size_t>(qp)], "");
    EXPECT_EQ(Table(*m_pView)[0].second[static_cast<std::size_t>(trace)], "");
}
