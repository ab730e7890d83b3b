// The program's outside starts: the clean-up program only from the program
// folder (never the current directory), without our descriptors; and the
// main program itself, started offscreen on the default test in an empty
// data folder and home (as scripts/run starts it): a first start, whose
// questions the closing signal cancels, which leaves the default resource
// library there, its own bus library written into the new profile and the
// wizard marked as run, whatever its environment holds. A closing signal
// also ends the program soon while a sweep runs, while the sweep dialog is
// open, while a measurement dwells and while a run's prompt is up, the test
// file left whole (the program as tests build it, opened on the file and
// driven to the command). A test file named on the command line opens at
// start, one that does not open says why and start-up goes on; options the
// program does not know are refused before anything starts.

#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "lexicon/Lexicon.h"
#include "mainapp/CleanupProgram.h"
#include "mainapp/MainAppApp.h"
#include "ordovan/Band.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "persist/DB.h"
#include "platform/ProfileStore.h"
#include "processes/askel/PromptProcess.h"
#include "processes/tallier/MeasureProcess.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/CurrentFolder.h"
#include "testsupport/DrivenProgram.h"
#include "testsupport/SimulatedSweepTest.h"
#include "testsupport/TempFolder.h"
#include "toolwell/AppAccess.h"
#include "vistal/DefaultTrees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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

namespace
{
using namespace std::chrono_literals;

// The test of a file, read without locks.
std::unique_ptr<CSession> ReadTest(const CString& path)
{
    CDB db;
    db.Open(path);
    auto test = std::make_unique<CSession>(false);
    test->SetInMemory(false);
    test->SetOID(db.GetRootOID());
    test->Restore(&db, true, false);
    db.Close();
    return test;
}

void WriteTest(CSession& test, const CString& path)
{
    CDB db;
    db.Create(path, true);
    test.Save(&db, true, true);
    db.SetRootOID(test.GetOID());
    db.Close();
}

// A test whose sequence sweeps the simulated receiver of its path, dwelling
// ten minutes on the first segment.
void WriteSweepTest(const CString& path)
{
    std::unique_ptr<CSession> test(pCreateDefaultTestSetup());
    const simulated_sweep::Parts parts = simulated_sweep::Build(*test);
    CBand* band = simulated_sweep::AddBand(*parts.pSweep, 30e6, 60e6);
    band->GetReceiverState(0).SetUseDwellTime(true);
    band->GetReceiverState(0).SetDwellTime(600.0f);
    WriteTest(*test, path);
}

// Frequencies of the signals of the measurement test.
const double MEASURED_SIGNALS[] = {48e6, 144e6};

// A test whose sequence measures its two signals with the peak detector on
// the simulated receiver of its path, dwelling a minute on each; with
// promptFirst it asks before each signal.
void WriteMeasureTest(const CString& path, bool promptFirst = false)
{
    std::unique_ptr<CSession> test(pCreateDefaultTestSetup());
    const simulated_sweep::Parts parts = simulated_sweep::Build(*test);
    parts.pSweep->Enable(false);
    auto* measure = new CMeasureProcess;
    measure->SetName("Measure");
    measure->SetSignalSelection(CMeasureProcess::SELECT_DISPLAYED);
    measure->SetPromptBeforeMeasure(promptFirst);
    measure->SetPromptMessage("Point the antenna at the signal");
    parts.pSequence->AddSubNode(measure);
    auto* band = new CBand;
    band->SetName("Band 1");
    measure->AddSubNode(band);
    band->SetPath("Path 1");
    for (unsigned int i = 0; i < 3; ++i)
        band->SetReceiverStateEnabled(i, i == 0);
    band->GetReceiverState(0).SetUseDwellTime(true);
    band->GetReceiverState(0).SetDwellTime(60.0f);
    for (const double freq : MEASURED_SIGNALS)
        test->Insert(new CSignal(freq, -60.0f));
    WriteTest(*test, path);
}

// The sweep test with a prompt step of the style before its sweep.
void WritePromptTest(const CString& path, PROMPTSTYLE style)
{
    std::unique_ptr<CSession> test(pCreateDefaultTestSetup());
    const simulated_sweep::Parts parts = simulated_sweep::Build(*test);
    simulated_sweep::AddBand(*parts.pSweep, 30e6, 60e6);
    auto* prompt = new CPromptProcess;
    prompt->SetName("Prompt");
    prompt->SetMessage("Connect the antenna");
    prompt->SetStyle(style);
    parts.pSequence->AddSubNode(prompt, parts.pSweep);
    WriteTest(*test, path);
}

// The names of the steps of a test's sequence, in order.
std::vector<CString> StepNames(CSession& test)
{
    std::vector<CString> names;
    NODEPOS pos;
    for (CTreeNode* step = test.pGetSequence()->pGetFirstSubNode(pos); step;
         step = test.pGetSequence()->pGetNextSubNode(pos))
        names.push_back(step->sGetName());
    return names;
}

fs::path MakeDataFolder(const TempFolder& home)
{
    const fs::path data = home.Path() / "data" / "Z3107K";
    fs::create_directories(data);
    return data;
}

// Started with the environment variables that once drove the program to a
// test file and a command, the shipped program does as it does without
// them: it asks the first start's wizard (which those variables skipped)
// and opens no file. It does not even hold their names.
void ExpectFirstStartClosedBySignal(bool withVariables)
{
    TempFolder home;
    const fs::path data = MakeDataFolder(home);
    const fs::path testFile = data / "Run.tdb";
    WriteSweepTest(CString(testFile.string()));
    // Opening the file makes its lock file again, and nothing removes it.
    fs::remove(testFile.string() + ".lck");
    std::map<std::string, std::string> environment{
        {"QT_QPA_PLATFORM", "offscreen"},
        {"XDG_CONFIG_HOME", (home.Path() / "config").string()},
        {"XDG_DATA_HOME", (home.Path() / "data").string()},
        // No session bus: the asset server runs in the program.
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}};
    if (withVariables)
    {
        environment["Z3107K_TEST_FILE"] = testFile.string();
        environment["Z3107K_TEST_COMMAND"] = "run";
    }
    std::optional<CurrentFolder> inData(std::in_place, data);
    ChildProcess program(Z3107K_PROGRAM, {}, environment);
    ASSERT_TRUE(bEventually([&] { return program.bCatches(SIGTERM); }, 120s));
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(120s), 0);
    inData.reset();
    // The test file was never opened.
    EXPECT_FALSE(fs::exists(testFile.string() + ".lck"));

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

    EXPECT_EQ(ReadAll(Z3107K_PROGRAM).find("Z3107K_TEST_"), std::string::npos);
}
} // namespace

TEST(MainProgram, FirstStartOffscreenIsClosedBySignalAndLeavesTheLibrary)
{
    for (const bool withVariables : {false, true})
    {
        SCOPED_TRACE(withVariables ? "with the test variables" : "plain");
        ExpectFirstStartClosedBySignal(withVariables);
    }
}

// Told to run the sweep test or to open the sweep dialog, the program ends
// on a closing signal with exit code 0 long before the ten-minute dwell
// would be over, its run stopped and no window left; the test file still
// opens with its sweep.
TEST(MainProgram, ClosingSignalEndsARunningSweepAndTheSweepDialog)
{
    for (const char* command : {"run", "sweep"})
    {
        SCOPED_TRACE(command);
        TempFolder home;
        const CString testFile((MakeDataFolder(home) / "Sweep.tdb").string());
        WriteSweepTest(testFile);
        {
            DrivenProgram program(Z3107K_TEST_PROGRAM, home.Path(), testFile, command);
            ASSERT_TRUE(program.bReadUpTo("test command: "));
            const auto [code, took] = program.Terminate();
            EXPECT_EQ(code, 0);
            EXPECT_LT(took, 15s);
        }
        std::unique_ptr<CSession> test = ReadTest(testFile);
        ASSERT_NE(test->pGetSequence(), nullptr);
        NODEPOS pos;
        CTreeNode* sweep = test->pGetSequence()->pGetFirstSubNode(pos);
        ASSERT_NE(sweep, nullptr);
        EXPECT_EQ(sweep->sGetName(), "Sweep");
    }
}

// A closing signal while the receiver dwells a minute on a signal ends the
// program with exit code 0 long before the dwell is over; the test file
// opens with its signals.
TEST(MainProgram, ClosingSignalDuringAMeasurementDwellEndsTheProgramSoon)
{
    TempFolder home;
    const CString testFile((MakeDataFolder(home) / "Measure.tdb").string());
    WriteMeasureTest(testFile);
    {
        DrivenProgram program(Z3107K_TEST_PROGRAM, home.Path(), testFile, "run");
        ASSERT_TRUE(program.bReadUpTo("test command: "));
        ASSERT_TRUE(program.bReadUpTo("status: Measuring"));
        const auto [code, took] = program.Terminate();
        EXPECT_EQ(code, 0);
        EXPECT_LT(took, 15s);
    }
    std::unique_ptr<CSession> test = ReadTest(testFile);
    std::vector<CSignal*> signals;
    test->pGetSignalList()->GetSignalList(nullptr, signals);
    ASSERT_EQ(signals.size(), std::size(MEASURED_SIGNALS));
    for (size_t i = 0; i < signals.size(); ++i)
        EXPECT_EQ(signals[i]->dGetFreq(), MEASURED_SIGNALS[i]) << i;
}

// A closing signal while a run shows its prompt (a prompt step's box, which
// the worker waits on, or its Continue/Cancel prompt; a measurement's prompt
// before measuring) closes the prompt, stops the run and ends the program
// soon with exit code 0; the test file opens as it was saved.
TEST(MainProgram, ClosingSignalWhileARunPromptsEndsTheProgramSoon)
{
    struct Row
    {
        const char* name;
        std::function<void(const CString&)> write;
        const char* window;
        std::vector<CString> steps;
    };
    const Row rows[] = {{"prompt step with OK",
                         [](const CString& file) { WritePromptTest(file, PROMPTSTYLE_OK); },
                         "window: Prompt",
                         {"Prompt", "Sweep"}},
                        {"prompt step with Continue/Cancel",
                         [](const CString& file)
                         { WritePromptTest(file, PROMPTSTYLE_CONTINUE_CANCEL); },
                         "window: Prompt Continue/Cancel",
                         {"Prompt", "Sweep"}},
                        {"measurement's prompt before measure",
                         [](const CString& file) { WriteMeasureTest(file, true); },
                         "window: Signal Measurement Prompt",
                         {"Sweep", "Measure"}}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        TempFolder home;
        const CString testFile((MakeDataFolder(home) / "Prompt.tdb").string());
        row.write(testFile);
        {
            // The prompt may show before the run's first step is told.
            DrivenProgram program(Z3107K_TEST_PROGRAM, home.Path(), testFile, "run");
            ASSERT_TRUE(program.bReadUpTo(row.window));
            const auto [code, took] = program.Terminate();
            EXPECT_EQ(code, 0);
            // A box the worker waited on held the end for a minute; the
            // bound leaves room for a loaded machine and the sanitizers'
            // exit, and the time taken is recorded with the result.
            EXPECT_LT(took, 30s);
            RecordProperty(
                std::string(row.name) + " ms",
                static_cast<int>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
        }
        std::unique_ptr<CSession> test = ReadTest(testFile);
        ASSERT_NE(test->pGetSequence(), nullptr);
        EXPECT_EQ(StepNames(*test), row.steps);
        std::vector<CSignal*> signals;
        test->pGetSignalList()->GetSignalList(nullptr, signals);
        for (CSignal* signal : signals)
            EXPECT_EQ(signal->fGetPeakAmp(), -60.0f) << signal->dGetFreq();
    }
}

namespace
{
// The environment of a user's first start: an empty home, no session bus
// (the asset server runs in the program).
std::map<std::string, std::string> EmptyHomeEnvironment(const TempFolder& home)
{
    return {{"QT_QPA_PLATFORM", "offscreen"},
            {"XDG_CONFIG_HOME", (home.Path() / "config").string()},
            {"XDG_DATA_HOME", (home.Path() / "data").string()},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}};
}

// Whether a locking restore of the file's test, as another program's open
// takes it, gets the test's lock.
bool bLockable(const CString& path)
{
    CDB db;
    db.Open(path);
    CSession test(false);
    test.SetInMemory(false);
    test.SetOID(db.GetRootOID());
    test.Restore(&db, true, false);
    const bool locked = test.IsLocked(&db);
    db.Close();
    return locked;
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, const char* prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.starts_with(prefix))
            found.push_back(line.substr(std::string(prefix).size()));
    return found;
}
} // namespace

// A test file named on the command line at a user's first start (the
// program as tests build it, run on its own command line, its questions
// cancelled): after the wizard the file opens as File > Open opens it, held
// against another program, and the new-test choice is not shown; a file
// that does not open says why with the Open's own message, and start-up
// goes on as without a file, to the new-test choice.
TEST(MainProgram, ATestFileNamedOnTheCommandLineOpensAtStart)
{
    struct Row
    {
        const char* name;
        const char* file;
        bool held; // another program holds the test
        bool opens;
        const char* message; // the start of the message shown, when one is
    };
    const Row rows[] = {
        {"a test file", "Lab.tdb", false, true, nullptr},
        {"a file that is not there", "Missing.tdb", false, false, "Error:"},
        {"a test another program holds", "Lab.tdb", true, false, "4922 :Database in use"},
    };
    constexpr const char* NEW_TEST = "New Test: Select Test Setup";
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        TempFolder home;
        const fs::path data = MakeDataFolder(home);
        const CString lab((data / "Lab.tdb").string());
        WriteTest(*std::unique_ptr<CSession>(pCreateDefaultTestSetup()), lab);
        std::optional<CDB> holder;
        std::optional<CSession> held;
        if (row.held)
        {
            holder.emplace();
            holder->Open(lab);
            held.emplace(false);
            held->SetInMemory(false);
            held->SetOID(holder->GetRootOID());
            held->Restore(&*holder, true, false);
            ASSERT_TRUE(held->IsLocked(&*holder));
        }
        std::vector<std::string> lines;
        {
            // The file named as a file manager names it: relative to the
            // program's current folder.
            CurrentFolder inData(data);
            ChildProcess program(Z3107K_TEST_PROGRAM, {"--", row.file}, EmptyHomeEnvironment(home));
            while (std::optional<std::string> line = program.ReadLine(120s))
            {
                lines.push_back(*line);
                if (line->starts_with("title: "))
                    break;
            }
            ASSERT_FALSE(Starting(lines, "title: ").empty()) << ::testing::PrintToString(lines);
            if (row.opens)
            {
                EXPECT_FALSE(bLockable(lab)) << "the program holds the test it opened";
            }
            program.Signal(SIGTERM);
            EXPECT_EQ(program.Wait(120s), 0);
        }
        const std::vector<std::string> windows = Starting(lines, "window: ");
        const std::vector<std::string> messages = Starting(lines, "message: ");
        const std::vector<std::string> test = Starting(lines, "test: ");
        EXPECT_FALSE(windows.empty()) << "the first start's wizard";
        const bool offered = std::find(windows.begin(), windows.end(), NEW_TEST) != windows.end();
        EXPECT_EQ(offered, !row.opens) << ::testing::PrintToString(windows);
        ASSERT_EQ(test.size(), 1u);
        if (row.opens)
        {
            EXPECT_EQ(test.front(), lab.str());
            EXPECT_EQ(Starting(lines, "title: ").front().rfind("Z3107K - Lab.tdb", 0), 0u);
            EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
        }
        else
        {
            EXPECT_EQ(test.front(), "Untitled Test");
            ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(lines);
            EXPECT_EQ(messages.front().rfind(row.message, 0), 0u) << messages.front();
        }
        if (held)
            holder->Close();
    }
}

namespace
{
// The data folder's resource library with the limit line "Line A", and the
// test file "Lab.tdb" beside it, whose link to that line holds a copy of
// its own (another margin): opened with that library, the test asks which
// of the two to take.
void WriteMismatchingTest(const fs::path& data)
{
    // The library's folders named as the program names them.
    ASSERT_TRUE(LexSetLanguage("ENU"));
    std::unique_ptr<CMeasurementResources> library(pCreateDefaultSystemResources());
    auto* line = new CLimitLine("Line A", "Line A", INTERPOLATION_LOG, INTERPOLATION_LINEAR,
                                FREQ_MHZ, AMP_DBUV, 6);
    line->Insert(CSegment(30, 40.0f, 1000, 40.0f));
    library->pGetNodeFromPath("Limit Lines", 0, 0)->AddSubNode(line);
    std::unique_ptr<CSession> test(pCreateDefaultTestSetup());
    auto* link = new CProxyNode;
    link->SetResourceNode(line, line->sGetPathFromRoot());
    auto* copy = static_cast<CLimitLine*>(line->pClone());
    copy->SetMargin(9);
    link->SetEmbeddedResource(copy, true);
    test->pGetLimitLines()->AddSubNode(link);
    WriteTest(*test, CString((data / "Lab.tdb").string()));
    CDB db;
    db.Create(CString((data / "Resources.rdb").string()), false);
    library->Save(&db, true, true);
    db.Close();
}

// The margin of the copy that the link "Line A" of the test file holds (0:
// none).
int CopysMargin(const fs::path& testFile)
{
    std::unique_ptr<CSession> test = ReadTest(CString(testFile.string()));
    auto* link = dynamic_cast<CProxyNode*>(test->pGetNodeFromPath("Limit Lines^Line A", 0, 0));
    auto* copy = link ? dynamic_cast<CLimitLine*>(link->pGetEmbeddedResource()) : nullptr;
    return copy ? copy->nGetMargin() : 0;
}

// The bytes of every file in the folder but the test files (whose open
// writes its own lock into them), by name.
std::map<std::string, std::string> FilesIn(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() != ".tdb")
            files[entry.path().filename().string()] = ReadAll(entry.path());
    return files;
}
} // namespace

// A closing signal while a question of start-up is up, left there as a user
// who has not answered it yet leaves it (the program as tests build it, run
// on its own command line, cancelling nothing itself): the first start's
// receiver setup wizard, the new-test choice, the question whether a test's
// own copy of a library resource or the library's is taken, the Open's
// message about a file named at start that does not open, the message about
// a resource library that does not open. The program ends soon with exit
// code 0, asks no save question (a test that the cancelled question changed
// is not saved either), and leaves the files of its data folder as they
// were.
TEST(MainProgram, AClosingSignalWithAStartUpQuestionUpEndsTheProgram)
{
    struct Row
    {
        const char* name;
        bool firstStart;
        std::function<void(const fs::path& data)> prepare;
        std::vector<std::string> arguments;
        const char* question; // the start of the line that tells it is up
    };
    const auto nothing = [](const fs::path&) {};
    const Row rows[] = {
        {"the first start's wizard", true, nothing, {}, "window: Receiver Setup Wizard"},
        {"the new-test choice", false, nothing, {}, "window: New Test: Select Test Setup"},
        {"a test whose copy differs from the library's",
         false,
         WriteMismatchingTest,
         {"Lab.tdb"},
         "window: Test Settings Mismatch"},
        {"a test file that does not open", false, nothing, {"Missing.tdb"}, "message: Error:"},
        {"a resource library that does not open",
         false,
         [](const fs::path& data) { std::ofstream(data / "Resources.rdb") << "not a library\n"; },
         {},
         "message: "},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        TempFolder home;
        const fs::path data = MakeDataFolder(home);
        row.prepare(data);
        const std::map<std::string, std::string> before = FilesIn(data);
        std::map<std::string, std::string> environment = EmptyHomeEnvironment(home);
        if (!row.firstStart)
            environment["XDG_CONFIG_HOME"] = ReturningUserConfig(home.Path());
        std::vector<std::string> arguments{"--asking"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        std::vector<std::string> lines;
        {
            CurrentFolder inData(data);
            ChildProcess program(Z3107K_TEST_PROGRAM, arguments, environment);
            while (std::optional<std::string> line = program.ReadLine(120s))
            {
                lines.push_back(*line);
                if (line->starts_with(row.question))
                    break;
            }
            ASSERT_TRUE(!lines.empty() && lines.back().starts_with(row.question))
                << ::testing::PrintToString(lines);
            const auto sent = std::chrono::steady_clock::now();
            program.Signal(SIGTERM);
            while (std::optional<std::string> line = program.ReadLine(30s))
                lines.push_back(*line);
            EXPECT_EQ(program.Wait(30s), 0);
            EXPECT_LT(std::chrono::steady_clock::now() - sent, 15s);
        }
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("Do you want to save"), std::string::npos) << line;
        const std::map<std::string, std::string> after = FilesIn(data);
        for (const auto& [name, bytes] : before)
        {
            ASSERT_EQ(after.count(name), 1u) << name;
            EXPECT_TRUE(after.at(name) == bytes) << name;
        }
        // The test file holds its own copy still: the library's, which the
        // cancelled question took in its place, was not saved.
        if (fs::exists(data / "Lab.tdb"))
        {
            EXPECT_EQ(CopysMargin(data / "Lab.tdb"), 9);
        }
        EXPECT_FALSE(fs::exists(data / "Lab.tdb-journal"));
    }
}

// Options the program does not know, and a second file, are refused on the
// standard error before anything starts (no file opened, no profile made);
// --help tells the usage. Neither needs a display: the program is started
// where there is none (no display named, no toolkit platform set). The
// toolkit's own options are passed over, their values taken for no file.
TEST(MainProgram, UnknownOptionsAreRefusedNotTakenAsFiles)
{
    const std::string USAGE = std::string("Usage: ") + Z3107K_PROGRAM + " [options] [file]";
    struct Row
    {
        std::vector<std::string> arguments;
        int exitCode;
        std::string firstLine;
    };
    const Row rows[] = {
        {{"--frobnicate", "Lab.tdb"}, 1, "Z3107K: Unknown option 'frobnicate'."},
        {{"-x", "Lab.tdb"}, 1, "Z3107K: Unknown option 'x'."},
        {{"Lab.tdb", "Other.tdb"}, 1, "Z3107K: only one test file can be opened, not 2."},
        {{"-style", "fusion", "Lab.tdb", "Other.tdb"},
         1,
         "Z3107K: only one test file can be opened, not 2."},
        {{"--help"}, 0, USAGE},
        {{"-platform", "xcb", "-h", "Lab.tdb"}, 0, USAGE},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        TempFolder home;
        const fs::path data = MakeDataFolder(home);
        const CString lab((data / "Lab.tdb").string());
        WriteTest(*std::unique_ptr<CSession>(pCreateDefaultTestSetup()), lab);
        fs::remove(lab.str() + ".lck");
        CurrentFolder inData(data);
        // Its standard error read with its output, without a display.
        std::vector<std::string> arguments{
            "-c", "unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; exec \"$0\" \"$@\" 2>&1",
            Z3107K_PROGRAM};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        ChildProcess program("/bin/sh", arguments, EmptyHomeEnvironment(home));
        std::vector<std::string> lines;
        while (std::optional<std::string> line = program.ReadLine(120s))
            if (!line->starts_with("QStandardPaths:"))
                lines.push_back(*line);
        EXPECT_EQ(program.Wait(120s), row.exitCode);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().rfind(row.firstLine, 0), 0u) << lines.front();
        if (row.exitCode != 0)
        {
            EXPECT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        }
        EXPECT_FALSE(fs::exists(lab.str() + ".lck"));
        EXPECT_FALSE(fs::exists(home.Path() / "config"));
    }
}
