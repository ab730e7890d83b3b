// The entry of the simulated receiver plug-in: the one exported symbol, which
// gives the loader the interface version, the class id and the factory.

#include "drivers/SimulatorConfig.h"
#include "drivers/ZRSimulator.h"
#include "korbelhost/DriverPlugin.h"
#include "korbelhost/SimulatorDriver.h"

#include <dlfcn.h>

#include <new>
#include <string>
#include <system_error>

extern "C" __attribute__((visibility("default"))) const KORBEL_DRIVER_ENTRY* KorbelDriverEntry();

namespace
{
// The folder the plug-in was loaded from; empty when it cannot be told.
std::string InstallationFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&KorbelDriverEntry), &info) == 0 || !info.dli_fname)
        return std::string();
    std::string path = info.dli_fname;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

IKorbelObject* CreateSimulator()
{
    // The file is read anew for every driver object, so an edited file takes
    // effect with the next object. The loader is told of a failure by the
    // null result; nothing may leave through the C entry.
    try
    {
        std::string folder = InstallationFolder();
        CSimulatorConfig config =
            folder.empty() ? CSimulatorConfig()
                           : CSimulatorConfig::FromFile(folder + "/" + CSimulatorConfig::FILE_NAME);
        return new CZRSimulator(config);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    catch (const std::system_error&) // the completion thread could not start
    {
        return nullptr;
    }
}

const KORBEL_DRIVER_ENTRY ENTRY = {KORBEL_DRIVER_INTERFACE_VERSION, simulator_driver::CLSID,
                                   &CreateSimulator};
} // namespace

const KORBEL_DRIVER_ENTRY* KorbelDriverEntry()
{
    return &ENTRY;
}
