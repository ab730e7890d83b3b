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
}

CReceiverHold::CReceiverHold(CAutoDevice& device, AtServer) : m_device(device)
{
    m_sAsset = m_device.sGetName();
    CAssetServerConnection server;
    if (!server.pGetServer() || server->GetAssetByName(m_sAsset, m_pObject) != AS_S_OK)
    {
        m_pObject.reset();
        return;
    }
    m_bRefused = !m_serverControl.bTake(*m_pObject);
    m_bHeld = m_serverControl.bTaken();
    if (m_bHeld)
        return;
    // No control to keep (or another program's): the use goes at once.
    m_pObject.reset();
    server->ReleaseAssetByName(m_sAsset);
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

void CReceiverHold::GiveBack()
{
    if (!m_bHeld)
        return;
    m_bHeld = false;
    if (!m_pObject)
    {
        m_device.pSetControllingObject(m_pOwner, false, 0);
        return;
    }
    const KSTATUS answer = m_serverControl.GiveBack(*m_pObject);
    m_pObject.reset();
    // A server that has ended holds no use of this one.
    if (answer == AS_E_NOSERVER)
        return;
    CAssetServerConnection server;
    if (server.pGetServer())
        server->ReleaseAssetByName(m_sAsset);
}
