#pragma once
// CKorbelObjectProxy: a pooled driver object of the asset server program,
// reached over the session bus (Korbel1.xml, EMIReceiver1.xml) behind the
// same interfaces as a driver object in the process: IKorbelObject, IKorbel
// and, when the server said the object is a receiver, IEMIReceiver; besides
// them the control the server keeps for the programs sharing the object
// (IKorbelControl) and its count of changed settings (IStateCount).
//
// Every call goes to the server instance of the link it was made through
// and answers the driver's status; a call that cannot reach the server
// answers AS_E_NOSERVER. Receiver calls carry the interface's long
// time-outs. SystemControl, whose answer its callers ignore, is sent without
// waiting for the server: it answers ASSET_S_OK once sent (AS_E_NOSERVER when
// it cannot be), and the server runs it before this client's next call. Out values the driver
// leaves unwritten keep what the caller had; GetTrace writes at most the room the caller gave.
//
// An older server: one that does not know the control and the count (left
// running by an older program) answers their methods with the bus's
// unknown method error. The call that meets it answers ASSET_E_FAIL, and
// from then on the object answers neither IKorbelControl nor IStateCount,
// as a driver object in the process without them: a caller that asks again
// finds none, and everything else works as before. Such a server is not
// taken for gone. One of an earlier build, which knows the control and the
// count but not the watch, answers WatchSettings so: it answers ASSET_E_FAIL
// from then on, and the control and the count stay.
//
// Events: Advise advises at the server and keeps the sink here under the
// cookie the server gave; the link hands this object the AEvent signals of
// its path from that server only, and a sink gets only the events that carry
// its own cookie, on the link's loop thread. After Unadvise (or the
// destructor) returns, the sink gets no further event. When the link finds
// the server gone, every advised sink is told (IKorbelEvent::ServerLost with
// AS_E_NOSERVER), and every later call answers AS_E_NOSERVER at once. A call
// that fails on the bus has the link confirm whether its server is still
// there, so the sinks are told before that call returns when it is not.
//
// Ownership: shared, like any driver object; it holds its link (and so the
// server). Locking: one mutex over the sinks, held while an event is handed
// to a sink, never across a bus call. Any thread may call, except the
// link's loop thread.

#include "korbelhost/EMIReceiver.h"
#include "korbelhost/Korbel.h"
#include "korbelhost/KorbelControl.h"
#include "korbelhost/KorbelObject.h"
#include "korbelhost/ServerEnd.h"
#include "korbelhost/StateCount.h"
#include "korbelhost/bus/KorbelHostLink.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CKorbelObjectProxy final : public IKorbelObject,
                                 public IKorbel,
                                 public IEMIReceiver,
                                 public IKorbelControl,
                                 public IStateCount,
                                 public IServerEnd
{
public:
    // The object at path on the link's server, implementing the interfaces
    // named ("IKorbel", "IEMIReceiver").
    CKorbelObjectProxy(std::shared_ptr<CKorbelHostLink> link, std::string path,
                       const std::vector<std::string>& interfaces);
    ~CKorbelObjectProxy() override;
    CKorbelObjectProxy(const CKorbelObjectProxy&) = delete;
    CKorbelObjectProxy& operator=(const CKorbelObjectProxy&) = delete;

    const std::string& Path() const { return m_sPath; }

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

    // IKorbelControl
    KSTATUS TakeControl(const CString& holder) override;
    KSTATUS SendTakeControl(const CString& holder) override;
    KSTATUS GiveControl() override;
    KSTATUS GetController(CString& holder) override;
    KSTATUS WatchSettings() override;

    // IStateCount
    KSTATUS GetStateCount(std::uint64_t& count) override;

    // IServerEnd
    long lWatchEnd(std::function<void()> onEnd) override;
    void UnwatchEnd(long watch) override;

private:
    class DriverProxy;

    void Deliver(std::int64_t callbackId, const std::string& text1, const std::string& text2,
                 std::int64_t cookie);
    // Tells every advised sink that the server has gone.
    void ServerLost();
    // Runs a call; a bus that fails it means the server cannot be reached.
    template <class Call> KSTATUS OverTheBus(Call call);
    // Runs a call of the control or the count; a server that does not know
    // it has neither (see the class comment). lacking: what the object then
    // answers no more.
    template <class Call> KSTATUS OnControl(Call call, std::atomic<bool>& lacking);
    template <class Call> KSTATUS OnControl(Call call) { return OnControl(call, m_bNoControl); }
    // A receiver operation on a state record, which it may rewrite.
    template <class Call> KSTATUS OnState(__MIDL_IEMIReceiver_0004* state, Call call);

    const std::shared_ptr<CKorbelHostLink> m_link;
    const std::string m_sPath;
    bool m_bKorbel = false;
    bool m_bReceiver = false;
    // The server knows neither the control nor the count.
    std::atomic<bool> m_bNoControl{false};
    // The server cannot watch the data calls (WatchSettings).
    std::atomic<bool> m_bNoWatch{false};
    std::unique_ptr<DriverProxy> m_bus;
    std::mutex m_sinkMutex;
    std::map<long, std::shared_ptr<IKorbelEvent>> m_sinks;
    // The watches of the server's end, by number; whether the link found the
    // server gone (both under m_sinkMutex).
    std::map<long, std::function<void()>> m_endWatches;
    long m_lLastWatch = 0;
    bool m_bLost = false;
};
