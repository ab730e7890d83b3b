// Every program of the project started from a shell that limits the size of
// the files it writes ("ulimit -f"), nothing of the test ignoring the signal
// the kernel sends for a write past the limit: the main program (as tests
// build it, on a lab's test) tells a Save that does not fit as failed, with
// the reason and the limit, and goes on, and refuses a Save in place of a
// file already larger than the limit; the asset server and the event
// service fail the write of their activation file with the reason and end
// with their exit code; the main program's prints into PDF files that do
// not fit are told with the limit and leave no file.

#include "SyncFailure.h"
#include "TestFileSupport.h"

#include "devices/TestResourceFolder.h"
#include "persist/DBMethodGuard.h"
#include "persist/EMCException.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/DrivenProgram.h"
#include "testsupport/LimitedChild.h"
#include "testsupport/PrintMachine.h"
#include "testsupport/SimulatedSweepTest.h"
#include "testsupport/StoredTest.h"
#include "testsupport/TempFolder.h"
#include "vistal/DefaultTrees.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A lab's test: the signal path "Path 1" with the simulated receiver "Rx",
// a sequence sweeping 30 to 60 MHz on it into the trace "Scan", the limit
// line "Class B" and an earlier sweep of many points, which makes the file
// larger than anything else the program writes at its start. With
// freeBelow, the test's rows lie past that many bytes of pages that hold
// nothing (a table made before them and dropped after).
void WriteLabTest(const std::string& path, std::uint64_t freeBelow = 0)
{
    std::unique_ptr<CSession> test(pCreateDefaultTestSetup());
    const simulated_sweep::Parts parts = simulated_sweep::Build(*test);
    simulated_sweep::AddBand(*parts.pSweep, 30e6, 60e6);
    auto* line = new CLimitLine("Class B", "B", INTERPOLATION_LOG, INTERPOLATION_LINEAR, FREQ_MHZ,
                                AMP_DBM, 6);
    line->SetType(360);
    line->Insert(CSegment(30, -50.0f, 1000, -50.0f));
    test->pGetLimitLines()->AddSubNode(line);
    test_files::AddSweptTrace(*test, "Earlier", 150000);
    CDB db(CDB::JOURNAL::ROLLBACK);
    db.Create(path, true);
    if (freeBelow)
    {
        db.Execute("CREATE TABLE \"Filler\" (\"Data\" LONGBINARY)");
        db.Execute("INSERT INTO \"Filler\" VALUES (zeroblob(" + std::to_string(freeBelow) + "))");
    }
    test->Save(&db, true, true);
    db.SetRootOID(test->GetOID());
    if (freeBelow)
        db.Execute("DROP TABLE \"Filler\"");
    db.Close();
}

// The message lines among lines, but the run's hand-back of the receiver's
// (4913): the lab test's receiver is handed back to local control after the
// run, which fails without an instrument library, and whether that comes
// before or after the save depends on when the run's worker lets go of it.
std::vector<std::string> SaveMessages(const std::vector<std::string>& lines)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.starts_with("message: ") &&
            line.find("Message Number: 4913 ") == std::string::npos)
            found.push_back(line);
    return found;
}

// The names in the folder of path that begin with its file's name: the file
// and what the engine or the program keeps beside it.
std::vector<std::string> NamesBeside(const std::string& path)
{
    const fs::path file(path);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (const std::string name = entry.path().filename().string();
            name.find(file.filename().string()) != std::string::npos)
            names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// The lines that start with prefix.
std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.starts_with(prefix))
            found.push_back(line);
    return found;
}
} // namespace

// Started under a limit its test file has reached, the program sweeps into
// a new trace and saves with the window's Save: one message tells the
// failure with "File too large" and the limit in bytes, the file stays byte
// for byte as last saved with no journal beside it, and the test stays
// modified. Once the limit has been raised (as "prlimit --pid" raises it),
// the next Save writes the test with its new trace, and the window closed
// as the user closes it ends the program with exit code 0.
TEST(FileSizeLimit, TheMainProgramTellsASavePastTheLimitAndSavesOnceItFits)
{
    TempFolder home;
    const fs::path data = home.Path() / "data" / "Z3107K";
    fs::create_directories(data);
    const std::string file = (data / "Lab.tdb").string();
    WriteLabTest(file);
    const std::string saved = FileBytes(file);
    // Whole pages, so whole blocks of the shell's limit.
    const std::uint64_t limit = saved.size();
    ASSERT_EQ(limit % 512, 0u);

    DrivenProgram program(Z3107K_TEST_PROGRAM, home.Path(), CString(file), "save", limit);
    ASSERT_TRUE(program.bReadUpTo("test command: save")) << "the sweep did not end";
    const std::vector<std::string> failed = program.LinesUpTo("modified: ");
    ASSERT_FALSE(failed.empty()) << "the program ended during the save: "
                                 << program.Wait().value_or(-2);
    EXPECT_EQ(failed.back(), "modified: yes");
    const std::vector<std::string> messages = SaveMessages(failed);
    ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(failed);
    EXPECT_THAT(messages.front(), ::testing::HasSubstr("Message Number: 4825"));
    EXPECT_THAT(messages.front(),
                ::testing::HasSubstr("3043 - File too large: this program may write files of at "
                                     "most " +
                                     std::to_string(limit) + " bytes (its file-size limit)"));
    EXPECT_TRUE(FileBytes(file) == saved) << "the file is no longer its last save";
    EXPECT_FALSE(fs::exists(file + "-journal"));

    const struct rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(program.Pid(), RLIMIT_FSIZE, &unlimited, nullptr), 0);
    const std::vector<std::string> savedAgain = program.LinesUpTo("modified: ");
    ASSERT_FALSE(savedAgain.empty());
    EXPECT_EQ(savedAgain.back(), "modified: no");
    EXPECT_THAT(SaveMessages(savedAgain), ::testing::IsEmpty());
    EXPECT_EQ(program.Wait(), 0);

    EXPECT_EQ(test_files::IntegrityOf(file), "ok");
    EXPECT_FALSE(fs::exists(file + "-journal"));
    std::unique_ptr<CSession> stored = pStoredTest(file);
    EXPECT_NE(stored->pGetCompositeTrace("Scan"), nullptr);
    EXPECT_NE(stored->pGetCompositeTrace("Earlier"), nullptr);
}

// Started under a limit that its test file is already larger than (its rows
// lie past pages that no longer hold anything: the test itself would fit),
// the program sweeps into a new trace and saves with the window's Save: one
// message tells the refusal with "File too large" and the limit, the file
// stays byte for byte as last saved with nothing of the save beside it (the
// engine could not have undone a write into it past the limit), and the test
// stays modified. A Save As into a new file, which the test fits in, then
// writes the test whole. (The run's hand-back of the receiver may tell a
// failure of its own, 4913, which is no message of the saves.)
TEST(FileSizeLimit, ASaveInPlaceOfAFileLargerThanTheLimitWritesNothingAndASaveAsUnderItWorks)
{
    TempFolder home;
    fs::create_directories(home.Path() / "data" / "Z3107K");
    const fs::path folder = home.Path() / "tests";
    fs::create_directories(folder);
    const std::string file = (folder / "Lab.tdb").string();
    const std::string measured = (home.Path() / "Measured.tdb").string();
    WriteLabTest(measured);
    // Room for the new trace, in whole blocks of the shell's limit.
    const std::uint64_t limit = (fs::file_size(measured) + (4 << 20)) / 512 * 512;
    WriteLabTest(file, limit);
    const std::string saved = FileBytes(file);
    ASSERT_GT(saved.size(), limit);

    DrivenProgram program(Z3107K_TEST_PROGRAM, home.Path(), CString(file), "saveas", limit);
    ASSERT_TRUE(program.bReadUpTo("test command: save")) << "the sweep did not end";
    const std::vector<std::string> refused = program.LinesUpTo("modified: ");
    ASSERT_FALSE(refused.empty()) << "the program ended during the save: "
                                  << program.Wait().value_or(-2);
    EXPECT_EQ(refused.back(), "modified: yes");
    const std::vector<std::string> messages = SaveMessages(refused);
    ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(refused);
    EXPECT_THAT(messages.front(), ::testing::HasSubstr("Message Number: 4825"));
    EXPECT_THAT(messages.front(),
                ::testing::HasSubstr("3043 - File too large: this program may write files of at "
                                     "most " +
                                     std::to_string(limit) + " bytes (its file-size limit)"));
    EXPECT_TRUE(FileBytes(file) == saved) << "the file is no longer its last save";
    const std::vector<std::string> savedAs = program.LinesUpTo("modified: ");
    ASSERT_FALSE(savedAs.empty());
    EXPECT_EQ(savedAs.back(), "modified: no");
    EXPECT_THAT(SaveMessages(savedAs), ::testing::IsEmpty());
    EXPECT_EQ(program.Wait(), 0);

    EXPECT_TRUE(FileBytes(file) == saved) << "the file is no longer its last save";
    // Beside the file only the lock file its open made.
    EXPECT_THAT(NamesBeside(file), ::testing::ElementsAre("Lab.tdb", "Lab.tdb.lck"));
    const std::string copy = (folder / "Saved.tdb").string();
    EXPECT_LE(fs::file_size(copy), limit);
    EXPECT_EQ(test_files::IntegrityOf(copy), "ok");
    std::unique_ptr<CSession> stored = pStoredTest(copy);
    EXPECT_NE(stored->pGetCompositeTrace("Scan"), nullptr);
    EXPECT_NE(stored->pGetCompositeTrace("Earlier"), nullptr);
}

// In a process whose files may not grow (past its test file and a little
// more), a save whose long row passes the limit is told "File too large";
// the next save, whose journal the disk fails to write back, is told as the
// disk I/O error it is, never with the earlier failure's reason.
TEST(FileSizeLimit, AFailureAfterOnePastTheLimitIsToldWithItsOwnReason)
{
    TempFolder folder;
    const std::string file = (folder.Path() / "Lab.tdb").string();
    {
        CDB db(CDB::JOURNAL::ROLLBACK);
        db.Create(file, false);
    }
    const rlim_t size = fs::file_size(file) + (64 << 10);
    const LimitedChild ended = RunUnderFileSizeLimit(
        size,
        [&](std::string& told)
        {
            CDB db(CDB::JOURNAL::ROLLBACK);
            db.Open(file);
            const std::vector<unsigned char> data(16 << 20, 1);
            const std::pair<const char*, std::function<void()>> saves[] = {
                {"Long",
                 [&]
                 {
                     db.Execute("CREATE TABLE \"Long\" (\"Data\" LONGBINARY)");
                     db.Execute("INSERT INTO \"Long\" VALUES (?)", {},
                                {{1, data.data(), data.size()}});
                 }},
                {"Short",
                 [&]
                 {
                     sync_failure::FailFor(file + "-journal", true);
                     db.Execute("CREATE TABLE \"Short\" (\"Data\" LONGBINARY)");
                 }},
            };
            for (const auto& [name, save] : saves)
            {
                try
                {
                    CDBMethodGuard operation(&db, name);
                    try
                    {
                        save();
                    }
                    catch (const CDaoException& e)
                    {
                        db.AddError(name, &e);
                    }
                    db.MethodExit();
                    told += std::string(name) + ": saved\n";
                }
                catch (const CEMCException& e)
                {
                    told += std::string(name) + ": " + e.sGetFailures().str();
                }
            }
            sync_failure::FailFor("");
            return 0;
        });
    ASSERT_TRUE(WIFEXITED(ended.status));
    EXPECT_EQ(WEXITSTATUS(ended.status), 0);
    EXPECT_EQ(ended.report,
              "Long: 3043 - File too large: this program may write files of at most " +
                  std::to_string(size) +
                  " bytes (its file-size limit)\nShort: 3043 - disk I/O error\n");
}

// The asset server and the event service, told to write their activation
// file under a limit of no bytes at all, say that it cannot be written
// because the file is too large and end with exit code 1, leaving no file in
// the folder (the signal would have ended them at the write).
TEST(FileSizeLimit, TheServersFailTheWriteOfTheirActivationFileWithTheirExitCode)
{
    for (const char* server : {KORBELHOST_PROGRAM, RAVLIN_PROGRAM})
    {
        SCOPED_TRACE(server);
        TempFolder data;
        ChildProcess registration(
            "/bin/sh", {"-c", "ulimit -S -f 0 && exec \"$0\" \"$@\" 2>&1", server, "-RegServer"},
            {{"XDG_DATA_HOME", data.Path().string()}});
        EXPECT_THAT(registration.ReadLine(60s).value_or("no output"),
                    ::testing::HasSubstr("cannot be written: File too large"));
        EXPECT_EQ(registration.Wait(60s), 1);
        const fs::path services = data.Path() / "dbus-1" / "services";
        EXPECT_TRUE(fs::is_empty(services));
    }
}

// Started under a limit smaller than any of its prints, on a machine without
// a printer, the program prints the graph and the signal list from their
// context menus, the graph with the list from the window's command and the
// report from its dialog's Print: each print is told once, as a file too
// large for the limit in bytes, no status text tells a saved print, and the
// documents folder is left empty. Started without the limit (which also
// makes the library the report reads), every print is a file larger than
// the limit.
TEST(FileSizeLimit, APrintPastTheLimitIsToldWithTheLimitAndLeavesNoFile)
{
    constexpr std::uint64_t LIMIT = 8192;
    const PrintMachine machine(false);
    TempFolder roomyHome;
    const fs::path data = roomyHome.Path() / "data";
    fs::create_directories(data / "Z3107K");
    const std::string lab = (data / "Z3107K" / "Lab.tdb").string();
    WriteLabTest(lab);
    {
        DrivenProgram program(Z3107K_TEST_PROGRAM, roomyHome.Path(), CString(lab), "print");
        ASSERT_TRUE(program.bReadUpTo("test command: print")) << "the program did not start";
        const std::vector<std::string> lines = program.LinesUpTo("documents: ");
        ASSERT_FALSE(lines.empty()) << program.Wait().value_or(-2);
        EXPECT_EQ(lines.back(), "documents: Graph and Signal List.pdf | Graph.pdf | Report.pdf | "
                                "Signal List.pdf");
        EXPECT_THAT(Starting(lines, "message: "), ::testing::IsEmpty());
        EXPECT_EQ(program.Wait(), 0);
    }
    for (const std::string& name : machine.DocumentNames())
    {
        EXPECT_GT(fs::file_size(machine.Documents() / name), LIMIT) << name;
        fs::remove(machine.Documents() / name);
    }

    TempFolder home;
    fs::copy(data, home.Path() / "data", fs::copy_options::recursive);
    const std::string file = (home.Path() / "data" / "Z3107K" / "Lab.tdb").string();
    DrivenProgram program(Z3107K_TEST_PROGRAM, home.Path(), CString(file), "print", LIMIT);
    ASSERT_TRUE(program.bReadUpTo("test command: print")) << "the program did not start";
    const std::vector<std::string> lines = program.LinesUpTo("documents: ");
    ASSERT_FALSE(lines.empty()) << "the program ended during the prints: "
                                << program.Wait().value_or(-2);
    EXPECT_EQ(lines.back(), "documents: ");
    // One message for each print (the report's library, a file larger
    // than the limit, is told on its own when the report opens it).
    std::vector<std::string> prints;
    for (const std::string& message : Starting(lines, "message: "))
        if (message.find("Nothing was printed") != std::string::npos)
            prints.push_back(message);
    ASSERT_EQ(prints.size(), 4u) << ::testing::PrintToString(lines);
    const char* const files[] = {"Graph.pdf", "Signal List.pdf", "Graph and Signal List.pdf",
                                 "Report.pdf"};
    for (size_t i = 0; i < prints.size(); ++i)
    {
        EXPECT_THAT(prints[i], ::testing::HasSubstr((machine.Documents() / files[i]).string() +
                                                    " could not be written. | File too large: "
                                                    "this program may write files of at most "
                                                    "8192 bytes (its file-size limit)"));
    }
    for (const std::string& status : Starting(lines, "status: "))
        EXPECT_THAT(status, ::testing::Not(::testing::HasSubstr("saved")));
    EXPECT_EQ(program.Wait(), 0);
    EXPECT_EQ(machine.DocumentNames(), std::vector<std::string>{});
}
