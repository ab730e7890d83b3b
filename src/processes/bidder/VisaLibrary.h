#pragma once
// CVisaLibrary: the bus library that all command processes of the program
// share: its handle (null when none is loaded), the name it was loaded under
// and the addresses of its eighteen functions, resolved by name.
//
// Libraries are loaded only from absolute paths configured in the
// application's profile, section "VISA", under their stored names:
// "visa32.dll" (the library that, when configured, is taken for every bus
// type), "pnzrvisa32.dll" and "nivisa32.dll" (those of the bus types). A
// stored name without a configured path, or with a path that is not absolute,
// cannot be loaded; nothing is ever looked up by bare name or relative path.
//
// Threads: used by the worker of the running sequence, where command
// processes run one at a time; not locked. A library that another process is
// still using is never unloaded under it: a new library replaces the held one
// only once it has loaded completely.

#include "platform/String.h"
#include "visa/Visa.h"

#include <array>

class CVisaLibrary
{
public:
    static constexpr const char* PROFILE_SECTION = "VISA";
    static constexpr const char* SYSTEM_LIBRARY = "visa32.dll";
    // The file of the program's own bus library, installed beside the program.
    static constexpr const char* OWN_LIBRARY_FILE = "libvisa.so";
    static constexpr size_t FUNCTION_COUNT = 18;
    // The functions resolved, all required, in the order they are resolved.
    static const std::array<const char*, FUNCTION_COUNT> FUNCTION_NAMES;

    using OpenDefaultRMFn = decltype(&viOpenDefaultRM);
    using OpenFn = decltype(&viOpen);
    using CloseFn = decltype(&viClose);
    using WriteFn = decltype(&viWrite);

    // The program's one library.
    static CVisaLibrary& Get();

    CVisaLibrary() = default;
    ~CVisaLibrary();
    CVisaLibrary(const CVisaLibrary&) = delete;
    CVisaLibrary& operator=(const CVisaLibrary&) = delete;

    // Makes the library of that stored name the loaded one. At once when it
    // is loaded under that name already. Otherwise the configured
    // "visa32.dll" when it loads (its path becomes the loaded name), else the
    // configured path of fileName (fileName becomes the loaded name). False,
    // and the held library kept, when neither loads or a function is missing
    // from the one that loaded.
    bool bLoad(const CString& fileName);
    // Unloads the held library, if any, and forgets its functions.
    void Free();

    bool bIsLoaded() const { return m_handle != nullptr; }
    const CString& sGetFileName() const { return m_sFileName; }

    // The functions that are called; valid while the library is loaded.
    OpenDefaultRMFn pOpenDefaultRM() const;
    OpenFn pOpen() const;
    CloseFn pClose() const;
    WriteFn pWrite() const;

    // The configured absolute path of a stored library name; empty when there
    // is none or it is not absolute.
    static CString sGetConfiguredPath(const CString& storedName);
    // What an installer does on a first start: when the profile has no
    // section "VISA" yet, writes the program's own bus library
    // (OWN_LIBRARY_FILE in programFolder, an absolute folder) as its first
    // library, SYSTEM_LIBRARY. True when it was written; a section that is
    // there, even empty, is the user's and stays as it is.
    static bool bInstallOwnLibrary(const CString& programFolder);

private:
    void* m_handle = nullptr;
    CString m_sFileName;
    std::array<void*, FUNCTION_COUNT> m_functions{};
};
