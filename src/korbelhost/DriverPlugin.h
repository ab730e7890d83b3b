#pragma once
// The plug-in interface of instrument drivers. A driver is a shared object
// that exports one function with C linkage, named KORBEL_DRIVER_ENTRY_SYMBOL:
//
//     extern "C" const KORBEL_DRIVER_ENTRY* KorbelDriverEntry(void);
//
// It returns a record that lives as long as the library is loaded. The
// loader reads nInterfaceVersion first and uses nothing else of a record
// whose version is not KORBEL_DRIVER_INTERFACE_VERSION: the interface
// classes of this folder (IKorbelObject, IKorbel, IEMIReceiver, IKorbelEvent)
// and their records are compiled into both sides, so a driver built against
// other headers is refused. The version goes up with every change to them.

#include "korbelhost/Guid.h"

#include <cstdint>

class IKorbelObject;

inline constexpr std::uint32_t KORBEL_DRIVER_INTERFACE_VERSION = 1;
inline constexpr const char* KORBEL_DRIVER_ENTRY_SYMBOL = "KorbelDriverEntry";

extern "C"
{
    struct KORBEL_DRIVER_ENTRY
    {
        // KORBEL_DRIVER_INTERFACE_VERSION of the headers the driver was built with.
        std::uint32_t nInterfaceVersion;
        // The class id of the driver component, as installed drivers name it.
        GUID clsid;
        // A new driver object, owned by the caller (destroyed with delete); null
        // when it could not be made. Never throws.
        IKorbelObject* (*pfnCreate)();
    };

    using KORBEL_DRIVER_ENTRY_FN = const KORBEL_DRIVER_ENTRY* (*)();
}
