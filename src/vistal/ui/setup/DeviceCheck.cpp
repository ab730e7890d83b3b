#include "vistal/ui/setup/DeviceCheck.h"

#include "devices/AutoDevice.h"

CDeviceCheck::ANSWER CDeviceCheck::ePing(CAutoDevice& device)
{
    return eAsk([&device] { return device.Ping(); });
}
