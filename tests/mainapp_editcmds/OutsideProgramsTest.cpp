// The command logger and the quick tour started by the main window from its
// program folder, with a fake program (FAKE_OUTSIDE_PROGRAM linked in under
// the program's name) on the private session bus of each case.

#include "mainapp/OutsidePrograms.h"
#include "mainapp/CommandLogger.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/CurrentFolder.h"
#include "testsupport/MainFrameCommandsFixture.h"
#include "toolwell/AppAccess.h"

#include <sdbus-c++/sdbus-c++.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
constexpr unsigned int ID_COMMAND_LOGGER = 32806;
constexpr unsigned int ID_QUICK_TOUR = 32957;
const std::string LOGGER_FAILED = "Failed to create/open the logger process.";
const std::string TOUR_FAILED = "Failed to create/open the Quick Tour process.";

// The fake program under the name in the folder.
void PlaceFake(const fs::path& folder, const char* name)
{
    fs::create_symlink(FAKE_OUTSIDE_PROGRAM, folder / name);
}

std::vector<std::string> Lines(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool bLoggerRuns()
{
    auto connection = sdbus::createSessionBusConnection();
    return !command_logger::sOwner(*connection).empty();
}
} // namespace

class OutsideProgramsTest : public MainFrameCommandsFixture
{
protected:
    COutsidePrograms& Programs() { return Frame().GetOutsidePrograms(); }
    TempFolder m_programs;
};

TEST_F(OutsideProgramsTest, NoLoggerInTheProgramFolderFailsAndOneInTheCurrentDirectoryNeverRuns)
{
    TempFolder current;
    PlaceFake(current.Path(), COutsidePrograms::LOGGER);
    CurrentFolder inCurrent(current.Path());
    Boxes();
    // The test program is not the main program: no program folder; then a
    // folder without the logger; then the current directory by name.
    for (const CString& folder : {CString(), CString(m_programs.Path().string()), CString(".")})
    {
        Programs().SetProgramFolder(folder);
        Frame().OnCommand(ID_COMMAND_LOGGER);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{LOGGER_FAILED})) << folder.str();
    }
    EXPECT_FALSE(fs::exists(current.Path() / "Logger.log"));
    EXPECT_FALSE(bLoggerRuns());
}

TEST_F(OutsideProgramsTest, LoggerStartsOnceTakesItsNameAndIsAttachedEachTime)
{
    PlaceFake(m_programs.Path(), COutsidePrograms::LOGGER);
    Programs().SetProgramFolder(CString(m_programs.Path().string()));
    const fs::path log = m_programs.Path() / "Logger.log";
    EXPECT_FALSE(bIsLoggerEnabled());

    Frame().OnCommand(ID_COMMAND_LOGGER);
    ASSERT_TRUE(bEventually([&] { return Lines(log).size() == 2; }, std::chrono::seconds(30)));
    EXPECT_TRUE(bLoggerRuns());
    Frame().OnCommand(ID_COMMAND_LOGGER);
    ASSERT_TRUE(bEventually([&] { return Lines(log).size() == 3; }, std::chrono::seconds(30)));
    const std::vector<std::string> lines = Lines(log);
    EXPECT_EQ(lines[0], "start");
    // Both times our own unique bus name, kept between the commands.
    EXPECT_EQ(lines[1].rfind("attach :", 0), 0u);
    EXPECT_EQ(lines[2], lines[1]);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(bIsLoggerEnabled());
}

TEST_F(OutsideProgramsTest, TourSeesOnlyTheStandardDescriptorsAndAMissingOneFails)
{
    // A descriptor of ours that a careless start would hand on.
    const int open = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(open, 0);
    Boxes();
    Programs().SetProgramFolder(CString(m_programs.Path().string()));
    Frame().OnCommand(ID_QUICK_TOUR);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{TOUR_FAILED}));

    PlaceFake(m_programs.Path(), COutsidePrograms::TOUR);
    Frame().OnCommand(ID_QUICK_TOUR);
    const fs::path fds = m_programs.Path() / "3107Tour.fds";
    ASSERT_TRUE(bEventually([&] { return fs::exists(fds); }, std::chrono::seconds(30)));
    EXPECT_EQ(Lines(fds), (std::vector<std::string>{"0 1 2"}));
    EXPECT_TRUE(Boxes().empty());
    ::close(open);
}
