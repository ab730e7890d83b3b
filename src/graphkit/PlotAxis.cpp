/*
 * Builds an axis as a linear map from axis units (the value, or its log10) to pixels, after making
 * unusable ranges drawable. The constructor computes m_dUnitMin and m_dScale once, and both
 * dToPixel in the header and dToData here use them. Grid() picks a logarithmic grid, a manual
 * linear spacing or an automatic step of 1, 2 or 5 times a power of ten. Both grid builders return
 * lines lowest first, each with the decimals its label needs.
 */
#include "graphkit/PlotAxis.h"

#include <algorithm>
#include <cmath>

namespace
{
// Decimals that show multiples of a step exactly enough (0 for steps >= 1).
int nDecimalsForStep(double dStep)
{
    if (!(dStep > 0.0) || dStep >= 1.0)
        return 0;
    // The 1e-9 keeps a step of 0.1 at 1 decimal despite log10 rounding; 0.05 gives ceil(1.301) =
    // 2; capped at 12.
    return std::min(12, static_cast<int>(std::ceil(-std::log10(dStep) - 1e-9)));
}

// The smallest step of 1, 2 or 5 times a power of ten at or above dRaw.
double dNiceStep(double dRaw)
{
    // Example: raw 37 gives power 10, then 10 and 20 fall short and 50 is returned; raw 0.7 passes
    // all three mantissas and yields 1. The tolerance lets a raw value just above 20 through
    // rounding still pick 20.
    const double dPower = std::pow(10.0, std::floor(std::log10(dRaw)));
    for (double dMantissa : {1.0, 2.0, 5.0})
        if (dMantissa * dPower >= dRaw * (1.0 - 1e-9))
            return dMantissa * dPower;
    return 10.0 * dPower;
}
} // namespace

CPlotAxis::CPlotAxis(double dMin, double dMax, bool bLog, double dPixelMin, double dPixelMax)
    : m_dMin(dMin), m_dMax(dMax), m_bLog(bLog), m_dPixelMin(dPixelMin), m_dPixelMax(dPixelMax)
{
    if (!std::isfinite(m_dMin) || !std::isfinite(m_dMax))
    {
        m_dMin = 0.0;
        m_dMax = 1.0;
    }
    // Runs after the finite check, so a log range with an end at or below 0 is drawn linear.
    if (m_bLog && !(m_dMin > 0.0 && m_dMax > 0.0))
        m_bLog = false;
    // An empty log range widens by half a decade each way, e.g. 100 becomes about 31.6 to 316.
    if (m_dMin == m_dMax)
    {
        if (m_bLog)
        {
            m_dMin /= std::sqrt(10.0);
            m_dMax *= std::sqrt(10.0);
        }
        else
        {
            m_dMin -= 0.5;
            m_dMax += 0.5;
        }
    }
    const double dUnitMin = m_bLog ? std::log10(m_dMin) : m_dMin;
    const double dUnitMax = m_bLog ? std::log10(m_dMax) : m_dMax;
    m_dUnitMin = dUnitMin;
    // The scale is negative for a reversed range or a pixel span running downward in value, as on
    // a Y axis.
    m_dScale = (m_dPixelMax - m_dPixelMin) / (dUnitMax - dUnitMin);
    // If it is not finite, the scale becomes 0, and dToData then returns the range start for every
    // pixel.
    if (!std::isfinite(m_dScale))
        m_dScale = 0.0;
}

double CPlotAxis::dToData(double dPixel) const
{
    const double dUnit =
        m_dScale != 0.0 ? m_dUnitMin + (dPixel - m_dPixelMin) / m_dScale : m_dUnitMin;
    return m_bLog ? std::pow(10.0, dUnit) : dUnit;
}

double CPlotAxis::dLow() const
{
    return std::min(m_dMin, m_dMax);
}

double CPlotAxis::dHigh() const
{
    return std::max(m_dMin, m_dMax);
}

std::vector<CPlotAxis::GridLine> CPlotAxis::Grid(double dSpacing, double dPixelsPerLine) const
{
    // Logarithmic axes ignore both spacing arguments.
    if (m_bLog)
        return LogGrid();
    const double dSpan = dHigh() - dLow();
    // Example: span 100 with spacing 0.1 asks for 1000 lines, over the limit, so the automatic
    // spacing is used.
    if (std::isfinite(dSpacing) && dSpacing > 0.0 && dSpan / dSpacing <= MAX_GRID_LINES)
        return LinearGrid(dSpacing);
    const double dPixels = std::abs(m_dPixelMax - m_dPixelMin);
    // Example: 400 pixels at 40 per line gives 10 lines; a span of 37 then gives a raw step of 3.7
    // and a nice step of 5.
    const double dLines = std::clamp(dPixels / std::max(dPixelsPerLine, 1.0), 1.0, 50.0);
    return LinearGrid(dNiceStep(dSpan / dLines));
}

std::vector<CPlotAxis::GridLine> CPlotAxis::LinearGrid(double dStep) const
{
    std::vector<GridLine> lines;
    if (!(dStep > 0.0) || !std::isfinite(dStep))
        return lines;
    const double dLow = this->dLow();
    const double dHigh = this->dHigh();
    const double dTolerance = dStep * 1e-9;
    const int nDecimals = nDecimalsForStep(dStep);
    // Values are whole multiples of the step, so that rounding does not add up.
    for (double k = std::ceil((dLow - dTolerance) / dStep);; k += 1.0)
    {
        double dValue = k * dStep;
        if (dValue > dHigh + dTolerance || lines.size() > MAX_GRID_LINES)
            break;
        // Tiny residues of k * step near zero are snapped so the zero line is labelled exactly 0.
        if (std::abs(dValue) < dTolerance)
            dValue = 0.0;
        lines.push_back({dValue, true, nDecimals});
    }
    return lines;
}

std::vector<CPlotAxis::GridLine> CPlotAxis::LogGrid() const
{
    std::vector<GridLine> lines;
    const double dLow = this->dLow();
    const double dHigh = this->dHigh();
    const double dDecadeLow = std::floor(std::log10(dLow));
    const double dDecadeHigh = std::ceil(std::log10(dHigh));
    const double dDecades = std::log10(dHigh) - std::log10(dLow);
    // Many decades: every n-th decade only, without lines between them.
    const double dDecadeStep = std::max(1.0, std::ceil((dDecadeHigh - dDecadeLow) / 12.0));
    const bool bMinor = dDecadeStep == 1.0;
    for (double d = dDecadeLow; d <= dDecadeHigh; d += dDecadeStep)
    {
        const double dPower = std::pow(10.0, d);
        // Decades below 1 need as many decimals as their exponent's size, e.g. 3 for 0.001.
        const int nDecimals = d < 0.0 ? static_cast<int>(std::min(12.0, -d)) : 0;
        for (int nMantissa = 1; nMantissa <= (bMinor ? 9 : 1); ++nMantissa)
        {
            const double dValue = nMantissa * dPower;
            if (dValue < dLow * (1.0 - 1e-12) || dValue > dHigh * (1.0 + 1e-12))
                continue;
            // Under one decade every line is labelled; under three, the 1, 2 and 5 lines;
            // otherwise only the decades.
            const bool bLabelled = nMantissa == 1 ||
                                   ((nMantissa == 2 || nMantissa == 5) && dDecades < 3.0) ||
                                   dDecades < 1.0;
            lines.push_back({dValue, bLabelled, nDecimals});
        }
    }
    return lines;
}
