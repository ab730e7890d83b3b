#pragma once
// Putting an instrument into local (front-panel) or remote control directly on
// the bus, through an instrument I/O library loaded at run time.
//
// Library 0 is the GPIB library, library 1 the maker's instrument I/O library.
// Each is loaded only from the absolute path configured for it in the main
// program's profile, section [Device Control], under the library's stored
// name ("gpib-32.dll", "trumo32.dll"); there is no default. A library that is
// not configured, is configured by a relative path or does not load makes
// both functions return false without calling anything, and so does one
// that lacks a function the call needs. No message is shown: the caller
// decides what to tell the user.
//
// The GPIB library has the usual ib* entry points, with C linkage:
//   int ibdev(int board, int pad, int sad, int timo, int eot, int eos)
//                                 device descriptor, negative on failure
//   int ibloc(int ud)             status word, as the two below
//   int ibsre(int board, int v)
//   int ibonl(int ud, int v)
// A status word that is negative or carries the error bit (0x8000) is a
// failure. Both functions open the addressed device on board 0 (no secondary
// address) and free its descriptor again with ibonl(device, 0), which leaves
// the board online. Local returns that device to local (ibloc on the device);
// remote asserts remote enable, a line of the board (ibsre on board 0 with 1).
//
// The instrument I/O library exports, with C linkage:
//   long trumoOpen(const char* address)  session handle, 0 on failure
//   int  trumoLock(long session)         0 on success, as all below
//   int  trumoLocal(long session)
//   int  trumoRemote(long session)
//   int  trumoUnlock(long session)
//   int  trumoClose(long session)
// The session is opened on "zrib7,<address>". A failed step gives back what
// was taken (unlock, close) before the library is unloaded.

#include "platform/String.h"

inline constexpr int DEVICE_LIBRARY_GPIB = 0;
inline constexpr int DEVICE_LIBRARY_TRUMO = 1;

// The profile section of the library paths.
inline constexpr const char* DEVICE_LIBRARY_SECTION = "Device Control";

// The profile value name of a library ("gpib-32.dll", "trumo32.dll"); empty
// for any other library.
CString sGetDeviceLibraryName(int nLibrary);
// Writes the file of a library into the profile; an empty path removes it.
// False (and nothing changed) for another library, a path that is not
// absolute or a profile that cannot be written.
bool SetDeviceLibraryPath(int nLibrary, const CString& path);
// The library's configured path; empty when none is configured or the one
// configured is not absolute.
CString sGetDeviceLibraryPath(int nLibrary);

bool SetDeviceLocal(int nAddress, int nLibrary);
bool SetDeviceRemote(int nAddress, int nLibrary);
