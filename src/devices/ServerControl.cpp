#include "devices/ServerControl.h"

#include "devices/AssetServerConnection.h"
#include "korbelhost/KorbelControl.h"
#include "korbelhost/KorbelObject.h"
#include "korbelhost/StateCount.h"
#include "toolwell/AppAccess.h"
#include "toolwell/Application.h"

#include <cerrno>
#include <unistd.h>

bool CServerControl::bTake(const CString& asset, bool watched)
{
    if (m_bTaken.load())
        return true;
    CAssetServerConnection server;
    if (!server.pGetServer() || server->GetAssetByName(asset, m_pObject) != AS_S_OK || !m_pObject)
    {
        m_pObject.reset();
        return true;
    }
    m_sAsset = asset;
    const bool free = bTakeControl(*m_pObject, watched);
    if (m_bTaken.load())
        return true;
    // No control to keep (or another program's): the use goes at once.
    m_pObject.reset();
    if (watched)
        server->ReleaseAssetSoon(m_sAsset);
    else
        server->ReleaseAssetByName(m_sAsset);
    return free;
}

bool CServerControl::bTakeControl(IKorbelObject& object, bool watched)
{
    auto* control = QueryKorbelInterface<IKorbelControl>(object);
    if (!control)
        return true;
    if (!watched)
    {
        const KSTATUS status = control->TakeControl(sHolderName());
        if (status == AS_E_INUSE)
            return false;
        // Any other failure (a server gone) fails the device's next call anyway.
        m_bTaken = bDriverSucceeded(status);
        return true;
    }
    // A server that is gone fails the device's next call anyway.
    if (control->SendTakeControl(sHolderName()) != ASSET_S_OK)
        return true;
    if (control->WatchSettings() == ASSET_S_OK)
    {
        m_bTaken = true;
        m_bWatched = true;
        return true;
    }
    // No watch: another program has the control, or the server has the
    // control without the watch (an earlier build) or none at all (an older
    // one, which the object finds here and answers no control from now on).
    CString holder;
    if (!bDriverSucceeded(control->GetController(holder)))
        return true;
    m_bTaken = holder == sHolderName();
    return m_bTaken.load();
}

void CServerControl::Watch()
{
    if (!m_pObject || !m_bTaken.load() || m_bWatched.load())
        return;
    auto* control = QueryKorbelInterface<IKorbelControl>(*m_pObject);
    m_bWatched = control && control->WatchSettings() == ASSET_S_OK;
}

void CServerControl::GiveBack(bool soon)
{
    m_bWatched = false;
    if (!m_pObject)
        return;
    KSTATUS answer = ASSET_S_OK;
    if (m_bTaken.exchange(false))
        if (auto* control = QueryKorbelInterface<IKorbelControl>(*m_pObject))
            answer = control->GiveControl();
    m_pObject.reset();
    // A server that has ended holds no use of this one.
    if (answer == AS_E_NOSERVER)
        return;
    CAssetServerConnection server;
    if (!server.pGetServer())
        return;
    if (soon)
        server->ReleaseAssetSoon(m_sAsset);
    else
        server->ReleaseAssetByName(m_sAsset);
}

CString CServerControl::sHolderName()
{
    const IApplication* app = pGetApp();
    const CString name = app ? app->sGetAppName() : CString(program_invocation_short_name);
    return CString::Formatted("%s, process %d", name.c_str(), static_cast<int>(::getpid()));
}

CString CServerControl::sController(IKorbelObject* object)
{
    CString holder;
    auto* control = object ? QueryKorbelInterface<IKorbelControl>(*object) : nullptr;
    if (control && !bDriverSucceeded(control->GetController(holder)))
        holder.Empty();
    return holder;
}

CString CServerControl::sOtherController(const CString& assetName)
{
    CAssetServerConnection server;
    std::shared_ptr<IKorbelObject> object;
    if (!server.pGetServer() || server->GetAssetByName(assetName, object) != AS_S_OK)
        return CString();
    CString holder = sController(object.get());
    object.reset();
    server->ReleaseAssetByName(assetName);
    return holder == sHolderName() ? CString() : holder;
}

std::optional<std::uint64_t> CServerControl::StateCount(IKorbelObject& object,
                                                        std::uint32_t& status)
{
    status = ASSET_S_OK;
    auto* counter = QueryKorbelInterface<IStateCount>(object);
    if (!counter)
        return std::nullopt;
    std::uint64_t count = 0;
    status = counter->GetStateCount(count);
    // An object that turns out to keep no count (one of an older asset
    // server) answers the interface no more: no count, and no failure.
    if (!bDriverSucceeded(status) && !QueryKorbelInterface<IStateCount>(object))
    {
        status = ASSET_S_OK;
        return std::nullopt;
    }
    return count;
}
