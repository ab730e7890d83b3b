#include "devices/ReceiverHold.h"

#include "devices/AssetServerConnection.h"
#include "devices/AutoDevice.h"
#include "korbelhost/KorbelObject.h"
#include "korbelhost/ServerEnd.h"

#include <exception>
#include <utility>

CReceiverHold::CReceiverHold(CAutoDevice& device, CObject* owner, unsigned long timeout,
                             CONNECTION connection)
    : m_device(device), m_pOwner(owner), m_eConnection(connection)
{
    // The owner is the controller on another thread too when it holds the
    // device there: only a take this thread holds is this hold's.
    if (m_device.pSetControllingObject(m_pOwner, true, timeout) != m_pOwner)
        return;
    if (!m_device.bControlledHere() || m_device.bHeldElsewhere())
    {
        // Another thread's connection (a run's worker between its bands):
        // the device is left to it.
        if (m_device.bControlledHere())
            m_device.pSetControllingObject(m_pOwner, false, 0);
        return;
    }
    m_bHeld = true;
    m_bClaimedBefore = m_device.bConnectedHere();
    m_bConnectedBefore = m_bClaimedBefore || m_device.bParked();
    // The run has the control at the server: nothing to take there again.
    m_bUnderRun = m_device.bRunHasControl();
    if (m_bUnderRun)
        return;
    try
    {
        TakeAtServer();
    }
    catch (const std::exception&) // no memory for the server's connection: nothing is kept
    {
        GiveBack();
        throw;
    }
}

CReceiverHold::CReceiverHold(CAutoDevice& device, GiveWay) : m_device(device), m_bVisit(true)
{
    if (!m_device.bBeginVisit())
        return;
    // An operation of another thread, or another thread's connection (a
    // band of the run): the reader takes its fallback.
    if ((m_device.bControlled() && !m_device.bControlledHere()) || m_device.bHeldElsewhere())
    {
        m_device.EndVisit();
        return;
    }
    m_bHeld = true;
}

CReceiverHold::CReceiverHold(CAutoDevice& device, AtServer, std::function<void()> onServerEnd)
    : m_device(device), m_bRunHold(true)
{
    // Held for the run from here on, whatever the server keeps.
    m_device.MarkRunHold(true);
    try
    {
        TakeAtServer();
    }
    catch (const std::exception&) // no memory for the server's connection: nothing is kept
    {
        m_device.MarkRunHold(false);
        throw;
    }
    m_bHeld = m_pObject != nullptr;
    if (!m_bHeld)
        return;
    m_device.MarkRunControl(true);
    auto* end = onServerEnd ? QueryKorbelInterface<IServerEnd>(*m_pObject) : nullptr;
    if (!end)
        return;
    try
    {
        m_lEndWatch = end->lWatchEnd(std::move(onServerEnd));
        m_pServerEnd = end;
    }
    catch (const std::exception&) // no memory for the watch: nothing is kept
    {
        GiveBack();
        m_device.MarkRunHold(false);
        throw;
    }
}

CReceiverHold::~CReceiverHold()
{
    try
    {
        GiveBack();
    }
    catch (const std::exception&) // no memory for the server's connection: its end takes the use
    {
    }
    if (m_bRunHold)
        m_device.MarkRunHold(false);
}

void CReceiverHold::TakeAtServer()
{
    // A use of the driver object of the hold's own: the control lasts as
    // long as the hold, whether the device connects, lets go or connects
    // anew meanwhile.
    if (CServerControl::bLeftOut())
        return;
    m_sAsset = m_device.sGetName();
    CAssetServerConnection server;
    if (!server.pGetServer() || server->GetAssetByName(m_sAsset, m_pObject) != AS_S_OK)
    {
        m_pObject.reset();
        return;
    }
    // A run's hold asks for the watch with its take: one wait for both.
    m_bRefused = !(m_bRunHold ? m_serverControl.bTakeWatched(*m_pObject)
                              : m_serverControl.bTake(*m_pObject));
    if (m_serverControl.bTaken())
        return;
    // No control to keep (or another program's): the use goes at once.
    m_pObject.reset();
    if (m_bRunHold)
        server->ReleaseAssetSoon(m_sAsset);
    else
        server->ReleaseAssetByName(m_sAsset);
}

void CReceiverHold::WatchSettings()
{
    if (!m_pObject)
        return;
    // Nothing asked again when the server watches already (a run's hold
    // asked with its take).
    m_serverControl.Watch(*m_pObject);
    if (m_bRunHold && m_serverControl.bWatched() && !m_bMarkedWatch)
    {
        m_bMarkedWatch = true;
        m_device.MarkRunWatch(true);
    }
}

bool CReceiverHold::bHeldAtServer() const
{
    return m_serverControl.bWatched() || (m_bUnderRun && m_device.bRunWatched());
}

void CReceiverHold::LetGo()
{
    if (!m_bHeld)
        return;
    m_bConnectedBefore = m_bClaimedBefore = false;
    m_eConnection = CONNECTION::LET_GO;
    // A connection no thread holds goes too (Release takes it over).
    if (!m_bVisit && (m_device.bConnectedHere() || m_device.bParked()))
        m_device.Release();
    GiveBack();
}

void CReceiverHold::GiveBack()
{
    if (!m_bHeld)
        return;
    m_bHeld = false;
    if (m_bVisit)
    {
        m_device.EndVisit();
        return;
    }
    if (m_pOwner)
    {
        // The outermost hold lets go of the connection its calls used while
        // it still keeps this program's other operations off the device, so
        // none meets it half released: the connection its calls made goes,
        // or (KEEP outside a run, and any connection open before the
        // hold) it stays for the next hold, of any thread.
        if (m_eConnection != CONNECTION::KEEP_FOR_BAND && !m_bClaimedBefore &&
            m_device.bConnectedHere() && m_device.bLastTakeHere())
        {
            const bool letGo = m_eConnection == CONNECTION::LET_GO || m_device.bHeldForRun();
            if (letGo && !m_bConnectedBefore)
                m_device.Release();
            else
                m_device.Park();
        }
        // The control lock next, which nothing below can keep: another
        // operation of this program may have the device while the control
        // at the server (this program's too) is still given back.
        m_device.pSetControllingObject(m_pOwner, false, 0);
    }
    if (!m_pObject)
        return;
    // The server's end means nothing to the hold from here on.
    if (m_pServerEnd)
        std::exchange(m_pServerEnd, nullptr)->UnwatchEnd(std::exchange(m_lEndWatch, 0));
    if (m_bRunHold)
    {
        // This program's operations take the control at the server again
        // from here on.
        m_device.MarkRunControl(false);
        if (std::exchange(m_bMarkedWatch, false))
            m_device.MarkRunWatch(false);
    }
    const KSTATUS answer = m_serverControl.GiveBack(*m_pObject);
    m_pObject.reset();
    // A server that has ended holds no use of this one.
    if (answer == AS_E_NOSERVER)
        return;
    // A run's end needs no answer: the server gives the use back before
    // this program's next call, and the control went above.
    CAssetServerConnection server;
    if (!server.pGetServer())
        return;
    if (m_bRunHold)
        server->ReleaseAssetSoon(m_sAsset);
    else
        server->ReleaseAssetByName(m_sAsset);
}
