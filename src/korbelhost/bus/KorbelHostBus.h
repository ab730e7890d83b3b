#pragma once
// The asset server on the session bus (KorbelHost1.xml, Korbel1.xml,
// EMIReceiver1.xml): the server's names, and the conversions between the
// asset and receiver records and their bus forms. What comes from the bus is
// read defensively: a class id that does not read is the null one, a state
// whose lists have other lengths than the record's is refused.
//
// Functions and constants only; any thread.

#include "korbelhost/AssetRecords.h"
#include "korbelhost/ReceiverRecords.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <sdbus-c++/sdbus-c++.h>
#include <string>
#include <vector>

namespace korbelhost_bus
{
inline constexpr const char* SERVICE_NAME = "com.vosbeck.KorbelHost";
inline constexpr const char* OBJECT_PATH = "/KorbelHost";
// Pooled driver objects are exported at DRIVER_PATH_PREFIX + a number.
inline constexpr const char* DRIVER_PATH_PREFIX = "/KorbelHost/Driver/";
// The object path that stands for "no driver object".
inline constexpr const char* NO_OBJECT = "/";
// The largest trace a caller may ask for in one GetTrace.
inline constexpr std::uint32_t MAX_TRACE_POINTS = 1u << 20;

using BusAsset =
    sdbus::Struct<std::string, std::int32_t, std::string, std::string, std::string, std::string,
                  std::string, std::string, std::string, std::string, std::string>;
using BusInstalledAsset =
    sdbus::Struct<std::string, std::string, std::string, std::string, std::int32_t, std::int32_t,
                  std::uint32_t, std::uint32_t, std::uint32_t>;
using BusState = sdbus::Struct<std::vector<double>, std::vector<std::int32_t>, std::string>;
using BusSignal = sdbus::Struct<double, double, double, double, double, double, double>;
using BusCapabilities = sdbus::Struct<std::int32_t, std::int32_t, double, double, std::uint32_t,
                                      std::string, std::int32_t>;

BusAsset ToBus(const Asset& asset);
Asset FromBus(const BusAsset& asset);
BusInstalledAsset ToBus(const InstalledAsset& asset);
InstalledAsset FromBus(const BusInstalledAsset& asset);
BusState ToBus(const __MIDL_IEMIReceiver_0004& state);
// False, state unchanged, when the lists do not have the record's lengths.
bool bFromBus(const BusState& bus, __MIDL_IEMIReceiver_0004& state);
BusSignal ToBus(const __MIDL_IEMIReceiver_0001& signal);
__MIDL_IEMIReceiver_0001 FromBus(const BusSignal& signal);
BusCapabilities ToBus(const __MIDL_IEMIReceiver_0003& capabilities);
__MIDL_IEMIReceiver_0003 FromBus(const BusCapabilities& capabilities);

// Sends the reply of a call the server answers later, from any thread; a
// caller that left the bus gets none (noted on the server's output).
template <class Result, class... Values> void Answer(const Result& result, const Values&... values)
{
    try
    {
        result.returnResults(values...);
    }
    catch (const sdbus::Error& error)
    {
        std::fprintf(stderr, "KorbelHost: a reply is not sent: %s\n", error.what());
    }
}
} // namespace korbelhost_bus
