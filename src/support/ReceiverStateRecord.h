#pragma once
// The receiver's state record: the complete set of EMI receiver settings as
// the receiver driver takes and returns them (GetState, SetState,
// ValidateState, MeasureSignal). CReceiverState embeds one and hands its
// address to the driver calls, which read and change it in place.
//
// Fields in record order; enumerations and flags travel as 32-bit integers
// (a flag is 0 or 1). The defaults are those of a new receiver state: the
// no-frequency, no-value and no-time marks where nothing is set.

#include "platform/String.h"
#include "units/NoValueMarks.h"

#include <cstdint>

// Detector; the values are text numbers.
enum DETECTOR
{
    DETECTOR_PEAK = 838,       // "Peak"
    DETECTOR_QUASI_PEAK = 839, // "Quasi-peak"
    DETECTOR_AVERAGE = 840,    // "Average"
    DETECTOR_NONE = 847        // "<none>"
};

// Demodulation, passed to the receiver unchanged: 0 not set (a new receiver
// state), 1 when listening is off (the default of the tune settings), 2 while
// listening with demodulation.
enum DEMOD
{
    DEMOD_NOT_SET = 0,
    DEMOD_OFF = 1,
    DEMOD_ON = 2
};

struct __MIDL_IEMIReceiver_0004
{
    double dStartFreq = NOFREQ;             // Hz
    double dStopFreq = NOFREQ;              // Hz
    float fRefLevel = NOVAL;                // in the amplitude unit below
    float fAttenuation = NOVAL;             // input attenuation, dB
    std::int32_t eAmpUnits = 0;             // AMPUNITS of the levels
    float fDBPerDiv = 10.0f;                // display scale, dB per division
    float fRBW = NOVAL;                     // resolution bandwidth, Hz
    float fVBW = NOVAL;                     // video bandwidth, Hz
    std::int32_t eDetector = DETECTOR_NONE; // DETECTOR
    float fSweepTime = float(NOTIME);       // s
    float fDwellTime = float(NOTIME);       // s
    std::int32_t bUseDwellTime = 0;         // flag
    std::uint32_t nNumSweeps = 1;
    std::uint32_t nNumVideoAvgs = 0;
    std::int32_t eDemod = DEMOD_NOT_SET;       // DEMOD
    float fDemodDwellTime = float(NOTIME);     // s
    std::int32_t bContinuousSweep = 0;         // flag
    std::int32_t eSweepStyle = 0;              // INTERPOLATION of the frequency steps
    std::int32_t bAutoRange = 0;               // flag
    std::int32_t bAutoRefLevel = 1;            // flag
    std::int32_t bAutoAttenuation = 1;         // flag
    std::int32_t bAutoRBW = 1;                 // flag
    std::int32_t bAutoVBW = 1;                 // flag
    std::int32_t bAutoSweepTime = 1;           // flag
    float fAutoRangeSweepTime = float(NOTIME); // s
    float fAutoRangeDwellTime = float(NOTIME); // s
    double dSegmentSize = 24000000.0;          // Hz, used to cut a band into segments
    std::int32_t bAutoSegmentSize = 1;         // flag
    std::int32_t bFreqSearch = 0;              // flag
    std::int32_t bUsePreAmp = 1;               // flag
    CString sInput;                            // receiver input name
    double dFreqUncertainty = NOFREQ;
    std::uint32_t nNumTracePoints = 401;
    std::int32_t bAutoTracePoints = 1; // flag
};
