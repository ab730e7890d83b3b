// Checks the English string table data file LexENU2 on its own terms: the
// line format the lexicon loader expects, and a handful of texts from
// different families that must stand exactly as the program shows them.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{

const std::string kTablePath = std::string(LEXICON_DATA_DIR) + "/LexENU2";

// Undoes the file's escapes (\n, \r, \t, \\); any other backslash sequence
// is malformed and gives no value.
std::optional<std::string> Unescape(const std::string& raw)
{
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i)
    {
        if (raw[i] != '\\')
        {
            text += raw[i];
            continue;
        }
        // A backslash as the last character has nothing to undo, so the text gets no value: "a\\"
        // gives none, while "a\\n" gives "a" and a newline.
        if (++i == raw.size())
            return std::nullopt;
        switch (raw[i])
        {
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return text;
}

// Holds the parsed table; texts keeps only lines whose text unescaped to something non-empty,
// keyed by id, so a repeated id overwrites the earlier one.
struct Table
{
    std::map<unsigned, std::string> texts;
    std::vector<std::string> problems; // one line per format fault, with its line number
    std::size_t entries = 0;
};

Table ReadTable()
{
    Table table;
    std::ifstream in(kTablePath);
    // A missing file yields one problem and no entries, so both tests fail instead of passing on
    // an empty table.
    if (!in)
    {
        table.problems.push_back("cannot open " + kTablePath);
        return table;
    }
    std::string line;
    // Starts below every possible id, so the first line counts as ascending even when its id is 0.
    long lastId = -1;
    for (int number = 1; std::getline(in, line); ++number)
    {
        const std::string where = "line " + std::to_string(number) + ": ";
        // Blank lines and lines starting with # are comments; they are neither checked nor
        // counted.
        if (line.empty() || line[0] == '#')
            continue;
        const auto tab = line.find('\t');
        // With no tab, substr takes the whole line, which is why the npos check comes first.
        const std::string digits = line.substr(0, tab);
        // Five digits at most keep stol in range; 99999 passes this check and is then reported as
        // above 65535.
        if (tab == std::string::npos || digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
        {
            table.problems.push_back(where + "not <id> TAB <text>");
            continue;
        }
        const long id = std::stol(digits);
        if (id > 65535)
            table.problems.push_back(where + "id above 65535");
        if (id <= lastId)
            table.problems.push_back(where + "id " + digits + " not above the previous one");
        // lastId keeps the highest id seen so far, so after 10, 5, 7 both 5 and 7 are reported,
        // not only 5.
        lastId = std::max(lastId, id);
        // Only the first tab splits the line; any later raw tab is part of the text.
        const auto text = Unescape(line.substr(tab + 1));
        if (!text)
            table.problems.push_back(where + "bad backslash escape");
        else if (text->empty())
            table.problems.push_back(where + "empty text");
        else
            table.texts[static_cast<unsigned>(id)] = *text;
        // Counted even when the text was bad, so a bad text also shows up as texts being smaller
        // than entries.
        ++table.entries;
    }
    return table;
}

} // namespace

TEST(LexENU2Data, EveryLineIsAnAscendingIdWithANonEmptyText)
{
    const Table table = ReadTable();
    for (const auto& problem : table.problems)
        ADD_FAILURE() << problem;
    // Equal only when every counted line went into texts under an id of its own.
    EXPECT_EQ(table.texts.size(), table.entries);
    EXPECT_GT(table.entries, 600u);
}

TEST(LexENU2Data, SampleTextsStandExactly)
{
    const Table table = ReadTable();
    const std::pair<unsigned, std::string> samples[] = {
        {43, "dBuV"},
        {44, "dBuV/m"},
        {65, "KHz"},
        {363, "Copy of %1"},
        {688, "Frequency \r%1"},
        {1480, "Yes"},
        {4819, "%1 must be a number"},
        {4823, "%1 already exists.\nDo you want to replace it?"},
        {4825, "Error:\n"},
        {4841, "Do you really want to delete the data? "},
        {4900,
         "Measurement paused.  To finish measuring this signal, click \"Measure\".  To skip this "
         "signal but measure remaining signals, click \"Skip\".  To stop measurement, click "
         "\"Stop\".  You may also delete this or other signals from the signal list as desired."},
        {4922,
         "Database in use by another user . . . Failed to lock the database for exclusive use. "
         "Try again."},
        {6003, "Error - Invalid  database file version"},
        {6018, "Invlaid Object pointer."},
        {11009, " Signal path not found!"},
        {57345, "Ready"},
        {65535, "English;ENU"},
    };
    for (const auto& [id, expected] : samples)
    {
        const auto found = table.texts.find(id);
        // ASSERT stops the test at the first missing id, since comparing against end() would be
        // meaningless.
        ASSERT_NE(found, table.texts.end()) << "id " << id;
        EXPECT_EQ(found->second, expected) << "id " << id;
    }
}
