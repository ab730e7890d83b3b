/*
 * Splits a seconds estimate into hours, minutes and seconds by way of a whole count of hundredths.
 */
#include "processes/rangor/RemainingTime.h"

#include <cmath>

RemainingTime SplitRemainingTime(double seconds)
{
    RemainingTime split;
    if (!(seconds > 0.0))
        return split;
    // For example, 3725.5 s is 372550 hundredths: 1 hour, 2 minutes and 5.50 seconds.
    const long long hundredths = std::llround(seconds * 100.0);
    split.nHours = hundredths / 360000;
    split.nMinutes = static_cast<int>(hundredths / 6000 % 60);
    split.dSeconds = static_cast<double>(hundredths % 6000) / 100.0;
    return split;
}
