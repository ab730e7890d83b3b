#include "graphkit/PlotWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <vector>

namespace
{
constexpr double NULL_DATA_X = -9999999.9999999;
constexpr float NULL_DATA_Y = -9.9999e30f;
constexpr COLORREF RED = 0x0000FF;
constexpr COLORREF BLUE = 0xFF0000;
constexpr COLORREF DESK = 0xE0E0E0;
constexpr COLORREF BACK = 0xFFFFFF;

// A plot of 800 x 500 pixels: X 0 to 100, Y 0 to 100, right Y -50 to 50,
// grid lines every 30 (so that 50 lies between them), the data cursor on.
class PlotWidgetTest : public ::testing::Test
{
protected:
    PlotWidgetTest()
    {
        m_widget.resize(800, 500);
        CPlotModel& model = m_widget.Model();
        model.SetDouble(GRAPH_PROP_NULL_DATA_X, NULL_DATA_X);
        model.SetDouble(GRAPH_PROP_NULL_DATA_Y, NULL_DATA_Y);
        for (int n :
             {GRAPH_PROP_X_SCALE_CONTROL, GRAPH_PROP_Y_SCALE_CONTROL, GRAPH_PROP_RY_SCALE_CONTROL})
            model.SetInt(n, 3);
        SetRange(GRAPH_PROP_MANUAL_MIN_X, 0.0, 100.0);
        SetRange(GRAPH_PROP_MANUAL_MIN_Y, 0.0, 100.0);
        SetRange(GRAPH_PROP_MANUAL_MIN_RY, -50.0, 50.0);
        for (int n : {GRAPH_PROP_X_GRID_CONTROL, GRAPH_PROP_Y_GRID_CONTROL})
            model.SetInt(n, 1);
        model.SetDouble(GRAPH_PROP_X_GRID_LINE, 30.0);
        model.SetDouble(GRAPH_PROP_Y_GRID_LINE, 30.0);
        model.SetInt(GRAPH_PROP_DESK_COLOR, DESK);
        model.SetInt(GRAPH_PROP_GRAPH_BACK_COLOR, BACK);
        model.SetInt(GRAPH_PROP_CURSOR_MODE, 3);
        QObject::connect(&m_widget, &CPlotWidget::Notify,
                         [this](int nCode) { m_notifications.push_back(nCode); });
    }

    void SetRange(int nMinProperty, double dMin, double dMax)
    {
        m_widget.Model().SetDouble(nMinProperty, dMin);
        m_widget.Model().SetDouble(nMinProperty + 5, dMax); // each maximum follows by 5
    }

    // Subsets of the given points each, with their colours; the last
    // nRight against the right axis.
    void SetData(int nPoints, const std::vector<std::vector<float>>& ys,
                 const std::vector<COLORREF>& colors, int nRight = 0)
    {
        CPlotModel& model = m_widget.Model();
        model.SetInt(GRAPH_PROP_SUBSETS, static_cast<int>(ys.size()));
        model.SetInt(GRAPH_PROP_POINTS, nPoints);
        std::vector<double> x;
        std::vector<float> y;
        for (const std::vector<float>& subset : ys)
            for (int p = 0; p < nPoints; ++p)
            {
                x.push_back(100.0 * p / (nPoints - 1));
                y.push_back(subset[static_cast<std::size_t>(p)]);
            }
        model.SetArray(GRAPH_PROP_XDATA_DOUBLE, x.data(), static_cast<int>(x.size()));
        model.SetArray(GRAPH_PROP_YDATA_FLOAT, y.data(), static_cast<int>(y.size()));
        model.SetArray(GRAPH_PROP_SUBSET_COLORS, colors.data(), static_cast<int>(colors.size()));
        model.SetInt(GRAPH_PROP_SHOWN_SUBSETS, nRight);
        model.SetInt(GRAPH_PROP_RY_AXIS_ON, nRight > 0 ? 1 : 0);
    }

    QPoint Pixel(double dX, double dY, bool bRight = false)
    {
        double dPixelX = 0.0;
        double dPixelY = 0.0;
        EXPECT_TRUE(m_widget.bDataToPixel(dX, dY, bRight, dPixelX, dPixelY));
        return QPoint(static_cast<int>(std::lround(dPixelX)),
                      static_cast<int>(std::lround(dPixelY)));
    }

    // True when a pixel within one of p has the colour.
    static bool bColourNear(const QImage& image, const QPoint& p, COLORREF crColor)
    {
        const QRgb rgb = CPlotPainter::ToColor(crColor).rgb();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixel(p.x() + dx, p.y() + dy) == rgb)
                    return true;
        return false;
    }

    void Mouse(QEvent::Type type, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(pos), QPointF(m_widget.mapToGlobal(pos)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QApplication::sendEvent(&m_widget, &event);
    }

    void Key(int nKey)
    {
        QKeyEvent event(QEvent::KeyPress, nKey, Qt::NoModifier);
        QApplication::sendEvent(&m_widget, &event);
    }

    CPlotWidget m_widget;
    std::vector<int> m_notifications;
};

std::vector<float> Flat(int nPoints, float fValue)
{
    return std::vector<float>(static_cast<std::size_t>(nPoints), fValue);
}
} // namespace

// Pixel probes on what the widget paints: a subset's colour at its point,
// the background inside a gap of null values, a right-axis subset placed by
// the right range and not by the left one.
TEST_F(PlotWidgetTest, PaintsSubsetsGapsAndTheRightAxis)
{
    std::vector<float> gapped = Flat(101, 50.0f);
    for (int p = 40; p <= 60; ++p)
        gapped[static_cast<std::size_t>(p)] = NULL_DATA_Y;
    SetData(101, {gapped, Flat(101, 25.0f)}, {RED, BLUE}, 1);
    const QImage image = m_widget.grab().toImage();

    EXPECT_TRUE(bColourNear(image, Pixel(20.0, 50.0), RED));
    EXPECT_TRUE(bColourNear(image, Pixel(75.0, 50.0), RED));
    const QPoint gap = Pixel(50.0, 50.0);
    EXPECT_EQ(image.pixel(gap), CPlotPainter::ToColor(BACK).rgb());
    EXPECT_FALSE(bColourNear(image, gap, RED));

    EXPECT_TRUE(bColourNear(image, Pixel(80.0, 25.0, true), BLUE));
    EXPECT_FALSE(bColourNear(image, Pixel(80.0, 25.0, false), BLUE));
    // Outside the plot lies the desk.
    EXPECT_EQ(image.pixel(1, 1), CPlotPainter::ToColor(DESK).rgb());
}

// A subset of far more points than pixels draws each column's extremes: a
// single spike among 100,001 points reaches its height.
TEST_F(PlotWidgetTest, LargeSubsetShowsItsSpikes)
{
    const int n = 100001;
    std::vector<float> y(n);
    for (int i = 0; i < n; ++i)
        y[static_cast<std::size_t>(i)] = 20.0f + static_cast<float>((i * 7919) % 10);
    y[70000] = 90.0f;
    SetData(n, {y}, {RED});
    const QImage image = m_widget.RenderImage(m_widget.size());
    EXPECT_TRUE(bColourNear(image, Pixel(70.0, 85.0), RED));
    EXPECT_FALSE(bColourNear(image, Pixel(60.0, 85.0), RED));
}

// A click on a label or a marker gives hot spot kind 6 with the caller's id.
TEST_F(PlotWidgetTest, ClickOnAnnotationGivesItsId)
{
    SetData(101, {Flat(101, 20.0f)}, {RED});
    CPlotModel& model = m_widget.Model();
    model.SetElement(GRAPH_PROP_ANNOTATION_X, 4711, 50.0);
    model.SetElement(GRAPH_PROP_ANNOTATION_Y, 4711, 60.0);
    model.SetElement(GRAPH_PROP_ANNOTATION_TEXT, 4711, "Trace 1");
    model.SetElement(GRAPH_PROP_ANNOTATION_X, 12, 30.0);
    model.SetElement(GRAPH_PROP_ANNOTATION_Y, 12, 80.0);
    model.SetElement(GRAPH_PROP_ANNOTATION_TYPE, 12, 16);
    model.SetElement(GRAPH_PROP_ANNOTATION_TEXT, 12, "");

    struct Case
    {
        QPoint pos;
        int nKind;
        int nId;
    };
    const Case cases[] = {
        {Pixel(50.0, 60.0) - QPoint(0, 8), GRAPH_HOTSPOT_ANNOTATION, 4711}, // the text above
        {Pixel(30.0, 80.0) + QPoint(0, 4), GRAPH_HOTSPOT_ANNOTATION, 12},   // the symbol below
        {Pixel(70.0, 60.0), GRAPH_HOTSPOT_NONE, 0},
    };
    for (const Case& c : cases)
    {
        m_notifications.clear();
        Mouse(QEvent::MouseButtonPress, c.pos);
        Mouse(QEvent::MouseButtonRelease, c.pos);
        const HOTSPOTDATA& hotSpot = model.GetHotSpot();
        EXPECT_EQ(hotSpot.nHotSpotType, c.nKind) << c.nId;
        EXPECT_EQ(hotSpot.nData0, c.nId);
        EXPECT_EQ(m_notifications, (std::vector<int>{GRAPH_NOTIFY_CLICK, GRAPH_NOTIFY_BUTTON_UP}));
        if (c.nKind == GRAPH_HOTSPOT_ANNOTATION)
        {
            EXPECT_TRUE(
                QRect(QPoint(hotSpot.nLeft, hotSpot.nTop), QPoint(hotSpot.nRight, hotSpot.nBottom))
                    .contains(c.pos));
        }
    }
    // An annotation without text and symbol is never hit.
    model.SetElement(GRAPH_PROP_ANNOTATION_TYPE, 12, 0);
    EXPECT_EQ(m_widget.HitTest(Pixel(30.0, 80.0) + QPoint(0, 4)).nHotSpotType, GRAPH_HOTSPOT_NONE);
}

// A click on a data point moves the data cursor there (3953, then 3954);
// Left and Right move it one point and report 3953; at the end it stays.
TEST_F(PlotWidgetTest, DataCursorFollowsClicksAndKeys)
{
    SetData(101, {Flat(101, 20.0f), Flat(101, 70.0f)}, {RED, BLUE});
    Mouse(QEvent::MouseButtonPress, Pixel(25.0, 70.0));
    Mouse(QEvent::MouseButtonRelease, Pixel(25.0, 70.0));
    const CPlotModel& model = m_widget.Model();
    EXPECT_EQ(model.GetHotSpot().nHotSpotType, GRAPH_HOTSPOT_DATA_POINT);
    EXPECT_EQ(model.nGetCursorSubset(), 1);
    EXPECT_EQ(model.nGetCursorPoint(), 25);
    EXPECT_EQ(m_notifications, (std::vector<int>{GRAPH_NOTIFY_CURSOR_MOVE, GRAPH_NOTIFY_CLICK,
                                                 GRAPH_NOTIFY_BUTTON_UP}));

    struct Case
    {
        int nKey;
        int nPoint;
        bool bNotified;
    };
    const Case cases[] = {
        {Qt::Key_Right, 26, true},
        {Qt::Key_Left, 25, true},
        {Qt::Key_Up, 25, false},
    };
    for (const Case& c : cases)
    {
        m_notifications.clear();
        Key(c.nKey);
        EXPECT_EQ(model.nGetCursorPoint(), c.nPoint);
        EXPECT_EQ(m_notifications,
                  c.bNotified ? std::vector<int>{GRAPH_NOTIFY_CURSOR_MOVE} : std::vector<int>{});
    }
    m_widget.Model().SetCursor(1, 100);
    m_notifications.clear();
    Key(Qt::Key_Right);
    EXPECT_EQ(model.nGetCursorPoint(), 100);
    EXPECT_TRUE(m_notifications.empty());
}

// A zoom box reports its X limits, cut to the plot, and 3966; nothing else
// of the plot changes. A short drag, or one from a label, is no zoom box.
TEST_F(PlotWidgetTest, ZoomBoxReportsOnlyItsXLimits)
{
    SetData(101, {Flat(101, 20.0f)}, {RED});
    struct Case
    {
        QPoint from;
        QPoint to;
        bool bZoom;
        double dMin, dMax;
    };
    m_widget.Model().SetElement(GRAPH_PROP_ANNOTATION_X, 1, 50.0);
    m_widget.Model().SetElement(GRAPH_PROP_ANNOTATION_Y, 1, 90.0);
    m_widget.Model().SetElement(GRAPH_PROP_ANNOTATION_TEXT, 1, "label");
    const Case cases[] = {
        {Pixel(20.0, 50.0), Pixel(60.0, 40.0), true, 20.0, 60.0},
        {Pixel(60.0, 50.0), Pixel(20.0, 70.0), true, 20.0, 60.0},
        {Pixel(40.0, 50.0), Pixel(40.0, 50.0) + QPoint(800, 0), true, 40.0, 100.0},
        {Pixel(40.0, 50.0), Pixel(40.0, 50.0) + QPoint(2, 30), false, 0, 0},
        {Pixel(50.0, 90.0) - QPoint(0, 8), Pixel(80.0, 50.0), false, 0, 0},
    };
    const double dPixel = 0.5; // more than the data of one pixel
    for (const Case& c : cases)
    {
        CPlotModel& model = m_widget.Model();
        model.SetZoomX(-1.0, -1.0);
        model.SetZoomY(-2.0, -2.0);
        m_notifications.clear();
        Mouse(QEvent::MouseButtonPress, c.from);
        Mouse(QEvent::MouseMove, (c.from + c.to) / 2, Qt::LeftButton);
        Mouse(QEvent::MouseMove, c.to, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, c.to);
        const std::vector<int> zoom = {GRAPH_NOTIFY_CLICK, GRAPH_NOTIFY_MOUSE_MOVE,
                                       GRAPH_NOTIFY_MOUSE_MOVE, GRAPH_NOTIFY_ZOOMING_IN,
                                       GRAPH_NOTIFY_BUTTON_UP};
        const std::vector<int> noZoom = {GRAPH_NOTIFY_CLICK, GRAPH_NOTIFY_MOUSE_MOVE,
                                         GRAPH_NOTIFY_MOUSE_MOVE, GRAPH_NOTIFY_BUTTON_UP};
        EXPECT_EQ(m_notifications, c.bZoom ? zoom : noZoom) << c.from.x() << " " << c.to.x();
        if (c.bZoom)
        {
            EXPECT_NEAR(model.dGetZoomMinX(), c.dMin, dPixel);
            EXPECT_NEAR(model.dGetZoomMaxX(), c.dMax, dPixel);
        }
        else
            EXPECT_EQ(model.dGetZoomMinX(), -1.0);
        EXPECT_EQ(model.dGetZoomMinY(), -2.0);
        EXPECT_EQ(model.Axis(PlotAxisId::X).dManualMin, 0.0);
        EXPECT_EQ(model.Axis(PlotAxisId::X).dManualMax, 100.0);
        EXPECT_EQ(model.nGetZoomMode(), 0);
    }
}

TEST_F(PlotWidgetTest, ReportsActivationAndMenuRequests)
{
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(&m_widget, &focus);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(30, 40), QPoint(30, 40));
    QApplication::sendEvent(&m_widget, &menu);
    Mouse(QEvent::MouseButtonDblClick, QPoint(200, 200));
    EXPECT_EQ(m_notifications, (std::vector<int>{GRAPH_NOTIFY_ACTIVATE, GRAPH_NOTIFY_POPUP_MENU,
                                                 GRAPH_NOTIFY_DBLCLICK}));
    EXPECT_EQ(m_widget.LastMousePos(), QPoint(200, 200));
}

// Images for captures come at the size asked, the print image at 150 dpi
// for a size in hundredths of a millimetre.
TEST_F(PlotWidgetTest, RendersImagesOfTheAskedSize)
{
    SetData(101, {Flat(101, 50.0f)}, {RED});
    const QImage image = m_widget.RenderImage(QSize(1600, 900));
    EXPECT_EQ(image.size(), QSize(1600, 900));
    const QImage print = m_widget.RenderPrintImage(15000, 7500);
    EXPECT_EQ(print.size(), QSize(886, 443));
    EXPECT_EQ(print.dotsPerMeterX(), 5906);
}
