#pragma once
// IEMIReceiver: the receiver role of an instrument driver, the interface an
// EMI receiver device commands. A driver object that is a receiver answers
// IEMIReceiver::IID in QueryInterface beside IKorbel.
//
// Operations in interface order. Statuses: RCV_S_OK (or ASSET_S_OK) for
// success and for the yes answer of LogEventMsg, VerifyHardwareModel and
// GetFrequencyRange; RCV_E_MEASUNCAL from ValidateState when the settings
// give an uncalibrated measurement; any other value is a failure. Setup,
// Preset and Sweep are asynchronous: they return at once and complete later
// with RCV_CB_SETUP, RCV_CB_PRESET and RCV_CB_SWEEP through IKorbelEvent,
// carrying the caller's cookie; a call that fails sends no completion.
//
// Units: frequencies in Hz, amplitudes in dBm, times in seconds. Records
// passed by pointer are read (and, where said, written) during the call
// only; a null record where one is required gives RCV_E_BADPARAM.
//
// Limit lines: SendLimitLine takes the segments, their count, the margin in
// dB, the frequency scale, the amplitude scale and the limit index, in this
// order, on every side of the interface. The largest number of segments a
// receiver accepts is nMaxLimitSegments of its capabilities.
//
// An IEMIReceiver pointer is valid as long as its driver object lives; it may
// be called from any thread.

#include "korbelhost/KorbelStatus.h"
#include "korbelhost/ReceiverRecords.h"
#include "platform/String.h"
#include "toolwell/FreqBuckets.h"
#include "units/Units.h"

#include <string_view>

class IEMIReceiver
{
public:
    static constexpr std::string_view IID = "IEMIReceiver";

    virtual ~IEMIReceiver() = default;

    // Switches the driver's event logging; yes/no.
    virtual KSTATUS LogEventMsg(int on) = 0;
    // Switches the receiver's own amplitude correction.
    virtual KSTATUS SetCorrection(int on) = 0;
    virtual KSTATUS SetMarker(int on) = 0;
    // Fills the capabilities.
    virtual KSTATUS GetCapabilities(__MIDL_IEMIReceiver_0003* capabilities) = 0;
    // Yes when the instrument is a model the driver supports.
    virtual KSTATUS VerifyHardwareModel() = 0;
    virtual KSTATUS Setup(long cookie) = 0;
    virtual KSTATUS Preset(long cookie) = 0;
    // The number of correction points SendAmpCorrection accepts in one set.
    virtual KSTATUS GetAvailAmpCorrectionPoints(int& count) = 0;
    // Loads one correction set (replacing what the set held).
    virtual KSTATUS SendAmpCorrection(const FREQAMP* points, unsigned int count,
                                      INTERPOLATION freqScale, AMPUNITS units,
                                      __MIDL_IEMIReceiver_0002 correctionSet) = 0;
    // Empties both correction sets.
    virtual KSTATUS ClearAmpCorrection() = 0;
    virtual KSTATUS SendLimitLine(const FREQAMPSEGMENT* segments, int count, int margin,
                                  INTERPOLATION freqScale, INTERPOLATION ampScale,
                                  int limitIndex) = 0;
    virtual KSTATUS SetUsePreamp(int on) = 0;
    virtual KSTATUS SetMaxHold(int on) = 0;
    // Back to the state kept by SaveState.
    virtual KSTATUS RestoreState() = 0;
    virtual KSTATUS SaveState() = 0;
    // Takes the settings of the record (flag: callers pass 0 or 1).
    virtual KSTATUS SetState(const __MIDL_IEMIReceiver_0004* state, int flag) = 0;
    // The receiver's settings, automatic ones as it resolved them.
    virtual KSTATUS GetState(__MIDL_IEMIReceiver_0004* state) = 0;
    // The frequency uncertainty of a sweep from start to stop with an RBW.
    virtual KSTATUS GetFreqUncertainty(double start, double stop, float rbw,
                                       double& uncertainty) = 0;
    // The uncertainty of a span at a frequency.
    virtual KSTATUS GetSpanUncertainty(double span, double freq, double& uncertainty) = 0;
    // Fills the automatic settings of the record in place and checks the
    // others; on a fault, parameter names the setting.
    virtual KSTATUS ValidateState(__MIDL_IEMIReceiver_0004* state,
                                  __MIDL_IEMIReceiver_0005* parameter) = 0;
    virtual KSTATUS IncrementParameter(__MIDL_IEMIReceiver_0004* state,
                                       __MIDL_IEMIReceiver_0005 parameter) = 0;
    virtual KSTATUS DecrementParameter(__MIDL_IEMIReceiver_0004* state,
                                       __MIDL_IEMIReceiver_0005 parameter) = 0;
    virtual KSTATUS SetDemod(DEMOD demod, float dwellTime) = 0;
    virtual KSTATUS SetContinuousSweep(int on) = 0;
    // Tunes the receiver over the span from start to stop.
    virtual KSTATUS Tune(double start, double stop) = 0;
    virtual KSTATUS Sweep(long cookie) = 0;
    // The last sweep's amplitudes: count in is the room of the buffer, count
    // out the number of points written.
    virtual KSTATUS GetTrace(float* amplitudes, unsigned int& count) = 0;
    virtual KSTATUS PositionMarker(double freq) = 0;
    // The signal at the marker: the current detector's amplitude, the others
    // the no-value mark.
    virtual KSTATUS GetSignalAtMarker(__MIDL_IEMIReceiver_0001* signal) = 0;
    // Measures the signal at its frequency with each of the three states
    // given (peak, quasi-peak, average); a null state leaves its amplitude the
    // no-value mark.
    virtual KSTATUS MeasureSignal(__MIDL_IEMIReceiver_0001* signal,
                                  const __MIDL_IEMIReceiver_0004* peakState,
                                  const __MIDL_IEMIReceiver_0004* quasiPeakState,
                                  const __MIDL_IEMIReceiver_0004* averageState) = 0;
    // The range of an input (an empty name: the default input); yes/no.
    virtual KSTATUS GetFrequencyRange(const CString& input, double& start, double& stop) = 0;
    // The name of the input that covers the range.
    virtual KSTATUS ReceiverInputFromFreq(double start, double stop, CString& input) = 0;
};
