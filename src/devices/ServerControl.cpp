#include "devices/ServerControl.h"

#include "devices/AssetServerConnection.h"
#include "korbelhost/KorbelControl.h"
#include "korbelhost/KorbelObject.h"
#include "korbelhost/StateCount.h"
#include "toolwell/AppAccess.h"
#include "toolwell/Application.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace
{
std::atomic<bool> s_bLeftOut{false};
} // namespace

bool CServerControl::bTake(IKorbelObject& object)
{
    if (m_bTaken.load())
        return true;
    auto* control = QueryKorbelInterface<IKorbelControl>(object);
    if (!control)
        return true;
    const KSTATUS status = control->TakeControl(sHolderName());
    if (status == AS_E_INUSE)
        return false;
    // Any other failure (a server gone) fails the device's next call anyway.
    m_bTaken = bDriverSucceeded(status);
    return true;
}

bool CServerControl::bTakeWatched(IKorbelObject& object)
{
    if (m_bTaken.load())
    {
        Watch(object);
        return true;
    }
    auto* control = QueryKorbelInterface<IKorbelControl>(object);
    // A server that is gone fails the device's next call anyway.
    if (!control || control->SendTakeControl(sHolderName()) != ASSET_S_OK)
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

void CServerControl::Watch(IKorbelObject& object)
{
    if (!m_bTaken.load() || m_bWatched.load())
        return;
    auto* control = QueryKorbelInterface<IKorbelControl>(object);
    m_bWatched = control && control->WatchSettings() == ASSET_S_OK;
}

KSTATUS CServerControl::GiveBack(IKorbelObject& object)
{
    m_bWatched = false;
    if (!m_bTaken.exchange(false))
        return ASSET_S_OK;
    auto* control = QueryKorbelInterface<IKorbelControl>(object);
    // A server that is gone took the control with it.
    return control ? control->GiveControl() : ASSET_S_OK;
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
    auto* counter = bLeftOut() ? nullptr : QueryKorbelInterface<IStateCount>(object);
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

void CServerControl::LeaveOut(bool leaveOut)
{
    s_bLeftOut = leaveOut;
}

bool CServerControl::bLeftOut()
{
    return s_bLeftOut.load();
}
