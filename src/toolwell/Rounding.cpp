/*
 * Rounds in long long so adding 10 cannot overflow, and a result beyond int steps back by 10
 * (2147483647 gives 2147483640).
 */
#include "toolwell/Rounding.h"

#include <climits>

int nRoundToTen(int n)
{
    const long long value = n;
    // % truncates toward zero, so -15 gives r = -5 and then -20.
    const long long r = value % 10;
    long long rounded = value - r;
    if (r >= 5)
        rounded += 10;
    else if (r <= -5)
        rounded -= 10;
    if (rounded > INT_MAX)
        rounded -= 10;
    if (rounded < INT_MIN)
        rounded += 10;
    return static_cast<int>(rounded);
}
