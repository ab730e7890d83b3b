#include "graphkit/SubsetPolyline.h"

#include <algorithm>
#include <cmath>

namespace
{
double dLimit(double dPixel)
{
    return std::clamp(dPixel, -CSubsetPolyline::PIXEL_LIMIT, CSubsetPolyline::PIXEL_LIMIT);
}

// The pixel of a point, or false for a gap.
bool bPlace(double dX, float fY, const CPlotAxis& xAxis, const CPlotAxis& yAxis, double dNullX,
            float fNullY, PLOTPOINT& point)
{
    if (dX == dNullX || fY == fNullY || !xAxis.bCanPlace(dX) || !yAxis.bCanPlace(fY))
        return false;
    point.dX = dLimit(xAxis.dToPixel(dX));
    point.dY = dLimit(yAxis.dToPixel(fY));
    return true;
}
} // namespace

void CSubsetPolyline::Build(const double* pX, const float* pY, std::size_t n,
                            const CPlotAxis& xAxis, const CPlotAxis& yAxis, double dNullX,
                            float fNullY, double dPlotWidth)
{
    m_points.clear();
    m_runEnds.clear();
    m_bReduced = static_cast<double>(n) > 2.0 * std::max(dPlotWidth, 1.0);
    if (m_bReduced)
        BuildColumns(pX, pY, n, xAxis, yAxis, dNullX, fNullY);
    else
        BuildAll(pX, pY, n, xAxis, yAxis, dNullX, fNullY);
    EndRun();
}

void CSubsetPolyline::EndRun()
{
    const std::size_t nStart = m_runEnds.empty() ? 0 : m_runEnds.back();
    if (m_points.size() > nStart)
        m_runEnds.push_back(m_points.size());
}

void CSubsetPolyline::BuildAll(const double* pX, const float* pY, std::size_t n,
                               const CPlotAxis& xAxis, const CPlotAxis& yAxis, double dNullX,
                               float fNullY)
{
    m_points.reserve(n);
    PLOTPOINT point;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (bPlace(pX[i], pY[i], xAxis, yAxis, dNullX, fNullY, point))
            m_points.push_back(point);
        else
            EndRun();
    }
}

void CSubsetPolyline::BuildColumns(const double* pX, const float* pY, std::size_t n,
                                   const CPlotAxis& xAxis, const CPlotAxis& yAxis, double dNullX,
                                   float fNullY)
{
    // The column being collected: its pixel and its first, lowest, highest
    // and last Y, kept as data (the axis is monotonic) and converted once
    // when the column closes.
    bool bOpen = false;
    long nColumn = 0;
    float fFirst = 0.0f;
    float fLow = 0.0f;
    float fHigh = 0.0f;
    float fLast = 0.0f;
    const auto closeColumn = [&]
    {
        if (!bOpen)
            return;
        const double dFirst = dLimit(yAxis.dToPixel(fFirst));
        const double dLow = dLimit(yAxis.dToPixel(fLow));
        const double dHigh = dLimit(yAxis.dToPixel(fHigh));
        const double dLast = dLimit(yAxis.dToPixel(fLast));
        const double dColumn = static_cast<double>(nColumn);
        m_points.push_back({dColumn, dFirst});
        // Lowest and highest in the order that ends nearest the last point.
        const bool bLowFirst = std::abs(dLast - dHigh) <= std::abs(dLast - dLow);
        const double dA = bLowFirst ? dLow : dHigh;
        const double dB = bLowFirst ? dHigh : dLow;
        if (dA != dFirst)
            m_points.push_back({dColumn, dA});
        if (dB != dA)
            m_points.push_back({dColumn, dB});
        if (dLast != dB)
            m_points.push_back({dColumn, dLast});
        bOpen = false;
    };
    const double dPlotPixels =
        std::abs(xAxis.dToPixel(xAxis.dGetMax()) - xAxis.dToPixel(xAxis.dGetMin()));
    m_points.reserve(static_cast<std::size_t>(std::min(4.0 * dPlotPixels, 4.0 * n)) + 16);
    for (std::size_t i = 0; i < n; ++i)
    {
        const double dX = pX[i];
        const float fY = pY[i];
        if (dX == dNullX || fY == fNullY || !xAxis.bCanPlace(dX) || !yAxis.bCanPlace(fY))
        {
            closeColumn();
            EndRun();
            continue;
        }
        // floor() of the limited pixel, without the library call.
        const double dPixel = dLimit(xAxis.dToPixel(dX));
        long nPointColumn = static_cast<long>(dPixel);
        if (static_cast<double>(nPointColumn) > dPixel)
            --nPointColumn;
        if (bOpen && nPointColumn == nColumn)
        {
            fLow = std::min(fLow, fY);
            fHigh = std::max(fHigh, fY);
            fLast = fY;
            continue;
        }
        closeColumn();
        bOpen = true;
        nColumn = nPointColumn;
        fFirst = fLow = fHigh = fLast = fY;
    }
    closeColumn();
}
