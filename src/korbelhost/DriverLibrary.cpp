/*
 * Wraps one dlopen handle and the driver entry its library exports. Load checks the path, opens
 * the library, looks up and calls the entry function, then checks the create function and
 * interface version, closing the handle on each refusal. Only a load that passes builds the
 * object, whose destructor closes the handle. CreateObject calls the entry's create function and
 * ties each result to the library through its shared_ptr deleter.
 */
#include "korbelhost/DriverLibrary.h"

#include <dlfcn.h>

CDriverLibrary::CDriverLibrary(void* handle, const KORBEL_DRIVER_ENTRY* entry, const CString& path)
    : m_handle(handle), m_entry(entry), m_sPath(path)
{
}

CDriverLibrary::~CDriverLibrary()
{
    dlclose(m_handle);
}

std::shared_ptr<CDriverLibrary> CDriverLibrary::Load(const CString& path, LoadError& error,
                                                     CString* reason)
{
    auto refuse = [&](LoadError e, const CString& text) -> std::shared_ptr<CDriverLibrary>
    {
        error = e;
        if (reason)
            *reason = text;
        return nullptr;
    };

    if (path.IsEmpty() || path[0] != '/')
        return refuse(LoadError::NotAbsolute, "not an absolute path: " + path);

    // RTLD_NOW resolves every symbol at open, so a library with unresolved symbols fails here
    // rather than at its first call; RTLD_LOCAL keeps its symbols from other libraries.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle)
    {
        // dlerror can return null, hence the fallback text.
        const char* text = dlerror();
        return refuse(LoadError::NotLoadable, text ? CString(text) : "cannot load " + path);
    }

    auto entryFn =
        reinterpret_cast<KORBEL_DRIVER_ENTRY_FN>(dlsym(handle, KORBEL_DRIVER_ENTRY_SYMBOL));
    const KORBEL_DRIVER_ENTRY* entry = entryFn ? entryFn() : nullptr;
    if (!entry || !entry->pfnCreate)
    {
        // No object owns the handle yet, so each refusal closes it itself.
        dlclose(handle);
        return refuse(LoadError::NoEntry, "no driver entry in " + path);
    }
    if (entry->nInterfaceVersion != KORBEL_DRIVER_INTERFACE_VERSION)
    {
        CString text =
            CString::Formatted("%s: driver interface version %u, expected %u", path,
                               static_cast<unsigned int>(entry->nInterfaceVersion),
                               static_cast<unsigned int>(KORBEL_DRIVER_INTERFACE_VERSION));
        dlclose(handle);
        return refuse(LoadError::WrongVersion, text);
    }

    error = LoadError::None;
    // The constructor is private, so the object is built with new and handed to a shared_ptr,
    // which CreateObject's shared_from_this needs.
    return std::shared_ptr<CDriverLibrary>(new CDriverLibrary(handle, entry, path));
}

std::shared_ptr<IKorbelObject> CDriverLibrary::CreateObject()
{
    // A null from the driver returns at once, without taking a reference to the library.
    IKorbelObject* object = m_entry->pfnCreate();
    if (!object)
        return nullptr;
    // The deleter keeps the library referenced until the object is gone.
    std::shared_ptr<CDriverLibrary> self = shared_from_this();
    return std::shared_ptr<IKorbelObject>(object, [self](IKorbelObject* p) { delete p; });
}
