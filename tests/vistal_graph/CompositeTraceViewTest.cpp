#include "vistal/ui/graph/CompositeTraceView.h"
#include "platform/DateForm.h"

#include "devices/TestResourceFolder.h"
#include "graphkit/PlotLayout.h"
#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "platform/Event.h"
#include "support/LimitLine.h"
#include "support/ReceiverState.h"
#include "support/Trace.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingTarget.h"
#include "units/NoValueMarks.h"
#include "units/Units.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QMouseEvent>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A linear segment of amplitudes (dBm) from start to stop (Hz), without
// corrections.
void InsertSegment(CCompositeTrace& trace, double start, double stop,
                   const std::vector<float>& amps)
{
    CReceiverState state;
    state.SetStartFreq(start);
    state.SetStopFreq(stop);
    state.SetSweepStyle(INTERPOLATION_LINEAR);
    state.SetRBW(120000.0f);
    state.SetVBW(360000.0f);
    state.SetDetector(DETECTOR_PEAK);
    const std::vector<float> none(amps.size(), NOVAL);
    const CTrace correction(static_cast<unsigned>(none.size()), none.data(), 0, 1,
                            INTERPOLATION_LINEAR);
    trace.Insert(static_cast<unsigned>(amps.size()), amps.data(), correction, correction, state);
}

// The view's date text for a time: the program's one date form.
QString DateText(const QDateTime& when)
{
    const COleDateTime at(when.date().year(), when.date().month(), when.date().day(),
                          when.time().hour(), when.time().minute(), when.time().second());
    return QString::fromStdString(date_form::sDateTime(at).str());
}

// A test (installed as the application's) with a limit-line folder, and the
// view on it, shown offscreen at 800 by 600. The view goes before the test.
class TraceViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        m_pSession = std::make_unique<CSession>(false);
        auto* limits = new CTestResourceFolder;
        limits->SetName("Limit Lines");
        m_pSession->SetLimitLines(limits);
        m_app.m_pSession = m_pSession.get();
        m_pView = std::make_unique<CCompositeTraceView>();
        m_pView->resize(800, 600);
        m_pView->show();
    }

    void TearDown() override
    {
        m_pView.reset();
        m_app.m_pSession = nullptr;
    }

    // A trace of the test with a segment of amplitudes (dBm) over start..stop (Hz).
    CCompositeTrace* AddTrace(const char* name, unsigned long colour, TRACETYPE type, double start,
                              double stop, const std::vector<float>& amps)
    {
        auto* trace = new CCompositeTrace(name, colour, type, 0.0, 0.0);
        InsertSegment(*trace, start, stop, amps);
        return m_pSession->Insert(trace);
    }

    // A limit line of the test, flat at amp dBuV over 30 to 1000 MHz.
    CLimitLine* AddLimit(const char* name, const char* shortName, int margin, unsigned long colour,
                         float amp = 40.0f)
    {
        auto* line = new CLimitLine(name, shortName, INTERPOLATION_LINEAR, INTERPOLATION_LOG,
                                    FREQ_MHZ, AMP_DBUV, 0);
        line->SetMargin(margin);
        line->SetColor(colour);
        line->Insert(CSegment(30.0, amp, 1000.0, amp));
        return m_pSession->Insert(line);
    }

    // The records as names: a trace's name, a limit line's short name, "M "
    // and the short name for a margin line, "P" for the placeholder.
    std::vector<std::string> Order() const
    {
        std::vector<std::string> names;
        for (const auto& record : m_pView->GetSubsetInfo())
        {
            switch (record.eType)
            {
            case CCompositeTraceView::SUBSET_TRACE:
                names.push_back(static_cast<CCompositeTrace*>(record.pObject)->sGetName().c_str());
                break;
            case CCompositeTraceView::SUBSET_LIMIT:
                names.push_back(static_cast<CLimitLine*>(record.pObject)->sGetShortName().c_str());
                break;
            case CCompositeTraceView::SUBSET_MARGIN:
                names.push_back(std::string("M ") +
                                static_cast<CLimitLine*>(record.pObject)->sGetShortName().c_str());
                break;
            case CCompositeTraceView::SUBSET_PLACEHOLDER:
                names.push_back("P");
                break;
            }
        }
        return names;
    }

    const CPlotModel& Model(CGraph& graph) const { return graph.pGetWindow()->Model(); }
    const CPlotModel& Main() const { return Model(m_pView->GetMainGraph()); }

    // The current settings with changes, applied.
    template <class Change> void Apply(Change change)
    {
        CGraphSettings settings;
        m_pView->GetGraphSettings(settings);
        change(settings);
        m_pView->SetGraphSettings(settings);
    }

    CFakeApplication m_app;
    std::unique_ptr<CSession> m_pSession;
    std::unique_ptr<CCompositeTraceView> m_pView;
};
} // namespace

TEST_F(TraceViewTest, EmptyGraphKeepsOneNullPlaceholderDatedNow)
{
    const QDateTime before = QDateTime::currentDateTime();
    m_pView->RefreshTraces();
    const QDateTime after = QDateTime::currentDateTime();

    ASSERT_EQ(Order(), std::vector<std::string>{"P"});
    const CPlotModel& model = Main();
    ASSERT_EQ(model.nGetSubsets(), 1);
    ASSERT_EQ(model.GetXData().size(), size_t(CCompositeTraceView::POINTS));
    for (int p = 0; p < CCompositeTraceView::POINTS; ++p)
        EXPECT_FALSE(model.bHasData(0, p)) << p;

    const std::string bottom = model.GetTitleLines(true).at(0);
    const std::string date = bottom.substr(0, bottom.find('|'));
    EXPECT_TRUE(date == DateText(before).toStdString() || date == DateText(after).toStdString())
        << date;
    EXPECT_EQ(bottom.substr(bottom.find('|')), "||(Start = 30.00, Stop = 1000.00) MHz");
    EXPECT_EQ(model.GetTitleLines(false).at(0), "dBuV||");
    EXPECT_FALSE(model.bRightAxisOn());
}

// Two traces, a limit line without margin, one with a margin, an A-B trace:
// groups in order, each group turned round at every rebuild.
TEST_F(TraceViewTest, SubsetGroupsMarginLineAndRightAxis)
{
    CCompositeTrace* t1 = AddTrace("T1", 0x0000FF, TRACETYPE_MEASURED, 100e6, 200e6, {-60, -60});
    CCompositeTrace* t2 = AddTrace("T2", 0x00FF00, TRACETYPE_MAX, 300e6, 400e6, {-70, -70});
    CLimitLine* l0 = AddLimit("Limit Zero", "L0", 0, 0x00FF00);
    CLimitLine* l6 = AddLimit("Limit Six", "L6", -6, 0x0000FF);
    CCompositeTrace* ab = AddTrace("AB", 0xFF0000, TRACETYPE_AB, 500e6, 600e6, {5, 5});
    m_pView->ShowTrace(t1);
    m_pView->ShowTrace(t2);
    m_pView->ShowTrace(l0);
    m_pView->ShowTrace(l6);
    m_pView->ShowTrace(ab);
    m_pView->ShowTrace(t1); // shown already

    const std::vector<std::vector<std::string>> rebuilds{
        {"T2", "T1", "M L6", "L6", "L0", "P", "AB"},
        {"T1", "T2", "L0", "L6", "M L6", "P", "AB"},
    };
    for (const auto& expected : rebuilds)
    {
        m_pView->RefreshTraces();
        EXPECT_EQ(Order(), expected);
    }

    const CPlotModel& model = Main();
    const std::vector<int> lineTypes{0, 0, 0, 0, 1, 0, 0};
    const std::vector<COLORREF> colours{0x0000FF, 0x00FF00, 0x00FF00, 0x0000FF,
                                        0x000033, 0,        0xFF0000};
    ASSERT_EQ(model.nGetSubsets(), 7);
    for (int s = 0; s < 7; ++s)
    {
        EXPECT_EQ(model.nGetSubsetLineType(s), lineTypes[s]) << s;
        EXPECT_EQ(model.GetSubsetColor(s), colours[s]) << s;
        EXPECT_EQ(model.nGetSubsetPointType(s), CCompositeTraceView::POINT_TYPE) << s;
    }
    EXPECT_EQ(m_pView->GetSubsetInfo()[4].nLabelId, CCompositeTraceView::NO_LABEL);
    EXPECT_EQ(m_pView->nGetABSubsets(), 1);
    EXPECT_EQ(model.nGetRightAxisSubsets(), 1);
    EXPECT_TRUE(model.bOnRightAxis(6));

    // The A-B trace stays in dB; the others are shown in dBuV (dBm + 107).
    double x = 0;
    float y = 0;
    ASSERT_TRUE(model.bGetCell(6, 0, x, y));
    EXPECT_DOUBLE_EQ(x, 500.0);
    EXPECT_FLOAT_EQ(y, 5.0f);
    ASSERT_TRUE(model.bGetCell(0, 0, x, y));
    EXPECT_NEAR(y, -60.0f + 106.99f, 0.01f);

    // A margin line's colour is the limit colour divided by 5 as one number.
    struct Colour
    {
        COLORREF limit, margin;
    };
    for (const Colour& c : {Colour{0x0000FF, 0x000033}, Colour{0x0101FF, 0x003399}})
    {
        l6->SetColor(c.limit);
        m_pView->RefreshTraces();
        int nIndex = 0;
        ASSERT_TRUE(m_pView->LocateSubsetInfo(l6, CCompositeTraceView::SUBSET_MARGIN, &nIndex));
        EXPECT_EQ(Main().GetSubsetColor(nIndex), c.margin) << std::hex << c.limit;
    }

    // The right axis is symmetric about 0 over the divisions.
    struct Case
    {
        unsigned short nDivs;
        double dMin, dMax;
    };
    for (const Case& c : {Case{10, -50, 50}, Case{9, -45, 45}})
    {
        Apply([&](CGraphSettings& s) { s.m_nAmpDivs = c.nDivs; });
        EXPECT_TRUE(Main().bRightAxisOn());
        EXPECT_DOUBLE_EQ(m_pView->GetMainGraph().dGetMinRY(), c.dMin) << c.nDivs;
        EXPECT_DOUBLE_EQ(m_pView->GetMainGraph().dGetMaxRY(), c.dMax) << c.nDivs;
    }
}

// A label stored inside the window stays; outside it moves to the highest
// visible point (the lowest frequency among equals), else to point 0.
TEST_F(TraceViewTest, LabelPositionFromStoredOrPoints)
{
    struct Case
    {
        const char* name;
        std::vector<float> amps; // dBm at 100, 125, 150, 175 and 200 MHz
        double storedX, storedY; // Hz, dBm
        double expectX, expectY;
    };
    const Case cases[] = {
        {"inside", {-70, -50, -50, -60, -20}, 500e6, -80, 500e6, -80},
        {"highest visible", {-70, -50, -50, -60, -20}, 0, 0, 125e6, -50},
        {"above the window", {-10, -15, -5, -10, -10}, 2000e6, -80, 100e6, -10},
    };
    for (const Case& c : cases)
    {
        CCompositeTrace* trace =
            AddTrace(c.name, 0x008000, TRACETYPE_MEASURED, 100e6, 200e6, c.amps);
        trace->SetNameX(c.storedX);
        trace->SetNameY(c.storedY);
        m_pView->ShowTrace(trace);
        m_pView->RefreshTraces();

        EXPECT_DOUBLE_EQ(trace->dGetNameX(), c.expectX) << c.name;
        EXPECT_NEAR(trace->dGetNameY(), c.expectY, 1e-4) << c.name;
        int nIndex = 0;
        ASSERT_TRUE(m_pView->LocateSubsetInfo(trace, CCompositeTraceView::SUBSET_TRACE, &nIndex));
        const PLOTANNOTATION* label =
            Main().pFindAnnotation(m_pView->GetSubsetInfo()[nIndex].nLabelId);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->sText, c.name);
        EXPECT_EQ(label->crColor, 0x008000u);
        EXPECT_DOUBLE_EQ(label->dX, c.expectX / 1e6) << c.name;
        EXPECT_NEAR(label->dY, UnitsConvertAmp(float(c.expectY), AMP_DBM, AMP_DBUV), 1e-3);
        m_pView->HideAllTraces();
    }
}

// Traces over the same points: each label keeps clear of the labels placed
// before it (the first at the highest point, the next at the highest point
// where it overlaps none of them).
TEST_F(TraceViewTest, LabelsOfSeveralTracesDoNotOverlap)
{
    const std::vector<float> amps{-70, -50, -50, -60, -20};
    std::vector<CCompositeTrace*> traces;
    for (const char* name : {"Scan", "Scan QP", "Scan Avg"})
    {
        traces.push_back(AddTrace(name, 0x008000, TRACETYPE_MEASURED, 100e6, 200e6, amps));
        m_pView->ShowTrace(traces.back());
    }
    m_pView->RefreshTraces();

    const CPlotWidget& window = *m_pView->GetMainGraph().pGetWindow();
    const CPlotLayout layout(window.Model(), window.size(), window);
    std::vector<QRectF> placed;
    for (CCompositeTrace* trace : traces)
    {
        int nIndex = 0;
        ASSERT_TRUE(m_pView->LocateSubsetInfo(trace, CCompositeTraceView::SUBSET_TRACE, &nIndex));
        const PLOTANNOTATION* label =
            Main().pFindAnnotation(m_pView->GetSubsetInfo()[nIndex].nLabelId);
        ASSERT_NE(label, nullptr);
        ANNOTATIONGEOMETRY geometry;
        ASSERT_TRUE(layout.bPlaceAnnotation(*label, geometry)) << label->sText;
        for (const QRectF& other : placed)
            EXPECT_FALSE(other.intersects(geometry.Bounds())) << label->sText;
        placed.push_back(geometry.Bounds());
    }
}

// Three traces over the same points, flat over most of the window, whose
// labels stand side by side there: placed once, they are drawn in the same
// places (Hz and dBm) by every later redraw, by settings applied in other
// units and back, and by a window too small for them side by side and back;
// in the small window they are drawn alike by every redraw. None of that
// stores a place.
TEST_F(TraceViewTest, RedrawsUnitsAndSizesDrawEveryLabelWhereItWas)
{
    const std::vector<float> amps(9, -50.0f);
    for (const char* name : {"Scan", "Scan QP", "Scan Avg"})
        m_pView->ShowTrace(AddTrace(name, 0x008000, TRACETYPE_MEASURED, 100e6, 900e6, amps));
    m_pView->RefreshTraces();
    m_pSession->SetDirty(false, true);
    // The labels as drawn on the main graph, by text, in Hz and dBm.
    using Places = std::map<std::string, std::pair<double, double>>;
    const auto places = [&]
    {
        Places drawn;
        for (const auto& record : m_pView->GetSubsetInfo())
            if (const PLOTANNOTATION* label = Main().pFindAnnotation(record.nLabelId))
                drawn[label->sText] = {m_pView->GraphToSystemFreqUnit(label->dX),
                                       m_pView->GraphToSystemAmpUnit(float(label->dY))};
        return drawn;
    };
    const Places first = places();
    ASSERT_EQ(first.size(), 3u);
    const auto inUnit = [&](int unit)
    {
        return [this, unit]
        {
            Apply(
                [unit](CGraphSettings& s)
                {
                    const auto from = static_cast<AMPUNITS>(s.m_nAmpUnit);
                    s.m_dRefLevel = UnitsConvertAmp(float(s.m_dRefLevel), from, AMPUNITS(unit));
                    s.m_nAmpUnit = unit;
                });
        };
    };
    enum Expect
    {
        AS_FIRST,
        AS_BEFORE,
        MOVED
    };
    const struct
    {
        const char* name;
        std::function<void()> act;
        Expect expect;
    } steps[] = {
        {"redraw", [&] { m_pView->RefreshTraces(); }, AS_FIRST},
        {"redraw again", [&] { m_pView->RefreshTraces(); }, AS_FIRST},
        {"in dBm", inUnit(AMP_DBM), AS_FIRST},
        {"in dBuV", inUnit(AMP_DBUV), AS_FIRST},
        {"small", [&] { m_pView->resize(160, 300); }, MOVED},
        {"redraw small", [&] { m_pView->RefreshTraces(); }, AS_BEFORE},
        {"redraw small again", [&] { m_pView->RefreshTraces(); }, AS_BEFORE},
        {"restored", [&] { m_pView->resize(800, 600); }, AS_FIRST},
    };
    Places before = first;
    for (const auto& step : steps)
    {
        step.act();
        EXPECT_FALSE(m_pSession->IsDirty(true)) << step.name;
        const Places now = places();
        ASSERT_EQ(now.size(), first.size()) << step.name;
        const Places& expected = step.expect == AS_FIRST ? first : before;
        bool bSame = true;
        for (const auto& [text, place] : expected)
            bSame = bSame && std::fabs(now.at(text).first - place.first) <= 1.0 &&
                    std::fabs(now.at(text).second - place.second) <= 1e-3;
        EXPECT_EQ(bSame, step.expect != MOVED) << step.name;
        before = now;
    }
}

// Trace labels and a limit line's label that wants the same place: none of
// them overlaps another, neither on the screen nor in a copy or print of the
// graph, where the text takes a larger share of a smaller plot.
TEST_F(TraceViewTest, TraceAndLimitLabelsStayClearOnScreenAndInPrint)
{
    const std::vector<float> amps{-70, -50, -50, -60, -20};
    std::vector<int> labelIds;
    for (const char* name : {"Scan", "Scan QP", "Scan Avg"})
        m_pView->ShowTrace(AddTrace(name, 0x008000, TRACETYPE_MEASURED, 100e6, 200e6, amps));
    // Flat at -50 dBm (57 dBuV), the traces' highest level inside the graph,
    // with its label kept where the first trace's label goes.
    CLimitLine* limit = AddLimit("Class B Radiated", "Class B", 0, 0x0000FF, 57.0f);
    limit->SetNameX(125e6);
    limit->SetNameY(-50.0);
    m_pView->ShowTrace(limit);
    m_pView->RefreshTraces();
    for (const auto& record : m_pView->GetSubsetInfo())
        if (record.nLabelId != CCompositeTraceView::NO_LABEL)
            labelIds.push_back(record.nLabelId);
    ASSERT_EQ(labelIds.size(), 4u);

    const CPlotWidget& window = *m_pView->GetMainGraph().pGetWindow();
    QImage printDevice(1, 1, QImage::Format_RGB32);
    const int dotsPerMetre = static_cast<int>(std::lround(CPlotWidget::PRINT_DPI / 0.0254));
    printDevice.setDotsPerMeterX(dotsPerMetre);
    printDevice.setDotsPerMeterY(dotsPerMetre);
    const auto printPixels = [](int hundredthsMm)
    { return static_cast<int>(std::lround(hundredthsMm / 2540.0 * CPlotWidget::PRINT_DPI)); };
    const struct
    {
        const char* where;
        CPlotLayout layout;
    } cases[] = {
        {"screen", CPlotLayout(window.Model(), window.size(), window)},
        {"print", CPlotLayout(window.Model(),
                              QSize(printPixels(CCompositeTraceView::COPY_WIDTH),
                                    printPixels(CCompositeTraceView::COPY_HEIGHT)),
                              printDevice)},
    };
    for (const auto& c : cases)
    {
        std::vector<std::pair<std::string, QRectF>> placed;
        for (int id : labelIds)
        {
            const PLOTANNOTATION* label = Main().pFindAnnotation(id);
            ASSERT_NE(label, nullptr);
            ANNOTATIONGEOMETRY geometry;
            ASSERT_TRUE(c.layout.bPlaceAnnotation(*label, geometry))
                << c.where << ": " << label->sText;
            for (const auto& [name, bounds] : placed)
                EXPECT_FALSE(bounds.intersects(geometry.Bounds()))
                    << c.where << ": " << label->sText << " over " << name;
            placed.emplace_back(label->sText, geometry.Bounds());
        }
    }
}

// A label dragged beyond the plot stays 2 units inside it; only a drop on the
// main graph is stored in the trace, and that leaves the test modified (its
// next Save writes the place, closing asks).
TEST_F(TraceViewTest, LabelDragStopsInsideAndIsStoredFromMainGraphOnly)
{
    CCompositeTrace* trace =
        AddTrace("Scan", 0x800000, TRACETYPE_MEASURED, 100e6, 200e6, {-70, -50, -60});
    m_pView->ShowTrace(trace);
    m_pSession->SetDirty(false, true);
    Apply(
        [](CGraphSettings& s)
        {
            s.m_CompositeTraces.assign({CString("Scan")});
            s.m_bZoomedIn = true;
            s.m_dZoomInStartFreq = 50e6;
            s.m_dZoomInStopFreq = 300e6;
        });
    ASSERT_TRUE(m_pView->bInZoom());
    QApplication::processEvents();

    struct Case
    {
        bool bMain;
    };
    for (const Case c : {Case{false}, Case{true}})
    {
        CGraph& graph = c.bMain ? m_pView->GetMainGraph() : m_pView->GetZoomGraph();
        const double storedX = trace->dGetNameX();
        const double storedY = trace->dGetNameY();
        const int nId = m_pView->GetSubsetInfo()[0].nLabelId;
        const PLOTANNOTATION* label = Model(graph).pFindAnnotation(nId);
        ASSERT_NE(label, nullptr);
        int px = 0;
        int py = 0;
        graph.GraphToPixel(label->dX, label->dY, &px, &py);
        CPlotWidget* window = graph.pGetWindow();
        const QPointF press(px, py - 8);
        const QPointF beyond(window->width() - 1, window->height() - 1);
        QMouseEvent down(QEvent::MouseButtonPress, press, press, Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QMouseEvent move(QEvent::MouseMove, beyond, beyond, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QMouseEvent up(QEvent::MouseButtonRelease, beyond, beyond, Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(window, &down);
        QApplication::sendEvent(window, &move);
        QApplication::sendEvent(window, &up);

        label = Model(graph).pFindAnnotation(nId);
        EXPECT_DOUBLE_EQ(label->dX, graph.dGetMaxX() - 2.0) << c.bMain;
        EXPECT_DOUBLE_EQ(label->dY, graph.dGetMinY() + 2.0) << c.bMain;
        EXPECT_EQ(label->sText, "Scan");
        if (c.bMain)
        {
            EXPECT_DOUBLE_EQ(trace->dGetNameX(), (graph.dGetMaxX() - 2.0) * 1e6);
            EXPECT_NEAR(trace->dGetNameY(),
                        UnitsConvertAmp(float(graph.dGetMinY() + 2.0), AMP_DBUV, AMP_DBM), 1e-4);
            EXPECT_TRUE(trace->IsDirty(false));
            EXPECT_TRUE(m_pSession->IsDirty(false));
        }
        else
        {
            EXPECT_EQ(trace->dGetNameX(), storedX);
            EXPECT_EQ(trace->dGetNameY(), storedY);
            EXPECT_FALSE(m_pSession->IsDirty(true));
        }
    }
    EXPECT_TRUE(ui_test::SavePng(*m_pView, "trace_view_zoomed"));
}

// Zoomed into a window that leaves out the stored places of a trace's and a
// limit line's labels, the zoom graph draws them at their highest points
// inside its window, but stores neither: the main graph's labels stay where
// they were, and the test is not modified by the zoom.
TEST_F(TraceViewTest, TheZoomGraphsLabelPlacesAreDrawnOnly)
{
    CCompositeTrace* trace =
        AddTrace("Scan", 0x800000, TRACETYPE_MEASURED, 100e6, 200e6, {-70, -50, -60});
    CLimitLine* limit = AddLimit("Class B Radiated", "Class B", 0, 0x0000FF, 30.0f);
    trace->SetNameX(125e6);
    trace->SetNameY(-50.0);
    limit->SetNameX(500e6);
    limit->SetNameY(UnitsConvertAmp(30.0f, AMP_DBUV, AMP_DBM));
    m_pView->ShowTrace(trace);
    m_pView->ShowTrace(limit);
    m_pView->RefreshTraces();
    m_pSession->SetDirty(false, true);
    limit->SetDirty(false, true);

    m_pView->GraphZoomingIn(150.0, 200.0);
    ASSERT_TRUE(m_pView->bInZoom());

    EXPECT_EQ(trace->dGetNameX(), 125e6);
    EXPECT_EQ(trace->dGetNameY(), -50.0);
    EXPECT_EQ(limit->dGetNameX(), 500e6);
    EXPECT_FALSE(limit->IsDirty(false));
    EXPECT_FALSE(m_pSession->IsDirty(true));
    const CPlotModel& zoom = Model(m_pView->GetZoomGraph());
    for (const auto& record : m_pView->GetSubsetInfo())
    {
        if (record.nLabelId == CCompositeTraceView::NO_LABEL)
            continue;
        const PLOTANNOTATION* label = zoom.pFindAnnotation(record.nLabelId);
        ASSERT_NE(label, nullptr);
        EXPECT_GE(label->dX, 150.0) << label->sText;
        EXPECT_LE(label->dX, 200.0) << label->sText;
    }
}

// Notes split into the two title lines and come back joined by one break;
// a name the test does not hold is skipped.
TEST_F(TraceViewTest, SettingsNotesTitlesAndNamesNotHeld)
{
    AddTrace("T1", 0x0000FF, TRACETYPE_MEASURED, 100e6, 200e6, {-60, -60});
    AddTrace("T2", 0x00FF00, TRACETYPE_MEASURED, 300e6, 400e6, {-60, -60});
    AddLimit("Class B", "B", -6, 0x0000FF);

    struct Case
    {
        const char* notes;
        const char* line1;
        const char* line2;
        const char* back;
    };
    const Case cases[] = {
        {"A\r\nB\r\nC", "dBuV||A", "||BC", "A\r\nBC"},
        {"Site 3", "dBuV||Site 3", "||", "Site 3\r\n"},
    };
    for (const Case& c : cases)
    {
        Apply(
            [&](CGraphSettings& s)
            {
                s.m_strNotes = c.notes;
                s.m_CompositeTraces.assign({CString("T1"), CString("Gone"), CString("T2")});
                s.m_LimitLines.assign({CString("No such line"), CString("Class B")});
            });
        EXPECT_EQ(Main().GetTitleLines(false).at(0), c.line1);
        EXPECT_EQ(Main().GetTitleLines(false).at(1), c.line2);

        CGraphSettings back;
        m_pView->GetGraphSettings(back);
        EXPECT_EQ(std::string(back.m_strNotes.c_str()), c.back);
        std::vector<std::string> traces(back.m_CompositeTraces.begin(),
                                        back.m_CompositeTraces.end());
        std::sort(traces.begin(), traces.end());
        EXPECT_EQ(traces, (std::vector<std::string>{"T1", "T2"}));
        EXPECT_EQ(std::vector<std::string>(back.m_LimitLines.begin(), back.m_LimitLines.end()),
                  std::vector<std::string>{"Class B"});
        EXPECT_EQ(Order().size(), 5u); // two traces, limit, margin, placeholder
    }
}

// The worker merges segments into a trace of the test while the
// user-interface thread rebuilds the view at each WM_SHOW_TRACE it posts.
TEST_F(TraceViewTest, RebuildsWhileAWorkerInsertsSegments)
{
    auto* trace = m_pSession->Insert(new CCompositeTrace("Scan", 0xFF, TRACETYPE_MEASURED, 0, 0));
    int nRebuilds = 0;
    CRecordingTarget mainWindow;
    mainWindow.SetHandler(
        [&](UINT message, WPARAM, LPARAM lParam)
        {
            if (message == WM_SHOW_TRACE)
            {
                m_pView->ShowTrace(reinterpret_cast<CCompositeTrace*>(lParam));
                m_pView->RefreshTraces();
                ++nRebuilds;
            }
            return LRESULT(0);
        });

    constexpr int SEGMENTS = 150;
    constexpr int BUCKETS = 400;
    CEvent done;
    std::thread worker(
        [&]
        {
            std::vector<float> amps(BUCKETS);
            for (int s = 0; s < SEGMENTS; ++s)
            {
                for (int i = 0; i < BUCKETS; ++i)
                    amps[i] = -90.0f + float((i * 7 + s) % 40);
                const double start = 30e6 + s * 6e6;
                InsertSegment(*trace, start, start + 6e6 - 1e4, amps);
                mainWindow.PostMessage(WM_SHOW_TRACE, 0, reinterpret_cast<LPARAM>(trace));
            }
            done.Set();
        });
    CMessageQueue::Current()->WaitDelivering(done, std::chrono::seconds(120));
    worker.join();
    CMessageQueue::Current()->DeliverPending();

    EXPECT_EQ(nRebuilds, SEGMENTS);
    EXPECT_EQ(trace->nGetTotalPoints(), unsigned(SEGMENTS * BUCKETS));
    EXPECT_EQ(Order(), (std::vector<std::string>{"Scan", "P"}));
    EXPECT_TRUE(Main().bHasData(0, 0));
    EXPECT_TRUE(ui_test::SavePng(*m_pView, "trace_view_worker"));
}

// After a change of name or colour the label (and for a colour the subset
// colour) is written again on both graphs, without a rebuild.
TEST_F(TraceViewTest, LabelsRewrittenAfterANameOrColourChange)
{
    CCompositeTrace* trace = AddTrace("T1", 0x0000FF, TRACETYPE_MEASURED, 100e6, 200e6, {-60, -60});
    CLimitLine* line = AddLimit("Class B", "B", 0, 0x00FF00);
    m_pView->ShowTrace(trace);
    m_pView->ShowTrace(line);
    m_pView->RefreshTraces();
    ASSERT_EQ(Order(), (std::vector<std::string>{"T1", "B", "P"}));
    const int nTraceLabel = m_pView->GetSubsetInfo()[0].nLabelId;
    const int nLineLabel = m_pView->GetSubsetInfo()[1].nLabelId;

    struct Case
    {
        const char* step;
        std::function<void()> change;
        int nLabel;
        int nSubset;
        const char* text;
        COLORREF labelColour;
        COLORREF subsetColour;
    };
    const Case cases[] = {
        {"name",
         [&]
         {
             trace->SetName("Renamed");
             trace->SetColor(0x00AA00);
             m_pView->TraceColorOrNameChanged(trace, CCompositeTraceView::NAME_CHANGED);
         },
         nTraceLabel, 0, "Renamed", 0x00AA00, 0x0000FF},
        {"trace colour",
         [&] { m_pView->TraceColorOrNameChanged(trace, CCompositeTraceView::COLOR_CHANGED); },
         nTraceLabel, 0, "Renamed", 0x00AA00, 0x00AA00},
        {"limit colour",
         [&]
         {
             line->SetColor(0x123456);
             m_pView->LimitLineColorChanged(line);
         },
         nLineLabel, 1, "B", 0x123456, 0x123456},
    };
    for (const Case& c : cases)
    {
        c.change();
        for (CGraph* graph : {&m_pView->GetMainGraph(), &m_pView->GetZoomGraph()})
        {
            const PLOTANNOTATION* label = Model(*graph).pFindAnnotation(c.nLabel);
            ASSERT_NE(label, nullptr) << c.step;
            EXPECT_EQ(label->sText, c.text) << c.step;
            EXPECT_EQ(label->crColor, c.labelColour) << c.step;
        }
        // The zoom graph, not shown, holds no subsets of its own yet.
        EXPECT_EQ(Main().GetSubsetColor(c.nSubset), c.subsetColour) << c.step;
    }
}

TEST_F(TraceViewTest, MadeByClassName)
{
    const CRuntimeClass* record = CRuntimeClass::FromName("CCompositeTraceView");
    ASSERT_NE(record, nullptr);
    std::unique_ptr<CObject> made(record->CreateObject());
    auto* view = dynamic_cast<CCompositeTraceView*>(made.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetSubsetInfo().size(), 1u);
    EXPECT_NE(view->findChild<QWidget*>(QString::number(CCompositeTraceView::IDC_ZOOM_GRAPH)),
              nullptr);
}

// The data cursor stays on the composite traces while the records change
// places at every rebuild: with only a limit line and its margin line it
// draws nothing (no box on either line), and once a trace shows it is on it.
TEST_F(TraceViewTest, TheDataCursorStaysOffLimitAndMarginLines)
{
    m_pView->ShowTrace(AddLimit("Limit Six", "L6", -6, 0x0000FF));
    CGraph& graph = m_pView->GetMainGraph();
    for (int rebuild = 0; rebuild < 2; ++rebuild)
    {
        m_pView->RefreshTraces();
        EXPECT_EQ(graph.sGetCursorReadout(), CString()) << rebuild;
    }
    EXPECT_TRUE(ui_test::SavePng(*m_pView, "trace_view_limit_only"));
    CCompositeTrace* trace =
        AddTrace("Scan", 0x008000, TRACETYPE_MEASURED, 30e6, 1000e6, {-70, -60, -50});
    m_pView->ShowTrace(trace);
    for (int rebuild = 0; rebuild < 2; ++rebuild)
    {
        m_pView->RefreshTraces();
        const int nSubset = graph.nGetInt(GRAPH_PROP_CURSOR_SUBSET);
        ASSERT_GE(nSubset, 0);
        ASSERT_LT(static_cast<size_t>(nSubset), m_pView->GetSubsetInfo().size());
        EXPECT_EQ(m_pView->GetSubsetInfo()[static_cast<size_t>(nSubset)].pObject, trace) << rebuild;
        EXPECT_NE(graph.sGetCursorReadout(), CString()) << rebuild;
    }
}
