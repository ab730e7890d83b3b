#include "vistal/ui/setup/DeviceCheck.h"

#include "devices/AutoDevice.h"
#include "toolwell/MessageFunctions.h"

namespace
{
// "Receiver is not available or is currently in use."
constexpr unsigned int IDS_RECEIVER_IN_USE = 11008;
} // namespace

CDeviceCheck::ANSWER CDeviceCheck::ePing()
{
    return eAsk([this] { return m_device.Ping(); });
}

CDeviceCheck::ANSWER CDeviceCheck::eHeldHere()
{
    WarningMessage(IDS_RECEIVER_IN_USE);
    return ANSWER::ELSEWHERE;
}
