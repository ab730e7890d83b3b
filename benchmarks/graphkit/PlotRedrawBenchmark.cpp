// Redraws of a plot at 1600 x 900 pixels into an image, as the plot widget
// draws into its own image before showing it: a layout made afresh and a
// full paint, that is the kept static layer (background, grid, frame, tick
// texts, titles) copied in and the subsets drawn over it. The axes and texts
// stay the same from one redraw to the next, as during a sweep that brings
// new points, so the static layer is drawn only at the first redraw.
// BM_RedrawAndShow adds the copy of that image that shows it on screen.
// Goals: one subset of 40,001 points within 10 ms, of 10^6 points within
// 20 ms; 40 subsets of 1000 points. Against them, the bare drawing of the
// same points (BM_BareMinMaxPolyline): each point's pixel column, the
// columns' lowest and highest values and one polyline through them, without
// axes, texts or gaps, into the same kind of image at the same size. Any
// drawing into a fresh image must lay its background first; the bare pass
// does it as the redraw does, by copying a kept image of the same size and
// format. Goal: a redraw of one subset within 1.2 times it.

#include "graphkit/PlotLayout.h"
#include "graphkit/PlotModel.h"
#include "graphkit/PlotPainter.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "bench_graphkit";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        new QGuiApplication(argc, argv);
    }
}

// nSubsets traces of nPoints each over 30 to 1000 MHz: noise with emitters,
// one trace a little above the other.
void Fill(CPlotModel& model, int nSubsets, int nPoints)
{
    model.SetInt(GRAPH_PROP_X_SCALE_CONTROL, 3);
    model.SetInt(GRAPH_PROP_Y_SCALE_CONTROL, 3);
    model.SetDouble(GRAPH_PROP_MANUAL_MIN_X, 30.0);
    model.SetDouble(GRAPH_PROP_MANUAL_MAX_X, 1000.0);
    model.SetDouble(GRAPH_PROP_MANUAL_MIN_Y, -20.0);
    model.SetDouble(GRAPH_PROP_MANUAL_MAX_Y, 80.0);
    model.SetInt(GRAPH_PROP_Y_GRID_CONTROL, 1);
    model.SetDouble(GRAPH_PROP_Y_GRID_LINE, 10.0);
    model.SetDouble(GRAPH_PROP_NULL_DATA_X, -9999999.9999999);
    model.SetDouble(GRAPH_PROP_NULL_DATA_Y, -9.9999e30);
    model.SetElement(GRAPH_PROP_MULTI_SUB_TITLES, 0, "dBuV||note");
    model.SetElement(GRAPH_PROP_MULTI_BOTTOM_TITLES, 0,
                     "date||(Start = 30.00, Stop = 1000.00) MHz");
    std::vector<double> x;
    std::vector<float> y;
    std::vector<COLORREF> colors;
    unsigned int nRandom = 12345;
    for (int s = 0; s < nSubsets; ++s)
    {
        for (int p = 0; p < nPoints; ++p)
        {
            const double f = 30.0 + 970.0 * p / (nPoints - 1);
            nRandom = nRandom * 1103515245u + 12345u;
            double dLevel = 15.0 + s * 0.5 + (nRandom >> 16) % 600 / 100.0;
            for (double dEmitter : {88.0, 150.0, 300.0, 600.0})
                dLevel = std::max(dLevel, 50.0 - std::pow((f - dEmitter) / 4.0, 2.0));
            x.push_back(f);
            y.push_back(static_cast<float>(dLevel));
        }
        colors.push_back(static_cast<COLORREF>(0x30 * s) & 0xFFFFFF);
    }
    model.SetInt(GRAPH_PROP_SUBSETS, nSubsets);
    model.SetInt(GRAPH_PROP_POINTS, nPoints);
    model.SetArray(GRAPH_PROP_XDATA_DOUBLE, x.data(), static_cast<int>(x.size()));
    model.SetArray(GRAPH_PROP_YDATA_FLOAT, y.data(), static_cast<int>(y.size()));
    model.SetArray(GRAPH_PROP_SUBSET_COLORS, colors.data(), nSubsets);
}

void BM_Redraw(benchmark::State& state)
{
    EnsureApplication();
    CPlotModel model;
    Fill(model, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QImage image(1600, 900, QImage::Format_RGB32);
    CPlotPainter painter;
    for (auto _ : state)
    {
        QPainter device(&image);
        painter.Paint(device, model, CPlotLayout(model, image.size(), image));
    }
    state.counters["points"] = static_cast<double>(state.range(0) * state.range(1));
}

void BM_RedrawAndShow(benchmark::State& state)
{
    EnsureApplication();
    CPlotModel model;
    Fill(model, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QImage image(1600, 900, QImage::Format_RGB32);
    QImage screen(image.size(), image.format());
    CPlotPainter painter;
    for (auto _ : state)
    {
        {
            QPainter device(&image);
            painter.Paint(device, model, CPlotLayout(model, image.size(), image));
        }
        QPainter shown(&screen);
        shown.drawImage(QPoint(0, 0), image);
    }
    state.counters["points"] = static_cast<double>(state.range(0) * state.range(1));
}

void BM_BareMinMaxPolyline(benchmark::State& state)
{
    EnsureApplication();
    CPlotModel model;
    Fill(model, 1, static_cast<int>(state.range(0)));
    QImage image(1600, 900, QImage::Format_RGB32);
    QImage background(image.size(), image.format());
    background.fill(Qt::white);
    const QRect plot = CPlotLayout(model, image.size(), image).Plot();
    const std::vector<double>& x = model.GetXData();
    const std::vector<float>& y = model.GetYData();
    const auto nColumns = static_cast<std::size_t>(plot.width());
    const double dXScale = static_cast<double>(nColumns - 1) / (1000.0 - 30.0);
    const double dYScale = plot.height() / 100.0;
    std::vector<float> low(nColumns);
    std::vector<float> high(nColumns);
    std::vector<QPointF> points;
    points.reserve(2 * nColumns);
    for (auto _ : state)
    {
        std::fill(low.begin(), low.end(), std::numeric_limits<float>::infinity());
        std::fill(high.begin(), high.end(), -std::numeric_limits<float>::infinity());
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            const auto c = static_cast<std::size_t>((x[i] - 30.0) * dXScale);
            low[c] = std::min(low[c], y[i]);
            high[c] = std::max(high[c], y[i]);
        }
        points.clear();
        for (std::size_t c = 0; c < nColumns; ++c)
            if (low[c] <= high[c])
            {
                const double dX = plot.left() + static_cast<double>(c);
                points.emplace_back(dX, plot.bottom() - (low[c] + 20.0) * dYScale);
                points.emplace_back(dX, plot.bottom() - (high[c] + 20.0) * dYScale);
            }
        QPainter painter(&image);
        painter.drawImage(QPoint(0, 0), background);
        painter.setClipRect(plot);
        painter.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    }
    state.counters["points"] = static_cast<double>(state.range(0));
}
} // namespace

BENCHMARK(BM_Redraw)
    ->ArgNames({"subsets", "points"})
    ->Args({1, 40001})
    ->Args({1, 1000000})
    ->Args({40, 1000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawAndShow)
    ->ArgNames({"subsets", "points"})
    ->Args({1, 40001})
    ->Args({1, 1000000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMinMaxPolyline)
    ->ArgNames({"points"})
    ->Arg(40001)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
