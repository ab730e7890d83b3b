/*
 * Tests the graph settings property sheet, opened either from the graph view (OpenFromGraph) or
 * embedded for a graph-settings process in a sequence (OpenEmbedded); both helpers come from the
 * shared fixture. The fixture also supplies the process, session, view, recorded main window, a
 * control lookup by id, and nApplied, which is compared before and after a close to see whether
 * settings reached the graph. The cases cover the sheet's texts, which pages get built, unit
 * conversion on show and store, stored numbers kept when left unedited, refused entries, trace
 * lists, how each way of closing acts, and the colours page. Each test resets m_pDlg before it
 * opens another sheet.
 */
#include "vistal_graphsettings/GraphSettingsFixture.h"

#include "ordovan/Sequence.h"
#include "platform/ProfileStore.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "vistal/ui/settings/GraphPageColors.h"
#include "vistal/ui/settings/GraphPageFonts.h"
#include "vistal/ui/settings/GraphPageSettings.h"
#include "widgery/ui/ColourPicker.h"
#include "widgery/ui/WindowRecords.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Page = CGraphPageSettings;

// Reads one entry of the sheet's stored placement. The default of -999 means the entry was never
// written, which is how the tests tell whether the sheet saved its placement.
int PlacementValue(const char* entry)
{
    return CProfileStore(profile_keys::APPLICATION)
        .GetProfileInt(CGraphSettingsDlg::PLACEMENT_SECTION, entry, -999);
}

// Item texts in list order; with bCheckedOnly set, only the checked ones.
std::vector<std::string> Items(const QListWidget& list, bool bCheckedOnly)
{
    std::vector<std::string> names;
    for (int n = 0; n < list.count(); ++n)
        if (!bCheckedOnly || list.item(n)->checkState() == Qt::Checked)
            names.push_back(list.item(n)->text().toStdString());
    return names;
}

// Exactly one item must carry the name. A failed ASSERT returns only from this helper, not from
// the calling test.
void Check(QListWidget& list, const char* name)
{
    const auto found = list.findItems(QString::fromUtf8(name), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name;
    found.front()->setCheckState(Qt::Checked);
}
} // namespace

using GraphSettingsDlgTest = GraphSettingsFixture;

// Checks titles, button texts and labels, then that pages other than the first are built only when
// they are shown.
TEST_F(GraphSettingsDlgTest, ShowsItsTextsAndOnlyShownPagesShowOrStore)
{
    CGraphSettingsDlg& dlg = OpenFromGraph();
    EXPECT_EQ(dlg.windowTitle(), "Graph Settings");
    const char* tabs[] = {"Traces and Annotation", "Limit Line Display", "Colors", "Fonts"};
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(dlg.GetPageTitle(n), tabs[n]);
    const std::pair<int, const char*> buttons[] = {{IDOK, "OK"},
                                                   {IDCANCEL, "Cancel"},
                                                   {CPropertySheet::IDC_HELP, "Help"},
                                                   {CPropertySheet::IDC_APPLY, "Apply"}};
    for (const auto& [id, text] : buttons)
        EXPECT_EQ(Control<QPushButton>(id)->text(), text);
    EXPECT_EQ(Control<QLabel>(1022)->text(), "Amplitude Divisions");
    EXPECT_EQ(Control<QLabel>(Page::IDC_START_UNIT)->text(), "MHz");

    // Only the settings page has been shown: a font size set meanwhile is
    // neither shown nor overwritten.
    for (int n = 1; n < 4; ++n)
        EXPECT_FALSE(dlg.GetPage(n)->bHasWindow()) << n;
    // The font size is changed after the sheet is open. bUpdateObject keeps it at 2 because the
    // fonts page has never been built and so stores nothing.
    m_process.GetGraphSettings().m_nFontSize = 2;
    ASSERT_TRUE(dlg.bUpdateObject());
    EXPECT_EQ(m_process.GetGraphSettings().m_nFontSize, 2);
    EXPECT_FALSE(Control<QRadioButton>(CGraphPageFonts::IDC_SMALL)->isChecked());

    // Showing page 2 builds the colours page, whose element list holds the three elements in this
    // order.
    dlg.SetActivePage(2);
    EXPECT_EQ(Items(*Control<QListWidget>(CGraphPageColors::IDC_ELEMENTS), false),
              (std::vector<std::string>{"Background", "Grid", "Text in graph"}));

    // Apply comes on with the first change; Help goes to the main window.
    EXPECT_FALSE(dlg.bApplyEnabled());
    // Showing the fonts page for the first time fills its radios. Clicking another size is a
    // change, and that change turns Apply on.
    dlg.SetActivePage(3);
    EXPECT_TRUE(Control<QRadioButton>(CGraphPageFonts::IDC_SMALL)->isChecked());
    Control<QRadioButton>(CGraphPageFonts::IDC_LARGE)->click();
    EXPECT_TRUE(dlg.bApplyEnabled());
    // Help sends exactly one WM_COMMAND to the main window, carrying ID_HELP_CONTENTS.
    Control<QPushButton>(CPropertySheet::IDC_HELP)->click();
    ASSERT_EQ(m_main.nCount(WM_COMMAND), 1u);
    EXPECT_EQ(m_main.GetReceived().back().wParam, CPropertySheet::ID_HELP_CONTENTS);
}

// The class is registered by name; an instance made that way has no pages and was not opened from
// the graph.
TEST_F(GraphSettingsDlgTest, IsMadeByItsClassNameWithoutPages)
{
    const CRuntimeClass* cls = CRuntimeClass::FromName("CGraphSettingsDlg");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(OpenFromGraph().GetRuntimeClass(), cls);

    std::unique_ptr<CObject> made(cls->CreateObject());
    auto* dlg = dynamic_cast<CGraphSettingsDlg*>(made.get());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetPageCount(), 0);
    EXPECT_FALSE(dlg->bFromGraph());
    // Neither a test nor a process until the view gives them.
    EXPECT_EQ(dlg->pGetSession(), nullptr);
    EXPECT_EQ(dlg->pGetGSP(), nullptr);
    // Its pages were never shown: given a process it keeps it with the test
    // and shows and stores nothing.
    m_process.GetGraphSettings().m_nFontSize = 2;
    // DisplayObject stores both pointers. With no pages built, bUpdateObject still succeeds,
    // leaves the font size at 2 and applies nothing to the graph.
    dlg->DisplayObject(&m_process, m_pSession.get());
    EXPECT_EQ(dlg->pGetGSP(), &m_process);
    EXPECT_EQ(dlg->pGetSession(), m_pSession.get());
    EXPECT_TRUE(dlg->bUpdateObject());
    EXPECT_EQ(m_process.GetGraphSettings().m_nFontSize, 2);
    EXPECT_EQ(nApplied(), 0u);
}

// For each unit, start and stop are shown as 30 and 1000, in MHz. A reference level of -27 dBm is
// shown as about 80 dBµV, since -27 + 107 = 80. Storing writes MHz and dBµV, turns font size 5
// (shown as Medium) into 1, and keeps the log scale.
TEST_F(GraphSettingsDlgTest, ShowsInTheApplicationsUnitsAndStoresThem)
{
    // Start and stop of 30 and 1000 MHz stored in other units.
    const std::tuple<int, double, double> ranges[] = {
        {FREQ_KHZ, 30e3, 1000e3}, {FREQ_HZ, 30e6, 1000e6}, {FREQ_MHZ, 30.0, 1000.0}};
    for (const auto& [unit, start, stop] : ranges)
    {
        CGraphSettingsProcess process;
        CGraphSettings& settings = process.GetGraphSettings();
        settings.m_nFreqUnit = unit;
        settings.m_dStartFreq = start;
        settings.m_dStopFreq = stop;
        settings.m_nAmpUnit = AMP_DBM;
        settings.m_dRefLevel = -27.0;
        settings.m_nFontSize = 5;
        settings.m_nFreqScale = INTERPOLATION_LOG;
        OpenEmbedded(process);
        // The default locale parses the texts the same way the page wrote them, decimal separator
        // included.
        const QLocale locale;
        EXPECT_DOUBLE_EQ(locale.toDouble(Control<QLineEdit>(Page::IDC_START)->text()), 30.0);
        EXPECT_DOUBLE_EQ(locale.toDouble(Control<QLineEdit>(Page::IDC_STOP)->text()), 1000.0);
        EXPECT_NEAR(locale.toDouble(Control<QLineEdit>(Page::IDC_REF_LEVEL)->text()), 80.0, 0.02);
        EXPECT_EQ(Control<QComboBox>(Page::IDC_FREQ_SCALE)->currentText(), "Log");
        m_pDlg->SetActivePage(3);
        EXPECT_TRUE(Control<QRadioButton>(CGraphPageFonts::IDC_MEDIUM)->isChecked());

        ASSERT_TRUE(m_pDlg->bUpdateObject()) << unit;
        EXPECT_EQ(settings.m_nFreqUnit, FREQ_MHZ);
        EXPECT_DOUBLE_EQ(settings.m_dStartFreq, 30.0);
        EXPECT_DOUBLE_EQ(settings.m_dStopFreq, 1000.0);
        EXPECT_EQ(settings.m_nAmpUnit, AMP_DBUV);
        EXPECT_NEAR(settings.m_dRefLevel, 80.0, 0.02);
        EXPECT_EQ(settings.m_nFontSize, 1);
        EXPECT_EQ(settings.m_nFreqScale, INTERPOLATION_LOG);
        // The sheet is destroyed within the iteration, before the process it was opened for goes
        // out of scope.
        m_pDlg.reset();
    }
    // An embedded sheet stores into its process only; none of these stores reaches the graph view.
    EXPECT_EQ(nApplied(), 0u);
}

// Numbers the page shows rounded or could not take back (a reference level
// an older build stored past a float's range): left as shown, OK from the
// graph and a store of a sequence's step give back the stored numbers, and
// nothing is refused; a number typed over is read as typed.
TEST_F(GraphSettingsDlgTest, NumbersLeftAsShownKeepTheirStoredValues)
{
    // Example: a start of 30.000012345 is shown rounded. Left untouched, it comes back exactly as
    // stored, while a reference level of 1e308 comes back even though the page could not take it.
    const struct
    {
        double start;
        double stop;
        double refLevel;
    } cases[] = {{73.3, 1000.0, 1e308},
                 {30.000012345, 999.99999, 73.3},
                 {1.0, 2.0, -1e308},
                 {0.5, 1.5, 73.123456789}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.refLevel);
        // The message record is cleared so that the check at the end sees only this case's
        // messages.
        ui_test::ResetMessages();
        CGraphSettings stored;
        stored.m_nFreqUnit = FREQ_MHZ;
        stored.m_nAmpUnit = AMP_DBUV;
        stored.m_dStartFreq = c.start;
        stored.m_dStopFreq = c.stop;
        stored.m_dRefLevel = c.refLevel;
        m_pView->SetGraphSettings(stored);
        // OK from the graph must close with IDOK and hand back the stored numbers, not the shown
        // ones.
        OpenFromGraph().OnOK();
        EXPECT_EQ(m_pDlg->result(), IDOK);
        const CGraphSettings& shown = m_pView->GetViewSettings();
        EXPECT_EQ(shown.m_dStartFreq, c.start);
        EXPECT_EQ(shown.m_dStopFreq, c.stop);
        EXPECT_EQ(shown.m_dRefLevel, c.refLevel);
        m_pDlg.reset();

        CGraphSettingsProcess process;
        process.GetGraphSettings() = stored;
        OpenEmbedded(process);
        ASSERT_TRUE(m_pDlg->bUpdateObject());
        EXPECT_EQ(process.GetGraphSettings().m_dStartFreq, c.start);
        EXPECT_EQ(process.GetGraphSettings().m_dStopFreq, c.stop);
        EXPECT_EQ(process.GetGraphSettings().m_dRefLevel, c.refLevel);
        // A number typed over is read as typed, also when the text typed
        // later is the one first shown.
        auto* start = Control<QLineEdit>(Page::IDC_START);
        // Once the field is typed over, typing the first shown text back stores that text's parsed
        // value, which for a rounded case is not the original stored number.
        const QString shownStart = start->text();
        start->setText("40");
        Control<QLineEdit>(Page::IDC_REF_LEVEL)->setText("12.5");
        ASSERT_TRUE(m_pDlg->bUpdateObject());
        EXPECT_EQ(process.GetGraphSettings().m_dRefLevel, 12.5);
        EXPECT_EQ(process.GetGraphSettings().m_dStartFreq, 40.0);
        start->setText(shownStart);
        ASSERT_TRUE(m_pDlg->bUpdateObject());
        EXPECT_EQ(process.GetGraphSettings().m_dStartFreq, QLocale().toDouble(shownStart));
        // None of these numbers, whether kept or typed, raises a message.
        EXPECT_TRUE(ui_test::Messages().GetIds().empty());
        m_pDlg.reset();
    }
}

// Each entry gives a control, the text typed into it, and the single expected message id and text.
// The text is typed on page 0, the sheet switches to page 2, and OK must be refused: result 0, the
// sheet back on page 0, nothing applied and no placement stored.
TEST_F(GraphSettingsDlgTest, RefusedNumberKeepsTheSheetOpenOnItsPageAndRunsNothing)
{
    const std::tuple<int, const char*, unsigned int, const char*> entries[] = {
        {Page::IDC_AMP_DIVS, "-1", 4820, "Amplitude Divisions must be a positive number"},
        {Page::IDC_DB_PER_DIV, "ten", 4820, "dB/Div must be a positive number"},
        {Page::IDC_START, "3O", 4819, "Start Frequency must be a number"},
        {Page::IDC_REF_LEVEL, "", 4819, "Ref Level must be a number"},
        // Numbers the graph cannot scale by: no step, no division, a level
        // or a frequency that its units make infinite.
        {Page::IDC_DB_PER_DIV, "0", 4820, "dB/Div must be a positive number"},
        {Page::IDC_AMP_DIVS, "0", 11101, "Amplitude Divisions must be from 1 to 65535"},
        {Page::IDC_REF_LEVEL, "1e308", 4819, "Ref Level must be a number"},
        {Page::IDC_REF_LEVEL, "-1e308", 4819, "Ref Level must be a number"},
        {Page::IDC_REF_LEVEL, "1e30", 4819, "Ref Level must be a number"},
        {Page::IDC_REF_LEVEL, "inf", 4819, "Ref Level must be a number"},
        {Page::IDC_REF_LEVEL, "nan", 4819, "Ref Level must be a number"},
        {Page::IDC_START, "1e308", 4819, "Start Frequency must be a number"}};
    for (const auto& [id, typed, message, text] : entries)
    {
        ui_test::ResetMessages();
        CGraphSettingsDlg& dlg = OpenFromGraph();
        Control<QLineEdit>(id)->setText(typed);
        dlg.SetActivePage(2);
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), 0) << typed;
        EXPECT_EQ(dlg.GetActiveIndex(), 0) << typed;
        ASSERT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{message}) << typed;
        EXPECT_EQ(ui_test::Messages().GetTexts().front(), text);
        EXPECT_EQ(nApplied(), 0u) << typed;
        EXPECT_EQ(PlacementValue("Right"), -999) << typed;
    }
}

TEST_F(GraphSettingsDlgTest, TraceListFromTheGraphAndInASequence)
{
    // From the graph: the traces the graph shows are checked, A-B included.
    GraphShows({m_pScan, m_pDiff});
    OpenFromGraph();
    auto* list = Control<QListWidget>(Page::IDC_TRACES);
    EXPECT_EQ(list->count(), 3);
    auto checked = Items(*list, true);
    std::sort(checked.begin(), checked.end());
    EXPECT_EQ(checked, (std::vector<std::string>{"Diff", "Scan"}));
    m_pDlg.reset();

    // In a sequence: the output traces of earlier sweeps are listed before
    // they exist; later ones are not.
    auto* sequence = new CSequence(false);
    m_pSession->SetSequence(sequence);
    const std::pair<const char*, const char*> sweeps[] = {{"Sweep 1", "Early"},
                                                          {"Sweep 2", "Scan"}};
    for (const auto& [name, output] : sweeps)
    {
        auto* sweep = new CCompositeSweepProcess;
        sweep->SetName(name);
        sweep->SetOutputTraceName(output);
        sequence->AddSubNode(sweep);
    }
    auto* process = new CGraphSettingsProcess;
    process->SetName("Graph");
    process->GetGraphSettings().m_CompositeTraces.push_back("Early");
    sequence->AddSubNode(process);
    auto* later = new CCompositeSweepProcess;
    later->SetName("Sweep 3");
    later->SetOutputTraceName("Late");
    sequence->AddSubNode(later);

    // Late comes from a sweep placed after the graph process, so it is not listed. Early and Scan
    // come from earlier sweeps, and Ambient and Diff come from the test.
    OpenEmbedded(*process);
    list = Control<QListWidget>(Page::IDC_TRACES);
    auto all = Items(*list, false);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"Ambient", "Diff", "Early", "Scan"}));
    EXPECT_EQ(Items(*list, true), std::vector<std::string>{"Early"});
    // The combo-box form lists the same names but the A-B trace; the
    // captured views are the test's graph captures.
    QComboBox combo;
    // The combo form lists the same names as the trace list, without Diff.
    m_pDlg->LoadCompositeTraceNames(combo);
    std::vector<std::string> inCombo;
    for (int i = 0; i < combo.count(); ++i)
        inCombo.push_back(combo.itemText(i).toStdString());
    std::sort(inCombo.begin(), inCombo.end());
    EXPECT_EQ(inCombo, (std::vector<std::string>{"Ambient", "Early", "Scan"}));
    // A capture inserted into the session appears by its name in the captured-views list.
    m_pSession->InsertGraphCapture("Before", "{\\rtf1 }");
    QListWidget captures;
    m_pDlg->LoadCapturedViewNames(captures);
    EXPECT_EQ(Items(captures, false), std::vector<std::string>{"Before"});

    // Checking Ambient next to the already checked Early stores both, Ambient first.
    Check(*list, "Ambient");
    ASSERT_TRUE(m_pDlg->bUpdateObject());
    const auto& stored = process->GetGraphSettings().m_CompositeTraces;
    EXPECT_EQ(std::vector<CString>(stored.begin(), stored.end()),
              (std::vector<CString>{"Ambient", "Early"}));
}

TEST_F(GraphSettingsDlgTest, OkAppliesToTheGraphViewCancelAndCloseChangeNothing)
{
    ResetGraph();
    struct Case
    {
        const char* how;
        std::function<void(CGraphSettingsDlg&)> close;
        int result;
        bool applied;
    };
    // The close box is only reached on a shown sheet, which is why this case calls show first; it
    // ends the same way as Cancel.
    const Case cases[] = {
        {"OK", [](CGraphSettingsDlg& dlg) { dlg.OnOK(); }, IDOK, true},
        {"Cancel", [](CGraphSettingsDlg& dlg) { dlg.OnCancel(); }, IDCANCEL, false},
        {"close box",
         [](CGraphSettingsDlg& dlg)
         {
             dlg.show();
             dlg.close();
         },
         IDCANCEL, false}};
    for (const Case& c : cases)
    {
        ConfigHome home;
        // The Scan colour is set to a known value first, so the check can tell whether the picked
        // colour was applied.
        m_pScan->SetColor(0x0000FF);
        const size_t before = nApplied();
        CGraphSettingsDlg& dlg = OpenFromGraph();
        Control<QLineEdit>(Page::IDC_START)->setText("100");
        Control<QLineEdit>(Page::IDC_STOP)->setText("200");
        Check(*Control<QListWidget>(Page::IDC_TRACES), "Scan");
        dlg.SetActivePage(2);
        auto* traces = Control<QListWidget>(CGraphPageColors::IDC_TRACES);
        traces->setCurrentItem(traces->findItems("Scan", Qt::MatchExactly).front());
        Control<CColourPicker>(CGraphPageColors::IDC_TRACE_COLOUR)->SetColour(0x00FF00);

        c.close(dlg);
        EXPECT_EQ(dlg.result(), c.result) << c.how;
        EXPECT_EQ(nApplied() - before, c.applied ? 1u : 0u) << c.how;
        // Only OK moves the graph from its reset range (30 to 1000) to the typed range (100 to
        // 200) and gives Scan the picked colour.
        EXPECT_DOUBLE_EQ(GraphStart(), c.applied ? 100.0 : 30.0) << c.how;
        EXPECT_DOUBLE_EQ(GraphMaxX(), c.applied ? 200.0 : 1000.0) << c.how;
        EXPECT_EQ(m_pScan->GetColor(), c.applied ? 0x00FF00u : 0x0000FFu) << c.how;
        // The placement is stored on every way of closing, refused entries aside.
        EXPECT_NE(PlacementValue("Right"), -999) << c.how;
        m_pDlg.reset();
        ResetGraph();
    }
}

TEST_F(GraphSettingsDlgTest, ColorsPageChangesTheChosenElementOnly)
{
    // The arguments are in the order background, grid, text, which matches the element list order.
    SetGraphColours(0xFFFFFF, 0xC0C0C0, 0x000000);
    const COLORREF chosen = 0x123456;
    for (int element = 0; element < 3; ++element)
    {
        // Opened on the colours page, whose picker first shows the first element's colour,
        // background white.
        CGraphSettingsDlg& dlg = OpenFromGraph(2);
        auto* elements = Control<QListWidget>(CGraphPageColors::IDC_ELEMENTS);
        auto* picker = Control<CColourPicker>(CGraphPageColors::IDC_ELEMENT_COLOUR);
        EXPECT_EQ(picker->GetColour(), 0xFFFFFFu);
        elements->setCurrentRow(element);
        const COLORREF shown[] = {0xFFFFFF, 0xC0C0C0, 0x000000};
        EXPECT_EQ(picker->GetColour(), shown[element]);
        picker->SetColour(chosen);
        ASSERT_TRUE(dlg.bUpdateObject());
        const CGraphSettings& settings = m_process.GetGraphSettings();
        const unsigned long stored[] = {settings.m_crBackgroundColor, settings.m_crGridColor,
                                        settings.m_crTextColor};
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(stored[n], n == element ? chosen : shown[n]) << element << n;
        m_pDlg.reset();
    }
}
