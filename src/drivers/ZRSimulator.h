#pragma once
// CZRSimulator: the simulated EMI receiver, a driver object as the asset
// server makes it from the "ZR-Simulator" plug-in. It implements IKorbel and
// the receiver role IEMIReceiver against a deterministic spectrum (CEmissionModel:
// noise floor plus the configured emitters), and ISimulatorControl for tests.
//
// Instrument state: the current state record (automatic settings resolved by
// the receiver rules), the one kept by SaveState, the marker, the switches
// (correction, max hold, event logging), two amplitude correction sets, the
// limit lines by index, and the trace of the last completed sweep. A new
// object starts preset; Initialize brings a client's session up and leaves
// the settings as they are, as an instrument's remote session does; Preset
// presets them (state, preamplifier, max hold, marker, correction, the kept
// state and the last trace).
//
// Asynchronous calls (Initialize, Setup, Preset, Sweep) check and take their
// settings at once, return, and complete on the simulator's own thread
// (CCompletionThread) after their simulated duration times the configured
// time scale: a sweep takes the trace of the state it was started with, and
// every advised sink then gets AEvent with the callback id and the caller's
// cookie. Abort and Cleanup drop completions not yet sent.
//
// MeasureSignal takes its dwell times before it returns, without holding the
// receiver locked; Abort and Cleanup end a measurement that is taking them:
// it answers RCV_E_FAIL and leaves the caller's signal record as it was.
//
// Locking: one mutex guards the instrument state and the sinks; every
// operation may be called from any thread. Sinks are called without the lock.
// The completion thread is joined when the object is destroyed.

#include "drivers/CallControl.h"
#include "drivers/CompletionThread.h"
#include "drivers/EmissionModel.h"
#include "drivers/SimulatorConfig.h"
#include "korbelhost/EMIReceiver.h"
#include "korbelhost/Korbel.h"
#include "korbelhost/KorbelObject.h"
#include "korbelhost/SinkList.h"
#include "korbelhost/StateCount.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class CZRSimulator final : public IKorbelObject,
                           public IKorbel,
                           public IEMIReceiver,
                           public IStateCount,
                           public ISimulatorControl
{
public:
    explicit CZRSimulator(const CSimulatorConfig& config);
    ~CZRSimulator() override;
    CZRSimulator(const CZRSimulator&) = delete;
    CZRSimulator& operator=(const CZRSimulator&) = delete;

    // IKorbelObject
    void* QueryInterface(std::string_view iid) override;
    KSTATUS Advise(std::shared_ptr<IKorbelEvent> sink, long& cookie) override;
    KSTATUS Unadvise(long cookie) override;

    // IKorbel
    KSTATUS GetProperty1(std::int16_t& value) override;
    KSTATUS GetProperty2(std::int16_t& value) override;
    KSTATUS SystemControl(const CString& assetName) override;
    KSTATUS SetProperty1(long value) override;
    KSTATUS Initialize(long cookie) override;
    KSTATUS Cleanup(long cookie) override;
    KSTATUS Ping(long cookie) override;
    KSTATUS GetString1(CString& value) override;
    KSTATUS GetString2(CString& value) override;
    KSTATUS GetSerialNumber(CString& serialNumber) override;
    KSTATUS Abort() override;

    // IEMIReceiver
    KSTATUS LogEventMsg(int on) override;
    KSTATUS SetCorrection(int on) override;
    KSTATUS SetMarker(int on) override;
    KSTATUS GetCapabilities(__MIDL_IEMIReceiver_0003* capabilities) override;
    KSTATUS VerifyHardwareModel() override;
    KSTATUS Setup(long cookie) override;
    KSTATUS Preset(long cookie) override;
    KSTATUS GetAvailAmpCorrectionPoints(int& count) override;
    KSTATUS SendAmpCorrection(const FREQAMP* points, unsigned int count, INTERPOLATION freqScale,
                              AMPUNITS units, __MIDL_IEMIReceiver_0002 correctionSet) override;
    KSTATUS ClearAmpCorrection() override;
    KSTATUS SendLimitLine(const FREQAMPSEGMENT* segments, int count, int margin,
                          INTERPOLATION freqScale, INTERPOLATION ampScale, int limitIndex) override;
    KSTATUS SetUsePreamp(int on) override;
    KSTATUS SetMaxHold(int on) override;
    KSTATUS RestoreState() override;
    KSTATUS SaveState() override;
    KSTATUS SetState(const __MIDL_IEMIReceiver_0004* state, int flag) override;
    KSTATUS GetState(__MIDL_IEMIReceiver_0004* state) override;
    KSTATUS GetFreqUncertainty(double start, double stop, float rbw, double& uncertainty) override;
    KSTATUS GetSpanUncertainty(double span, double freq, double& uncertainty) override;
    KSTATUS ValidateState(__MIDL_IEMIReceiver_0004* state,
                          __MIDL_IEMIReceiver_0005* parameter) override;
    KSTATUS IncrementParameter(__MIDL_IEMIReceiver_0004* state,
                               __MIDL_IEMIReceiver_0005 parameter) override;
    KSTATUS DecrementParameter(__MIDL_IEMIReceiver_0004* state,
                               __MIDL_IEMIReceiver_0005 parameter) override;
    KSTATUS SetDemod(DEMOD demod, float dwellTime) override;
    KSTATUS SetContinuousSweep(int on) override;
    KSTATUS Tune(double start, double stop) override;
    KSTATUS Sweep(long cookie) override;
    KSTATUS GetTrace(float* amplitudes, unsigned int& count) override;
    KSTATUS PositionMarker(double freq) override;
    KSTATUS GetSignalAtMarker(__MIDL_IEMIReceiver_0001* signal) override;
    KSTATUS MeasureSignal(__MIDL_IEMIReceiver_0001* signal,
                          const __MIDL_IEMIReceiver_0004* peakState,
                          const __MIDL_IEMIReceiver_0004* quasiPeakState,
                          const __MIDL_IEMIReceiver_0004* averageState) override;
    KSTATUS GetFrequencyRange(const CString& input, double& start, double& stop) override;
    KSTATUS ReceiverInputFromFreq(double start, double stop, CString& input) override;

    // IStateCount
    KSTATUS GetStateCount(std::uint64_t& count) override;

    // ISimulatorControl
    bool SetFailure(std::string_view operation, KSTATUS status) override;
    bool SetLostCompletion(std::string_view operation) override;
    bool SetSettingsChangeAfter(std::string_view operation, unsigned int calls) override;
    void ClearFaults() override;
    void SetRecording(bool on) override;
    std::vector<SimulatorCall> GetRecordedCalls() const override;
    void ClearRecordedCalls() override;

private:
    // A trace with the settings it was swept with.
    struct SweptTrace
    {
        double dStart = 0.0;
        double dStop = 0.0;
        std::int32_t eSweepStyle = 0;
        std::vector<float> levels;

        bool bSameSpan(const SweptTrace& other) const
        {
            return dStart == other.dStart && dStop == other.dStop &&
                   eSweepStyle == other.eSweepStyle && levels.size() == other.levels.size();
        }
    };
    struct CorrectionSet
    {
        INTERPOLATION scale = INTERPOLATION_LINEAR;
        std::vector<FREQAMP> points; // by frequency
    };
    struct LimitLine
    {
        std::vector<FREQAMPSEGMENT> segments;
        int margin = 0;
        INTERPOLATION freqScale = INTERPOLATION_NOT_SET;
        INTERPOLATION ampScale = INTERPOLATION_NOT_SET;
    };

    // Runs body under the state lock unless a failure is injected, then the
    // completion-queue changes the body asked for, and records the call.
    // Calls run one at a time.
    template <class Body> KSTATUS Call(const char* operation, const CString& arguments, Body body);
    // Queues the completion of an asynchronous operation: after seconds,
    // effect runs under the lock and the sinks get the callback (unless the
    // operation's completion is to be lost). Called by a call's body: the
    // completion is queued when the body has let the state lock go.
    void PostCompletion(const char* operation, double seconds, long callbackId, long cookie,
                        std::function<void()> effect);
    std::chrono::nanoseconds Scaled(double seconds) const;

    __MIDL_IEMIReceiver_0004 PresetState() const;
    // The trace a sweep of state gives now (with the correction when on).
    SweptTrace TraceOf(const __MIDL_IEMIReceiver_0004& state) const;
    // The correction in dB at a frequency (0 when off or not covered).
    double dCorrectionAt(double freq) const;
    void TakeSweep(SweptTrace trace);
    KSTATUS StepParameter(const char* operation, __MIDL_IEMIReceiver_0004* state,
                          __MIDL_IEMIReceiver_0005 parameter, int direction);
    KSTATUS SetSwitch(const char* operation, int on, std::int32_t& flag);
    // Ends the operations in progress (under the state lock): completions not
    // yet sent are dropped once the lock is let go, and a measurement's dwell
    // ends.
    void EndOperations();
    // Waits up to the scaled seconds of a measurement's dwell; false when the
    // operations were ended meanwhile (the count of ends moved from ends).
    bool bDwell(double seconds, std::uint64_t ends);

    const CSimulatorConfig m_config;
    const CEmissionModel m_emissions;
    CCallControl m_calls;

    std::mutex m_callMutex; // one call at a time; guards m_queueChanges
    // The calls that changed the settings so far (IStateCount).
    std::atomic<std::uint64_t> m_nStateChanges{0};
    std::vector<std::function<void()>> m_queueChanges;
    mutable std::mutex m_mutex;
    CString m_sAssetName;
    __MIDL_IEMIReceiver_0004 m_state;
    std::optional<__MIDL_IEMIReceiver_0004> m_savedState;
    std::optional<SweptTrace> m_lastTrace;
    double m_dMarkerFreq;
    std::int32_t m_bMarker = 0;
    std::int32_t m_bCorrection = 0;
    std::int32_t m_bMaxHold = 0;
    std::int32_t m_bLogEvents = 0;
    CorrectionSet m_corrections[2];
    std::map<int, LimitLine> m_limitLines;
    CSinkList<IKorbelEvent> m_sinks;
    // How often the operations in progress were ended; a dwell waits on the
    // condition for a change of it.
    std::uint64_t m_nOperationEnds = 0;
    std::condition_variable m_operationEnded;

    // Last, so that it is destroyed (and joined) first, while the state its
    // tasks use still exists.
    CCompletionThread m_completions;
};
