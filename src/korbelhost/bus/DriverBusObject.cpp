/*
 * Publishes one driver object on the bus under its path and turns each bus method into a call on
 * the driver's IKorbel or IEMIReceiver. Each method checks that the sender was added as a holder
 * and, unless the call only reads, that no other holder has the control. Admitted calls go to that
 * client's own call queue and run on the call threads against a shared Driver record. A refused
 * call runs the same lambda on an empty Driver, so it answers with the refusal. Changing calls are
 * counted, data calls are checked against the controller's watch, and driver events return through
 * one Sink per advise.
 */
#include "korbelhost/bus/DriverBusObject.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <tuple>
#include <type_traits>

// The server's sink for one advising client: queues the driver's events that
// carry its cookie for that client.
class CDriverBusObject::Sink : public IKorbelEvent
{
public:
    Sink(CDriverEventForwarder& forwarder, std::string path, std::string client)
        : m_forwarder(forwarder), m_sPath(std::move(path)), m_sClient(std::move(client))
    {
    }
    // Called once the driver's Advise has returned the cookie. Until then the cookie is 0, so
    // AEvent drops every event, including any the driver sends during Advise itself.
    void SetCookie(long cookie) { m_lCookie = cookie; }

    KSTATUS AEvent(long callbackId, const CString& text1, const CString& text2,
                   long cookie) noexcept override
    {
        // Only events that carry this sink's cookie are forwarded. An event with cookie 0 is
        // answered with success and dropped.
        if (cookie == 0 || cookie != m_lCookie.load())
            return ASSET_S_OK;
        try
        {
            // The event is copied into plain strings together with this object's path and the
            // client, so the posted record does not depend on AEvent's arguments after it returns.
            m_forwarder.Post({m_sPath, m_sClient, callbackId, text1.str(), text2.str(), cookie});
        }
        catch (const std::bad_alloc&)
        {
            // Lost like an event the bus could not carry: the client's wait
            // for it runs into its time-out.
        }
        // The status is success in every case, also for a dropped or lost event.
        return ASSET_S_OK;
    }

private:
    CDriverEventForwarder& m_forwarder;
    const std::string m_sPath;
    const std::string m_sClient;
    std::atomic<long> m_lCookie{0};
};

namespace
{
// Queries the three interfaces once, and every queued call then shares the record read-only. A
// missing interface stays null, which OnKorbel and OnReceiver turn into the refusal. The object
// moves in last because the queries need it.
std::shared_ptr<const CDriverBusObject::Driver> DriverOf(std::shared_ptr<IKorbelObject> object)
{
    auto driver = std::make_shared<CDriverBusObject::Driver>();
    driver->korbel = QueryKorbelInterface<IKorbel>(*object);
    driver->receiver = QueryKorbelInterface<IEMIReceiver>(*object);
    driver->stateCount = QueryKorbelInterface<IStateCount>(*object);
    driver->object = std::move(object);
    return driver;
}

template <class T> struct IsTuple : std::false_type
{
};
template <class... T> struct IsTuple<std::tuple<T...>> : std::true_type
{
};

// Sends the reply's values (one value or a tuple of them).
template <class Result, class Out> void AnswerWith(const Result& result, const Out& out)
{
    // A call lambda that returns a tuple, such as status and value, is spread into the reply's
    // values; one that returns only a status is sent as it is.
    if constexpr (IsTuple<Out>::value)
        std::apply([&](const auto&... values) { korbelhost_bus::Answer(result, values...); }, out);
    else
        korbelhost_bus::Answer(result, out);
}

// A driver call that needs IKorbel; the driver's refusal without one.
template <class Call> KSTATUS OnKorbel(const CDriverBusObject::Driver& driver, Call call)
{
    // A missing IKorbel, as in the empty Driver that Refuse builds, gives the Driver's refusal
    // without calling anything.
    return driver.korbel ? call(*driver.korbel) : driver.refusal;
}

// A receiver call; the driver's refusal when the object is no receiver.
template <class Call> KSTATUS OnReceiver(const CDriverBusObject::Driver& driver, Call call)
{
    return driver.receiver ? call(*driver.receiver) : driver.refusal;
}

// A receiver operation on a state record read from the bus; returns the
// record as the driver left it.
template <class Operation>
std::tuple<uint32_t, korbelhost_bus::BusState> OnState(const CDriverBusObject::Driver& driver,
                                                       const korbelhost_bus::BusState& state,
                                                       Operation operation)
{
    // bRead starts true, so when there is no receiver the lambda never runs and the check below
    // still echoes the input.
    __MIDL_IEMIReceiver_0004 record;
    bool bRead = true;
    const KSTATUS status = OnReceiver(driver,
                                      [&](IEMIReceiver& r)
                                      {
                                          // The record is read only when there is a receiver. An
                                          // unreadable state gives RCV_E_BADPARAM without calling
                                          // the driver.
                                          bRead = korbelhost_bus::bFromBus(state, record);
                                          return bRead ? operation(r, &record) : RCV_E_BADPARAM;
                                      });
    // When nothing was read or called, the caller's own state goes back. For example, GetState on
    // an object that is no receiver answers the refusal plus the state it was sent.
    if (!bRead || !driver.receiver)
        return {status, state};
    return {status, korbelhost_bus::ToBus(record)};
}
} // namespace

CDriverBusObject::CDriverBusObject(sdbus::IConnection& connection, std::string path,
                                   std::shared_ptr<IKorbelObject> object,
                                   CDriverEventForwarder& forwarder, CCallThreads& calls)
    : AdaptorInterfaces(connection, path), m_sPath(std::move(path)),
      m_driver(DriverOf(std::move(object))), m_forwarder(forwarder), m_calls(calls)
{
    // Registered last, once m_driver and the other members are set, since bus calls can arrive
    // from this point on.
    registerAdaptor();
}

CDriverBusObject::~CDriverBusObject()
{
    // Unregistered first, so no new call arrives while the driver's advises are taken back and the
    // forwarder forgets this path. Calls already queued keep their own reference to the Driver.
    unregisterAdaptor();
    for (const auto& [cookie, advised] : m_advised)
        m_driver->object->Unadvise(cookie);
    m_forwarder.Forget(m_sPath);
}

std::vector<std::string> CDriverBusObject::Interfaces() const
{
    std::vector<std::string> interfaces;
    // Lists only the interfaces the driver answered when DriverOf queried it.
    if (m_driver->korbel)
        interfaces.emplace_back(IKorbel::IID);
    if (m_driver->receiver)
        interfaces.emplace_back(IEMIReceiver::IID);
    return interfaces;
}

void CDriverBusObject::AddHolder(const std::string& client, std::shared_ptr<CCallQueue> queue)
{
    // Adding a client twice keeps one entry and its first queue, since insert and emplace leave an
    // existing key as it is.
    m_holders.insert(client);
    m_queues.emplace(client, std::move(queue));
}

void CDriverBusObject::DropHolder(const std::string& client)
{
    m_holders.erase(client);
    // A dropped controller loses the control at once, however many TakeControl calls it had
    // nested, and the watch ends with it.
    if (client == m_sController)
    {
        m_sController.clear();
        m_sControllerName.clear();
        m_nControlTakes = 0;
        m_bWatching = false;
    }
    m_queues.erase(client);
    // Every advise of the dropped client is taken back from the driver. erase returns the next
    // entry, so the loop goes on from there.
    for (auto it = m_advised.begin(); it != m_advised.end();)
    {
        if (it->second.client == client)
        {
            m_driver->object->Unadvise(it->first);
            it = m_advised.erase(it);
        }
        else
            ++it;
    }
}

std::string CDriverBusObject::Caller() const
{
    // The sender of the bus message being processed. Outside a bus call there is no message, and
    // the name is empty.
    const sdbus::Message* call = getObject().getCurrentlyProcessedMessage();
    return call ? call->getSender() : std::string();
}

KSTATUS CDriverBusObject::Admitted(const std::string& client, Access access) const
{
    // Holding is checked first, so a non-holder gets AS_E_NOTHELD even when the control is also
    // another's. Reads pass whoever holds the control.
    if (m_holders.count(client) == 0)
        return AS_E_NOTHELD;
    if (access != Access::READS && bControlledByAnother(client))
        return AS_E_INUSE;
    return ASSET_S_OK;
}

template <class... Values, class Call>
void CDriverBusObject::Refuse(Result<Values...>& result, Call& call, KSTATUS refusal)
{
    // An empty Driver that carries only the refusal. The call lambda finds no interface, so every
    // status it returns is the refusal, and every output is the value the caller sent.
    Driver refused;
    refused.refusal = refusal;
    AnswerWith(result, call(refused));
}

template <CDriverBusObject::Access access, class... Values, class Call>
void CDriverBusObject::Queue(Result<Values...>&& result, Call call)
{
    // Refusals are answered at once on the bus thread; only admitted calls are queued.
    const std::string client = Caller();
    if (const KSTATUS admitted = Admitted(client, access); admitted != ASSET_S_OK)
        return Refuse(result, call, admitted);
    // Each client gets its own queue, made here on first use when AddHolder gave it none.
    std::shared_ptr<CCallQueue>& queue = m_queues[client];
    if (!queue)
        queue = CCallQueue::Make(m_calls);
    // The result moves into a shared pointer, so the posted lambda can be copied and the reply
    // outlives this method.
    auto answer = std::make_shared<Result<Values...>>(std::move(result));
    // The watch is given the caller's name only when the caller holds the control and asked for
    // the watch; for every other call the name is empty.
    std::string watched = m_bWatching && client == m_sController ? client : std::string();
    // The Driver is captured by shared pointer, so a queued call still finds it after this object
    // is gone.
    if (!queue->bPost([answer, driver = m_driver, call, watched = std::move(watched)]() mutable
                      { Run<access>(*answer, call, *driver, watched); }))
    {
        // No thread to run it on: answered as a driver that failed.
        Refuse(*answer, call, ASSET_E_FAIL);
    }
}

template <CDriverBusObject::Access access, class... Values, class Call>
void CDriverBusObject::Run(Result<Values...>& answer, Call& call, const Driver& driver,
                           const std::string& watched)
{
    if constexpr (access == Access::STARTS_DATA || access == Access::TAKES_DATA)
    {
        // Data of settings that somebody else changed since the holder's
        // set-up are not handed out; a data call ends the set-up either way.
        bool kept = driver.watch.bKept(watched, CountOf(driver));
        if (kept)
        {
            auto out = call(driver);
            if constexpr (access == Access::TAKES_DATA)
                kept = driver.watch.bKept(watched, CountOf(driver));
            if (kept)
                AnswerWith(answer, out);
        }
        // Marked after every data call, whether its data were kept or not.
        driver.watch.DataTaken(watched);
        if (!kept)
            Refuse(answer, call, AS_E_STATECHANGED);
    }
    else
    {
        if constexpr (access == Access::CHANGES)
            driver.watch.BeforeChange(watched, CountOf(driver));
        auto out = call(driver);
        // Counted before the answer, so that the caller reads it.
        if constexpr (access == Access::CHANGES)
        {
            // Counted whatever status the call returned: a failing SetMaxHold still moves the bus
            // count from 4 to 5, as IStateCount asks of a driver that counts itself.
            ++driver.stateChanges;
            driver.watch.AfterChange(watched);
        }
        AnswerWith(answer, out);
    }
}

std::optional<std::uint64_t> CDriverBusObject::CountOf(const Driver& driver)
{
    // Without IStateCount the bus's own count of changing calls is used. A failing GetStateCount
    // gives no count, and the watch receives nullopt.
    if (!driver.stateCount)
        return driver.stateChanges.load();
    std::uint64_t count = 0;
    if (!bDriverSucceeded(driver.stateCount->GetStateCount(count)))
        return std::nullopt;
    return count;
}

template <class... Values, class Call>
void CDriverBusObject::AtOnce(Result<Values...>&& result, Call call)
{
    // Admitted as an operation, so a call on an instrument that another holder controls is
    // refused. An admitted call runs straight on the call threads, not behind the client's queue,
    // and is neither counted nor watched.
    if (const KSTATUS admitted = Admitted(Caller(), Access::OPERATES); admitted != ASSET_S_OK)
        return Refuse(result, call, admitted);
    auto answer = std::make_shared<Result<Values...>>(std::move(result));
    if (!m_calls.bRun([answer, driver = m_driver, call] { AnswerWith(*answer, call(*driver)); }))
        Refuse(*answer, call, ASSET_E_FAIL);
}

// com.vosbeck.Korbel1 -------------------------------------------------------

void CDriverBusObject::GetProperty1(Result<uint32_t, int16_t>&& result, int16_t value)
{
    // Queued as a read, so any holder may ask while another holds the control. The caller's value
    // is the output's starting value and comes back unchanged when the driver refuses.
    Queue<Access::READS>(std::move(result),
                         [value](const Driver& d)
                         {
                             int16_t out = value;
                             const KSTATUS status =
                                 OnKorbel(d, [&](IKorbel& k) { return k.GetProperty1(out); });
                             return std::make_tuple(status, out);
                         });
}

void CDriverBusObject::GetProperty2(Result<uint32_t, int16_t>&& result, int16_t value)
{
    Queue<Access::READS>(std::move(result),
                         [value](const Driver& d)
                         {
                             int16_t out = value;
                             const KSTATUS status =
                                 OnKorbel(d, [&](IKorbel& k) { return k.GetProperty2(out); });
                             return std::make_tuple(status, out);
                         });
}

void CDriverBusObject::SystemControl(Result<uint32_t>&& result, std::string assetName)
{
    // Given no access of its own, so Queue's default access applies.
    Queue(std::move(result), [name = CString(std::move(assetName))](const Driver& d)
          { return OnKorbel(d, [&](IKorbel& k) { return k.SystemControl(name); }); });
}

void CDriverBusObject::SetProperty1(Result<uint32_t>&& result, int64_t value)
{
    Queue<Access::CHANGES>(
        std::move(result),
        [value](const Driver& d) {
            // The bus's 64-bit value is narrowed to long for the driver.
            return OnKorbel(d,
                            [&](IKorbel& k) { return k.SetProperty1(static_cast<long>(value)); });
        });
}

void CDriverBusObject::Initialize(Result<uint32_t>&& result, int64_t cookie)
{
    Queue<Access::CHANGES>(std::move(result),
                           [cookie](const Driver& d) {
                               return OnKorbel(d, [&](IKorbel& k)
                                               { return k.Initialize(static_cast<long>(cookie)); });
                           });
}

void CDriverBusObject::Cleanup(Result<uint32_t>&& result, int64_t cookie)
{
    Queue<Access::CHANGES>(
        std::move(result), [cookie](const Driver& d)
        { return OnKorbel(d, [&](IKorbel& k) { return k.Cleanup(static_cast<long>(cookie)); }); });
}

void CDriverBusObject::Ping(Result<uint32_t>&& result, int64_t cookie)
{
    Queue(std::move(result), [cookie](const Driver& d)
          { return OnKorbel(d, [&](IKorbel& k) { return k.Ping(static_cast<long>(cookie)); }); });
}

void CDriverBusObject::GetString1(Result<uint32_t, std::string>&& result, std::string value)
{
    Queue<Access::READS>(std::move(result),
                         [value = std::move(value)](const Driver& d)
                         {
                             CString out(value);
                             const KSTATUS status =
                                 OnKorbel(d, [&](IKorbel& k) { return k.GetString1(out); });
                             return std::make_tuple(status, out.str());
                         });
}

void CDriverBusObject::GetString2(Result<uint32_t, std::string>&& result, std::string value)
{
    Queue<Access::READS>(std::move(result),
                         [value = std::move(value)](const Driver& d)
                         {
                             CString out(value);
                             const KSTATUS status =
                                 OnKorbel(d, [&](IKorbel& k) { return k.GetString2(out); });
                             return std::make_tuple(status, out.str());
                         });
}

void CDriverBusObject::GetSerialNumber(Result<uint32_t, std::string>&& result,
                                       std::string serialNumber)
{
    Queue<Access::READS>(std::move(result),
                         [serialNumber = std::move(serialNumber)](const Driver& d)
                         {
                             CString out(serialNumber);
                             const KSTATUS status =
                                 OnKorbel(d, [&](IKorbel& k) { return k.GetSerialNumber(out); });
                             return std::make_tuple(status, out.str());
                         });
}

void CDriverBusObject::Abort(Result<uint32_t>&& result)
{
    // Not behind the holder's calls: it ends the one that is taking its time.
    // Refused while another holder has the control (it would end that
    // holder's operation); not counted, since it changes no setting.
    AtOnce(std::move(result),
           [](const Driver& d) { return OnKorbel(d, [](IKorbel& k) { return k.Abort(); }); });
}

std::tuple<uint32_t, int64_t> CDriverBusObject::Advise()
{
    const std::string client = Caller();
    // Only a holder may advise. The sink is made before the driver has given its cookie.
    if (m_holders.count(client) == 0)
        return {AS_E_NOTHELD, 0};
    auto sink = std::make_shared<Sink>(m_forwarder, m_sPath, client);
    long cookie = 0;
    const KSTATUS status = m_driver->object->Advise(sink, cookie);
    // On failure the new sink is let go here, and the client gets cookie 0 with the driver's
    // status.
    if (!bDriverSucceeded(status))
        return {status, 0};
    sink->SetCookie(cookie);
    // The map keeps the sink alive and records its client, so DropHolder and the destructor can
    // take the advise back.
    m_advised[cookie] = Advised{client, std::move(sink)};
    return {status, cookie};
}

uint32_t CDriverBusObject::TakeControl(const std::string& holder)
{
    const std::string client = Caller();
    // Admitted as an operation: a holder may take the control when nobody has it or when it holds
    // the control already. Each take adds one, so two takes and one GiveControl leave the client
    // the controller. The name reported is that of the latest take.
    if (const KSTATUS admitted = Admitted(client, Access::OPERATES); admitted != ASSET_S_OK)
        return admitted;
    m_sController = client;
    m_sControllerName = holder;
    ++m_nControlTakes;
    return ASSET_S_OK;
}

uint32_t CDriverBusObject::GiveControl()
{
    // Only the controller can give the control back. The control and the watch end when its takes
    // reach 0.
    if (m_sController.empty() || m_sController != Caller())
        return ASSET_E_FAIL;
    if (--m_nControlTakes == 0)
    {
        m_sController.clear();
        m_sControllerName.clear();
        m_bWatching = false;
    }
    return ASSET_S_OK;
}

uint32_t CDriverBusObject::WatchSettings()
{
    const std::string client = Caller();
    if (m_holders.count(client) == 0)
        return AS_E_NOTHELD;
    // Only the client that holds the control may ask for the watch.
    if (m_sController.empty() || m_sController != client)
        return ASSET_E_FAIL;
    // Asked again under the same control (another hold of the program): the
    // set-up the watch noted stays.
    if (!m_bWatching)
        m_driver->watch.Begin(client);
    m_bWatching = true;
    return ASSET_S_OK;
}

std::tuple<uint32_t, std::string> CDriverBusObject::GetController()
{
    if (const KSTATUS admitted = Admitted(Caller(), Access::READS); admitted != ASSET_S_OK)
        return {admitted, std::string()};
    // Any holder may read the name, whoever holds the control; the name is empty when nobody does.
    return {ASSET_S_OK, m_sControllerName};
}

std::tuple<uint32_t, uint64_t> CDriverBusObject::GetStateCount()
{
    if (const KSTATUS admitted = Admitted(Caller(), Access::READS); admitted != ASSET_S_OK)
        return {admitted, 0};
    // A driver that counts its own changes also counts what its operations
    // change when they complete; the calls on the bus are counted otherwise.
    if (m_driver->stateCount)
    {
        std::uint64_t count = 0;
        // The driver's status is passed on with the count; when GetStateCount leaves the count
        // unwritten, the answer carries 0.
        const KSTATUS status = m_driver->stateCount->GetStateCount(count);
        return {status, count};
    }
    return {ASSET_S_OK, m_driver->stateChanges.load()};
}

uint32_t CDriverBusObject::Unadvise(const int64_t& cookie)
{
    // Only the client that advised a cookie may take it back.
    auto it = m_advised.find(static_cast<long>(cookie));
    // A cookie advised by another client is refused the same way as an unknown cookie.
    if (it == m_advised.end() || it->second.client != Caller())
        return ASSET_E_FAIL;
    // The entry, and with it this object's reference to the sink, goes first. The driver's
    // Unadvise status is the answer.
    m_advised.erase(it);
    return m_driver->object->Unadvise(static_cast<long>(cookie));
}

// com.vosbeck.EMIReceiver1 --------------------------------------------------

void CDriverBusObject::LogEventMsg(Result<uint32_t>&& result, int32_t on)
{
    // It switches the driver's event logging for every program, so another
    // holder's control refuses it; it is not counted, since no setting that
    // the data depend on changes (the program sends it whenever it finds a
    // path's receiver, also during its own run).
    Queue<Access::OPERATES>(
        std::move(result), [on](const Driver& d)
        { return OnReceiver(d, [&](IEMIReceiver& r) { return r.LogEventMsg(on); }); });
}

void CDriverBusObject::SetCorrection(Result<uint32_t>&& result, int32_t on)
{
    Queue<Access::CHANGES>(
        std::move(result), [on](const Driver& d)
        { return OnReceiver(d, [&](IEMIReceiver& r) { return r.SetCorrection(on); }); });
}

void CDriverBusObject::SetMarker(Result<uint32_t>&& result, int32_t on)
{
    Queue(std::move(result), [on](const Driver& d)
          { return OnReceiver(d, [&](IEMIReceiver& r) { return r.SetMarker(on); }); });
}

void CDriverBusObject::GetCapabilities(Result<uint32_t, korbelhost_bus::BusCapabilities>&& result,
                                       korbelhost_bus::BusCapabilities in)
{
    Queue<Access::READS>(std::move(result),
                         [in = std::move(in)](const Driver& d)
                         {
                             // The caller's record is the starting point that the driver fills in,
                             // and it goes back converted from what the driver left.
                             __MIDL_IEMIReceiver_0003 capabilities = korbelhost_bus::FromBus(in);
                             const KSTATUS status =
                                 OnReceiver(d, [&](IEMIReceiver& r)
                                            { return r.GetCapabilities(&capabilities); });
                             return std::make_tuple(status, korbelhost_bus::ToBus(capabilities));
                         });
}

void CDriverBusObject::VerifyHardwareModel(Result<uint32_t>&& result)
{
    Queue<Access::READS>(
        std::move(result), [](const Driver& d)
        { return OnReceiver(d, [](IEMIReceiver& r) { return r.VerifyHardwareModel(); }); });
}

void CDriverBusObject::Setup(Result<uint32_t>&& result, int64_t cookie)
{
    Queue<Access::CHANGES>(std::move(result),
                           [cookie](const Driver& d) {
                               return OnReceiver(d, [&](IEMIReceiver& r)
                                                 { return r.Setup(static_cast<long>(cookie)); });
                           });
}

void CDriverBusObject::Preset(Result<uint32_t>&& result, int64_t cookie)
{
    Queue<Access::CHANGES>(std::move(result),
                           [cookie](const Driver& d) {
                               return OnReceiver(d, [&](IEMIReceiver& r)
                                                 { return r.Preset(static_cast<long>(cookie)); });
                           });
}

void CDriverBusObject::GetAvailAmpCorrectionPoints(Result<uint32_t, int32_t>&& result,
                                                   int32_t count)
{
    Queue<Access::READS>(std::move(result),
                         [count](const Driver& d)
                         {
                             int out = count;
                             const KSTATUS status =
                                 OnReceiver(d, [&](IEMIReceiver& r)
                                            { return r.GetAvailAmpCorrectionPoints(out); });
                             return std::make_tuple(status, static_cast<int32_t>(out));
                         });
}

void CDriverBusObject::SendAmpCorrection(Result<uint32_t>&& result,
                                         std::vector<sdbus::Struct<double, double>> points,
                                         int32_t freqScale, int32_t units, int32_t correctionSet)
{
    // The points are converted on the bus thread before queuing. The correction is narrowed from
    // double to float: 1.25 stays exact, while 0.1 becomes the nearest float.
    std::vector<FREQAMP> table;
    table.reserve(points.size());
    for (const auto& point : points)
        table.push_back(FREQAMP{std::get<0>(point), static_cast<float>(std::get<1>(point))});
    Queue<Access::CHANGES>(
        std::move(result),
        [table = std::move(table), freqScale, units, correctionSet](const Driver& d)
        {
            return OnReceiver(d,
                              [&](IEMIReceiver& r)
                              {
                                  // The scale, unit and set numbers are cast to the driver's enums
                                  // as received, and the driver judges them.
                                  return r.SendAmpCorrection(
                                      table.data(), static_cast<unsigned int>(table.size()),
                                      static_cast<INTERPOLATION>(freqScale),
                                      static_cast<AMPUNITS>(units),
                                      static_cast<__MIDL_IEMIReceiver_0002>(correctionSet));
                              });
        });
}

void CDriverBusObject::ClearAmpCorrection(Result<uint32_t>&& result)
{
    Queue<Access::CHANGES>(
        std::move(result), [](const Driver& d)
        { return OnReceiver(d, [](IEMIReceiver& r) { return r.ClearAmpCorrection(); }); });
}

void CDriverBusObject::SendLimitLine(
    Result<uint32_t>&& result, std::vector<sdbus::Struct<double, double, double, double>> segments,
    int32_t margin, int32_t freqScale, int32_t ampScale, int32_t limitIndex)
{
    std::vector<FREQAMPSEGMENT> line;
    line.reserve(segments.size());
    // Each bus segment gives the four fields in order, and the second and fourth are narrowed to
    // float.
    for (const auto& s : segments)
        line.push_back(FREQAMPSEGMENT{std::get<0>(s), static_cast<float>(std::get<1>(s)),
                                      std::get<2>(s), static_cast<float>(std::get<3>(s))});
    Queue(std::move(result),
          [line = std::move(line), margin, freqScale, ampScale, limitIndex](const Driver& d)
          {
              return OnReceiver(d,
                                [&](IEMIReceiver& r)
                                {
                                    return r.SendLimitLine(
                                        line.data(), static_cast<int>(line.size()), margin,
                                        static_cast<INTERPOLATION>(freqScale),
                                        static_cast<INTERPOLATION>(ampScale), limitIndex);
                                });
          });
}

void CDriverBusObject::SetUsePreamp(Result<uint32_t>&& result, int32_t on)
{
    Queue<Access::CHANGES>(
        std::move(result), [on](const Driver& d)
        { return OnReceiver(d, [&](IEMIReceiver& r) { return r.SetUsePreamp(on); }); });
}

void CDriverBusObject::SetMaxHold(Result<uint32_t>&& result, int32_t on)
{
    Queue<Access::CHANGES>(
        std::move(result), [on](const Driver& d)
        { return OnReceiver(d, [&](IEMIReceiver& r) { return r.SetMaxHold(on); }); });
}

void CDriverBusObject::RestoreState(Result<uint32_t>&& result)
{
    Queue<Access::CHANGES>(
        std::move(result), [](const Driver& d)
        { return OnReceiver(d, [](IEMIReceiver& r) { return r.RestoreState(); }); });
}

void CDriverBusObject::SaveState(Result<uint32_t>&& result)
{
    Queue(std::move(result), [](const Driver& d)
          { return OnReceiver(d, [](IEMIReceiver& r) { return r.SaveState(); }); });
}

void CDriverBusObject::SetState(Result<uint32_t>&& result, korbelhost_bus::BusState state,
                                int32_t flag)
{
    // Counted as a change even when the record cannot be read, since Run counts every changing
    // call whatever its status.
    Queue<Access::CHANGES>(std::move(result),
                           [state = std::move(state), flag](const Driver& d)
                           {
                               // Only the status is sent; the record as the driver left it is
                               // dropped.
                               return std::get<0>(
                                   OnState(d, state,
                                           [&](IEMIReceiver& r, __MIDL_IEMIReceiver_0004* s)
                                           { return r.SetState(s, flag); }));
                           });
}

void CDriverBusObject::GetState(Result<uint32_t, korbelhost_bus::BusState>&& result,
                                korbelhost_bus::BusState state)
{
    // Uses Queue's default access. The reply carries the record the driver filled in.
    Queue(std::move(result),
          [state = std::move(state)](const Driver& d)
          {
              return OnState(d, state,
                             [](IEMIReceiver& r, __MIDL_IEMIReceiver_0004* s)
                             { return r.GetState(s); });
          });
}

void CDriverBusObject::GetFreqUncertainty(Result<uint32_t, double>&& result, double start,
                                          double stop, double rbw, double uncertainty)
{
    Queue<Access::READS>(
        std::move(result),
        [start, stop, rbw, uncertainty](const Driver& d)
        {
            double out = uncertainty;
            // The bandwidth travels as double on the bus and is narrowed to float for the driver.
            const KSTATUS status = OnReceiver(
                d, [&](IEMIReceiver& r)
                { return r.GetFreqUncertainty(start, stop, static_cast<float>(rbw), out); });
            return std::make_tuple(status, out);
        });
}

void CDriverBusObject::GetSpanUncertainty(Result<uint32_t, double>&& result, double span,
                                          double freq, double uncertainty)
{
    Queue<Access::READS>(std::move(result),
                         [span, freq, uncertainty](const Driver& d)
                         {
                             double out = uncertainty;
                             const KSTATUS status =
                                 OnReceiver(d, [&](IEMIReceiver& r)
                                            { return r.GetSpanUncertainty(span, freq, out); });
                             return std::make_tuple(status, out);
                         });
}

void CDriverBusObject::ValidateState(Result<uint32_t, korbelhost_bus::BusState, int32_t>&& result,
                                     korbelhost_bus::BusState state, int32_t parameter)
{
    Queue<Access::READS>(
        std::move(result),
        [state = std::move(state), parameter](const Driver& d)
        {
            // The parameter goes in as the starting fault and comes back as the driver left it:
            // sent as RCV_PARAM_NONE, it is answered with whatever setting the driver named.
            auto fault = static_cast<__MIDL_IEMIReceiver_0005>(parameter);
            auto [status, out] = OnState(d, state,
                                         [&](IEMIReceiver& r, __MIDL_IEMIReceiver_0004* s)
                                         { return r.ValidateState(s, &fault); });
            return std::make_tuple(status, std::move(out), static_cast<int32_t>(fault));
        });
}

void CDriverBusObject::IncrementParameter(Result<uint32_t, korbelhost_bus::BusState>&& result,
                                          korbelhost_bus::BusState state, int32_t parameter)
{
    // Queued as a read: it works on the record the caller sends, and it is neither counted nor
    // refused under another holder's control.
    Queue<Access::READS>(std::move(result),
                         [state = std::move(state), parameter](const Driver& d)
                         {
                             return OnState(
                                 d, state,
                                 [&](IEMIReceiver& r, __MIDL_IEMIReceiver_0004* s) {
                                     return r.IncrementParameter(
                                         s, static_cast<__MIDL_IEMIReceiver_0005>(parameter));
                                 });
                         });
}

void CDriverBusObject::DecrementParameter(Result<uint32_t, korbelhost_bus::BusState>&& result,
                                          korbelhost_bus::BusState state, int32_t parameter)
{
    Queue<Access::READS>(std::move(result),
                         [state = std::move(state), parameter](const Driver& d)
                         {
                             return OnState(
                                 d, state,
                                 [&](IEMIReceiver& r, __MIDL_IEMIReceiver_0004* s) {
                                     return r.DecrementParameter(
                                         s, static_cast<__MIDL_IEMIReceiver_0005>(parameter));
                                 });
                         });
}

void CDriverBusObject::SetDemod(Result<uint32_t>&& result, int32_t demod, double dwellTime)
{
    Queue<Access::CHANGES>(
        std::move(result),
        [demod, dwellTime](const Driver& d)
        {
            // The dwell time is narrowed to float, and the demodulation number is cast to DEMOD as
            // received.
            return OnReceiver(
                d, [&](IEMIReceiver& r)
                { return r.SetDemod(static_cast<DEMOD>(demod), static_cast<float>(dwellTime)); });
        });
}

void CDriverBusObject::SetContinuousSweep(Result<uint32_t>&& result, int32_t on)
{
    Queue<Access::CHANGES>(
        std::move(result), [on](const Driver& d)
        { return OnReceiver(d, [&](IEMIReceiver& r) { return r.SetContinuousSweep(on); }); });
}

void CDriverBusObject::Tune(Result<uint32_t>&& result, double start, double stop)
{
    Queue<Access::CHANGES>(
        std::move(result), [start, stop](const Driver& d)
        { return OnReceiver(d, [&](IEMIReceiver& r) { return r.Tune(start, stop); }); });
}

void CDriverBusObject::Sweep(Result<uint32_t>&& result, int64_t cookie)
{
    // A call that starts data, so the watch checks it only before the call runs. It ends the
    // holder's set-up either way.
    Queue<Access::STARTS_DATA>(
        std::move(result),
        [cookie](const Driver& d) {
            return OnReceiver(d,
                              [&](IEMIReceiver& r) { return r.Sweep(static_cast<long>(cookie)); });
        });
}

void CDriverBusObject::GetTrace(Result<uint32_t, std::vector<double>>&& result, uint32_t room)
{
    Queue<Access::TAKES_DATA>(
        std::move(result),
        [room](const Driver& d)
        {
            // The room a caller asks for is bounded, so that no caller
            // makes the server take memory without end.
            std::vector<float> amplitudes(
                d.receiver ? std::min(room, korbelhost_bus::MAX_TRACE_POINTS) : 0u);
            // On input, the room given to the driver; on output, the number of points the driver
            // wrote.
            unsigned int count = static_cast<unsigned int>(amplitudes.size());
            const KSTATUS status = OnReceiver(d, [&](IEMIReceiver& r)
                                              { return r.GetTrace(amplitudes.data(), count); });
            // Trimmed to what the driver reported but never beyond the buffer: a room of 600 with
            // 401 points written sends 401 values, widened to double.
            amplitudes.resize(std::min<std::size_t>(count, amplitudes.size()));
            return std::make_tuple(status,
                                   std::vector<double>(amplitudes.begin(), amplitudes.end()));
        });
}

void CDriverBusObject::PositionMarker(Result<uint32_t>&& result, double freq)
{
    Queue(std::move(result), [freq](const Driver& d)
          { return OnReceiver(d, [&](IEMIReceiver& r) { return r.PositionMarker(freq); }); });
}

void CDriverBusObject::GetSignalAtMarker(Result<uint32_t, korbelhost_bus::BusSignal>&& result,
                                         korbelhost_bus::BusSignal signal)
{
    // A call that takes data, so the watch checks it before and after the driver call, as with
    // GetTrace.
    Queue<Access::TAKES_DATA>(std::move(result),
                              [signal = std::move(signal)](const Driver& d)
                              {
                                  __MIDL_IEMIReceiver_0001 record = korbelhost_bus::FromBus(signal);
                                  const KSTATUS status =
                                      OnReceiver(d, [&](IEMIReceiver& r)
                                                 { return r.GetSignalAtMarker(&record); });
                                  return std::make_tuple(status, korbelhost_bus::ToBus(record));
                              });
}

void CDriverBusObject::MeasureSignal(Result<uint32_t, korbelhost_bus::BusSignal>&& result,
                                     korbelhost_bus::BusSignal signal,
                                     std::vector<korbelhost_bus::BusState> peakState,
                                     std::vector<korbelhost_bus::BusState> quasiPeakState,
                                     std::vector<korbelhost_bus::BusState> averageState)
{
    Queue<Access::TAKES_DATA>(
        std::move(result),
        [signal = std::move(signal), lists =
                                         std::array<std::vector<korbelhost_bus::BusState>, 3>{
                                             std::move(peakState), std::move(quasiPeakState),
                                             std::move(averageState)}](const Driver& d)
        {
            // Each state is a list of none (not measured with that
            // detector) or one.
            __MIDL_IEMIReceiver_0004 states[3];
            const __MIDL_IEMIReceiver_0004* given[3] = {};
            bool bRead = true;
            for (int i = 0; i < 3; ++i)
            {
                // A list with more than one state, or one that cannot be read, makes the whole
                // call RCV_E_BADPARAM. After the first failure the later lists are not read.
                bRead = bRead && lists[i].size() <= 1 &&
                        (lists[i].empty() || korbelhost_bus::bFromBus(lists[i].front(), states[i]));
                // Peak with one state, quasi-peak empty and average with one state pass the first
                // and third records and null for quasi-peak.
                if (lists[i].size() == 1)
                    given[i] = &states[i];
            }
            __MIDL_IEMIReceiver_0001 record = korbelhost_bus::FromBus(signal);
            const KSTATUS status =
                OnReceiver(d,
                           [&](IEMIReceiver& r) {
                               return bRead ? r.MeasureSignal(&record, given[0], given[1], given[2])
                                            : RCV_E_BADPARAM;
                           });
            // After a bad list, the caller's signal record is echoed back unchanged.
            return std::make_tuple(status, bRead ? korbelhost_bus::ToBus(record) : signal);
        });
}

void CDriverBusObject::GetFrequencyRange(Result<uint32_t, double, double>&& result,
                                         std::string input, double start, double stop)
{
    Queue<Access::READS>(std::move(result),
                         [input = CString(std::move(input)), start, stop](const Driver& d)
                         {
                             double outStart = start;
                             double outStop = stop;
                             const KSTATUS status = OnReceiver(
                                 d, [&](IEMIReceiver& r)
                                 { return r.GetFrequencyRange(input, outStart, outStop); });
                             return std::make_tuple(status, outStart, outStop);
                         });
}

void CDriverBusObject::ReceiverInputFromFreq(Result<uint32_t, std::string>&& result, double start,
                                             double stop, std::string input)
{
    Queue<Access::READS>(std::move(result),
                         [input = std::move(input), start, stop](const Driver& d)
                         {
                             // The caller's input name is the starting value, and it comes back as
                             // the driver left it.
                             CString out(input);
                             const KSTATUS status =
                                 OnReceiver(d, [&](IEMIReceiver& r)
                                            { return r.ReceiverInputFromFreq(start, stop, out); });
                             return std::make_tuple(status, out.str());
                         });
}
