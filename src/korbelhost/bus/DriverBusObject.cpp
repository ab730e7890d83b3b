#include "korbelhost/bus/DriverBusObject.h"

#include <algorithm>
#include <atomic>

using namespace korbelhost_bus;

// The server's sink for one advising client: queues the driver's events that
// carry its cookie for that client.
class CDriverBusObject::Sink : public IKorbelEvent
{
public:
    Sink(CDriverEventForwarder& forwarder, std::string path, std::string client)
        : m_forwarder(forwarder), m_sPath(std::move(path)), m_sClient(std::move(client))
    {
    }
    void SetCookie(long cookie) { m_lCookie = cookie; }

    KSTATUS AEvent(long callbackId, const CString& text1, const CString& text2,
                   long cookie) noexcept override
    {
        if (cookie == 0 || cookie != m_lCookie.load())
            return ASSET_S_OK;
        try
        {
            m_forwarder.Post({m_sPath, m_sClient, callbackId, text1.str(), text2.str(), cookie});
        }
        catch (const std::bad_alloc&)
        {
            // Lost like an event the bus could not carry: the client's wait
            // for it runs into its time-out.
        }
        return ASSET_S_OK;
    }

private:
    CDriverEventForwarder& m_forwarder;
    const std::string m_sPath;
    const std::string m_sClient;
    std::atomic<long> m_lCookie{0};
};

CDriverBusObject::CDriverBusObject(sdbus::IConnection& connection, std::string path,
                                   std::shared_ptr<IKorbelObject> object,
                                   CDriverEventForwarder& forwarder)
    : AdaptorInterfaces(connection, path), m_sPath(std::move(path)), m_pObject(std::move(object)),
      m_pKorbel(QueryKorbelInterface<IKorbel>(*m_pObject)),
      m_pReceiver(QueryKorbelInterface<IEMIReceiver>(*m_pObject)), m_forwarder(forwarder)
{
    registerAdaptor();
}

CDriverBusObject::~CDriverBusObject()
{
    unregisterAdaptor();
    for (const auto& [cookie, advised] : m_advised)
        m_pObject->Unadvise(cookie);
}

std::vector<std::string> CDriverBusObject::Interfaces() const
{
    std::vector<std::string> interfaces;
    if (m_pKorbel)
        interfaces.emplace_back(IKorbel::IID);
    if (m_pReceiver)
        interfaces.emplace_back(IEMIReceiver::IID);
    return interfaces;
}

void CDriverBusObject::DropClient(const std::string& client)
{
    for (auto it = m_advised.begin(); it != m_advised.end();)
    {
        if (it->second.client == client)
        {
            m_pObject->Unadvise(it->first);
            it = m_advised.erase(it);
        }
        else
            ++it;
    }
}

std::string CDriverBusObject::Caller() const
{
    const sdbus::Message* call = getObject().getCurrentlyProcessedMessage();
    return call ? call->getSender() : std::string();
}

// com.vosbeck.Korbel1 -------------------------------------------------------

namespace
{
// A driver call that needs IKorbel; ASSET_E_FAIL without one.
template <class Call> KSTATUS OnKorbel(IKorbel* korbel, Call call)
{
    return korbel ? call(*korbel) : ASSET_E_FAIL;
}
} // namespace

std::tuple<uint32_t, int16_t> CDriverBusObject::GetProperty1(const int16_t& value)
{
    int16_t out = value;
    const KSTATUS status = OnKorbel(m_pKorbel, [&](IKorbel& k) { return k.GetProperty1(out); });
    return {status, out};
}

std::tuple<uint32_t, int16_t> CDriverBusObject::GetProperty2(const int16_t& value)
{
    int16_t out = value;
    const KSTATUS status = OnKorbel(m_pKorbel, [&](IKorbel& k) { return k.GetProperty2(out); });
    return {status, out};
}

uint32_t CDriverBusObject::SystemControl(const std::string& assetName)
{
    return OnKorbel(m_pKorbel, [&](IKorbel& k) { return k.SystemControl(CString(assetName)); });
}

uint32_t CDriverBusObject::SetProperty1(const int64_t& value)
{
    return OnKorbel(m_pKorbel,
                    [&](IKorbel& k) { return k.SetProperty1(static_cast<long>(value)); });
}

uint32_t CDriverBusObject::Initialize(const int64_t& cookie)
{
    return OnKorbel(m_pKorbel, [&](IKorbel& k) { return k.Initialize(static_cast<long>(cookie)); });
}

uint32_t CDriverBusObject::Cleanup(const int64_t& cookie)
{
    return OnKorbel(m_pKorbel, [&](IKorbel& k) { return k.Cleanup(static_cast<long>(cookie)); });
}

uint32_t CDriverBusObject::Ping(const int64_t& cookie)
{
    return OnKorbel(m_pKorbel, [&](IKorbel& k) { return k.Ping(static_cast<long>(cookie)); });
}

std::tuple<uint32_t, std::string> CDriverBusObject::GetString1(const std::string& value)
{
    CString out(value);
    const KSTATUS status = OnKorbel(m_pKorbel, [&](IKorbel& k) { return k.GetString1(out); });
    return {status, out.str()};
}

std::tuple<uint32_t, std::string> CDriverBusObject::GetString2(const std::string& value)
{
    CString out(value);
    const KSTATUS status = OnKorbel(m_pKorbel, [&](IKorbel& k) { return k.GetString2(out); });
    return {status, out.str()};
}

std::tuple<uint32_t, std::string> CDriverBusObject::GetSerialNumber(const std::string& serialNumber)
{
    CString out(serialNumber);
    const KSTATUS status = OnKorbel(m_pKorbel, [&](IKorbel& k) { return k.GetSerialNumber(out); });
    return {status, out.str()};
}

uint32_t CDriverBusObject::Abort()
{
    return OnKorbel(m_pKorbel, [](IKorbel& k) { return k.Abort(); });
}

std::tuple<uint32_t, int64_t> CDriverBusObject::Advise()
{
    const std::string client = Caller();
    auto sink = std::make_shared<Sink>(m_forwarder, m_sPath, client);
    long cookie = 0;
    const KSTATUS status = m_pObject->Advise(sink, cookie);
    if (!bDriverSucceeded(status))
        return {status, 0};
    sink->SetCookie(cookie);
    m_advised[cookie] = Advised{client, std::move(sink)};
    return {status, cookie};
}

uint32_t CDriverBusObject::Unadvise(const int64_t& cookie)
{
    // Only the client that advised a cookie may take it back.
    auto it = m_advised.find(static_cast<long>(cookie));
    if (it == m_advised.end() || it->second.client != Caller())
        return ASSET_E_FAIL;
    m_advised.erase(it);
    return m_pObject->Unadvise(static_cast<long>(cookie));
}

// com.vosbeck.EMIReceiver1 --------------------------------------------------

namespace
{
// A receiver call; ASSET_E_FAIL when the object is no receiver.
template <class Call> KSTATUS OnReceiver(IEMIReceiver* receiver, Call call)
{
    return receiver ? call(*receiver) : ASSET_E_FAIL;
}
} // namespace

uint32_t CDriverBusObject::LogEventMsg(const int32_t& on)
{
    return OnReceiver(m_pReceiver, [&](IEMIReceiver& r) { return r.LogEventMsg(on); });
}

uint32_t CDriverBusObject::SetCorrection(const int32_t& on)
{
    return OnReceiver(m_pReceiver, [&](IEMIReceiver& r) { return r.SetCorrection(on); });
}

uint32_t CDriverBusObject::SetMarker(const int32_t& on)
{
    return OnReceiver(m_pReceiver, [&](IEMIReceiver& r) { return r.SetMarker(on); });
}

std::tuple<uint32_t, BusCapabilities> CDriverBusObject::GetCapabilities(const BusCapabilities& in)
{
    __MIDL_IEMIReceiver_0003 capabilities = FromBus(in);
    const KSTATUS status =
        OnReceiver(m_pReceiver, [&](IEMIReceiver& r) { return r.GetCapabilities(&capabilities); });
    return {status, ToBus(capabilities)};
}

uint32_t CDriverBusObject::VerifyHardwareModel()
{
    return OnReceiver(m_pReceiver, [](IEMIReceiver& r) { return r.VerifyHardwareModel(); });
}

uint32_t CDriverBusObject::Setup(const int64_t& cookie)
{
    return OnReceiver(m_pReceiver,
                      [&](IEMIReceiver& r) { return r.Setup(static_cast<long>(cookie)); });
}

uint32_t CDriverBusObject::Preset(const int64_t& cookie)
{
    return OnReceiver(m_pReceiver,
                      [&](IEMIReceiver& r) { return r.Preset(static_cast<long>(cookie)); });
}

std::tuple<uint32_t, int32_t> CDriverBusObject::GetAvailAmpCorrectionPoints(const int32_t& count)
{
    int out = count;
    const KSTATUS status = OnReceiver(m_pReceiver, [&](IEMIReceiver& r)
                                      { return r.GetAvailAmpCorrectionPoints(out); });
    return {status, out};
}

uint32_t
CDriverBusObject::SendAmpCorrection(const std::vector<sdbus::Struct<double, double>>& points,
                                    const int32_t& freqScale, const int32_t& units,
                                    const int32_t& correctionSet)
{
    std::vector<FREQAMP> table;
    table.reserve(points.size());
    for (const auto& point : points)
        table.push_back(FREQAMP{std::get<0>(point), static_cast<float>(std::get<1>(point))});
    return OnReceiver(m_pReceiver,
                      [&](IEMIReceiver& r)
                      {
                          return r.SendAmpCorrection(
                              table.data(), static_cast<unsigned int>(table.size()),
                              static_cast<INTERPOLATION>(freqScale), static_cast<AMPUNITS>(units),
                              static_cast<__MIDL_IEMIReceiver_0002>(correctionSet));
                      });
}

uint32_t CDriverBusObject::ClearAmpCorrection()
{
    return OnReceiver(m_pReceiver, [](IEMIReceiver& r) { return r.ClearAmpCorrection(); });
}

uint32_t CDriverBusObject::SendLimitLine(
    const std::vector<sdbus::Struct<double, double, double, double>>& segments,
    const int32_t& margin, const int32_t& freqScale, const int32_t& ampScale,
    const int32_t& limitIndex)
{
    std::vector<FREQAMPSEGMENT> line;
    line.reserve(segments.size());
    for (const auto& s : segments)
        line.push_back(FREQAMPSEGMENT{std::get<0>(s), static_cast<float>(std::get<1>(s)),
                                      std::get<2>(s), static_cast<float>(std::get<3>(s))});
    return OnReceiver(m_pReceiver,
                      [&](IEMIReceiver& r)
                      {
                          return r.SendLimitLine(line.data(), static_cast<int>(line.size()), margin,
                                                 static_cast<INTERPOLATION>(freqScale),
                                                 static_cast<INTERPOLATION>(ampScale), limitIndex);
                      });
}

uint32_t CDriverBusObject::SetUsePreamp(const int32_t& on)
{
    return OnReceiver(m_pReceiver, [&](IEMIReceiver& r) { return r.SetUsePreamp(on); });
}

uint32_t CDriverBusObject::SetMaxHold(const int32_t& on)
{
    return OnReceiver(m_pReceiver, [&](IEMIReceiver& r) { return r.SetMaxHold(on); });
}

uint32_t CDriverBusObject::RestoreState()
{
    return OnReceiver(m_pReceiver, [](IEMIReceiver& r) { return r.RestoreState(); });
}

uint32_t CDriverBusObject::SaveState()
{
    return OnReceiver(m_pReceiver, [](IEMIReceiver& r) { return r.SaveState(); });
}

uint32_t CDriverBusObject::SetState(const BusState& state, const int32_t& flag)
{
    __MIDL_IEMIReceiver_0004 record;
    if (!bFromBus(state, record))
        return RCV_E_BADPARAM;
    return OnReceiver(m_pReceiver, [&](IEMIReceiver& r) { return r.SetState(&record, flag); });
}

template <class Operation>
std::tuple<uint32_t, BusState> CDriverBusObject::OnState(const BusState& state, Operation operation)
{
    __MIDL_IEMIReceiver_0004 record;
    if (!bFromBus(state, record))
        return {RCV_E_BADPARAM, state};
    const KSTATUS status =
        OnReceiver(m_pReceiver, [&](IEMIReceiver& r) { return operation(r, &record); });
    return {status, ToBus(record)};
}

std::tuple<uint32_t, BusState> CDriverBusObject::GetState(const BusState& state)
{
    return OnState(state,
                   [](IEMIReceiver& r, __MIDL_IEMIReceiver_0004* s) { return r.GetState(s); });
}

std::tuple<uint32_t, double> CDriverBusObject::GetFreqUncertainty(const double& start,
                                                                  const double& stop,
                                                                  const double& rbw,
                                                                  const double& uncertainty)
{
    double out = uncertainty;
    const KSTATUS status =
        OnReceiver(m_pReceiver, [&](IEMIReceiver& r)
                   { return r.GetFreqUncertainty(start, stop, static_cast<float>(rbw), out); });
    return {status, out};
}

std::tuple<uint32_t, double> CDriverBusObject::GetSpanUncertainty(const double& span,
                                                                  const double& freq,
                                                                  const double& uncertainty)
{
    double out = uncertainty;
    const KSTATUS status = OnReceiver(m_pReceiver, [&](IEMIReceiver& r)
                                      { return r.GetSpanUncertainty(span, freq, out); });
    return {status, out};
}

std::tuple<uint32_t, BusState, int32_t> CDriverBusObject::ValidateState(const BusState& state,
                                                                        const int32_t& parameter)
{
    auto fault = static_cast<__MIDL_IEMIReceiver_0005>(parameter);
    auto [status, out] = OnState(state, [&](IEMIReceiver& r, __MIDL_IEMIReceiver_0004* s)
                                 { return r.ValidateState(s, &fault); });
    return {status, std::move(out), fault};
}

std::tuple<uint32_t, BusState> CDriverBusObject::IncrementParameter(const BusState& state,
                                                                    const int32_t& parameter)
{
    return OnState(
        state, [&](IEMIReceiver& r, __MIDL_IEMIReceiver_0004* s)
        { return r.IncrementParameter(s, static_cast<__MIDL_IEMIReceiver_0005>(parameter)); });
}

std::tuple<uint32_t, BusState> CDriverBusObject::DecrementParameter(const BusState& state,
                                                                    const int32_t& parameter)
{
    return OnState(
        state, [&](IEMIReceiver& r, __MIDL_IEMIReceiver_0004* s)
        { return r.DecrementParameter(s, static_cast<__MIDL_IEMIReceiver_0005>(parameter)); });
}

uint32_t CDriverBusObject::SetDemod(const int32_t& demod, const double& dwellTime)
{
    return OnReceiver(
        m_pReceiver, [&](IEMIReceiver& r)
        { return r.SetDemod(static_cast<DEMOD>(demod), static_cast<float>(dwellTime)); });
}

uint32_t CDriverBusObject::SetContinuousSweep(const int32_t& on)
{
    return OnReceiver(m_pReceiver, [&](IEMIReceiver& r) { return r.SetContinuousSweep(on); });
}

uint32_t CDriverBusObject::Tune(const double& start, const double& stop)
{
    return OnReceiver(m_pReceiver, [&](IEMIReceiver& r) { return r.Tune(start, stop); });
}

uint32_t CDriverBusObject::Sweep(const int64_t& cookie)
{
    return OnReceiver(m_pReceiver,
                      [&](IEMIReceiver& r) { return r.Sweep(static_cast<long>(cookie)); });
}

std::tuple<uint32_t, std::vector<double>> CDriverBusObject::GetTrace(const uint32_t& room)
{
    // The room a caller asks for is bounded, so that no caller makes the
    // server take memory without end.
    std::vector<float> amplitudes(std::min(room, MAX_TRACE_POINTS));
    unsigned int count = static_cast<unsigned int>(amplitudes.size());
    const KSTATUS status = OnReceiver(m_pReceiver, [&](IEMIReceiver& r)
                                      { return r.GetTrace(amplitudes.data(), count); });
    amplitudes.resize(std::min<std::size_t>(count, amplitudes.size()));
    return {status, std::vector<double>(amplitudes.begin(), amplitudes.end())};
}

uint32_t CDriverBusObject::PositionMarker(const double& freq)
{
    return OnReceiver(m_pReceiver, [&](IEMIReceiver& r) { return r.PositionMarker(freq); });
}

std::tuple<uint32_t, BusSignal> CDriverBusObject::GetSignalAtMarker(const BusSignal& signal)
{
    __MIDL_IEMIReceiver_0001 record = FromBus(signal);
    const KSTATUS status =
        OnReceiver(m_pReceiver, [&](IEMIReceiver& r) { return r.GetSignalAtMarker(&record); });
    return {status, ToBus(record)};
}

std::tuple<uint32_t, BusSignal>
CDriverBusObject::MeasureSignal(const BusSignal& signal, const std::vector<BusState>& peakState,
                                const std::vector<BusState>& quasiPeakState,
                                const std::vector<BusState>& averageState)
{
    // Each state is a list of none (not measured with that detector) or one.
    __MIDL_IEMIReceiver_0004 states[3];
    const __MIDL_IEMIReceiver_0004* given[3] = {};
    const std::vector<BusState>* lists[3] = {&peakState, &quasiPeakState, &averageState};
    for (int i = 0; i < 3; ++i)
    {
        if (lists[i]->size() > 1 ||
            (lists[i]->size() == 1 && !bFromBus(lists[i]->front(), states[i])))
            return {RCV_E_BADPARAM, signal};
        if (lists[i]->size() == 1)
            given[i] = &states[i];
    }
    __MIDL_IEMIReceiver_0001 record = FromBus(signal);
    const KSTATUS status =
        OnReceiver(m_pReceiver, [&](IEMIReceiver& r)
                   { return r.MeasureSignal(&record, given[0], given[1], given[2]); });
    return {status, ToBus(record)};
}

std::tuple<uint32_t, double, double> CDriverBusObject::GetFrequencyRange(const std::string& input,
                                                                         const double& start,
                                                                         const double& stop)
{
    double outStart = start;
    double outStop = stop;
    const KSTATUS status =
        OnReceiver(m_pReceiver, [&](IEMIReceiver& r)
                   { return r.GetFrequencyRange(CString(input), outStart, outStop); });
    return {status, outStart, outStop};
}

std::tuple<uint32_t, std::string> CDriverBusObject::ReceiverInputFromFreq(const double& start,
                                                                          const double& stop,
                                                                          const std::string& input)
{
    CString out(input);
    const KSTATUS status = OnReceiver(m_pReceiver, [&](IEMIReceiver& r)
                                      { return r.ReceiverInputFromFreq(start, stop, out); });
    return {status, out.str()};
}
