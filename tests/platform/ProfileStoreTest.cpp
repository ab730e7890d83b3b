/*
 * Tests CProfileStore, which keeps each profile key as one text file of bracketed sections and
 * name=value lines in a folder under the user's configuration directory, and CProfileData, the
 * sections and entries loaded from such a file. Each test points XDG_CONFIG_HOME at a fresh
 * temporary folder, so every store reads and writes only there, and the fixture restores the
 * variable and removes the folder afterwards. Writes through one store are checked by reading the
 * raw file or by loading it with a new store.
 */
#include "platform/ProfileStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Sets an environment variable for the lifetime of the object.
class EnvVar
{
public:
    // Saves any previous value first so the destructor can put it back; a null value unsets the
    // variable for the object's lifetime.
    EnvVar(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar()
    {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

class ProfileStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "profile-test-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, hence the writable buffer; a null result means no
        // folder was made and the test stops.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        m_root = tmpl;
        // Each store in a test finds its folder from this variable, so the real configuration is
        // never touched.
        m_env.emplace("XDG_CONFIG_HOME", m_root.c_str());
    }
    void TearDown() override
    {
        m_env.reset();
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    fs::path Folder() const { return m_root / "emi-profiles"; }
    fs::path AppFile() const { return Folder() / "Vosbeck%5CZR Z3107K%5CA.01.00.ini"; }

    static std::string ReadFile(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void WriteAppFile(const std::string& text) const
    {
        fs::create_directories(Folder());
        std::ofstream(AppFile(), std::ios::binary) << text;
    }
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Folder()))
            names.push_back(e.path().filename().string());
        return names;
    }

    fs::path m_root;
    std::optional<EnvVar> m_env;
};
} // namespace

TEST_F(ProfileStoreTest, KeysMapToOneFileEachUnderTheConfigFolder)
{
    EXPECT_EQ(CProfileStore::sGetProfileFolder(), CString(Folder().string()));
    EXPECT_EQ(CProfileStore(profile_keys::APPLICATION).sGetPath(), CString(AppFile().string()));
    EXPECT_EQ(CProfileStore::sFileNameForKey(profile_keys::ASSET_SERVER),
              "Software%5CVosbeck%5CTalmund%5CAsset Server.ini");
    // No key can leave the folder or hide itself.
    EXPECT_EQ(CProfileStore::sFileNameForKey("../x"), "%2E.%2Fx.ini");
    // The '%' itself is escaped as %25, so a key that already holds %5C cannot land on the same
    // file as a key holding a backslash.
    EXPECT_EQ(CProfileStore::sFileNameForKey("a%5Cb"), "a%255Cb.ini");
}

TEST_F(ProfileStoreTest, ConfigFolderFallsBackToHome)
{
    EnvVar home("HOME", m_root.c_str());
    const std::string expected = (m_root / ".config" / "emi-profiles").string();
    {
        EnvVar xdg("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(CProfileStore::sGetProfileFolder(), CString(expected));
    }
    {
        EnvVar xdg("XDG_CONFIG_HOME", "relative/dir"); // not absolute: ignored
        EXPECT_EQ(CProfileStore::sGetProfileFolder(), CString(expected));
    }
}

TEST_F(ProfileStoreTest, LiteralNamesSurviveARoundTrip)
{
    CProfileStore store(profile_keys::APPLICATION);
    ASSERT_TRUE(store.WriteProfileInt("Options", "Import/Export Separator", 3));
    ASSERT_TRUE(store.WriteProfileString("Options", "Resource File", "/data/My Resources.rdb"));
    ASSERT_TRUE(store.WriteProfileInt("MainWindowPos", "Min x", -32000));
    ASSERT_TRUE(store.WriteProfileString("Assets\\1", "Name", "Receiver"));

    // Sections appear in the order first written and entries in write order, with a blank line
    // between sections; names and values appear as given, slashes and backslashes included.
    EXPECT_EQ(ReadFile(AppFile()), "[Options]\n"
                                   "Import/Export Separator=3\n"
                                   "Resource File=/data/My Resources.rdb\n"
                                   "\n"
                                   "[MainWindowPos]\n"
                                   "Min x=-32000\n"
                                   "\n"
                                   "[Assets\\1]\n"
                                   "Name=Receiver\n");

    CProfileStore again(profile_keys::APPLICATION);
    EXPECT_EQ(again.GetProfileInt("Options", "Import/Export Separator", 0), 3);
    EXPECT_EQ(again.GetProfileString("Options", "Resource File"), "/data/My Resources.rdb");
    EXPECT_EQ(again.GetProfileInt("MainWindowPos", "Min x", 0), -32000);
    EXPECT_EQ(again.GetProfileString("Assets\\1", "Name"), "Receiver");
    // A value name is not split at '/', and the sections stay apart.
    EXPECT_EQ(again.GetProfileString("Import", "Export Separator", "none"), "none");
    EXPECT_EQ(again.GetProfileString("Options", "Min x", "none"), "none");

    // Overwriting keeps the place and first spelling; names compare without case.
    ASSERT_TRUE(store.WriteProfileInt("OPTIONS", "import/export separator", 2));
    EXPECT_EQ(store.GetProfileInt("Options", "Import/Export Separator", 0), 2);
    // The first section still opens the file under its first spelling, so the overwrite moved
    // nothing.
    EXPECT_TRUE(ReadFile(AppFile()).starts_with("[Options]\nImport/Export Separator=2\n"));
}

TEST_F(ProfileStoreTest, ValuesWithAwkwardCharactersRoundTrip)
{
    CProfileStore store(profile_keys::ASSET_SERVER);
    // Each value holds something a line-based file could misread: blanks at the ends, backslashes,
    // line breaks, '=' and ';', brackets, an embedded NUL (the length 10 keeps it in the string)
    // and non-ASCII text.
    const std::vector<CString> values = {
        "",
        "  blanks at both ends  ",
        "C:\\Data\\n\\x",
        "two\nlines\r\n",
        "a=b=c ; not a comment",
        "[not a section]",
        CString(std::string("nul\0inside", 10)),
        "Grüße",
    };
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_TRUE(
            store.WriteProfileString("Values", CString::Formatted("v%d", int(i)), values[i]));
    // A fresh store reads only what the file holds; the default "?" would show a lost value, and
    // the streamed index names the failing one.
    CProfileStore again(profile_keys::ASSET_SERVER);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(again.GetProfileString("Values", CString::Formatted("v%d", int(i)), "?"),
                  values[i])
            << i;
}

TEST_F(ProfileStoreTest, MissingValuesGiveTheDefaults)
{
    CProfileStore store(profile_keys::APPLICATION);
    // No file at all.
    EXPECT_EQ(store.GetProfileString("Options", "Language", "ENU"), "ENU");
    EXPECT_EQ(store.GetProfileInt("Options", "Undo Stack Size", 10), 10);
    CProfileData data;
    // A missing file is not an error: loading succeeds with no sections.
    EXPECT_TRUE(store.bLoad(data));
    EXPECT_TRUE(data.GetSectionNames().empty());

    ASSERT_TRUE(store.WriteProfileString("Options", "Language", "DEU"));
    EXPECT_EQ(store.GetProfileString("Other", "Language", "ENU"), "ENU");
    EXPECT_EQ(store.GetProfileInt("Options", "Undo Stack Size", 10), 10);
    // A value that is not a number gives the default too.
    EXPECT_EQ(store.GetProfileInt("Options", "Language", 7), 7);
}

TEST_F(ProfileStoreTest, MalformedFileLinesAreSkipped)
{
    WriteAppFile("\xEF\xBB\xBF"
                 "orphan=before any section\n"
                 "[Options]\r\n"
                 "; comment\n"
                 "# comment\n"
                 "no equals sign\n"
                 "=no name\n"
                 "Good=1\r\n"
                 "Good=2\n"
                 "  Spaced Name  =keeps its value blanks \n"
                 "Long=" +
                 std::string(CProfileData::MAX_LINE_BYTES, 'x') +
                 "\n"
                 "Int a= 42 \n"
                 "Int b=+7\n"
                 "Int c=12abc\n"
                 "Int d=99999999999\n"
                 "Int e=\n"
                 "Int f=-2147483648\n"
                 "[Broken\n"
                 "Lost=1\n"
                 "[Other] trailing\n"
                 "Lost=2\n"
                 "[Options]\n"
                 "Later=yes\n"
                 "[Last]\n"
                 "Tail=no newline");

    // Dropped are lines before any header, comment lines, lines without '=' or without a name, and
    // the line longer than MAX_LINE_BYTES; a header missing its ']' or followed by text is refused
    // along with its entries, so Lost=1 and Lost=2 vanish; a repeated [Options] adds to the first;
    // CRLF endings and a last line without newline are read.
    CProfileData data;
    ASSERT_TRUE(CProfileStore(profile_keys::APPLICATION).bLoad(data));
    EXPECT_EQ(data.GetSectionNames(), (std::vector<CString>{"Options", "Last"}));
    EXPECT_EQ(data.GetEntryNames("Options"),
              (std::vector<CString>{"Good", "Spaced Name", "Int a", "Int b", "Int c", "Int d",
                                    "Int e", "Int f", "Later"}));
    EXPECT_EQ(data.GetString("Options", "Good", ""), "1"); // the first of two counts
    // The name is trimmed, but the value keeps its trailing blank.
    EXPECT_EQ(data.GetString("Options", "Spaced Name", ""), "keeps its value blanks ");
    EXPECT_EQ(data.GetString("Last", "Tail", ""), "no newline");

    struct IntCase
    {
        const char* name;
        int expected;
    };
    // GetInt accepts surrounding blanks and a leading '+', and gives the default for trailing
    // letters, a number beyond int and an empty value; the lowest int is written as -2147483647 -
    // 1 because 2147483648 alone does not fit in int.
    for (const IntCase& c :
         {IntCase{"Int a", 42}, IntCase{"Int b", 7}, IntCase{"Int c", -1}, IntCase{"Int d", -1},
          IntCase{"Int e", -1}, IntCase{"Int f", -2147483647 - 1}})
        EXPECT_EQ(data.GetInt("Options", c.name, -1), c.expected) << c.name;
}

TEST_F(ProfileStoreTest, NamesThatCannotBeStoredAreRefused)
{
    CProfileStore store(profile_keys::APPLICATION);
    ASSERT_TRUE(store.WriteProfileInt("Options", "Kept", 1));
    const std::string before = ReadFile(AppFile());

    // Each refused name would read back differently or not at all: '=' splits the line, a line
    // break ends it, leading blanks are trimmed, '[' starts a header, ';' a comment, and an empty
    // name is skipped; a section name holding ']' or left empty fails the same way.
    EXPECT_FALSE(store.WriteProfileInt("Options", "a=b", 1));
    EXPECT_FALSE(store.WriteProfileInt("Options", "two\nlines", 1));
    EXPECT_FALSE(store.WriteProfileInt("Options", " padded", 1));
    EXPECT_FALSE(store.WriteProfileInt("Options", "[x", 1));
    EXPECT_FALSE(store.WriteProfileInt("Options", ";x", 1));
    EXPECT_FALSE(store.WriteProfileInt("Options", "", 1));
    EXPECT_FALSE(store.WriteProfileInt("a]b", "x", 1));
    EXPECT_FALSE(store.WriteProfileInt("", "x", 1));
    // A value longer than a line that can be read back.
    EXPECT_FALSE(store.WriteProfileString("Options", "Big",
                                          CString(std::string(CProfileData::MAX_LINE_BYTES, 'x'))));

    // Every refusal happens before the file is written, so it stays byte for byte as before.
    EXPECT_EQ(ReadFile(AppFile()), before);
}

TEST_F(ProfileStoreTest, FileIsReplacedWithoutLeavingTemporaryFiles)
{
    CProfileStore store(profile_keys::APPLICATION);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(store.WriteProfileInt("Options", "Counter", i));
    // After five rewrites only the profile file remains in the folder, and other users cannot read
    // it.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{AppFile().filename().string()});
    EXPECT_EQ(fs::status(AppFile()).permissions() & fs::perms::others_read, fs::perms::none);
}

TEST_F(ProfileStoreTest, FailedWritesAreReportedAndChangeNothing)
{
    {
        // The configuration folder cannot be created: a file is in the way.
        const fs::path blocker = m_root / "not-a-folder";
        std::ofstream(blocker) << "x";
        EnvVar xdg("XDG_CONFIG_HOME", blocker.c_str());
        EXPECT_FALSE(CProfileStore(profile_keys::APPLICATION).WriteProfileInt("Options", "x", 1));
    }
    {
        // A profile path that is no regular file is neither read nor replaced.
        fs::create_directories(AppFile());
        CProfileStore store(profile_keys::APPLICATION);
        CProfileData data;
        EXPECT_FALSE(store.bLoad(data));
        // The failed load makes reads give their defaults, and the write is refused rather than
        // replacing the directory; the folder still holds only that directory, so no temporary
        // file is left behind.
        EXPECT_EQ(store.GetProfileInt("Options", "x", 5), 5);
        EXPECT_FALSE(store.WriteProfileInt("Options", "x", 1));
        EXPECT_TRUE(fs::is_directory(AppFile()));
        EXPECT_EQ(FolderEntries().size(), 1u);
    }
}

TEST_F(ProfileStoreTest, SectionsBehaveLikeKeysWithSubkeys)
{
    CProfileStore store(profile_keys::ASSET_SERVER);
    // bUpdate loads the file, runs the edit on the data and writes the result only when the edit
    // returns true.
    ASSERT_TRUE(store.bUpdate(
        [](CProfileData& d)
        {
            return d.SetString("Assets\\1", "Name", "A") && d.SetString("Assets\\2", "Name", "B") &&
                   d.SetString("ACMs\\Driver One", "Role", "512") &&
                   d.SetString("ACMs\\Driver Two\\Deeper", "x", "1") &&
                   d.SetString("ACMs\\driver one\\Deeper", "x", "1") &&
                   d.SetString("AssetsElsewhere", "x", "1");
        }));

    CProfileData data;
    ASSERT_TRUE(store.bLoad(data));
    // Sub-sections are the parts right after the name and a backslash: deeper levels count under
    // their first part, names differing only in case are listed once in the first spelling, and
    // AssetsElsewhere does not count.
    EXPECT_EQ(data.GetSubsectionNames("Assets"), (std::vector<CString>{"1", "2"}));
    EXPECT_EQ(data.GetSubsectionNames("ACMs"), (std::vector<CString>{"Driver One", "Driver Two"}));

    // Deleting a section takes its sub-sections, not sections that merely share a prefix.
    ASSERT_TRUE(store.bUpdate(
        [](CProfileData& d)
        { return d.DeleteSection("Assets") && d.SetString("Assets\\1", "Name", "C"); }));
    ASSERT_TRUE(store.bLoad(data));
    EXPECT_EQ(data.GetSectionNames(),
              (std::vector<CString>{"ACMs\\Driver One", "ACMs\\Driver Two\\Deeper",
                                    "ACMs\\driver one\\Deeper", "AssetsElsewhere", "Assets\\1"}));
    EXPECT_EQ(data.GetString("Assets\\1", "Name", ""), "C");
    // DeleteEntry matches names without case, so "X" removes "x" and the second call finds
    // nothing.
    EXPECT_TRUE(data.DeleteEntry("AssetsElsewhere", "X"));
    EXPECT_FALSE(data.DeleteEntry("AssetsElsewhere", "x"));
    EXPECT_FALSE(data.DeleteSection("Missing"));

    // An update whose edit fails writes nothing.
    const fs::path file = store.sGetPath().c_str();
    const std::string before = ReadFile(file);
    // The edit deletes a section in the loaded data, but its false result keeps the file
    // unchanged.
    EXPECT_FALSE(store.bUpdate([](CProfileData& d) { return d.DeleteSection("ACMs") && false; }));
    EXPECT_EQ(ReadFile(file), before);
}

TEST_F(ProfileStoreTest, ConcurrentWritersLoseNoUpdate)
{
    constexpr int THREADS = 4;
    constexpr int WRITES = 20;
    std::vector<std::thread> threads;
    // Each thread has its own store and section, so 20 entries in every section means no write
    // replaced the file without another thread's earlier writes; the threads do not check the
    // write results, only the final counts are checked.
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back(
            [t]
            {
                CProfileStore store(profile_keys::APPLICATION);
                for (int i = 0; i < WRITES; ++i)
                    store.WriteProfileInt(CString::Formatted("Thread %d", t),
                                          CString::Formatted("Value %d", i), i);
            });
    for (auto& th : threads)
        th.join();

    CProfileData data;
    ASSERT_TRUE(CProfileStore(profile_keys::APPLICATION).bLoad(data));
    for (int t = 0; t < THREADS; ++t)
        EXPECT_EQ(data.GetEntryNames(CString::Formatted("Thread %d", t)).size(), size_t(WRITES));
}
