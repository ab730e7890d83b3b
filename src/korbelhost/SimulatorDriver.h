#pragma once
// The simulated EMI receiver as it is installed with the system: its
// installed name, the file of its plug-in in the driver folder, its class id
// and its role. The asset server lists it among the installed drivers out of
// the box; the plug-in declares the same class id.

#include "korbelhost/AssetRecords.h"
#include "korbelhost/Guid.h"

namespace simulator_driver
{
inline constexpr const char* NAME = "ZR-Simulator";
inline constexpr const char* FILE_NAME = "ZR-Simulator.so";
inline constexpr GUID CLSID = {
    0x6F1D2A3C, 0x7B4E, 0x4C59, {0x9A, 0x21, 0x3E, 0x5B, 0x8D, 0x0C, 0x4F, 0x17}};
inline constexpr ZELMAAssetRole ROLE = ZELMA_AR_SWANALYZER;
} // namespace simulator_driver
