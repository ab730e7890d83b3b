/*
 * Drives the list settings property sheet against a session that holds two limit lines and a
 * signal-list view, and checks what each page shows, enables and stores. The fixture builds the
 * session and a list settings process whose settings the sheet edits. It also installs a recording
 * main window whose handler passes each WM_APPLY_LIST_SETTINGS payload to the view, so applied
 * settings can be counted and read back from the view. Each test opens the sheet with Open,
 * optionally on a chosen page, or with OpenEmbedded, acts on controls through Control and Click by
 * id, then calls OnOK or bUpdateObject. It then inspects Settings(), the view and the recorded
 * message boxes.
 */
#include "vistal/ui/settings/ListSettingsDlg.h"
#include "devices/TestResourceFolder.h"
#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "support/LimitLine.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingTarget.h"
#include "vistal/ui/common/CustomDragListBox.h"
#include "vistal/ui/settings/ListPageAttributes.h"
#include "vistal/ui/settings/ListPageFonts.h"
#include "vistal/ui/settings/ListPageLimitLines.h"
#include "vistal/ui/settings/ListPageSignals.h"
#include "vistal/ui/settings/SignalLimitColumnListCtrl.h"
#include "vistal/ui/signallist/SignalListView.h"
#include "widgery/ui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Attributes = CListPageAttributes;
using Signals = CListPageSignals;
using Limits = CListPageLimitLines;

// Page indices for Open and SetActivePage, in the order whose titles the first test asserts:
// Select Columns, Signal Filter, Define Limit Columns, Colors / Fonts.
enum Tab
{
    TAB_COLUMNS = 0,
    TAB_FILTER = 1,
    TAB_LIMITS = 2,
    TAB_FONTS = 3
};

// Reads the column id stored under Qt::UserRole of each item, in list order, so tests compare
// column sequences rather than display texts; an empty list gives an empty vector.
std::vector<int> Columns(const QListWidget& list)
{
    std::vector<int> columns;
    for (int n = 0; n < list.count(); ++n)
        columns.push_back(list.item(n)->data(Qt::UserRole).toInt());
    return columns;
}

// Widens the enum values to int so the settings' column order compares directly with the result of
// the QListWidget overload.
std::vector<int> Columns(const std::vector<COLUMN_NAMES>& names)
{
    return std::vector<int>(names.begin(), names.end());
}

bool Has(const std::vector<int>& columns, int column)
{
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}
} // namespace

// A test with the limit lines "Class A" and "Class B" (margins -3 and -6 in
// the list settings), no traces, the signal-list view attached to it as the
// application's list view, and a main window that hands applied settings to
// that view as the program's does.
class ListSettingsDlgTest : public ::testing::Test
{
protected:
    // Runs once for the suite; every caption and message text compared below is the English one.
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        m_pSession = std::make_unique<CSession>(false);
        auto* limits = new CTestResourceFolder;
        limits->SetName("Limit Lines");
        m_pSession->SetLimitLines(limits);
        m_app.m_pSession = m_pSession.get();
        // Each line also gets a margin entry of its own name in the list settings: "Class A" at -3
        // and "Class B" at -6. The filter page's limit-line combo lists them at indices 0 and 1,
        // which is why the cases pick index 1 for "Class B".
        for (const auto& [name, margin] : {std::pair{"Class A", -3}, std::pair{"Class B", -6}})
        {
            auto* line = new CLimitLine(name, name, INTERPOLATION_LINEAR, INTERPOLATION_LOG,
                                        FREQ_MHZ, AMP_DBUV, 0);
            // One segment from 30 to 1000 at 40, in the MHz and dBuV units given to the
            // constructor.
            line->Insert(CSegment(30.0, 40.0f, 1000.0, 40.0f));
            m_pSession->Insert(line);
            Settings().AddLimitMargin(CLimitMargin(name, true, margin));
        }
        // The view shows the test's own list settings; the sheet edits a
        // copy, as from the signal list.
        m_pSession->SetInteractiveRosteless(new CListSettingsProcess(m_process));
        m_pView = std::make_unique<CSignalListView>();
        m_pView->AttachTest(m_pSession.get());
        m_app.m_pListView = m_pView.get();
        // The recording target counts every message it gets, which nApplied reads. The handler
        // copies applied settings into the view so tests can read them back through pGetSettings.
        // The lParam cast is made only for WM_APPLY_LIST_SETTINGS; other messages just return 0.
        m_main.SetHandler(
            [this](UINT message, WPARAM, LPARAM lParam) -> LRESULT
            {
                if (message == WM_APPLY_LIST_SETTINGS)
                    m_pView->SetSettings(*reinterpret_cast<CListSettings*>(lParam));
                return 0;
            });
        m_app.m_pMainWnd = &m_main;
    }

    // Releases in the reverse of SetUp's wiring: the dialog first, then the application's view
    // pointer before the view itself, then the session pointer.
    void TearDown() override
    {
        m_pDlg.reset();
        m_app.m_pListView = nullptr;
        m_pView.reset();
        m_app.m_pSession = nullptr;
    }

    // A reference into m_process; values written before Open are what the sheet loads, and the
    // sheet's OK writes back here.
    CListSettings& Settings() { return m_process.GetListSettings(); }

    // Replacing m_pDlg destroys any earlier sheet first. Only the starting page is built on
    // Create: with page 0, the first test finds pages 1 to 3 without windows.
    CListSettingsDlg& Open(unsigned int nFirstPage = 0)
    {
        m_pDlg = std::make_unique<CListSettingsDlg>(m_pSession.get(), m_process, nullptr, "",
                                                    nFirstPage);
        m_pDlg->Create();
        return *m_pDlg;
    }

    // Built from a caption id alone; process and session arrive through DisplayObject after
    // Create, so settings changed after this call are still seen by a page shown later.
    CListSettingsDlg& OpenEmbedded()
    {
        m_pDlg = std::make_unique<CListSettingsDlg>(CListSettingsDlg::IDS_CAPTION, nullptr, 0);
        m_pDlg->Create();
        m_pDlg->DisplayObject(&m_process, m_pSession.get());
        return *m_pDlg;
    }

public:
    // Looks in the active page first because pages reuse ids, then in the whole sheet for buttons.
    // A miss is recorded as a non-fatal failure naming the id, and null is returned.
    template <class T = QWidget> T* Control(int id)
    {
        // Pages share control ids: the current page's control first.
        T* control = ui_test::pFindControl<T>(m_pDlg->GetPage(m_pDlg->GetActiveIndex()), id);
        if (!control)
            control = ui_test::pFindControl<T>(m_pDlg.get(), id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    // click() emits the button's signals as a user click would, so the page's handlers run.
    void Click(int id) { Control<QAbstractButton>(id)->click(); }

protected:
    // Adds a user column on the limit columns page.
    void AddUserColumn(const QString& header)
    {
        // The header goes in first because Add takes the column name from this field; afterwards
        // the field is empty again.
        Control<QLineEdit>(Limits::IDC_HEADER)->setText(header);
        Click(Limits::IDC_ADD);
    }

    // How many times the sheet has applied settings to the main window.
    size_t nApplied() const { return m_main.nCount(WM_APPLY_LIST_SETTINGS); }

    ConfigHome m_home;
    CFakeApplication m_app;
    CRecordingTarget m_main;
    std::unique_ptr<CSession> m_pSession;
    std::unique_ptr<CSignalListView> m_pView;
    CListSettingsProcess m_process;
    std::unique_ptr<CListSettingsDlg> m_pDlg;
};

TEST_F(ListSettingsDlgTest, OkWithoutTheFilterPageKeepsTheListsFilter)
{
    // Filter style 3 with No Change cleared; after OK the style must survive and No Change must be
    // set, though the filter page was never opened.
    Settings().m_nSignalFilterStyle = 3;
    Settings().m_bNoChange = false;
    CListSettingsDlg& dlg = Open();
    EXPECT_EQ(dlg.windowTitle(), "List Settings");
    const char* tabs[] = {"Select Columns", "Signal Filter", "Define Limit Columns",
                          "Colors / Fonts"};
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(dlg.GetPageTitle(n), tabs[n]);
    // Pages 1 to 3 are built lazily, so none of them exists yet.
    for (int n = 1; n < 4; ++n)
        EXPECT_FALSE(dlg.GetPage(n)->bHasWindow()) << n;

    dlg.OnOK();
    EXPECT_EQ(nApplied(), 1u);
    EXPECT_TRUE(Settings().m_bNoChange);
    EXPECT_EQ(Settings().m_nSignalFilterStyle, 3);
    ASSERT_NE(m_pView->pGetSettings(), nullptr);
    EXPECT_TRUE(m_pView->pGetSettings()->m_bNoChange);
}

// Columns 23 and up are user columns. Setting a header on 23 is what lets it appear in the
// available list and as the one row of the limit columns page.
TEST_F(ListSettingsDlgTest, UserColumnsFollowBothListsAndRunOutAtSixteen)
{
    // Column 23 has a header, 24 has none.
    Settings().pGetUserData(static_cast<COLUMN_NAMES>(23))->SetHeaderName("Delta A");
    Settings().pGetUserData(static_cast<COLUMN_NAMES>(23))->SetLimitLine("Class A");
    CListSettingsDlg& dlg = Open(TAB_LIMITS);
    dlg.SetActivePage(TAB_COLUMNS);
    auto* available = Control<QListWidget>(Attributes::IDC_AVAILABLE);
    auto* shown = Control<QListWidget>(Attributes::IDC_SHOWN);
    // Without a header, column 24 is not offered as available.
    EXPECT_TRUE(Has(Columns(*available), 23));
    EXPECT_FALSE(Has(Columns(*available), 24));
    EXPECT_EQ(dlg.GetLimitLinesPage().List().topLevelItemCount(), 1);

    // Added columns take the free ones in ascending order, at the end.
    dlg.SetActivePage(TAB_LIMITS);
    AddUserColumn("Delta B");
    // 23 is taken, so the first free column in ascending order is 24, appended at the end of the
    // shown list.
    EXPECT_EQ(Columns(*shown).back(), 24);
    EXPECT_EQ(shown->item(shown->count() - 1)->text(), "Delta B");
    EXPECT_TRUE(Control<QLineEdit>(Limits::IDC_HEADER)->text().isEmpty());

    // Replace keeps the column and renames it in the shown columns.
    auto& list = dlg.GetLimitLinesPage().List();
    // Row 1 is the record added above for column 24.
    list.setCurrentItem(list.topLevelItem(1));
    Control<QLineEdit>(Limits::IDC_HEADER)->setText("Delta B2");
    Click(Limits::IDC_REPLACE);
    EXPECT_EQ(list.GetRecords()[1].nColumn, 24);
    EXPECT_EQ(shown->item(shown->count() - 1)->text(), "Delta B2");

    // A deleted column leaves both lists and is handed out last.
    list.setCurrentItem(list.topLevelItem(0));
    Click(Limits::IDC_DELETE);
    EXPECT_FALSE(Has(Columns(*shown), 23));
    EXPECT_FALSE(Has(Columns(*available), 23));
    // After the delete only 24 is in use; fifteen more adds fill all sixteen user columns, and the
    // freed 23 is handed out as the last of them.
    for (int n = 0; n < 15; ++n)
        AddUserColumn(QStringLiteral("U%1").arg(n));
    EXPECT_EQ(Columns(*shown).back(), 23);

    // The seventeenth: a warning, nothing changed.
    ui_test::ResetMessages();
    const std::vector<int> before = Columns(*shown);
    AddUserColumn("Too many");
    const auto boxes = ui_test::Messages().GetShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.sText, "Only 16 user-defined columns are available");
    EXPECT_EQ(boxes[0].request.sCaption, "List Settings");
    // Masks the icon bits of the box type.
    EXPECT_EQ(boxes[0].request.nType & 0xF0, MB_ICONEXCLAMATION);
    EXPECT_EQ(Columns(*shown), before);
    EXPECT_EQ(list.topLevelItemCount(), 16);

    // Deleting one record and adding again fills back to sixteen with no further warning; the
    // count of 1 is still the earlier box.
    list.setCurrentItem(list.topLevelItem(3));
    Click(Limits::IDC_DELETE);
    AddUserColumn("Again");
    EXPECT_EQ(list.topLevelItemCount(), 16);
    EXPECT_EQ(ui_test::Messages().GetShown().size(), 1u);

    // OK writes the renamed header and the shown column order into the settings.
    dlg.OnOK();
    EXPECT_EQ(Settings().sGetColumnName(static_cast<COLUMN_NAMES>(24)), "Delta B2");
    EXPECT_EQ(Columns(Settings().GetColumnNames()), Columns(*shown));
}

// Worked order: the default {0,2,4,6,14,19} loses row 0 giving {2,4,6,14,19}. Adding 12 gives
// {2,4,6,14,19,12}, and Up on the last row gives {2,4,6,14,12,19]. Dragging the last row to the
// top gives {19,2,4,6,14,12}.
TEST_F(ListSettingsDlgTest, ShownOrderAfterOkIsTheListsColumnOrder)
{
    CListSettingsDlg& dlg = Open();
    auto* available = Control<QListWidget>(Attributes::IDC_AVAILABLE);
    auto* shown = Control<CCustomDragListBox>(Attributes::IDC_SHOWN);
    ASSERT_EQ(Columns(*shown), (std::vector<int>{0, 2, 4, 6, 14, 19}));

    // Remove Frequency, add RBW, move it up once, drag Comment to the top.
    shown->setCurrentRow(0);
    Click(Attributes::IDC_REMOVE);
    available->clearSelection();
    for (int n = 0; n < available->count(); ++n)
        available->item(n)->setSelected(available->item(n)->data(Qt::UserRole).toInt() == 12);
    Click(Attributes::IDC_ADD);
    shown->setCurrentRow(shown->count() - 1);
    Click(Attributes::IDC_UP);
    EXPECT_TRUE(Control<QPushButton>(Attributes::IDC_DOWN)->isEnabled());
    shown->setCurrentRow(0);
    // Up has nothing to swap with at row 0.
    EXPECT_FALSE(Control<QPushButton>(Attributes::IDC_UP)->isEnabled());
    const QRect first = shown->visualItemRect(shown->item(0));
    // The drop point lies just inside the first item's rectangle, so the dragged last row lands at
    // the top.
    shown->Dropped(shown->count() - 1, first.topLeft() + QPoint(2, 1));
    EXPECT_TRUE(Control<QPushButton>(Attributes::IDC_DOWN)->isEnabled());
    EXPECT_TRUE(dlg.bApplyEnabled());

    // A typed font size outside the list.
    dlg.SetActivePage(TAB_FONTS);
    // A size typed into the combo's edit, not chosen from its entries; OK still stores it as 13.0.
    Control<QComboBox>(CListPageFonts::IDC_SIZE)->setEditText("13");

    dlg.OnOK();
    const std::vector<int> expected{19, 2, 4, 6, 14, 12};
    EXPECT_EQ(Columns(*shown), expected);
    EXPECT_EQ(Columns(Settings().GetColumnNames()), expected);
    ASSERT_NE(m_pView->pGetSettings(), nullptr);
    EXPECT_EQ(Columns(m_pView->pGetSettings()->GetColumnNames()), expected);
    EXPECT_EQ(Settings().m_dFontSize, 13.0);
}

// The column page carries a hidden units group that is filled from the settings' units but never
// written back.
TEST_F(ListSettingsDlgTest, TheHiddenUnitsGroupShowsTheListsUnitsAndStoresNothing)
{
    Settings().m_nFreqUnit = FREQ_KHZ;
    Settings().m_nAmpUnit = AMP_DBM;
    CListSettingsDlg& dlg = Open();
    QWidget* page = dlg.GetPage(TAB_COLUMNS);
    auto* group = ui_test::pFindControl<QGroupBox>(page, 1068);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isHidden());
    EXPECT_EQ(group->title(), "Units");
    auto* freq = ui_test::pFindControl<QComboBox>(page, 1019);
    auto* amp = ui_test::pFindControl<QComboBox>(page, 1021);
    ASSERT_TRUE(freq && amp);
    EXPECT_EQ(freq->currentText(), ToQString(LexLoadString(FREQ_KHZ)));
    EXPECT_EQ(amp->currentText(), ToQString(LexLoadString(AMP_DBM)));
    EXPECT_EQ(ui_test::pFindControl<QLabel>(page, 1069)->text(), "Frequency");

    // Another unit in the combos is never stored.
    freq->setCurrentIndex((freq->currentIndex() + 1) % freq->count());
    amp->setCurrentIndex((amp->currentIndex() + 1) % amp->count());
    dlg.OnOK();
    EXPECT_EQ(Settings().m_nFreqUnit, FREQ_KHZ);
    EXPECT_EQ(Settings().m_nAmpUnit, AMP_DBM);
}

// Each case starts from style 0, trace name "Old" and no limit line. Above the limit line with
// margin stores style 2, without margin style 1, all signals style 0 with the trace name cleared,
// and top style 3. Only the over cases store a limit line.
TEST_F(ListSettingsDlgTest, FilterChoicesStoreTheirSettings)
{
    struct Case
    {
        const char* name;
        std::function<void(ListSettingsDlgTest&)> edit;
        int style;
        std::string limitLine;
        std::string traceName;
    };
    const Case cases[] = {
        {"over with margin",
         [](ListSettingsDlgTest& t)
         {
             t.Click(Signals::IDC_OVER);
             t.Control<QComboBox>(Signals::IDC_LIMIT_LINE)->setCurrentIndex(1);
             t.Click(Signals::IDC_USE_MARGIN);
         },
         2, "Class B", ""},
        {"over without margin",
         [](ListSettingsDlgTest& t)
         {
             t.Click(Signals::IDC_OVER);
             t.Control<QComboBox>(Signals::IDC_LIMIT_LINE)->setCurrentIndex(1);
         },
         1, "Class B", ""},
        {"from trace with no traces",
         [](ListSettingsDlgTest& t)
         {
             t.Click(Signals::IDC_ALL);
             t.Click(Signals::IDC_FROM_TRACE);
         },
         0, "", ""},
        {"top", [](ListSettingsDlgTest& t) { t.Click(Signals::IDC_TOP); }, 3, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Reset for every case so the values checked come from the sheet alone.
        Settings().m_nSignalFilterStyle = 0;
        Settings().m_strTraceName = "Old";
        Settings().m_strLimitLine = "";
        CListSettingsDlg& dlg = Open(TAB_FILTER);
        // Style 0 opens with No Filter checked; the click unchecks it so the filter choices can be
        // set.
        EXPECT_TRUE(Control<QCheckBox>(Signals::IDC_NO_FILTER)->isChecked());
        Click(Signals::IDC_NO_FILTER);
        c.edit(*this);
        // Writes the pages into the settings without closing the sheet.
        ASSERT_TRUE(dlg.bUpdateObject());
        EXPECT_FALSE(Settings().m_bNoChange);
        EXPECT_EQ(Settings().m_nSignalFilterStyle, c.style);
        EXPECT_EQ(std::string(Settings().m_strLimitLine), c.limitLine);
        EXPECT_EQ(std::string(Settings().m_strTraceName), c.traceName);
        // Destroys the sheet so the next case opens a fresh one.
        m_pDlg.reset();
    }
}

// No Change is set after the embedded sheet is opened but before the filter page is built, and
// that page still reads it. While No Filter is checked, an update stores the typed margins only.
// The stored limit line "Unlisted" and the session's 5 percent stay until No Filter is cleared.
TEST_F(ListSettingsDlgTest, NoFilterStoresOnlyTheMarginsAndPercentGoesToTheTest)
{
    Settings().m_nSignalFilterStyle = 1;
    Settings().m_strLimitLine = "Unlisted";
    m_pSession->SetPercentFreqUncert(5.0f);
    CListSettingsDlg& dlg = OpenEmbedded();
    Settings().m_bNoChange = true;
    dlg.SetActivePage(TAB_FILTER);
    // Embedded: "No Change" from the settings; an unlisted limit line shows
    // the first entry.
    auto* limit = Control<QComboBox>(Signals::IDC_LIMIT_LINE);
    EXPECT_EQ(limit->currentText(), "Class A");

    // Margins typed for two lines are both kept.
    auto* margin = Control<QLineEdit>(Signals::IDC_MARGIN);
    const std::pair<int, const char*> typed[] = {{0, "-10"}, {1, "-12"}};
    for (const auto& [nLine, text] : typed)
    {
        limit->setCurrentIndex(nLine);
        margin->setText(text);
        // setText does not emit editingFinished, so it is emitted here to make the page keep the
        // margin typed for the current line.
        Q_EMIT margin->editingFinished();
    }
    Control<QLineEdit>(Signals::IDC_PERCENT)->setText("9");
    ASSERT_TRUE(dlg.bUpdateObject());
    EXPECT_EQ(Settings().nGetMargin("Class A"), -10);
    EXPECT_EQ(Settings().nGetMargin("Class B"), -12);
    EXPECT_TRUE(Settings().m_bNoChange);
    EXPECT_EQ(Settings().m_strLimitLine, "Unlisted");
    EXPECT_EQ(m_pSession->fGetPercentFreqUncert(), 5.0f);

    Click(Signals::IDC_NO_FILTER);
    ASSERT_TRUE(dlg.bUpdateObject());
    EXPECT_EQ(m_pSession->fGetPercentFreqUncert(), 9.0f);
    // Index 1 was the last one chosen in the combo, so "Class B" is stored.
    EXPECT_EQ(Settings().m_strLimitLine, "Class B");

    // Opening the limit columns page reloads the margins from the settings.
    dlg.SetActivePage(TAB_LIMITS);
    // Showing this page reloads the two margins, with the -10 typed for "Class A" first.
    EXPECT_EQ(dlg.GetWorkingMargins().size(), 2u);
    EXPECT_EQ(dlg.GetWorkingMargins()[0].nGetMargin(), -10);
}

TEST_F(ListSettingsDlgTest, RefusedTopStoresAndRunsNothing)
{
    CListSettingsDlg& dlg = Open(TAB_FILTER);
    Click(Signals::IDC_NO_FILTER);
    Click(Signals::IDC_TOP);
    // A negative count for the top-N filter.
    Control<QLineEdit>(Signals::IDC_TOP_N)->setText("-1");
    ui_test::ResetMessages();
    dlg.OnOK();
    const auto boxes = ui_test::Messages().GetShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.sText, "Top must be a positive number");
    EXPECT_EQ(boxes[0].request.sCaption, "Validation Message");
    EXPECT_EQ(nApplied(), 0u);
    // A refused value keeps the sheet open on the page of the bad field, with nothing applied.
    EXPECT_EQ(dlg.GetActiveIndex(), TAB_FILTER);
    EXPECT_EQ(dlg.result(), 0);
}

// The list's font size is stored only as a finite number of points a font
// takes; anything else is told with the field's name, and nothing is
// stored or applied.
TEST_F(ListSettingsDlgTest, AFontSizeThatIsNoSizeIsRefused)
{
    // "1e308" parses as a finite number above the 1000 limit, so it gets the range text; the other
    // entries get the positive-number text.
    const std::pair<const char*, const char*> entries[] = {
        {"1e308", "Size must be from 1 to 1000"},  {"-1e308", "Size must be a positive number"},
        {"inf", "Size must be a positive number"}, {"nan", "Size must be a positive number"},
        {"0", "Size must be a positive number"},   {"ten", "Size must be a positive number"}};
    for (const auto& [typed, text] : entries)
    {
        SCOPED_TRACE(typed);
        CListSettingsDlg& dlg = Open(TAB_FONTS);
        Control<QComboBox>(CListPageFonts::IDC_SIZE)->setEditText(typed);
        ui_test::ResetMessages();
        dlg.OnOK();
        const auto boxes = ui_test::Messages().GetShown();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.sText, text);
        EXPECT_EQ(nApplied(), 0u);
        // The settings' font size stays at 8.0.
        EXPECT_EQ(Settings().m_dFontSize, 8.0);
        EXPECT_EQ(dlg.GetActiveIndex(), TAB_FONTS);
        EXPECT_EQ(dlg.result(), 0);
    }
}

TEST_F(ListSettingsDlgTest, ControlsFollowTheFilterChoice)
{
    // Short names for the ids used in several cases below.
    const int all = Signals::IDC_ALL, over = Signals::IDC_OVER, top = Signals::IDC_TOP;
    const int useMargin = Signals::IDC_USE_MARGIN, fromTrace = Signals::IDC_FROM_TRACE,
              sort = Signals::IDC_SORT;
    struct Case
    {
        std::vector<int> clicks;
        std::vector<int> enabled;
        std::vector<int> disabled;
    };
    // With nothing clicked, No Filter is checked and everything else is off. Choosing a filter
    // enables that filter's own controls, and a check box such as the margin, from-trace or sort
    // box turns on the edits it governs.
    const Case cases[] = {
        {{},
         {Signals::IDC_NO_FILTER},
         {all, over, top, Signals::IDC_LIMIT_LINE, Signals::IDC_TOP_N, Signals::IDC_AMBIENTS,
          Signals::IDC_PERCENT, fromTrace, Signals::IDC_TRACE, sort, Signals::IDC_SORT_COLUMN}},
        {{Signals::IDC_NO_FILTER, all},
         {all, over, top, Signals::IDC_AMBIENTS, Signals::IDC_DUPLICATES, Signals::IDC_PERCENT,
          fromTrace, sort},
         {Signals::IDC_LIMIT_LINE, useMargin, Signals::IDC_MARGIN, Signals::IDC_TOP_N,
          Signals::IDC_TOP_DETECTOR, Signals::IDC_TRACE, Signals::IDC_SORT_COLUMN,
          Signals::IDC_SORT_ORDER}},
        {{Signals::IDC_NO_FILTER, over},
         {Signals::IDC_LIMIT_LINE, useMargin},
         {Signals::IDC_MARGIN, Signals::IDC_LIMIT_DETECTOR, Signals::IDC_TOP_N}},
        {{Signals::IDC_NO_FILTER, over, useMargin, fromTrace, sort},
         {Signals::IDC_MARGIN, Signals::IDC_LIMIT_DETECTOR, Signals::IDC_TRACE,
          Signals::IDC_SORT_COLUMN, Signals::IDC_SORT_ORDER},
         {Signals::IDC_TOP_N, Signals::IDC_TOP_DETECTOR}},
        {{Signals::IDC_NO_FILTER, top},
         {Signals::IDC_TOP_N, Signals::IDC_TOP_DETECTOR},
         {Signals::IDC_LIMIT_LINE, useMargin, Signals::IDC_MARGIN, Signals::IDC_LIMIT_DETECTOR}},
    };
    // Case index, shown by SCOPED_TRACE when a check fails.
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n++);
        Open(TAB_FILTER);
        for (int id : c.clicks)
            Click(id);
        for (int id : c.enabled)
            EXPECT_TRUE(Control(id)->isEnabled()) << id;
        for (int id : c.disabled)
            EXPECT_FALSE(Control(id)->isEnabled()) << id;
        m_pDlg.reset();
    }
}

TEST_F(ListSettingsDlgTest, DrawsEachPage)
{
    // Gives the limit columns page one row to draw.
    Settings().pGetUserData(static_cast<COLUMN_NAMES>(23))->SetHeaderName("Delta A");
    Settings().pGetUserData(static_cast<COLUMN_NAMES>(23))->SetLimitLine("Class A");
    CListSettingsDlg& dlg = Open();
    dlg.resize(560, 420);
    for (int n = 0; n < dlg.GetPageCount(); ++n)
    {
        dlg.SetActivePage(n);
        // Writes one image per page, named by page index, at the size set above.
        EXPECT_TRUE(ui_test::SavePng(dlg, QStringLiteral("list_settings_%1").arg(n)));
    }
}
