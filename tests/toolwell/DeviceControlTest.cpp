#include "toolwell/DeviceControl.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
// Holds the stand-in library loaded, so that its call log outlives the
// loading and unloading done by the functions under test.
class DeviceControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_handle = dlopen(FAKE_TRUMO, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
        m_reset = reinterpret_cast<void (*)(const char*)>(dlsym(m_handle, "fakeTrumoReset"));
        m_log = reinterpret_cast<const char* (*)()>(dlsym(m_handle, "fakeTrumoLog"));
        ASSERT_TRUE(m_reset && m_log);
        m_reset(nullptr);
    }
    void TearDown() override
    {
        SetDeviceLibraryPath(DEVICE_LIBRARY_TRUMO, "");
        if (m_handle)
            dlclose(m_handle);
    }

    void* m_handle = nullptr;
    void (*m_reset)(const char*) = nullptr;
    const char* (*m_log)() = nullptr;
};
} // namespace

TEST_F(DeviceControl, FailsWithoutALibrary)
{
    EXPECT_FALSE(SetDeviceLocal(12, 2)); // unknown library
    EXPECT_FALSE(SetDeviceLocal(12, DEVICE_LIBRARY_GPIB));
    EXPECT_FALSE(SetDeviceRemote(12, DEVICE_LIBRARY_GPIB));
    EXPECT_FALSE(SetDeviceLocal(12, DEVICE_LIBRARY_TRUMO)); // none configured
    EXPECT_FALSE(SetDeviceLibraryPath(DEVICE_LIBRARY_TRUMO, "libfake_trumo.so"));
    EXPECT_FALSE(SetDeviceLibraryPath(DEVICE_LIBRARY_GPIB, FAKE_TRUMO));
    EXPECT_EQ(sGetDeviceLibraryPath(DEVICE_LIBRARY_TRUMO), "");
    ASSERT_TRUE(SetDeviceLibraryPath(DEVICE_LIBRARY_TRUMO, "/nonexistent/trumo32.so"));
    EXPECT_FALSE(SetDeviceLocal(12, DEVICE_LIBRARY_TRUMO));
    EXPECT_STREQ(m_log(), "");
}

TEST_F(DeviceControl, LocalAndRemoteOpenLockSetUnlockAndClose)
{
    ASSERT_TRUE(SetDeviceLibraryPath(DEVICE_LIBRARY_TRUMO, FAKE_TRUMO));
    EXPECT_TRUE(SetDeviceLocal(12, DEVICE_LIBRARY_TRUMO));
    EXPECT_STREQ(m_log(), "open(zrib7,12);lock(17);local(17);unlock(17);close(17);");
    m_reset(nullptr);
    EXPECT_TRUE(SetDeviceRemote(3, DEVICE_LIBRARY_TRUMO));
    EXPECT_STREQ(m_log(), "open(zrib7,3);lock(17);remote(17);unlock(17);close(17);");
}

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
        m_reset(c.failAt);
        EXPECT_FALSE(SetDeviceLocal(5, DEVICE_LIBRARY_TRUMO)) << c.failAt;
        EXPECT_STREQ(m_log(), c.log) << c.failAt;
    }
}

TEST_F(DeviceControl, ALibraryLackingAFunctionOpensNoSession)
{
    void* incomplete = dlopen(FAKE_TRUMO_INCOMPLETE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(incomplete, nullptr);
    auto log = reinterpret_cast<const char* (*)()>(dlsym(incomplete, "fakeTrumoLog"));
    ASSERT_TRUE(SetDeviceLibraryPath(DEVICE_LIBRARY_TRUMO, FAKE_TRUMO_INCOMPLETE));
    EXPECT_FALSE(SetDeviceLocal(5, DEVICE_LIBRARY_TRUMO));
    EXPECT_STREQ(log(), "");
    dlclose(incomplete);
}
