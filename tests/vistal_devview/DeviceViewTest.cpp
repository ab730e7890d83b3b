// The device view: showing and writing back a device, the frequency unit of
// its grid, and the correction text file through Export and Import.

#include "vistal/ui/setup/DeviceView.h"

#include "ViewFixture.h"
#include "devices/Device.h"
#include "support/AmpCorrection.h"
#include "support/FreqAmp.h"
#include "testsupport/NonRegularFiles.h"
#include "toolwell/FreqBuckets.h"
#include "vistal/CorrectionFile.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/setup/CorrectionsGridCtrl.h"
#include "widgery/EMCString.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <sstream>
#include <string>

namespace
{
using Rows = std::vector<std::vector<std::string>>;

// The last calibration is at midnight and the due date has a time of day. The export therefore
// writes a date alone for the first and a date with time for the second.
const COleDateTime LAST_CAL(2026, 3, 4, 0, 0, 0);
const COleDateTime CAL_DUE(2027, 3, 4, 10, 30, 0);

// "Cable1" as the issue describes it: MHz, linear, two points.
std::unique_ptr<CDevice> Cable(const char* name = "Cable1")
{
    // Frequencies are given in Hz, while the table's unit is MHz, so the grid and the export show
    // 30 and 1000.
    auto device = std::make_unique<CDevice>();
    device->SetName(name);
    device->SetNotes("n");
    device->SetModel("M");
    device->SetSerialNumber("S");
    device->SetCalDateTime(LAST_CAL);
    device->SetCalDueDateTime(CAL_DUE);
    CAmpCorrection* table = device->pGetAmpCorrection();
    table->SetFreqUnits(FREQ_MHZ);
    table->SetFreqScale(INTERPOLATION_LINEAR);
    table->Insert(CFreqAmp(30.0e6, 1.5f));
    table->Insert(CFreqAmp(1000.0e6, 6.2f));
    return device;
}

Rows GridRows(const CDeviceView& view)
{
    // The grid counts from 1: column 1 holds the frequency and column 2 the correction, each read
    // back as its shown text.
    const CGridModel& grid = view.GetGrid().Grid();
    Rows rows;
    for (unsigned long r = 1; r <= grid.GetRowCount(); ++r)
        rows.push_back({grid.GetValue(r, 1).toStdString(), grid.GetValue(r, 2).toStdString()});
    return rows;
}

std::string Lines(const std::vector<std::string>& lines)
{
    // Every line, the last included, ends in CRLF, which matches the bytes the export writes.
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

class DeviceViewTest : public ViewFixture
{
protected:
    // Each call makes a new view and drops the previous one, so a test can show a second device on
    // a fresh view.
    void Show(CDevice& device)
    {
        m_view = std::make_unique<CDeviceView>();
        m_view->DisplayObject(&device);
    }
    // This finds a child widget of the current view by its control id.
    template <class W> W* Control(int nId) { return ui_test::pFindControl<W>(m_view.get(), nId); }

    std::unique_ptr<CDeviceView> m_view;
};
} // namespace

TEST_F(DeviceViewTest, ViewsAreMadeByTheirStoredNames)
{
    for (const char* name : {"CDeviceView", "CLimitLineView"})
    {
        // The factory builds each view from the class name a file stores, and the result must
        // carry that same runtime class.
        std::unique_ptr<CTreeNodeView> view(view_factory::pCreateView(name));
        EXPECT_STREQ(view->GetRuntimeClass()->m_lpszClassName, name);
    }
}

TEST_F(DeviceViewTest, ExportWritesTheFileAndImportBringsTheDeviceBack)
{
    const std::unique_ptr<CDevice> cable = Cable();
    Show(*cable);
    // Cable sets no make, yet the view shows one, and the export below writes that same value.
    EXPECT_EQ(Control<QLineEdit>(CDeviceView::IDC_MAKE)->text(), "Vosbeck");
    // The global separator is tab before and after the export, so exporting with commas must not
    // leave it changed.
    EXPECT_EQ(CEMCString::GetSeparator(), '\t');
    ASSERT_TRUE(m_view->Export(Path("cable.cbl"), SEPARATOR_COMMA));
    // The sections come in order: the notes under DESCRIPTION, then the header keys, then the
    // points in the table's unit with six decimals. For example, 30e6 Hz in MHz is written as
    // "30.000000".
    EXPECT_EQ(m_folder.ReadFile("cable.cbl"),
              Lines({"[DESCRIPTION]", "n", "[HEADER]", "Device Name=Cable1", "Make=Vosbeck",
                     "Model=M", "Serial Number=S", "Delimiter=COMMA",
                     "Last Calibration Date=2026-03-04", "Calibration Due Date=2027-03-04 10:30:00",
                     "Antenna Unit=", "Frequency Unit=MHZ", "Frequency Interpolation=LIN", "[DATA]",
                     "30.000000,1.500000", "1000.000000,6.200000"}));
    EXPECT_EQ(CEMCString::GetSeparator(), '\t');

    // The other device has a different unit and interpolation, so the import visibly overrides
    // both.
    CDevice other;
    other.SetName("Other");
    other.pGetAmpCorrection()->SetFreqUnits(FREQ_GHZ);
    other.pGetAmpCorrection()->SetFreqScale(INTERPOLATION_LOG);
    Show(other);
    // The tab option is not used because the file's header names COMMA.
    ASSERT_TRUE(m_view->Import(Path("cable.cbl"), SEPARATOR_TAB));
    EXPECT_EQ(CEMCString::GetSeparator(), '\t');
    ASSERT_TRUE(m_view->bUpdateObject());
    EXPECT_EQ(other.sGetName(), "Cable1") << "without a folder the name is taken as it is";
    EXPECT_EQ(other.GetModel(), "M");
    EXPECT_EQ(other.GetSerialNumber(), "S");
    EXPECT_EQ(other.GetNotes(), "n");
    EXPECT_EQ(other.GetCalDateTime(), LAST_CAL);
    EXPECT_EQ(other.GetCalDueDateTime(), CAL_DUE);
    // The imported grid only reaches the device through bUpdateObject, after which its table
    // equals the original cable's.
    EXPECT_TRUE(*other.pGetAmpCorrection() == *cable->pGetAmpCorrection());
}

TEST_F(DeviceViewTest, ImportReadsEachFileAsItsHeaderSays)
{
    // This data section header is shared by the cases that use CRLF lines.
    const std::string data = "[DATA]\r\n";
    struct Case
    {
        const char* name;
        std::string file;
        SEPARATOR option;
        Rows rows;
        FREQUNITS unit;
        const char* model;
    };
    // In the last case, "Model = X" is not taken and the model stays "M". The row "abc,1.5" reads
    // as 0 and 1.5, ",2" is dropped, and "50,x" reads as 50 and 0.
    const Case cases[] = {
        {"semicolon wins over the option",
         "[HEADER]\r\nDelimiter=SEMICOLON\r\n" + data + "30;1.5\r\n1000;6.2\r\n",
         SEPARATOR_COMMA,
         {{"30", "1.5"}, {"1000", "6.2"}},
         FREQ_MHZ,
         "M"},
        {"no delimiter reads with the option, LF lines",
         "[HEADER]\nModel=X\n[DATA]\n30\t1.5\n",
         SEPARATOR_TAB,
         {{"30", "1.5"}},
         FREQ_MHZ,
         "X"},
        {"an unknown delimiter reads with the option",
         "[HEADER]\r\nDelimiter=PIPE\r\n" + data + "30 1.5\r\n",
         SEPARATOR_SPACE,
         {{"30", "1.5"}},
         FREQ_MHZ,
         "M"},
        {"kHz numbers stand as they are",
         "[HEADER]\r\nFrequency Unit=khz\r\n" + data + "30000,1.5\r\n",
         SEPARATOR_COMMA,
         {{"30000", "1.5"}},
         FREQ_KHZ,
         "M"},
        {"an empty data section leaves one empty row",
         "[HEADER]\r\n" + data,
         SEPARATOR_COMMA,
         {{"", ""}},
         FREQ_MHZ,
         "M"},
        {"blanks around '=' and malformed numbers",
         "[HEADER]\r\nModel = X\r\n" + data + "abc,1.5\r\n,2\r\n50,x\r\n",
         SEPARATOR_COMMA,
         {{"0", "1.5"}, {"50", "0"}},
         FREQ_MHZ,
         "M"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh device and view for each case keep one case's import from carrying into the
        // next.
        const std::unique_ptr<CDevice> cable = Cable();
        Show(*cable);
        m_folder.WriteFile("in.txt", c.file);
        ASSERT_TRUE(m_view->Import(Path("in.txt"), c.option));
        EXPECT_EQ(CEMCString::GetSeparator(), '\t');
        EXPECT_EQ(GridRows(*m_view), c.rows);
        EXPECT_EQ(m_view->eGetFreqUnits(), c.unit);
        EXPECT_EQ(Control<QComboBox>(CDeviceView::IDC_FREQ_UNITS)->currentData().toInt(), c.unit);
        EXPECT_EQ(Control<QLineEdit>(CDeviceView::IDC_MODEL)->text().toStdString(), c.model);
        // An import changes only the view, so the device keeps its name until bUpdateObject.
        EXPECT_EQ(cable->sGetName(), "Cable1");
        // None of these files, malformed rows included, raises a message box.
        EXPECT_TRUE(ui_test::Messages().GetShown().empty());
    }
}

TEST_F(DeviceViewTest, KilohertzImportIsStoredInHertz)
{
    const std::unique_ptr<CDevice> cable = Cable();
    Show(*cable);
    // The grid shows 30000 in kHz. On update the point is stored as 30e6 Hz, and the device keeps
    // kHz as its unit.
    m_folder.WriteFile("khz.ant", "[HEADER]\r\nFrequency Unit=KHZ\r\n[DATA]\r\n30000,1.5\r\n");
    ASSERT_TRUE(m_view->Import(Path("khz.ant"), SEPARATOR_COMMA));
    ASSERT_TRUE(m_view->bUpdateObject());
    std::vector<CFreqAmp> points;
    cable->pGetAmpCorrection()->GetCorrections(points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_DOUBLE_EQ(points[0].dGetFreq(), 30.0e6);
    EXPECT_EQ(cable->eGetFreqUnits(), FREQ_KHZ);
}

TEST_F(DeviceViewTest, ImportedNameIsMadeUniqueAndSavedAtOnce)
{
    // Both devices go into a saved library through SaveLibrary, so the view sees a sibling's name
    // when it checks for a clash.
    CDevice* cable = Cable().release();
    CDevice* other = Cable("Other").release();
    SaveLibrary({cable, other});
    Show(*other);
    ASSERT_TRUE(m_view->Export(Path("cable.cbl"), SEPARATOR_COMMA));
    // Re-importing the device's own export brings back its own name, which is no clash, so no
    // rename happens.
    ASSERT_TRUE(m_view->Import(Path("cable.cbl"), SEPARATOR_COMMA));
    EXPECT_EQ(other->sGetName(), "Other") << "the file holds the device's own name";

    // This file holds only a header naming the sibling. The name becomes "Copy of Cable1" on both
    // the device and the view, and it is already stored without bUpdateObject.
    m_folder.WriteFile("clash.cbl", "[HEADER]\r\nDevice Name=Cable1\r\n");
    ASSERT_TRUE(m_view->Import(Path("clash.cbl"), SEPARATOR_COMMA));
    EXPECT_EQ(other->sGetName(), "Copy of Cable1");
    EXPECT_EQ(m_view->sGetName(), "Copy of Cable1");
    CDevice stored;
    m_file.Restore(stored, other->GetOID());
    EXPECT_EQ(stored.sGetName(), "Copy of Cable1");
}

TEST_F(DeviceViewTest, CalibrationDatesReadInEitherForm)
{
    struct Case
    {
        const char* text;
        COleDateTime read; // invalid status: not read
    };
    // A case whose expected value has invalid status is one that bReadFileDate must refuse.
    COleDateTime none;
    none.SetStatus(COleDateTime::invalid);
    // The ISO forms and month/day/year with an optional 12-hour time are read, so "5:06:07 PM"
    // gives hour 17. Day.month.year and free text are refused.
    const Case cases[] = {
        {"2026-03-04", COleDateTime(2026, 3, 4, 0, 0, 0)},
        {"2026-03-04 05:06:07", COleDateTime(2026, 3, 4, 5, 6, 7)},
        {"3/4/2026", COleDateTime(2026, 3, 4, 0, 0, 0)},
        {"3/4/2026 5:06:07 PM", COleDateTime(2026, 3, 4, 17, 6, 7)},
        {"04.03.2026", none},
        {"soon", none},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        COleDateTime when;
        EXPECT_EQ(CDeviceView::bReadFileDate(c.text, when),
                  c.read.GetStatus() == COleDateTime::valid);
        // The read value is compared only when the text was expected to parse.
        if (c.read.GetStatus() == COleDateTime::valid)
        {
            EXPECT_EQ(when, c.read);
        }
    }

    const std::unique_ptr<CDevice> cable = Cable();
    Show(*cable);
    m_folder.WriteFile("date.cbl", "[HEADER]\r\nLast Calibration Date=soon\r\n");
    // This is captured before the import because an unreadable date is replaced by the current
    // time, which therefore cannot be earlier.
    const COleDateTime before = COleDateTime::GetCurrentTime();
    ASSERT_TRUE(m_view->Import(Path("date.cbl"), SEPARATOR_COMMA));
    ASSERT_TRUE(m_view->bUpdateObject());
    // The bad date is reported once, on update, and the import itself raises nothing.
    EXPECT_EQ(ui_test::Messages().GetTexts(),
              std::vector<CString>{"Last Cal Date must be a valid Date/Time."});
    EXPECT_FALSE(cable->GetCalDateTime() < before) << "taken as now";
    // The file has no due date, so the device keeps its own.
    EXPECT_EQ(cable->GetCalDueDateTime(), CAL_DUE);
}

TEST_F(DeviceViewTest, FrequencyUnitChangeConvertsTheGrid)
{
    const std::unique_ptr<CDevice> cable = Cable();
    Show(*cable);
    // Row 3 lies past the two points: it holds an amplitude with an empty frequency.
    m_view->GetGrid().Grid().SetValue(3, 2, "4"); // an amplitude without frequency stays
    auto* units = Control<QComboBox>(CDeviceView::IDC_FREQ_UNITS);
    units->setCurrentIndex(units->findData(FREQ_KHZ));
    // The handler is called directly after the combo's selection has been changed.
    m_view->OnFreqUnitsChange();
    // MHz to kHz multiplies by 1000, so 30 becomes 30000 and 1000 becomes 1000000. The empty
    // frequency stays empty.
    EXPECT_EQ(GridRows(*m_view), (Rows{{"30000", "1.5"}, {"1000000", "6.2"}, {"", "4"}}));
    ASSERT_TRUE(m_view->bUpdateObject());
    EXPECT_EQ(cable->eGetFreqUnits(), FREQ_KHZ);
    std::vector<CFreqAmp> points;
    cable->pGetAmpCorrection()->GetCorrections(points);
    // The row with no frequency is kept and sorts first, so the two original points sit at indexes
    // 1 and 2, still in Hz.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[1].dGetFreq(), 30.0e6);
    EXPECT_DOUBLE_EQ(points[2].dGetFreq(), 1000.0e6);
}

// A failed export or import is told in one box whose number is that of the
// text it shows: a failure that names the file itself as it is, any other
// as 4814 "<file>: <failure>".
TEST_F(DeviceViewTest, FailedExportIsReportedAndLeavesTheOldFile)
{
    const std::unique_ptr<CDevice> cable = Cable();
    Show(*cable);
    m_folder.WriteFile("old.cbl", "old bytes");
    const std::string old = Path("old.cbl");
    const std::string newFile = Path("missing/new.cbl");
    const std::string none = Path("none.cbl");
    struct Case
    {
        const char* what;
        std::function<bool()> act;
        unsigned int id;
        std::string head; // the text shown starts so
    };
    // The first case uses a separator value that no option has. The second writes into a missing
    // folder, and the third reads a missing file.
    const Case cases[] = {
        {"a separator that is none",
         [&] { return m_view->Export(old.c_str(), static_cast<SEPARATOR>(7)); }, 4814,
         old + ": The separator option is not one of"},
        {"a folder that is not there",
         [&] { return m_view->Export(newFile.c_str(), SEPARATOR_COMMA); }, 11219,
         "\"" + newFile + "\" cannot be written: "},
        {"a file that is not there", [&] { return m_view->Import(none.c_str(), SEPARATOR_COMMA); },
         11244, "The file " + none + " cannot be read: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The messages are cleared so each case sees only the box it raised.
        ui_test::ResetMessages();
        EXPECT_FALSE(c.act());
        ASSERT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{c.id});
        const std::string told = ui_test::Messages().GetTexts()[0].str();
        EXPECT_TRUE(told.starts_with(c.head)) << told;
        // The shown text also carries a "Message Number" line with the same id as the box.
        EXPECT_NE(told.find("\nMessage Number: " + std::to_string(c.id) + "\n"), std::string::npos)
            << told;
    }
    // After all the cases the old file still holds its bytes: the failed export with a bad
    // separator did not touch it.
    EXPECT_EQ(m_folder.ReadFile("old.cbl"), "old bytes");
    EXPECT_EQ(cable->sGetName(), "Cable1");
}

// The correction file is read only from a regular file: a FIFO nobody
// writes or a device is refused at once, naming it once, and the device
// stays.
TEST_F(DeviceViewTest, ImportReadsOnlyARegularFile)
{
    const std::unique_ptr<CDevice> cable = Cable();
    Show(*cable);
    const Rows rows = GridRows(*m_view);
    // This supplies a FIFO and a device entry inside the test folder.
    const NonRegularFiles special(m_folder.Path());
    for (const char* kind : {"FIFO", "zero"})
    {
        SCOPED_TRACE(kind);
        ui_test::ResetMessages();
        const std::string& path = special.Path(kind);
        bool imported = true;
        // bWaitedOnAPipe returning false means the import returned without blocking on the FIFO.
        EXPECT_FALSE(
            special.bWaitedOnAPipe([&] { imported = m_view->Import(path, SEPARATOR_COMMA); }))
            << "the import waited on the pipe";
        EXPECT_FALSE(imported);
        EXPECT_EQ(cable->sGetName(), "Cable1");
        EXPECT_EQ(GridRows(*m_view), rows);
        ASSERT_EQ(ui_test::Messages().GetTexts().size(), 1u);
        const std::string told = ui_test::Messages().GetTexts()[0].str();
        EXPECT_NE(told.find("\"" + path + "\" is not a file."), std::string::npos) << told;
        // Named once.
        EXPECT_EQ(told.find(path), told.rfind(path)) << told;
    }
}

TEST_F(DeviceViewTest, ButtonsOpenTheirFileDialogs)
{
    const std::unique_ptr<CDevice> cable = Cable();
    Show(*cable);
    // The button's export uses the separator from the application options, so the chosen file
    // holds semicolons.
    m_app.m_options.m_eSeparator = SEPARATOR_SEMICOLON;
    // ChooseInDialog clicks the button and answers the file dialog with the given path, recording
    // its title and filters.
    ChooseInDialog([this] { Control<QPushButton>(CDeviceView::IDC_EXPORT)->click(); },
                   Path("chosen.cbl"));
    EXPECT_EQ(m_dialogTitle, "Export Correction Factors");
    EXPECT_EQ(m_dialogFilters, QStringList{"Cable Files (*.cbl)"});
    EXPECT_NE(m_folder.ReadFile("chosen.cbl").find("30.000000;1.500000"), std::string::npos);

    // As a transducer the device gets the antenna and text filters, while a cable gets the cable
    // filter.
    cable->SetType(CDevice::TYPE_TRANSDUCER);
    ChooseInDialog([this] { Control<QPushButton>(CDeviceView::IDC_IMPORT)->click(); },
                   Path("chosen.cbl"));
    EXPECT_EQ(m_dialogTitle, "Import Correction Factors");
    EXPECT_EQ(m_dialogFilters, (QStringList{"Antenna Files (*.ant)", "Text Files (*.txt)"}));
    // Importing the semicolon file back gives the same two rows as before.
    EXPECT_EQ(GridRows(*m_view), (Rows{{"30", "1.5"}, {"1000", "6.2"}}));
}

TEST(CorrectionFileTest, NotesLinesEndInCrLfAndReadBackJoined)
{
    CCorrectionFile file;
    // The notes mix LF and CRLF line ends. Each is written as its own CRLF line, and the lines
    // read back joined with nothing between them.
    file.m_sNotes = "first\nsecond\r\nthird";
    file.m_points = {{0.0, 3.0f}, {5.0, 1.0f}};
    std::string bytes;
    // The output is tab-separated, yet the comma option on reading still parses it.
    ASSERT_TRUE(file.bWrite(SEPARATOR_TAB, bytes));
    EXPECT_EQ(bytes.rfind("[DESCRIPTION]\r\nfirst\r\nsecond\r\nthird\r\n[HEADER]\r\n", 0), 0u);
    EXPECT_NE(bytes.find("[DATA]\r\n5.000000\t1.000000\r\n"), std::string::npos)
        << "a 0-Hz row is not exported";
    std::istringstream in(bytes);
    CCorrectionFile read;
    CString error;
    ASSERT_TRUE(read.bRead(in, SEPARATOR_COMMA, error));
    EXPECT_EQ(read.m_sNotes, "firstsecondthird");
    ASSERT_EQ(read.m_points.size(), 1u);
    EXPECT_EQ(read.m_points[0].dFreq, 5.0);

    // The explicit length of 14 keeps the NUL byte and the CRLF after it in the stream.
    std::istringstream bad(std::string("[DATA]\r\n1,2\0\r\n", 14));
    read.m_sNotes = "kept";
    EXPECT_FALSE(read.bRead(bad, SEPARATOR_COMMA, error));
    EXPECT_FALSE(error.IsEmpty());
    // A failed read leaves the notes field as it was.
    EXPECT_EQ(read.m_sNotes, "kept");
}

// A correction cell that holds no number, or a frequency or correction no
// device has, is refused through the error box when the view is left; the
// device keeps its table.
TEST_F(DeviceViewTest, CorrectionCellsOutsideTheirRangeAreRefused)
{
    struct Case
    {
        unsigned long col;
        const char* text;
        std::string shown; // the beginning of the box's text
    };
    // Column 1 is the frequency and column 2 the amplitude. Out-of-range values give 11101, while
    // text that is not a number gives 4819.
    const Case cases[] = {
        {1, "-1", "Error: 11101 - Frequency must be from 0 to"},
        {1, "1e300", "Error: 11101 - Frequency must be from 0 to"},
        {2, "1e300", "Error: 11101 - Amplitude must be from -200 to 200"},
        {2, "nan", "Error: 4819 - Amplitude must be a number"},
        {1, "abc", "Error: 4819 - Frequency must be a number"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.col) + " " + c.text);
        ui_test::ResetMessages();
        const std::unique_ptr<CDevice> cable = Cable();
        Show(*cable);
        // Row 2 is the second point, 1000 MHz.
        m_view->GetGrid().Grid().SetValue(2, c.col, c.text);
        ui_test::Messages().AnswerErrorDialog(true);
        EXPECT_FALSE(m_view->bUpdateObject());
        ASSERT_EQ(ui_test::Messages().GetTexts().size(), 1u);
        EXPECT_EQ(ui_test::Messages().GetTexts()[0].str().substr(0, c.shown.size()), c.shown);
        std::vector<CFreqAmp> points;
        cable->pGetAmpCorrection()->GetCorrections(points);
        // The table is unchanged: two points, the second still 1000e6 Hz, and the unit still MHz.
        ASSERT_EQ(points.size(), 2u);
        EXPECT_DOUBLE_EQ(points[1].dGetFreq(), 1000.0e6);
        EXPECT_EQ(cable->eGetFreqUnits(), FREQ_MHZ);
    }
}
