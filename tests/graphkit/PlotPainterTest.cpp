#include "graphkit/PlotPainter.h"
#include "graphkit/PlotLayout.h"
#include "graphkit/PlotModel.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
const QSize SIZE(640, 400);

// A plot with every static part: titles, labels, grid, right axis, a
// vertical line, an annotation and the data cursor, over two subsets.
void Fill(CPlotModel& model)
{
    for (int n :
         {GRAPH_PROP_X_SCALE_CONTROL, GRAPH_PROP_Y_SCALE_CONTROL, GRAPH_PROP_RY_SCALE_CONTROL})
        model.SetInt(n, 3);
    model.SetDouble(GRAPH_PROP_MANUAL_MIN_X, 0.0);
    model.SetDouble(GRAPH_PROP_MANUAL_MAX_X, 100.0);
    model.SetDouble(GRAPH_PROP_MANUAL_MIN_Y, 0.0);
    model.SetDouble(GRAPH_PROP_MANUAL_MAX_Y, 100.0);
    model.SetDouble(GRAPH_PROP_MANUAL_MIN_RY, -50.0);
    model.SetDouble(GRAPH_PROP_MANUAL_MAX_RY, 50.0);
    model.SetString(GRAPH_PROP_MAIN_TITLE, "Main");
    model.SetString(GRAPH_PROP_SUB_TITLE, "left|centre|right");
    model.SetString(GRAPH_PROP_X_LABEL, "MHz");
    model.SetString(GRAPH_PROP_Y_LABEL, "dBuV");
    model.SetString(GRAPH_PROP_RY_LABEL, "dB");
    model.SetInt(GRAPH_PROP_RY_AXIS_ON, 1);
    model.SetInt(GRAPH_PROP_SHOWN_SUBSETS, 1);
    model.VerticalLine(0).dX = 40.0;
    model.SetAnnotation(7, {30.0, 60.0, 0x0000FF, 19, "A"});
    model.SetInt(GRAPH_PROP_SUBSETS, 2);
    model.SetInt(GRAPH_PROP_POINTS, 101);
    std::vector<double> x;
    std::vector<float> y;
    for (int s = 0; s < 2; ++s)
        for (int p = 0; p <= 100; ++p)
        {
            x.push_back(p);
            y.push_back(static_cast<float>(20 + s * 10 + (p * 37) % 50));
        }
    model.SetArray(GRAPH_PROP_XDATA_DOUBLE, x.data(), static_cast<int>(x.size()));
    model.SetArray(GRAPH_PROP_YDATA_FLOAT, y.data(), static_cast<int>(y.size()));
    model.SetInt(GRAPH_PROP_CURSOR_MODE, 3);
    model.SetCursor(0, 50);
}

QImage Paint(CPlotPainter& painter, const CPlotModel& model, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter device(&image);
    painter.Paint(device, model, CPlotLayout(model, size, image), true);
    return image;
}

QImage PaintFresh(const CPlotModel& model, const QSize& size)
{
    CPlotPainter painter;
    return Paint(painter, model, size);
}

void SetY(CPlotModel& model, float fOffset)
{
    std::vector<float> y = model.GetYData();
    for (float& fY : y)
        fY += fOffset;
    model.SetArray(GRAPH_PROP_YDATA_FLOAT, y.data(), static_cast<int>(y.size()));
}
} // namespace

// A painter that has drawn a plot draws it again after any change exactly as
// a new painter does: what the static part shows (axes, titles, labels,
// colours, grid, vertical lines, fonts) is drawn anew, and new data over
// unchanged axes shows the new traces. Each change must alter the picture,
// or the case would prove nothing.
TEST(PlotPainterTest, RedrawAfterAChangeEqualsAFreshPainter)
{
    struct Case
    {
        const char* pszName;
        std::function<void(CPlotModel&)> change;
    };
    const std::vector<Case> cases = {
        {"X range", [](CPlotModel& m) { m.SetDouble(GRAPH_PROP_MANUAL_MAX_X, 80.0); }},
        {"Y range", [](CPlotModel& m) { m.SetDouble(GRAPH_PROP_MANUAL_MIN_Y, -40.0); }},
        {"RY range", [](CPlotModel& m) { m.SetDouble(GRAPH_PROP_MANUAL_MAX_RY, 150.0); }},
        {"Y autoscale by data",
         [](CPlotModel& m)
         {
             m.SetInt(GRAPH_PROP_Y_SCALE_CONTROL, 0);
             SetY(m, 0.0f);
         }},
        {"grid spacing",
         [](CPlotModel& m)
         {
             m.SetInt(GRAPH_PROP_Y_GRID_CONTROL, 1);
             m.SetDouble(GRAPH_PROP_Y_GRID_LINE, 7.0);
         }},
        {"main title", [](CPlotModel& m) { m.SetString(GRAPH_PROP_MAIN_TITLE, "Other"); }},
        {"sub title", [](CPlotModel& m) { m.SetString(GRAPH_PROP_SUB_TITLE, "a|b|c"); }},
        {"title line", [](CPlotModel& m) { m.SetElement(GRAPH_PROP_MULTI_SUB_TITLES, 0, "x||y"); }},
        {"Y label", [](CPlotModel& m) { m.SetString(GRAPH_PROP_Y_LABEL, "dBm"); }},
        {"RY label", [](CPlotModel& m) { m.SetString(GRAPH_PROP_RY_LABEL, "%"); }},
        {"right axis off", [](CPlotModel& m) { m.SetInt(GRAPH_PROP_RY_AXIS_ON, 0); }},
        {"desk colour", [](CPlotModel& m) { m.SetDeskColor(0x203040); }},
        {"shadow colour", [](CPlotModel& m) { m.SetShadowColor(0x00FF00); }},
        {"background colour", [](CPlotModel& m) { m.SetGraphBackColor(0xE0FFE0); }},
        {"text colour", [](CPlotModel& m) { m.SetTextColor(0x0000C0); }},
        {"grid colour", [](CPlotModel& m) { m.SetGridColor(0x00C0C0); }},
        {"font size", [](CPlotModel& m) { m.SetInt(GRAPH_PROP_FONT_SIZE, 0); }},
        {"vertical line", [](CPlotModel& m) { m.VerticalLine(1).dX = 70.0; }},
        {"new data", [](CPlotModel& m) { SetY(m, 5.0f); }},
        {"annotation", [](CPlotModel& m) { m.SetElement(GRAPH_PROP_ANNOTATION_Y, 7, 20.0); }},
        {"cursor", [](CPlotModel& m) { m.SetCursor(1, 80); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CPlotModel model;
        Fill(model);
        CPlotPainter painter;
        const QImage before = Paint(painter, model, SIZE);
        c.change(model);
        const QImage after = Paint(painter, model, SIZE);
        EXPECT_NE(after, before);
        EXPECT_EQ(after, PaintFresh(model, SIZE));
    }
}

// A new size, and a return to the old one, each draw as a new painter does;
// so does a device of another resolution at the same size.
TEST(PlotPainterTest, RedrawAtAnotherSizeOrResolutionEqualsAFreshPainter)
{
    CPlotModel model;
    Fill(model);
    CPlotPainter painter;
    for (const QSize& size : {SIZE, QSize(500, 700), SIZE})
    {
        SCOPED_TRACE(size.width());
        EXPECT_EQ(Paint(painter, model, size), PaintFresh(model, size));
    }
    const auto paintAt = [&](CPlotPainter& plotPainter, int nDpi)
    {
        QImage image(SIZE, QImage::Format_RGB32);
        image.setDotsPerMeterX(static_cast<int>(nDpi / 0.0254));
        image.setDotsPerMeterY(static_cast<int>(nDpi / 0.0254));
        QPainter device(&image);
        plotPainter.Paint(device, model, CPlotLayout(model, SIZE, image));
        return image;
    };
    const QImage print = paintAt(painter, 150);
    CPlotPainter fresh;
    EXPECT_EQ(print, paintAt(fresh, 150));
    EXPECT_NE(print, Paint(painter, model, SIZE));
}

// Over its kept static layer a paint keeps the content off a frame of one
// pixel instead of drawing the frame again. Traces leave the plot on every
// side, and an annotation's symbol and the data cursor lie on its left edge,
// where they cross the frame: the frame stays whole under solid traces (whose
// pixels are set directly), and with dashed ones the plot and its frame come
// out as a paint from scratch draws them (a recorded picture is painted from
// scratch, and played onto an image it draws the same lines).
TEST(PlotPainterTest, APaintOverTheKeptLayerKeepsTheFrameAsAPaintFromScratch)
{
    for (int nLineType : {0, 1})
    {
        SCOPED_TRACE(nLineType);
        CPlotModel model;
        Fill(model);
        std::vector<float> y = model.GetYData();
        for (std::size_t i = 0; i < y.size(); i += 3)
            y[i] = i % 2 ? 250.0f : -150.0f;
        model.SetArray(GRAPH_PROP_YDATA_FLOAT, y.data(), static_cast<int>(y.size()));
        const int lineTypes[] = {nLineType, nLineType};
        model.SetArray(GRAPH_PROP_SUBSET_LINE_TYPES, lineTypes, 2);
        model.SetAnnotation(7, {0.0, 50.0, 0x0000FF, 19, ""});
        model.SetCursor(0, 0);

        QImage layered(SIZE, QImage::Format_RGB32);
        const CPlotLayout layout(model, SIZE, layered);
        {
            CPlotPainter painter;
            QPainter device(&layered);
            painter.Paint(device, model, layout);
        }
        const QRect frame = layout.Plot().adjusted(0, 0, 1, 1);
        const QRgb rgbFrame = CPlotPainter::ToColor(model.GetTextColor()).rgb();
        for (int x = frame.left(); x <= frame.right(); ++x)
            for (int y : {frame.top(), frame.bottom()})
                ASSERT_EQ(layered.pixel(x, y), rgbFrame) << x << "," << y;
        for (int y = frame.top(); y <= frame.bottom(); ++y)
            for (int x : {frame.left(), frame.right()})
                ASSERT_EQ(layered.pixel(x, y), rgbFrame) << x << "," << y;
        if (nLineType == 0)
            continue;

        QPicture recorded;
        {
            CPlotPainter painter;
            QPainter device(&recorded);
            painter.Paint(device, model, layout);
        }
        QImage scratch(SIZE, QImage::Format_RGB32);
        {
            QPainter device(&scratch);
            device.drawPicture(0, 0, recorded);
        }
        // The plot with its frame and a pixel around it; the texts outside
        // it are laid out for another device.
        const QRect framed = layout.Plot().adjusted(-2, -2, 2, 2);
        EXPECT_EQ(layered.copy(framed), scratch.copy(framed));
    }
}

// A paint of a strip of the plot over the whole picture leaves it as it
// was: every annotation that reaches into the strip is drawn there again,
// overlapping ones in their order, whether found by X, by a text or with an
// X that is no number. (The toolkit blends antialiased edges under a clip
// with a rounding of its own: a channel may differ by one.)
TEST(PlotPainterTest, APaintOfAStripDrawsEveryAnnotationReachingIntoIt)
{
    CPlotModel model;
    Fill(model);
    for (int nId = 0; nId < 300; ++nId)
        model.SetAnnotation(nId, {static_cast<double>(nId % 101), 30.0 + nId % 40,
                                  static_cast<COLORREF>(0x0000FF + nId * 0x010203), 14 + nId % 3,
                                  nId % 50 == 0 ? "peak" : ""});
    model.SetAnnotation(1000, {std::nan(""), 50.0, 0x00FF00, 16, ""});
    QImage whole(SIZE, QImage::Format_RGB32);
    const CPlotLayout layout(model, SIZE, whole);
    CPlotPainter painter;
    {
        QPainter device(&whole);
        painter.Paint(device, model, layout, true);
    }
    const QImage before = whole.copy();
    const auto farthest = [&]
    {
        int nFarthest = 0;
        for (int y = 0; y < SIZE.height(); ++y)
            for (int x = 0; x < SIZE.width(); ++x)
            {
                const QColor a = whole.pixelColor(x, y);
                const QColor b = before.pixelColor(x, y);
                nFarthest =
                    std::max({nFarthest, std::abs(a.red() - b.red()),
                              std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
            }
        return nFarthest;
    };
    for (int x = layout.Plot().left() - 3; x < layout.Plot().right(); x += 7)
    {
        {
            QPainter device(&whole);
            painter.Paint(device, model, layout, true, QRect(x, 0, 9, SIZE.height()));
        }
        ASSERT_LE(farthest(), 1) << "strip at " << x;
    }
}
