/*
 * Claims a receiver's control for one owner at construction, and gives it back once, from GiveBack
 * or the destructor, only when the claim held.
 */
#include "mainapp/ReceiverClaim.h"

#include "devices/AutoDevice.h"

CReceiverClaim::CReceiverClaim(CAutoDevice& device, CObject* pOwner)
    : m_device(device), m_pOwner(pOwner)
{
    m_bHeld = m_device.pSetControllingObject(m_pOwner, true, 0) == m_pOwner;
}

CReceiverClaim::~CReceiverClaim()
{
    GiveBack();
}

void CReceiverClaim::GiveBack()
{
    if (!m_bHeld)
        return;
    // Cleared before the device call, so a later GiveBack or the destructor gives nothing back a
    // second time.
    m_bHeld = false;
    m_device.pSetControllingObject(m_pOwner, false, 0);
}
