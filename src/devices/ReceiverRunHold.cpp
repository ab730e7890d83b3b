#include "devices/ReceiverRunHold.h"

#include "devices/AutoDevice.h"
#include "korbelhost/KorbelObject.h"
#include "korbelhost/ServerEnd.h"

#include <exception>
#include <utility>

CReceiverRunHold::CReceiverRunHold(CAutoDevice& device, std::function<void()> onServerEnd)
    : m_device(device)
{
    // Held for the run from here on, whatever the server keeps.
    m_device.MarkRunHold(this, true);
    try
    {
        m_bRefused = !m_serverControl.bTake(m_device.sGetName(), true);
        IKorbelObject* object = m_serverControl.pGetObject();
        auto* end = object && onServerEnd ? QueryKorbelInterface<IServerEnd>(*object) : nullptr;
        if (!end)
            return;
        m_lEndWatch = end->lWatchEnd(std::move(onServerEnd));
        m_pServerEnd = end;
    }
    catch (const std::exception&) // no memory for the server's connection or the watch: nothing is
                                  // kept
    {
        m_serverControl.GiveBack(true);
        m_device.MarkRunHold(this, false);
        throw;
    }
}

CReceiverRunHold::~CReceiverRunHold()
{
    // The server's end means nothing to the hold from here on, and this
    // program's operations take the control at the server again.
    if (m_pServerEnd)
        m_pServerEnd->UnwatchEnd(m_lEndWatch);
    m_device.MarkRunHold(this, false);
    try
    {
        m_serverControl.GiveBack(true);
    }
    catch (const std::exception&) // no memory for the server's connection: its end takes the use
    {
    }
}
