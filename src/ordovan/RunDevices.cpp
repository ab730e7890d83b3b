#include "ordovan/RunDevices.h"

#include <atomic>

namespace
{
std::atomic<IRunDevices*> g_runDevices{nullptr};
} // namespace

void run_devices::Install(IRunDevices* impl)
{
    g_runDevices.store(impl);
}

IRunDevices* run_devices::pGet()
{
    return g_runDevices.load();
}
