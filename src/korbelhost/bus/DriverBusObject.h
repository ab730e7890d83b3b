#pragma once
// CDriverBusObject: one pooled driver object of the asset server, exported
// on the bus at a path of its own with com.vosbeck.Korbel1 and, when the
// object is a receiver, com.vosbeck.EMIReceiver1. Calls go straight to the
// driver's IKorbel and IEMIReceiver; statuses come back as they are, and a
// record from the bus that does not read is RCV_E_BADPARAM without a call.
// When the object is no receiver, the receiver interface answers
// ASSET_E_FAIL.
//
// Events: Advise advises a sink of the server's on the driver for the
// calling client; the driver's events that carry its cookie go to that
// client alone through the event forwarder. The cookie is the caller's: only
// it may unadvise it, and DropClient unadvises every cookie of a client that
// left.
//
// Uses: the number of uses of the pooled object that clients hold through
// this export; the service unexports the object when it falls to zero.
//
// Threads: the methods, DropClient and the destructor run on the
// connection's event-loop thread (the destructor unadvises what is left).
// The sinks run on the driver's threads and only queue.

#include "korbelhost/EMIReceiver.h"
#include "korbelhost/Korbel.h"
#include "korbelhost/KorbelObject.h"
#include "korbelhost/bus/DriverEventForwarder.h"
#include "korbelhost/bus/KorbelHostBus.h"
#include "korbelhost_bus/EMIReceiver1Adaptor.h"
#include "korbelhost_bus/Korbel1Adaptor.h"

#include <map>
#include <memory>
#include <sdbus-c++/sdbus-c++.h>
#include <string>
#include <vector>

class CDriverBusObject : public sdbus::AdaptorInterfaces<com::vosbeck::Korbel1_adaptor,
                                                         com::vosbeck::EMIReceiver1_adaptor>
{
public:
    CDriverBusObject(sdbus::IConnection& connection, std::string path,
                     std::shared_ptr<IKorbelObject> object, CDriverEventForwarder& forwarder);
    ~CDriverBusObject();
    CDriverBusObject(const CDriverBusObject&) = delete;
    CDriverBusObject& operator=(const CDriverBusObject&) = delete;

    const std::string& Path() const { return m_sPath; }
    const IKorbelObject* Object() const { return m_pObject.get(); }
    // The interfaces the object implements ("IKorbel", "IEMIReceiver").
    std::vector<std::string> Interfaces() const;
    // The uses clients hold (kept by the service).
    int& Uses() { return m_nUses; }

    // Unadvises every cookie of a client that left the bus.
    void DropClient(const std::string& client);

private:
    class Sink;
    using BusState = korbelhost_bus::BusState;
    using BusSignal = korbelhost_bus::BusSignal;
    using BusCapabilities = korbelhost_bus::BusCapabilities;

    std::string Caller() const;
    // The receiver, or null (its calls then answer ASSET_E_FAIL).
    IEMIReceiver* Receiver() const { return m_pReceiver; }

    // com.vosbeck.Korbel1
    std::tuple<uint32_t, int16_t> GetProperty1(const int16_t& value) override;
    std::tuple<uint32_t, int16_t> GetProperty2(const int16_t& value) override;
    uint32_t SystemControl(const std::string& assetName) override;
    uint32_t SetProperty1(const int64_t& value) override;
    uint32_t Initialize(const int64_t& cookie) override;
    uint32_t Cleanup(const int64_t& cookie) override;
    uint32_t Ping(const int64_t& cookie) override;
    std::tuple<uint32_t, std::string> GetString1(const std::string& value) override;
    std::tuple<uint32_t, std::string> GetString2(const std::string& value) override;
    std::tuple<uint32_t, std::string> GetSerialNumber(const std::string& serialNumber) override;
    uint32_t Abort() override;
    std::tuple<uint32_t, int64_t> Advise() override;
    uint32_t Unadvise(const int64_t& cookie) override;

    // com.vosbeck.EMIReceiver1
    uint32_t LogEventMsg(const int32_t& on) override;
    uint32_t SetCorrection(const int32_t& on) override;
    uint32_t SetMarker(const int32_t& on) override;
    std::tuple<uint32_t, BusCapabilities> GetCapabilities(const BusCapabilities& in) override;
    uint32_t VerifyHardwareModel() override;
    uint32_t Setup(const int64_t& cookie) override;
    uint32_t Preset(const int64_t& cookie) override;
    std::tuple<uint32_t, int32_t> GetAvailAmpCorrectionPoints(const int32_t& count) override;
    uint32_t SendAmpCorrection(const std::vector<sdbus::Struct<double, double>>& points,
                               const int32_t& freqScale, const int32_t& units,
                               const int32_t& correctionSet) override;
    uint32_t ClearAmpCorrection() override;
    uint32_t
    SendLimitLine(const std::vector<sdbus::Struct<double, double, double, double>>& segments,
                  const int32_t& margin, const int32_t& freqScale, const int32_t& ampScale,
                  const int32_t& limitIndex) override;
    uint32_t SetUsePreamp(const int32_t& on) override;
    uint32_t SetMaxHold(const int32_t& on) override;
    uint32_t RestoreState() override;
    uint32_t SaveState() override;
    uint32_t SetState(const BusState& state, const int32_t& flag) override;
    std::tuple<uint32_t, BusState> GetState(const BusState& state) override;
    std::tuple<uint32_t, double> GetFreqUncertainty(const double& start, const double& stop,
                                                    const double& rbw,
                                                    const double& uncertainty) override;
    std::tuple<uint32_t, double> GetSpanUncertainty(const double& span, const double& freq,
                                                    const double& uncertainty) override;
    std::tuple<uint32_t, BusState, int32_t> ValidateState(const BusState& state,
                                                          const int32_t& parameter) override;
    std::tuple<uint32_t, BusState> IncrementParameter(const BusState& state,
                                                      const int32_t& parameter) override;
    std::tuple<uint32_t, BusState> DecrementParameter(const BusState& state,
                                                      const int32_t& parameter) override;
    uint32_t SetDemod(const int32_t& demod, const double& dwellTime) override;
    uint32_t SetContinuousSweep(const int32_t& on) override;
    uint32_t Tune(const double& start, const double& stop) override;
    uint32_t Sweep(const int64_t& cookie) override;
    std::tuple<uint32_t, std::vector<double>> GetTrace(const uint32_t& room) override;
    uint32_t PositionMarker(const double& freq) override;
    std::tuple<uint32_t, BusSignal> GetSignalAtMarker(const BusSignal& signal) override;
    std::tuple<uint32_t, BusSignal>
    MeasureSignal(const BusSignal& signal, const std::vector<BusState>& peakState,
                  const std::vector<BusState>& quasiPeakState,
                  const std::vector<BusState>& averageState) override;
    std::tuple<uint32_t, double, double>
    GetFrequencyRange(const std::string& input, const double& start, const double& stop) override;
    std::tuple<uint32_t, std::string> ReceiverInputFromFreq(const double& start, const double& stop,
                                                            const std::string& input) override;

    // Runs a receiver operation on a state record read from the bus, and
    // returns it as the driver left it.
    template <class Operation>
    std::tuple<uint32_t, BusState> OnState(const BusState& state, Operation operation);

    struct Advised
    {
        std::string client;
        std::shared_ptr<Sink> sink;
    };

    const std::string m_sPath;
    const std::shared_ptr<IKorbelObject> m_pObject;
    IKorbel* const m_pKorbel;
    IEMIReceiver* const m_pReceiver;
    CDriverEventForwarder& m_forwarder;
    std::map<long, Advised> m_advised;
    int m_nUses = 0;
};
