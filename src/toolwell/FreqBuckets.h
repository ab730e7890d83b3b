#pragma once
// Mapping between the points (buckets) of a trace and frequencies: a trace of
// n points spans a start and a stop frequency on a linear or logarithmic
// scale.

// Frequency scale; the values are text numbers ("Linear", "Log").
enum INTERPOLATION
{
    INTERPOLATION_NOT_SET = 0,
    INTERPOLATION_LINEAR = 1532,
    INTERPOLATION_LOG = 1533
};

// Frequency of a bucket: bucket 0 is start and bucket points - 1 is stop
// exactly; in between linear for INTERPOLATION_LINEAR, logarithmic for every
// other scale; always positive.
double dGetFreqAtBkt(double start, double stop, unsigned int points, INTERPOLATION scale,
                     unsigned int bucket);

// Width of a bucket: |stop - start| / (points - 1).
double dGetFreqPerBkt(double start, double stop, unsigned int points);

// Bucket of a frequency, truncated toward zero (a frequency just below a
// bucket's own frequency belongs to the bucket before); -1 for a frequency
// outside start..stop, for one that is not a number, and where the range
// gives no bucket (one point, equal start and stop).
int nGetBktForFreq(double freq, double start, double stop, unsigned int points,
                   INTERPOLATION scale);
