#pragma once
// CPlotAxis: one axis of a plot laid over a span of pixels: its data range,
// linear or logarithmic, the conversions between data and pixels and the
// grid lines to draw. A small value object, made afresh from the plot's
// settings for each layout, conversion and drawing; it holds no data.
//
// A range that cannot be drawn is made drawable: a range that is not finite
// becomes 0 to 1, an empty one (minimum equal to maximum) the value +- 0.5,
// and a logarithmic range that is not positive is drawn linear. A minimum
// above the maximum draws the axis reversed. On a logarithmic axis values at
// or below 0 have no place (bCanPlace false).
//
// Grid lines: a manual spacing places lines at its whole multiples; a
// spacing that is not positive, or that would give more than
// MAX_GRID_LINES lines, falls back to the automatic spacing (steps of 1, 2
// or 5 times a power of ten, about one line per given number of pixels).
// A logarithmic axis draws decades with the lines 2 to 9 between them.
//
// Plain value type without locking; any thread.

#include <cmath>
#include <vector>

class CPlotAxis
{
public:
    static constexpr int MAX_GRID_LINES = 500;

    struct GridLine
    {
        double dValue = 0.0;
        bool bLabelled = true;
        // Decimals that show the value's label without losing its step.
        int nDecimals = 0;
    };

    // The axis from 0 to 1 over the pixels 0 to 1.
    CPlotAxis() : CPlotAxis(0.0, 1.0, false, 0.0, 1.0) {}
    // The axis from dMin (at dPixelMin) to dMax (at dPixelMax).
    CPlotAxis(double dMin, double dMax, bool bLog, double dPixelMin, double dPixelMax);

    double dGetMin() const { return m_dMin; }
    double dGetMax() const { return m_dMax; }
    bool bIsLog() const { return m_bLog; }

    // False for values that the axis cannot place (not finite, or at or below
    // 0 on a logarithmic axis). Inline, as are the conversions: path building
    // calls them for every point.
    bool bCanPlace(double dValue) const
    {
        return std::isfinite(dValue) && (!m_bLog || dValue > 0.0);
    }
    // The pixel of a value that bCanPlace accepts.
    double dToPixel(double dValue) const
    {
        const double dUnit = m_bLog ? std::log10(dValue) : dValue;
        return m_dPixelMin + (dUnit - m_dUnitMin) * m_dScale;
    }
    // The value at a pixel.
    double dToData(double dPixel) const;

    // The grid lines inside the range, lowest value first. dSpacing > 0 asks
    // for manual spacing; dPixelsPerLine steers the automatic spacing.
    std::vector<GridLine> Grid(double dSpacing, double dPixelsPerLine) const;

private:
    std::vector<GridLine> LinearGrid(double dStep) const;
    std::vector<GridLine> LogGrid() const;
    double dLow() const;
    double dHigh() const;

    double m_dMin;
    double m_dMax;
    bool m_bLog;
    double m_dPixelMin;
    double m_dPixelMax;
    // Start and span of the range in axis units (log10 on a log axis).
    double m_dUnitMin = 0.0;
    double m_dScale = 1.0; // pixels per axis unit
};
