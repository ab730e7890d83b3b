// The remaining time of the sweep's progress text near the unit boundaries:
// what is shown rounds first and then splits, so it never reads 60 seconds
// or 60 minutes.

#include "processes/rangor/RemainingTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
// The hours, minutes and seconds as the progress text formats them.
std::string sShown(const RemainingTime& t)
{
    char text[64];
    std::snprintf(text, sizeof text, "%lld h %d min %.2f s", t.nHours, t.nMinutes, t.dSeconds);
    return text;
}
} // namespace

TEST(RemainingTime, RoundsBeforeItSplitsIntoHoursMinutesAndSeconds)
{
    struct Case
    {
        double seconds;
        const char* shown;
    };
    const Case cases[] = {
        {2999.996, "0 h 50 min 0.00 s"},  // the "49 minute(s), 60.00 second(s)" of before
        {2999.994, "0 h 49 min 59.99 s"}, // just below: stays in the minute
        {59.995, "0 h 1 min 0.00 s"},
        {3599.999, "1 h 0 min 0.00 s"}, // carries through minutes into hours
        {7199.996, "2 h 0 min 0.00 s"},
        {3600.0, "1 h 0 min 0.00 s"},
        {3661.25, "1 h 1 min 1.25 s"},
        {150.0, "0 h 2 min 30.00 s"},
        {0.004, "0 h 0 min 0.00 s"},
        {0.0, "0 h 0 min 0.00 s"},
        {-5.0, "0 h 0 min 0.00 s"}, // an overdrawn estimate shows nothing left
        {360000.0, "100 h 0 min 0.00 s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sShown(SplitRemainingTime(c.seconds)), c.shown) << c.seconds;
}
