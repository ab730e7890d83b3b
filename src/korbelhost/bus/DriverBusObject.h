#pragma once
// CDriverBusObject: one pooled driver object of the asset server, exported
// on the bus at a path of its own with com.vosbeck.Korbel1 and, when the
// object is a receiver, com.vosbeck.EMIReceiver1. Calls go to the driver's
// IKorbel and IEMIReceiver; statuses come back as they are, and a record
// from the bus that does not read is RCV_E_BADPARAM without a call. When the
// object is no receiver, the receiver interface answers ASSET_E_FAIL.
//
// Holders: only a client that holds a use of the object (the service counts
// the uses and tells this object who holds one) is answered; any other
// caller gets AS_E_NOTHELD at once and nothing reaches the driver, so no
// program can abort, preset or retune a receiver another one uses.
//
// Control: a holder may take the control of the object (counted takes; see
// Korbel1.xml). The object is the instrument's (the pool keeps one per
// instrument), so the control and the count are the instrument's too,
// whatever asset name its holders took it under. While one holder has it,
// another holder's call that changes the instrument or starts or ends an
// operation is answered AS_E_INUSE at once and reaches nothing; what only
// reads the instrument's identity is answered. The control goes with the
// holder's last use (DropHolder). GetStateCount is the driver's own count
// of changed settings when it keeps one (IStateCount); otherwise every call
// that changes the instrument's settings counts here once it has run,
// whoever made it. Once the holder asked for it (WatchSettings), its data
// calls are answered only with data of its own set-up (CSettingsWatch), until
// the control ends: when the count grew otherwise since its set-up, they are
// answered AS_E_STATECHANGED and hand out no data, so that the holder needs
// no reading of the count of its own. A holder that did not ask (a dialog's
// call outside a run) gets its data as anyone else.
//
// Call threads: each holder's calls run in the order they came on a call
// queue of its own (CCallQueue over the service's call threads), never on
// the event-loop thread, so that one client's long call (a measurement that
// takes its dwell) holds neither the loop nor another client's calls. Abort
// alone runs at once on a call thread of its own, so that it ends the
// holder's call in progress instead of waiting behind it. The service hands
// each holder its queue (kept by the service while the client is on the
// bus, so that a driver taken again and again keeps one runner thread); the
// object lets it go when the holder lets go of its last use, and calls
// already queued still run, on a driver object they keep alive.
//
// Events: Advise advises a sink of the server's on the driver for the
// calling holder; the driver's events that carry its cookie go to that
// client alone through the event forwarder. The cookie is the caller's: only
// it may unadvise it, and a holder that lets go of its last use, or leaves
// the bus, loses its cookies. The destructor tells the forwarder to let go
// of what it keeps for the path.
//
// Threads: the methods (up to the queueing), the holder changes and the
// destructor run on the connection's event-loop thread. The queued calls
// run on call threads; they touch only the driver and the reply. The sinks
// run on the driver's threads and only queue.

#include "korbelhost/EMIReceiver.h"
#include "korbelhost/Korbel.h"
#include "korbelhost/KorbelObject.h"
#include "korbelhost/StateCount.h"
#include "korbelhost/bus/DriverEventForwarder.h"
#include "korbelhost/bus/KorbelHostBus.h"
#include "korbelhost/bus/SettingsWatch.h"
#include "korbelhost_bus/EMIReceiver1Adaptor.h"
#include "korbelhost_bus/Korbel1Adaptor.h"
#include "platform/bus/CallQueue.h"
#include "platform/bus/CallThreads.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <sdbus-c++/sdbus-c++.h>
#include <set>
#include <string>
#include <vector>

class CDriverBusObject : public sdbus::AdaptorInterfaces<com::vosbeck::Korbel1_adaptor,
                                                         com::vosbeck::EMIReceiver1_adaptor>
{
public:
    // calls: the threads the holders' queues run on; it outlives the object.
    CDriverBusObject(sdbus::IConnection& connection, std::string path,
                     std::shared_ptr<IKorbelObject> object, CDriverEventForwarder& forwarder,
                     CCallThreads& calls);
    ~CDriverBusObject();
    CDriverBusObject(const CDriverBusObject&) = delete;
    CDriverBusObject& operator=(const CDriverBusObject&) = delete;

    const std::string& Path() const { return m_sPath; }
    // The interfaces the object implements ("IKorbel", "IEMIReceiver").
    std::vector<std::string> Interfaces() const;
    // The uses clients hold (kept by the service).
    int& Uses() { return m_nUses; }

    // The client holds a use of the object from now on; its calls run on
    // the queue given (the one it already has when it holds a use).
    void AddHolder(const std::string& client, std::shared_ptr<CCallQueue> queue);
    // The client holds no use any more (it let go of its last, or left the
    // bus): its cookies are unadvised and its call queue let go.
    void DropHolder(const std::string& client);
    // Whether a client other than this one has the control.
    bool bControlledByAnother(const std::string& client) const
    {
        return !m_sController.empty() && m_sController != client;
    }

    // What a call reaches: the driver's interfaces, or none (the call then
    // answers the refusal).
    struct Driver
    {
        std::shared_ptr<IKorbelObject> object;
        IKorbel* korbel = nullptr;
        IEMIReceiver* receiver = nullptr;
        // The driver's own count of changed settings, when it keeps one.
        IStateCount* stateCount = nullptr;
        KSTATUS refusal = ASSET_E_FAIL;
        // The calls that changed the instrument's settings so far.
        mutable std::atomic<std::uint64_t> stateChanges{0};
        // What the control's holder expects of the count.
        mutable CSettingsWatch watch;
    };
    // What a call does to the instrument: only reads its identity (answered
    // whoever has the control), changes its settings (refused to others
    // while one holder has the control, and counted), takes part in an
    // operation (refused likewise, not counted), or does so and gives data
    // of the settings (refused likewise; for the holder checked against its
    // set-up before it runs, and also when it returns unless its data come
    // later, as a sweep's do with its trace).
    enum class Access
    {
        READS,
        CHANGES,
        OPERATES,
        STARTS_DATA,
        TAKES_DATA,
    };

private:
    class Sink;
    using BusState = korbelhost_bus::BusState;
    using BusSignal = korbelhost_bus::BusSignal;
    using BusCapabilities = korbelhost_bus::BusCapabilities;
    template <class... Values> using Result = sdbus::Result<Values...>;

    std::string Caller() const;
    // Answers the call for a holder on its queue, or with AS_E_NOTHELD at
    // once for anyone else. call(const Driver&) gives the reply's values (one
    // value or a tuple); it must own everything it uses.
    // access says whether another holder's control refuses the call
    // (AS_E_INUSE) and whether it counts as a change of the settings.
    template <Access access = Access::OPERATES, class... Values, class Call>
    void Queue(Result<Values...>&& result, Call call);
    // Runs a queued call and answers it. watched: the caller when it had the
    // control as the call came (empty otherwise), whose changes and data
    // the settings watch follows.
    template <Access access, class... Values, class Call>
    static void Run(Result<Values...>& answer, Call& call, const Driver& driver,
                    const std::string& watched);
    // The instrument's count of changed settings (as GetStateCount answers);
    // none when the driver cannot tell it.
    static std::optional<std::uint64_t> CountOf(const Driver& driver);
    // The status a call of that access gets from the client before it is
    // queued; ASSET_S_OK when it may go on.
    KSTATUS Admitted(const std::string& client, Access access) const;
    // As Queue, but on a call thread of its own at once, beside the holder's
    // queued calls (Abort, which ends the call in progress).
    template <class... Values, class Call> void AtOnce(Result<Values...>&& result, Call call);
    // Answers the call's values for a call that did not run: as the driver
    // with that refusal.
    template <class... Values, class Call>
    static void Refuse(Result<Values...>& result, Call& call, KSTATUS refusal);

    // com.vosbeck.Korbel1
    void GetProperty1(Result<uint32_t, int16_t>&& result, int16_t value) override;
    void GetProperty2(Result<uint32_t, int16_t>&& result, int16_t value) override;
    void SystemControl(Result<uint32_t>&& result, std::string assetName) override;
    void SetProperty1(Result<uint32_t>&& result, int64_t value) override;
    void Initialize(Result<uint32_t>&& result, int64_t cookie) override;
    void Cleanup(Result<uint32_t>&& result, int64_t cookie) override;
    void Ping(Result<uint32_t>&& result, int64_t cookie) override;
    void GetString1(Result<uint32_t, std::string>&& result, std::string value) override;
    void GetString2(Result<uint32_t, std::string>&& result, std::string value) override;
    void GetSerialNumber(Result<uint32_t, std::string>&& result, std::string serialNumber) override;
    void Abort(Result<uint32_t>&& result) override;
    std::tuple<uint32_t, int64_t> Advise() override;
    uint32_t Unadvise(const int64_t& cookie) override;
    uint32_t TakeControl(const std::string& holder) override;
    uint32_t GiveControl() override;
    uint32_t WatchSettings() override;
    std::tuple<uint32_t, std::string> GetController() override;
    std::tuple<uint32_t, uint64_t> GetStateCount() override;

    // com.vosbeck.EMIReceiver1
    void LogEventMsg(Result<uint32_t>&& result, int32_t on) override;
    void SetCorrection(Result<uint32_t>&& result, int32_t on) override;
    void SetMarker(Result<uint32_t>&& result, int32_t on) override;
    void GetCapabilities(Result<uint32_t, BusCapabilities>&& result, BusCapabilities in) override;
    void VerifyHardwareModel(Result<uint32_t>&& result) override;
    void Setup(Result<uint32_t>&& result, int64_t cookie) override;
    void Preset(Result<uint32_t>&& result, int64_t cookie) override;
    void GetAvailAmpCorrectionPoints(Result<uint32_t, int32_t>&& result, int32_t count) override;
    void SendAmpCorrection(Result<uint32_t>&& result,
                           std::vector<sdbus::Struct<double, double>> points, int32_t freqScale,
                           int32_t units, int32_t correctionSet) override;
    void ClearAmpCorrection(Result<uint32_t>&& result) override;
    void SendLimitLine(Result<uint32_t>&& result,
                       std::vector<sdbus::Struct<double, double, double, double>> segments,
                       int32_t margin, int32_t freqScale, int32_t ampScale,
                       int32_t limitIndex) override;
    void SetUsePreamp(Result<uint32_t>&& result, int32_t on) override;
    void SetMaxHold(Result<uint32_t>&& result, int32_t on) override;
    void RestoreState(Result<uint32_t>&& result) override;
    void SaveState(Result<uint32_t>&& result) override;
    void SetState(Result<uint32_t>&& result, BusState state, int32_t flag) override;
    void GetState(Result<uint32_t, BusState>&& result, BusState state) override;
    void GetFreqUncertainty(Result<uint32_t, double>&& result, double start, double stop,
                            double rbw, double uncertainty) override;
    void GetSpanUncertainty(Result<uint32_t, double>&& result, double span, double freq,
                            double uncertainty) override;
    void ValidateState(Result<uint32_t, BusState, int32_t>&& result, BusState state,
                       int32_t parameter) override;
    void IncrementParameter(Result<uint32_t, BusState>&& result, BusState state,
                            int32_t parameter) override;
    void DecrementParameter(Result<uint32_t, BusState>&& result, BusState state,
                            int32_t parameter) override;
    void SetDemod(Result<uint32_t>&& result, int32_t demod, double dwellTime) override;
    void SetContinuousSweep(Result<uint32_t>&& result, int32_t on) override;
    void Tune(Result<uint32_t>&& result, double start, double stop) override;
    void Sweep(Result<uint32_t>&& result, int64_t cookie) override;
    void GetTrace(Result<uint32_t, std::vector<double>>&& result, uint32_t room) override;
    void PositionMarker(Result<uint32_t>&& result, double freq) override;
    void GetSignalAtMarker(Result<uint32_t, BusSignal>&& result, BusSignal signal) override;
    void MeasureSignal(Result<uint32_t, BusSignal>&& result, BusSignal signal,
                       std::vector<BusState> peakState, std::vector<BusState> quasiPeakState,
                       std::vector<BusState> averageState) override;
    void GetFrequencyRange(Result<uint32_t, double, double>&& result, std::string input,
                           double start, double stop) override;
    void ReceiverInputFromFreq(Result<uint32_t, std::string>&& result, double start, double stop,
                               std::string input) override;

    struct Advised
    {
        std::string client;
        std::shared_ptr<Sink> sink;
    };

    const std::string m_sPath;
    const std::shared_ptr<const Driver> m_driver;
    CDriverEventForwarder& m_forwarder;
    CCallThreads& m_calls;
    std::map<long, Advised> m_advised;
    std::set<std::string> m_holders;
    std::map<std::string, std::shared_ptr<CCallQueue>> m_queues;
    int m_nUses = 0;
    // The client that has the control (empty: none), the name it gave and
    // how often it took it.
    std::string m_sController;
    std::string m_sControllerName;
    int m_nControlTakes = 0;
    // The controller asked for the watch of its data calls (WatchSettings)
    // since it took the control; it ends with the control.
    bool m_bWatching = false;
};
