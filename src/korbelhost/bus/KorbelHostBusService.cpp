/*
 * Serves the asset server's methods on the bus at OBJECT_PATH, passing each call to ZRAssetServer
 * and keeping per-client records of the pooled driver objects. GetAssetByName exports each pooled
 * object once, in m_exports keyed by its pointer, and counts uses per client and name in m_uses.
 * ReleaseAssetByName and a client's departure undo those counts through ReleaseUse. ReleaseUse
 * drops an export when its count reaches zero, then gives the use back to the server. Ping and
 * serial-number calls are answered later from m_calls, but only when no other client controls the
 * object. Admit opens every handler: it refuses calls while the server is quitting and yields the
 * caller's bus name.
 */
#include "korbelhost/bus/KorbelHostBusService.h"

#include "platform/bus/LifetimeNames.h"

#include <algorithm>

// Tells the bus of every change of the asset list; called by the server on
// the thread of the changing call, the event-loop thread.
class CKorbelHostBusService::ListSink : public IKorbelServerC
{
public:
    explicit ListSink(CKorbelHostBusService& service) : m_service(service) {}
    // Announces the asset list change with the server's id. A bus failure is swallowed and AS_S_OK
    // returned, so the server's change never fails because of the bus.
    KSTATUS ASEvent(long nID) noexcept override
    {
        try
        {
            m_service.emitASEvent(static_cast<int32_t>(nID));
        }
        catch (const sdbus::Error&)
        {
            // Nobody in the system listens; a lost announcement changes nothing.
        }
        return AS_S_OK;
    }

private:
    CKorbelHostBusService& m_service;
};

CKorbelHostBusService::CKorbelHostBusService(sdbus::IConnection& connection, ZRAssetServer& server,
                                             CServerLifetime& lifetime)
    : AdaptorInterfaces(connection, korbelhost_bus::OBJECT_PATH), m_connection(connection),
      m_server(server), m_lifetime(lifetime), m_forwarder(connection),
      m_daemon(connection, [this](const std::string& client) { OnDeparture(client); })
{
    m_listSink = std::make_shared<ListSink>(*this);
    m_server.Advise(m_listSink, m_lListCookie);
    // Registered last, so no call reaches the object before the list sink is advised.
    registerAdaptor();
}

CKorbelHostBusService::~CKorbelHostBusService()
{
    // Unregistered first, so no new call arrives while the uses are given back.
    unregisterAdaptor();
    m_server.Unadvise(m_lListCookie);
    // The uses still held go back, so that the pool lets its objects go. The
    // client's name is copied: giving back its last use erases the entry
    // whose key the walk would otherwise go on reading.
    while (!m_uses.empty())
    {
        const std::string client = m_uses.begin()->first;
        // Releases every use and removes the client from m_uses, so each pass shrinks the map and
        // the loop ends.
        OnDeparture(client);
    }
    // Calls still running finish first; their replies find no loop.
    m_calls.JoinAll();
}

std::string CKorbelHostBusService::Admit() const
{
    // Every handler calls this first, so a quitting server refuses all calls with ERROR_QUITTING.
    if (m_lifetime.bIsQuitting())
        throw sdbus::Error(lifetime_names::ERROR_QUITTING,
                           "The asset server is ending; call again to start anew");
    const sdbus::Message* call = getObject().getCurrentlyProcessedMessage();
    // Yields an empty name when no message is being processed.
    return call ? call->getSender() : std::string();
}

std::tuple<uint32_t, std::string> CKorbelHostBusService::GetAssetList(const int32_t& role)
{
    // Here the sender is not needed; only the quitting check matters.
    Admit();
    CString names;
    const KSTATUS status = m_server.GetAssetList(static_cast<ZELMAAssetRole>(role), names);
    return {status, names.str()};
}

std::tuple<uint32_t, std::string>
CKorbelHostBusService::GetAssetForRole(const std::string& AssetName)
{
    Admit();
    GUID clsid;
    const KSTATUS status = m_server.GetAssetForRole(CString(AssetName), clsid);
    // The id text is returned even when the status is a failure.
    return {status, clsid.ToString().str()};
}

std::tuple<uint32_t, sdbus::ObjectPath, std::vector<std::string>>
CKorbelHostBusService::GetAssetByName(const std::string& AssetName)
{
    const std::string client = Admit();
    const CString name(AssetName);
    std::shared_ptr<IKorbelObject> object;
    const KSTATUS status = m_server.GetAssetByName(name, object);
    // A failed get returns the "/" path and no interfaces, and nothing is counted.
    if (status != AS_S_OK || !object)
        return {status, sdbus::ObjectPath(korbelhost_bus::NO_OBJECT), {}};
    // Names of one instrument reach one pooled object, and so one export.
    std::unique_ptr<CDriverBusObject>& exported = m_exports[object.get()];
    // Paths are numbered from m_nNextPath and never reused, for example /KorbelHost/Driver/0 and
    // then /KorbelHost/Driver/1.
    if (!exported)
    {
        exported = std::make_unique<CDriverBusObject>(
            m_connection, korbelhost_bus::DRIVER_PATH_PREFIX + std::to_string(m_nNextPath++),
            object, m_forwarder, m_calls);
    }
    // Counts uses from all clients and names; ReleaseUse removes the export when this count
    // reaches zero.
    ++exported->Uses();
    // One call queue per client and name, made on the first get and shared by later gets of that
    // name.
    std::shared_ptr<CCallQueue>& queue = m_queues[client][name];
    if (!queue)
        queue = CCallQueue::Make(m_calls);
    exported->AddHolder(client, queue);
    // Each get by this client under this name adds one use, and each release takes one away.
    Use& use = m_uses[client][name];
    ++use.count;
    use.object = object.get();
    return {status, sdbus::ObjectPath(exported->Path()), exported->Interfaces()};
}

uint32_t CKorbelHostBusService::ReleaseAssetByName(const std::string& AssetName)
{
    const std::string client = Admit();
    const CString name(AssetName);
    auto held = m_uses.find(client);
    // Releasing a name this client never got fails without touching the server.
    if (held == m_uses.end() || held->second.find(name) == held->second.end())
        return AS_E_FAIL;
    ReleaseUse(client, name);
    return AS_S_OK;
}

void CKorbelHostBusService::ReleaseUse(const std::string& client, const CString& name)
{
    auto held = m_uses.find(client);
    if (held == m_uses.end())
        return;
    auto use = held->second.find(name);
    if (use == held->second.end())
        return;
    const IKorbelObject* object = use->second.object;
    // The name's entry goes once its last use is released.
    if (--use->second.count <= 0)
        held->second.erase(use);
    // The client holds the object while it has a use of it under any name.
    const bool bLastOfClient =
        std::none_of(held->second.begin(), held->second.end(),
                     [object](const auto& other) { return other.second.object == object; });
    // An empty client map is erased, which ends the destructor's loop.
    if (held->second.empty())
        m_uses.erase(held);

    // The export goes first (its sinks unadvised), then the pool's use.
    auto exported = m_exports.find(object);
    if (exported != m_exports.end())
    {
        if (bLastOfClient)
            exported->second->DropHolder(client);
        // The count spans all clients, so the export stays while any use remains.
        if (--exported->second->Uses() <= 0)
            m_exports.erase(exported);
    }
    // One server release for each use, matching each successful GetAssetByName.
    m_server.ReleaseAssetByName(name);
}

void CKorbelHostBusService::OnDeparture(const std::string& client)
{
    m_lifetime.DropClient(client);
    m_queues.erase(client);
    // Every export drops the client as a holder, whether or not it held that export.
    for (auto& [name, exported] : m_exports)
        exported->DropHolder(client);
    auto held = m_uses.find(client);
    if (held == m_uses.end())
        return;
    // A copy, because ReleaseUse erases entries and then the client's whole map, which would free
    // the nodes a walk over the live map reads.
    const std::map<CString, Use> uses = held->second;
    for (const auto& [name, use] : uses)
        for (int i = 0; i < use.count; ++i)
            ReleaseUse(client, name);
}

bool CKorbelHostBusService::bControlledByAnother(const std::string& client,
                                                 const CString& name) const
{
    // A name that is not exported is never controlled by another client, so the call goes on to
    // the server.
    auto exported = m_exports.find(m_server.pPooledObjectOf(name));
    return exported != m_exports.end() && exported->second->bControlledByAnother(client);
}

void CKorbelHostBusService::PingAsset(sdbus::Result<uint32_t>&& result, std::string AssetName)
{
    // Admit runs inside the check, so a quitting server refuses the call before anything is
    // queued.
    if (bControlledByAnother(Admit(), CString(AssetName)))
        return korbelhost_bus::Answer(result, AS_E_INUSE);
    // Moved into a shared_ptr so that both the queued task and the fallback below can answer
    // through it.
    auto answer = std::make_shared<sdbus::Result<uint32_t>>(std::move(result));
    if (!m_calls.bRun([this, answer, name = CString(std::move(AssetName))]
                      { korbelhost_bus::Answer(*answer, m_server.PingAsset(name)); }))
        korbelhost_bus::Answer(*answer, AS_E_PINGFAILED);
}

std::tuple<uint32_t, korbelhost_bus::BusAsset>
CKorbelHostBusService::AMGetAsset(const int32_t& nAsset)
{
    Admit();
    Asset asset;
    const KSTATUS status = m_server.AMGetAsset(nAsset, asset);
    return {status, korbelhost_bus::ToBus(asset)};
}

uint32_t CKorbelHostBusService::AMSetAsset(const korbelhost_bus::BusAsset& AssetStruct,
                                           const std::string& oldName)
{
    Admit();
    return m_server.AMSetAsset(korbelhost_bus::FromBus(AssetStruct), CString(oldName));
}

uint32_t CKorbelHostBusService::AMChangeAssetName(const std::string& oldName,
                                                  const std::string& newName)
{
    Admit();
    return m_server.AMChangeAssetName(CString(oldName), CString(newName));
}

uint32_t CKorbelHostBusService::AMAddNewAsset(const korbelhost_bus::BusAsset& AssetStruct)
{
    Admit();
    return m_server.AMAddNewAsset(korbelhost_bus::FromBus(AssetStruct));
}

uint32_t CKorbelHostBusService::AMRemoveAsset(const std::string& AssetName)
{
    Admit();
    return m_server.AMRemoveAsset(CString(AssetName));
}

std::tuple<uint32_t, int32_t, korbelhost_bus::BusInstalledAsset>
CKorbelHostBusService::AMGetInstalledAsset(const int32_t& role, const int32_t& nIKorbel)
{
    Admit();
    // The server may change the index, and the changed value is what the caller gets back.
    int index = nIKorbel;
    InstalledAsset installed;
    const KSTATUS status =
        m_server.AMGetInstalledAsset(static_cast<ZELMAAssetRole>(role), index, installed);
    return {status, index, korbelhost_bus::ToBus(installed)};
}

void CKorbelHostBusService::AMQuerySerialNumber(sdbus::Result<uint32_t, std::string>&& result,
                                                std::string AssetName)
{
    if (bControlledByAnother(Admit(), CString(AssetName)))
        return korbelhost_bus::Answer(result, AS_E_INUSE, std::string());
    auto answer = std::make_shared<sdbus::Result<uint32_t, std::string>>(std::move(result));
    if (!m_calls.bRun(
            [this, answer, name = CString(std::move(AssetName))]
            {
                CString serial;
                const KSTATUS status = m_server.AMQuerySerialNumber(name, serial);
                korbelhost_bus::Answer(*answer, status, serial.str());
            }))
        korbelhost_bus::Answer(*answer, AS_E_FAIL, std::string());
}

std::tuple<uint32_t, korbelhost_bus::BusAsset>
CKorbelHostBusService::ACMGetInfo(const std::string& AssetName)
{
    Admit();
    Asset asset;
    const KSTATUS status = m_server.ACMGetInfo(CString(AssetName), asset);
    // The record is converted even when the status is a failure.
    return {status, korbelhost_bus::ToBus(asset)};
}
