#pragma once
// The rules of the simulated receiver: its inputs and capabilities, and how
// it resolves the automatic settings of a state record and checks the
// others.
//
// Automatic settings, as the receiver fills them:
// - RBW by the measurement band the span's centre lies in: 200 Hz below
//   150 kHz, 9 kHz from 150 kHz, 120 kHz from 30 MHz, 1 MHz from 1 GHz (a
//   piece's lower end belongs to it, so a state cut at those frequencies gets
//   the RBW of its own piece);
// - VBW three times the RBW; attenuation 10 dB; the reference level 10 dB
//   above the highest level in the span, rounded up to 10 dB, in the state's
//   amplitude unit;
// - sweep time 2.5 * span / (RBW * min(RBW, VBW)), at least 10 ms;
// - trace points CAP_TRACE_POINTS;
// - segment size the receiver's resolution, (CAP_TRACE_POINTS - 1) / 2
//   times the RBW, so it is always positive.
// A manual setting the receiver cannot use is replaced by the automatic one
// and reported; a manual sweep time shorter than the sweep needs is kept and
// reported as an uncalibrated measurement.
//
// Stateless functions; any thread.

#include "drivers/EmissionModel.h"
#include "korbelhost/KorbelStatus.h"
#include "korbelhost/ReceiverRecords.h"

#include <span>

namespace receiver_rules
{
struct Input
{
    const char* name;
    double dLow;  // Hz
    double dHigh; // Hz
};

// The first input is the default one (the input of an empty name).
inline constexpr Input INPUTS[] = {{"Input 1", 9e3, 3e9}, {"Input 2", 1e9, 18e9}};
inline constexpr unsigned int CAP_TRACE_POINTS = 401;
inline constexpr unsigned int MAX_TRACE_POINTS = 100001;
inline constexpr int MAX_LIMIT_SEGMENTS = 50;
inline constexpr float AUTO_ATTENUATION = 10.0f;
inline constexpr double MIN_SWEEP_TIME = 0.01;

// The input of that name, the default input for an empty name; null for an
// unknown name.
const Input* pFindInput(const CString& name);
// The first input that covers start..stop, or null.
const Input* pInputCovering(double start, double stop);
__MIDL_IEMIReceiver_0003 Capabilities();

// The automatic RBW of a span.
float fAutoRBW(double start, double stop);
// The receiver's resolution with an RBW: the automatic segment size.
double dResolution(double rbw);
// The frequency uncertainty of a sweep from start to stop in points with an
// RBW: half the point spacing plus half the RBW.
double dFreqUncertainty(double start, double stop, double rbw, unsigned int points);
// The shortest calibrated sweep time of a span.
double dNeededSweepTime(double span, double rbw, double vbw);

// The verdict on a state record: the first fault found, or RCV_S_OK.
struct Verdict
{
    KSTATUS status = RCV_S_OK;
    __MIDL_IEMIReceiver_0005 parameter = RCV_PARAM_NONE;
};
// Fills the automatic settings of state in place, replaces manual settings
// that cannot be used, and tells the first fault.
Verdict Resolve(__MIDL_IEMIReceiver_0004& state, const CEmissionModel& emissions);

// How long one sweep of a resolved state takes (simulated seconds).
double dSweepSeconds(const __MIDL_IEMIReceiver_0004& state);
// The detector a state record names (peak for none).
SimDetector DetectorOf(std::int32_t detector);
// Steps a parameter of state one step up (direction 1) or down (-1) and
// makes it manual: RBW through the automatic bandwidths, reference level and
// attenuation by 10 dB (attenuation within 0 to 70 dB). RCV_E_BADPARAM, and
// nothing changed, for another parameter or a step past the end.
KSTATUS Step(__MIDL_IEMIReceiver_0004& state, __MIDL_IEMIReceiver_0005 parameter, int direction);
} // namespace receiver_rules
