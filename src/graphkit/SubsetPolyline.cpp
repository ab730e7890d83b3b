#include "graphkit/SubsetPolyline.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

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
// A float's bits as an integer that orders as the float does (for all but
// NaN; -0 comes just below +0): sign and magnitude turned into two's
// complement. Integer minima and maxima vectorise where float ones cannot
// without giving up IEEE semantics.
std::int32_t OrderKey(float fValue)
{
    const auto nBits = std::bit_cast<std::int32_t>(fValue);
    return nBits ^ ((nBits >> 31) & 0x7FFFFFFF);
}

float FromOrderKey(std::int32_t nKey)
{
    return std::bit_cast<float>(nKey ^ ((nKey >> 31) & 0x7FFFFFFF));
}

// True when every value of [pBegin, pEnd) is placed by the axis and not
// null; then fLow and fHigh (the column's so far) take in their lowest and
// highest. The pass only finds the lowest and highest order keys, without
// branches, so that it vectorises; the keys order infinities and NaN
// outside every finite value, and +0 and the negatives below the smallest
// positive value, so the extremes tell whether all values are placed. A
// null value within the extremes sends the range to the caller's check
// point by point.
bool bAllPlaced(const float* pBegin, const float* pEnd, const CPlotAxis& yAxis, float fNullY,
                float& fLow, float& fHigh)
{
    constexpr float INF = std::numeric_limits<float>::infinity();
    std::int32_t nLow = OrderKey(fLow);
    std::int32_t nHigh = OrderKey(fHigh);
    for (const float* p = pBegin; p != pEnd; ++p)
    {
        const std::int32_t nKey = OrderKey(*p);
        nLow = nKey < nLow ? nKey : nLow;
        nHigh = nKey > nHigh ? nKey : nHigh;
    }
    const auto bWithin = [&](float fValue)
    {
        const std::int32_t nKey = OrderKey(fValue);
        return nKey >= nLow && nKey <= nHigh;
    };
    const bool bFinite = nLow > OrderKey(-INF) && nHigh < OrderKey(INF);
    const bool bPlaced = !yAxis.bIsLog() || nLow > OrderKey(0.0f);
    // Both zeros equal a null value of zero.
    const bool bNoNull = !bWithin(fNullY) && !(fNullY == 0.0f && bWithin(-fNullY));
    if (!bFinite || !bPlaced || !bNoNull)
        return false;
    fLow = FromOrderKey(nLow);
    fHigh = FromOrderKey(nHigh);
    return true;
}

// The pixel column of an X value the axis places.
long ColumnOf(double dX, const CPlotAxis& xAxis)
{
    // floor() of the limited pixel, without the library call.
    const double dPixel = dLimit(xAxis.dToPixel(dX));
    long nColumn = static_cast<long>(dPixel);
    if (static_cast<double>(nColumn) > dPixel)
        --nColumn;
    return nColumn;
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
    // Neighbouring columns hold about as many points: the last column's
    // count is where the search for the next one's end starts.
    std::size_t nGuess = 1;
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
        const std::size_t nEnd = ColumnEnd(pX, i, nAscendingEnd, nColumn, xAxis, nGuess);
        nGuess = nEnd - i;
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

std::size_t CSubsetPolyline::ColumnEnd(const double* pX, std::size_t nFrom, std::size_t nStop,
                                       long nColumn, const CPlotAxis& xAxis, std::size_t nGuess)
{
    const auto bInColumn = [&](double dX) { return ColumnOf(dX, xAxis) == nColumn; };
    // Brackets the end: the points before nLow lie in the column, the one at
    // nHigh does not (or nHigh is nStop). The bracket starts at the guess
    // and widens by doubling steps away from it.
    std::size_t nLow = nFrom + 1;
    std::size_t nHigh = std::min(nFrom + std::max<std::size_t>(nGuess, 1), nStop);
    std::size_t nStep = 1;
    if (nHigh < nStop && bInColumn(pX[nHigh]))
    {
        for (nLow = nHigh + 1;; nStep *= 2)
        {
            const std::size_t nProbe = nLow - 1 + nStep;
            if (nProbe >= nStop || !bInColumn(pX[nProbe]))
            {
                nHigh = std::min(nProbe, nStop);
                break;
            }
            nLow = nProbe + 1;
        }
    }
    else
    {
        for (; nHigh - nLow >= nStep; nStep *= 2)
        {
            const std::size_t nProbe = nHigh - nStep;
            if (bInColumn(pX[nProbe]))
            {
                nLow = nProbe + 1;
                break;
            }
            nHigh = nProbe;
        }
    }
    return static_cast<std::size_t>(std::partition_point(pX + nLow, pX + nHigh, bInColumn) - pX);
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
