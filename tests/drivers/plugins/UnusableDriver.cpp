// Driver plug-ins that a loader must refuse: built with WRONG_VERSION it
// declares another interface version, built with NO_ENTRY it exports no
// driver entry. Neither may ever be asked for an object.

#include "korbelhost/DriverPlugin.h"

#include <cstdlib>

namespace
{
IKorbelObject* Create()
{
    std::abort();
}

const KORBEL_DRIVER_ENTRY ENTRY = {KORBEL_DRIVER_INTERFACE_VERSION + 1, GUID{}, &Create};
} // namespace

#ifdef NO_ENTRY
extern "C" __attribute__((visibility("default"))) const KORBEL_DRIVER_ENTRY* SomethingElse()
{
    return &ENTRY;
}
#else
extern "C" __attribute__((visibility("default"))) const KORBEL_DRIVER_ENTRY* KorbelDriverEntry()
{
    return &ENTRY;
}
#endif
