/*
 * Checks and completes a receiver state record in a fixed order: span, bandwidths, levels, then
 * sweep. Each step uses what the earlier ones filled, so the reference level and the sweep time
 * see the resolved RBW and VBW. A FaultNote passed through the steps keeps only the first fault,
 * which Resolve returns, while the later steps still fill their settings. The other functions give
 * the inputs, capabilities, automatic values and parameter steps that the simulator answers from.
 */
#include "drivers/ReceiverRules.h"

#include "units/NoValueMarks.h"
#include "units/Units.h"

#include <algorithm>
#include <cmath>

namespace receiver_rules
{
namespace
{
// The automatic bandwidths with the lower end of the band each serves.
struct BandRBW
{
    double dFrom;
    float fRBW;
};
constexpr BandRBW BAND_RBW[] = {{0.0, 200.0f}, {150e3, 9e3f}, {30e6, 120e3f}, {1e9, 1e6f}};

constexpr float MAX_ATTENUATION = 70.0f;

bool bIsFreq(double f)
{
    // NOFREQ counts as no frequency, as do NaN, infinities and negative values; zero is a
    // frequency.
    return std::isfinite(f) && f != NOFREQ && f >= 0.0;
}

bool bIsPositive(double v)
{
    return std::isfinite(v) && v > 0.0;
}

// Notes the first fault of a resolution.
class FaultNote
{
public:
    void Note(KSTATUS status, __MIDL_IEMIReceiver_0005 parameter)
    {
        if (m_verdict.status == RCV_S_OK)
            m_verdict = Verdict{status, parameter};
    }
    Verdict Result() const { return m_verdict; }

private:
    Verdict m_verdict;
};

void ResolveSpan(__MIDL_IEMIReceiver_0004& s, FaultNote& faults)
{
    const Input* input = pFindInput(s.sInput);
    if (!input)
    {
        faults.Note(RCV_E_BADPARAM, RCV_PARAM_INPUT);
        // The unknown input is reported, and the checks go on against the default input's range,
        // so the frequencies are still judged.
        input = &INPUTS[0];
    }
    if (!bIsFreq(s.dStartFreq))
        faults.Note(RCV_E_BADPARAM, RCV_PARAM_START_FREQ);
    else if (!bIsFreq(s.dStopFreq) || s.dStopFreq < s.dStartFreq)
        faults.Note(RCV_E_BADPARAM, RCV_PARAM_STOP_FREQ);
    else if (s.dStartFreq < input->dLow)
        faults.Note(RCV_E_BADPARAM, RCV_PARAM_START_FREQ);
    else if (s.dStopFreq > input->dHigh)
        faults.Note(RCV_E_BADPARAM, RCV_PARAM_STOP_FREQ);
}

void ResolveBandwidths(__MIDL_IEMIReceiver_0004& s, FaultNote& faults)
{
    if (!s.bAutoRBW && !bIsPositive(s.fRBW))
        faults.Note(RCV_E_BADPARAM, RCV_PARAM_RBW);
    // A manual RBW that is not positive and finite is reported and then replaced by the automatic
    // one, so the VBW and the sweep time below always get a usable RBW.
    if (s.bAutoRBW || !bIsPositive(s.fRBW))
        s.fRBW = fAutoRBW(s.dStartFreq, s.dStopFreq);

    if (!s.bAutoVBW && !bIsPositive(s.fVBW))
        faults.Note(RCV_E_BADPARAM, RCV_PARAM_VBW);
    if (s.bAutoVBW || !bIsPositive(s.fVBW))
        s.fVBW = 3.0f * s.fRBW;
}

void ResolveLevels(__MIDL_IEMIReceiver_0004& s, const CEmissionModel& emissions, FaultNote& faults)
{
    if (!s.bAutoAttenuation && !(s.fAttenuation >= 0.0f && s.fAttenuation <= MAX_ATTENUATION))
        faults.Note(RCV_E_BADPARAM, RCV_PARAM_ATTENUATION);
    if (s.bAutoAttenuation || !(s.fAttenuation >= 0.0f && s.fAttenuation <= MAX_ATTENUATION))
        s.fAttenuation = AUTO_ATTENUATION;

    if (s.bAutoRefLevel)
    {
        double lo = bIsFreq(s.dStartFreq) ? s.dStartFreq : 0.0;
        double hi = bIsFreq(s.dStopFreq) ? std::max(s.dStopFreq, lo) : lo;
        // Example: a highest peak of -43 dBm gives a top of -33 dBm, which is rounded up to the
        // next multiple of 10, -30 dBm; with no emitter in the span the noise floor is used.
        double top = emissions.dHighestPeak(lo, hi, s.fRBW) + 10.0;
        float dbm = static_cast<float>(10.0 * std::ceil(top / 10.0));
        // A unit value of 0 keeps the dBm figure; any other unit is converted with
        // UnitsConvertAmp.
        s.fRefLevel = s.eAmpUnits == 0
                          ? dbm
                          : UnitsConvertAmp(dbm, AMP_DBM, static_cast<AMPUNITS>(s.eAmpUnits));
    }
}

void ResolveSweep(__MIDL_IEMIReceiver_0004& s, FaultNote& faults)
{
    if (!s.bAutoTracePoints && (s.nNumTracePoints < 1 || s.nNumTracePoints > MAX_TRACE_POINTS))
    {
        faults.Note(RCV_E_BADPARAM, RCV_PARAM_TRACE_POINTS);
        // A bad manual count is both reported and clamped into 1..MAX_TRACE_POINTS, so 0 becomes
        // 1.
        s.nNumTracePoints = std::clamp(s.nNumTracePoints, 1u, MAX_TRACE_POINTS);
    }
    if (s.bAutoTracePoints)
        s.nNumTracePoints = CAP_TRACE_POINTS;

    // An unusable span counts as zero width, which leaves the needed time at its MIN_SWEEP_TIME
    // floor.
    double span = bIsFreq(s.dStartFreq) && bIsFreq(s.dStopFreq) ? s.dStopFreq - s.dStartFreq : 0.0;
    // Example: 30 MHz to 1 GHz with RBW 120 kHz and VBW 360 kHz needs 2.5 * 970e6 / (120e3 *
    // 120e3), about 0.168 s.
    double needed = dNeededSweepTime(span, s.fRBW, s.fVBW);
    if (s.bAutoSweepTime)
        s.fSweepTime = static_cast<float>(needed);
    else if (!bIsPositive(s.fSweepTime))
    {
        faults.Note(RCV_E_BADPARAM, RCV_PARAM_SWEEP_TIME);
        s.fSweepTime = static_cast<float>(needed);
    }
    else if (s.fSweepTime < needed)
        faults.Note(RCV_E_MEASUNCAL, RCV_PARAM_SWEEP_TIME);

    if (!s.bAutoSegmentSize && !bIsPositive(s.dSegmentSize))
        faults.Note(RCV_E_BADPARAM, RCV_PARAM_SEGMENT_SIZE);
    if (s.bAutoSegmentSize || !bIsPositive(s.dSegmentSize))
        s.dSegmentSize = dResolution(s.fRBW);
}
} // namespace

const Input* pFindInput(const CString& name)
{
    if (name.IsEmpty())
        return &INPUTS[0];
    for (const Input& input : INPUTS)
        if (name == input.name)
            return &input;
    return nullptr;
}

const Input* pInputCovering(double start, double stop)
{
    // Inputs are tried in table order, so 1 GHz to 3 GHz, which both inputs cover, gives Input 1.
    for (const Input& input : INPUTS)
        if (start >= input.dLow && stop <= input.dHigh && start <= stop)
            return &input;
    return nullptr;
}

__MIDL_IEMIReceiver_0003 Capabilities()
{
    __MIDL_IEMIReceiver_0003 caps;
    caps.bHasPreamp = 1;
    caps.bTracePointsAdjustable = 1;
    caps.dLowFreq = INPUTS[0].dLow;
    caps.dHighFreq = INPUTS[0].dHigh;
    // The range becomes the union of all inputs, 9 kHz to 18 GHz, and sInputs joins the names with
    // semicolons.
    for (const Input& input : INPUTS)
    {
        caps.dLowFreq = std::min(caps.dLowFreq, input.dLow);
        caps.dHighFreq = std::max(caps.dHighFreq, input.dHigh);
        if (!caps.sInputs.IsEmpty())
            caps.sInputs += ';';
        caps.sInputs += input.name;
    }
    caps.nTracePoints = CAP_TRACE_POINTS;
    caps.nMaxLimitSegments = MAX_LIMIT_SEGMENTS;
    return caps;
}

float fAutoRBW(double start, double stop)
{
    // Example: for 30 MHz to 1 GHz the centre is 515 MHz, which lies in the band from 30 MHz, so
    // the RBW is 120 kHz. Without a usable start the centre is 0 and the RBW is 200 Hz.
    double centre = bIsFreq(start) && bIsFreq(stop) ? 0.5 * (start + stop)
                    : bIsFreq(start)                ? start
                                                    : 0.0;
    float rbw = BAND_RBW[0].fRBW;
    for (const BandRBW& band : BAND_RBW)
        if (centre >= band.dFrom)
            rbw = band.fRBW;
    return rbw;
}

double dResolution(double rbw)
{
    // The integer division comes first: (401 - 1) / 2 = 200, so a 120 kHz RBW gives a 24 MHz
    // segment.
    return static_cast<double>((CAP_TRACE_POINTS - 1) / 2) * rbw;
}

double dFreqUncertainty(double start, double stop, double rbw, unsigned int points)
{
    // Example: 30 MHz to 1 GHz in 401 points has a spacing of 2.425 MHz, so with a 120 kHz RBW the
    // result is 1.2125 MHz + 60 kHz.
    double spacing = points > 1 ? std::fabs(stop - start) / (points - 1) : 0.0;
    return 0.5 * spacing + 0.5 * rbw;
}

double dNeededSweepTime(double span, double rbw, double vbw)
{
    double time = 2.5 * span / (rbw * std::min(rbw, vbw));
    return std::max(time, MIN_SWEEP_TIME);
}

Verdict Resolve(__MIDL_IEMIReceiver_0004& state, const CEmissionModel& emissions)
{
    FaultNote faults;
    ResolveSpan(state, faults);
    ResolveBandwidths(state, faults);
    ResolveLevels(state, emissions, faults);
    ResolveSweep(state, faults);
    return faults.Result();
}

double dSweepSeconds(const __MIDL_IEMIReceiver_0004& state)
{
    double seconds = bIsPositive(state.fSweepTime) ? state.fSweepTime : MIN_SWEEP_TIME;
    // A dwell time counts only when it is switched on and positive, and then only if it is longer
    // than the sweep time.
    if (state.bUseDwellTime && bIsPositive(state.fDwellTime))
        seconds = std::max(seconds, static_cast<double>(state.fDwellTime));
    return seconds;
}

SimDetector DetectorOf(std::int32_t detector)
{
    switch (detector)
    {
    case DETECTOR_QUASI_PEAK:
        return SimDetector::QuasiPeak;
    case DETECTOR_AVERAGE:
        return SimDetector::Average;
    default:
        return SimDetector::Peak;
    }
}

KSTATUS Step(__MIDL_IEMIReceiver_0004& state, __MIDL_IEMIReceiver_0005 parameter, int direction)
{
    switch (parameter)
    {
    case RCV_PARAM_RBW:
    {
        // The next automatic bandwidth above (or below) the current one.
        const BandRBW* next = nullptr;
        // The bands ascend, so upward the first larger RBW is taken and downward the last smaller
        // one, the nearest in both cases: from 9 kHz, up gives 120 kHz and down gives 200 Hz.
        for (const BandRBW& band : BAND_RBW)
            if (direction > 0 ? band.fRBW > state.fRBW && !next : band.fRBW < state.fRBW)
                next = &band;
        if (!next || !bIsPositive(state.fRBW))
            return RCV_E_BADPARAM;
        state.fRBW = next->fRBW;
        state.bAutoRBW = 0;
        return RCV_S_OK;
    }
    case RCV_PARAM_REF_LEVEL:
        if (!std::isfinite(state.fRefLevel) || state.fRefLevel == NOVAL)
            return RCV_E_BADPARAM;
        state.fRefLevel += 10.0f * static_cast<float>(direction);
        state.bAutoRefLevel = 0;
        return RCV_S_OK;
    case RCV_PARAM_ATTENUATION:
    {
        // Example: 70 dB stepped up would be 80 dB and is refused; the automatic 10 dB steps down
        // to 0 dB.
        float next = state.fAttenuation + 10.0f * static_cast<float>(direction);
        if (!(next >= 0.0f && next <= MAX_ATTENUATION))
            return RCV_E_BADPARAM;
        state.fAttenuation = next;
        state.bAutoAttenuation = 0;
        return RCV_S_OK;
    }
    default:
        return RCV_E_BADPARAM;
    }
}
} // namespace receiver_rules
