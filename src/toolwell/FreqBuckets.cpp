/*
 * Converts between trace points and frequencies. nGetBktForFreq inverts dGetFreqAtBkt up to
 * truncation, and both spread points - 1 equal steps over start..stop, linearly or by equal
 * ratios.
 */
#include "toolwell/FreqBuckets.h"

#include <climits>
#include <cmath>

double dGetFreqAtBkt(double start, double stop, unsigned int points, INTERPOLATION scale,
                     unsigned int bucket)
{
    // The ends return the bounds themselves, so the first and last buckets never drift by
    // rounding.
    if (bucket == 0)
        return std::fabs(start);
    if (bucket == points - 1)
        return std::fabs(stop);
    const double steps = static_cast<double>(points) - 1.0;
    double freq;
    // Example: start 10, stop 1000, 3 points, bucket 1 gives 10 + 990 / 2 = 505 when linear and 10
    // * 10^(2 / 2) = 100 when logarithmic.
    if (scale == INTERPOLATION_LINEAR)
        freq = start + (stop - start) / steps * bucket;
    else
        freq = start * std::pow(10.0, std::log10(stop / start) * bucket / steps);
    return std::fabs(freq);
}

double dGetFreqPerBkt(double start, double stop, unsigned int points)
{
    return std::fabs((stop - start) / (static_cast<double>(points) - 1.0));
}

int nGetBktForFreq(double freq, double start, double stop, unsigned int points, INTERPOLATION scale)
{
    if (std::isnan(freq) || freq < start || freq > stop)
        return -1;
    const double steps = static_cast<double>(points) - 1.0;
    double bucket;
    if (scale == INTERPOLATION_LINEAR)
        bucket = steps * (freq - start) / (stop - start);
    else
        bucket = (std::log10(freq) - std::log10(start)) / std::log10(stop / start) * steps;
    // Example: over 10..1000 with 3 linear points, 504 gives 988 / 990 = 0.998, which truncates to
    // bucket 0.
    bucket = std::fabs(std::trunc(bucket));
    // Degenerate ranges give no number or one beyond any int.
    if (!(bucket <= static_cast<double>(INT_MAX)))
        return -1;
    return static_cast<int>(bucket);
}
