#pragma once
// The records that the receiver role interface (IEMIReceiver) takes and
// returns, beside the three that the measurement model already holds: the
// state record (__MIDL_IEMIReceiver_0004, the one a receiver state embeds),
// the signal record (__MIDL_IEMIReceiver_0001) and the limit-line segment
// (FREQAMPSEGMENT). Those headers are plain records without persistence, so
// the driver side includes them as they are.
//
// Plain values, copied across the interface; no locking.

#include "platform/String.h"
#include "support/FreqAmpSegment.h"
#include "support/ReceiverSignalRecord.h"
#include "support/ReceiverStateRecord.h"

#include <cstdint>

// The receiver's capabilities. The caller presets sInputs empty.
struct __MIDL_IEMIReceiver_0003
{
    std::int32_t bHasPreamp = 0;             // non-zero: the receiver has a pre-amplifier
    std::int32_t bTracePointsAdjustable = 0; // non-zero: the number of trace points can be set
    double dLowFreq = 0.0;                   // lowest frequency, Hz
    double dHighFreq = 0.0;                  // highest frequency, Hz
    std::uint32_t nTracePoints = 0;          // points of a sweep
    CString sInputs;                         // the input names, separated by ";"
    std::int32_t nMaxLimitSegments = 0;      // largest number of limit-line segments accepted
};

// The correction set that SendAmpCorrection loads: the transducers' factors
// or the other devices' corrections.
enum __MIDL_IEMIReceiver_0002 : std::int32_t
{
    RCV_CORRECTION_TRANSDUCER = 1,
    RCV_CORRECTION_DEVICES = 2
};

// One parameter of a state record: the setting at fault after ValidateState,
// the setting to step in IncrementParameter and DecrementParameter.
enum __MIDL_IEMIReceiver_0005 : std::int32_t
{
    RCV_PARAM_NONE = 0,
    RCV_PARAM_START_FREQ,
    RCV_PARAM_STOP_FREQ,
    RCV_PARAM_REF_LEVEL,
    RCV_PARAM_ATTENUATION,
    RCV_PARAM_RBW,
    RCV_PARAM_VBW,
    RCV_PARAM_SWEEP_TIME,
    RCV_PARAM_DWELL_TIME,
    RCV_PARAM_SEGMENT_SIZE,
    RCV_PARAM_TRACE_POINTS,
    RCV_PARAM_INPUT
};

// One amplitude correction point: frequency (Hz) and correction (dB).
struct FREQAMP
{
    double dFreq;
    float fAmp;
};
