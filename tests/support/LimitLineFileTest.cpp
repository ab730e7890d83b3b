/*
 * Checks how limit lines are written to and read from the sectioned text format. It covers the
 * exact bytes ExportLimitLine writes, ImportLimitLine reading them back for each separator, and
 * tolerance of section order, line ends, header spelling and text encodings. It also checks the
 * error messages for damaged input, after which the line must be unchanged and clean. Helpers wrap
 * the stream calls around strings and compare every field the file carries. A second fixture works
 * in a temporary folder to check that ExportLimitLineFile replaces an existing file whole, keeps
 * its permissions and leaves no extra file behind on failure.
 */
#include "support/LimitLineFile.h"
#include "lexicon/Lexicon.h"
#include "support/Folder.h"
#include "support/LimitLine.h"
#include "support/TextFile.h"
#include "widgery/EMCString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// The limits of a conducted-emission class: three segments, log/log, MHz, dBuV.
CLimitLine SampleLine()
{
    CLimitLine line("Class B QP", "B", INTERPOLATION_LOG, INTERPOLATION_LOG, FREQ_MHZ, AMP_DBUV,
                    static_cast<unsigned short>(6));
    line.SetMargin(-6);
    line.SetNotes("Conducted, quasi-peak");
    // The segments join end to start at 0.5 and 5.0. The third starts at 60 while the second ends
    // at 56, a step that the file carries as written.
    line.Insert(CSegment(0.15, 66.0f, 0.5, 56.0f));
    line.Insert(CSegment(0.5, 56.0f, 5.0, 56.0f));
    line.Insert(CSegment(5.0, 60.0f, 30.0, 60.0f));
    return line;
}

// Runs the export into a string and reports a failed export as a test failure, still returning
// whatever was written.
std::string Export(const CLimitLine& line, SEPARATOR separator)
{
    std::ostringstream out;
    EXPECT_TRUE(ExportLimitLine(line, out, separator));
    return out.str();
}

// Wraps the text in a stream, so the tests can give file contents inline. error is optional.
bool Import(CLimitLine& line, const std::string& text, CString* error = nullptr)
{
    std::istringstream in(text);
    return ImportLimitLine(line, in, error);
}

std::vector<CSegment> Segments(const CLimitLine& line)
{
    std::vector<CSegment> segments;
    line.GetSegmentData(segments);
    return segments;
}

// Everything the file carries.
void ExpectSameFileContents(const CLimitLine& a, const CLimitLine& b)
{
    EXPECT_EQ(a.sGetName(), b.sGetName());
    EXPECT_EQ(a.sGetNotes(), b.sGetNotes());
    EXPECT_EQ(a.eGetFreqUnits(), b.eGetFreqUnits());
    EXPECT_EQ(a.eGetAmpUnits(), b.eGetAmpUnits());
    EXPECT_EQ(a.eGetFreqScale(), b.eGetFreqScale());
    EXPECT_EQ(a.eGetAmpScale(), b.eGetAmpScale());
    EXPECT_EQ(a.nGetMargin(), b.nGetMargin());
    EXPECT_EQ(Segments(a), Segments(b));
}

class LimitLineFileTest : public ::testing::Test
{
protected:
    // The file's header words and the import messages checked below are the English texts, so the
    // language is set before each test.
    void SetUp() override { ASSERT_TRUE(LexSetLanguage("ENU")); }
};

TEST_F(LimitLineFileTest, ExportWritesTheFileByteForByte)
{
    // Every line ends in CRLF and each number is written with six decimals. The Domain, Mode and
    // Type lines come out the same for both lines exported here.
    EXPECT_EQ(Export(SampleLine(), SEPARATOR_COMMA), "[DESCRIPTION]\r\n"
                                                     "Conducted, quasi-peak\r\n"
                                                     "[HEADER]\r\n"
                                                     "Limit Line Name=Class B QP\r\n"
                                                     "Frequency Unit=MHz\r\n"
                                                     "Amplitude Unit=dBuV\r\n"
                                                     "Frequency Interpolation=LOG\r\n"
                                                     "Amplitude Interpolation=LOG\r\n"
                                                     "Margin=-6\r\n"
                                                     "Delimiter=COMMA\r\n"
                                                     "Domain=Frequency\r\n"
                                                     "Mode=Fixed\r\n"
                                                     "Type=Upper\r\n"
                                                     "[DATA]\r\n"
                                                     "0.150000,66.000000,0.500000,56.000000\r\n"
                                                     "0.500000,56.000000,5.000000,56.000000\r\n"
                                                     "5.000000,60.000000,30.000000,60.000000\r\n");

    // An empty description still writes an empty line under [DESCRIPTION]. kHz is written as KHz
    // and linear interpolation as LIN.
    CLimitLine line("Radiated", "", INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_KHZ, AMP_DBUV_M,
                    0);
    line.SetMargin(3);
    line.Insert(CSegment(30000.0, -1.5f, 230000.25, 37.125f));
    EXPECT_EQ(Export(line, SEPARATOR_TAB), "[DESCRIPTION]\r\n"
                                           "\r\n"
                                           "[HEADER]\r\n"
                                           "Limit Line Name=Radiated\r\n"
                                           "Frequency Unit=KHz\r\n"
                                           "Amplitude Unit=dBuV/m\r\n"
                                           "Frequency Interpolation=LIN\r\n"
                                           "Amplitude Interpolation=LOG\r\n"
                                           "Margin=3\r\n"
                                           "Delimiter=TAB\r\n"
                                           "Domain=Frequency\r\n"
                                           "Mode=Fixed\r\n"
                                           "Type=Upper\r\n"
                                           "[DATA]\r\n"
                                           "30000.000000\t-1.500000\t230000.250000\t37.125000\r\n");

    std::ostringstream out;
    // A separator value outside the enumeration makes the export fail.
    EXPECT_FALSE(ExportLimitLine(line, out, static_cast<SEPARATOR>(7)));
}

TEST_F(LimitLineFileTest, ImportReadsBackWhatExportWroteWithEverySeparator)
{
    const CLimitLine original = SampleLine();
    for (SEPARATOR separator :
         {SEPARATOR_COMMA, SEPARATOR_TAB, SEPARATOR_SPACE, SEPARATOR_SEMICOLON})
    {
        CLimitLine line;
        line.Insert(CSegment(1000.0, 1.0f, 2000.0, 2.0f)); // replaced by the file's
        // The error starts as non-empty text, so a successful import must clear it rather than
        // merely leave it alone.
        CString error = "unset";
        ASSERT_TRUE(Import(line, Export(original, separator), &error)) << error;
        EXPECT_TRUE(error.IsEmpty());
        // The segment inserted above is gone, so the import replaces the line's segments rather
        // than adding to them.
        ExpectSameFileContents(line, original);
    }
}

TEST_F(LimitLineFileTest, ImportLeavesTheElementSeparatorAsItWas)
{
    // The scope sets the shared element separator to '#' for this test. The import must leave it
    // '#' both after success and after a failed row.
    CEMCString::SeparatorScope scope('#');
    CLimitLine line;
    ASSERT_TRUE(Import(line, Export(SampleLine(), SEPARATOR_SEMICOLON)));
    EXPECT_EQ(CEMCString::GetSeparator(), '#');
    CString error;
    EXPECT_FALSE(Import(line, "[DATA]\r\n1;2;x;4\r\n", &error));
    EXPECT_EQ(CEMCString::GetSeparator(), '#');
}

TEST_F(LimitLineFileTest, SectionsInAnyOrderAndAnyLineEnd)
{
    const std::string reordered = "[DATA]\r\n"
                                  "0.15,66,0.5,56\r\n"
                                  "[HEADER]\r\n"
                                  "Delimiter=COMMA\r\n"
                                  "Limit Line Name=Reordered\r\n"
                                  "[DESCRIPTION]\r\n"
                                  "notes\r\n";
    // The same text with LF line ends only.
    std::string lf = reordered;
    std::erase(lf, '\r');
    // Each "\n" becomes "\r\n", so each existing "\r\n" turns into "\r\r\n".
    std::string crcrlf;
    for (char c : reordered)
        crcrlf += c == '\n' ? std::string("\r\n") : std::string(1, c);

    for (const std::string& text : {reordered, lf, crcrlf})
    {
        CLimitLine line;
        ASSERT_TRUE(Import(line, text));
        EXPECT_EQ(line.sGetName(), "Reordered");
        EXPECT_EQ(line.sGetNotes(), "notes");
        EXPECT_EQ(Segments(line), std::vector<CSegment>{CSegment(0.15, 66.0f, 0.5, 56.0f)});
    }
}

TEST_F(LimitLineFileTest, HeaderKeysAndValues)
{
    struct Case
    {
        const char* header;
        FREQUNITS freq;
        AMPUNITS amp;
        INTERPOLATION freqScale;
        INTERPOLATION ampScale;
        int margin;
    };
    // The line starts with MHz, dBuV, log/log, -6.
    for (const Case& c : {
             // Key names match without regard to case. An unknown value such as "furlongs" or
             // "cubic" keeps the current setting. Blanks and a plus sign around a margin are
             // accepted, giving 4. An empty margin, a key without "=", an unknown key and a key
             // led by a blank all change nothing.
             Case{"frequency unit=khz", FREQ_KHZ, AMP_DBUV, INTERPOLATION_LOG, INTERPOLATION_LOG,
                  -6},
             Case{"Frequency Unit=furlongs", FREQ_MHZ, AMP_DBUV, INTERPOLATION_LOG,
                  INTERPOLATION_LOG, -6},
             Case{"AMPLITUDE UNIT=dbm", FREQ_MHZ, AMP_DBM, INTERPOLATION_LOG, INTERPOLATION_LOG,
                  -6},
             Case{"Amplitude Unit=volts", FREQ_MHZ, AMP_DBUV_M, INTERPOLATION_LOG,
                  INTERPOLATION_LOG, -6},
             Case{"Frequency Interpolation=lin", FREQ_MHZ, AMP_DBUV, INTERPOLATION_LINEAR,
                  INTERPOLATION_LOG, -6},
             Case{"Amplitude Interpolation=LIN=LOG", FREQ_MHZ, AMP_DBUV, INTERPOLATION_LOG,
                  INTERPOLATION_LINEAR, -6},
             Case{"Amplitude Interpolation=cubic", FREQ_MHZ, AMP_DBUV, INTERPOLATION_LOG,
                  INTERPOLATION_LOG, -6},
             Case{"Margin= +4 ", FREQ_MHZ, AMP_DBUV, INTERPOLATION_LOG, INTERPOLATION_LOG, 4},
             Case{"Margin=", FREQ_MHZ, AMP_DBUV, INTERPOLATION_LOG, INTERPOLATION_LOG, -6},
             Case{"Frequency Unit", FREQ_MHZ, AMP_DBUV, INTERPOLATION_LOG, INTERPOLATION_LOG, -6},
             Case{"Colour=blue", FREQ_MHZ, AMP_DBUV, INTERPOLATION_LOG, INTERPOLATION_LOG, -6},
             Case{" Margin=3", FREQ_MHZ, AMP_DBUV, INTERPOLATION_LOG, INTERPOLATION_LOG, -6},
         })
    {
        // Each case starts from a fresh line holding one segment. The text has no [DATA] section,
        // so that segment must remain.
        CLimitLine line("Kept", "", INTERPOLATION_LOG, INTERPOLATION_LOG, FREQ_MHZ, AMP_DBUV, 0);
        line.SetMargin(-6);
        line.Insert(CSegment(1.0, 1.0f, 2.0, 2.0f));
        ASSERT_TRUE(Import(line, std::string("[HEADER]\r\n") + c.header + "\r\n")) << c.header;
        EXPECT_EQ(line.eGetFreqUnits(), c.freq) << c.header;
        EXPECT_EQ(line.eGetAmpUnits(), c.amp) << c.header;
        EXPECT_EQ(line.eGetFreqScale(), c.freqScale) << c.header;
        EXPECT_EQ(line.eGetAmpScale(), c.ampScale) << c.header;
        EXPECT_EQ(line.nGetMargin(), c.margin) << c.header;
        EXPECT_EQ(line.sGetName(), "Kept");
        EXPECT_EQ(line.Count(), 1u) << "no data section keeps the segments";
    }
}

TEST_F(LimitLineFileTest, DelimiterDecidesHowRowsSplit)
{
    CLimitLine line;
    // The empty row and the row of blanks after the data are skipped, not reported.
    ASSERT_TRUE(Import(line, "[HEADER]\nDelimiter=semicolon\n[DATA]\n30;40;230;30\n\n   \n"));
    EXPECT_EQ(Segments(line), std::vector<CSegment>{CSegment(30.0, 40.0f, 230.0, 30.0f)});

    // An unknown word leaves the rows split at the header's "=".
    ASSERT_TRUE(Import(line, "[HEADER]\nDelimiter=PIPE\n[DATA]\n1=2=3=4=extra\n"));
    // Only the first four fields are read, so "extra" is ignored.
    EXPECT_EQ(Segments(line), std::vector<CSegment>{CSegment(1.0, 2.0f, 3.0, 4.0f)});

    // Without a "Delimiter" the application's separator (a tab by default).
    ASSERT_TRUE(Import(line, "[DATA]\n5\t6\t7\t8\n"));
    // This import again replaces the segments, and the semicolon-split row from before is gone.
    EXPECT_EQ(Segments(line), std::vector<CSegment>{CSegment(5.0, 6.0f, 7.0, 8.0f)});

    // A start frequency already present is not added twice.
    ASSERT_TRUE(Import(line, "[HEADER]\nDelimiter=COMMA\n[DATA]\n5,6,7,8\n5,1,9,1\n"));
    // The row starting again at 5 is dropped, and the first row with that start is kept.
    EXPECT_EQ(Segments(line), std::vector<CSegment>{CSegment(5.0, 6.0f, 7.0, 8.0f)});
}

TEST_F(LimitLineFileTest, DescriptionLinesAreJoined)
{
    CLimitLine line;
    ASSERT_TRUE(Import(line, "[DESCRIPTION]\r\nfirst \r\nsecond\r\nthird\r\n[HEADER]\r\n"));
    // The description lines are joined with nothing between them. The blank at the end of "first "
    // survives, giving "first second" followed directly by "third".
    EXPECT_EQ(line.sGetNotes(), "first secondthird");
}

TEST_F(LimitLineFileTest, ImportedNameIsMadeUniqueInItsFolderAndKeepsPathsWorking)
{
    // Text 363 of the language data is "Copy of %1".
    CFolder folder(false);
    auto* other =
        new CLimitLine("Other", "", INTERPOLATION_LOG, INTERPOLATION_LOG, FREQ_MHZ, AMP_DBUV, 0);
    auto* line =
        new CLimitLine("X", "", INTERPOLATION_LOG, INTERPOLATION_LOG, FREQ_MHZ, AMP_DBUV, 0);
    folder.AddSubNode(other);
    folder.AddSubNode(line);

    // The line's own name does not count as free.
    ASSERT_TRUE(Import(*line, "[HEADER]\r\nLimit Line Name=X\r\n"));
    EXPECT_EQ(line->sGetName(), "Copy of X");
    ASSERT_TRUE(Import(*line, "[HEADER]\r\nLimit Line Name=Other\r\n"));
    EXPECT_EQ(line->sGetName(), "Copy of Other");
    ASSERT_TRUE(Import(*line, "[HEADER]\r\nLimit Line Name=EN 55032^Class B\r\n"));
    // A "^" in the file's name becomes a space.
    EXPECT_EQ(line->sGetName(), "EN 55032 Class B");
    // A name of blanks keeps the current one.
    ASSERT_TRUE(Import(*line, "[HEADER]\r\nLimit Line Name=  \r\n"));
    EXPECT_EQ(line->sGetName(), "EN 55032 Class B");

    // Without a folder the name is taken as it is.
    CLimitLine alone;
    ASSERT_TRUE(Import(alone, "[HEADER]\r\nLimit Line Name=X\r\n"));
    EXPECT_EQ(alone.sGetName(), "X");
}

TEST_F(LimitLineFileTest, DamagedFilesChangeNothingAndSayWhy)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* error; // part of the message
    };
    // Each input exceeds its limit by exactly one: one byte over the line length, MAX_LINES + 1
    // lines, and one byte over the file size.
    const std::string longLine(textfile::MAX_LINE_BYTES + 1, '1');
    std::string manyLines;
    for (std::size_t i = 0; i <= textfile::MAX_LINES; ++i)
        manyLines += "\n";
    const std::string huge(textfile::MAX_FILE_BYTES + 1, 'a');
    // The explicit length of 20 keeps the embedded zero bytes in the string instead of ending it
    // at the first one.
    const std::string garbage("\x7f"
                              "ELF\x02\x01\x01\0\0\0[DATA]\r\n\x89PNG\x1a\n",
                              20);
    const std::vector<Case> cases = {
        {"empty file", "", "The file is empty."},
        {"no sections", "hello\r\nworld\r\n", "none of the sections"},
        {"lower-case markers are not markers", "[data]\r\n1,2,3,4\r\n", "none of the sections"},
        {"margin not a number", "[HEADER]\r\nMargin=six\r\n", "Line 2: the margin \"six\""},
        {"margin with a fraction", "[HEADER]\r\nMargin=-6.5\r\n", "not a whole number"},
        {"margin out of range", "[HEADER]\r\nMargin=99999999999\r\n", "not a whole number"},
        {"data field not a number", "[HEADER]\nDelimiter=COMMA\n[DATA]\n1,2,3,4\n1,2,x,4\n",
         "Line 5: field 3 (\"x\") is not a number."},
        {"data row too short", "[HEADER]\nDelimiter=COMMA\n[DATA]\n1,2,3\n", "field 4"},
        {"empty field", "[HEADER]\nDelimiter=COMMA\n[DATA]\n1,,3,4\n", "field 2"},
        {"rows in another separator", "[HEADER]\nDelimiter=TAB\n[DATA]\n1,2,3,4\n", "field 1"},
        {"not a finite number", "[HEADER]\nDelimiter=COMMA\n[DATA]\nnan,2,3,4\n", "field 1"},
        {"number out of range", "[HEADER]\nDelimiter=COMMA\n[DATA]\n1e999,2,3,4\n", "field 1"},
        {"amplitude beyond float", "[HEADER]\nDelimiter=COMMA\n[DATA]\n1,1e39,3,4\n", "field 2"},
        {"decimal comma", "[HEADER]\nDelimiter=SEMICOLON\n[DATA]\n1,5;2;3;4\n", "field 1"},
        {"over-long line", "[DATA]\r\n" + longLine + "\r\n", "Line 2 is longer than"},
        {"too many lines", manyLines, "more than"},
        {"file too large", huge, "larger than"},
        {"binary garbage", garbage, "control character"},
        {"byte undefined in Windows-1252", "[HEADER]\r\nLimit Line Name=M\x81ller\r\n",
         "Line 2 is neither UTF-8 nor Windows-1252 text."},
        {"Ctrl-Z before the end", "[HEADER]\r\nMargin=3\r\n\x1a\r\n",
         "Line 3 holds a control character"},
        {"lone carriage returns", "[HEADER]\rMargin=3\r[DATA]\r", "control character"},
    };
    for (const Case& c : cases)
    {
        CLimitLine line = SampleLine();
        // The line is marked clean first, so an import that failed after touching anything would
        // leave it dirty.
        line.SetDirty(false, true);
        const CLimitLine before(line);
        CString error;
        EXPECT_FALSE(Import(line, c.text, &error)) << c.what;
        EXPECT_NE(error.Find(c.error), -1) << c.what << ": " << error;
        ExpectSameFileContents(line, before);
        EXPECT_FALSE(line.IsDirty(true)) << c.what;
    }

    // A stream that cannot be read.
    CLimitLine line = SampleLine();
    std::istringstream broken("[DATA]\n1,2,3,4\n");
    // A stream already in a bad state fails with a read message and keeps all three segments.
    broken.setstate(std::ios::badbit);
    CString error;
    EXPECT_FALSE(ImportLimitLine(line, broken, &error));
    EXPECT_EQ(error, "The file cannot be read.");
    EXPECT_EQ(line.Count(), 3u);
}

TEST_F(LimitLineFileTest, FilesInWindows1252OrEndingInCtrlZImport)
{
    // Each file gives the same line: the text of every line, whether stored
    // as UTF-8 or Windows-1252, arrives as UTF-8.
    const char* const name = "30 \xC2\xB5V f\xC3\xBCr Ger\xC3\xA4te"; // 30 µV für Geräte
    const char* const notes = "Grenzwert f\xC3\xBCr St\xC3\xB6rspannung \xE2\x80\x93 \xE2\x82\xAC";
    struct Case
    {
        const char* what;
        std::string text;
    };
    // The third case splits the description over two lines in different encodings, which are
    // joined into the same notes. A Ctrl-Z directly after the last row, with no line end, is
    // accepted, unlike the earlier one among the damaged files.
    for (const Case& c : {
             Case{"Windows-1252 throughout", "[DESCRIPTION]\r\n"
                                             "Grenzwert f\xFCr St\xF6rspannung \x96 \x80\r\n"
                                             "[HEADER]\r\n"
                                             "Limit Line Name=30 \xB5V f\xFCr Ger\xE4te\r\n"
                                             "Delimiter=COMMA\r\n"
                                             "[DATA]\r\n"
                                             "0.15,66,0.5,56\r\n"},
             Case{"UTF-8 ending in Ctrl-Z",
                  "[DESCRIPTION]\r\n"
                  "Grenzwert f\xC3\xBCr St\xC3\xB6rspannung \xE2\x80\x93 \xE2\x82\xAC\r\n"
                  "[HEADER]\r\n"
                  "Limit Line Name=30 \xC2\xB5V f\xC3\xBCr Ger\xC3\xA4te\r\n"
                  "Delimiter=COMMA\r\n"
                  "[DATA]\r\n"
                  "0.15,66,0.5,56\r\n"
                  "\x1a"},
             Case{"UTF-8 and Windows-1252 lines mixed, Ctrl-Z after the last row",
                  "\xEF\xBB\xBF[DESCRIPTION]\r\n"
                  "Grenzwert f\xC3\xBCr \r\n"
                  "St\xF6rspannung \x96 \x80\r\n"
                  "[HEADER]\r\n"
                  "Limit Line Name=30 \xB5V f\xFCr Ger\xE4te\r\n"
                  "Delimiter=COMMA\r\n"
                  "[DATA]\r\n"
                  "0.15,66,0.5,56\x1a"},
         })
    {
        CLimitLine line;
        CString error;
        ASSERT_TRUE(Import(line, c.text, &error)) << c.what << ": " << error;
        EXPECT_EQ(line.sGetName(), name) << c.what;
        EXPECT_EQ(line.sGetNotes(), notes) << c.what;
        EXPECT_EQ(Segments(line), std::vector<CSegment>{CSegment(0.15, 66.0f, 0.5, 56.0f)})
            << c.what;
    }
}

class LimitLineFileOnDiskTest : public LimitLineFileTest
{
protected:
    // Each test gets its own folder from mkdtemp, and TearDown removes it with everything in it.
    void SetUp() override
    {
        LimitLineFileTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "limitfile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    static std::string Read(const fs::path& path)
    {
        // Read in binary, so CRLF line ends and exact bytes are compared unchanged.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The names of the folder's entries.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        // Sorted because directory_iterator gives its entries in no fixed order.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_dir;
};

TEST_F(LimitLineFileOnDiskTest, ExportReplacesAFileWholeOrNotAtAll)
{
    const fs::path path = m_dir / "class-b.lim";
    {
        // The stream is closed at the end of this block, so the old contents are on disk before
        // the mode is set and the export runs.
        std::ofstream(path, std::ios::binary) << "old contents";
    }
    // A mode other than the usual default is set, so the check below shows that the replaced file
    // keeps it.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    CEMCString::SeparatorScope scope('#');
    CString error;
    ASSERT_TRUE(ExportLimitLineFile(SampleLine(), CString(path.string()), SEPARATOR_COMMA, &error))
        << error;
    EXPECT_EQ(CEMCString::GetSeparator(), '#');
    // The file holds exactly the bytes the stream export writes. The separator scope is left as
    // '#' above.
    EXPECT_EQ(Read(path), Export(SampleLine(), SEPARATOR_COMMA));
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Only the target remains in the folder, with no temporary file beside it.
    EXPECT_EQ(Entries(), std::vector<std::string>{"class-b.lim"});

    // The file read back gives the line.
    std::ifstream in(path, std::ios::binary);
    CLimitLine line;
    ASSERT_TRUE(ImportLimitLine(line, in));
    ExpectSameFileContents(line, SampleLine());

    // Failures leave the file as it was and no temporary file behind.
    const std::string written = Read(path);
    // Three failures follow: an invalid separator, a path naming a folder, and a path whose parent
    // folder does not exist. Each must fail with a message.
    EXPECT_FALSE(ExportLimitLineFile(SampleLine(), CString(path.string()),
                                     static_cast<SEPARATOR>(-1), &error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_FALSE(ExportLimitLineFile(SampleLine(), CString(m_dir.string()), SEPARATOR_TAB, &error));
    EXPECT_NE(error.Find("is not a file"), -1) << error;
    EXPECT_FALSE(ExportLimitLineFile(SampleLine(), CString((m_dir / "no/such/folder.lim").string()),
                                     SEPARATOR_TAB, &error));
    EXPECT_NE(error.Find("cannot be written"), -1) << error;
    // After all three failures the file still holds what the successful export wrote.
    EXPECT_EQ(Read(path), written);
    EXPECT_EQ(Entries(), std::vector<std::string>{"class-b.lim"});
}
} // namespace
