/*
 * Tests CDriverLibrary::Load on paths that are not absolute, on files that are missing or are no
 * library, on a library without the driver entry and on one with another interface version. Each
 * is refused with its own LoadError and a non-empty reason. A loaded simulator library reports its
 * class id and creates distinct objects. These answer the Korbel, receiver and simulator-control
 * interfaces, refuse unknown names, and keep the library loaded after the loader's handle is
 * dropped.
 */
#include "korbelhost/DriverLibrary.h"
#include "drivers/SimulatorControl.h"
#include "korbelhost/EMIReceiver.h"
#include "korbelhost/Korbel.h"
#include "korbelhost/SimulatorDriver.h"
#include "testsupport/SimulatorInstallation.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using LoadError = CDriverLibrary::LoadError;

struct RefusedLoad
{
    const char* what;
    std::string path;
    LoadError error;
};
} // namespace

TEST(DriverLibraryTest, RefusesWhatIsNoUsableDriver)
{
    SimulatorInstallation install;
    install.WriteIni("[Simulator]\n");
    // An existing file that is no library, set against a missing file; both give NotLoadable.
    const std::string notALibrary = (install.Folder() / "ZR-Simulator.ini").string();
    const RefusedLoad cases[] = {
        {"relative path", "ZR-Simulator.so", LoadError::NotAbsolute},
        {"path relative to the current folder", "./ZR-Simulator.so", LoadError::NotAbsolute},
        {"empty path", "", LoadError::NotAbsolute},
        {"missing file", (install.Folder() / "missing.so").string(), LoadError::NotLoadable},
        {"no library", notALibrary, LoadError::NotLoadable},
        {"no driver entry", NO_ENTRY_DRIVER, LoadError::NoEntry},
        // Its factory aborts the test if it is ever called.
        {"other interface version", WRONG_VERSION_DRIVER, LoadError::WrongVersion},
    };
    for (const RefusedLoad& c : cases)
    {
        SCOPED_TRACE(c.what);
        LoadError error = LoadError::None;
        CString reason;
        EXPECT_EQ(CDriverLibrary::Load(c.path.c_str(), error, &reason), nullptr);
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(reason.IsEmpty());
    }
}

TEST(DriverLibraryTest, SimulatorObjectsAnswerTheDriverInterfaces)
{
    SimulatorInstallation install;
    LoadError error = LoadError::None;
    auto library = CDriverLibrary::Load(install.PluginPath().c_str(), error);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(error, LoadError::None);
    EXPECT_EQ(library->GetClassId(), simulator_driver::CLSID);

    auto first = library->CreateObject();
    auto second = library->CreateObject();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(QueryKorbelInterface<IKorbel>(*first), nullptr);
    EXPECT_NE(QueryKorbelInterface<IEMIReceiver>(*first), nullptr);
    EXPECT_NE(QueryKorbelInterface<ISimulatorControl>(*first), nullptr);
    // An interface name the object does not know yields null.
    EXPECT_EQ(first->QueryInterface("IUnknownThing"), nullptr);

    // The objects keep the library: they outlive the loader's reference.
    library.reset();
    CString serial;
    // The second object still answers after the library handle is reset.
    EXPECT_EQ(QueryKorbelInterface<IKorbel>(*second)->GetSerialNumber(serial), ASSET_S_OK);
}
