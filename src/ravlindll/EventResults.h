#pragma once
// Result codes of the event service. Every operation of the service reports
// with one of these 32-bit values and throws nothing across its interfaces;
// a value with the top bit set is a failure (bFailed). The service's own
// codes carry the customer bit with severity error (0xA00008xx).

#include <cstdint>

using HRESULT = std::uint32_t;

inline constexpr HRESULT S_OK = 0x00000000;
inline constexpr HRESULT E_FAIL = 0x80004005;
// Client input the service refuses (a text, a list or a count past its cap).
inline constexpr HRESULT E_INVALIDARG = 0x80070057;

// The event server.
inline constexpr HRESULT EVS_E_LOGSETUP = 0xA0000801;        // log settings cannot be prepared
inline constexpr HRESULT EVS_E_LOGCREATE = 0xA0000802;       // log object cannot be created
inline constexpr HRESULT EVS_E_THREAD = 0xA0000803;          // a thread cannot be started
inline constexpr HRESULT EVS_E_OUTOFMEMORY = 0xA0000804;     // out of memory
inline constexpr HRESULT EVS_E_SOURCEINIT = 0xA0000805;      // a source entry cannot be filled
inline constexpr HRESULT EVS_E_CREATEEVENT = 0xA0000806;     // an event or history entry
inline constexpr HRESULT EVS_E_SINKINIT = 0xA0000807;        // a sink entry cannot be filled
inline constexpr HRESULT EVS_E_BADSOURCECOOKIE = 0xA0000808; // no source with that cookie
inline constexpr HRESULT EVS_E_BADSINKCOOKIE = 0xA0000809;   // no sink with that cookie
inline constexpr HRESULT EVS_E_ENTRYCREATE = 0xA000080A;     // an event entry cannot be created
inline constexpr HRESULT EVS_E_LOGQUEUE = 0xA000080B;     // the event cannot be queued for the log
inline constexpr HRESULT EVS_E_NOMOREEVENTS = 0xA000080C; // no further event in the history

// The in-process companion.
inline constexpr HRESULT EVS_E_DLLSETUP = 0xA0000811;       // the companion cannot be set up
inline constexpr HRESULT EVS_E_NOSERVER = 0xA0000812;       // the server cannot be reached
inline constexpr HRESULT EVS_E_FORWARDTHREAD = 0xA0000813;  // forwarding thread cannot start
inline constexpr HRESULT EVS_E_DLLENTRYCREATE = 0xA0000814; // the companion cannot make an entry
inline constexpr HRESULT EVS_E_FORWARDQUEUE = 0xA0000815;   // a call cannot be queued
inline constexpr HRESULT EVS_E_SINKINTERFACE = 0xA0000816;  // the sink has neither callback

inline constexpr bool bFailed(HRESULT hr)
{
    return (hr & 0x80000000u) != 0;
}
