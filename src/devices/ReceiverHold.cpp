#include "devices/ReceiverHold.h"

#include "devices/AutoDevice.h"

#include <exception>

namespace
{
// The calling thread's holds, the innermost first: each links to the hold
// made before it on the thread.
thread_local CReceiverHold* t_pInnermost = nullptr;
} // namespace

CReceiverHold* CReceiverHold::pHoldingHere(const CAutoDevice& device)
{
    for (CReceiverHold* hold = t_pInnermost; hold; hold = hold->m_pEnclosing)
        if (&hold->m_device == &device && hold->m_bHeld)
            return hold->m_pOutermost;
    return nullptr;
}

CReceiverHold* CReceiverHold::pEnclose()
{
    CReceiverHold* enclosing = pHoldingHere(m_device);
    m_pEnclosing = t_pInnermost;
    t_pInnermost = this;
    return enclosing;
}

CReceiverHold::CReceiverHold(CAutoDevice& device, CObject* owner, END end)
    : m_device(device), m_pOwner(owner), m_eEnd(end)
{
    CReceiverHold* enclosing = pEnclose();
    // The owner is the controller on another thread too when it holds the
    // device there: only a take this thread holds is this hold's.
    if (m_device.pSetControllingObject(m_pOwner, true, 0) != m_pOwner ||
        !m_device.bControlledHere())
        return;
    // The device's connection is taken at the first use (waiting for
    // another thread's visit to end).
    m_pOutermost = enclosing ? enclosing : this;
    m_bHeld = true;
    // The run has the control at the server: nothing to take there again.
    m_bUnderRun = m_device.bRunHasControl();
    if (m_bUnderRun)
        return;
    try
    {
        m_bRefused = !m_serverControl.bTake(m_device.sGetName(), false);
    }
    catch (const std::exception&) // no memory for the server's connection: nothing is kept
    {
        GiveBack();
        Leave();
        throw;
    }
}

CReceiverHold::CReceiverHold(CAutoDevice& device) : m_device(device)
{
    CReceiverHold* enclosing = pEnclose();
    if (enclosing)
        m_pOutermost = enclosing;
    else if (m_device.bTakeForVisit(*this))
        m_pOutermost = this;
    m_bHeld = m_pOutermost != nullptr;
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
    Leave();
}

void CReceiverHold::Leave()
{
    for (CReceiverHold** link = &t_pInnermost; *link; link = &(*link)->m_pEnclosing)
        if (*link == this)
        {
            *link = m_pEnclosing;
            return;
        }
}

void CReceiverHold::WatchSettings()
{
    m_serverControl.Watch();
}

bool CReceiverHold::bHeldAtServer() const
{
    return m_serverControl.bWatched() || (m_bUnderRun && m_device.bRunWatched());
}

void CReceiverHold::LetGo()
{
    if (!m_bHeld)
        return;
    // A connection the device keeps is taken to be closed too.
    if (m_device.ClaimForOperation(*m_pOutermost) == CAutoDevice::Claim::TAKEN)
        m_device.CloseHeld(*m_pOutermost);
    GiveBack();
}

void CReceiverHold::GiveBack()
{
    if (!m_bHeld)
        return;
    // The outermost hold ends with the connection first, while it still
    // keeps this program's other operations off the device, so that none
    // meets it half closed.
    if (bOutermost())
        m_device.EndHold(*this, !m_pOwner || m_eEnd == END::CLOSE || m_device.bHeldForRun());
    m_bHeld = false;
    // The control lock next, which nothing below can keep: another
    // operation of this program may have the device while the control at
    // the server (this program's too) is still given back.
    if (m_pOwner)
        m_device.pSetControllingObject(m_pOwner, false, 0);
    m_serverControl.GiveBack(false);
}
