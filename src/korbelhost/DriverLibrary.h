#pragma once
// CDriverLibrary: one loaded instrument driver plug-in (see DriverPlugin.h)
// and the driver objects made from it.
//
// Load takes an absolute path only, so a driver is never searched for on the
// library path or in the current folder; the caller decides which folder it
// trusts. A library whose entry symbol is missing or whose interface version
// differs is refused before anything in it is called (its initialisers have
// run, as for any loaded library).
//
// Lifetime: every object made holds a reference to its library, so the
// library stays loaded while one of its objects lives. The code stays mapped
// even after the last reference is gone (the library is opened with
// RTLD_NODELETE), because a driver's own thread may still be returning from
// its last call into a client when its object is destroyed.
//
// Thread safety: Load and CreateObject may be called from any thread.

#include "korbelhost/DriverPlugin.h"
#include "korbelhost/KorbelObject.h"
#include "platform/String.h"

#include <memory>

class CDriverLibrary : public std::enable_shared_from_this<CDriverLibrary>
{
public:
    // Why a load was refused.
    enum class LoadError
    {
        None,
        NotAbsolute,  // the path is not absolute
        NotLoadable,  // the file is missing or is no loadable library
        NoEntry,      // the library exports no driver entry
        WrongVersion, // the driver was built for another interface version
    };

    ~CDriverLibrary();
    CDriverLibrary(const CDriverLibrary&) = delete;
    CDriverLibrary& operator=(const CDriverLibrary&) = delete;

    // The library at path, or null with error set (and reason, when given,
    // holding a text for the log).
    static std::shared_ptr<CDriverLibrary> Load(const CString& path, LoadError& error,
                                                CString* reason = nullptr);

    const CString& sGetPath() const { return m_sPath; }
    // The class id the driver declares.
    const GUID& GetClassId() const { return m_entry->clsid; }
    // A new driver object; null when the driver made none.
    std::shared_ptr<IKorbelObject> CreateObject();

private:
    CDriverLibrary(void* handle, const KORBEL_DRIVER_ENTRY* entry, const CString& path);

    void* m_handle;
    const KORBEL_DRIVER_ENTRY* m_entry;
    CString m_sPath;
};
