#pragma once
// The receiver's record of one signal, as the receiver driver fills it (at
// the marker, after a measurement) and as a signal is copied into and out of
// it: the frequency (Hz), the peak, quasi-peak and average amplitudes (dBm,
// the no-value mark when not measured), the frequency uncertainty and the
// resolution and video bandwidths. 40 bytes.

#include <cstddef>

struct __MIDL_IEMIReceiver_0001
{
    double dFreq;
    float fPeakAmp;
    float fQPAmp;
    float fAvgAmp;
    double dFreqUncertainty;
    float fRBW;
    float fVBW;
};

static_assert(sizeof(__MIDL_IEMIReceiver_0001) == 40);
static_assert(offsetof(__MIDL_IEMIReceiver_0001, fPeakAmp) == 8);
static_assert(offsetof(__MIDL_IEMIReceiver_0001, dFreqUncertainty) == 24);
static_assert(offsetof(__MIDL_IEMIReceiver_0001, fRBW) == 32);
static_assert(offsetof(__MIDL_IEMIReceiver_0001, fVBW) == 36);
