// The program's outside starts: the clean-up program only from the program
// folder (never the current directory), without our descriptors; and the
// main program itself, started offscreen on the default test in an empty
// data folder and home (as scripts/run starts it): a first start, whose
// questions the closing signal cancels, which leaves the default resource
// library there, its own bus library written into the new profile and the
// wizard marked as run. A closing signal also ends the program while a
// sweep runs and while the sweep dialog is open, the test file left whole.

#include "devices/MeasurementResources.h"
#include "mainapp/CleanupProgram.h"
#include "mainapp/MainAppApp.h"
#include "ordovan/Band.h"
#include "persist/DB.h"
#include "platform/ProfileStore.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/CurrentFolder.h"
#include "testsupport/SimulatedSweepTest.h"
#include "testsupport/TempFolder.h"
#include "toolwell/AppAccess.h"
#include "vistal/DefaultTrees.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// A descriptor of ours that a started program would inherit unless closed.
constexpr int OPEN_DESCRIPTOR = 77;

// A Quellmark that writes whether it got the descriptor into the marker.
void WriteFakeCleanup(const fs::path& folder, const fs::path& marker)
{
    const fs::path program = folder / cleanup_program::NAME;
    std::ofstream(program) << "#!/bin/sh\n"
                           << "if [ -e /proc/$$/fd/" << OPEN_DESCRIPTOR << " ]; then r=inherited; "
                           << "else r=clean; fi\n"
                           << "echo $r > '" << marker.string() << ".tmp'\n"
                           << "mv '" << marker.string() << ".tmp' '" << marker.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
}

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs in a current directory and restores the former one.
class CurrentDirectory
{
public:
    explicit CurrentDirectory(const fs::path& folder) : m_former(fs::current_path())
    {
        fs::current_path(folder);
    }
    ~CurrentDirectory() { fs::current_path(m_former); }

private:
    fs::path m_former;
};
} // namespace

TEST(CleanupProgram, StartedOnlyFromTheProgramFolderWithoutOurDescriptors)
{
    TempFolder programFolder;
    TempFolder currentFolder;
    TempFolder emptyFolder;
    const fs::path marker = currentFolder.Path() / "marker";
    WriteFakeCleanup(programFolder.Path(), marker);
    WriteFakeCleanup(currentFolder.Path(), marker);
    const int descriptor = ::open("/dev/null", O_RDONLY);
    ASSERT_EQ(::dup2(descriptor, OPEN_DESCRIPTOR), OPEN_DESCRIPTOR);
    ::close(descriptor);

    {
        CurrentDirectory here(currentFolder.Path());
        struct Row
        {
            const char* name;
            CString folder;
        };
        // The test binary is not the main program: its program folder is empty.
        for (const Row& row :
             {Row{"program folder of a test", GetAppPath()}, Row{"relative", "."}, Row{"empty", ""},
              Row{"folder without one", CString(emptyFolder.Path().string())}})
            EXPECT_FALSE(cleanup_program::bStart(row.folder)) << row.name;
        EXPECT_FALSE(fs::exists(marker));

        EXPECT_TRUE(cleanup_program::bStart(CString(programFolder.Path().string() + "/")));
    }
    ::close(OPEN_DESCRIPTOR);
    ASSERT_TRUE(bEventually([&] { return fs::exists(marker); }, std::chrono::seconds(60)));
    EXPECT_EQ(ReadAll(marker), "clean\n");
}

TEST(MainProgram, FirstStartOffscreenIsClosedBySignalAndLeavesTheLibrary)
{
    TempFolder home;
    const fs::path data = home.Path() / "data" / "Z3107K";
    fs::create_directories(data);
    std::optional<CurrentFolder> inData(std::in_place, data);
    ChildProcess program(Z3107K_PROGRAM, {},
                         {{"QT_QPA_PLATFORM", "offscreen"},
                          {"XDG_CONFIG_HOME", (home.Path() / "config").string()},
                          {"XDG_DATA_HOME", (home.Path() / "data").string()},
                          // No session bus: the asset server runs in the program.
                          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}});
    // The program is ready to be closed once it handles SIGTERM.
    const std::string status = "/proc/" + std::to_string(program.Pid()) + "/status";
    ASSERT_TRUE(bEventually(
        [&]
        {
            std::ifstream in(status);
            for (std::string line; std::getline(in, line);)
                if (line.starts_with("SigCgt:"))
                    return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
            return 0ull;
        },
        std::chrono::seconds(120)));
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(std::chrono::seconds(120)), 0);
    inData.reset();

    // The first start ran the receiver setup wizard (closed by the signal)
    // and marked it as run.
    CProfileData profile;
    profile.Parse(ReadAll(home.Path() / "config" / "emi-profiles" /
                          CProfileStore::sFileNameForKey(profile_keys::APPLICATION).str()));
    EXPECT_EQ(profile.GetInt(CMainAppApp::OWN_SECTION, CMainAppApp::RUN_WIZARD, -1), 0);

    CDB db;
    db.Open(CString((data / "Resources.rdb").string()));
    CMeasurementResources library(false);
    library.SetInMemory(false);
    library.SetOID(db.GetRootOID());
    library.Restore(&db, false, true);
    EXPECT_EQ(library.sGetName(), "System Resources");
    db.Close();

    // As an installer would, the first start made the bus library installed
    // beside the program the one the bus command steps load.
    const fs::path beside = fs::canonical(Z3107K_PROGRAM).parent_path() / "libvisa.so";
    EXPECT_TRUE(fs::is_regular_file(beside));
    EXPECT_EQ(profile.GetString("VISA", "visa32.dll", CString()), CString(beside.string()));
}

// The program with a test file whose sequence sweeps the simulated receiver
// of its path, dwelling ten minutes on its first segment (the receiver's
// driver beside the program runs in real time), told to run the sequence or
// to open the sweep dialog. A closing signal then ends it with exit code 0,
// its run stopped and no window left; the test file still opens with its
// sweep. The safety bounds are generous: the wait ends with the program.
TEST(MainProgram, ClosingSignalEndsARunningSweepAndTheSweepDialog)
{
    for (const char* command : {"run", "sweep"})
    {
        TempFolder home;
        const fs::path data = home.Path() / "data" / "Z3107K";
        fs::create_directories(data);
        const CString testFile((data / "Sweep.tdb").string());
        std::string configHome;
        {
            // The receiver "Rx" in the asset list, and a profile of a user
            // who has set up a receiver before (no wizard).
            AssetServerSetup assets;
            configHome = assets.config.Path().string();
            ASSERT_EQ(assets.server->AMAddNewAsset(AssetServerSetup::SimulatorAsset("Rx")),
                      AS_S_OK);
            assets.server.reset();
            CProfileStore(profile_keys::APPLICATION)
                .WriteProfileInt(CMainAppApp::OWN_SECTION, CMainAppApp::RUN_WIZARD, 0);
            fs::copy(assets.config.Path(), home.Path() / "config", fs::copy_options::recursive);
            configHome = (home.Path() / "config").string();

            std::unique_ptr<CSession> test(pCreateDefaultTestSetup());
            const simulated_sweep::Parts parts = simulated_sweep::Build(*test);
            CBand* band = simulated_sweep::AddBand(*parts.pSweep, 30e6, 60e6);
            band->GetReceiverState(0).SetUseDwellTime(true);
            band->GetReceiverState(0).SetDwellTime(600.0f);
            CDB db;
            db.Create(testFile, true);
            test->Save(&db, true, true);
            db.SetRootOID(test->GetOID());
            db.Close();
        }

        std::optional<CurrentFolder> inData(std::in_place, data);
        ChildProcess program(Z3107K_PROGRAM, {},
                             {{"QT_QPA_PLATFORM", "offscreen"},
                              {"XDG_CONFIG_HOME", configHome},
                              {"XDG_DATA_HOME", (home.Path() / "data").string()},
                              {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"},
                              {"Z3107K_TEST_FILE", testFile.str()},
                              {"Z3107K_TEST_COMMAND", command}});
        std::optional<std::string> line;
        while ((line = program.ReadLine(std::chrono::seconds(120))) &&
               !line->starts_with("test command: "))
        {
        }
        ASSERT_TRUE(line) << command;
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(std::chrono::seconds(120)), 0) << command;
        inData.reset();

        CDB db;
        db.Open(testFile);
        auto test = std::make_unique<CSession>(false);
        test->SetInMemory(false);
        test->SetOID(db.GetRootOID());
        test->Restore(&db, true, false);
        db.Close();
        ASSERT_NE(test->pGetSequence(), nullptr) << command;
        NODEPOS pos;
        CTreeNode* sweep = test->pGetSequence()->pGetFirstSubNode(pos);
        ASSERT_NE(sweep, nullptr) << command;
        EXPECT_EQ(sweep->sGetName(), "Sweep") << command;
    }
}
