#pragma once
// FREQAMPSEGMENT: one limit-line segment as it is handed to the receiver
// (CLimitLine::GetSegmentData): start frequency and amplitude, stop frequency
// and amplitude, in the line's own units. 32 bytes, each float padded to 8.

#include <cstddef>

struct FREQAMPSEGMENT
{
    double dStartFreq;
    float fStartAmp;
    double dStopFreq;
    float fStopAmp;
};

static_assert(sizeof(FREQAMPSEGMENT) == 32);
static_assert(offsetof(FREQAMPSEGMENT, fStartAmp) == 8);
static_assert(offsetof(FREQAMPSEGMENT, dStopFreq) == 16);
static_assert(offsetof(FREQAMPSEGMENT, fStopAmp) == 24);
