/*
 * Implements the process-wide bus proxy. Shared hands out one instance, which lives only while its
 * users hold it. Link makes or replaces the single current link under m_mutex, and OverTheBus runs
 * each server call against that link. If a call fails because the server has gone, the link is
 * forgotten and the call is tried once more through a new link; other bus errors and allocation
 * failures answer AS_E_NOSERVER. GetAssetByName wraps the returned path in a CKorbelObjectProxy
 * that shares the link, so that object keeps the same server alive.
 */
#include "korbelhost/bus/KorbelServerProxy.h"

#include "korbelhost/bus/KorbelHostBus.h"
#include "korbelhost/bus/KorbelObjectProxy.h"

#include <new>
#include <system_error>

std::shared_ptr<CKorbelServerProxy> CKorbelServerProxy::Shared()
{
    static std::mutex s_mutex;
    // A weak pointer, so once every user has released the proxy, the next Shared call builds a new
    // one instead of reviving the old.
    static std::weak_ptr<CKorbelServerProxy> s_proxy;
    std::lock_guard lock(s_mutex);
    if (std::shared_ptr<CKorbelServerProxy> proxy = s_proxy.lock())
        return proxy;
    auto proxy = std::make_shared<CKorbelServerProxy>();
    // When no link can be made, the new proxy is dropped and s_proxy stays empty, so a later
    // Shared call tries again.
    if (!proxy->Link())
        return nullptr;
    s_proxy = proxy;
    return proxy;
}

std::string CKorbelServerProxy::ServerName()
{
    std::lock_guard lock(m_mutex);
    return m_link ? m_link->ServerName() : std::string();
}

std::string CKorbelServerProxy::ClientName()
{
    std::lock_guard lock(m_mutex);
    return m_link ? m_link->Connection().getUniqueName() : std::string();
}

std::shared_ptr<CKorbelHostLink> CKorbelServerProxy::Link()
{
    // Declared before the lock_guard, so the replaced link is destroyed after the guard has
    // unlocked m_mutex.
    std::shared_ptr<CKorbelHostLink> gone; // let go after the lock
    std::lock_guard lock(m_mutex);
    // A link whose server has gone is replaced: the new one starts a new
    // server. The driver objects of the former one keep it until they go.
    if (m_link && m_link->bGone())
        gone = std::move(m_link);
    if (!m_link)
    {
        try
        {
            m_link = std::make_shared<CKorbelHostLink>();
        }
        catch (const sdbus::Error&)
        {
            return nullptr; // no session bus, or no server took the reference
        }
        catch (const std::system_error&)
        {
            return nullptr; // the link's loop could not start
        }
    }
    return m_link;
}

void CKorbelServerProxy::Forget(const std::shared_ptr<CKorbelHostLink>& link)
{
    std::shared_ptr<CKorbelHostLink> gone; // let go after the lock
    std::lock_guard lock(m_mutex);
    if (m_link == link)
        gone = std::move(m_link);
}

template <class Call> KSTATUS CKorbelServerProxy::OverTheBus(Call call)
{
    // At most two tries. Example: the current link's server has ended, so the first call throws a
    // server-gone error and Forget drops that link; the second pass calls Link, which makes a new
    // link and starts a new server.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        std::shared_ptr<CKorbelHostLink> link = Link();
        if (!link)
            return AS_E_NOSERVER;
        try
        {
            return call(link);
        }
        catch (const sdbus::Error& error)
        {
            // Any bus error that does not mean the server has gone is not retried.
            if (!bServerGone(error))
                return AS_E_NOSERVER;
            // Forget drops the link only if it is still current, so a newer link made by another
            // thread in the meantime is kept.
            Forget(link);
        }
        catch (const std::bad_alloc&)
        {
            // An allocation failure answers AS_E_NOSERVER at once, without a second try.
            return AS_E_NOSERVER;
        }
    }
    // Reached only when both tries met a server that had gone.
    return AS_E_NOSERVER;
}

using LinkPtr = std::shared_ptr<CKorbelHostLink>;

KSTATUS CKorbelServerProxy::GetAssetList(ZELMAAssetRole role, CString& AssetNameList)
{
    return OverTheBus(
        [&](const LinkPtr& link)
        {
            auto [status, names] = link->Server().GetAssetList(role);
            // The name list is written whatever status the server gave.
            AssetNameList = names;
            return status;
        });
}

KSTATUS CKorbelServerProxy::GetAssetForRole(const CString& AssetName, GUID& AssetCLSID)
{
    return OverTheBus(
        [&](const LinkPtr& link)
        {
            auto [status, clsid] = link->Server().GetAssetForRole(AssetName.str());
            // AssetCLSID is parsed from the bus string only when the server answered AS_S_OK.
            if (status == AS_S_OK)
                GUID::bFromString(CString(clsid), AssetCLSID);
            return status;
        });
}

KSTATUS CKorbelServerProxy::GetAssetByName(const CString& AssetName,
                                           std::shared_ptr<IKorbelObject>& AssetIU)
{
    return OverTheBus(
        [&](const LinkPtr& link)
        {
            auto [status, path, interfaces] = link->Server().GetAssetByName(AssetName.str());
            // On AS_S_OK with the NO_OBJECT path, AssetIU keeps whatever the caller had in it.
            if (status == AS_S_OK && path != korbelhost_bus::NO_OBJECT)
                AssetIU = std::make_shared<CKorbelObjectProxy>(link, path, interfaces);
            return status;
        });
}

KSTATUS CKorbelServerProxy::ReleaseAssetByName(const CString& AssetName)
{
    return OverTheBus([&](const LinkPtr& link)
                      { return link->Server().ReleaseAssetByName(AssetName.str()); });
}

void CKorbelServerProxy::ReleaseAssetSoon(const CString& AssetName)
{
    std::shared_ptr<CKorbelHostLink> link;
    {
        std::lock_guard lock(m_mutex);
        // The link is copied under the lock and then used without it, so the send never holds
        // m_mutex.
        link = m_link;
    }
    // This path neither retries nor makes a new link, so a release can never start a server.
    if (!link || link->bGone())
        return;
    try
    {
        link->Server().SendReleaseAssetByName(AssetName.str());
    }
    catch (const sdbus::Error&) // a server that has gone holds no use
    {
    }
    catch (const std::bad_alloc&) // the server drops the use with this client's connection
    {
    }
}

KSTATUS CKorbelServerProxy::PingAsset(const CString& AssetName)
{
    return OverTheBus([&](const LinkPtr& link)
                      { return link->Server().PingAsset(AssetName.str()); });
}

KSTATUS CKorbelServerProxy::AMGetAsset(int nAsset, Asset& AssetStruct)
{
    return OverTheBus(
        [&](const LinkPtr& link)
        {
            auto [status, asset] = link->Server().AMGetAsset(nAsset);
            if (status == AS_S_OK)
                AssetStruct = korbelhost_bus::FromBus(asset);
            return status;
        });
}

KSTATUS CKorbelServerProxy::AMSetAsset(const Asset& AssetStruct, const CString& oldName)
{
    return OverTheBus(
        [&](const LinkPtr& link)
        { return link->Server().AMSetAsset(korbelhost_bus::ToBus(AssetStruct), oldName.str()); });
}

KSTATUS CKorbelServerProxy::AMChangeAssetName(const CString& oldName, const CString& newName)
{
    return OverTheBus([&](const LinkPtr& link)
                      { return link->Server().AMChangeAssetName(oldName.str(), newName.str()); });
}

KSTATUS CKorbelServerProxy::AMAddNewAsset(const Asset& AssetStruct)
{
    return OverTheBus([&](const LinkPtr& link)
                      { return link->Server().AMAddNewAsset(korbelhost_bus::ToBus(AssetStruct)); });
}

KSTATUS CKorbelServerProxy::AMRemoveAsset(const CString& AssetName)
{
    return OverTheBus([&](const LinkPtr& link)
                      { return link->Server().AMRemoveAsset(AssetName.str()); });
}

KSTATUS CKorbelServerProxy::AMGetInstalledAsset(ZELMAAssetRole role, int& nIKorbel,
                                                InstalledAsset& IAStruct)
{
    return OverTheBus(
        [&](const LinkPtr& link)
        {
            auto [status, index, installed] = link->Server().AMGetInstalledAsset(role, nIKorbel);
            // The server's index is copied back whatever the status; the record itself only on
            // AS_S_OK.
            nIKorbel = index;
            if (status == AS_S_OK)
                IAStruct = korbelhost_bus::FromBus(installed);
            return status;
        });
}

KSTATUS CKorbelServerProxy::AMQuerySerialNumber(const CString& AssetName, CString& SerialNumber)
{
    return OverTheBus(
        [&](const LinkPtr& link)
        {
            auto [status, serial] = link->Server().AMQuerySerialNumber(AssetName.str());
            if (status == AS_S_OK)
                SerialNumber = serial;
            return status;
        });
}

KSTATUS CKorbelServerProxy::ACMGetInfo(const CString& AssetName, Asset& AssetStruct)
{
    return OverTheBus(
        [&](const LinkPtr& link)
        {
            auto [status, asset] = link->Server().ACMGetInfo(AssetName.str());
            if (status == AS_S_OK)
                AssetStruct = korbelhost_bus::FromBus(asset);
            return status;
        });
}
