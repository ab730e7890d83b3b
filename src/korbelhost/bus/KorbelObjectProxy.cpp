/*
 * Stands in, on the client side, for one driver object that the asset server exports. Each driver
 * method becomes one bus call to the object's path on the held server's unique name, made through
 * the nested DriverProxy, and the status the server answers is handed back. Every call passes
 * through OverTheBus, which answers AS_E_NOSERVER once the link counts the server gone or when the
 * bus call fails. Control methods also pass through OnControl, which remembers a method the server
 * lacks. Completion events and the server's end come from the link, which the constructor
 * registers with. They reach the sinks, kept by cookie, and the end watches, all under
 * m_sinkMutex.
 */
#include "korbelhost/bus/KorbelObjectProxy.h"

#include "korbelhost/bus/KorbelHostBus.h"
#include "korbelhost_bus/EMIReceiver1Proxy.h"
#include "korbelhost_bus/Korbel1Proxy.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

// Carries both driver interfaces at one path, so one proxy serves whichever of IKorbel and
// IEMIReceiver the server listed.
class CKorbelObjectProxy::DriverProxy
    : public sdbus::ProxyInterfaces<com::vosbeck::Korbel1_proxy, com::vosbeck::EMIReceiver1_proxy>
{
public:
    DriverProxy(sdbus::IConnection& connection, std::string server, std::string path)
        : ProxyInterfaces(connection, std::move(server), std::move(path))
    {
    }

    // Sends the driver's method (TakeControl, SystemControl) with its one
    // argument without waiting for the server's answer; it still runs
    // before the calls sent after it.
    void SendWithoutReply(const char* method, const std::string& argument)
    {
        getProxy()
            .callMethod(method)
            .onInterface(com::vosbeck::Korbel1_proxy::INTERFACE_NAME)
            .withArguments(argument)
            .dontExpectReply();
    }

private:
    // Events come through the link's one match; this proxy's own signal
    // handler is never registered.
    void onAEvent(const int64_t&, const std::string&, const std::string&, const int64_t&) override
    {
    }
};

CKorbelObjectProxy::CKorbelObjectProxy(std::shared_ptr<CKorbelHostLink> link, std::string path,
                                       const std::vector<std::string>& interfaces)
    : m_link(std::move(link)), m_sPath(std::move(path))
{
    // A listed interface turns its flag on and nothing turns one off, so the order of the list and
    // any repeats in it do not matter. QueryInterface never hands out an interface that is not
    // listed.
    for (const std::string& iid : interfaces)
    {
        m_bKorbel = m_bKorbel || iid == IKorbel::IID;
        m_bReceiver = m_bReceiver || iid == IEMIReceiver::IID;
    }
    // The proxy addresses the server's unique name rather than the well-known one, so its calls go
    // only to the server this link holds.
    m_bus = std::make_unique<DriverProxy>(m_link->Connection(), m_link->ServerName(), m_sPath);
    // Both handlers capture this, so the registration has to end, as the destructor does, before
    // the object goes. When the link already counts the server gone, ServerLost runs here, inside
    // the constructor.
    m_link->RegisterObject(
        m_sPath, this,
        [this](std::int64_t callbackId, const std::string& text1, const std::string& text2,
               std::int64_t cookie) { Deliver(callbackId, text1, text2, cookie); },
        [this] { ServerLost(); });
}

CKorbelObjectProxy::~CKorbelObjectProxy()
{
    // Once this returns, the link hands this object no further event.
    m_link->UnregisterObject(m_sPath, this);
}

template <class Call> KSTATUS CKorbelObjectProxy::OverTheBus(Call call)
{
    // A server known to be gone is not asked again: the call answers at once without touching the
    // bus.
    if (m_link->bGone())
        return AS_E_NOSERVER;
    try
    {
        return call(*m_bus);
    }
    catch (const sdbus::Error&)
    {
        // A server that has ended is known as such before this returns: the
        // device's next use then takes a new one instead of failing again.
        m_link->ConfirmGone();
        // Every bus error maps to AS_E_NOSERVER. The link counts the server gone only when the
        // daemon no longer knows its name; a server that is still there is asked again on the next
        // call.
        return AS_E_NOSERVER;
    }
    catch (const std::bad_alloc&)
    {
        // A failed allocation is answered like a lost server. Exceptions of other kinds are not
        // caught here and reach the caller.
        return AS_E_NOSERVER;
    }
}

template <class Call> KSTATUS CKorbelObjectProxy::OnControl(Call call, std::atomic<bool>& lacking)
{
    // What the bus answers for a method or interface the object lacks.
    static constexpr std::string_view UNKNOWN_METHOD = "org.freedesktop.DBus.Error.UnknownMethod";
    static constexpr std::string_view UNKNOWN_INTERFACE =
        "org.freedesktop.DBus.Error.UnknownInterface";
    // Once a flag is set, every later call it guards stays off the bus and answers ASSET_E_FAIL at
    // once.
    if (m_bNoControl.load() || lacking.load())
        return ASSET_E_FAIL;
    return OverTheBus(
        [&](DriverProxy& bus)
        {
            try
            {
                return call(bus);
            }
            catch (const sdbus::Error& error)
            {
                // An older server: it is there, and lacks the method.
                if (error.getName() != UNKNOWN_METHOD && error.getName() != UNKNOWN_INTERFACE)
                    throw;
                // Remembered, so the next call guarded by this flag fails at once instead of
                // asking again. Every other bus error was rethrown above, to OverTheBus, which
                // counts it as a failed call.
                lacking = true;
                return ASSET_E_FAIL;
            }
        });
}

// Hands out this object itself, cast to the interface asked for, or nullptr. IKorbel and
// IEMIReceiver follow the list the server gave, and IServerEnd is always offered. IKorbelControl
// and IStateCount are offered only while m_bNoControl is unset.
void* CKorbelObjectProxy::QueryInterface(std::string_view iid)
{
    if (m_bKorbel && iid == IKorbel::IID)
        return static_cast<IKorbel*>(this);
    if (m_bReceiver && iid == IEMIReceiver::IID)
        return static_cast<IEMIReceiver*>(this);
    if (iid == IServerEnd::IID)
        return static_cast<IServerEnd*>(this);
    if (m_bNoControl.load())
        return nullptr;
    if (iid == IKorbelControl::IID)
        return static_cast<IKorbelControl*>(this);
    if (iid == IStateCount::IID)
        return static_cast<IStateCount*>(this);
    return nullptr;
}

KSTATUS CKorbelObjectProxy::Advise(std::shared_ptr<IKorbelEvent> sink, long& cookie)
{
    // A null sink is refused before the server is asked for a cookie.
    if (!sink)
        return ASSET_E_FAIL;
    std::int64_t given = 0;
    const KSTATUS status = OverTheBus(
        [&](DriverProxy& bus)
        {
            KSTATUS result = 0;
            std::tie(result, given) = bus.Advise();
            return result;
        });
    // On failure the caller's cookie is left as it was and no sink is kept.
    if (!bDriverSucceeded(status))
        return status;
    cookie = static_cast<long>(given);
    std::lock_guard lock(m_sinkMutex);
    // The sink is stored under the cookie the server gave. A cookie given a second time replaces
    // the earlier sink.
    m_sinks[cookie] = std::move(sink);
    return status;
}

KSTATUS CKorbelObjectProxy::Unadvise(long cookie)
{
    std::shared_ptr<IKorbelEvent> sink; // let go after the lock
    {
        std::lock_guard lock(m_sinkMutex);
        // The sink is removed before the server is told, so it gets no event from here on, even
        // when the bus call fails. An unknown cookie answers ASSET_E_FAIL without reaching the
        // bus.
        auto it = m_sinks.find(cookie);
        if (it == m_sinks.end())
            return ASSET_E_FAIL;
        sink = std::move(it->second);
        m_sinks.erase(it);
    }
    // The removed sink, held in sink, is let go only on return, after this bus call.
    return OverTheBus([&](DriverProxy& bus) { return bus.Unadvise(cookie); });
}

void CKorbelObjectProxy::Deliver(std::int64_t callbackId, const std::string& text1,
                                 const std::string& text2, std::int64_t cookie)
{
    // The link calls this for every AEvent at this path. The lock keeps it in step with Advise and
    // Unadvise. A cookie that is not in m_sinks, such as one already unadvised, is dropped.
    std::lock_guard lock(m_sinkMutex);
    auto it = m_sinks.find(static_cast<long>(cookie));
    if (it != m_sinks.end())
        it->second->AEvent(static_cast<long>(callbackId), CString(text1), CString(text2),
                           static_cast<long>(cookie));
}

void CKorbelObjectProxy::ServerLost()
{
    std::lock_guard lock(m_sinkMutex);
    // Runs once, however often it is called: each sink hears AS_E_NOSERVER once and each end watch
    // runs once.
    if (std::exchange(m_bLost, true))
        return;
    for (const auto& [cookie, sink] : m_sinks)
        sink->ServerLost(AS_E_NOSERVER);
    for (const auto& [watch, onEnd] : m_endWatches)
        onEnd();
}

long CKorbelObjectProxy::lWatchEnd(std::function<void()> onEnd)
{
    std::lock_guard lock(m_sinkMutex);
    // A server already gone is told at once: the link told this object
    // before the watch was there.
    if (m_bLost)
        onEnd();
    // Each watch gets the next id, which is the key UnwatchEnd takes.
    const long watch = ++m_lLastWatch;
    // A watch told at once above is still stored. ServerLost has already run and does not call it
    // again.
    m_endWatches[watch] = std::move(onEnd);
    return watch;
}

void CKorbelObjectProxy::UnwatchEnd(long watch)
{
    std::lock_guard lock(m_sinkMutex);
    // An unknown or already removed id is ignored.
    m_endWatches.erase(watch);
}

// IKorbel ---------------------------------------------------------------------

namespace
{
// Stores the status of a call that returns (status, value) and hands over
// the value.
template <class Value, class Result> KSTATUS Take(const Result& result, Value& value)
{
    // The value is written whatever the status, so a failing call still replaces the caller's
    // value with what the server sent.
    value = static_cast<Value>(std::get<1>(result));
    return std::get<0>(result);
}
} // namespace

KSTATUS CKorbelObjectProxy::GetProperty1(std::int16_t& value)
{
    // The current value goes out as the call's argument and comes back replaced, as in the other
    // methods built on Take.
    return OverTheBus([&](DriverProxy& bus) { return Take(bus.GetProperty1(value), value); });
}

KSTATUS CKorbelObjectProxy::GetProperty2(std::int16_t& value)
{
    return OverTheBus([&](DriverProxy& bus) { return Take(bus.GetProperty2(value), value); });
}

KSTATUS CKorbelObjectProxy::SystemControl(const CString& assetName)
{
    // Its callers ignore the driver's answer, so the call does not wait for
    // it: one round trip fewer before every command.
    return OverTheBus(
        [&](DriverProxy& bus)
        {
            bus.SendWithoutReply("SystemControl", assetName.str());
            // ASSET_S_OK here says only that the call was sent; the driver's own status never
            // comes back.
            return ASSET_S_OK;
        });
}

KSTATUS CKorbelObjectProxy::SetProperty1(long value)
{
    return OverTheBus([&](DriverProxy& bus) { return bus.SetProperty1(value); });
}

KSTATUS CKorbelObjectProxy::Initialize(long cookie)
{
    return OverTheBus([&](DriverProxy& bus) { return bus.Initialize(cookie); });
}

KSTATUS CKorbelObjectProxy::Cleanup(long cookie)
{
    return OverTheBus([&](DriverProxy& bus) { return bus.Cleanup(cookie); });
}

KSTATUS CKorbelObjectProxy::Ping(long cookie)
{
    return OverTheBus([&](DriverProxy& bus) { return bus.Ping(cookie); });
}

KSTATUS CKorbelObjectProxy::GetString1(CString& value)
{
    // The string's text goes out and the answer is written back into the same string through
    // str().
    return OverTheBus([&](DriverProxy& bus)
                      { return Take(bus.GetString1(value.str()), value.str()); });
}

KSTATUS CKorbelObjectProxy::GetString2(CString& value)
{
    return OverTheBus([&](DriverProxy& bus)
                      { return Take(bus.GetString2(value.str()), value.str()); });
}

KSTATUS CKorbelObjectProxy::GetSerialNumber(CString& serialNumber)
{
    return OverTheBus(
        [&](DriverProxy& bus)
        { return Take(bus.GetSerialNumber(serialNumber.str()), serialNumber.str()); });
}

KSTATUS CKorbelObjectProxy::Abort()
{
    return OverTheBus([](DriverProxy& bus) { return bus.Abort(); });
}

// IEMIReceiver ----------------------------------------------------------------

KSTATUS CKorbelObjectProxy::LogEventMsg(int on)
{
    return OverTheBus([&](DriverProxy& bus) { return bus.LogEventMsg(on); });
}

KSTATUS CKorbelObjectProxy::SetCorrection(int on)
{
    return OverTheBus([&](DriverProxy& bus) { return bus.SetCorrection(on); });
}

KSTATUS CKorbelObjectProxy::SetMarker(int on)
{
    return OverTheBus([&](DriverProxy& bus) { return bus.SetMarker(on); });
}

KSTATUS CKorbelObjectProxy::GetCapabilities(__MIDL_IEMIReceiver_0003* capabilities)
{
    // A null record is refused before the bus. Otherwise the record is sent as it stands and
    // overwritten with the server's answer.
    if (!capabilities)
        return RCV_E_BADPARAM;
    return OverTheBus(
        [&](DriverProxy& bus)
        {
            auto [status, out] = bus.GetCapabilities(korbelhost_bus::ToBus(*capabilities));
            *capabilities = korbelhost_bus::FromBus(out);
            return status;
        });
}

KSTATUS CKorbelObjectProxy::VerifyHardwareModel()
{
    return OverTheBus([](DriverProxy& bus) { return bus.VerifyHardwareModel(); });
}

KSTATUS CKorbelObjectProxy::Setup(long cookie)
{
    return OverTheBus([&](DriverProxy& bus) { return bus.Setup(cookie); });
}

KSTATUS CKorbelObjectProxy::Preset(long cookie)
{
    return OverTheBus([&](DriverProxy& bus) { return bus.Preset(cookie); });
}

KSTATUS CKorbelObjectProxy::GetAvailAmpCorrectionPoints(int& count)
{
    return OverTheBus([&](DriverProxy& bus)
                      { return Take(bus.GetAvailAmpCorrectionPoints(count), count); });
}

KSTATUS CKorbelObjectProxy::SendAmpCorrection(const FREQAMP* points, unsigned int count,
                                              INTERPOLATION freqScale, AMPUNITS units,
                                              __MIDL_IEMIReceiver_0002 correctionSet)
{
    // Null points pass only with a count of 0, which sends an empty table.
    if (!points && count > 0)
        return RCV_E_BADPARAM;
    // Each point becomes a (dFreq, fAmp) pair of doubles. The table is built before OverTheBus
    // looks at the link.
    std::vector<sdbus::Struct<double, double>> table;
    table.reserve(count);
    for (unsigned int i = 0; i < count; ++i)
        table.emplace_back(points[i].dFreq, points[i].fAmp);
    return OverTheBus([&](DriverProxy& bus)
                      { return bus.SendAmpCorrection(table, freqScale, units, correctionSet); });
}

KSTATUS CKorbelObjectProxy::ClearAmpCorrection()
{
    return OverTheBus([](DriverProxy& bus) { return bus.ClearAmpCorrection(); });
}

KSTATUS CKorbelObjectProxy::SendLimitLine(const FREQAMPSEGMENT* segments, int count, int margin,
                                          INTERPOLATION freqScale, INTERPOLATION ampScale,
                                          int limitIndex)
{
    // count is signed here, so a negative count is refused as well. Null segments pass only with a
    // count of 0.
    if (count < 0 || (!segments && count > 0))
        return RCV_E_BADPARAM;
    std::vector<sdbus::Struct<double, double, double, double>> line;
    line.reserve(static_cast<std::size_t>(count));
    // Each segment goes as (start freq, start amp, stop freq, stop amp).
    for (int i = 0; i < count; ++i)
        line.emplace_back(segments[i].dStartFreq, segments[i].fStartAmp, segments[i].dStopFreq,
                          segments[i].fStopAmp);
    return OverTheBus([&](DriverProxy& bus)
                      { return bus.SendLimitLine(line, margin, freqScale, ampScale, limitIndex); });
}

KSTATUS CKorbelObjectProxy::SetUsePreamp(int on)
{
    return OverTheBus([&](DriverProxy& bus) { return bus.SetUsePreamp(on); });
}

KSTATUS CKorbelObjectProxy::SetMaxHold(int on)
{
    return OverTheBus([&](DriverProxy& bus) { return bus.SetMaxHold(on); });
}

KSTATUS CKorbelObjectProxy::RestoreState()
{
    return OverTheBus([](DriverProxy& bus) { return bus.RestoreState(); });
}

KSTATUS CKorbelObjectProxy::SaveState()
{
    return OverTheBus([](DriverProxy& bus) { return bus.SaveState(); });
}

KSTATUS CKorbelObjectProxy::SetState(const __MIDL_IEMIReceiver_0004* state, int flag)
{
    // Only the state is checked; flag goes as given.
    if (!state)
        return RCV_E_BADPARAM;
    return OverTheBus([&](DriverProxy& bus)
                      { return bus.SetState(korbelhost_bus::ToBus(*state), flag); });
}

template <class Call>
KSTATUS CKorbelObjectProxy::OnState(__MIDL_IEMIReceiver_0004* state, Call call)
{
    if (!state)
        return RCV_E_BADPARAM;
    return OverTheBus(
        [&](DriverProxy& bus)
        {
            // call gets the caller's state in bus form and returns the status together with the
            // state sent back.
            const auto result = call(bus, korbelhost_bus::ToBus(*state));
            // A state the server sends back in another form leaves the
            // caller's record as it was.
            if (!korbelhost_bus::bFromBus(std::get<1>(result), *state))
                return RCV_E_FAIL;
            // Once the state has been read back, the server's own status is the answer.
            return std::get<0>(result);
        });
}

KSTATUS CKorbelObjectProxy::GetState(__MIDL_IEMIReceiver_0004* state)
{
    return OnState(state, [](DriverProxy& bus, const korbelhost_bus::BusState& in)
                   { return bus.GetState(in); });
}

KSTATUS CKorbelObjectProxy::GetFreqUncertainty(double start, double stop, float rbw,
                                               double& uncertainty)
{
    return OverTheBus(
        [&](DriverProxy& bus)
        { return Take(bus.GetFreqUncertainty(start, stop, rbw, uncertainty), uncertainty); });
}

KSTATUS CKorbelObjectProxy::GetSpanUncertainty(double span, double freq, double& uncertainty)
{
    return OverTheBus(
        [&](DriverProxy& bus)
        { return Take(bus.GetSpanUncertainty(span, freq, uncertainty), uncertainty); });
}

KSTATUS CKorbelObjectProxy::ValidateState(__MIDL_IEMIReceiver_0004* state,
                                          __MIDL_IEMIReceiver_0005* parameter)
{
    // parameter is checked before the state, which OnState checks. Its value goes out and is
    // replaced by the fault the server names, even when the state that comes back cannot be read.
    if (!parameter)
        return RCV_E_BADPARAM;
    return OnState(state,
                   [&](DriverProxy& bus, const korbelhost_bus::BusState& in)
                   {
                       auto [status, out, fault] = bus.ValidateState(in, *parameter);
                       *parameter = static_cast<__MIDL_IEMIReceiver_0005>(fault);
                       return std::make_tuple(status, std::move(out));
                   });
}

KSTATUS CKorbelObjectProxy::IncrementParameter(__MIDL_IEMIReceiver_0004* state,
                                               __MIDL_IEMIReceiver_0005 parameter)
{
    // parameter goes by value; only the state is written back.
    return OnState(state, [&](DriverProxy& bus, const korbelhost_bus::BusState& in)
                   { return bus.IncrementParameter(in, parameter); });
}

KSTATUS CKorbelObjectProxy::DecrementParameter(__MIDL_IEMIReceiver_0004* state,
                                               __MIDL_IEMIReceiver_0005 parameter)
{
    return OnState(state, [&](DriverProxy& bus, const korbelhost_bus::BusState& in)
                   { return bus.DecrementParameter(in, parameter); });
}

KSTATUS CKorbelObjectProxy::SetDemod(DEMOD demod, float dwellTime)
{
    return OverTheBus([&](DriverProxy& bus) { return bus.SetDemod(demod, dwellTime); });
}

KSTATUS CKorbelObjectProxy::SetContinuousSweep(int on)
{
    return OverTheBus([&](DriverProxy& bus) { return bus.SetContinuousSweep(on); });
}

KSTATUS CKorbelObjectProxy::Tune(double start, double stop)
{
    return OverTheBus([&](DriverProxy& bus) { return bus.Tune(start, stop); });
}

KSTATUS CKorbelObjectProxy::Sweep(long cookie)
{
    return OverTheBus([&](DriverProxy& bus) { return bus.Sweep(cookie); });
}

KSTATUS CKorbelObjectProxy::GetTrace(float* amplitudes, unsigned int& count)
{
    // A null buffer passes only when count is 0, and then nothing is written.
    if (!amplitudes && count > 0)
        return RCV_E_BADPARAM;
    return OverTheBus(
        [&](DriverProxy& bus)
        {
            // count also tells the server how many points the caller has room for.
            auto [status, points] = bus.GetTrace(count);
            // Never more than the caller's room, whatever the server sent.
            const std::size_t n = std::min<std::size_t>(points.size(), count);
            // With room for 100 and 120 points sent, 100 are copied and count stays 100. With 40
            // sent, 40 are copied and count becomes 40. Each double is narrowed to float.
            std::transform(points.begin(), points.begin() + static_cast<long>(n), amplitudes,
                           [](double amplitude) { return static_cast<float>(amplitude); });
            count = static_cast<unsigned int>(n);
            return status;
        });
}

KSTATUS CKorbelObjectProxy::PositionMarker(double freq)
{
    return OverTheBus([&](DriverProxy& bus) { return bus.PositionMarker(freq); });
}

KSTATUS CKorbelObjectProxy::GetSignalAtMarker(__MIDL_IEMIReceiver_0001* signal)
{
    if (!signal)
        return RCV_E_BADPARAM;
    return OverTheBus(
        [&](DriverProxy& bus)
        {
            // The marker record goes out as it stands and is replaced by the server's.
            auto [status, out] = bus.GetSignalAtMarker(korbelhost_bus::ToBus(*signal));
            *signal = korbelhost_bus::FromBus(out);
            return status;
        });
}

KSTATUS CKorbelObjectProxy::MeasureSignal(__MIDL_IEMIReceiver_0001* signal,
                                          const __MIDL_IEMIReceiver_0004* peakState,
                                          const __MIDL_IEMIReceiver_0004* quasiPeakState,
                                          const __MIDL_IEMIReceiver_0004* averageState)
{
    // Only the signal record must be given; any of the three states may be null.
    if (!signal)
        return RCV_E_BADPARAM;
    // A state not given goes as an empty array and a given one as an array of one, so its absence
    // stays visible on the bus.
    const auto optional = [](const __MIDL_IEMIReceiver_0004* state)
    {
        std::vector<korbelhost_bus::BusState> list;
        if (state)
            list.push_back(korbelhost_bus::ToBus(*state));
        return list;
    };
    return OverTheBus(
        [&](DriverProxy& bus)
        {
            auto [status, out] =
                bus.MeasureSignal(korbelhost_bus::ToBus(*signal), optional(peakState),
                                  optional(quasiPeakState), optional(averageState));
            *signal = korbelhost_bus::FromBus(out);
            return status;
        });
}

KSTATUS CKorbelObjectProxy::GetFrequencyRange(const CString& input, double& start, double& stop)
{
    return OverTheBus(
        [&](DriverProxy& bus)
        {
            // start and stop go out as given and are overwritten with what comes back, also on a
            // failing status.
            auto [status, outStart, outStop] = bus.GetFrequencyRange(input.str(), start, stop);
            start = outStart;
            stop = outStop;
            return status;
        });
}

KSTATUS CKorbelObjectProxy::ReceiverInputFromFreq(double start, double stop, CString& input)
{
    return OverTheBus(
        [&](DriverProxy& bus)
        { return Take(bus.ReceiverInputFromFreq(start, stop, input.str()), input.str()); });
}

// IKorbelControl, IStateCount -------------------------------------------------

KSTATUS CKorbelObjectProxy::TakeControl(const CString& holder)
{
    // Unlike SendTakeControl, this waits for the server's status.
    return OnControl([&](DriverProxy& bus) { return bus.TakeControl(holder.str()); });
}

KSTATUS CKorbelObjectProxy::SendTakeControl(const CString& holder)
{
    // An older server, which lacks the method, says so to the next call of
    // the control, which then finds no control.
    if (m_bNoControl.load())
        return ASSET_E_FAIL;
    // Only m_bNoControl is checked. A send cannot learn that the method is missing, so the answer
    // is ASSET_S_OK whenever the message went out.
    return OverTheBus(
        [&](DriverProxy& bus)
        {
            bus.SendWithoutReply("TakeControl", holder.str());
            return ASSET_S_OK;
        });
}

KSTATUS CKorbelObjectProxy::GiveControl()
{
    return OnControl([&](DriverProxy& bus) { return bus.GiveControl(); });
}

KSTATUS CKorbelObjectProxy::GetController(CString& holder)
{
    // Nothing is sent in; the holder's name comes back as the value.
    return OnControl([&](DriverProxy& bus) { return Take(bus.GetController(), holder.str()); });
}

KSTATUS CKorbelObjectProxy::WatchSettings()
{
    // A server of an earlier build has the control without the watch.
    return OnControl([](DriverProxy& bus) { return bus.WatchSettings(); }, m_bNoWatch);
}

KSTATUS CKorbelObjectProxy::GetStateCount(std::uint64_t& count)
{
    // Nothing is sent in; the server's count is written into count whatever the status.
    return OnControl([&](DriverProxy& bus) { return Take(bus.GetStateCount(), count); });
}
