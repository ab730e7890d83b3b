/*
 * Tests the text side of the lexicon. It covers how CLexTable parses id-tab-text lines with
 * escapes and rejects bad lines, and how CLexLists parses id-tab-number lines. It also covers the
 * global Lex functions that choose a data folder and a language file, load strings, name a
 * language file and join lists with their texts. LexiconFolderTest gives each test its own
 * temporary folder of hand-written files. Its TearDown restores the shipped folder and English,
 * because both are global state shared by every test. LexiconShippedTest checks the real data the
 * dialogs depend on.
 */
#include "lexicon/Lexicon.h"
#include "lexicon/LexLists.h"
#include "lexicon/LexTable.h"
#include "platform/ResourceStrings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
CString text(const CLexTable& table, unsigned int id)
{
    // A failed lookup shows as "<missing>" in the assertion message instead of dereferencing null.
    const CString* found = table.pFind(id);
    return found ? *found : CString("<missing>");
}

// A data folder of its own in the temporary folder, removed at the end; the
// lexicon is pointed back at the real data and English afterwards.
class LexiconFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and test name make the folder unique per run and per test, and remove_all
        // clears anything left behind by an earlier interrupted run.
        m_folder = fs::temp_directory_path() /
                   ("lexicon-test-" + std::to_string(getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        // Restores the global selection so that later tests, including other suites, see the
        // shipped English data again.
        LexSetDataFolder(LEXICON_DATA_DIR);
        LexSetLanguage("ENU");
        fs::remove_all(m_folder);
    }
    void write(const std::string& name, const std::string& content)
    {
        // Binary mode writes the bytes as given, so "\r\n" line ends reach the parser unchanged.
        std::ofstream(m_folder / name, std::ios::binary) << content;
    }

    fs::path m_folder;
};
} // namespace

TEST(LexTableTest, LinesEscapesAndBadLines)
{
    // Ids 8, 9, 11, 12 and 13 to 15 are malformed on purpose: a signed id, a blank before the id,
    // six digits and no tab, plus invalid UTF-8 (a bad continuation byte, an overlong form, a
    // surrogate half). Id 10 has a letter after its digits. Id 19 is exactly MAX_TEXT_BYTES long
    // and must be kept, while id 18 is one byte over.
    const std::string data = "\xEF\xBB\xBF"
                             "# a comment\n"
                             "\n"
                             "1\tplain text\n"
                             "2\tA  two  blank\ttext \n"
                             "3\tline\\nbreak\\r\\tand \\\\ backslash\n"
                             "4\tC:\\Tools\\x and 100%\\\n"
                             "5\tcarriage return ending\r\n"
                             "6\t\n"
                             "7\tfirst\n"
                             "7\tsecond\n"
                             "65535\tEnglish;ENU\n"
                             "65536\ttoo large\n"
                             "-8\tsigned\n"
                             " 9\tleading blank\n"
                             "10x\tnot a number\n"
                             "000011\tsix digits\n"
                             "12 no tab\n"
                             "13\tbad \xC3\x28 utf-8\n"
                             "14\toverlong \xC0\xAF slash\n"
                             "15\tsurrogate \xED\xA0\x80 half\n"
                             "16\tÄnderung ✓\n" +
                             std::string("17\tnul \0 inside\n", 15) + "18\t" +
                             std::string(CLexTable::MAX_TEXT_BYTES + 1, 'x') + "\n" + "19\t" +
                             std::string(CLexTable::MAX_TEXT_BYTES, 'y') + "\n" + "20\tno line end";
    const CLexTable table = CLexTable::FromText(data);

    EXPECT_EQ(text(table, 1), "plain text");
    // Only the first tab separates id from text; inner double blanks, later tabs and a trailing
    // blank all stay.
    EXPECT_EQ(text(table, 2), "A  two  blank\ttext ");
    EXPECT_EQ(text(table, 3), "line\nbreak\r\tand \\ backslash");
    // A backslash before any other character, or at the very end, stays as it is.
    EXPECT_EQ(text(table, 4), "C:\\Tools\\x and 100%\\");
    // A "\r\n" line end is removed as a whole.
    EXPECT_EQ(text(table, 5), "carriage return ending");
    EXPECT_EQ(text(table, 6), "");
    // For a repeated id the first line wins.
    EXPECT_EQ(text(table, 7), "first");
    EXPECT_EQ(text(table, 65535), "English;ENU");
    EXPECT_EQ(text(table, 16), "Änderung ✓");
    EXPECT_EQ(text(table, 19).GetLength(), static_cast<int>(CLexTable::MAX_TEXT_BYTES));
    EXPECT_EQ(text(table, 20), "no line end");
    for (unsigned int skipped : {0u, 8u, 9u, 11u, 12u, 13u, 14u, 15u, 17u, 18u})
        EXPECT_EQ(table.pFind(skipped), nullptr) << skipped;
    // 65536 must not wrap around to 0, nor 65536 + 1 to 1.
    EXPECT_EQ(table.pFind(65536), nullptr);
    EXPECT_EQ(table.pFind(65537), nullptr);
    // Eleven entries: ids 1 to 7, 16, 19, 20 and 65535.
    EXPECT_EQ(table.nGetCount(), 11u);
}

TEST(LexListsTest, LinesAppendAndBadLinesAreSkipped)
{
    // Repeated ids append, so list 1 collects 42 43 and then 44 45, with blanks and tabs around
    // values tolerated. The line "46 x 47" is dropped whole. Id 256 and value 65536 are rejected,
    // and a line without a tab is ignored.
    const CLexLists lists = CLexLists::FromText("# lists\n"
                                                "1\t42 43\n"
                                                "1\t 44\t45 \n"
                                                "1\t46 x 47\n"
                                                "2\t64 65 66 67\r\n"
                                                "256\t1\n"
                                                "3\t65536\n"
                                                "4 5\n");
    EXPECT_EQ(lists.GetList(1), (std::vector<unsigned int>{42, 43, 44, 45}));
    EXPECT_EQ(lists.GetList(2), (std::vector<unsigned int>{64, 65, 66, 67}));
    EXPECT_TRUE(lists.GetList(3).empty());
    EXPECT_TRUE(lists.GetList(256).empty());
    // A negative number is accepted as an argument and yields an empty list.
    EXPECT_TRUE(lists.GetList(-1).empty());
}

TEST_F(LexiconFolderTest, SelectsByCodeAndFallsBackToEnglish)
{
    // The English file has ids 1, 2 and 65535; the German one lacks 2.
    write("LexENU2", "1\tYes\n2\tOnly English\n65535\tEnglish;ENU\n");
    write("LexDEU2", "1\tJa\n65535\tDeutsch;DEU\n");
    ASSERT_TRUE(LexSetDataFolder(m_folder));

    // A lower-case code is accepted and reported in upper case.
    EXPECT_TRUE(LexSetLanguage("deu"));
    EXPECT_EQ(LexGetLanguage(), "DEU");
    EXPECT_EQ(LexLoadString(1), "Ja");
    // resource_strings::Load gives the same text as LexLoadString for the selected language.
    EXPECT_EQ(resource_strings::Load(1).value_or("<none>"), "Ja");
    // An id the language lacks is unknown, as is an id no language has.
    EXPECT_EQ(LexLoadString(2), "");
    EXPECT_EQ(LexLoadString(3), "");
    // Load reports an unknown id as no value, where LexLoadString gives an empty text.
    EXPECT_FALSE(resource_strings::Load(3).has_value());

    // A refused code does not keep the earlier choice. After DEU, the first refusal already leaves
    // ENU selected, and ids 1 and 2 then read from the English file.
    for (const char* missing : {"FRA", "", "EN", "ENUX", "../", "E/U", "1NU"})
    {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(LexSetLanguage(missing));
        EXPECT_EQ(LexGetLanguage(), "ENU");
        EXPECT_EQ(LexLoadString(1), "Yes");
        EXPECT_EQ(LexLoadString(2), "Only English");
    }
}

TEST_F(LexiconFolderTest, WithoutAnyLanguageFileTheSelectionStays)
{
    write("LexENU2", "1\tYes\n");
    ASSERT_TRUE(LexSetDataFolder(m_folder));
    ASSERT_TRUE(LexSetLanguage("ENU"));

    const fs::path empty = m_folder / "empty";
    fs::create_directories(empty);
    // A folder named like a language file is no language file.
    fs::create_directories(empty / "LexDEU2");
    // A folder without language files is accepted; only the later language selection fails.
    ASSERT_TRUE(LexSetDataFolder(empty));
    // Here the refusal leaves ENU selected with its already loaded texts, instead of switching to
    // English as in the previous test.
    EXPECT_FALSE(LexSetLanguage("DEU"));
    EXPECT_EQ(LexGetLanguage(), "ENU");
    EXPECT_EQ(LexLoadString(1), "Yes");
}

TEST_F(LexiconFolderTest, TakesTheHighestDigitAndOnlyAbsoluteFolders)
{
    write("LexENU1", "1\tOld\n");
    write("LexENU2", "1\tNew\n");
    // A relative path is refused and the folder stays the shipped one that TearDown restores.
    EXPECT_FALSE(LexSetDataFolder("relative/data"));
    EXPECT_EQ(LexGetDataFolder(), fs::path(LEXICON_DATA_DIR));
    ASSERT_TRUE(LexSetDataFolder(m_folder));
    // Both LexENU1 and LexENU2 exist, and the higher digit is read, giving "New".
    EXPECT_TRUE(LexSetLanguage("ENU"));
    EXPECT_EQ(LexLoadString(1), "New");
}

TEST_F(LexiconFolderTest, LanguageNameOfAFile)
{
    write("LexDEU2", "1\tJa\n65535\tDeutsch;DEU\n");
    write("LexXXX2", "1\tnothing else\n");
    EXPECT_EQ(LexGetLanguageName(m_folder / "LexDEU2"), "Deutsch;DEU");
    EXPECT_EQ(LexGetLanguageName(m_folder / "LexXXX2"), "?????");
    EXPECT_EQ(LexGetLanguageName(m_folder / "LexNONE2"), "?????");
    EXPECT_EQ(LexGetLanguageName(m_folder), "?????");
}

TEST_F(LexiconFolderTest, PredefinedListsCarryTextsOfTheSelectedLanguage)
{
    write("LexENU2", "42\tdBm\n43\tdBuV\n");
    write("LexDEU2", "42\tdBm\n43\tdBµV\n");
    write("LexLists", "1\t43 42 57\n");
    ASSERT_TRUE(LexSetDataFolder(m_folder));
    ASSERT_TRUE(LexSetLanguage("DEU"));
    // Values keep list order, unsorted, and each carries its text in the selected language, so 43
    // comes first with the German "dBµV".
    const auto items = LexGetPredefinedList(1);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].nValue, 43u);
    EXPECT_EQ(items[0].sText, "dBµV");
    EXPECT_EQ(items[1].nValue, 42u);
    EXPECT_EQ(items[2].sText, ""); // a value without text still keeps its place
    // A list not defined in the file gives nothing.
    EXPECT_TRUE(LexGetPredefinedList(2).empty());
}

// The shipped data: English texts and the lists that the dialogs rely on.
class LexiconShippedTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT failure in SetUp skips the test body when the shipped data cannot be selected.
        ASSERT_TRUE(LexSetDataFolder(LEXICON_DATA_DIR));
        ASSERT_TRUE(LexSetLanguage("ENU"));
    }
};

TEST_F(LexiconShippedTest, EnglishTexts)
{
    EXPECT_EQ(LexGetLanguageName(fs::path(LEXICON_DATA_DIR) / "LexENU2"), "English;ENU");
    EXPECT_EQ(LexLoadString(363), "Copy of %1");
    EXPECT_EQ(LexLoadString(4818), "Validation Message");
    EXPECT_EQ(LexLoadString(925), "Transducer Correction \r%1");
    // Texts may hold line breaks and carriage returns, compared byte for byte.
    EXPECT_EQ(LexLoadString(579), "Confirm deletion of resources.\nDo you still want to delete "
                                  "this item?");
    EXPECT_EQ(LexLoadString(4808), "Out of memory.  Object cannot be created. Close down one or "
                                   "more of the other applications to free up memory.");
    EXPECT_EQ(LexLoadString(43), "dBuV");
    EXPECT_EQ(LexLoadString(66), "MHz");
    // An id with no entry reads as an empty text.
    EXPECT_EQ(LexLoadString(64999), "");
}

TEST_F(LexiconShippedTest, PredefinedLists)
{
    // Collects a list's values and checks that each item's text equals the string of the same id
    // and is not empty, so every listed value needs an English text.
    auto values = [](int list)
    {
        std::vector<unsigned int> v;
        for (const LEXLISTITEM& item : LexGetPredefinedList(list))
        {
            EXPECT_EQ(item.sText, LexLoadString(item.nValue)) << item.nValue;
            EXPECT_FALSE(item.sText.IsEmpty()) << item.nValue;
            v.push_back(item.nValue);
        }
        return v;
    };
    EXPECT_EQ(values(0), (std::vector<unsigned int>{1532, 1533}));
    EXPECT_EQ(values(2), (std::vector<unsigned int>{64, 65, 66, 67}));
    EXPECT_EQ(values(3), (std::vector<unsigned int>{838, 839, 840}));
    EXPECT_EQ(values(4), (std::vector<unsigned int>{838, 839, 840, 847}));
    EXPECT_FALSE(values(5).empty());
    EXPECT_FALSE(values(6).empty());

    // Callers pick the first entry whose text begins with a unit's name, so
    // each unit must come before the units whose names extend its own.
    const auto units = LexGetPredefinedList(1);
    ASSERT_FALSE(units.empty());
    for (unsigned int unit : {42u, 43u, 44u, 45u, 46u, 47u, 48u, 49u, 50u, 51u,
                              52u, 53u, 54u, 55u, 56u, 58u, 59u, 60u, 61u, 74u})
    {
        const CString name = LexLoadString(unit);
        // Compares the name's length as a prefix of each entry's text. If an entry whose text
        // extends the name came earlier, find_if would stop there and the value check would fail.
        const auto first = std::find_if(units.begin(), units.end(),
                                        [&](const LEXLISTITEM& item)
                                        { return item.sText.Left(name.GetLength()) == name; });
        ASSERT_NE(first, units.end()) << unit;
        EXPECT_EQ(first->nValue, unit) << name;
    }
}
