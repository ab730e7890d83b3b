/*
 * Tests the text files of a signal list: the exact bytes that export writes, round trips with
 * every separator, and header parsing. They also cover dates read under different time locales,
 * Windows-1252 and UTF-8 lines, and errors that leave the list unchanged. Further checks cover
 * error texts worded by the loaded language and how a file on disk is replaced. Helpers build
 * signals dated WHEN, run ExportSignalList and ImportSignalList on string streams, and copy the
 * list out into owned signals. The fixture selects English before each test and again after it,
 * because one test installs its own string loader.
 */
#include "ordovan/SignalListFile.h"
#include "lexicon/LexTable.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/ResourceStrings.h"
#include "support/TextFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <locale.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// A fixed date makes the Date/Time column of the export predictable.
const COleDateTime WHEN(2026, 12, 12, 10, 20, 30);

// A signal with every field set.
CSignal* FullSignal()
{
    // This trace name contains a comma and the comment a CR LF, so the export's replacement of
    // separators and line ends is exercised.
    auto* signal = new CSignal(30e6, -40.3f);
    signal->SetFreqUncertainty(1500.5f);
    signal->SetAvgAmp(-45.0f);
    signal->SetCableCorrection(1.5f);
    signal->SetTransducerCorrection(12.0f);
    signal->SetRBW(120000.0f);
    signal->SetTower(100);
    signal->SetTable(90);
    signal->SetPolarity(POLARITY_VERT);
    signal->SetTraceName("Sweep, Peak");
    signal->SetComment("first\r\nsecond");
    signal->SetDateTime(WHEN);
    return signal;
}

// A signal as made without values, dated WHEN.
CSignal* BareSignal(double freq)
{
    // A default-made signal exports its missing levels as "--", tower and table as 0, and
    // polarity, trace name and comment as empty fields.
    auto* signal = new CSignal;
    signal->SetFreq(freq);
    signal->SetDateTime(WHEN);
    return signal;
}

std::vector<std::unique_ptr<CSignal>> Signals(const CSignalList& list)
{
    std::vector<CSignal*> copies;
    // GetSignalListCopy fills in new copies in the list's order. Owning them here frees them and
    // keeps the list itself untouched.
    list.GetSignalListCopy(copies);
    std::vector<std::unique_ptr<CSignal>> owned;
    for (CSignal* signal : copies)
        owned.emplace_back(signal);
    return owned;
}

std::string Export(const CSignalList& list, SEPARATOR separator)
{
    std::ostringstream out;
    // A failed export fails the calling test but still returns whatever text was written.
    EXPECT_TRUE(ExportSignalList(list, out, separator));
    return out.str();
}

bool Import(CSignalList& list, const std::string& text, SEPARATOR separator,
            CString* error = nullptr, CString* warning = nullptr)
{
    std::istringstream in(text);
    return ImportSignalList(list, in, separator, error, warning);
}

// The calling thread's time locale for the scope; bIsThere() false when the
// machine lacks the locale.
class ThreadTimeLocale
{
public:
    // Only the time category comes from the named locale. uselocale switches this thread alone and
    // returns the previous locale. If the locale cannot be made, nothing is switched.
    explicit ThreadTimeLocale(const char* name)
        : m_locale(newlocale(LC_TIME_MASK, name, static_cast<locale_t>(nullptr))),
          m_former(m_locale ? uselocale(m_locale) : static_cast<locale_t>(nullptr))
    {
    }
    // The previous locale is restored before the new one is freed, because POSIX leaves freeing
    // the locale in use undefined.
    ~ThreadTimeLocale()
    {
        if (!m_locale)
            return;
        uselocale(m_former);
        freelocale(m_locale);
    }
    // A copy would free the same locale twice.
    ThreadTimeLocale(const ThreadTimeLocale&) = delete;
    ThreadTimeLocale& operator=(const ThreadTimeLocale&) = delete;
    bool bIsThere() const { return m_locale != nullptr; }

private:
    locale_t m_locale;
    locale_t m_former;
};

class SignalListFileTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp skips the test body, so no test runs without the English texts.
    void SetUp() override { ASSERT_TRUE(LexSetLanguage("ENU")); }
    // A test may install a loader of its own; the next one finds English.
    void TearDown() override { LexSetLanguage("ENU"); }
};

TEST_F(SignalListFileTest, ExportWritesTheFileByteForByte)
{
    CSignalList list;
    list.Insert(FullSignal(), nullptr);
    list.Insert(BareSignal(150e3), nullptr);

    // Rows are in frequency order, so 150 kHz comes first though it was inserted second. Frequency
    // has three decimals, levels one, RBW six, and missing values are "--". In the 30 MHz row, the
    // trace name's comma and each character of the comment's CR LF become a space.
    EXPECT_EQ(Export(list, SEPARATOR_COMMA),
              "[HEADER]\r\n"
              "Frequency=Hz\r\n"
              "Amplitude=dBm\r\n"
              "Column Order=Frequency,Freq Uncert,Peak,QP,Avg,A - B,Cable Correction,"
              "Transducer Correction,RBW,VBW,Tower,Table,Polarity,Trace Name,Date/Time,Comment\r\n"
              "[DATA]\r\n"
              "150000.000,--,--,--,--,--,0.0,0.0,--,--,0,0,,,2026-12-12T10:20:30,\r\n"
              "30000000.000,1500.500,-40.3,--,-45.0,--,1.5,12.0,120000.000000,--,100,90,Vert,"
              "Sweep  Peak,2026-12-12T10:20:30,first  second\r\n");

    std::ostringstream ambients;
    ASSERT_TRUE(ExportAmbients(list, ambients, SEPARATOR_SEMICOLON));
    // The ambient layout differs: a title line, ";"-separated units, only three columns, and six
    // decimals. That is why -40.3f shows its float value -40.299999.
    EXPECT_EQ(ambients.str(), "Ambient List\r\n"
                              "Frequency;Hz\r\n"
                              "Amplitude;dBm\r\n"
                              "Frequency;Freq Uncert;Peak\r\n"
                              "150000.000000;--;--\r\n"
                              "30000000.000000;1500.500000;-40.299999\r\n");

    // Text fields never carry the separator, nor a line end.
    std::unique_ptr<CSignal> full(FullSignal());
    full->SetTraceName("Sweep Peak\tMax");
    // With a blank separator, spaces and line-end characters become underscores, while the tab
    // stays because it does not separate here.
    EXPECT_EQ(FormatSignal(*full, ' '), "30000000.000 1500.500 -40.3 -- -45.0 -- 1.5 12.0 "
                                        "120000.000000 -- 100 90 Vert Sweep_Peak\tMax "
                                        "2026-12-12T10:20:30 first__second");
    // FormatSignal leaves the shared separator as it was, which is the tab.
    EXPECT_EQ(CEMCString::GetSeparator(), '\t');
    // So are the column names when the blank separates.
    const std::string spaced = Export(list, SEPARATOR_SPACE);
    EXPECT_NE(spaced.find("Column Order=Frequency Freq_Uncert Peak QP Avg A_-_B Cable_Correction "
                          "Transducer_Correction RBW VBW Tower Table Polarity Trace_Name Date/Time "
                          "Comment\r\n"),
              std::string::npos);

    std::ostringstream out;
    // An export with a separator value it does not know fails.
    EXPECT_FALSE(ExportSignalList(list, out, static_cast<SEPARATOR>(4)));
}

TEST_F(SignalListFileTest, ImportReadsBackWhatExportWroteWithEverySeparator)
{
    CSignalList original;
    CSignal* full = FullSignal();
    full->SetTraceName("Sweep-Peak");
    full->SetQPAmp(-41.26f);
    full->SetABAmp(3.5f);
    full->SetVBW(300000.0f);
    // The extra 0.0004 Hz is lost to the three written decimals, which is within the 0.001 allowed
    // below.
    full->SetFreq(30000000.0004);
    original.Insert(full, nullptr);
    original.Insert(BareSignal(150e3), nullptr);
    // Signals of equal frequency keep their order of insertion, which read[0] and read[1] check at
    // the end of the loop.
    CSignal* horz = BareSignal(150e3); // same frequency, after the first
    horz->SetPolarity(POLARITY_HORZ);
    horz->SetPeakAmp(-20.0f);
    original.Insert(horz, nullptr);

    for (SEPARATOR separator :
         {SEPARATOR_COMMA, SEPARATOR_TAB, SEPARATOR_SPACE, SEPARATOR_SEMICOLON})
    {
        // The scope sets the shared separator to '#'. The check after the import shows that the
        // import puts it back.
        CEMCString::SeparatorScope scope('#');
        CSignalList list;
        // The error starts non-empty, so the check after the import proves that a successful
        // import clears it.
        CString error = "unset";
        ASSERT_TRUE(Import(list, Export(original, separator), separator, &error)) << error;
        EXPECT_TRUE(error.IsEmpty());
        EXPECT_EQ(CEMCString::GetSeparator(), '#');

        const auto read = Signals(list);
        const auto written = Signals(original);
        ASSERT_EQ(read.size(), written.size());
        for (std::size_t i = 0; i < read.size(); ++i)
        {
            const CSignal& a = *read[i];
            const CSignal& b = *written[i];
            EXPECT_NEAR(a.dGetFreq(), b.dGetFreq(), 0.001);
            // Levels are written with one decimal, so -41.26 comes back as -41.3, within 0.051.
            EXPECT_NEAR(a.fGetPeakAmp(), b.fGetPeakAmp(), 0.051f);
            EXPECT_NEAR(a.fGetQPAmp(), b.fGetQPAmp(), 0.051f);
            EXPECT_NEAR(a.fGetAvgAmp(), b.fGetAvgAmp(), 0.051f);
            // These fields survive their written format exactly. "Sweep-Peak" has no space or
            // separator, so no separator rewrites it.
            EXPECT_EQ(a.fGetABAmp(), b.fGetABAmp());
            EXPECT_EQ(a.fGetFreqUncertainty(), b.fGetFreqUncertainty());
            EXPECT_EQ(a.fGetCableCorrection(), b.fGetCableCorrection());
            EXPECT_EQ(a.fGetTransducerCorrection(), b.fGetTransducerCorrection());
            EXPECT_EQ(a.fGetRBW(), b.fGetRBW());
            EXPECT_EQ(a.fGetVBW(), b.fGetVBW());
            EXPECT_EQ(a.nGetTower(), b.nGetTower());
            EXPECT_EQ(a.nGetTable(), b.nGetTable());
            EXPECT_EQ(a.eGetPolarity(), b.eGetPolarity());
            EXPECT_EQ(a.sGetTraceName(), b.sGetTraceName());
            EXPECT_EQ(a.GetDateTime(), b.GetDateTime());
            EXPECT_TRUE(a.sGetComment().IsEmpty()); // comments are not read
        }
        EXPECT_EQ(read[0]->fGetPeakAmp(), NOVAL);
        EXPECT_EQ(read[1]->fGetPeakAmp(), -20.0f);
    }
}

TEST_F(SignalListFileTest, HeaderUnitsColumnOrderAndMissingValues)
{
    CSignalList list;
    // Section names are matched without regard to case and trimmed, and spaces around '=' are
    // dropped. Unknown keys and lines without '=' are skipped, an empty Column Order is ignored,
    // and the last one counts. Blank data lines are skipped.
    ASSERT_TRUE(Import(list,
                       "  [header]  \n"
                       "Frequency = MHz\n"
                       "Amplitude=dBuV\n"
                       "Unknown=1\n"
                       "no equals sign\n"
                       "Column Order=\n"
                       "Column Order=Peak;Frequency;Tower;Date/Time;Polarity\n"
                       "[Data]\n"
                       "\n"
                       "50;30;7;2020-01-02T03:04:05;Horz\n"
                       "--;--;--;31 February;Diagonal\n",
                       SEPARATOR_SEMICOLON));
    const auto read = Signals(list);
    ASSERT_EQ(read.size(), 2u);
    // Frequency 0 first: "--" gives 0 Hz; "--" gives a peak without value.
    EXPECT_EQ(read[0]->dGetFreq(), 0.0);
    EXPECT_EQ(read[0]->fGetPeakAmp(), NOVAL);
    EXPECT_EQ(read[0]->nGetTower(), 0);
    // An unreadable date is taken as now (checked with the other forms below).
    EXPECT_EQ(read[0]->GetDateTime().GetStatus(), COleDateTime::valid);
    EXPECT_EQ(read[0]->eGetPolarity(), POLARITY_NONE); // an unknown text leaves it
    EXPECT_EQ(read[1]->dGetFreq(), 30e6);
    // "30" in MHz is 30e6 Hz. A level in dBuV is converted to dBm, so 50 dBuV becomes about -57
    // dBm.
    EXPECT_NEAR(read[1]->fGetPeakAmp(), 50.0f - 107.0f, 0.05f); // dBuV to dBm at 50 ohm
    EXPECT_EQ(read[1]->nGetTower(), 7);
    EXPECT_EQ(read[1]->GetDateTime(), COleDateTime(2020, 1, 2, 3, 4, 5));
    EXPECT_EQ(read[1]->eGetPolarity(), POLARITY_HORZ);
    // Columns left out keep the defaults.
    EXPECT_EQ(read[1]->fGetQPAmp(), NOVAL);
    EXPECT_EQ(read[1]->fGetCableCorrection(), 0.0f);
    EXPECT_TRUE(read[1]->sGetTraceName().IsEmpty());

    // Without a header: the default column order in Hz and dBm.
    CSignalList plain;
    // With no header, the default column order applies. The empty second field reads as no value,
    // just like "--".
    ASSERT_TRUE(Import(plain, "[DATA]\r\n1000\t\t-3\r\n", SEPARATOR_TAB));
    const auto one = Signals(plain);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->dGetFreq(), 1000.0);
    EXPECT_EQ(one[0]->fGetFreqUncertainty(), NOVAL);
    EXPECT_EQ(one[0]->fGetPeakAmp(), -3.0f);

    // Read with another separator than written: no column is found.
    CSignalList other;
    // The header's column names are joined by commas, so under a tab separator no name matches and
    // no level is read.
    ASSERT_TRUE(Import(other, Export(list, SEPARATOR_COMMA), SEPARATOR_TAB));
    for (const auto& signal : Signals(other))
        EXPECT_EQ(signal->fGetPeakAmp(), NOVAL);

    std::istringstream in("anything");
    // The result is ignored. What counts is that an ambient import of a text without that layout
    // leaves the two signals in place.
    ImportAmbients(other, in, SEPARATOR_TAB);
    EXPECT_EQ(other.size(), 2u);
}

TEST_F(SignalListFileTest, DatesReadInTheWrittenOrTheLocaleFormElseAreReportedAndTakenAsNow)
{
    const COleDateTime jan2(2020, 1, 2, 3, 4, 5);
    const COleDateTime midnight(2020, 1, 2, 0, 0, 0);
    // The default date marks the cases whose value must be the time of the import. No real
    // expected date here equals it.
    const COleDateTime NOW; // stands for "the time of the import"
    const struct
    {
        const char* text;
        COleDateTime inC;      // read in the C locale
        COleDateTime inGerman; // read in de_DE
        bool bReported;        // when taken as now
    } cases[] = {
        {"2020-01-02T03:04:05", jan2, jan2, false},
        {"2020-01-02 03:04:05", jan2, jan2, false},
        {"  2020-01-02  ", midnight, midnight, false},
        {"01/02/2020 03:04:05", jan2, NOW, true},
        {"02.01.2020 03:04:05", NOW, jan2, true},
        {"02.01.2020", NOW, midnight, true},
        {"2020-02-31", NOW, NOW, true},
        {"nonsense", NOW, NOW, true},
        {"%1 and %3", NOW, NOW, true}, // marks of the message, taken as text
        {"", NOW, NOW, false},
        {"--", NOW, NOW, false},
    };
    for (const char* locale : {"C", "de_DE.UTF-8"})
    {
        ThreadTimeLocale scope(locale);
        if (!scope.bIsThere())
        {
            // A missing locale is reported as a failure rather than passed silently.
            ADD_FAILURE() << "locale " << locale << " is not installed";
            continue;
        }
        const bool bGerman = std::string(locale) != "C";
        for (const auto& c : cases)
        {
            const COleDateTime expected = bGerman ? c.inGerman : c.inC;
            const bool bNow = expected == NOW;
            CSignalList list;
            CString error, warning;
            // The import's "now" must fall between these two readings.
            const COleDateTime before = COleDateTime::GetCurrentTime();
            ASSERT_TRUE(Import(list,
                               std::string("[HEADER]\nColumn Order=Frequency;Date/Time\n[DATA]\n"
                                           "30;") +
                                   c.text + "\n",
                               SEPARATOR_SEMICOLON, &error, &warning))
                << c.text << ": " << error.str();
            const COleDateTime after = COleDateTime::GetCurrentTime();
            const auto read = Signals(list);
            ASSERT_EQ(read.size(), 1u) << c.text;
            const COleDateTime got = read[0]->GetDateTime();
            EXPECT_EQ(got.GetStatus(), COleDateTime::valid) << locale << " " << c.text;
            if (bNow)
                EXPECT_TRUE(!(got < before) && !(after < got)) << locale << " " << c.text;
            else
                EXPECT_EQ(got, expected) << locale << " " << c.text;
            // A form that one locale reads is still reported when another locale takes it as now.
            // Empty text and "--" are never reported.
            const bool bReported = bNow && c.bReported;
            EXPECT_EQ(!warning.IsEmpty(), bReported) << locale << " " << c.text;
            if (bReported)
            {
                EXPECT_EQ(warning, CString("Line 4: the Date/Time value \"") + c.text +
                                       "\" is not a date; the time of the import is taken.");
            }
        }
    }
}

TEST_F(SignalListFileTest, LinesInWindows1252AndAFinalCtrlZAreRead)
{
    // One row in Windows-1252, one in UTF-8; the trace name is column 14.
    CSignalList list;
    CString error;
    // The first row's bytes are not valid UTF-8, so they are read as Windows-1252 and converted to
    // the same UTF-8 as the second row. The closing Ctrl-Z is dropped instead of read as a line.
    ASSERT_TRUE(Import(list,
                       "[DATA]\r\n"
                       "1,,,,,,,,,,,,,Tr\xE4"
                       "ce \x80\r\n"
                       "2,,,,,,,,,,,,,Tr\xC3\xA4"
                       "ce \xE2\x82\xAC\r\n"
                       "\x1a",
                       SEPARATOR_COMMA, &error))
        << error;
    const auto read = Signals(list);
    ASSERT_EQ(read.size(), 2u);
    for (const auto& signal : read)
        EXPECT_EQ(signal->sGetTraceName(), "Tr\xC3\xA4"
                                           "ce \xE2\x82\xAC");
}

TEST_F(SignalListFileTest, DamagedFilesInsertNothingAndSayWhy)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* error;
    };
    // The [DATA] line plus MAX_LINES data lines is one line over the limit.
    std::string manyLines = "[DATA]\n";
    for (std::size_t i = 0; i < textfile::MAX_LINES; ++i)
        manyLines += "1\n";
    const std::vector<Case> cases = {
        {"empty file", "", "The file is empty."},
        {"no data section", "[HEADER]\nFrequency=Hz\n", "has no [DATA] section"},
        {"frequency not a number", "[DATA]\n1e6\nabc\n",
         "Line 3: the Frequency value \"abc\" is not a number."},
        {"peak not a number", "[DATA]\n1e6,,-3dB\n", "the Peak value \"-3dB\""},
        {"decimal comma", "[DATA]\n1e6;;-3,5\n", "is not a number"},
        {"frequency out of range", "[DATA]\n1e400\n", "Frequency value \"1e400\""},
        {"frequency too large in GHz", "[HEADER]\nFrequency=GHz\n[DATA]\n1e300\n", "out of range"},
        {"uncertainty beyond float", "[DATA]\n1,1e39\n", "Freq Uncert value"},
        // Levels refused as typing refuses them: none shown as "inf" in pW.
        {"peak infinite in pW", "[DATA]\n1e6,,300\n", "the Peak value \"300\" is out of range"},
        {"QP infinite in pW", "[DATA]\n1e6,,,300\n", "the QP value \"300\""},
        {"average infinite in pW", "[DATA]\n1e6,,,,300\n", "the Avg value \"300\""},
        {"peak in watts infinite in pW", "[HEADER]\nAmplitude=W\n[DATA]\n1e6,,1e30\n",
         "the Peak value \"1e30\""},
        {"negative tower", "[DATA]\n1,,,,,,,,,,-1\n", "the Tower value \"-1\""},
        {"fractional table", "[DATA]\n1,,,,,,,,,,,1.5\n", "the Table value \"1.5\""},
        {"table too large", "[DATA]\n1,,,,,,,,,,,70000\n", "from 0 to 65535"},
        {"over-long line", "[DATA]\n" + std::string(textfile::MAX_LINE_BYTES + 1, '7') + "\n",
         "longer than"},
        {"too many lines", manyLines, "more than"},
        {"binary garbage", std::string("[DATA]\n\x01\x02\x03\xff\n", 11), "control character"},
        {"byte undefined in Windows-1252",
         "[DATA]\n1,,,,,,,,,,,,,Tr\x81"
         "ce\n",
         "Line 2 is neither UTF-8 nor Windows-1252 text."},
    };
    // Each list starts with one 5 MHz signal and must keep exactly it, so a failed import inserts
    // none of the rows it read before the failure.
    for (const Case& c : cases)
    {
        CSignalList list;
        list.Insert(BareSignal(5e6), nullptr);
        CString error;
        EXPECT_FALSE(Import(list, c.text, SEPARATOR_COMMA, &error)) << c.what;
        EXPECT_NE(error.Find(c.error), -1) << c.what << ": " << error;
        ASSERT_EQ(list.size(), 1u) << c.what;
        EXPECT_EQ(Signals(list)[0]->dGetFreq(), 5e6);
    }

    CSignalList list;
    CString error;
    // An unknown separator fails before any line is read, and it still gives an error text.
    EXPECT_FALSE(Import(list, "[DATA]\n1\n", static_cast<SEPARATOR>(9), &error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(list.size(), 0u);
}

// The errors of an import and an export are the texts of the selected
// language: a table that words them otherwise words them otherwise, and the
// file's own text is put in last so that its marks are never replaced.
TEST_F(SignalListFileTest, ErrorsAreWordedByTheSelectedLanguage)
{
    // The English table answers every id that the map below does not replace.
    const auto english = CLexTable::FromFile(LexGetDataFolder() / "LexENU2");
    ASSERT_TRUE(english);
    const std::map<unsigned int, CString> worded = {
        {11200, "<%1=%2: NaN>"},   {11201, "<%1=%2: range>"}, {11202, "<%1=%2: position>"},
        {11203, "L%1> %2"},        {11204, "<no writing>"},   {11205, "<separator>"},
        {11206, "<empty>"},        {11207, "<no %1>"},        {11216, "L%1> <not text>"},
        {11217, "<no file name>"},
    };
    // The loader is global. TearDown's LexSetLanguage restores English for the following tests.
    resource_strings::SetLoader(
        [&](unsigned int id) -> std::optional<CString>
        {
            if (auto it = worded.find(id); it != worded.end())
                return it->second;
            if (const CString* text = english->pFind(id))
                return *text;
            return std::nullopt;
        });
    struct Case
    {
        std::string text;
        int separator; // a SEPARATOR, or none of them
        const char* error;
    };
    const Case cases[] = {
        {"", SEPARATOR_COMMA, "<empty>"},
        {"[HEADER]\nFrequency=Hz\n", SEPARATOR_COMMA, "<no [DATA]>"},
        {"[DATA]\n1e6\nabc\n", SEPARATOR_COMMA, "L3> <Frequency=abc: NaN>"},
        {"[DATA]\n%2%1\n", SEPARATOR_COMMA, "L2> <Frequency=%2%1: NaN>"},
        {"[HEADER]\nFrequency=GHz\n[DATA]\n1e300\n", SEPARATOR_COMMA,
         "L4> <Frequency=1e300: range>"},
        {"[DATA]\n1,1e39\n", SEPARATOR_COMMA, "L2> <Freq Uncert=1e39: range>"},
        {"[DATA]\n1,,,,,,,,,,-1\n", SEPARATOR_COMMA, "L2> <Tower=-1: position>"},
        {"[DATA]\n1\n", 9, "<separator>"},
        {"[DATA]\n1,,,,,,,,,,,,,Tr\x81"
         "ce\n",
         SEPARATOR_COMMA, "L2> <not text>"},
    };
    for (const Case& c : cases)
    {
        CSignalList list;
        CString error;
        EXPECT_FALSE(Import(list, c.text, static_cast<SEPARATOR>(c.separator), &error)) << c.text;
        EXPECT_EQ(error, CString(c.error)) << c.text;
    }
    CSignalList list;
    list.Insert(FullSignal(), nullptr);
    CString error;
    // Export with an unknown separator gives the can't-write text, and an empty file name gives
    // its own text.
    EXPECT_FALSE(ExportSignalListFile(list, CString((fs::temp_directory_path() / "never").string()),
                                      static_cast<SEPARATOR>(-2), &error));
    EXPECT_EQ(error, CString("<no writing>"));
    EXPECT_FALSE(ExportSignalListFile(list, CString(), SEPARATOR_TAB, &error));
    EXPECT_EQ(error, CString("<no file name>"));
}

TEST_F(SignalListFileTest, ExportToAFileReplacesItWhole)
{
    std::string pattern = (fs::temp_directory_path() / "listfile-XXXXXX").string();
    // mkdtemp makes a private directory, so the test's files cannot clash with other runs.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path path = dir / "signals.txt";
    {
        // The old content must be replaced entirely, not appended to or overwritten in part.
        std::ofstream(path, std::ios::binary) << "old";
    }
    CSignalList list;
    list.Insert(FullSignal(), nullptr);
    CString error;
    ASSERT_TRUE(ExportSignalListFile(list, CString(path.string()), SEPARATOR_TAB, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(written, Export(list, SEPARATOR_TAB));

    // A failed export keeps the file as it was and leaves no second file in the directory.
    EXPECT_FALSE(
        ExportSignalListFile(list, CString(path.string()), static_cast<SEPARATOR>(-2), &error));
    EXPECT_FALSE(error.IsEmpty());
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), written);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}
} // namespace
