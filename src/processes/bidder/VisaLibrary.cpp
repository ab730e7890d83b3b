/*
 * Implements the shared bus library. Get returns the single instance. bLoad looks up a configured
 * absolute path in the profile, opens it with dlopen and resolves every name of FUNCTION_NAMES
 * before it replaces the held library. Free closes the handle and clears the table. The typed
 * accessors cast table entries by fixed index, so they are meaningful only after a successful
 * bLoad. bInstallOwnLibrary writes the first profile entry when the section is absent.
 */
#include "processes/bidder/VisaLibrary.h"

#include "platform/ProfileStore.h"

#include <dlfcn.h>

#include <filesystem>

namespace
{
enum FUNCTION_INDEX
{
    // These indices are the positions of the matching names in FUNCTION_NAMES. Reordering that
    // table without changing them would make an accessor return the wrong function.
    OPEN_DEFAULT_RM = 0,
    OPEN = 1,
    CLOSE = 2,
    WRITE = 8
};
} // namespace

const std::array<const char*, CVisaLibrary::FUNCTION_COUNT> CVisaLibrary::FUNCTION_NAMES = {
    "viOpenDefaultRM", "viOpen",           "viClose",
    "viMapAddress",    "viUnmapAddress",   "viGetAttribute",
    "viSetAttribute",  "viRead",           "viWrite",
    "viLock",          "viUnlock",         "viEnableEvent",
    "viDisableEvent",  "viWaitOnEvent",    "viReadSTB",
    "viClear",         "viInstallHandler", "viUninstallHandler"};

CVisaLibrary& CVisaLibrary::Get()
{
    // The instance is created on the first call, and its destructor at program exit unloads
    // whatever is still held.
    static CVisaLibrary library;
    return library;
}

CVisaLibrary::~CVisaLibrary()
{
    Free();
}

CString CVisaLibrary::sGetConfiguredPath(const CString& storedName)
{
    if (storedName.IsEmpty())
        return CString();
    const CProfileStore profile(profile_keys::APPLICATION);
    const CString path = profile.GetProfileString(PROFILE_SECTION, storedName);
    // Only absolute paths are accepted, so dlopen is always given a path containing a slash and
    // never searches library directories.
    if (path.IsEmpty() || !std::filesystem::path(path.str()).is_absolute())
        return CString();
    return path;
}

bool CVisaLibrary::bInstallOwnLibrary(const CString& programFolder)
{
    if (programFolder.IsEmpty())
        return false;
    const std::filesystem::path library =
        std::filesystem::path(programFolder.str()) / OWN_LIBRARY_FILE;
    std::error_code error;
    if (!library.is_absolute() || !std::filesystem::is_regular_file(library, error))
        return false;
    // written records whether the entry was set. A section that is already present makes the
    // callback return false, and then the whole call returns false.
    bool written = false;
    CProfileStore profile(profile_keys::APPLICATION);
    return profile.bUpdate(
               [&](CProfileData& data)
               {
                   if (data.bHasSection(PROFILE_SECTION))
                       return false;
                   // lexically_normal removes "." and ".." parts, so the stored path has no such
                   // steps.
                   written = data.SetString(PROFILE_SECTION, SYSTEM_LIBRARY,
                                            CString(library.lexically_normal().string()));
                   return written;
               }) &&
           written;
}

bool CVisaLibrary::bLoad(const CString& fileName)
{
    if (m_handle && m_sFileName == fileName)
        return true;
    // A configured "visa32.dll" that loads is the library, whatever the bus
    // type asked for; only when it does not load is the bus type's own tried.
    const auto open = [](const CString& path)
    { return path.IsEmpty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); };
    // The system library is tried first even when fileName names another. When it loads, the
    // loaded name is its configured path rather than a stored name.
    CString loadedName = sGetConfiguredPath(SYSTEM_LIBRARY);
    void* handle = open(loadedName);
    if (!handle)
    {
        handle = open(sGetConfiguredPath(fileName));
        loadedName = fileName;
    }
    if (!handle)
        return false;

    // Resolving into a local table keeps the held library and its functions intact until every
    // symbol has been found.
    std::array<void*, FUNCTION_COUNT> functions{};
    for (size_t i = 0; i < FUNCTION_COUNT; ++i)
    {
        functions[i] = dlsym(handle, FUNCTION_NAMES[i]);
        if (!functions[i])
        {
            // A library that lacks any of the eighteen functions is closed at once and counts as
            // not loaded.
            dlclose(handle);
            return false;
        }
    }
    // Only now is a library held before let go.
    Free();
    m_handle = handle;
    m_sFileName = loadedName;
    m_functions = functions;
    return true;
}

void CVisaLibrary::Free()
{
    if (!m_handle)
        return;
    dlclose(m_handle);
    m_handle = nullptr;
    m_sFileName.Empty();
    // The table is cleared so that every accessor gives null after Free.
    m_functions.fill(nullptr);
}

CVisaLibrary::OpenDefaultRMFn CVisaLibrary::pOpenDefaultRM() const
{
    return reinterpret_cast<OpenDefaultRMFn>(m_functions[OPEN_DEFAULT_RM]);
}

CVisaLibrary::OpenFn CVisaLibrary::pOpen() const
{
    return reinterpret_cast<OpenFn>(m_functions[OPEN]);
}

CVisaLibrary::CloseFn CVisaLibrary::pClose() const
{
    return reinterpret_cast<CloseFn>(m_functions[CLOSE]);
}

CVisaLibrary::WriteFn CVisaLibrary::pWrite() const
{
    return reinterpret_cast<WriteFn>(m_functions[WRITE]);
}
