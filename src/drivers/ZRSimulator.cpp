/*
 * The simulated receiver object behind IKorbel, IEMIReceiver, IStateCount and ISimulatorControl.
 * Each interface operation goes through Call. Call serialises callers on m_callMutex, then either
 * applies an injected failure or runs the operation's body under m_mutex, then applies the
 * completion-queue changes the body queued, counts settings changes and records the call.
 * Asynchronous operations post a completion that fires after the simulated duration, scaled by the
 * configured time scale. The completion applies its effect under m_mutex and tells the advised
 * sinks outside it. MeasureSignal waits out its dwell outside both locks, so Abort or Cleanup can
 * end it.
 */
#include "drivers/ZRSimulator.h"

#include "drivers/ReceiverRules.h"
#include "units/NoValueMarks.h"

#include <algorithm>
#include <cmath>

namespace
{
// Simulated durations of the operations that take time of their own.
constexpr double INITIALIZE_SECONDS = 1.0;
constexpr double SETUP_SECONDS = 0.5;
constexpr double PRESET_SECONDS = 0.5;
// The longest real wait the time scale can make of one duration.
constexpr double MAX_REAL_SECONDS = 3600.0;

bool bIsFreq(double f)
{
    return std::isfinite(f) && f >= 0.0;
}

// A frequency uncertainty that a signal record carries (it holds the
// no-value mark, or the no-frequency mark, when none is known).
bool bHasUncertainty(double u)
{
    // A zero uncertainty therefore turns frequency search off in MeasureSignal.
    return std::isfinite(u) && u > 0.0;
}

// The correction of one set at a frequency: interpolated between the two
// points around it (on a log frequency axis for a log scale), 0 outside the
// points.
double SetCorrectionAt(const std::vector<FREQAMP>& points, INTERPOLATION scale, double freq)
{
    if (points.empty() || freq < points.front().dFreq || freq > points.back().dFreq)
        return 0.0;
    auto hi = std::lower_bound(points.begin(), points.end(), freq,
                               [](const FREQAMP& p, double f) { return p.dFreq < f; });
    // A frequency that falls on a point takes that point's value; with duplicate frequencies,
    // lower_bound finds the first of them.
    if (hi->dFreq == freq || hi == points.begin())
        return hi->fAmp;
    auto lo = hi - 1;
    // A log scale falls back to linear interpolation when the lower point is at 0 Hz, where the
    // ratio's log10 could not be taken.
    bool log = scale != INTERPOLATION_LINEAR && lo->dFreq > 0.0;
    // Example: points at 10 MHz with 0 dB and 100 MHz with 10 dB give 5 dB at 31.6 MHz on a log
    // scale, and 5 dB at 55 MHz on a linear one.
    double t = log ? std::log10(freq / lo->dFreq) / std::log10(hi->dFreq / lo->dFreq)
                   : (freq - lo->dFreq) / (hi->dFreq - lo->dFreq);
    return lo->fAmp + t * (hi->fAmp - lo->fAmp);
}

void Deliver(const std::vector<std::shared_ptr<IKorbelEvent>>& sinks, long callbackId, long cookie)
{
    // Nothing of the simulator is touched here: a sink may have released it.
    for (const std::shared_ptr<IKorbelEvent>& sink : sinks)
        sink->AEvent(callbackId, CString(), CString(), cookie);
}
} // namespace

CZRSimulator::CZRSimulator(const CSimulatorConfig& config)
    : m_config(config), m_emissions(config.dNoiseDensity, config.emitters), m_dMarkerFreq(NOFREQ)
{
    // The body runs after every member is built, so PresetState can already read m_emissions here.
    m_state = PresetState();
}

CZRSimulator::~CZRSimulator() = default;

template <class Body>
KSTATUS CZRSimulator::Call(const char* operation, const CString& arguments, Body body)
{
    // m_callMutex makes whole calls run one at a time, including the failure check, body, queue
    // changes, counting and recording, so the recorded order is the call order.
    std::lock_guard serial(m_callMutex);
    KSTATUS status;
    // An injected failure replaces the body entirely: nothing changes and no completion is posted,
    // though the call is still counted and recorded.
    const std::optional<KSTATUS> failure = m_calls.Failure(operation);
    if (failure)
        status = *failure;
    else
    {
        {
            std::lock_guard lock(m_mutex);
            status = body();
        }
        // The completion queue is changed outside the state lock: the
        // completion thread takes the state lock while it holds the queue's.
        for (std::function<void()>& change : std::exchange(m_queueChanges, {}))
            change();
    }
    // Every changing call counts once it has returned, a failing one too
    // (IStateCount): the asset server's watch expects exactly that.
    if (CCallControl::bChangesSettings(operation))
        ++m_nStateChanges;
    // The injected change is counted on its own, so a settings-changing call that triggers it
    // raises the count by two.
    if (!failure && m_calls.bSettingsChangeDue(operation))
    {
        // As another program would: the settings become the preset ones.
        std::lock_guard lock(m_mutex);
        m_state = PresetState();
        ++m_nStateChanges;
    }
    // The recorded status is the one returned, whether injected or produced by the body.
    m_calls.Record(operation, arguments, status);
    return status;
}

std::chrono::nanoseconds CZRSimulator::Scaled(double seconds) const
{
    // Example: a 0.5 s setup at time scale 0.01 waits 5 ms of real time; scale 0 gives no wait,
    // and a 10 s sweep at scale 1000 is cut to 3600 s.
    double real = std::clamp(seconds * m_config.dTimeScale, 0.0, MAX_REAL_SECONDS);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(real));
}

void CZRSimulator::PostCompletion(const char* operation, double seconds, long callbackId,
                                  long cookie, std::function<void()> effect)
{
    // Whether the sinks hear of this completion is decided when it is posted. A lost completion
    // set later does not silence one already queued, and a lost one still runs its effect.
    const bool send = !m_calls.bLosesCompletion(operation);
    // The effect runs under m_mutex before the sinks are copied, so by the time a sink hears of a
    // sweep, its trace is already taken.
    std::function<void()> complete = [this, callbackId, cookie, send, effect = std::move(effect)]
    {
        std::vector<std::shared_ptr<IKorbelEvent>> sinks;
        {
            std::lock_guard lock(m_mutex);
            if (effect)
                effect();
            if (send)
                sinks = m_sinks.All();
        }
        Deliver(sinks, callbackId, cookie);
    };
    // Posting is deferred to Call, after m_mutex is released; the delay is scaled now, at the time
    // of the call.
    m_queueChanges.push_back(
        [this, delay = Scaled(seconds), complete = std::move(complete)]() mutable
        { m_completions.Post(delay, std::move(complete)); });
}

__MIDL_IEMIReceiver_0004 CZRSimulator::PresetState() const
{
    __MIDL_IEMIReceiver_0004 state;
    state.dStartFreq = 30e6;
    state.dStopFreq = 1e9;
    state.eDetector = DETECTOR_PEAK;
    state.eAmpUnits = AMP_DBM;
    state.eSweepStyle = INTERPOLATION_LINEAR;
    state.bUsePreAmp = 0;
    // The verdict is not used. Resolve fills the settings its flags leave automatic; with this
    // span the automatic RBW is 120 kHz.
    receiver_rules::Resolve(state, m_emissions);
    return state;
}

double CZRSimulator::dCorrectionAt(double freq) const
{
    // With correction switched off, the stored sets are kept but add nothing.
    if (!m_bCorrection)
        return 0.0;
    double sum = 0.0;
    // Each stored set adds its own interpolated value at the frequency.
    for (const CorrectionSet& set : m_corrections)
        sum += SetCorrectionAt(set.points, set.scale, freq);
    return sum;
}

CZRSimulator::SweptTrace CZRSimulator::TraceOf(const __MIDL_IEMIReceiver_0004& state) const
{
    SweptTrace trace;
    trace.dStart = state.dStartFreq;
    trace.dStop = state.dStopFreq;
    trace.eSweepStyle = state.eSweepStyle;
    const auto scale = static_cast<INTERPOLATION>(state.eSweepStyle);
    trace.levels =
        m_emissions.Trace(state.dStartFreq, state.dStopFreq, state.nNumTracePoints, scale,
                          state.fRBW, receiver_rules::DetectorOf(state.eDetector));
    if (m_bCorrection)
    {
        // The point frequencies are recomputed with the same arguments that Trace used, so index i
        // of freqs is point i of the levels.
        std::vector<double> freqs = CEmissionModel::Frequencies(state.dStartFreq, state.dStopFreq,
                                                                state.nNumTracePoints, scale);
        for (size_t i = 0; i < freqs.size(); ++i)
            trace.levels[i] += static_cast<float>(dCorrectionAt(freqs[i]));
    }
    return trace;
}

void CZRSimulator::TakeSweep(SweptTrace trace)
{
    // Max hold merges only with a last trace that bSameSpan accepts; otherwise the new trace
    // replaces the old one and the hold starts over from it.
    if (m_bMaxHold && m_lastTrace && m_lastTrace->bSameSpan(trace))
        for (size_t i = 0; i < trace.levels.size(); ++i)
            trace.levels[i] = std::max(trace.levels[i], m_lastTrace->levels[i]);
    m_lastTrace = std::move(trace);
}

// IKorbelObject

void* CZRSimulator::QueryInterface(std::string_view iid)
{
    // Each interface is a base of this one object, so the answer is a static cast of this; any
    // other id gives null.
    if (iid == IKorbel::IID)
        return static_cast<IKorbel*>(this);
    if (iid == IEMIReceiver::IID)
        return static_cast<IEMIReceiver*>(this);
    if (iid == IStateCount::IID)
        return static_cast<IStateCount*>(this);
    if (iid == ISimulatorControl::IID)
        return static_cast<ISimulatorControl*>(this);
    return nullptr;
}

KSTATUS CZRSimulator::Advise(std::shared_ptr<IKorbelEvent> sink, long& cookie)
{
    // Advise, Unadvise, GetStateCount and the ISimulatorControl methods bypass Call, so they are
    // neither recorded nor subject to injected failures.
    if (!sink)
        return ASSET_E_FAIL;
    std::lock_guard lock(m_mutex);
    cookie = m_sinks.Add(std::move(sink));
    return ASSET_S_OK;
}

KSTATUS CZRSimulator::Unadvise(long cookie)
{
    std::shared_ptr<IKorbelEvent> sink;
    {
        std::lock_guard lock(m_mutex);
        sink = m_sinks.Remove(cookie);
    }
    // An unknown or already removed cookie fails. The wait below comes after m_mutex is released,
    // because a running completion takes m_mutex and could otherwise never finish.
    if (!sink)
        return ASSET_E_FAIL;
    // A completion that took the sink before it left the list ends first.
    m_completions.WaitForRunningTask();
    return ASSET_S_OK;
}

// IKorbel

KSTATUS CZRSimulator::GetProperty1(std::int16_t& value)
{
    // Both unnamed getters only answer 0, but they pass through Call, so a test can record them or
    // make them fail.
    return Call("GetProperty1", "",
                [&]
                {
                    value = 0;
                    return ASSET_S_OK;
                });
}

KSTATUS CZRSimulator::GetProperty2(std::int16_t& value)
{
    return Call("GetProperty2", "",
                [&]
                {
                    value = 0;
                    return ASSET_S_OK;
                });
}

KSTATUS CZRSimulator::SystemControl(const CString& assetName)
{
    return Call("SystemControl", assetName,
                [&]
                {
                    // The asset name is only stored.
                    m_sAssetName = assetName;
                    return ASSET_S_OK;
                });
}

KSTATUS CZRSimulator::SetProperty1(long value)
{
    return Call("SetProperty1", CString::Formatted("%ld", value), [] { return ASSET_S_OK; });
}

KSTATUS CZRSimulator::Initialize(long cookie)
{
    return Call("Initialize", CString::Formatted("cookie=%ld", cookie),
                [&]
                {
                    // The session comes up; the instrument keeps its settings,
                    // as an instrument's remote session does (Preset presets).
                    PostCompletion("Initialize", INITIALIZE_SECONDS, ASSET_CB_INITIALIZE, cookie,
                                   nullptr);
                    return ASSET_S_OK;
                });
}

KSTATUS CZRSimulator::Cleanup(long cookie)
{
    return Call("Cleanup", CString::Formatted("cookie=%ld", cookie),
                [&]
                {
                    // EndOperations cancels the completions still waiting and ends a running
                    // MeasureSignal dwell; Cleanup also turns continuous sweeping off, which Abort
                    // leaves as it is.
                    EndOperations();
                    m_state.bContinuousSweep = 0;
                    return ASSET_S_OK;
                });
}

KSTATUS CZRSimulator::Ping(long cookie)
{
    return Call("Ping", CString::Formatted("cookie=%ld", cookie), [] { return ASSET_S_OK; });
}

KSTATUS CZRSimulator::GetString1(CString& value)
{
    return Call("GetString1", "",
                [&]
                {
                    value.Empty();
                    return ASSET_S_OK;
                });
}

KSTATUS CZRSimulator::GetString2(CString& value)
{
    return Call("GetString2", "",
                [&]
                {
                    value.Empty();
                    return ASSET_S_OK;
                });
}

KSTATUS CZRSimulator::GetSerialNumber(CString& serialNumber)
{
    return Call("GetSerialNumber", "",
                [&]
                {
                    serialNumber = m_config.sSerialNumber;
                    return ASSET_S_OK;
                });
}

KSTATUS CZRSimulator::Abort()
{
    return Call("Abort", "",
                [&]
                {
                    EndOperations();
                    return ASSET_S_OK;
                });
}

void CZRSimulator::EndOperations()
{
    // Queued rather than called because it works on the completion queue, which Call changes only
    // after m_mutex is released.
    m_queueChanges.push_back([this] { m_completions.CancelPending(); });
    // Bumping a count lets each dwell compare with the count its call saw. An end that comes after
    // MeasureSignal's body read the count but before its dwell starts still ends that dwell.
    ++m_nOperationEnds;
    // This runs under m_mutex inside a call's body, so a waiting dwell wakes and rechecks its
    // predicate against the new count.
    m_operationEnded.notify_all();
}

bool CZRSimulator::bDwell(double seconds, std::uint64_t ends)
{
    std::unique_lock lock(m_mutex);
    // wait_for returns the predicate's value, which is true once an operation end arrived, so
    // bDwell is true only when the whole scaled time passed without one. At time scale 0 the wait
    // is zero, and only an earlier end makes it false.
    return !m_operationEnded.wait_for(lock, Scaled(seconds),
                                      [&] { return m_nOperationEnds != ends; });
}

// IEMIReceiver: switches and capabilities

KSTATUS CZRSimulator::SetSwitch(const char* operation, int on, std::int32_t& flag)
{
    // The operation's own name is recorded, with the switch value as its argument.
    return Call(operation, CString::Formatted("%d", on),
                [&]
                {
                    // Any non-zero value turns the switch on and is stored as 1.
                    flag = on ? 1 : 0;
                    return RCV_S_OK;
                });
}

KSTATUS CZRSimulator::LogEventMsg(int on)
{
    return SetSwitch("LogEventMsg", on, m_bLogEvents);
}

KSTATUS CZRSimulator::SetCorrection(int on)
{
    return SetSwitch("SetCorrection", on, m_bCorrection);
}

KSTATUS CZRSimulator::SetMarker(int on)
{
    return SetSwitch("SetMarker", on, m_bMarker);
}

KSTATUS CZRSimulator::SetUsePreamp(int on)
{
    // Preamp and continuous sweep live in m_state, so GetState reports them and SaveState and
    // RestoreState carry them; the other switches are separate members.
    return SetSwitch("SetUsePreamp", on, m_state.bUsePreAmp);
}

KSTATUS CZRSimulator::SetMaxHold(int on)
{
    return SetSwitch("SetMaxHold", on, m_bMaxHold);
}

KSTATUS CZRSimulator::SetContinuousSweep(int on)
{
    return SetSwitch("SetContinuousSweep", on, m_state.bContinuousSweep);
}

KSTATUS CZRSimulator::GetCapabilities(__MIDL_IEMIReceiver_0003* capabilities)
{
    return Call("GetCapabilities", "",
                [&]
                {
                    // A null record is refused inside the body, so the call is still recorded with
                    // its status.
                    if (!capabilities)
                        return RCV_E_BADPARAM;
                    *capabilities = receiver_rules::Capabilities();
                    return RCV_S_OK;
                });
}

KSTATUS CZRSimulator::VerifyHardwareModel()
{
    return Call("VerifyHardwareModel", "", [] { return RCV_S_OK; });
}

KSTATUS CZRSimulator::GetFrequencyRange(const CString& input, double& start, double& stop)
{
    return Call("GetFrequencyRange", input,
                [&]
                {
                    const receiver_rules::Input* found = receiver_rules::pFindInput(input);
                    // An empty name gives the default input's range; only an unknown name fails.
                    if (!found)
                        return RCV_E_BADPARAM;
                    start = found->dLow;
                    stop = found->dHigh;
                    return RCV_S_OK;
                });
}

KSTATUS CZRSimulator::ReceiverInputFromFreq(double start, double stop, CString& input)
{
    return Call("ReceiverInputFromFreq", CString::Formatted("%.17g %.17g", start, stop),
                [&]
                {
                    const receiver_rules::Input* found =
                        receiver_rules::pInputCovering(start, stop);
                    // On failure, input is emptied as well as RCV_E_BADPARAM being returned.
                    input = found ? found->name : "";
                    return found ? RCV_S_OK : RCV_E_BADPARAM;
                });
}

// IEMIReceiver: asynchronous operations

KSTATUS CZRSimulator::Setup(long cookie)
{
    return Call("Setup", CString::Formatted("cookie=%ld", cookie),
                [&]
                {
                    // Setup changes nothing; it only completes after its scaled duration.
                    PostCompletion("Setup", SETUP_SECONDS, RCV_CB_SETUP, cookie, nullptr);
                    return RCV_S_OK;
                });
}

KSTATUS CZRSimulator::Preset(long cookie)
{
    return Call("Preset", CString::Formatted("cookie=%ld", cookie),
                [&]
                {
                    // The preamplifier (of the state), max hold, the marker
                    // and the correction go off; the kept state and the last
                    // trace are dropped.
                    m_state = PresetState();
                    // With the saved state dropped, RestoreState fails with RCV_E_FAIL until
                    // SaveState is called again.
                    m_savedState.reset();
                    // Without a last trace, GetTrace computes the trace from the current state
                    // until the next sweep completes.
                    m_lastTrace.reset();
                    m_dMarkerFreq = NOFREQ;
                    m_bMarker = m_bCorrection = m_bMaxHold = 0;
                    // The settings change at once; only the completion waits for PRESET_SECONDS.
                    PostCompletion("Preset", PRESET_SECONDS, RCV_CB_PRESET, cookie, nullptr);
                    return RCV_S_OK;
                });
}

KSTATUS CZRSimulator::Sweep(long cookie)
{
    return Call(
        "Sweep", CString::Formatted("cookie=%ld", cookie),
        [&]
        {
            const __MIDL_IEMIReceiver_0004& s = m_state;
            // Only the span is checked here; a start equal to the stop is allowed.
            if (!bIsFreq(s.dStartFreq) || !bIsFreq(s.dStopFreq) || s.dStopFreq < s.dStartFreq)
                return RCV_E_BADPARAM;
            // The trace is computed now, from the state at the time of the call, and taken only
            // when the completion fires. A later state change does not alter it, and an Abort
            // before then drops it along with the completion.
            PostCompletion("Sweep", receiver_rules::dSweepSeconds(s), RCV_CB_SWEEP, cookie,
                           [this, trace = TraceOf(s)]() mutable { TakeSweep(std::move(trace)); });
            return RCV_S_OK;
        });
}

// IEMIReceiver: corrections and limit lines

KSTATUS CZRSimulator::GetAvailAmpCorrectionPoints(int& count)
{
    return Call("GetAvailAmpCorrectionPoints", "",
                [&]
                {
                    // The number comes from the file's Correction Points value, or its default.
                    count = m_config.nCorrectionPoints;
                    return RCV_S_OK;
                });
}

KSTATUS CZRSimulator::SendAmpCorrection(const FREQAMP* points, unsigned int count,
                                        INTERPOLATION freqScale, AMPUNITS units,
                                        __MIDL_IEMIReceiver_0002 correctionSet)
{
    CString args =
        CString::Formatted("count=%u scale=%d units=%d set=%d", count, static_cast<int>(freqScale),
                           static_cast<int>(units), static_cast<int>(correctionSet));
    return Call("SendAmpCorrection", args,
                [&]
                {
                    if (correctionSet != RCV_CORRECTION_TRANSDUCER &&
                        correctionSet != RCV_CORRECTION_DEVICES)
                        return RCV_E_BADPARAM;
                    // The count checked is the one given, before unusable points are dropped; a
                    // null array with a count of 0 stores an empty set, which clears that set.
                    if (count > static_cast<unsigned int>(m_config.nCorrectionPoints) ||
                        (!points && count > 0))
                        return RCV_E_BADPARAM;
                    CorrectionSet set;
                    set.scale = freqScale;
                    // Points with a negative or non-finite frequency, or a NOVAL or non-finite
                    // amplitude, are skipped without a fault.
                    for (unsigned int i = 0; i < count; ++i)
                        if (bIsFreq(points[i].dFreq) && std::isfinite(points[i].fAmp) &&
                            points[i].fAmp != NOVAL)
                            set.points.push_back(points[i]);
                    // SetCorrectionAt needs the points in ascending frequency; the stable sort
                    // keeps the given order among equal frequencies, so the first of them is the
                    // one used there.
                    std::stable_sort(set.points.begin(), set.points.end(),
                                     [](const FREQAMP& a, const FREQAMP& b)
                                     { return a.dFreq < b.dFreq; });
                    m_corrections[correctionSet - 1] = std::move(set);
                    return RCV_S_OK;
                });
}

KSTATUS CZRSimulator::ClearAmpCorrection()
{
    return Call("ClearAmpCorrection", "",
                [&]
                {
                    // Clearing empties every set but leaves the correction switch as it was.
                    for (CorrectionSet& set : m_corrections)
                        set = CorrectionSet();
                    return RCV_S_OK;
                });
}

KSTATUS CZRSimulator::SendLimitLine(const FREQAMPSEGMENT* segments, int count, int margin,
                                    INTERPOLATION freqScale, INTERPOLATION ampScale, int limitIndex)
{
    CString args =
        CString::Formatted("count=%d margin=%d freqScale=%d ampScale=%d index=%d", count, margin,
                           static_cast<int>(freqScale), static_cast<int>(ampScale), limitIndex);
    return Call("SendLimitLine", args,
                [&]
                {
                    if (count < 0 || count > receiver_rules::MAX_LIMIT_SEGMENTS ||
                        (!segments && count > 0))
                        return RCV_E_BADPARAM;
                    LimitLine line;
                    // The segments, margin and scales are stored as given.
                    if (count > 0)
                        line.segments.assign(segments, segments + count);
                    line.margin = margin;
                    line.freqScale = freqScale;
                    line.ampScale = ampScale;
                    m_limitLines[limitIndex] = std::move(line);
                    return RCV_S_OK;
                });
}

// IEMIReceiver: state

KSTATUS CZRSimulator::SaveState()
{
    return Call("SaveState", "",
                [&]
                {
                    // A save replaces any earlier one; the switches outside m_state are not part
                    // of it.
                    m_savedState = m_state;
                    return RCV_S_OK;
                });
}

KSTATUS CZRSimulator::RestoreState()
{
    return Call("RestoreState", "",
                [&]
                {
                    if (!m_savedState)
                        return RCV_E_FAIL;
                    m_state = *m_savedState;
                    return RCV_S_OK;
                });
}

KSTATUS CZRSimulator::SetState(const __MIDL_IEMIReceiver_0004* state, int flag)
{
    CString args = state ? CString::Formatted("%.17g %.17g preamp=%d flag=%d", state->dStartFreq,
                                              state->dStopFreq, state->bUsePreAmp, flag)
                         : CString::Formatted("null flag=%d", flag);
    return Call("SetState", args,
                [&]
                {
                    // An unknown input name refuses the whole record and keeps the current state;
                    // other faults do not refuse it.
                    if (!state || !receiver_rules::pFindInput(state->sInput))
                        return RCV_E_BADPARAM;
                    m_state = *state;
                    // The instrument runs with every setting it can use;
                    // faults are told by ValidateState.
                    receiver_rules::Resolve(m_state, m_emissions);
                    return RCV_S_OK;
                });
}

KSTATUS CZRSimulator::GetState(__MIDL_IEMIReceiver_0004* state)
{
    return Call("GetState", "",
                [&]
                {
                    if (!state)
                        return RCV_E_BADPARAM;
                    *state = m_state;
                    return RCV_S_OK;
                });
}

KSTATUS CZRSimulator::ValidateState(__MIDL_IEMIReceiver_0004* state,
                                    __MIDL_IEMIReceiver_0005* parameter)
{
    return Call("ValidateState", "",
                [&]
                {
                    if (!state)
                        return RCV_E_BADPARAM;
                    // The caller's record is resolved in place, so it comes back with its
                    // automatic settings filled and unusable manual ones replaced; the receiver's
                    // own state is untouched.
                    receiver_rules::Verdict verdict = receiver_rules::Resolve(*state, m_emissions);
                    if (parameter)
                        *parameter = verdict.parameter;
                    return verdict.status;
                });
}

KSTATUS CZRSimulator::StepParameter(const char* operation, __MIDL_IEMIReceiver_0004* state,
                                    __MIDL_IEMIReceiver_0005 parameter, int direction)
{
    return Call(operation, CString::Formatted("%d", static_cast<int>(parameter)),
                [&]
                {
                    if (!state)
                        return RCV_E_BADPARAM;
                    // The step works on the caller's record, not on the receiver's state.
                    return receiver_rules::Step(*state, parameter, direction);
                });
}

KSTATUS CZRSimulator::IncrementParameter(__MIDL_IEMIReceiver_0004* state,
                                         __MIDL_IEMIReceiver_0005 parameter)
{
    return StepParameter("IncrementParameter", state, parameter, 1);
}

KSTATUS CZRSimulator::DecrementParameter(__MIDL_IEMIReceiver_0004* state,
                                         __MIDL_IEMIReceiver_0005 parameter)
{
    return StepParameter("DecrementParameter", state, parameter, -1);
}

KSTATUS CZRSimulator::SetDemod(DEMOD demod, float dwellTime)
{
    return Call("SetDemod", CString::Formatted("%d %g", static_cast<int>(demod), dwellTime),
                [&]
                {
                    // The demodulation and its dwell time are stored as given.
                    m_state.eDemod = demod;
                    m_state.fDemodDwellTime = dwellTime;
                    return RCV_S_OK;
                });
}

KSTATUS CZRSimulator::Tune(double start, double stop)
{
    return Call("Tune", CString::Formatted("%.17g %.17g", start, stop),
                [&]
                {
                    __MIDL_IEMIReceiver_0003 caps = receiver_rules::Capabilities();
                    // The range checked is the union of all inputs, 9 kHz to 18 GHz, not the range
                    // of the state's input.
                    if (!bIsFreq(start) || !bIsFreq(stop) || stop < start ||
                        start < caps.dLowFreq || stop > caps.dHighFreq)
                        return RCV_E_BADPARAM;
                    m_state.dStartFreq = start;
                    m_state.dStopFreq = stop;
                    // Resolving after the new span lets automatic settings follow it: tuning to
                    // 150 kHz to 30 MHz with automatic RBW centres at about 15 MHz and gives 9
                    // kHz.
                    receiver_rules::Resolve(m_state, m_emissions);
                    return RCV_S_OK;
                });
}

// IEMIReceiver: readings

KSTATUS CZRSimulator::GetFreqUncertainty(double start, double stop, float rbw, double& uncertainty)
{
    return Call("GetFreqUncertainty", CString::Formatted("%.17g %.17g %g", start, stop, rbw),
                [&]
                {
                    if (!std::isfinite(start) || !std::isfinite(stop) || !(rbw > 0.0f) ||
                        !std::isfinite(rbw))
                        return RCV_E_BADPARAM;
                    // The given rbw is used, but the point count is that of the current state.
                    uncertainty =
                        receiver_rules::dFreqUncertainty(start, stop, rbw, m_state.nNumTracePoints);
                    return RCV_S_OK;
                });
}

KSTATUS CZRSimulator::GetSpanUncertainty(double span, double freq, double& uncertainty)
{
    return Call("GetSpanUncertainty", CString::Formatted("%.17g %.17g", span, freq),
                [&]
                {
                    if (!std::isfinite(span) || !std::isfinite(freq))
                        return RCV_E_BADPARAM;
                    // One point spacing of the span.
                    unsigned int points = m_state.nNumTracePoints;
                    // Example: a 970 MHz span with 401 points gives 2.425 MHz.
                    uncertainty = points > 1 ? std::fabs(span) / (points - 1) : 0.0;
                    return RCV_S_OK;
                });
}

KSTATUS CZRSimulator::GetTrace(float* amplitudes, unsigned int& count)
{
    // count is both the room in amplitudes on entry and the number of levels written on return.
    return Call("GetTrace", CString::Formatted("room=%u", count),
                [&]
                {
                    if (!amplitudes && count > 0)
                        return RCV_E_BADPARAM;
                    // Before the first sweep the receiver shows its current state.
                    std::optional<SweptTrace> live;
                    if (!m_lastTrace)
                    {
                        if (!bIsFreq(m_state.dStartFreq) || !bIsFreq(m_state.dStopFreq))
                        {
                            count = 0;
                            return RCV_E_FAIL;
                        }
                        // Before the first sweep, or after a Preset, the trace is computed from
                        // the current state on every call.
                        live = TraceOf(m_state);
                    }
                    const std::vector<float>& levels =
                        m_lastTrace ? m_lastTrace->levels : live->levels;
                    // Example: room for 1000 with a 401-point trace returns 401; room for 100
                    // gives the first 100 points.
                    count = std::min(count, static_cast<unsigned int>(levels.size()));
                    std::copy_n(levels.begin(), count, amplitudes);
                    return RCV_S_OK;
                });
}

KSTATUS CZRSimulator::PositionMarker(double freq)
{
    return Call("PositionMarker", CString::Formatted("%.17g", freq),
                [&]
                {
                    if (!bIsFreq(freq))
                        return RCV_E_BADPARAM;
                    m_dMarkerFreq = freq;
                    // Placing the marker also switches it on.
                    m_bMarker = 1;
                    return RCV_S_OK;
                });
}

KSTATUS CZRSimulator::GetSignalAtMarker(__MIDL_IEMIReceiver_0001* signal)
{
    return Call("GetSignalAtMarker", "",
                [&]
                {
                    if (!signal)
                        return RCV_E_BADPARAM;
                    const __MIDL_IEMIReceiver_0004& s = m_state;
                    if (!bIsFreq(s.dStartFreq) || !bIsFreq(s.dStopFreq) || s.nNumTracePoints == 0)
                        return RCV_E_FAIL;
                    // The marker sits on the trace point nearest to where it
                    // was put (the centre of the span when it was not).
                    double target = m_dMarkerFreq != NOFREQ ? m_dMarkerFreq
                                                            : 0.5 * (s.dStartFreq + s.dStopFreq);
                    SweptTrace trace = TraceOf(s);
                    // The last swept trace is used only when it covers this span; otherwise the
                    // reading comes from a trace computed now, without max hold.
                    if (m_lastTrace && m_lastTrace->bSameSpan(trace))
                        trace = *m_lastTrace;
                    std::vector<double> freqs =
                        CEmissionModel::Frequencies(s.dStartFreq, s.dStopFreq, s.nNumTracePoints,
                                                    static_cast<INTERPOLATION>(s.eSweepStyle));
                    size_t best = 0;
                    // The strict less-than keeps the lower point when two points are equally near
                    // the target.
                    for (size_t i = 1; i < freqs.size(); ++i)
                        if (std::fabs(freqs[i] - target) < std::fabs(freqs[best] - target))
                            best = i;

                    signal->dFreq = freqs[best];
                    // Only the field of the state's detector carries a level; the other two hold
                    // NOVAL.
                    signal->fPeakAmp = signal->fQPAmp = signal->fAvgAmp = NOVAL;
                    switch (receiver_rules::DetectorOf(s.eDetector))
                    {
                    case SimDetector::QuasiPeak:
                        signal->fQPAmp = trace.levels[best];
                        break;
                    case SimDetector::Average:
                        signal->fAvgAmp = trace.levels[best];
                        break;
                    case SimDetector::Peak:
                        signal->fPeakAmp = trace.levels[best];
                        break;
                    }
                    signal->dFreqUncertainty = receiver_rules::dFreqUncertainty(
                        s.dStartFreq, s.dStopFreq, s.fRBW, s.nNumTracePoints);
                    signal->fRBW = s.fRBW;
                    signal->fVBW = s.fVBW;
                    return RCV_S_OK;
                });
}

KSTATUS CZRSimulator::MeasureSignal(__MIDL_IEMIReceiver_0001* signal,
                                    const __MIDL_IEMIReceiver_0004* peakState,
                                    const __MIDL_IEMIReceiver_0004* quasiPeakState,
                                    const __MIDL_IEMIReceiver_0004* averageState)
{
    // Index i of states, fields and detectors belongs together: peak, quasi-peak, average.
    const __MIDL_IEMIReceiver_0004* states[3] = {peakState, quasiPeakState, averageState};
    double busySeconds = 0.0;
    // The reading goes to the caller only once its dwell is over.
    __MIDL_IEMIReceiver_0001 reading;
    std::uint64_t ends = 0;
    CString args = CString::Formatted("%.17g peak=%d qp=%d avg=%d", signal ? signal->dFreq : NOFREQ,
                                      peakState != nullptr, quasiPeakState != nullptr,
                                      averageState != nullptr);
    KSTATUS status = Call(
        "MeasureSignal", args,
        [&]
        {
            if (!signal || !bIsFreq(signal->dFreq) ||
                (!peakState && !quasiPeakState && !averageState))
                return RCV_E_BADPARAM;
            // The count of operation ends is read under m_mutex, and bDwell later compares against
            // it.
            ends = m_nOperationEnds;
            reading = *signal;
            // With frequency search the receiver first finds the strongest
            // emission within the signal's frequency uncertainty.
            double freq = reading.dFreq;
            bool search = false;
            // One state asking for frequency search is enough to move the frequency for all three
            // readings.
            for (const __MIDL_IEMIReceiver_0004* s : states)
                search = search || (s && s->bFreqSearch);
            // Without a positive uncertainty, or with no emitter in the window, the reading stays
            // at the given frequency.
            if (search && bHasUncertainty(reading.dFreqUncertainty))
                if (const SimulatedEmitter* e = m_emissions.pStrongestIn(
                        freq - reading.dFreqUncertainty, freq + reading.dFreqUncertainty))
                    freq = e->dFreq;

            float* fields[3] = {&reading.fPeakAmp, &reading.fQPAmp, &reading.fAvgAmp};
            const SimDetector detectors[3] = {SimDetector::Peak, SimDetector::QuasiPeak,
                                              SimDetector::Average};
            bool first = true;
            for (int i = 0; i < 3; ++i)
            {
                if (!states[i])
                {
                    *fields[i] = NOVAL;
                    continue;
                }
                __MIDL_IEMIReceiver_0004 resolved = *states[i];
                // A zero-width span at the measuring frequency makes the automatic settings, such
                // as the RBW, those of that frequency.
                resolved.dStartFreq = resolved.dStopFreq = freq;
                receiver_rules::Resolve(resolved, m_emissions);
                *fields[i] = static_cast<float>(
                    m_emissions.dLevelAt(freq, resolved.fRBW, detectors[i]) + dCorrectionAt(freq));
                if (first)
                {
                    // The RBW and VBW reported are those of the first detector measured, in peak,
                    // quasi-peak, average order.
                    reading.fRBW = resolved.fRBW;
                    reading.fVBW = resolved.fVBW;
                    first = false;
                }
                // Each detector adds its dwell time, or MIN_SWEEP_TIME without one: peak and
                // average without dwell take 0.02 simulated seconds.
                busySeconds += resolved.fDwellTime > 0.0f ? resolved.fDwellTime
                                                          : receiver_rules::MIN_SWEEP_TIME;
            }
            reading.dFreq = freq;
            return RCV_S_OK;
        });
    // A refused or injected failure returns before any dwell, and *signal is left as it was.
    if (status != RCV_S_OK)
        return status;
    // The measurement takes its dwell times; the receiver is not locked
    // meanwhile, so that an abort can end them.
    if (!bDwell(busySeconds, ends))
        return RCV_E_FAIL;
    *signal = reading;
    return status;
}

// ISimulatorControl

bool CZRSimulator::SetFailure(std::string_view operation, KSTATUS status)
{
    return m_calls.SetFailure(operation, status);
}

KSTATUS CZRSimulator::GetStateCount(std::uint64_t& count)
{
    // The atomic count is read without Call, so this query itself is neither counted, recorded nor
    // failable.
    count = m_nStateChanges.load();
    return ASSET_S_OK;
}

bool CZRSimulator::SetSettingsChangeAfter(std::string_view operation, unsigned int calls)
{
    return m_calls.SetSettingsChangeAfter(operation, calls);
}

bool CZRSimulator::SetLostCompletion(std::string_view operation)
{
    return m_calls.SetLostCompletion(operation);
}

void CZRSimulator::ClearFaults()
{
    m_calls.ClearFaults();
}

void CZRSimulator::SetRecording(bool on)
{
    m_calls.SetRecording(on);
}

std::vector<SimulatorCall> CZRSimulator::GetRecordedCalls() const
{
    return m_calls.Calls();
}

void CZRSimulator::ClearRecordedCalls()
{
    m_calls.ClearCalls();
}
