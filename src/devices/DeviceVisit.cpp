#include "devices/DeviceVisit.h"

#include "devices/AutoDevice.h"

#include <algorithm>

namespace
{
thread_local int t_nVisits = 0;
thread_local std::vector<CAutoDevice*> t_connected;
} // namespace

CDeviceVisit::CDeviceVisit(bool open) : m_bOpen(open)
{
    if (m_bOpen)
        ++t_nVisits;
}

CDeviceVisit::~CDeviceVisit()
{
    if (!m_bOpen || --t_nVisits > 0)
        return;
    // Taken out first: a release that connected again (it does not) would
    // start a list of its own.
    std::vector<CAutoDevice*> connected;
    connected.swap(t_connected);
    for (CAutoDevice* device : connected)
        if (device->bConnectedHere())
            device->Release();
}

bool CDeviceVisit::bOpenHere()
{
    return t_nVisits > 0;
}

void CDeviceVisit::Noted(CAutoDevice& device)
{
    if (t_nVisits > 0 && std::ranges::find(t_connected, &device) == t_connected.end())
        t_connected.push_back(&device);
}

void CDeviceVisit::Forget(const CAutoDevice& device)
{
    std::erase(t_connected, &device);
}
