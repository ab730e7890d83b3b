#include "toolwell/DeviceControl.h"

#include "platform/ProfileStore.h"

#include <dlfcn.h>

#include <filesystem>

namespace
{
using DevFn = int (*)(int, int, int, int, int, int);
using DescriptorFn = int (*)(int);
using DescriptorValueFn = int (*)(int, int);

using OpenFn = long (*)(const char*);
using SessionFn = int (*)(long);

// ibdev's arguments besides the address: board 0, no secondary address, a
// time-out of 10 s (T10s), EOI with the last byte, no end-of-string byte.
constexpr int GPIB_BOARD = 0;
constexpr int GPIB_NO_SECONDARY = 0;
constexpr int GPIB_T10S = 13;
constexpr int GPIB_SEND_EOI = 1;
constexpr int GPIB_NO_EOS = 0;
// The error bit of a GPIB status word.
constexpr int GPIB_ERR = 0x8000;

// A loaded library, unloaded when the object goes.
class CLoadedLibrary
{
public:
    explicit CLoadedLibrary(const CString& path)
        : m_handle(path.IsEmpty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
    }
    ~CLoadedLibrary()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    CLoadedLibrary(const CLoadedLibrary&) = delete;
    CLoadedLibrary& operator=(const CLoadedLibrary&) = delete;

    bool bIsLoaded() const { return m_handle != nullptr; }
    template <class F> F Find(const char* name) const
    {
        return reinterpret_cast<F>(dlsym(m_handle, name));
    }

private:
    void* m_handle;
};

bool bGpibOk(int status)
{
    return status >= 0 && (status & GPIB_ERR) == 0;
}

bool bSetGpib(int nAddress, bool bLocal)
{
    CLoadedLibrary library(sGetDeviceLibraryPath(DEVICE_LIBRARY_GPIB));
    if (!library.bIsLoaded())
        return false;
    auto dev = library.Find<DevFn>("ibdev");
    auto loc = library.Find<DescriptorFn>("ibloc");
    auto sre = library.Find<DescriptorValueFn>("ibsre");
    auto onl = library.Find<DescriptorValueFn>("ibonl");
    if (!dev || !onl || (bLocal ? !loc : !sre))
        return false;

    const int device =
        dev(GPIB_BOARD, nAddress, GPIB_NO_SECONDARY, GPIB_T10S, GPIB_SEND_EOI, GPIB_NO_EOS);
    if (device < 0)
        return false;
    const bool bSet = bGpibOk(bLocal ? loc(device) : sre(GPIB_BOARD, 1));
    // The device descriptor is freed whatever happened; the board stays online.
    const bool bFreed = bGpibOk(onl(device, 0));
    return bSet && bFreed;
}

bool bSetTrumo(int nAddress, bool bLocal)
{
    CLoadedLibrary library(sGetDeviceLibraryPath(DEVICE_LIBRARY_TRUMO));
    if (!library.bIsLoaded())
        return false;
    auto open = library.Find<OpenFn>("trumoOpen");
    auto lock = library.Find<SessionFn>("trumoLock");
    auto control = library.Find<SessionFn>(bLocal ? "trumoLocal" : "trumoRemote");
    auto unlock = library.Find<SessionFn>("trumoUnlock");
    auto close = library.Find<SessionFn>("trumoClose");
    if (!open || !lock || !control || !unlock || !close)
        return false;

    CString address = CString::Formatted("zrib7,%d", nAddress);
    long session = open(address.c_str());
    if (session == 0)
        return false;
    // A failed step gives back what was taken, in reverse order, before the
    // library is unloaded: the instrument is never left locked or open.
    if (lock(session) != 0)
    {
        close(session);
        return false;
    }
    if (control(session) != 0)
    {
        unlock(session);
        close(session);
        return false;
    }
    if (unlock(session) != 0)
    {
        close(session);
        return false;
    }
    return close(session) == 0;
}

bool bSetDevice(int nAddress, int nLibrary, bool bLocal)
{
    switch (nLibrary)
    {
    case DEVICE_LIBRARY_GPIB:
        return bSetGpib(nAddress, bLocal);
    case DEVICE_LIBRARY_TRUMO:
        return bSetTrumo(nAddress, bLocal);
    default:
        return false;
    }
}
} // namespace

CString sGetDeviceLibraryName(int nLibrary)
{
    switch (nLibrary)
    {
    case DEVICE_LIBRARY_GPIB:
        return "gpib-32.dll";
    case DEVICE_LIBRARY_TRUMO:
        return "trumo32.dll";
    default:
        return CString();
    }
}

bool SetDeviceLibraryPath(int nLibrary, const CString& path)
{
    const CString name = sGetDeviceLibraryName(nLibrary);
    if (name.IsEmpty())
        return false;
    if (!path.IsEmpty() && !std::filesystem::path(path.str()).is_absolute())
        return false;
    CProfileStore profile(profile_keys::APPLICATION);
    return profile.bUpdate(
        [&](CProfileData& data)
        {
            if (path.IsEmpty())
            {
                data.DeleteEntry(DEVICE_LIBRARY_SECTION, name);
                return true;
            }
            return data.SetString(DEVICE_LIBRARY_SECTION, name, path);
        });
}

// Only an absolute path is taken: a bare or relative name would be looked
// for along the library path or in the current folder.
CString sGetDeviceLibraryPath(int nLibrary)
{
    const CString name = sGetDeviceLibraryName(nLibrary);
    if (name.IsEmpty())
        return CString();
    const CString path =
        CProfileStore(profile_keys::APPLICATION).GetProfileString(DEVICE_LIBRARY_SECTION, name);
    if (path.IsEmpty() || !std::filesystem::path(path.str()).is_absolute())
        return CString();
    return path;
}

bool SetDeviceLocal(int nAddress, int nLibrary)
{
    return bSetDevice(nAddress, nLibrary, true);
}

bool SetDeviceRemote(int nAddress, int nLibrary)
{
    return bSetDevice(nAddress, nLibrary, false);
}
