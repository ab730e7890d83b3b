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
// True when every value of [pBegin, pEnd) is placed by the axis and not
// null; then fLow and fHigh take in their lowest and highest.
bool bAllPlaced(const float* pBegin, const float* pEnd, const CPlotAxis& yAxis, float fNullY,
                float& fLow, float& fHigh)
{
    const bool bLog = yAxis.bIsLog();
    float fMin = fLow;
    float fMax = fHigh;
    bool bBad = false;
    for (const float* p = pBegin; p != pEnd; ++p)
    {
        const float fY = *p;
        // fY - fY is 0 for finite values only.
        bBad |= (fY == fNullY) | !(fY - fY == 0.0f) | (bLog & !(fY > 0.0f));
        fMin = fY < fMin ? fY : fMin;
        fMax = fY > fMax ? fY : fMax;
    }
    if (bBad)
        return false;
    fLow = fMin;
    fHigh = fMax;
    return true;
}
} // namespace

void CSubsetPolyline::Build(const double* pX, const float* pY, std::size_t n,
                            const CPlotAxis& xAxis, const CPlotAxis& yAxis, double dNullX,
                            float fNullY, double dPlotWidth, bool bXAscends)
{
    m_points.clear();
    m_runEnds.clear();
    m_bReduced = static_cast<double>(n) > 2.0 * std::max(dPlotWidth, 1.0);
    if (m_bReduced)
        BuildColumns(pX, pY, n, xAxis, yAxis, dNullX, fNullY, bXAscends);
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
                                   float fNullY, bool bXAscends)
{
    const double dPlotPixels =
        std::abs(xAxis.dToPixel(xAxis.dGetMax()) - xAxis.dToPixel(xAxis.dGetMin()));
    m_points.reserve(static_cast<std::size_t>(std::min(4.0 * dPlotPixels, 4.0 * n)) + 16);
    m_column = Column();
    // Where the X values ascend, a column's points are found by a search for
    // the column's end; elsewhere the ranges are single points.
    std::size_t nAscendingEnd = bXAscends ? n : 0;
    std::size_t i = 0;
    while (i < n)
    {
        if (i >= nAscendingEnd)
            nAscendingEnd = AscendingEnd(pX, i, n, xAxis, dNullX);
        if (nAscendingEnd == i)
        {
            CloseColumn(yAxis);
            EndRun();
            ++i;
            continue;
        }
        const long nColumn = ColumnOf(pX[i], xAxis);
        const double* pEnd =
            std::partition_point(pX + i + 1, pX + nAscendingEnd,
                                 [&](double dX) { return ColumnOf(dX, xAxis) == nColumn; });
        const auto nEnd = static_cast<std::size_t>(pEnd - pX);
        const std::size_t nStop = AddToColumn(nColumn, pY, i, nEnd, yAxis, fNullY);
        if (nStop == nEnd)
        {
            i = nEnd;
            continue;
        }
        // A Y that has no place ends the run.
        CloseColumn(yAxis);
        EndRun();
        i = nStop + 1;
    }
    CloseColumn(yAxis);
}

std::size_t CSubsetPolyline::AscendingEnd(const double* pX, std::size_t nFrom, std::size_t n,
                                          const CPlotAxis& xAxis, double dNullX)
{
    const auto bPlaceable = [&](double dX) { return dX != dNullX && xAxis.bCanPlace(dX); };
    if (!bPlaceable(pX[nFrom]))
        return nFrom;
    std::size_t i = nFrom + 1;
    while (i < n && pX[i - 1] <= pX[i] && bPlaceable(pX[i]))
        ++i;
    return i;
}

long CSubsetPolyline::ColumnOf(double dX, const CPlotAxis& xAxis)
{
    // floor() of the limited pixel, without the library call.
    const double dPixel = dLimit(xAxis.dToPixel(dX));
    long nColumn = static_cast<long>(dPixel);
    if (static_cast<double>(nColumn) > dPixel)
        --nColumn;
    return nColumn;
}

std::size_t CSubsetPolyline::AddToColumn(long nColumn, const float* pY, std::size_t nFrom,
                                         std::size_t nEnd, const CPlotAxis& yAxis, float fNullY)
{
    std::size_t i = nFrom;
    if (i == nEnd || pY[i] == fNullY || !yAxis.bCanPlace(pY[i]))
        return i;
    Column& column = m_column;
    if (!column.bOpen || column.nColumn != nColumn)
    {
        CloseColumn(yAxis);
        column.bOpen = true;
        column.nColumn = nColumn;
        column.fFirst = column.fLow = column.fHigh = pY[i];
    }
    float fLow = column.fLow;
    float fHigh = column.fHigh;
    // A pass without branches first (it vectorises); only a range holding a
    // value without a place goes point by point to find where it stops.
    if (bAllPlaced(pY + i, pY + nEnd, yAxis, fNullY, fLow, fHigh))
    {
        column.fLow = fLow;
        column.fHigh = fHigh;
        column.fLast = pY[nEnd - 1];
        return nEnd;
    }
    for (; i < nEnd; ++i)
    {
        const float fY = pY[i];
        if (fY == fNullY || !yAxis.bCanPlace(fY))
            break;
        fLow = std::min(fLow, fY);
        fHigh = std::max(fHigh, fY);
    }
    column.fLow = fLow;
    column.fHigh = fHigh;
    column.fLast = pY[i - 1];
    return i;
}

void CSubsetPolyline::CloseColumn(const CPlotAxis& yAxis)
{
    Column& column = m_column;
    if (!column.bOpen)
        return;
    const double dFirst = dLimit(yAxis.dToPixel(column.fFirst));
    const double dLow = dLimit(yAxis.dToPixel(column.fLow));
    const double dHigh = dLimit(yAxis.dToPixel(column.fHigh));
    const double dLast = dLimit(yAxis.dToPixel(column.fLast));
    const auto dColumn = static_cast<double>(column.nColumn);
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
    column.bOpen = false;
}
