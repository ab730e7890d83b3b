#include "toolwell/DeviceControl.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

namespace
{
std::mutex g_mutex;
CString g_trumoPath;

using OpenFn = long (*)(const char*);
using SessionFn = int (*)(long);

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
        // No GPIB library is available on this platform: the missing-library path.
        return false;
    case DEVICE_LIBRARY_TRUMO:
        return bSetTrumo(nAddress, bLocal);
    default:
        return false;
    }
}
} // namespace

bool SetDeviceLibraryPath(int nLibrary, const CString& path)
{
    if (nLibrary != DEVICE_LIBRARY_TRUMO)
        return false;
    if (!path.IsEmpty() && !std::filesystem::path(path.str()).is_absolute())
        return false;
    std::lock_guard lock(g_mutex);
    g_trumoPath = path;
    return true;
}

CString sGetDeviceLibraryPath(int nLibrary)
{
    if (nLibrary != DEVICE_LIBRARY_TRUMO)
        return CString();
    std::lock_guard lock(g_mutex);
    return g_trumoPath;
}

bool SetDeviceLocal(int nAddress, int nLibrary)
{
    return bSetDevice(nAddress, nLibrary, true);
}

bool SetDeviceRemote(int nAddress, int nLibrary)
{
    return bSetDevice(nAddress, nLibrary, false);
}
