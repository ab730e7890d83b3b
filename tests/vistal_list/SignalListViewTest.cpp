/*
 * Tests the signal list view and its numeric cell editor. Each fixture test builds a fresh default
 * session, makes it the fake application's session, adds the limit line "Class B" and a 900 by 300
 * view. The tests add signals to the session's list, set columns, units or sort order on the
 * view's own settings, and only then attach the test or re-apply the settings. They then read the
 * grid through 1-based rows and columns. Tests that loop over cases call SetUp and TearDown
 * themselves, so each case gets a clean session and view.
 */
#include "vistal/ui/signallist/SignalListView.h"

#include "vistal/ui/common/NumericEditGX.h"

#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "support/LimitLine.h"
#include "support/ListSettings.h"
#include "support/Segment.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "units/NoValueMarks.h"
#include "units/Units.h"
#include "vistal/DefaultTrees.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string str(const QString& s)
{
    return s.toStdString();
}

// The default test installed as the application's, with the limit line
// "Class B" (flat 40 dBuV over 30 to 1000 MHz), and the list view on it.
class SignalListViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        // The old view goes first and the application's session is cleared before the session is
        // replaced, so SetUp can be called again inside a test; nothing is left holding the
        // session about to be destroyed.
        m_pView.reset();
        m_app.m_pSession = nullptr;
        // English number formatting, so shown texts such as "0.150" and "57.0" do not depend on
        // the machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_pSession.reset(pCreateDefaultTestSetup());
        m_app.m_pSession = m_pSession.get();
        auto* line = new CLimitLine("Class B", "B", INTERPOLATION_LINEAR, INTERPOLATION_LOG,
                                    FREQ_MHZ, AMP_DBUV, 0);
        // One flat segment: 40 dBuV from 30 to 1000 MHz.
        line->Insert(CSegment(30.0, 40.0f, 1000.0, 40.0f));
        m_pSession->Insert(line);
        m_pView = std::make_unique<CSignalListView>();
        m_pView->resize(900, 300);
    }

    void TearDown() override
    {
        // The view is dropped before the session it shows. Running TearDown again on pointers
        // already reset only resets them, so the fixture's own TearDown may follow a manual one.
        m_pView.reset();
        m_app.m_pSession = nullptr;
        m_pSession.reset();
        QLocale::setDefault(QLocale::c());
    }

    // Gives a writable reference to the view's own settings, which the tests change in place and
    // then re-apply through AttachTest or SetSettings.
    CListSettings& Settings() { return const_cast<CListSettings&>(*m_pView->pGetSettings()); }

    // The peak is given in dBm. The pointer Insert returns is the handle the tests later pass to
    // GetRowForSignal and RemoveSignal.
    CSignal* Add(double hz, float peakDbm, bool ambient = false, const char* trace = "")
    {
        auto* signal = new CSignal(hz, peakDbm);
        signal->SetAmbient(ambient);
        signal->SetTraceName(trace);
        return m_pSession->pGetSignalList()->Insert(signal, nullptr);
    }

    // A user column reading the limit line with that detector.
    void AddLimitColumn(COLUMN_NAMES column, const char* header, const char* line,
                        DETECTOR detector)
    {
        CListUserData* data = Settings().pGetUserData(column);
        data->SetHeaderName(header);
        data->SetLimitLine(line);
        data->SetDetector(detector);
        // Position 99 is past the last column. The header checks in the tests find these columns
        // appended last, in the order they were added.
        Settings().InsertColumnNameAt(99, column);
    }

    // GetValue, GetShownText and GetHeader count rows and columns from 1. index and headerData
    // count from 0.
    CGridModel& Grid() { return m_pView->Grid(); }
    std::string Shown(unsigned long row, unsigned long col)
    {
        return str(Grid().GetShownText(row, col));
    }
    std::string Value(unsigned long row, unsigned long col)
    {
        return str(Grid().GetValue(row, col));
    }
    std::vector<std::string> Headers()
    {
        std::vector<std::string> headers;
        // Headers run from column 1 to GetColCount inclusive, matching the 1-based grid.
        for (unsigned long c = 1; c <= Grid().GetColCount(); ++c)
            headers.push_back(str(Grid().GetHeader(c)));
        return headers;
    }

    CFakeApplication m_app;
    std::unique_ptr<CSession> m_pSession;
    std::unique_ptr<CSignalListView> m_pView;
};

TEST_F(SignalListViewTest, DefaultSettingsShowTheDefaultColumnsInMegahertzAndDbuv)
{
    Add(150000.0, -50.0f);
    m_pView->AttachTest(m_pSession.get());

    EXPECT_EQ(Headers(), (std::vector<std::string>{"Frequency \rMHz", "Peak \rdBuV", "QP \rdBuV",
                                                   "Avg \rdBuV", "Trace Name", "Comment"}));
    // The display role gives the same header with "\n" where GetHeader has "\r".
    EXPECT_EQ(str(Grid().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString()),
              "Frequency \nMHz");
    ASSERT_EQ(Grid().GetRowCount(), 1u);
    EXPECT_EQ(Value(1, 1), "0.15");
    EXPECT_EQ(Shown(1, 1), "0.150");
    // The stored frequency is "0.15" while the shown one keeps three decimals, "0.150".
    EXPECT_EQ(Shown(1, 2), "57.0"); // -50 dBm is 56.99 dBuV
    EXPECT_EQ(Shown(1, 3), "");     // no quasi-peak
    // m_bNoChange is on by default; the NoChange test relies on this.
    EXPECT_TRUE(Settings().m_bNoChange);
    EXPECT_EQ(m_pView->GetRowForSignal(nullptr), CSignalListView::NO_ROW);
    EXPECT_EQ(CSignalListView::NO_ROW, ~0ul);
}

TEST_F(SignalListViewTest, DecimalsFollowTheAmplitudeUnit)
{
    struct Case
    {
        int ampUnit;
        int ampDecimals; // peak and limit columns
    };
    // Unit 48 gives three decimals in the peak and limit columns, dBuV gives one. The A - B and
    // correction columns keep one decimal in both cases.
    const Case cases[] = {{48, 3}, {AMP_DBUV, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ampUnit);
        SetUp();
        CSignal* signal = Add(100e6, -50.0f);
        signal->SetABAmp(3.75f);
        signal->SetCableCorrection(1.25f);
        Settings().m_nAmpUnit = c.ampUnit;
        // Avg is removed before QP so that index 2 still names QP after the first removal.
        Settings().RemoveColumnNameAt(3); // Avg
        Settings().RemoveColumnNameAt(2); // QP
        Settings().InsertColumnNameAt(2, COL_A_MINUS_B);
        Settings().InsertColumnNameAt(3, COL_CORRECTION);
        AddLimitColumn(COL_USER_FIRST, "Limit", "Class B", DETECTOR_NONE);
        m_pView->AttachTest(m_pSession.get());
        // Frequency, Peak, A - B, Correction, Trace Name, Comment, Limit.
        auto decimals = [&](unsigned long col)
        {
            const std::string shown = Shown(1, col);
            const auto dot = shown.find('.');
            return dot == std::string::npos ? 0 : static_cast<int>(shown.size() - dot - 1);
        };
        EXPECT_EQ(decimals(2), c.ampDecimals);
        EXPECT_EQ(decimals(7), c.ampDecimals);
        EXPECT_EQ(decimals(3), 1);
        EXPECT_EQ(decimals(4), 1);
        // A - B was set to 3.75 and is shown rounded to one decimal.
        EXPECT_EQ(Shown(1, 3), "3.8");
        TearDown();
    }
}

TEST_F(SignalListViewTest, LimitColumnsShowMarginsOrTheLimit)
{
    auto* gone =
        new CLimitLine("Gone", "G", INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_MHZ, AMP_DBUV, 0);
    gone->Insert(CSegment(30.0, 40.0f, 1000.0, 40.0f));
    // "Gone" is inserted and deleted at once, so the "Deleted" column names a line the session no
    // longer has.
    ASSERT_TRUE(m_pSession->bDelete(m_pSession->Insert(gone)));
    AddLimitColumn(COL_USER_FIRST, "Margin", "Class B", DETECTOR_PEAK);
    AddLimitColumn(static_cast<COLUMN_NAMES>(COL_USER_FIRST + 1), "Limit", "Class B",
                   DETECTOR_NONE);
    AddLimitColumn(static_cast<COLUMN_NAMES>(COL_USER_FIRST + 2), "Deleted", "Gone", DETECTOR_PEAK);
    // Row 2's peak is 6.5 dB above the 40 dBuV limit, so its margin reads 6.5; margin is peak
    // minus limit.
    const float limitDbm = UnitsConvertAmp(40.0f, AMP_DBUV, AMP_DBM);
    // Rows in frequency order: below the line's range, on it, on it
    // without a peak.
    Add(10e6, -50.0f);
    Add(100e6, limitDbm + 6.5f);
    Add(200e6, NOVAL);
    m_pView->AttachTest(m_pSession.get());

    const std::vector<std::string> headers = Headers();
    EXPECT_EQ(headers[6], "Margin\rdB");
    EXPECT_EQ(headers[7], "Limit\rdBuV");
    EXPECT_EQ(headers[8], "Deleted\rdB");
    struct Case
    {
        unsigned long row;
        unsigned long col;
        const char* value;
        const char* shown;
    };
    // Columns 7, 8 and 9 are Margin, Limit and Deleted. At 10 MHz, below the line's 30 MHz start,
    // both Class B cells are empty. With no peak at 200 MHz, only the margin is empty. The deleted
    // line reads "0" in every row.
    const Case cases[] = {
        {1, 7, "", ""},       {1, 8, "", ""},       {1, 9, "0", "0.0"},
        {2, 7, "6.5", "6.5"}, {2, 8, "40", "40.0"}, {2, 9, "0", "0.0"},
        {3, 7, "", ""},       {3, 8, "40", "40.0"}, {3, 9, "0", "0.0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        if (*c.value)
        {
            EXPECT_NEAR(Grid().GetValue(c.row, c.col).toDouble(), std::stod(c.value), 1e-4);
        }
        else
        {
            EXPECT_EQ(Value(c.row, c.col), "");
        }
        if (c.col == 9)
        {
            EXPECT_EQ(Value(c.row, c.col), "0");
        }
        EXPECT_EQ(Shown(c.row, c.col), c.shown);
    }

    // The line deleted afterwards: its columns are computed again.
    ASSERT_TRUE(m_pSession->bDelete(m_pSession->pGetLimitLine("Class B")));
    // After the line is deleted, UpdateLimits recomputes its columns, and they then read "0" like
    // the Deleted column.
    m_pView->UpdateLimits("Class B");
    for (unsigned long row = 1; row <= 3; ++row)
    {
        EXPECT_EQ(Value(row, 7), "0");
        EXPECT_EQ(Value(row, 8), "0");
    }
}

TEST_F(SignalListViewTest, NoChangeKeepsTheShownSignalsClearedAsksTheListAndSorts)
{
    CSignal* low = Add(100e6, -70.0f);
    CSignal* high = Add(200e6, -40.0f);
    m_pView->AttachTest(m_pSession.get());
    CSignal* later = nullptr;
    {
        // A signal the view is not told about.
        CSignalListView::IgnoreNotifications ignore(*m_pView);
        // The IgnoreNotifications guard lasts only for this block, so the list holds a signal the
        // view was never told about.
        later = Add(300e6, -55.0f);
    }

    // Re-applying the settings with m_bNoChange still on keeps only the two signals already shown,
    // not the later one.
    m_pView->SetSettings(m_pView->pGetSettings());
    // Which signals are shown; their order is not a sort the settings name
    // (the list hands them over as a set).
    std::vector<CSignal*> shown = m_pView->GetShownSignals();
    std::vector<CSignal*> expected = {low, high};
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(Grid().GetRowCount(), 2u);

    // With m_bNoChange off, the view asks the list again and sorts by peak, high to low: -40, -55,
    // then -70 dBm fill rows 1 to 3.
    Settings().m_bNoChange = false;
    Settings().SetSortOrder(COL_PEAK, COLSORT_DESCENDING);
    m_pView->SetSettings(m_pView->pGetSettings());
    ASSERT_EQ(Grid().GetRowCount(), 3u);
    EXPECT_EQ(m_pView->GetRowForSignal(high), 1u);
    EXPECT_EQ(m_pView->GetRowForSignal(later), 2u);
    EXPECT_EQ(m_pView->GetRowForSignal(low), 3u);

    // Removing row 2 moves the signal below it up: low goes from row 3 to row 2.
    m_pView->RemoveSignal(later);
    EXPECT_EQ(m_pView->GetRowForSignal(later), CSignalListView::NO_ROW);
    EXPECT_EQ(m_pView->GetRowForSignal(low), 2u);
}

TEST_F(SignalListViewTest, UnitChangesReexpressHeadersAndCells)
{
    AddLimitColumn(COL_USER_FIRST, "Limit", "Class B", DETECTOR_NONE);
    AddLimitColumn(static_cast<COLUMN_NAMES>(COL_USER_FIRST + 1), "Margin", "Class B",
                   DETECTOR_PEAK);
    Add(150e6, -50.0f);
    m_pView->AttachTest(m_pSession.get());

    // The same unit again changes nothing, not even a cell written since.
    Grid().SetValue(1, 2, "kept");
    m_pView->SetAmpUnit(AMP_DBUV);
    m_pView->SetFreqUnit(FREQ_MHZ);
    EXPECT_EQ(Value(1, 2), "kept");
    EXPECT_EQ(Value(1, 1), "150");

    m_pView->SetAmpUnit(AMP_DBM);
    // 150 MHz becomes 150000 kHz. The limit of 40 dBuV is about -67.0 dBm, by the same roughly 107
    // dB offset that makes -50 dBm about 57.0 dBuV.
    m_pView->SetFreqUnit(FREQ_KHZ);
    EXPECT_EQ(Headers(),
              (std::vector<std::string>{"Frequency \rKHz", "Peak \rdBm", "QP \rdBm", "Avg \rdBm",
                                        "Trace Name", "Comment", "Limit\rdBm", "Margin\rdB"}));
    EXPECT_EQ(Value(1, 1), "150000");
    EXPECT_NEAR(Grid().GetValue(1, 2).toDouble(), -50.0, 1e-4);
    EXPECT_EQ(Shown(1, 7), "-67.0");
}

TEST_F(SignalListViewTest, AmbientRowsAndTraceNameCellsTakeTheirColours)
{
    // The trace colour 0x00AA00 passed here is expected back as QColor(0, 0xAA, 0) in its trace
    // name cells.
    m_pSession->Insert(new CCompositeTrace("Scan", 0x00AA00, TRACETYPE_MEASURED, 0, 0));
    Add(100e6, -50.0f, true, "Scan");
    Add(200e6, -50.0f, false, "Scan");
    Add(300e6, -50.0f, true, "Nowhere");
    m_pView->AttachTest(m_pSession.get());

    const QColor ambient(0, 0, 255);
    const QColor trace(0, 0xAA, 0);
    const QColor text = m_pView->palette().color(QPalette::WindowText);
    struct Case
    {
        unsigned long row;
        unsigned long col;
        QColor colour;
    };
    // An ambient row is coloured (0, 0, 255), except that its trace name cell takes the trace's
    // colour when the session has that trace. "Nowhere" has no trace, so row 3 stays ambient
    // there. Non-ambient cells use the palette's window text colour.
    const Case cases[] = {{1, 1, ambient}, {1, 5, trace},   {2, 1, text},
                          {2, 5, trace},   {3, 1, ambient}, {3, 5, ambient}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        EXPECT_EQ(Grid().GetTextColor(c.row, c.col), c.colour);
    }
}

TEST_F(SignalListViewTest, ANewRowGoesBelowTheOneWholeSelectedRowElseLast)
{
    struct Case
    {
        std::vector<int> selected; // model rows
        unsigned long expected;
    };
    // Selections are in 0-based model rows, expectations in 1-based grid rows. With nothing
    // selected the new row is last, at 4. With model row 1 (grid row 2) selected it goes below
    // that row, at 3. With two rows selected it is last again.
    const Case cases[] = {{{}, 4}, {{1}, 3}, {{0, 2}, 4}};
    for (const Case& c : cases)
    {
        SetUp();
        Add(100e6, -50.0f);
        Add(200e6, -50.0f);
        Add(300e6, -50.0f);
        m_pView->AttachTest(m_pSession.get());
        for (int row : c.selected)
            m_pView->selectionModel()->select(Grid().index(row, 0), QItemSelectionModel::Select |
                                                                        QItemSelectionModel::Rows);
        CSignal* added = Add(400e6, -30.0f);
        m_pView->AddSignal(added);
        EXPECT_EQ(m_pView->GetRowForSignal(added), c.expected);
        TearDown();
    }
}

TEST_F(SignalListViewTest, AFailureWhileApplyingIsReported)
{
    CSession bare(false);
    // A bare session as the application's makes applying the settings fail and report message
    // 4917. The fixture's session is put back before the local session is destroyed at the end of
    // the test.
    m_app.m_pSession = &bare;
    m_pView->SetSettings(CListSettings());
    ASSERT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{4917});
    EXPECT_NE(std::string(ui_test::Messages().GetTexts().front().c_str())
                  .find("4917 - Failed to make the changes made to Signal List."),
              std::string::npos);
    m_app.m_pSession = m_pSession.get();
}

struct NumericCase
{
    bool floating;
    bool sign;
    QLocale::Language language;
    const char* text;
    // typed is checked with ValidateString on each character filter pass; accepted is checked with
    // OnValidate, and only for texts that pass the filter.
    bool typed;    // passes the character filter
    bool accepted; // on leaving the cell
    const char* value;
};

TEST(NumericEditGX, ReadsNumbersInItsOwnLocale)
{
    // The same texts are read differently by locale and kind: German takes "1,5" and refuses
    // "1.5". The integer control refuses "." and "1e3" at the filter. " 2.5\t" fails the filter,
    // yet ValueText still gives "2.5".
    const NumericCase cases[] = {
        {true, true, QLocale::English, "1.5e3", true, true, "1500"},
        {true, true, QLocale::English, "0", true, true, "0"},
        {true, true, QLocale::English, "0.0", true, true, "0"},
        {true, true, QLocale::English, " 2.5\t", false, true, "2.5"},
        {true, true, QLocale::English, "1e", true, false, ""},
        {true, true, QLocale::English, ".0", true, false, ""},
        {true, true, QLocale::English, "-0", true, false, ""},
        {true, true, QLocale::English, "1,000", true, false, ""},
        {true, true, QLocale::English, "1x", false, false, ""},
        {false, true, QLocale::English, "-6", true, true, "-6"},
        {false, true, QLocale::English, "6-", true, false, ""},
        {false, true, QLocale::English, ".", false, true, ""},
        {false, true, QLocale::English, "1e3", false, true, ""},
        {true, true, QLocale::German, "1,5", true, true, "1.5"},
        {true, true, QLocale::German, "1.5", true, false, ""},
    };
    for (const NumericCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The control reads the default locale, so the locale is set before each control is built
        // and reset to C after the loop.
        QLocale::setDefault(QLocale(c.language));
        const CNumericEditGX control(3, c.floating, c.sign);
        EXPECT_EQ(control.ValidateString(c.text), c.typed);
        if (c.typed)
        {
            EXPECT_EQ(control.OnValidate(c.text), c.accepted);
        }
        if (c.accepted && *c.value)
        {
            EXPECT_EQ(str(control.ValueText(c.text)), c.value);
        }
    }
    QLocale::setDefault(QLocale::c());
}

// A number cell left by Return with a text its control refuses is told
// once (4819 naming the column) and closed, showing the value it holds; no
// editor stays open to take the user's later keys. An accepted text is
// stored.
TEST_F(SignalListViewTest, ARefusedNumericCellIsToldAndShowsItsValue)
{
    Add(100e6, -50.0f);
    m_pView->AttachTest(m_pSession.get());
    m_pView->show();
    const QModelIndex peak = Grid().index(0, 1);
    // The value is read once, before any case runs. The accepted "25.5" is last in the list, so
    // each refused case before it still expects this value.
    const QString before = Grid().GetValue(1, 2);
    struct Case
    {
        const char* typed;
        const char* value; // null: refused
    };
    const Case cases[] = {{"-0", nullptr}, {"1e", nullptr}, {"1e308", nullptr}, {"25.5", "25.5"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        ui_test::ResetMessages();
        m_pView->setCurrentIndex(peak);
        m_pView->edit(peak);
        auto* editor = qobject_cast<QLineEdit*>(m_pView->pGetEditor());
        ASSERT_NE(editor, nullptr);
        editor->setText(c.typed);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        // The editor is closed only after queued events run, so the checks that follow need this
        // processEvents call.
        QApplication::processEvents();
        EXPECT_FALSE(m_pView->bIsEditing());
        EXPECT_EQ(m_pView->pGetEditor(), nullptr);
        EXPECT_EQ(Grid().GetValue(1, 2), c.value ? QString(c.value) : before);
        EXPECT_EQ(m_pView->currentIndex(), peak);
        // Each refused text must raise message 4819 exactly once; the accepted text raises no
        // message.
        const std::vector<unsigned int> told =
            c.value ? std::vector<unsigned int>{} : std::vector<unsigned int>{4819};
        EXPECT_EQ(ui_test::Messages().GetIds(), told);
    }
}
} // namespace
