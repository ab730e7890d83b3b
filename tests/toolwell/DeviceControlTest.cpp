/*
 * Checks that SetDeviceLocal and SetDeviceRemote load the library configured for a device kind,
 * call it in a fixed order and release whatever they took when a step fails. The fixture opens the
 * libraries at FAKE_TRUMO and FAKE_GPIB itself and clears their call logs. Each test then compares
 * the log string a library records with the calls the functions under test made. Because the
 * fixture holds its own handle, the library and its log stay loaded after the functions under test
 * unload their copy. Paths reach the functions either through SetDeviceLibraryPath or by writing
 * the profile entry directly with Configure.
 */
#include "toolwell/DeviceControl.h"

#include "platform/ProfileStore.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/CurrentFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace
{
// Holds the stand-in libraries loaded, so that their call logs outlive the
// loading and unloading done by the functions under test. The library paths
// go into a profile of the test's own.
class DeviceControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // RTLD_LOCAL keeps the library's symbols out of the global namespace. A later dlopen of
        // the same path by the code under test gets this already loaded image, so m_log reads the
        // log that code writes to.
        m_handle = dlopen(FAKE_TRUMO, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
        // Both functions are looked up by name, and the casts fix the signatures the tests call
        // them with. Reset takes the name of the call that should fail, or null for none. Log
        // returns the calls made so far.
        m_reset = reinterpret_cast<void (*)(const char*)>(dlsym(m_handle, "fakeTrumoReset"));
        m_log = reinterpret_cast<const char* (*)()>(dlsym(m_handle, "fakeTrumoLog"));
        ASSERT_TRUE(m_reset && m_log);
        // Clears the log and any failure left set, so each test starts from an empty log.
        m_reset(nullptr);

        m_gpib = dlopen(FAKE_GPIB, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_gpib, nullptr) << dlerror();
        // The GPIB reset also takes the result the failing call returns, such as -1 or a status
        // word like 0x8100.
        m_gpibReset = reinterpret_cast<void (*)(const char*, int)>(dlsym(m_gpib, "fakeGpibReset"));
        m_gpibLog = reinterpret_cast<const char* (*)()>(dlsym(m_gpib, "fakeGpibLog"));
        ASSERT_TRUE(m_gpibReset && m_gpibLog);
        m_gpibReset(nullptr, 0);
    }
    void TearDown() override
    {
        // Only handles that were opened are closed, since a failing ASSERT in SetUp leaves the
        // later handles null.
        if (m_handle)
            dlclose(m_handle);
        if (m_gpib)
            dlclose(m_gpib);
    }

    // Writes a library's path into the profile as a user would.
    static void Configure(const char* name, const char* path)
    {
        // An ASSERT inside this helper returns only from the helper, so a failed write does not
        // stop the test that called it.
        ASSERT_TRUE(CProfileStore(profile_keys::APPLICATION)
                        .WriteProfileString("Device Control", name, path));
    }

    ConfigHome m_config;
    void* m_handle = nullptr;
    void (*m_reset)(const char*) = nullptr;
    const char* (*m_log)() = nullptr;
    void* m_gpib = nullptr;
    void (*m_gpibReset)(const char*, int) = nullptr;
    const char* (*m_gpibLog)() = nullptr;
};
} // namespace

// Every call here must fail without reaching either library, so both logs stay empty. The cases
// are an unknown library number (2), no configured path, a bare file name refused by
// SetDeviceLibraryPath, and a library number out of range. Absolute paths that do not exist are
// stored, so the sets return true, but they fail at load time.
TEST_F(DeviceControl, FailsWithoutALibrary)
{
    EXPECT_FALSE(SetDeviceLocal(12, 2));                   // unknown library
    EXPECT_FALSE(SetDeviceLocal(12, DEVICE_LIBRARY_GPIB)); // none configured
    EXPECT_FALSE(SetDeviceRemote(12, DEVICE_LIBRARY_GPIB));
    EXPECT_FALSE(SetDeviceLocal(12, DEVICE_LIBRARY_TRUMO));
    // A bare file name is refused and nothing is stored, so the path read back just after is still
    // empty.
    EXPECT_FALSE(SetDeviceLibraryPath(DEVICE_LIBRARY_TRUMO, "libfake_trumo.so"));
    EXPECT_FALSE(SetDeviceLibraryPath(2, FAKE_TRUMO));
    EXPECT_EQ(sGetDeviceLibraryPath(DEVICE_LIBRARY_TRUMO), "");
    ASSERT_TRUE(SetDeviceLibraryPath(DEVICE_LIBRARY_TRUMO, "/nonexistent/trumo32.so"));
    EXPECT_FALSE(SetDeviceLocal(12, DEVICE_LIBRARY_TRUMO));
    ASSERT_TRUE(SetDeviceLibraryPath(DEVICE_LIBRARY_GPIB, "/nonexistent/gpib.so"));
    EXPECT_FALSE(SetDeviceLocal(12, DEVICE_LIBRARY_GPIB));
    EXPECT_STREQ(m_log(), "");
    EXPECT_STREQ(m_gpibLog(), "");
}

// A relative path written straight into the profile is reported as empty and never loaded. This
// holds both for a "./" path and for one that climbs up through "..".
TEST_F(DeviceControl, ARelativePathInTheProfileLoadsNothing)
{
    // The libraries lie in the current folder, where a relative path would
    // find them.
    const std::filesystem::path gpib = FAKE_GPIB;
    const std::filesystem::path trumo = FAKE_TRUMO;
    const CurrentFolder here(gpib.parent_path());
    Configure("gpib-32.dll", ("./" + gpib.filename().string()).c_str());
    Configure("trumo32.dll", ("../testsupport/" + trumo.filename().string()).c_str());
    EXPECT_EQ(sGetDeviceLibraryPath(DEVICE_LIBRARY_GPIB), "");
    EXPECT_FALSE(SetDeviceLocal(12, DEVICE_LIBRARY_GPIB));
    EXPECT_FALSE(SetDeviceLocal(12, DEVICE_LIBRARY_TRUMO));
    EXPECT_STREQ(m_gpibLog(), "");
    EXPECT_STREQ(m_log(), "");
}

// The profile keys are "gpib-32.dll" and "trumo32.dll" under "Device Control". Setting an empty
// path removes the GPIB key instead of writing an empty value, which is why the lookup returns its
// "gone" default. The trumo entry is left untouched and still works.
TEST_F(DeviceControl, TheProfileNamesEachLibraryByItsStoredName)
{
    Configure("gpib-32.dll", FAKE_GPIB);
    Configure("trumo32.dll", FAKE_TRUMO);
    EXPECT_EQ(sGetDeviceLibraryPath(DEVICE_LIBRARY_GPIB), FAKE_GPIB);
    EXPECT_EQ(sGetDeviceLibraryPath(DEVICE_LIBRARY_TRUMO), FAKE_TRUMO);
    ASSERT_TRUE(SetDeviceLibraryPath(DEVICE_LIBRARY_GPIB, ""));
    EXPECT_EQ(CProfileStore(profile_keys::APPLICATION)
                  .GetProfileString("Device Control", "gpib-32.dll", "gone"),
              "gone");
    EXPECT_FALSE(SetDeviceLocal(12, DEVICE_LIBRARY_GPIB));
    EXPECT_TRUE(SetDeviceLocal(12, DEVICE_LIBRARY_TRUMO));
}

// The trumo library is driven as open with a fixed first argument and the device address, then
// lock, the local or remote call, unlock and close. All calls after open act on the handle that
// appears as 17 in the log.
TEST_F(DeviceControl, LocalAndRemoteOpenLockSetUnlockAndClose)
{
    ASSERT_TRUE(SetDeviceLibraryPath(DEVICE_LIBRARY_TRUMO, FAKE_TRUMO));
    EXPECT_TRUE(SetDeviceLocal(12, DEVICE_LIBRARY_TRUMO));
    EXPECT_STREQ(m_log(), "open(zrib7,12);lock(17);local(17);unlock(17);close(17);");
    // Clearing the log between the two calls lets the second comparison see only the remote
    // sequence.
    m_reset(nullptr);
    EXPECT_TRUE(SetDeviceRemote(3, DEVICE_LIBRARY_TRUMO));
    EXPECT_STREQ(m_log(), "open(zrib7,3);lock(17);remote(17);unlock(17);close(17);");
}

// The log shows each call up to and including the failing one, followed by releases of what was
// already taken. A failed open releases nothing, and a failed lock only closes. A failed local
// call still unlocks and closes. Failures in unlock or close also return false, with the full
// sequence already run.
TEST_F(DeviceControl, AFailedStepGivesBackWhatWasTakenInReverseOrder)
{
    ASSERT_TRUE(SetDeviceLibraryPath(DEVICE_LIBRARY_TRUMO, FAKE_TRUMO));
    struct Case
    {
        const char* failAt;
        const char* log;
    } cases[] = {
        {"open", "open(zrib7,5);"},
        {"lock", "open(zrib7,5);lock(17);close(17);"},
        {"local", "open(zrib7,5);lock(17);local(17);unlock(17);close(17);"},
        {"unlock", "open(zrib7,5);lock(17);local(17);unlock(17);close(17);"},
        {"close", "open(zrib7,5);lock(17);local(17);unlock(17);close(17);"},
    };
    for (const Case& c : cases)
    {
        // Each round sets the failing call and clears the log, so no case sees calls left by the
        // one before.
        m_reset(c.failAt);
        EXPECT_FALSE(SetDeviceLocal(5, DEVICE_LIBRARY_TRUMO)) << c.failAt;
        EXPECT_STREQ(m_log(), c.log) << c.failAt;
    }
}

// Local acts on the device descriptor (5) that ibdev returned, while remote calls ibsre on board
// 0. Both then release the descriptor with ibonl(5,0).
TEST_F(DeviceControl, GpibLocalAndRemoteActOnTheDeviceOpenedFromTheAddress)
{
    Configure("gpib-32.dll", FAKE_GPIB);
    // Board 0, the address, no secondary address, 10 s, EOI, no EOS byte;
    // the device descriptor (5) is freed, board 0 never taken offline.
    EXPECT_TRUE(SetDeviceLocal(12, DEVICE_LIBRARY_GPIB));
    EXPECT_STREQ(m_gpibLog(), "ibdev(0,12,0,13,1,0);ibloc(5);ibonl(5,0);");
    m_gpibReset(nullptr, 0);
    EXPECT_TRUE(SetDeviceRemote(3, DEVICE_LIBRARY_GPIB));
    EXPECT_STREQ(m_gpibLog(), "ibdev(0,3,0,13,1,0);ibsre(0,1);ibonl(5,0);");
}

// A call counts as failed when it returns -1 or a status word with the error bit set, so 0x8100
// and 0x8000 fail just as -1 does. A failed ibdev leaves nothing to free, so the log stops there.
// Every later failure, including one in ibonl itself, still ends with ibonl(5,0).
TEST_F(DeviceControl, AFailedGpibCallGivesFalseAndStillFreesTheDevice)
{
    Configure("gpib-32.dll", FAKE_GPIB);
    const char* local = "ibdev(0,7,0,13,1,0);ibloc(5);ibonl(5,0);";
    const char* remote = "ibdev(0,7,0,13,1,0);ibsre(0,1);ibonl(5,0);";
    struct Case
    {
        bool bLocal;
        const char* failAt;
        int result;
        const char* log;
    } cases[] = {
        {true, "ibdev", -1, "ibdev(0,7,0,13,1,0);"},
        {false, "ibdev", -1, "ibdev(0,7,0,13,1,0);"},
        {true, "ibloc", -1, local},
        {true, "ibloc", 0x8100, local}, // the error bit in a positive status word
        {false, "ibsre", 0x8000, remote},
        {true, "ibonl", -1, local},
        {false, "ibonl", 0x8100, remote},
    };
    for (const Case& c : cases)
    {
        // Several cases share a failing call, so the trace names both the call and the mode in any
        // failure message.
        SCOPED_TRACE(std::string(c.failAt) + (c.bLocal ? " local" : " remote"));
        m_gpibReset(c.failAt, c.result);
        EXPECT_FALSE(c.bLocal ? SetDeviceLocal(7, DEVICE_LIBRARY_GPIB)
                              : SetDeviceRemote(7, DEVICE_LIBRARY_GPIB));
        EXPECT_STREQ(m_gpibLog(), c.log);
    }
}

// A library that lacks a function it needs is rejected before any call into it, so its log stays
// empty. The test opens that library itself only to read its log.
TEST_F(DeviceControl, ALibraryLackingAFunctionOpensNoSession)
{
    void* incomplete = dlopen(FAKE_TRUMO_INCOMPLETE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(incomplete, nullptr);
    auto log = reinterpret_cast<const char* (*)()>(dlsym(incomplete, "fakeTrumoLog"));
    ASSERT_TRUE(SetDeviceLibraryPath(DEVICE_LIBRARY_TRUMO, FAKE_TRUMO_INCOMPLETE));
    EXPECT_FALSE(SetDeviceLocal(5, DEVICE_LIBRARY_TRUMO));
    EXPECT_STREQ(log(), "");
    dlclose(incomplete);

    // The GPIB library without ibonl: no device is opened that could not be freed.
    incomplete = dlopen(FAKE_GPIB_INCOMPLETE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(incomplete, nullptr);
    log = reinterpret_cast<const char* (*)()>(dlsym(incomplete, "fakeGpibLog"));
    ASSERT_TRUE(SetDeviceLibraryPath(DEVICE_LIBRARY_GPIB, FAKE_GPIB_INCOMPLETE));
    // Local and remote are both refused, so ibdev is never called and no descriptor needs freeing.
    EXPECT_FALSE(SetDeviceLocal(5, DEVICE_LIBRARY_GPIB));
    EXPECT_FALSE(SetDeviceRemote(5, DEVICE_LIBRARY_GPIB));
    EXPECT_STREQ(log(), "");
    dlclose(incomplete);
}
