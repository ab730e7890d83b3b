// graphkit_sample_png <file.png> [width height]
// Draws a sample plot offscreen into a PNG file: two traces with a gap, a
// limit line with its dashed margin line, an A-B trace on the right axis,
// name labels, a peak and an average marker, and three title lines, all
// written through CGraph as the trace graph view writes its graphs.

#include "lexicon/Lexicon.h"
#include "vistal/ui/graph/Graph.h"

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr double NULL_X = -9999999.9999999;
constexpr float NULL_Y = -9.9999e30f;
constexpr int POINTS = 1000;

// Emitters of the sample: frequency (MHz), peak level (dBuV), width (MHz).
struct Emitter
{
    double dFreq, dLevel, dWidth;
};
const Emitter EMITTERS[] = {{88.0, 56.0, 3.0},
                            {150.0, 44.0, 4.0},
                            {300.0, 52.0, 5.0},
                            {600.0, 46.0, 6.0},
                            {850.0, 38.0, 8.0}};

double dFreq(int p)
{
    return 30.0 + (1000.0 - 30.0) * p / (POINTS - 1);
}

bool bInGap(double dMHz)
{
    return dMHz > 420.0 && dMHz < 470.0;
}

float fPeak(int p)
{
    const double f = dFreq(p);
    double dLevel = 16.0 + 0.006 * f + 3.0 * ((p * 7919) % 100) / 100.0;
    for (const Emitter& e : EMITTERS)
        dLevel = std::max(dLevel, e.dLevel - std::pow((f - e.dFreq) / e.dWidth, 2.0) * 6.0);
    return static_cast<float>(dLevel);
}

float fAverage(int p)
{
    return fPeak(p) - 7.0f - static_cast<float>((p * 104729) % 40) / 10.0f;
}

float fLimit(int p)
{
    return dFreq(p) < 230.0 ? 40.0f : 47.0f;
}

// The point of a subset with the highest value.
int nHighest(float (*level)(int))
{
    int nBest = 0;
    for (int p = 1; p < POINTS; ++p)
        if (!bInGap(dFreq(p)) && level(p) > level(nBest))
            nBest = p;
    return nBest;
}

// The sample, written as the trace graph view writes its graphs.
void FillSamplePlot(CGraph& graph)
{
    graph.SetManualRange(30.0, 1000.0, -20.0, 80.0);
    graph.SetYAxisDivision(10.0);
    graph.SetNullDataValueX(NULL_X);
    graph.SetNullDataValueY(NULL_Y);
    graph.SetXAxisLabel("");
    graph.SetYAxisLabel("");
    graph.SetTextFontSize(1);
    // The right axis for the A-B trace: 10 divisions of 10 dB about 0.
    graph.SetRYAxis(-50.0, 50.0);
    graph.SetRYAxisDivision(10.0);

    // Subsets: peak and average trace, limit line, its margin line 6 dB
    // below (the limit's colour divided by 5, dashed), the placeholder, and
    // the A-B trace against the right axis.
    const COLORREF crLimit = 0x008000;
    const COLORREF colors[] = {0x0000FF, 0xFF0000, crLimit, crLimit / 5, 0x000000, 0xC000C0};
    const int lineTypes[] = {0, 0, 0, 1, 0, 0};
    const int pointTypes[] = {72, 72, 72, 72, 72, 72};
    const int nSubsets = 6;
    std::vector<double> x;
    std::vector<float> y;
    for (int s = 0; s < nSubsets; ++s)
        for (int p = 0; p < POINTS; ++p)
        {
            const double f = dFreq(p);
            const bool bGap = bInGap(f) && (s == 0 || s == 1 || s == 5);
            float fY = 0.0f;
            switch (s)
            {
            case 0:
                fY = fPeak(p);
                break;
            case 1:
                fY = fAverage(p);
                break;
            case 2:
                fY = fLimit(p);
                break;
            case 3:
                fY = fLimit(p) - 6.0f;
                break;
            case 4:
                fY = NULL_Y;
                break;
            default:
                fY = fPeak(p) - fAverage(p) - 15.0f;
                break;
            }
            x.push_back(s == 4 ? NULL_X : f);
            y.push_back(bGap ? NULL_Y : fY);
        }
    graph.SetSubsets(nSubsets);
    graph.SetPoints(POINTS);
    graph.SetXData(x.data(), static_cast<int>(x.size()));
    graph.SetYData(y.data(), static_cast<int>(y.size()));
    graph.SetInt(GRAPH_PROP_SHOWN_SUBSETS, 1);
    graph.SetArray(GRAPH_PROP_SUBSET_LINE_TYPES, lineTypes, nSubsets);
    graph.SetArray(GRAPH_PROP_SUBSET_POINT_TYPES, pointTypes, nSubsets);
    graph.SetArray(GRAPH_PROP_SUBSET_COLORS, colors, nSubsets);

    // Name labels at the highest points, then a peak and an average marker.
    const int nPeak = nHighest(fPeak);
    const int nAverage = nHighest(fAverage);
    graph.SetLabel(dFreq(nPeak), fPeak(nPeak), 0, "Peak", colors[0]);
    graph.SetLabel(dFreq(nAverage), fAverage(nAverage), 1, "Average", colors[1]);
    graph.SetLabel(700.0, 47.0, 2, "Class B", crLimit);
    graph.SetRYLabel(900.0, 0.0, 3, "A-B", colors[5]);
    const int nMarked = static_cast<int>(std::lround((300.0 - 30.0) / 970.0 * (POINTS - 1)));
    graph.SetMarker(dFreq(nMarked), fPeak(nMarked), 4, 14, 0x0000FF);
    graph.SetMarker(dFreq(nMarked), fAverage(nMarked), 5, 16, 0xFF0000);

    graph.SetElement(GRAPH_PROP_MULTI_SUB_TITLES, 0, CString("dBuV||Site 3, antenna horizontal"));
    graph.SetElement(GRAPH_PROP_MULTI_SUB_TITLES, 1, CString("||EUT on 230 V"));
    graph.SetElement(GRAPH_PROP_MULTI_BOTTOM_TITLES, 0,
                     CString("01.05.2024 10:15:00||(Start = 30.00, Stop = 1000.00) MHz"));
    graph.SetInt(GRAPH_PROP_CURSOR_SUBSET, 0);
    graph.SetInt(GRAPH_PROP_CURSOR_POINT, nPeak);
    graph.Refresh();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4)
    {
        std::fprintf(stderr, "usage: %s <file.png> [width height]\n", argv[0]);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QSize size = argc == 4 ? QSize(std::atoi(argv[2]), std::atoi(argv[3])) : QSize(1000, 560);
    LexSetLanguage("ENU");
    CGraph graph;
    graph.bCreate(" ", 0, QRect(QPoint(0, 0), size), nullptr, 1391);
    FillSamplePlot(graph);
    const QImage image = graph.pGetWindow()->RenderImage(size);
    if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[1]), "PNG"))
    {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
