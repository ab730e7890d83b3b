/*
 * Tests how CAppOptions reads and writes the Options section of the application profile. Each test
 * gets a fresh temporary folder as XDG_CONFIG_HOME, so the profile store's path points inside it.
 * The fixture puts back the variable's earlier value afterward, or removes it if it had none. The
 * tests write the profile's text directly or through the store, then check which members a read
 * changes and which it keeps. They also cover the exact text a write produces, failed writes, and
 * the resolving of the test files folder.
 */
#include "toolwell/AppOptions.h"

#include "platform/ProfileStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
class AppOptionsTest : public testing::Test
{
protected:
    // The variable's earlier value is saved before it is overwritten. mkdtemp replaces the X's in
    // place, which is why it works on a writable copy of the template.
    void SetUp() override
    {
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            m_oldXdg = old;
        std::string tmpl = (fs::temp_directory_path() / "options-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        m_root = tmpl;
        ::setenv("XDG_CONFIG_HOME", m_root.c_str(), 1);
    }
    // Errors from remove_all are ignored, so a folder that cannot be fully removed does not fail
    // the test.
    void TearDown() override
    {
        if (m_oldXdg)
            ::setenv("XDG_CONFIG_HOME", m_oldXdg->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // The path comes from the store itself, so these helpers follow wherever the store keeps the
    // application profile.
    static fs::path ProfileFile()
    {
        return CProfileStore(profile_keys::APPLICATION).sGetPath().c_str();
    }
    static std::string ReadProfile()
    {
        std::ifstream in(ProfileFile(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void WriteProfile(const std::string& text)
    {
        fs::create_directories(ProfileFile().parent_path());
        std::ofstream(ProfileFile(), std::ios::binary) << text;
    }

    static void ExpectDefaults(const CAppOptions& o)
    {
        EXPECT_EQ(o.m_sResourceFile, "Resources.rdb");
        EXPECT_EQ(o.m_sTestFilesDirectory, ".");
        EXPECT_EQ(o.m_bConfirmDeletions, 0);
        EXPECT_EQ(o.m_bSimulateHardware, 0);
        EXPECT_EQ(o.m_eFreqUnit, 66);
        EXPECT_EQ(o.m_eAmpUnit, 43);
        EXPECT_EQ(o.m_nUndoStackSize, 10);
        EXPECT_EQ(o.m_eSeparator, 1);
        EXPECT_EQ(o.m_sLanguage, "ENU");
    }

    fs::path m_root;
    std::optional<std::string> m_oldXdg;
};
} // namespace

// A read that finds no profile, or no Options section in it, still succeeds and changes no member.
TEST_F(AppOptionsTest, WithoutAProfileReadingKeepsTheDefaults)
{
    CAppOptions options;
    ExpectDefaults(options);
    EXPECT_TRUE(options.bReadFromRegistry());
    ExpectDefaults(options);

    WriteProfile("[Other]\nLanguage=DEU\n");
    EXPECT_TRUE(options.bReadFromRegistry());
    ExpectDefaults(options);
}

// The stored keys are the literal names shown below, one per line, in this order.
TEST_F(AppOptionsTest, WrittenOptionsUseTheLiteralValueNamesAndReadBack)
{
    CAppOptions written;
    written.m_sResourceFile = "/home/user/EMI Data/Lab Resources.rdb";
    written.m_sTestFilesDirectory = "/home/user/EMI Data";
    written.m_bConfirmDeletions = 1;
    written.m_bSimulateHardware = 1;
    written.m_eFreqUnit = 65;
    written.m_eAmpUnit = 42;
    written.m_nUndoStackSize = 25;
    written.m_eSeparator = 3;
    written.m_sLanguage = "DEU";
    ASSERT_TRUE(written.bWriteToRegistry());

    // The display units are not stored.
    EXPECT_EQ(ReadProfile(), "[Options]\n"
                             "Resource File=/home/user/EMI Data/Lab Resources.rdb\n"
                             "Test Files Directory=/home/user/EMI Data\n"
                             "Confirm Deletions=1\n"
                             "Simulate Hardware=1\n"
                             "Import/Export Separator=3\n"
                             "Undo Stack Size=25\n"
                             "Language=DEU\n");

    CAppOptions read;
    read.m_eFreqUnit = 67;
    read.m_eAmpUnit = 50;
    ASSERT_TRUE(read.bReadFromRegistry());
    EXPECT_EQ(read.m_sResourceFile, written.m_sResourceFile);
    EXPECT_EQ(read.m_sTestFilesDirectory, written.m_sTestFilesDirectory);
    EXPECT_EQ(read.m_bConfirmDeletions, 1);
    EXPECT_EQ(read.m_bSimulateHardware, 1);
    EXPECT_EQ(read.m_nUndoStackSize, 25);
    EXPECT_EQ(read.m_eSeparator, 3);
    EXPECT_EQ(read.m_sLanguage, "DEU");
    // The units stay what the object held before the read.
    EXPECT_EQ(read.m_eFreqUnit, 67);
    EXPECT_EQ(read.m_eAmpUnit, 50);
}

// A write replaces only the keys it owns. Other sections and unknown keys in Options, such as
// Debug Messages, stay as they were.
TEST_F(AppOptionsTest, WritingKeepsTheOtherSectionsOfTheProfile)
{
    WriteProfile("[MainWindowPos]\nMin x=-1\n\n[Options]\nLanguage=FRA\nDebug Messages=1\n");
    CAppOptions options;
    ASSERT_TRUE(options.bWriteToRegistry());

    CProfileData data;
    ASSERT_TRUE(CProfileStore(profile_keys::APPLICATION).bLoad(data));
    EXPECT_EQ(data.GetInt("MainWindowPos", "Min x", 0), -1);
    EXPECT_EQ(data.GetInt("Options", "Debug Messages", 0), 1);
    EXPECT_EQ(data.GetString("Options", "Language", ""), "ENU");
}

// A value that does not parse as a number, or is empty, keeps the member's current value instead
// of setting it to zero.
TEST_F(AppOptionsTest, MissingOrUnreadableValuesKeepTheCurrentMembers)
{
    WriteProfile("[Options]\n"
                 "Language=DEU\n"
                 "Undo Stack Size=many\n"
                 "Confirm Deletions=\n");
    CAppOptions options;
    options.m_sResourceFile = "Kept.rdb";
    options.m_nUndoStackSize = 4;
    EXPECT_TRUE(options.bReadFromRegistry());
    EXPECT_EQ(options.m_sLanguage, "DEU");
    EXPECT_EQ(options.m_sResourceFile, "Kept.rdb");
    EXPECT_EQ(options.m_nUndoStackSize, 4);
    EXPECT_EQ(options.m_bConfirmDeletions, 0);
    EXPECT_EQ(options.m_sTestFilesDirectory, ".");
}

// The undo stack size is raised to 0 when negative and has no upper limit here. The separator is
// held to the range 0 to 3, even at the int limits.
TEST_F(AppOptionsTest, OutOfRangeValuesAreClamped)
{
    struct Case
    {
        int undoStored, separatorStored;
        int undoRead, separatorRead;
    };
    for (const Case& c : {Case{-5, -1, 0, 0}, Case{0, 0, 0, 0}, Case{1000, 3, 1000, 3},
                          Case{7, 4, 7, 3}, Case{-2147483647 - 1, 2147483647, 0, 3}})
    {
        WriteProfile("[Options]\nUndo Stack Size=" + std::to_string(c.undoStored) +
                     "\nImport/Export Separator=" + std::to_string(c.separatorStored) + "\n");
        CAppOptions options;
        EXPECT_TRUE(options.bReadFromRegistry());
        EXPECT_EQ(options.m_nUndoStackSize, c.undoRead) << c.undoStored;
        EXPECT_EQ(options.m_eSeparator, c.separatorRead) << c.separatorStored;
    }
}

// XDG_CONFIG_HOME names a plain file, so the profile's folder cannot be made under it and the
// write fails.
TEST_F(AppOptionsTest, AFailedWriteIsReported)
{
    const fs::path blocker = m_root / "file";
    std::ofstream(blocker) << "x";
    ::setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
    EXPECT_FALSE(CAppOptions().bWriteToRegistry());

    // A value that cannot be stored makes the result false; the others are written.
    ::setenv("XDG_CONFIG_HOME", m_root.c_str(), 1);
    CAppOptions options;
    // A value of MAX_LINE_BYTES bytes is too long for one profile line, so writing it fails. The
    // remaining values are still written, which the read below shows.
    options.m_sResourceFile = CString(std::string(CProfileData::MAX_LINE_BYTES, 'r'));
    options.m_sLanguage = "DEU";
    EXPECT_FALSE(options.bWriteToRegistry());
    CAppOptions read;
    read.bReadFromRegistry();
    EXPECT_EQ(read.m_sLanguage, "DEU");
    // The resource file was never stored, so the read keeps the default.
    EXPECT_EQ(read.m_sResourceFile, "Resources.rdb");
}

// ResolveFolders joins a relative folder to the data folder, treating an empty one as "." It
// normalizes the result, so ".." steps up, doubled slashes collapse, and a trailing slash is
// dropped, except on the root itself.
TEST_F(AppOptionsTest, RelativeTestFilesFoldersResolveAgainstTheDataFolder)
{
    struct Case
    {
        const char* stored;
        const char* resolved;
    };
    for (const Case& c :
         {Case{".", "/home/emi/.local/share/Z3107K"}, Case{"", "/home/emi/.local/share/Z3107K"},
          Case{"./", "/home/emi/.local/share/Z3107K"},
          Case{"Tests/Site A", "/home/emi/.local/share/Z3107K/Tests/Site A"},
          Case{"../Tests", "/home/emi/.local/share/Tests"},
          Case{"/srv/emi//tests/", "/srv/emi/tests"}, Case{"/", "/"}})
    {
        CAppOptions options;
        options.m_sTestFilesDirectory = c.stored;
        options.ResolveFolders("/home/emi/.local/share/Z3107K");
        EXPECT_EQ(options.m_sTestFilesDirectory, c.resolved) << '"' << c.stored << '"';
    }
}
