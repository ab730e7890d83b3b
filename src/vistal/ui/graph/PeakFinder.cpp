/*
 * Finds peaks by a walk with hysteresis: FindPeak follows the lowest point until a rise of the
 * excursion arms it, then follows the highest point until a fall of the excursion confirms it.
 * FindPeakOfType runs one such walk for the left and right searches. For the other four searches
 * it gathers every peak by chaining walks, each starting from the peak found before, and then
 * picks one of them.
 */
#include "vistal/ui/graph/PeakFinder.h"

#include <algorithm>
#include <vector>

namespace peak_finder
{
namespace
{
// The start values of the kept best: no peak value reaches them.
constexpr double FAR_BELOW = -1e7;
constexpr double FAR_ABOVE = 1e7;

// Every peak from index 0 to the right, each search starting at the peak
// found before.
std::vector<PEAK> AllPeaks(std::span<const double> x, std::span<const float> y, double dStart,
                           double dStop, double dExcursion)
{
    std::vector<PEAK> peaks;
    int nFrom = 0;
    // Starting at the last peak makes its value the new reference, so the next walk has to fall
    // below it and then rise again by the excursion.
    while (const std::optional<PEAK> peak = FindPeak(x, y, nFrom, true, dStart, dStop, dExcursion))
    {
        // A search from a peak finds only later points; this keeps the walk
        // finite whatever the values are.
        if (!peaks.empty() && peak->nIndex <= nFrom)
            break;
        peaks.push_back(*peak);
        nFrom = peak->nIndex;
    }
    return peaks;
}
} // namespace

std::optional<PEAK> FindPeak(std::span<const double> x, std::span<const float> y, int nFrom,
                             bool bRight, double dStart, double dStop, double dExcursion)
{
    const int nPoints = static_cast<int>(std::min(x.size(), y.size()));
    if (nFrom < 0 || nFrom >= nPoints)
        return std::nullopt;
    int i = nFrom;
    // Points at or below dStart are skipped to the right whatever the direction, so the walk
    // begins at the first point past the window's start.
    while (i < nPoints && x[static_cast<size_t>(i)] <= dStart)
        ++i;
    if (i >= nPoints)
        return std::nullopt;

    double dReference = y[static_cast<size_t>(i)];
    PEAK result{i, y[static_cast<size_t>(i)]};
    // Example with excursion 6 and Y values 10, 4, 12, 8, 5: the reference drops to 4, 12 arms the
    // walk, 8 is only 4 below, and 5 is 7 below, so the point at 12 is returned.
    bool bArmed = false;
    for (; i >= 0 && i < nPoints; i += bRight ? 1 : -1)
    {
        const double dX = x[static_cast<size_t>(i)];
        const float fY = y[static_cast<size_t>(i)];
        if ((!bRight && dX < dStart) || (bRight && dX >= dStop))
            return std::nullopt;
        if (fY - dReference >= dExcursion)
            bArmed = true;
        if (bArmed)
        {
            if (fY > result.fValue)
                result = PEAK{i, fY};
            if (static_cast<double>(result.fValue) - fY >= dExcursion)
                return result;
        }
        else if (fY < dReference)
        {
            // Before the rise, result follows the trough together with the reference; the first
            // armed point is higher, so it takes result over at once.
            dReference = fY;
            result = PEAK{i, fY};
        }
    }
    return std::nullopt;
}

std::optional<int> FindPeakOfType(FIND_PEAK_TYPE eType, std::span<const double> x,
                                  std::span<const float> y, int nCursor, double dStart,
                                  double dStop, double dExcursion)
{
    if (eType == FIND_NEXT_PEAK_LEFT || eType == FIND_NEXT_PEAK_RIGHT)
    {
        const std::optional<PEAK> peak =
            FindPeak(x, y, nCursor, eType == FIND_NEXT_PEAK_RIGHT, dStart, dStop, dExcursion);
        return peak ? std::optional<int>(peak->nIndex) : std::nullopt;
    }

    const std::vector<PEAK> peaks = AllPeaks(x, y, dStart, dStop, dExcursion);
    std::optional<int> chosen;
    if (eType == FIND_HIGHEST_PEAK || eType == FIND_LOWEST_PEAK)
    {
        const bool bHighest = eType == FIND_HIGHEST_PEAK;
        // Any real peak value beats these start values, so an empty peak list leaves chosen empty.
        double dBest = bHighest ? FAR_BELOW : FAR_ABOVE;
        for (const PEAK& peak : peaks)
            if (bHighest ? peak.fValue > dBest : peak.fValue < dBest)
            {
                dBest = peak.fValue;
                chosen = peak.nIndex;
            }
        return chosen;
    }

    // Next higher or lower than the cursor point's value.
    if (nCursor < 0 || nCursor >= static_cast<int>(std::min(x.size(), y.size())))
        return std::nullopt;
    const double dValue = y[static_cast<size_t>(nCursor)];
    const bool bHigher = eType == FIND_NEXT_PEAK_HIGHER;
    double dSmallest = FAR_ABOVE;
    for (const PEAK& peak : peaks)
    {
        // Only a positive difference counts, so peaks level with the cursor point, including the
        // cursor's own peak, are never chosen.
        const double dDifference = bHigher ? peak.fValue - dValue : dValue - peak.fValue;
        if (dDifference > 0.0 && dDifference < dSmallest)
        {
            dSmallest = dDifference;
            chosen = peak.nIndex;
        }
    }
    return chosen;
}
} // namespace peak_finder
