/*
 * Checks how CGraph creates its plot window and passes settings to it. The fixture creates a graph
 * the way a view does: a visible child of an 800 by 500 rectangle inside a 900 by 600 parent. The
 * tests write through the graph's setters and read the results back in two ways: through its own
 * integer and double getters, and through the CPlotModel of its window. Some tests pass bare
 * numeric property ids, and those ids are checked exactly as written. The last two tests use no
 * fixture: they check which window the graph deletes and that it can be created from its class
 * name.
 */
#include "vistal/ui/graph/Graph.h"

#include "lexicon/Lexicon.h"
#include "widgery/ui/WindowStyles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A graph created as the view creates it: a visible child with title " ".
class GraphTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The language is set before the graph exists because the axis labels are loaded through
        // the lexicon, and RightAxis expects the ENU text.
        ASSERT_TRUE(LexSetLanguage("ENU"));
        m_parent.resize(900, 600);
        // The id passed here becomes the window's object name, so CreationDefaults expects the
        // string "1391".
        ASSERT_TRUE(
            m_graph.bCreate(" ", WS_CHILD | WS_VISIBLE, QRect(0, 0, 800, 500), &m_parent, 1391));
    }

    // This goes through pGetWindow without a null check, so it is valid only after bCreate in
    // SetUp has succeeded.
    const CPlotModel& Model() const { return m_graph.pGetWindow()->Model(); }

    // The parent is declared before the graph, so the graph is destroyed first and deletes its
    // window while the parent still exists.
    QWidget m_parent;
    CGraph m_graph;
};
} // namespace

TEST_F(GraphTest, CreationDefaults)
{
    CPlotWidget* pWindow = m_graph.pGetWindow();
    ASSERT_NE(pWindow, nullptr);
    EXPECT_EQ(pWindow->parentWidget(), &m_parent);
    EXPECT_EQ(pWindow->objectName(), QStringLiteral("1391"));
    EXPECT_EQ(pWindow->geometry(), QRect(0, 0, 800, 500));
    EXPECT_FALSE(pWindow->isHidden());

    struct Case
    {
        int nProperty;
        int nValue;
    };
    const Case cases[] = {
        {GRAPH_PROP_DESK_COLOR, 0xFFFFFF},
        {GRAPH_PROP_SHADOW_COLOR, 0xFFFFFF},
        {GRAPH_PROP_GRAPH_BACK_COLOR, 0xFFFFFF},
        {GRAPH_PROP_GRID_COLOR, 0xC0C0C0},
        {GRAPH_PROP_X_SCALE, 1},
        {GRAPH_PROP_Y_SCALE, 1},
        {GRAPH_PROP_CURSOR_MODE, 3},
        {GRAPH_PROP_X_SCALE_CONTROL, 3},
        {GRAPH_PROP_Y_SCALE_CONTROL, 3},
        {2155, 1},
        {2624, -1},
        {2425, 2},
        {3066, 1},
    };
    // Streaming the property id into the failure message names the row that differs.
    for (const Case& c : cases)
        EXPECT_EQ(m_graph.nGetInt(c.nProperty), c.nValue) << c.nProperty;
    EXPECT_EQ(Model().GetMainTitle(), " ");
    EXPECT_EQ(Model().GetSubTitle(), "");
    EXPECT_EQ(m_graph.GetBackgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(m_graph.GetGridColor(), 0xC0C0C0u);
}

// The background is three colours set at once; reading it reads the plot's.
TEST_F(GraphTest, BackgroundColourSetsThreeReadsOne)
{
    m_graph.SetBackgroundColor(0x203040);
    for (int n : {GRAPH_PROP_DESK_COLOR, GRAPH_PROP_SHADOW_COLOR, GRAPH_PROP_GRAPH_BACK_COLOR})
        EXPECT_EQ(m_graph.nGetInt(n), 0x203040) << n;
    // Writing only the desk colour leaves GetBackgroundColor unchanged, because that getter reads
    // the graph back colour, as the next write shows.
    m_graph.SetInt(GRAPH_PROP_DESK_COLOR, 0x111111);
    EXPECT_EQ(m_graph.GetBackgroundColor(), 0x203040u);
    m_graph.SetInt(GRAPH_PROP_GRAPH_BACK_COLOR, 0x222222);
    EXPECT_EQ(m_graph.GetBackgroundColor(), 0x222222u);
    m_graph.SetTextColor(0x00FF00);
    EXPECT_EQ(m_graph.GetTextColor(), 0x00FF00u);
}

TEST_F(GraphTest, RightAxis)
{
    m_graph.SetRYAxis(-50.0, 50.0);
    m_graph.SetRYAxisDivision(10.0);
    EXPECT_TRUE(Model().bRightAxisOn());
    // With ENU set in SetUp, the lexicon string used for the right-axis label reads "dB".
    EXPECT_EQ(Model().GetAxisLabel(PlotAxisId::RY), LexLoadString(41).str());
    EXPECT_EQ(Model().GetAxisLabel(PlotAxisId::RY), "dB");
    EXPECT_EQ(m_graph.nGetInt(GRAPH_PROP_RY_SCALE_CONTROL), 3);
    EXPECT_EQ(m_graph.dGetMinRY(), -50.0);
    EXPECT_EQ(m_graph.dGetMaxRY(), 50.0);
    // One division value of 10 sets both the grid line spacing and the tick spacing of the right
    // axis.
    EXPECT_EQ(Model().Axis(PlotAxisId::RY).nGridControl, 1);
    EXPECT_EQ(Model().Axis(PlotAxisId::RY).dGridLine, 10.0);
    EXPECT_EQ(Model().Axis(PlotAxisId::RY).dGridTick, 10.0);
    m_graph.HideRYAxis();
    EXPECT_FALSE(Model().bRightAxisOn());
}

TEST_F(GraphTest, VerticalLines)
{
    // SetVerticalLine returns the position it stored, and indices 1 and 2 are separate slots, so
    // the second call leaves the first line at 250.5.
    EXPECT_EQ(m_graph.SetVerticalLine(250.5, 1), 250.5);
    m_graph.SetVerticalLine(-10000.0, 2);
    m_graph.SetVerticalLineKind(1, 0);
    EXPECT_EQ(Model().dGetElement(GRAPH_PROP_ZOOM_LINE_X, 1), 250.5);
    EXPECT_EQ(Model().dGetElement(GRAPH_PROP_ZOOM_LINE_X, 2), -10000.0);
    EXPECT_EQ(Model().dGetElement(GRAPH_PROP_ZOOM_LINE_KIND, 1), 0.0);
}

// A moved label keeps its text and colour; a marker has no text; the RY
// forms stand against the right axis.
TEST_F(GraphTest, LabelsAndMarkers)
{
    m_graph.SetLabel(100.0, 40.0, 7, "Trace 1", 0x0000FF);
    m_graph.MoveLabel(300.0, 60.0, 7);
    // pFindAnnotation gives null for an id that has no annotation, so the pointer is asserted
    // before it is used.
    const PLOTANNOTATION* pLabel = Model().pFindAnnotation(7);
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(pLabel->sText, "Trace 1");
    EXPECT_EQ(pLabel->crColor, 0x0000FFu);
    EXPECT_EQ(pLabel->dX, 300.0);
    EXPECT_EQ(pLabel->dY, 60.0);
    EXPECT_EQ(pLabel->nType, 0);
    EXPECT_EQ(m_graph.nGetInt(GRAPH_PROP_ANNOTATION_TEXT_SIZE), 90);

    m_graph.SetRYLabel(500.0, -5.0, 8, "A-B", 0xFF00FF);
    m_graph.MoveRYLabel(600.0, 5.0, 8);
    EXPECT_TRUE(Model().pFindAnnotation(8)->bRightAxis());
    EXPECT_EQ(Model().pFindAnnotation(8)->sText, "A-B");

    // A marker written over a label's id leaves no text behind.
    m_graph.SetMarker(400.0, 55.0, 7, 14, 0x0000FF);
    // The marker reuses id 7, so it replaces the label instead of adding a second annotation.
    EXPECT_EQ(Model().pFindAnnotation(7)->sText, "");
    EXPECT_EQ(Model().pFindAnnotation(7)->nSymbol(), 14);
    // Clearing a marker: kind 0, colour 0 draws nothing.
    m_graph.SetMarker(0.0, 0.0, 7, 0, 0);
    EXPECT_TRUE(Model().pFindAnnotation(7)->bDrawsNothing());
}

// The zoom window sets the X range; its Y range copies the manual Y range
// only while the Y range control is 3.
TEST_F(GraphTest, ZoomWindow)
{
    struct Case
    {
        int nYControl;
        double dZoomMinY, dZoomMaxY;
    };
    // With Y control 3 the zoom Y range copies the manual -20..80; with 0 it keeps the -1 written
    // just before.
    const Case cases[] = {{3, -20.0, 80.0}, {0, -1.0, -1.0}};
    for (const Case& c : cases)
    {
        m_graph.SetManualRange(30.0, 1000.0, -20.0, 80.0);
        const double dUnset = -1.0;
        // Both zoom Y bounds are reset to -1 on each pass, so the second case cannot see a copy
        // left over from the first.
        m_graph.SetArray(GRAPH_PROP_ZOOM_MIN_Y, &dUnset, 0);
        m_graph.SetArray(GRAPH_PROP_ZOOM_MAX_Y, &dUnset, 0);
        m_graph.SetInt(GRAPH_PROP_Y_SCALE_CONTROL, c.nYControl);
        m_graph.SetZoomWindow(100.0, 200.0);
        EXPECT_EQ(m_graph.nGetInt(GRAPH_PROP_ZOOM_MODE), 1);
        EXPECT_EQ(m_graph.dGetZoomMinX(), 100.0);
        EXPECT_EQ(m_graph.dGetZoomMaxX(), 200.0);
        // Setting the zoom window also moves the visible X range to 100..200.
        EXPECT_EQ(m_graph.dGetMinX(), 100.0);
        EXPECT_EQ(m_graph.dGetMaxX(), 200.0);
        EXPECT_EQ(Model().dGetZoomMinY(), c.dZoomMinY) << c.nYControl;
        EXPECT_EQ(Model().dGetZoomMaxY(), c.dZoomMaxY) << c.nYControl;
    }
}

// Data go in as two blocks and come back cell by cell; title lines as
// elements, cleared by an array of one -1.
TEST_F(GraphTest, DataAndTitleLines)
{
    m_graph.SetSubsets(2);
    // Two subsets of three points need six values; subset 1 starts at the fourth, so it reads back
    // 4, 5, 6 for X and 40, 50, 60 for Y.
    m_graph.SetPoints(3);
    const double x[] = {1, 2, 3, 4, 5, 6};
    const float y[] = {10, 20, 30, 40, 50, 60};
    m_graph.SetXData(x, 6);
    m_graph.SetYData(y, 6);
    std::vector<double> xs(4, -1.0);
    std::vector<float> ys(4, -1.0f);
    // Four values are asked for but a subset has three points, so the fourth slot keeps its -1.
    m_graph.GetSubsetXData(xs.data(), 1, 4);
    m_graph.GetSubsetYData(ys.data(), 1, 4);
    EXPECT_EQ(xs, (std::vector<double>{4, 5, 6, -1}));
    EXPECT_EQ(ys, (std::vector<float>{40, 50, 60, -1}));
    // X data given as double switch the double X flag on; Y data given as float leave the double Y
    // flag off.
    EXPECT_EQ(m_graph.nGetInt(GRAPH_PROP_XDATA_DOUBLE_ON), 1);
    EXPECT_EQ(m_graph.nGetInt(GRAPH_PROP_YDATA_DOUBLE_ON), 0);

    const COLORREF colors[] = {0x0000FF, 0x001999};
    m_graph.SetArray(GRAPH_PROP_SUBSET_COLORS, colors, 2);
    EXPECT_EQ(m_graph.GetSubsetColor(1), 0x001999u);

    // Each title line is its own element, addressed by index, and its text holds parts separated
    // by "||".
    m_graph.SetElement(GRAPH_PROP_MULTI_SUB_TITLES, 0, CString("dBuV||note 1"));
    m_graph.SetElement(GRAPH_PROP_MULTI_SUB_TITLES, 1, CString("||note 2"));
    EXPECT_EQ(Model().GetTitleLines(false).size(), 2u);
    const int clear = -1;
    // An array holding one -1, passed with count 0, clears every title line.
    m_graph.SetArray(GRAPH_PROP_MULTI_SUB_TITLES, &clear, 0);
    EXPECT_TRUE(Model().GetTitleLines(false).empty());
}

// Pixels and data through the graph, against both Y axes.
TEST_F(GraphTest, Coordinates)
{
    m_graph.SetManualRange(30.0, 1000.0, -20.0, 80.0);
    m_graph.SetRYAxis(-50.0, 50.0);
    int nPixelX = 0;
    int nPixelY = 0;
    m_graph.GraphToPixel(515.0, 30.0, &nPixelX, &nPixelY);
    double dX = 0.0;
    double dY = 0.0;
    m_graph.PixelToGraph(nPixelX, nPixelY, &dX, &dY);
    const PLOTAREA& area = Model().GetPlotArea();
    // The tolerance is one pixel's worth of data: X spans 970 units (30..1000), so a plot area 700
    // pixels wide allows about 1.39; Y spans 100 units.
    const double dPerPixelX = 970.0 / (area.nRight - area.nLeft);
    const double dPerPixelY = 100.0 / (area.nBottom - area.nTop);
    EXPECT_NEAR(dX, 515.0, dPerPixelX);
    EXPECT_NEAR(dY, 30.0, dPerPixelY);
    // The same pixel on the right axis: left 30 of -20..80 is right 0 of -50..50.
    m_graph.PixelToGraphRY(nPixelX, nPixelY, &dX, &dY);
    // The same pixel read against -50..50 must give 0, one pixel's worth of error allowed.
    EXPECT_NEAR(dY, 0.0, dPerPixelY);
}

// A click on a label reports hot spot kind 6 with the label's id.
TEST_F(GraphTest, ClickOnLabelGivesItsHotSpot)
{
    m_graph.SetManualRange(0.0, 100.0, 0.0, 100.0);
    m_graph.SetLabel(50.0, 50.0, 31, "Limit", 0x008000);
    int nPixelX = 0;
    int nPixelY = 0;
    m_graph.GraphToPixel(50.0, 50.0, &nPixelX, &nPixelY);
    // The press lands 8 pixels above the label's anchor pixel and is expected to hit the label.
    const QPointF pos(nPixelX, nPixelY - 8);
    QMouseEvent press(QEvent::MouseButtonPress, pos, pos, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers the press at once, so the hot spot can be read on the next line.
    QApplication::sendEvent(m_graph.pGetWindow(), &press);
    HOTSPOTDATA hotSpot;
    m_graph.GetHotSpot(&hotSpot);
    EXPECT_EQ(hotSpot.nHotSpotType, GRAPH_HOTSPOT_ANNOTATION);
    EXPECT_EQ(hotSpot.nData0, 31);
}

// A graph deletes its window; one never created deletes nothing, and one
// whose window its parent already deleted does not delete it again.
TEST(GraphLifetimeTest, OwnsOnlyItsWindow)
{
    QWidget parent;
    {
        CGraph never;
        // A graph whose bCreate was never called has no window, and its destructor must leave the
        // parent with no children.
        EXPECT_EQ(never.pGetWindow(), nullptr);
    }
    EXPECT_TRUE(parent.children().isEmpty());
    {
        CGraph graph;
        // Without WS_VISIBLE the window is created hidden, which the last case checks.
        ASSERT_TRUE(graph.bCreate(" ", WS_CHILD, QRect(0, 0, 100, 100), &parent, 1392));
        EXPECT_EQ(parent.children().size(), 1);
    }
    // Leaving the scope destroys the graph, and the check that follows confirms it took its window
    // out of the parent.
    EXPECT_TRUE(parent.children().isEmpty());
    auto pParent = std::make_unique<QWidget>();
    CGraph outlived;
    ASSERT_TRUE(outlived.bCreate(" ", WS_CHILD, QRect(0, 0, 100, 100), pParent.get(), 1391));
    EXPECT_TRUE(outlived.pGetWindow()->isHidden());
    // Deleting the parent deletes the child window too, and the graph then reports no window, so
    // its own destructor deletes nothing.
    pParent.reset();
    EXPECT_EQ(outlived.pGetWindow(), nullptr);
}

TEST(GraphLifetimeTest, CreatedByClassName)
{
    // The class is looked up by name in the runtime class registry, and the object it creates has
    // no window until bCreate is called.
    const CRuntimeClass* pClass = CRuntimeClass::FromName("CGraph");
    ASSERT_NE(pClass, nullptr);
    std::unique_ptr<CObject> pObject(pClass->CreateObject());
    ASSERT_NE(dynamic_cast<CGraph*>(pObject.get()), nullptr);
    // The static_cast is safe to use here only because the dynamic_cast check above has passed.
    EXPECT_EQ(static_cast<CGraph*>(pObject.get())->pGetWindow(), nullptr);
}
