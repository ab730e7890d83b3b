#pragma once
// The instrument bus library: the eighteen functions that the bus command
// process resolves by name from a library it loads at run time, with C
// linkage, their status codes and session handles.
//
// Resources are reached over TCP:
//   "TCPIP[n]::<host>::<port>::SOCKET"  the host and port as written;
//   "GPIB[n]::<address>::INSTR"          the host and port configured for it
//                                        in the profile key "VISA", section
//                                        "GPIB Resources", entry
//                                        "GPIB<n>::<address>::INSTR" (n 0 when
//                                        left out), value "<host>:<port>".
// Keywords compare case-insensitively; a host is a name or an IPv4 address
// of letters, digits, '-' and '.', a port 1 to 65535, a GPIB address 0 to 30.
// Any other name is refused with VISA_ERROR_INV_RSRC_NAME before anything is
// looked up or connected; a GPIB resource without a configured endpoint, or
// an endpoint that does not answer, gives VISA_ERROR_RSRC_NFOUND.
//
// Only viOpenDefaultRM, viOpen, viWrite and viClose do their work; the other
// fourteen answer VISA_ERROR_NSUP_OPER. Closing a resource manager session
// closes every session opened through it. Connecting to each address of a
// host (after the name is resolved), and each part of a write, waits at most
// VISA_TIMEOUT_MS.
//
// Threads: every function may be called from any thread; one mutex guards the
// session table, and a write holds its connection (not the table) while it
// sends.

#include <cstdint>

using VisaStatus = std::int32_t;
using VisaObject = std::uint32_t;
using VisaSession = VisaObject;
using VisaEventType = std::uint32_t;
using VisaEventHandler = VisaStatus (*)(VisaSession, VisaEventType, VisaObject, void*);

inline constexpr const char* VISA_PROFILE_KEY = "VISA";
inline constexpr const char* VISA_GPIB_SECTION = "GPIB Resources";
inline constexpr int VISA_TIMEOUT_MS = 2000;

// Statuses: 0 is success, errors are negative (0xBFFF0000 plus a code).
inline constexpr VisaStatus VISA_SUCCESS = 0;
constexpr VisaStatus VisaError(std::uint32_t code)
{
    return static_cast<VisaStatus>(0xBFFF0000u + code);
}
inline constexpr VisaStatus VISA_ERROR_SYSTEM_ERROR = VisaError(0x00);
inline constexpr VisaStatus VISA_ERROR_INV_OBJECT = VisaError(0x0E);
inline constexpr VisaStatus VISA_ERROR_RSRC_NFOUND = VisaError(0x11);
inline constexpr VisaStatus VISA_ERROR_INV_RSRC_NAME = VisaError(0x12);
inline constexpr VisaStatus VISA_ERROR_INV_ACC_MODE = VisaError(0x13);
inline constexpr VisaStatus VISA_ERROR_TMO = VisaError(0x15);
inline constexpr VisaStatus VISA_ERROR_ALLOC = VisaError(0x3C);
inline constexpr VisaStatus VISA_ERROR_IO = VisaError(0x3E);
inline constexpr VisaStatus VISA_ERROR_NSUP_OPER = VisaError(0x67);

extern "C"
{
    VisaStatus viOpenDefaultRM(VisaSession* rm);
    // mode 0 only (no locks); timeout is not used.
    VisaStatus viOpen(VisaSession rm, const char* name, std::uint32_t mode, std::uint32_t timeout,
                      VisaSession* session);
    VisaStatus viClose(VisaObject object);
    VisaStatus viMapAddress(VisaSession session, std::uint16_t space, std::uint64_t offset,
                            std::uint64_t size, std::uint16_t access, void* suggested,
                            void** address);
    VisaStatus viUnmapAddress(VisaSession session);
    VisaStatus viGetAttribute(VisaObject object, std::uint32_t attribute, void* value);
    VisaStatus viSetAttribute(VisaObject object, std::uint32_t attribute, std::uint64_t value);
    VisaStatus viRead(VisaSession session, unsigned char* buffer, std::uint32_t count,
                      std::uint32_t* read);
    // Sends count bytes; written (may be null) receives how many went out.
    VisaStatus viWrite(VisaSession session, const unsigned char* buffer, std::uint32_t count,
                       std::uint32_t* written);
    VisaStatus viLock(VisaSession session, std::uint32_t type, std::uint32_t timeout,
                      const char* requestedKey, char* accessKey);
    VisaStatus viUnlock(VisaSession session);
    VisaStatus viEnableEvent(VisaSession session, VisaEventType type, std::uint16_t mechanism,
                             std::uint32_t context);
    VisaStatus viDisableEvent(VisaSession session, VisaEventType type, std::uint16_t mechanism);
    VisaStatus viWaitOnEvent(VisaSession session, VisaEventType type, std::uint32_t timeout,
                             VisaEventType* outType, VisaObject* outContext);
    VisaStatus viReadSTB(VisaSession session, std::uint16_t* status);
    VisaStatus viClear(VisaSession session);
    VisaStatus viInstallHandler(VisaSession session, VisaEventType type, VisaEventHandler handler,
                                void* userHandle);
    VisaStatus viUninstallHandler(VisaSession session, VisaEventType type, VisaEventHandler handler,
                                  void* userHandle);
}
