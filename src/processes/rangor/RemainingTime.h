#pragma once
// RemainingTime: an estimate in seconds split into the whole hours, whole
// minutes and seconds that the sweep's progress text shows. The estimate is
// rounded to the hundredth of a second shown before it is split, so that a
// value just below a whole minute or hour carries into that unit instead of
// reading as "60.00 second(s)". A negative estimate counts as 0. Any thread.

struct RemainingTime
{
    long long nHours = 0;
    int nMinutes = 0;
    double dSeconds = 0.0; // a whole number of hundredths, below 60
};

RemainingTime SplitRemainingTime(double seconds);
