#pragma once
// Status codes and completion callback ids of the asset server and of the
// instrument drivers. A status is a 32-bit value returned in place of a plain
// success code; callers test for the success values named here and count
// every other value as a failure.

#include <cstdint>

using KSTATUS = std::uint32_t;

// Asset server (IKorbelServer).
inline constexpr KSTATUS AS_S_OK = 0x20080200;     // success
inline constexpr KSTATUS AS_S_NOMORE = 0x20080201; // success, no record at that position
inline constexpr KSTATUS AS_E_FAIL =
    0xA0080200; // no driver interface, name not pooled, no serial number
inline constexpr KSTATUS AS_E_REGISTRY = 0xA0080201; // the asset store could not be read or written
inline constexpr KSTATUS AS_E_NOASSET = 0xA0080202;  // no asset of that name
inline constexpr KSTATUS AS_E_PINGFAILED = 0xA0080212; // the driver did not answer the ping
inline constexpr KSTATUS AS_E_NODRIVER = 0xA0080213;   // creating the driver object failed
inline constexpr KSTATUS AS_E_NOSERVER = 0xA0080214;   // a client could not reach the asset server
// A pooled driver object on the bus refused a client that holds no use of it
// (nothing was done).
inline constexpr KSTATUS AS_E_NOTHELD = 0xA0080215;
// A pooled driver object on the bus refused a call that changes the
// instrument or starts or ends one of its operations, because another client
// holds the control of it (nothing was done).
inline constexpr KSTATUS AS_E_INUSE = 0xA0080216;
// A pooled driver object on the bus refused a data call (or withheld its data)
// of the client that holds the control of it, because the instrument's
// settings changed since that client's set-up by more than its own calls
// changed them (the data would not be the set-up's). Only the control's
// holder that asked for the watch (WatchSettings) is ever answered so.
inline constexpr KSTATUS AS_E_STATECHANGED = 0xA0080217;

// Every driver (IKorbel and the driver object).
inline constexpr KSTATUS ASSET_S_OK = 0x20080400;
// A driver object refused a request of its own (an unknown advise cookie, a
// missing sink).
inline constexpr KSTATUS ASSET_E_FAIL = 0xA0080400;

// Receiver drivers (IEMIReceiver). RCV_S_OK is accepted wherever ASSET_S_OK
// is, and is the yes answer of the yes/no operations.
inline constexpr KSTATUS RCV_S_OK = 0x20100000;
// The operation failed.
inline constexpr KSTATUS RCV_E_FAIL = 0xA0100400;
// An argument or a setting is outside what the receiver accepts.
inline constexpr KSTATUS RCV_E_BADPARAM = 0xA0100401;
// The settings give an uncalibrated measurement.
inline constexpr KSTATUS RCV_E_MEASUNCAL = 0xA010040F;

// Callback ids of the completion events (IKorbelEvent::AEvent).
inline constexpr long ASSET_CB_INITIALIZE = 0x30080403;
inline constexpr long RCV_CB_SETUP = 0x30100401;
inline constexpr long RCV_CB_SWEEP = 0x30100409;
inline constexpr long RCV_CB_PRESET = 0x3010040D;

// True for the two success values a driver returns.
inline constexpr bool bDriverSucceeded(KSTATUS status)
{
    return status == ASSET_S_OK || status == RCV_S_OK;
}
