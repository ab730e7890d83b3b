// The limit line view: showing a line, storing it through the error box,
// unit changes of its grid, and the ".lim" file through Export and Import.

#include "vistal/ui/setup/LimitLineView.h"

#include "ViewFixture.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "testsupport/NonRegularFiles.h"
#include "toolwell/FreqBuckets.h"
#include "vistal/ui/setup/LimitGridCtrl.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
using Rows = std::vector<std::vector<std::string>>;

// Builds the line most cases start from: log frequency and linear amplitude interpolation, MHz and
// dBuV, a margin of -6 and two segments that meet at 30 MHz (50 falling to 40 dBuV up to 30 MHz,
// then flat at 40 dBuV to 230 MHz). The empty default short name lets a test see how the view
// fills it.
std::unique_ptr<CLimitLine> Line(const char* name, const char* shortName = "")
{
    auto line = std::make_unique<CLimitLine>(name, shortName, INTERPOLATION_LOG,
                                             INTERPOLATION_LINEAR, FREQ_MHZ, AMP_DBUV, 0);
    line->SetMargin(-6);
    line->SetNotes("notes");
    line->Insert(CSegment(0.0, 50.0f, 30.0, 40.0f));
    line->Insert(CSegment(30.0, 40.0f, 230.0, 40.0f));
    return line;
}

// Flattens the segments into one row each of start frequency, start amplitude, stop frequency and
// stop amplitude, so two lines compare with one EXPECT_EQ and a value is picked as
// [segment][column].
std::vector<std::vector<double>> Segments(const CLimitLine& line)
{
    std::vector<CSegment> segments;
    line.GetSegmentData(segments);
    std::vector<std::vector<double>> out;
    for (const CSegment& s : segments)
        out.push_back({s.dGetStartFreq(), s.fGetStartAmp(), s.dGetStopFreq(), s.fGetStopAmp()});
    return out;
}

class LimitLineViewTest : public ViewFixture
{
protected:
    // Each call builds a fresh view, so a loop that calls it per case starts from the line's
    // stored values, not from the previous case's edits.
    void Show(CLimitLine& line)
    {
        m_view = std::make_unique<CLimitLineView>();
        m_view->DisplayObject(&line);
    }
    template <class W> W* Control(int nId) { return ui_test::pFindControl<W>(m_view.get(), nId); }
    QString Text(int nId) { return Control<QLineEdit>(nId)->text(); }
    // Selects the entry whose item data equals the unit constant; findData gives -1 when no entry
    // holds it, which leaves the combo with no selection.
    void Pick(int nCombo, int nUnit)
    {
        auto* combo = Control<QComboBox>(nCombo);
        combo->setCurrentIndex(combo->findData(nUnit));
    }
    // Reads the grid from row 2 down to the last row, columns 1 to 4, either as stored values or
    // as the text displayed. The displayed text carries the locale's grouping and three decimals,
    // so under the fixture's en-US 30000 shows as "30,000.000". The last row read is the grid's
    // empty row for a new segment, hence the blank row at the end of each expectation.
    Rows Cells(bool bShown)
    {
        const CGridModel& grid = m_view->GetGrid().Grid();
        Rows rows;
        for (unsigned long r = 2; r <= grid.GetRowCount(); ++r)
        {
            rows.emplace_back();
            for (unsigned long c = 1; c <= 4; ++c)
                rows.back().push_back(
                    (bShown ? grid.GetShownText(r, c) : grid.GetValue(r, c)).toStdString());
        }
        return rows;
    }

    std::unique_ptr<CLimitLineView> m_view;
};
} // namespace

TEST_F(LimitLineViewTest, ShowsTheLineWithItsNameWhenItHasNoShortName)
{
    const std::unique_ptr<CLimitLine> line = Line("Class B");
    Show(*line);
    // With no short name the name field falls back to the line's name, and storing then writes
    // that name back as the short name.
    EXPECT_EQ(Text(CLimitLineView::IDC_NAME_ON_GRAPH), "Class B");
    EXPECT_EQ(Control<QComboBox>(CLimitLineView::IDC_FREQ_UNITS)->currentText(), "MHz");
    EXPECT_EQ(Control<QComboBox>(CLimitLineView::IDC_AMP_UNITS)->currentText(), "dBuV");
    EXPECT_EQ(Text(CLimitLineView::IDC_MARGIN), "-6");
    EXPECT_EQ(Cells(false),
              (Rows{{"0", "50", "30", "40"}, {"30", "40", "230", "40"}, {"", "", "", ""}}));
    ASSERT_TRUE(m_view->bUpdateObject());
    EXPECT_EQ(line->sGetShortName(), "Class B");
    // Storing must leave both interpolation scales as the line had them.
    EXPECT_EQ(line->eGetFreqScale(), INTERPOLATION_LOG);
    EXPECT_EQ(line->eGetAmpScale(), INTERPOLATION_LINEAR);
}

TEST_F(LimitLineViewTest, StoreRefusalsGoThroughTheErrorBox)
{
    struct Case
    {
        const char* name;
        int control;
        const char* text;
        bool answerOk;
        bool result;
        std::vector<CString> shown;
    };
    // An OK answer to the error box keeps the refused text and fails the store; Cancel (shown as
    // Undo Edit) puts back the stored text "B" and lets the store succeed. In every case the
    // line's short name stays "B".
    const Case cases[] = {
        {"empty name, OK",
         CLimitLineView::IDC_NAME_ON_GRAPH,
         "",
         true,
         false,
         {"Error: 4817 - Name on graph is a required entry"}},
        {"empty name, Cancel (Undo Edit)",
         CLimitLineView::IDC_NAME_ON_GRAPH,
         "",
         false,
         true,
         {"Error: 4817 - Name on graph is a required entry"}},
        {"margin no number",
         CLimitLineView::IDC_MARGIN,
         "x",
         true,
         false,
         {"Default Margin must be a number"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ui_test::ResetMessages();
        const std::unique_ptr<CLimitLine> line = Line("Class B", "B");
        Show(*line);
        Control<QLineEdit>(c.control)->setText(c.text);
        // The answer is queued before the store because the error box comes up during
        // bUpdateObject.
        ui_test::Messages().AnswerErrorDialog(c.answerOk);
        EXPECT_EQ(m_view->bUpdateObject(), c.result);
        EXPECT_EQ(ui_test::Messages().GetTexts(), c.shown);
        EXPECT_EQ(Text(c.control).toStdString(), c.answerOk ? c.text : "B");
        EXPECT_EQ(line->sGetShortName(), "B");
        // The update flag is checked on every path, refused stores included.
        EXPECT_FALSE(m_view->bUpdateInProgress());
    }
}

TEST_F(LimitLineViewTest, UnitChangesConvertTheGrid)
{
    const std::unique_ptr<CLimitLine> line = Line("Class B");
    Show(*line);
    // Pick only changes the selection; the handler is then called directly to run the conversion.
    // MHz to kHz multiplies each frequency by 1000, so 30 becomes 30000 and 230 becomes 230000,
    // while the amplitudes keep their values.
    Pick(CLimitLineView::IDC_FREQ_UNITS, FREQ_KHZ);
    m_view->OnSelectFreqUnits();
    EXPECT_EQ(
        Cells(false),
        (Rows{{"0", "50", "30000", "40"}, {"30000", "40", "230000", "40"}, {"", "", "", ""}}));
    // After dBuV to uV the expected amplitudes are 316.228 where the line had 50 and 100.000 where
    // it had 40; the frequencies keep the kHz values of the previous step.
    Pick(CLimitLineView::IDC_AMP_UNITS, AMP_UV);
    m_view->OnSelectAmpUnits();
    EXPECT_EQ(Cells(true), (Rows{{"0.000", "316.228", "30,000.000", "100.000"},
                                 {"30,000.000", "100.000", "230,000.000", "100.000"},
                                 {"", "", "", ""}}));
    ASSERT_TRUE(m_view->bUpdateObject());
    EXPECT_EQ(line->eGetFreqUnits(), FREQ_KHZ);
    EXPECT_EQ(line->eGetAmpUnits(), AMP_UV);
    // Segment 1, column 2 is the second segment's stop frequency: 230 MHz stored as 230000 once
    // the line is in kHz.
    EXPECT_EQ(Segments(*line)[1][2], 230000.0);
}

TEST_F(LimitLineViewTest, ImportTakesAUniqueNameAndIsSavedAtOnce)
{
    // The lines are released because the library's folder receives them as raw pointers; shown is
    // still used afterwards to check the import.
    CLimitLine* shown = Line("Class A").release();
    SaveLibrary({shown, Line("Class B").release()});
    Show(*shown);
    struct Case
    {
        const char* file;
        const char* name;
    };
    // The first file names an existing line, so the import takes "Copy of Class B". The second
    // names exactly that, which is already the shown line's own name, so the name does not change
    // again. The third has no name entry and a comma delimiter, so only the segments change and
    // the name stays.
    const Case cases[] = {
        {"[HEADER]\r\nLimit Line Name=Class B\r\n[DATA]\r\n1\t2\t3\t4\r\n", "Copy of Class B"},
        {"[HEADER]\r\nLimit Line Name=Copy of Class B\r\n[DATA]\r\n5\t6\t7\t8\r\n",
         "Copy of Class B"},
        {"[HEADER]\r\nDelimiter=COMMA\r\n[DATA]\r\n9,10,11,12\r\n", "Copy of Class B"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        m_folder.WriteFile("in.lim", c.file);
        ASSERT_TRUE(m_view->Import(Path("in.lim")));
        EXPECT_EQ(shown->sGetName(), c.name);
        CLimitLine stored;
        // Restoring by OID from the database file shows that the import was saved at once, not
        // only applied to the object in memory.
        m_file.Restore(stored, shown->GetOID());
        EXPECT_EQ(stored.sGetName(), c.name);
        EXPECT_EQ(Segments(stored), Segments(*shown));
        // The name field shows the short name when there is one and the name otherwise, as in the
        // first test.
        EXPECT_EQ(Text(CLimitLineView::IDC_NAME_ON_GRAPH).toStdString(),
                  shown->sGetShortName().IsEmpty() ? c.name : shown->sGetShortName().str());
    }
    // A clash of names is resolved by renaming, with no message box at all.
    EXPECT_TRUE(ui_test::Messages().GetShown().empty());
}

// Import reads only a regular file: a folder, a FIFO nobody writes, a socket
// or a device is refused at once, naming it, and the line stays as it was.
// Another program added a line of the imported name after this program read
// the library: the import takes it first, so the name is made unique among
// the lines as stored, not among those this program read.
TEST_F(LimitLineViewTest, ImportTakesTheOtherProgramsLinesFirst)
{
    CLimitLine* shown = Line("Class A").release();
    SaveLibrary({shown});
    Show(*shown);
    {
        // A second connection to the same database file plays the other program: it restores the
        // root from disk and adds Class B under "Items", while the view's own library still holds
        // only Class A.
        CDB other;
        other.Open(m_file.m_path);
        CMeasurementResources root;
        root.SetInMemory(false);
        root.SetOID(other.GetRootOID());
        root.Restore(&other, false, true);
        CTreeNode* items = root.CTreeNode::pGetNodeFromPath("Items", 0, 0);
        ASSERT_TRUE(items);
        items->AddSubNode(Line("Class B").release());
        other.Close();
    }
    m_folder.WriteFile("in.lim", "[HEADER]\r\nLimit Line Name=Class B\r\n[DATA]\r\n1\t2\t3\t4\r\n");
    ASSERT_TRUE(m_view->Import(Path("in.lim")));
    EXPECT_EQ(shown->sGetName(), "Copy of Class B");
    CLimitLine stored;
    m_file.Restore(stored, shown->GetOID());
    EXPECT_EQ(stored.sGetName(), "Copy of Class B");
}

TEST_F(LimitLineViewTest, ImportReadsOnlyARegularFile)
{
    CLimitLine* shown = Line("Class A").release();
    SaveLibrary({shown});
    Show(*shown);
    const auto segments = Segments(*shown);
    const NonRegularFiles special(m_folder.Path());
    for (const NonRegularFiles::Entry& entry : special.Entries())
    {
        SCOPED_TRACE(entry.what);
        ui_test::ResetMessages();
        // Starts true, so the EXPECT_FALSE below passes only if Import ran and returned false.
        bool imported = true;
        // bWaitedOnAPipe runs the import and reports whether it blocked on a FIFO; the lambda
        // captures by reference so its result is seen here.
        EXPECT_FALSE(special.bWaitedOnAPipe([&] { imported = m_view->Import(entry.path); }))
            << "the import waited on the pipe";
        EXPECT_FALSE(imported);
        EXPECT_EQ(shown->sGetName(), "Class A");
        EXPECT_EQ(Segments(*shown), segments);
        // Exactly one message per entry, and its text must quote the path and say it is not a
        // file.
        ASSERT_EQ(ui_test::Messages().GetTexts().size(), 1u);
        EXPECT_NE(ui_test::Messages().GetTexts()[0].Find(
                      ("\"" + entry.path + "\" is not a file.").c_str()),
                  -1)
            << ui_test::Messages().GetTexts()[0].str();
    }
}

TEST_F(LimitLineViewTest, ExportWritesOnlyAStoredLine)
{
    const std::unique_ptr<CLimitLine> line = Line("Class B", "B");
    Show(*line);
    m_folder.WriteFile("old.lim", "old bytes");
    // With an empty name and OK to the error box, Export fails before writing anything, so the
    // existing file keeps its bytes.
    Control<QLineEdit>(CLimitLineView::IDC_NAME_ON_GRAPH)->setText("");
    ui_test::Messages().AnswerErrorDialog(true);
    EXPECT_FALSE(m_view->Export(Path("old.lim"), SEPARATOR_COMMA));
    EXPECT_EQ(m_folder.ReadFile("old.lim"), "old bytes");

    Control<QLineEdit>(CLimitLineView::IDC_NAME_ON_GRAPH)->setText("Short");
    // The separator comes from the application options, not from the button; the expected row uses
    // semicolons and six decimals.
    m_app.m_options.m_eSeparator = SEPARATOR_SEMICOLON;
    ChooseInDialog([this] { Control<QPushButton>(CLimitLineView::IDC_EXPORT)->click(); },
                   Path("new.lim"));
    EXPECT_EQ(m_dialogTitle, "Export Limit Line");
    EXPECT_EQ(m_dialogFilters, QStringList{"Limit Line Files (*.lim)"});
    // Exporting stores the view first, so the edited short name reaches the line, while the file's
    // "Limit Line Name" is the line's name, not its short name.
    EXPECT_EQ(line->sGetShortName(), "Short");
    const std::string written = m_folder.ReadFile("new.lim");
    EXPECT_NE(written.find("Limit Line Name=Class B\r\n"), std::string::npos);
    EXPECT_NE(written.find("30.000000;40.000000;230.000000;40.000000\r\n"), std::string::npos);

    // Importing the file just written goes through the Import button's dialog; the name it holds
    // is the line's own, so it stays "Class B".
    ChooseInDialog([this] { Control<QPushButton>(CLimitLineView::IDC_IMPORT)->click(); },
                   Path("new.lim"));
    EXPECT_EQ(m_dialogTitle, "Import Limit Line");
    EXPECT_EQ(line->sGetName(), "Class B");
}

// The grid is checked when the view is left: a cell that holds no number or
// one beyond what a receiver measures (a negative frequency, 1e300 dBuV) is
// refused through the error box naming the cell, and the line keeps its
// segments.
TEST_F(LimitLineViewTest, CellsOutsideTheirRangeAreRefusedWhenLeft)
{
    struct Case
    {
        unsigned long col;
        const char* text;
        std::string shown; // the beginning of the box's text
    };
    // Error 11101 reports a value out of range and 4819 one that is not a number: nan and inf
    // count as not a number, while 1e300 parses but lies beyond the bounds. Only the text's
    // beginning is compared because the rest of the amplitude bound is not fixed here.
    const Case cases[] = {
        {1, "-1", "Error: 11101 - Start Frequency must be from 0 to 1E+06"},
        {2, "1e300", "Error: 11101 - Start Amplitude must be from -9"},
        {3, "1e300", "Error: 11101 - Stop Frequency must be from 0 to 1E+06"},
        {4, "-1e300", "Error: 11101 - Stop Amplitude must be from -9"},
        {3, "nan", "Error: 4819 - Stop Frequency must be a number"},
        {4, "inf", "Error: 4819 - Stop Amplitude must be a number"},
        {1, "abc", "Error: 4819 - Start Frequency must be a number"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.col) + " " + c.text);
        ui_test::ResetMessages();
        const std::unique_ptr<CLimitLine> line = Line("Class B", "B");
        const auto before = Segments(*line);
        Show(*line);
        // Row 3 is the second segment, since row 2 holds the first; columns 1 to 4 are start
        // frequency, start amplitude, stop frequency and stop amplitude.
        m_view->GetGrid().Grid().SetValue(3, c.col, c.text);
        ui_test::Messages().AnswerErrorDialog(true);
        EXPECT_FALSE(m_view->bUpdateObject());
        ASSERT_EQ(ui_test::Messages().GetTexts().size(), 1u);
        EXPECT_EQ(ui_test::Messages().GetTexts()[0].str().substr(0, c.shown.size()), c.shown);
        // The refused store leaves both segments as they were.
        EXPECT_EQ(Segments(*line), before);
    }
}
