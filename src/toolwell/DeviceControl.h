#pragma once
// Putting an instrument into local (front-panel) or remote control directly on
// the bus, through an instrument I/O library loaded at run time.
//
// Library 0 is the GPIB library, library 1 the maker's instrument I/O library.
// No GPIB library exists on this platform, so library 0 always fails. The
// instrument I/O library is loaded only from the absolute path configured for
// it; with none configured the functions return false. No message is shown:
// the caller decides what to tell the user.
//
// The instrument I/O library exports, with C linkage:
//   long trumoOpen(const char* address)  session handle, 0 on failure
//   int  trumoLock(long session)         0 on success, as all below
//   int  trumoLocal(long session)
//   int  trumoRemote(long session)
//   int  trumoUnlock(long session)
//   int  trumoClose(long session)

#include "platform/String.h"

inline constexpr int DEVICE_LIBRARY_GPIB = 0;
inline constexpr int DEVICE_LIBRARY_TRUMO = 1;

// Configures the file of the instrument I/O library (DEVICE_LIBRARY_TRUMO); an
// empty path removes it. False (and nothing changed) for another library or a
// path that is not absolute.
bool SetDeviceLibraryPath(int nLibrary, const CString& path);
CString sGetDeviceLibraryPath(int nLibrary);

bool SetDeviceLocal(int nAddress, int nLibrary);
bool SetDeviceRemote(int nAddress, int nLibrary);
