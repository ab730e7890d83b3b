#include "devices/ReceiverHold.h"

#include "devices/AssetServerConnection.h"
#include "devices/AutoDevice.h"
#include "korbelhost/KorbelObject.h"

#include <exception>

CReceiverHold::CReceiverHold(CAutoDevice& device, CObject* owner, unsigned long timeout)
    : m_device(device), m_pOwner(owner)
{
    // The owner is the controller on another thread too when it holds the
    // device there: only a take this thread holds is this hold's.
    m_bHeld = m_device.pSetControllingObject(m_pOwner, true, timeout) == m_pOwner &&
              m_device.bControlledHere();
    if (!m_bHeld)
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

CReceiverHold::CReceiverHold(CAutoDevice& device, AtServer) : m_device(device)
{
    TakeAtServer();
    m_bHeld = m_pObject != nullptr;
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
}

void CReceiverHold::TakeAtServer()
{
    // A use of the driver object of the hold's own: the control lasts as
    // long as the hold, whether the device connects, lets go or connects
    // anew meanwhile.
    m_sAsset = m_device.sGetName();
    CAssetServerConnection server;
    if (!server.pGetServer() || server->GetAssetByName(m_sAsset, m_pObject) != AS_S_OK)
    {
        m_pObject.reset();
        return;
    }
    m_bRefused = !m_serverControl.bTake(*m_pObject);
    if (m_serverControl.bTaken())
        return;
    // No control to keep (or another program's): the use goes at once.
    m_pObject.reset();
    server->ReleaseAssetByName(m_sAsset);
}

void CReceiverHold::WatchSettings()
{
    if (m_pObject)
        m_serverControl.Watch(*m_pObject);
}

void CReceiverHold::GiveBack()
{
    if (!m_bHeld)
        return;
    m_bHeld = false;
    // The control lock first, which nothing below can keep: another
    // operation of this program may have the device while the control at
    // the server (this program's too) is still given back.
    if (m_pOwner)
        m_device.pSetControllingObject(m_pOwner, false, 0);
    if (!m_pObject)
        return;
    const KSTATUS answer = m_serverControl.GiveBack(*m_pObject);
    m_pObject.reset();
    // A server that has ended holds no use of this one.
    if (answer == AS_E_NOSERVER)
        return;
    CAssetServerConnection server;
    if (server.pGetServer())
        server->ReleaseAssetByName(m_sAsset);
}
