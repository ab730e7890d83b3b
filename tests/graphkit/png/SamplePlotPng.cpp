// graphkit_sample_png <file.png> [width height]
// Draws a sample plot offscreen into a PNG file: two traces with a gap, a
// limit line with its dashed margin line, an A-B trace on the right axis,
// name labels, a peak and an average marker, and three title lines.

#include "graphkit/PlotWidget.h"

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
// NULL_X and NULL_Y are handed to the model below as its null-data values; the gap points and the
// placeholder subset are written with them.
constexpr double NULL_X = -9999999.9999999;
constexpr float NULL_Y = -9.9999e30f;
// Points per subset, spread evenly over 30 to 1000 MHz by dFreq; the X and Y arrays each hold
// nSubsets * POINTS values.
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

// Maps a point index linearly onto frequency: p = 0 gives 30 MHz and p = 999 gives 1000 MHz, in
// steps of 970/999, about 0.971 MHz. The double literals keep the division out of integer
// arithmetic.
double dFreq(int p)
{
    return 30.0 + (1000.0 - 30.0) * p / (POINTS - 1);
}

// Open at both ends: 420 and 470 MHz themselves lie outside the gap.
bool bInGap(double dMHz)
{
    return dMHz > 420.0 && dMHz < 470.0;
}

float fPeak(int p)
{
    const double f = dFreq(p);
    // Floor of 16 dBuV rising 0.006 dB per MHz, plus a ripple of 0 to 2.97 dB from (p * 7919) %
    // 100; for p up to 999 the product stays near 7.9 million, well inside int.
    double dLevel = 16.0 + 0.006 * f + 3.0 * ((p * 7919) % 100) / 100.0;
    // Each emitter gives a parabola that falls 6 dB per width from its centre, and the highest
    // value wins. At 91 MHz the 88 MHz emitter gives 56 - 6 = 50 dBuV.
    for (const Emitter& e : EMITTERS)
        dLevel = std::max(dLevel, e.dLevel - std::pow((f - e.dFreq) / e.dWidth, 2.0) * 6.0);
    return static_cast<float>(dLevel);
}

// The average sits 7.0 to 10.9 dB under the peak, because (p * 104729) % 40 gives 0 to 39 and that
// is divided by 10. So the A-B trace (peak minus average minus 15) stays between -8 and -4.1 dB.
float fAverage(int p)
{
    return fPeak(p) - 7.0f - static_cast<float>((p * 104729) % 40) / 10.0f;
}

// Step limit: 40 dBuV below 230 MHz and 47 dBuV from 230 MHz up; the margin subset is this minus
// 6.
float fLimit(int p)
{
    return dFreq(p) < 230.0 ? 40.0f : 47.0f;
}

// The point of a subset with the highest value.
int nHighest(float (*level)(int))
{
    // Starting at point 0 (30 MHz, outside the gap) and comparing with a strict > keeps the first
    // of equal maxima and never picks a gap point. The level function is called again for every
    // comparison. For fPeak the 88 MHz emitter wins at p = 60 (88.26 MHz, about 55.96 dBuV).
    int nBest = 0;
    for (int p = 1; p < POINTS; ++p)
        if (!bInGap(dFreq(p)) && level(p) > level(nBest))
            nBest = p;
    return nBest;
}

// Writes the five per-annotation properties under index nId; annotations 0 to 5 are filled this
// way below.
void SetAnnotation(CPlotModel& model, int nId, double dX, double dY, COLORREF crColor, int nType,
                   const char* pszText)
{
    model.SetElement(GRAPH_PROP_ANNOTATION_X, nId, dX);
    model.SetElement(GRAPH_PROP_ANNOTATION_Y, nId, dY);
    model.SetElement(GRAPH_PROP_ANNOTATION_COLOR, nId, crColor);
    model.SetElement(GRAPH_PROP_ANNOTATION_TYPE, nId, nType);
    model.SetElement(GRAPH_PROP_ANNOTATION_TEXT, nId, pszText);
}

void FillSamplePlot(CPlotModel& model)
{
    // As a graph is made: white background, light grey grid, manual ranges.
    for (int n : {GRAPH_PROP_DESK_COLOR, GRAPH_PROP_SHADOW_COLOR, GRAPH_PROP_GRAPH_BACK_COLOR})
        model.SetInt(n, 0xFFFFFF);
    model.SetInt(GRAPH_PROP_GRID_COLOR, 0xC0C0C0);
    model.SetInt(GRAPH_PROP_TEXT_COLOR, 0x000000);
    model.SetInt(GRAPH_PROP_FONT_SIZE, 1);
    model.SetInt(GRAPH_PROP_CURSOR_MODE, 3);
    model.SetInt(GRAPH_PROP_X_SCALE_CONTROL, 3);
    model.SetInt(GRAPH_PROP_Y_SCALE_CONTROL, 3);
    model.SetString(GRAPH_PROP_MAIN_TITLE, " ");
    model.SetDouble(GRAPH_PROP_NULL_DATA_X, NULL_X);
    model.SetDouble(GRAPH_PROP_NULL_DATA_Y, NULL_Y);
    // The manual X range matches dFreq's span, so the first and last points sit on the plot edges.
    model.SetDouble(GRAPH_PROP_MANUAL_MIN_X, 30.0);
    model.SetDouble(GRAPH_PROP_MANUAL_MAX_X, 1000.0);
    model.SetDouble(GRAPH_PROP_MANUAL_MIN_Y, -20.0);
    model.SetDouble(GRAPH_PROP_MANUAL_MAX_Y, 80.0);
    model.SetInt(GRAPH_PROP_Y_GRID_CONTROL, 1);
    model.SetDouble(GRAPH_PROP_Y_GRID_LINE, 10.0);
    model.SetDouble(GRAPH_PROP_Y_GRID_TICK, 10.0);
    // The right axis for the A-B trace: 10 divisions of 10 dB about 0.
    model.SetInt(GRAPH_PROP_RY_AXIS_ON, 1);
    model.SetString(GRAPH_PROP_RY_LABEL, "dB");
    model.SetInt(GRAPH_PROP_RY_SCALE_CONTROL, 3);
    // On this -50 to 50 dB right axis, the A-B values of -8 to -4.1 sit just under the centre
    // line.
    model.SetDouble(GRAPH_PROP_MANUAL_MIN_RY, -50.0);
    model.SetDouble(GRAPH_PROP_MANUAL_MAX_RY, 50.0);
    model.SetInt(GRAPH_PROP_RY_GRID_CONTROL, 1);
    model.SetDouble(GRAPH_PROP_RY_GRID_LINE, 10.0);

    // Subsets: peak and average trace, limit line, its margin line 6 dB
    // below, the placeholder, and the A-B trace against the right axis.
    const COLORREF crLimit = 0x008000;
    // Colours, line types and point types are indexed by subset, 0 to 5, in the order of the
    // switch below. crLimit / 5 divides the packed value as a whole: 0x008000 / 5 is 0x001999.
    const COLORREF colors[] = {0x0000FF, 0xFF0000, crLimit, crLimit / 5, 0x000000, 0xC000C0};
    const int lineTypes[] = {0, 0, 0, 1, 0, 0};
    const int pointTypes[] = {72, 72, 72, 72, 72, 72};
    const int nSubsets = 6;
    std::vector<double> x;
    std::vector<float> y;
    // The arrays are subset-major: point p of subset s is element s * POINTS + p, so point 0 of
    // subset 5 is element 5000.
    for (int s = 0; s < nSubsets; ++s)
        for (int p = 0; p < POINTS; ++p)
        {
            const double f = dFreq(p);
            // Only the peak, average and A-B traces break at the gap; the limit and margin lines
            // run through it.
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
            // Subset 4 gets NULL_X and NULL_Y at every point, so it holds no drawable value.
            x.push_back(s == 4 ? NULL_X : f);
            y.push_back(bGap ? NULL_Y : fY);
        }
    model.SetInt(GRAPH_PROP_SUBSETS, nSubsets);
    model.SetInt(GRAPH_PROP_POINTS, POINTS);
    // The ON flags are set to match the element types handed over: doubles for X, floats for Y.
    model.SetInt(GRAPH_PROP_XDATA_DOUBLE_ON, 1);
    model.SetArray(GRAPH_PROP_XDATA_DOUBLE, x.data(), static_cast<int>(x.size()));
    model.SetInt(GRAPH_PROP_YDATA_DOUBLE_ON, 0);
    model.SetArray(GRAPH_PROP_YDATA_FLOAT, y.data(), static_cast<int>(y.size()));
    model.SetInt(GRAPH_PROP_SHOWN_SUBSETS, 1);
    model.SetArray(GRAPH_PROP_SUBSET_LINE_TYPES, lineTypes, nSubsets);
    model.SetArray(GRAPH_PROP_SUBSET_POINT_TYPES, pointTypes, nSubsets);
    model.SetArray(GRAPH_PROP_SUBSET_COLORS, colors, nSubsets);

    // Name labels at the highest points, then a peak and an average marker.
    const int nPeak = nHighest(fPeak);
    const int nAverage = nHighest(fAverage);
    SetAnnotation(model, 0, dFreq(nPeak), fPeak(nPeak), colors[0], 0, "Peak");
    SetAnnotation(model, 1, dFreq(nAverage), fAverage(nAverage), colors[1], 0, "Average");
    SetAnnotation(model, 2, 700.0, 47.0, crLimit, 0, "Class B");
    SetAnnotation(model, 3, 900.0, 0.0, colors[5], GRAPH_ANNOTATION_RIGHT_AXIS, "A-B");
    model.SetInt(GRAPH_PROP_ANNOTATION_TEXT_SIZE, 90);
    // Rounds 300 MHz back to a point index: 270 / 970 * 999 = 278.07, giving point 278 at about
    // 299.93 MHz, beside the 300 MHz emitter. Both markers share that X.
    const int nMarked = static_cast<int>(std::lround((300.0 - 30.0) / 970.0 * (POINTS - 1)));
    SetAnnotation(model, 4, dFreq(nMarked), fPeak(nMarked), 0x0000FF, 14, "");
    SetAnnotation(model, 5, dFreq(nMarked), fAverage(nMarked), 0xFF0000, 16, "");

    model.SetElement(GRAPH_PROP_MULTI_SUB_TITLES, 0, "dBuV||Site 3, antenna horizontal");
    model.SetElement(GRAPH_PROP_MULTI_SUB_TITLES, 1, "||EUT on 230 V");
    model.SetElement(GRAPH_PROP_MULTI_BOTTOM_TITLES, 0,
                     "01.05.2024 10:15:00||(Start = 30.00, Stop = 1000.00) MHz");
    // Places the cursor at nPeak, the same point the "Peak" label uses.
    model.SetCursor(0, nPeak);
}
} // namespace

int main(int argc, char** argv)
{
    // Takes either the output file alone or the file plus width and height; any other count prints
    // usage and exits with 2.
    if (argc != 2 && argc != 4)
    {
        std::fprintf(stderr, "usage: %s <file.png> [width height]\n", argv[0]);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // std::atoi gives 0 for text that is not a number; without size arguments the image is 1000 x
    // 560.
    const QSize size = argc == 4 ? QSize(std::atoi(argv[2]), std::atoi(argv[3])) : QSize(1000, 560);
    CPlotWidget widget;
    widget.resize(size);
    FillSamplePlot(widget.Model());
    const QImage image = widget.RenderImage(size);
    // Exit code 1 covers both a null rendered image and a failed PNG write. The path is converted
    // from the local 8-bit encoding.
    if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[1]), "PNG"))
    {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
