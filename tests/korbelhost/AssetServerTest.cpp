/*
 * Drives ZRAssetServer through an AssetServerSetup fixture. It checks how the server pools driver
 * objects, tells instruments apart by bus and address, chooses drivers, stores and announces list
 * changes, and answers with status codes. GetAssetByName and ReleaseAssetByName count uses per
 * name: every name that reaches one instrument shares that instrument's object, which is dropped
 * after the last use is released. Drivers come only from the store's ACMs group and the setup's
 * driver folder; fake drivers from FAKE_DRIVER_FOLDER are copied there and registered to provoke
 * failures. Each successful change must be readable by a fresh CAssetList or a restarted server,
 * and advised sinks count the announcements.
 */
#include "plugins/FakeDrivers.h"

#include "drivers/SimulatorControl.h"
#include "korbelhost/Korbel.h"
#include "korbelhost/SimulatorDriver.h"
#include "testsupport/AssetServerSetup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace
{
class AssetServerTest : public testing::Test
{
protected:
    // gtest builds a fresh fixture, and so a fresh setup, for each TEST_F.
    AssetServerSetup setup;
    ZRAssetServer& server() { return *setup.server; }

    void AddSimulatorAsset(const CString& name)
    {
        // An ASSERT_* in a void helper returns only from the helper; the calling test goes on
        // after the failure.
        ASSERT_EQ(server().AMAddNewAsset(AssetServerSetup::SimulatorAsset(name)), AS_S_OK);
    }
    // Installs a fake driver (FakeDrivers.h) under an installed name.
    void InstallFake(const char* kind, const GUID& clsid, const CString& fileName)
    {
        // The file is copied under the bare kind name, without ".so", and registered with
        // fileName, so the "Mute" and "Deaf" entries name files that exist in the folder. The role
        // is always ZELMA_AR_SWANALYZER.
        std::filesystem::copy_file(std::filesystem::path(FAKE_DRIVER_FOLDER) /
                                       (kind + std::string(".so")),
                                   setup.drivers.Folder() / kind);
        CProfileStore store = setup.Store();
        const CString section = CString("ACMs\\") + kind;
        ASSERT_TRUE(store.WriteProfileString(section, "CLSID", clsid.ToString()));
        ASSERT_TRUE(store.WriteProfileString(section, "FileName", fileName));
        ASSERT_TRUE(store.WriteProfileInt(section, "Role", ZELMA_AR_SWANALYZER));
    }
    void AddAsset(const CString& name, const GUID& driver, const CString& fileName = "")
    {
        Asset asset = AssetServerSetup::SimulatorAsset(name);
        // fileName defaults to empty; the tests below expect the server to ignore a record's
        // DriverFileName when it chooses a driver.
        asset.DriverID = driver;
        asset.DriverFileName = fileName;
        ASSERT_EQ(server().AMAddNewAsset(asset), AS_S_OK);
    }
};

// Counts the change notifications it gets.
class CountingSink : public IKorbelServerC
{
public:
    KSTATUS ASEvent(long nID) noexcept override
    {
        // Only ID 0 is counted; other IDs are answered AS_S_OK without counting.
        if (nID == 0)
            ++count;
        return AS_S_OK;
    }
    // Atomic, so the count can be bumped and read from different threads without a data race.
    std::atomic<int> count{0};
};
} // namespace

TEST_F(AssetServerTest, TwoClientsShareOnePooledDriverReleasedAfterBothGaveItBack)
{
    AddSimulatorAsset("Receiver");
    std::shared_ptr<IKorbelObject> first, second;
    ASSERT_EQ(server().GetAssetByName("Receiver", first), AS_S_OK);
    ASSERT_EQ(server().GetAssetByName("Receiver", second), AS_S_OK);
    // Two gets under one name give one object and two uses. The clients' pointers are reset before
    // the releases, so the server holds the last reference and the weak_ptr shows when it is
    // dropped.
    EXPECT_EQ(first, second);

    // The new driver was told its asset.
    auto* control = QueryKorbelInterface<ISimulatorControl>(*first);
    ASSERT_NE(control, nullptr);
    // Recording starts only after the first get, so calls made while the driver was set up are not
    // in the record.
    control->SetRecording(true);
    std::weak_ptr<IKorbelObject> watch = first;
    first.reset();
    second.reset();

    // Each release gives back one use: the object survives the first, expires after the second,
    // and a third finds no use and answers AS_E_FAIL.
    EXPECT_EQ(server().ReleaseAssetByName("Receiver"), AS_S_OK);
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(server().ReleaseAssetByName("Receiver"), AS_S_OK);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(server().ReleaseAssetByName("Receiver"), AS_E_FAIL);

    // The next use makes a new driver.
    ASSERT_EQ(server().GetAssetByName("Receiver", first), AS_S_OK);
    control = QueryKorbelInterface<ISimulatorControl>(*first);
    control->SetRecording(true);
    std::shared_ptr<IKorbelObject> again;
    ASSERT_EQ(server().GetAssetByName("Receiver", again), AS_S_OK);
    EXPECT_TRUE(control->GetRecordedCalls().empty()); // a pooled driver is not told again
}

// One instrument (driver, bus interface and address) has one driver object,
// whatever names the asset list gives it; each name gives back its own uses.
TEST_F(AssetServerTest, NamesOfOneInstrumentShareOnePooledDriver)
{
    AddSimulatorAsset("Rx");
    Asset bench = AssetServerSetup::SimulatorAsset("Rx on the bench");
    // " gpib0" is the same resource as the simulator's "GPIB0" at address "18", so "Rx" and "Rx on
    // the bench" share one object; address "19" makes "Rx 2" another.
    bench.Interface = " gpib0"; // the same resource, written otherwise
    ASSERT_EQ(server().AMAddNewAsset(bench), AS_S_OK);
    Asset second = AssetServerSetup::SimulatorAsset("Rx 2");
    second.Address = "19";
    ASSERT_EQ(server().AMAddNewAsset(second), AS_S_OK);

    std::shared_ptr<IKorbelObject> first, alias, other;
    ASSERT_EQ(server().GetAssetByName("Rx", first), AS_S_OK);
    ASSERT_EQ(server().GetAssetByName("Rx on the bench", alias), AS_S_OK);
    ASSERT_EQ(server().GetAssetByName("Rx 2", other), AS_S_OK);
    EXPECT_EQ(first, alias);
    EXPECT_NE(first, other);
    std::weak_ptr<IKorbelObject> watch = first;
    first.reset();
    alias.reset();
    other.reset();

    // Uses are counted per name: "Rx" had one, so the second release fails, yet the object lives
    // on through the bench name's use.
    EXPECT_EQ(server().ReleaseAssetByName("Rx"), AS_S_OK);
    EXPECT_EQ(server().ReleaseAssetByName("Rx"), AS_E_FAIL) << "no use left under the name";
    EXPECT_FALSE(watch.expired());
    // A name with uses keeps its object when its record moves elsewhere.
    bench.Address = "20";
    ASSERT_EQ(server().AMSetAsset(bench, "Rx on the bench"), AS_S_OK);
    ASSERT_EQ(server().GetAssetByName("Rx on the bench", alias), AS_S_OK);
    EXPECT_EQ(alias, watch.lock());
    alias.reset();
    EXPECT_EQ(server().ReleaseAssetByName("Rx on the bench"), AS_S_OK);
    EXPECT_EQ(server().ReleaseAssetByName("Rx on the bench"), AS_S_OK);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(server().ReleaseAssetByName("Rx 2"), AS_S_OK);
}

// Spellings of one GPIB resource, as the bus library reads them, are one
// instrument: board 0 when left out, the primary address as a number, a
// whole resource typed into the address field (its own board then counts);
// another board or address, or a text that is no resource, is another.
TEST_F(AssetServerTest, EverySpellingOfOneResourceReachesOneObject)
{
    AddSimulatorAsset("Rx"); // "GPIB0", "18"
    // Each row gives the interface and address of a new asset and whether that asset must reach
    // the "Rx" object.
    const struct
    {
        const char* bus;
        const char* address;
        bool same;
    } cases[] = {
        {"GPIB", "18", true},
        {"GPIB0", "018", true},
        {" gpib ", " 018 ", true},
        {"GPIB0", "GPIB0::18::INSTR", true},
        {"", "gpib::18::instr", true},
        {"GPIB1", "GPIB0::18::INSTR", true},
        {"GPIB1", "18", false},
        {"GPIB", "19", false},
        {"GPIB0", "GPIB1::18::INSTR", false},
        {"GPIB0", "18 ms", false},
        {"COM3", "18", false},
    };
    // first is held across all rows so the shared object stays alive for the pointer comparison; n
    // gives each row's asset a distinct name.
    std::shared_ptr<IKorbelObject> first;
    ASSERT_EQ(server().GetAssetByName("Rx", first), AS_S_OK);
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.bus) + " | " + c.address);
        Asset asset = AssetServerSetup::SimulatorAsset(CString::Formatted("Rx as %d", ++n));
        asset.Interface = c.bus;
        asset.Address = c.address;
        ASSERT_EQ(server().AMAddNewAsset(asset), AS_S_OK);
        std::shared_ptr<IKorbelObject> object;
        ASSERT_EQ(server().GetAssetByName(asset.Name, object), AS_S_OK);
        EXPECT_EQ(object == first, c.same);
        // The row's use is released at once, so no row leaves a use behind for the next.
        object.reset();
        EXPECT_EQ(server().ReleaseAssetByName(asset.Name), AS_S_OK);
    }
    first.reset();
    EXPECT_EQ(server().ReleaseAssetByName("Rx"), AS_S_OK);
}

TEST_F(AssetServerTest, PingAndSerialNumberUseADriverOfTheirOwn)
{
    AddSimulatorAsset("Receiver");
    std::shared_ptr<IKorbelObject> pooled;
    ASSERT_EQ(server().GetAssetByName("Receiver", pooled), AS_S_OK);
    auto* control = QueryKorbelInterface<ISimulatorControl>(*pooled);
    // The pooled driver records calls and is set to fail Ping and GetSerialNumber. The server's
    // answers still succeed and the record stays empty, which shows both calls went to another
    // driver.
    control->SetRecording(true);
    ASSERT_TRUE(control->SetFailure("Ping", ASSET_E_FAIL));
    ASSERT_TRUE(control->SetFailure("GetSerialNumber", ASSET_E_FAIL));

    EXPECT_EQ(server().PingAsset("Receiver"), AS_S_OK);
    CString serial;
    EXPECT_EQ(server().AMQuerySerialNumber("Receiver", serial), AS_S_OK);
    EXPECT_EQ(serial, "ZRS-000001");
    EXPECT_TRUE(control->GetRecordedCalls().empty());
    // Balances the single get above.
    EXPECT_EQ(server().ReleaseAssetByName("Receiver"), AS_S_OK);
}

TEST_F(AssetServerTest, StatusCodesOfEveryOperation)
{
    // Mute and Deaf are registered in the ACMs group before the assets that name them are added.
    InstallFake("Mute", fake_drivers::MUTE, "Mute");
    InstallFake("Deaf", fake_drivers::DEAF, "Deaf");
    // With an "ACMs" group the simulator is installed only when it names it.
    CProfileStore store = setup.Store();
    ASSERT_TRUE(store.WriteProfileString("ACMs\\ZR-Simulator", "CLSID",
                                         simulator_driver::CLSID.ToString()));
    ASSERT_TRUE(store.WriteProfileString("ACMs\\ZR-Simulator", "FileName", "ZR-Simulator.so"));
    ASSERT_TRUE(store.WriteProfileInt("ACMs\\ZR-Simulator", "Role", ZELMA_AR_SWANALYZER));
    AddSimulatorAsset("Receiver");
    AddAsset("Mute", fake_drivers::MUTE);
    AddAsset("Deaf", fake_drivers::DEAF);

    std::shared_ptr<IKorbelObject> object;
    CString text;
    GUID clsid;
    Asset asset;

    // Names come in list order, each newline-terminated. No asset has ZELMA_AR_COUNTER, so that
    // list is empty text, yet the answer is still AS_S_OK.
    EXPECT_EQ(server().GetAssetList(ZELMA_AR_SWANALYZER, text), AS_S_OK);
    EXPECT_EQ(text, "Receiver\nMute\nDeaf\n");
    EXPECT_EQ(server().GetAssetList(ZELMA_AR_COUNTER, text), AS_S_OK);
    EXPECT_EQ(text, "");

    // GetAssetForRole takes an asset name and gives back that asset's DriverID.
    EXPECT_EQ(server().GetAssetForRole("Deaf", clsid), AS_S_OK);
    EXPECT_EQ(clsid, fake_drivers::DEAF);
    EXPECT_EQ(server().GetAssetForRole("Nobody", clsid), AS_E_NOASSET);

    EXPECT_EQ(server().GetAssetByName("Nobody", object), AS_E_NOASSET);
    // Mute's driver gives no IKorbel object, so object stays null and no use is counted; the
    // release then answers AS_E_FAIL.
    EXPECT_EQ(server().GetAssetByName("Mute", object), AS_E_FAIL); // no IKorbel
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(server().ReleaseAssetByName("Mute"), AS_E_FAIL);

    EXPECT_EQ(server().PingAsset("Receiver"), AS_S_OK);
    // A driver that loads but fails its ping answers AS_E_PINGFAILED. Mute, whose driver gives no
    // usable object, answers AS_E_NODRIVER, and an unknown name answers AS_E_NOASSET.
    EXPECT_EQ(server().PingAsset("Deaf"), AS_E_PINGFAILED);
    EXPECT_EQ(server().PingAsset("Mute"), AS_E_NODRIVER);
    EXPECT_EQ(server().PingAsset("Nobody"), AS_E_NOASSET);

    // A failed serial query must leave the caller's text untouched.
    text = "kept";
    EXPECT_EQ(server().AMQuerySerialNumber("Deaf", text), AS_E_FAIL);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(server().AMQuerySerialNumber("Mute", text), AS_E_NODRIVER);
    EXPECT_EQ(server().AMQuerySerialNumber("Nobody", text), AS_E_NOASSET);

    // Indexes follow add order: Receiver 0, Mute 1, Deaf 2. Both 3, past the end, and -1 answer
    // AS_S_NOMORE.
    EXPECT_EQ(server().AMGetAsset(2, asset), AS_S_OK);
    EXPECT_EQ(asset.Name, "Deaf");
    EXPECT_EQ(server().AMGetAsset(3, asset), AS_S_NOMORE);
    EXPECT_EQ(server().AMGetAsset(-1, asset), AS_S_NOMORE);
    EXPECT_EQ(server().ACMGetInfo("Mute", asset), AS_S_OK);
    EXPECT_EQ(asset.DriverID, fake_drivers::MUTE);
    EXPECT_EQ(server().ACMGetInfo("Nobody", asset), AS_E_NOASSET);

    // Changes that name an absent record still answer AS_S_OK: set appends "New", while rename and
    // remove change nothing. Removing "New" restores the three-asset list.
    EXPECT_EQ(server().AMSetAsset(AssetServerSetup::SimulatorAsset("New"), "Nobody"), AS_S_OK);
    EXPECT_EQ(server().AMChangeAssetName("Nobody", "Other"), AS_S_OK);
    EXPECT_EQ(server().AMRemoveAsset("Nobody"), AS_S_OK);
    EXPECT_EQ(server().AMRemoveAsset("New"), AS_S_OK);

    // The installed drivers, re-read at index 0; asking again at the same
    // index gives the same record.
    InstalledAsset installed;
    // AMGetInstalledAsset does not advance index, so asking at the same index gives the same
    // record. The installed order here is Mute, Deaf, ZR-Simulator.
    int index = 0;
    ASSERT_EQ(server().AMGetInstalledAsset(ZELMA_AR_SWANALYZER, index, installed), AS_S_OK);
    EXPECT_EQ(installed.Name, "Mute");
    ASSERT_EQ(server().AMGetInstalledAsset(ZELMA_AR_SWANALYZER, index, installed), AS_S_OK);
    EXPECT_EQ(installed.Name, "Mute");
    index = 1;
    ASSERT_EQ(server().AMGetInstalledAsset(ZELMA_AR_SWANALYZER, index, installed), AS_S_OK);
    EXPECT_EQ(installed.Name, "Deaf");
    index = 2;
    ASSERT_EQ(server().AMGetInstalledAsset(ZELMA_AR_SWANALYZER, index, installed), AS_S_OK);
    EXPECT_EQ(installed.Name, "ZR-Simulator");
    EXPECT_EQ(installed.DriverID, simulator_driver::CLSID);
    index = 3;
    EXPECT_EQ(server().AMGetInstalledAsset(ZELMA_AR_SWANALYZER, index, installed), AS_S_NOMORE);
    index = 0;
    // No installed driver has ZELMA_AR_COUNTER.
    EXPECT_EQ(server().AMGetInstalledAsset(ZELMA_AR_COUNTER, index, installed), AS_S_NOMORE);
}

TEST_F(AssetServerTest, OutOfTheBoxTheSimulatorIsTheOneInstalledDriver)
{
    // Without an ACMs group the built-in simulator is the only installed entry, so index 1 is past
    // the end even for ZELMA_AR_ALL.
    InstalledAsset installed;
    int index = 0;
    ASSERT_EQ(server().AMGetInstalledAsset(ZELMA_AR_SWANALYZER, index, installed), AS_S_OK);
    EXPECT_EQ(installed.Name, "ZR-Simulator");
    EXPECT_EQ(installed.DriverFileName, "ZR-Simulator.so");
    EXPECT_EQ(installed.role, ZELMA_AR_SWANALYZER);
    index = 1;
    EXPECT_EQ(server().AMGetInstalledAsset(ZELMA_AR_ALL, index, installed), AS_S_NOMORE);
}

TEST_F(AssetServerTest, DriversComeOnlyFromTheInstalledListAndTheDriverFolder)
{
    // Trap.so aborts the test if it is ever loaded.
    std::filesystem::copy_file(std::filesystem::path(FAKE_DRIVER_FOLDER) / "Trap.so",
                               setup.drivers.Folder() / "Trap.so");
    // The full path is used both as a record's DriverFileName and as an installed FileName.
    const std::string trapPath = (setup.drivers.Folder() / "Trap.so").string();

    // Not installed: the record's own file name and path are never used.
    AddAsset("Not installed", fake_drivers::TRAP, "Trap.so");
    AddAsset("By path", fake_drivers::TRAP, trapPath.c_str());
    AddAsset("No driver", GUID());
    for (const char* name : {"Not installed", "By path", "No driver"})
    {
        SCOPED_TRACE(name);
        std::shared_ptr<IKorbelObject> object;
        CString serial;
        EXPECT_EQ(server().GetAssetByName(name, object), AS_E_FAIL);
        EXPECT_EQ(server().PingAsset(name), AS_E_NODRIVER);
        EXPECT_EQ(server().AMQuerySerialNumber(name, serial), AS_E_NODRIVER);
    }

    // Installed, but with a file outside the driver folder.
    CProfileStore store = setup.Store();
    // Each pass rewrites the section with a FileName that is absolute, climbs out with "..", is
    // ".." itself or is empty. Each of them must be refused.
    for (const char* file : {trapPath.c_str(), "../Trap.so", "..", ""})
    {
        SCOPED_TRACE(file);
        ASSERT_TRUE(store.WriteProfileString("ACMs\\Trap", "CLSID", fake_drivers::TRAP.ToString()));
        ASSERT_TRUE(store.WriteProfileString("ACMs\\Trap", "FileName", file));
        EXPECT_EQ(server().PingAsset("Not installed"), AS_E_NODRIVER);
    }

    // An installed file that declares another class id is not taken for it.
    ASSERT_TRUE(store.WriteProfileString("ACMs\\Fake", "CLSID", fake_drivers::DEAF.ToString()));
    // The simulator's file is registered under DEAF's class id, and the server must refuse it
    // because the file itself declares another.
    ASSERT_TRUE(store.WriteProfileString("ACMs\\Fake", "FileName", "ZR-Simulator.so"));
    AddAsset("Fake", fake_drivers::DEAF);
    EXPECT_EQ(server().PingAsset("Fake"), AS_E_NODRIVER);

    // A record naming the simulator's class id with another file still gets
    // the installed simulator.
    ASSERT_TRUE(store.WriteProfileString("ACMs\\ZR-Simulator", "CLSID",
                                         simulator_driver::CLSID.ToString()));
    ASSERT_TRUE(store.WriteProfileString("ACMs\\ZR-Simulator", "FileName", "ZR-Simulator.so"));
    // The record's trap path is ignored in favour of the installed simulator entry; since Trap.so
    // aborts when loaded, a passing ping proves it was never opened.
    AddAsset("Receiver", simulator_driver::CLSID, trapPath.c_str());
    EXPECT_EQ(server().PingAsset("Receiver"), AS_S_OK);

    // A server whose driver folder is not absolute makes no driver at all.
    ZRAssetServer relative("drivers");
    EXPECT_EQ(relative.PingAsset("Receiver"), AS_E_NODRIVER);
}

TEST_F(AssetServerTest, EveryListChangeIsSavedAndAnnounced)
{
    auto sink = std::make_shared<CountingSink>();
    long cookie = 0;
    ASSERT_EQ(server().Advise(sink, cookie), AS_S_OK);
    // A null sink is refused. cookie receives the id that Unadvise needs later.
    EXPECT_EQ(server().Advise(nullptr, cookie), AS_E_FAIL);

    struct Step
    {
        const char* what;
        KSTATUS (*change)(ZRAssetServer&);
        int announced; // notifications the step adds
        std::vector<CString> saved;
    };
    // Renaming an absent name still counts one announcement, while removing one counts none. "add
    // again" shows the "-1" suffix reaching the store.
    const Step steps[] = {
        {"add",
         [](ZRAssetServer& s) { return s.AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx")); },
         1,
         {"Rx"}},
        {"add again",
         [](ZRAssetServer& s) { return s.AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx")); },
         1,
         {"Rx", "Rx-1"}},
        {"set",
         [](ZRAssetServer& s)
         { return s.AMSetAsset(AssetServerSetup::SimulatorAsset("Sa"), "Rx"); },
         1,
         {"Sa", "Rx-1"}},
        {"rename nobody",
         [](ZRAssetServer& s) { return s.AMChangeAssetName("Nobody", "X"); },
         1,
         {"Sa", "Rx-1"}},
        {"rename",
         [](ZRAssetServer& s) { return s.AMChangeAssetName("Rx-1", "Rb"); },
         1,
         {"Sa", "Rb"}},
        {"remove nobody",
         [](ZRAssetServer& s) { return s.AMRemoveAsset("Nobody"); },
         0,
         {"Sa", "Rb"}},
        {"remove", [](ZRAssetServer& s) { return s.AMRemoveAsset("Sa"); }, 1, {"Rb"}},
    };
    int expected = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.change(server()), AS_S_OK);
        expected += step.announced;
        EXPECT_EQ(sink->count, expected);
        // A new server reads what was saved.
        CAssetList saved;
        ASSERT_EQ(saved.Load(setup.Store()), AS_S_OK);
        std::vector<CString> names;
        for (int i = 0; i < saved.Count(); ++i)
            names.push_back(saved.At(i)->Name);
        EXPECT_EQ(names, step.saved);
    }

    // After Unadvise the cookie is spent: a second call fails, and the later add is not counted
    // even though it is saved, so the restarted server lists "Rx" after "Rb".
    ASSERT_EQ(server().Unadvise(cookie), AS_S_OK);
    EXPECT_EQ(server().Unadvise(cookie), AS_E_FAIL);
    server().AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx"));
    EXPECT_EQ(sink->count, expected);

    // A restarted server reads the list back.
    CString names;
    setup.Restart().GetAssetList(ZELMA_AR_ALL, names);
    EXPECT_EQ(names, "Rb\nRx\n");
}

TEST_F(AssetServerTest, ParallelClientsKeepTheListAndThePoolWhole)
{
    AddSimulatorAsset("Receiver");
    // Four threads each add "Probe" ten times and then get "Receiver". Each thread writes only its
    // own slot of got, so the vector needs no lock.
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 10;
    std::vector<std::thread> clients;
    std::vector<std::shared_ptr<IKorbelObject>> got(THREADS);
    for (int t = 0; t < THREADS; ++t)
        clients.emplace_back(
            [&, t]
            {
                for (int i = 0; i < ROUNDS; ++i)
                    server().AMAddNewAsset(AssetServerSetup::SimulatorAsset("Probe"));
                server().GetAssetByName("Receiver", got[t]);
            });
    for (std::thread& client : clients)
        client.join();

    std::set<CString> names;
    Asset asset;
    for (int i = 0; server().AMGetAsset(i, asset) == AS_S_OK; ++i)
        names.insert(asset.Name);
    // Unique naming under concurrency must give 40 distinct Probe names plus Receiver, 41 in all,
    // in the server and in the store alike; every thread must receive the one pooled object.
    EXPECT_EQ(names.size(), 1u + THREADS * ROUNDS);
    for (int t = 1; t < THREADS; ++t)
        EXPECT_EQ(got[t], got[0]);
    CAssetList saved;
    ASSERT_EQ(saved.Load(setup.Store()), AS_S_OK);
    EXPECT_EQ(saved.Count(), 1 + THREADS * ROUNDS);
}

// A change that cannot be stored (a value whose line the profile store
// refuses, such as a device's notes of more than 16 KiB as the Comment)
// answers failure, is not announced, and leaves the list as it was in the
// server and in the store; later changes are saved as before.
TEST_F(AssetServerTest, AChangeWhoseSaveFailsAnswersFailureAndKeepsTheFormerList)
{
    AddSimulatorAsset("Rx");
    AddSimulatorAsset("Sa");
    auto sink = std::make_shared<CountingSink>();
    long cookie = 0;
    ASSERT_EQ(server().Advise(sink, cookie), AS_S_OK);
    // One byte over MAX_LINE_BYTES; it is used as a comment, as a new name and as a rename target.
    const CString tooLong(std::string(CProfileData::MAX_LINE_BYTES + 1, 'n'));
    Asset longComment = AssetServerSetup::SimulatorAsset("Rx");
    longComment.Comment = tooLong;
    Asset longName = AssetServerSetup::SimulatorAsset(tooLong);

    // The names and comments of the list in order.
    const auto listed = [](const std::function<std::optional<Asset>(int)>& at)
    {
        std::vector<std::pair<CString, CString>> assets;
        for (int i = 0; std::optional<Asset> asset = at(i); ++i)
            assets.emplace_back(asset->Name, asset->Comment);
        return assets;
    };
    const auto inServer = [&]
    {
        return listed(
            [&](int i) -> std::optional<Asset>
            {
                Asset asset;
                return server().AMGetAsset(i, asset) == AS_S_OK ? std::optional(asset)
                                                                : std::nullopt;
            });
    };
    // Each call reloads the store into a fresh CAssetList, so it shows what was saved rather than
    // what the server holds.
    const auto inStore = [&]
    {
        CAssetList saved;
        EXPECT_EQ(saved.Load(setup.Store()), AS_S_OK);
        return listed([&](int i) { return saved.At(i); });
    };
    const auto former = inServer();
    ASSERT_EQ(former.size(), 2u);

    const struct
    {
        const char* what;
        std::function<KSTATUS()> change;
    } failing[] = {
        {"set", [&] { return server().AMSetAsset(longComment, "Rx"); }},
        {"set appending", [&] { return server().AMSetAsset(longName, "Nobody"); }},
        {"add", [&] { return server().AMAddNewAsset(longComment); }},
        {"rename", [&] { return server().AMChangeAssetName("Sa", tooLong); }},
    };
    for (const auto& c : failing)
    {
        SCOPED_TRACE(c.what);
        // Each failure must answer AS_E_REGISTRY and leave the server's list, the stored list and
        // the notification count as they were.
        EXPECT_EQ(c.change(), AS_E_REGISTRY);
        EXPECT_EQ(inServer(), former);
        EXPECT_EQ(inStore(), former);
        EXPECT_EQ(sink->count, 0);
    }

    // A later change still saves and announces: removing Sa leaves only Rx in the store and the
    // sink at one.
    EXPECT_EQ(server().AMRemoveAsset("Sa"), AS_S_OK);
    const std::vector<std::pair<CString, CString>> remaining{former.front()};
    EXPECT_EQ(inStore(), remaining);
    EXPECT_EQ(sink->count, 1);
    server().Unadvise(cookie);
}
