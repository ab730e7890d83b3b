// The setup window (help strip over the three lower views chosen by key)
// and the test header view and dialog over the default test.

#include "vistal/ui/setup/TestSetupWHelpView.h"

#include "devices/MeasurementResources.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/TreeNodePair.h"
#include "platform/OleDateTime.h"
#include "richtext/RichText.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingTarget.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/setup/SessionHeaderDlg.h"
#include "vistal/ui/setup/SessionHeaderView.h"
#include "vistal/ui/setup/ShowSetupView.h"
#include "vistal/ui/setup/TestHeaderView.h"
#include "vistal/ui/setup/TestSetupTreeView.h"
#include "vistal/ui/setup/TestSetupView.h"
#include "vistal/ui/setup/TreeNodeCtrl.h"
#include "widgery/ui/EMCRichEditView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextDocument>
#include <QTimer>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using ui_test::pFindControl;

namespace
{
// The default test with fixed created and modified times, shown with the
// default library.
class SetupWindowTest : public ::testing::Test
{
protected:
    // Set once for the whole suite; the label and help-text checks below compare against English
    // strings, so every test depends on this succeeding.
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    // Builds the fixture in dependency order: library and session first, then the pair that refers
    // to both, then the fake application's pointers, and only then the window.
    void SetUp() override
    {
        m_library.reset(pCreateDefaultSystemResources());
        m_session.reset(pCreateDefaultTestSetup());
        // Fixed times keep the header's date fields the same on every run.
        m_session->SetCreatedDateTime(COleDateTime(2026, 3, 4, 5, 6, 7));
        m_session->SetModifiedDateTime(COleDateTime(2026, 8, 9, 10, 11, 12));
        m_session->SetResources(m_library.get());
        // The pair is given the library as first and the session as second, while the fixture's
        // unique_ptrs keep owning both.
        m_pair = std::make_unique<CTreeNodePair>(true);
        m_pair->SetFirst(m_library.get());
        m_pair->SetSecond(m_session.get());
        m_app.m_pSession = m_session.get();
        m_app.m_pTreeNodePair = m_pair.get();
        m_app.m_pMainWnd = &m_main;
        // Created after m_app is wired, so the session, pair and main window are already set on
        // the application when the window is built.
        m_window = std::make_unique<CTestSetupWHelpView>();
        m_window->resize(900, 600);
    }

    // Undoes SetUp in reverse: the window goes first while the session and pair still exist, then
    // the session's library pointer is cleared, and the application's pointers are nulled so none
    // outlives the objects they name.
    void TearDown() override
    {
        m_window.reset();
        m_session->SetResources(nullptr);
        m_pair.reset();
        m_app.m_pSession = nullptr;
        m_app.m_pTreeNodePair = nullptr;
        m_app.m_pMainWnd = nullptr;
    }

    // The tests pass keys such as 349, 383 and 904 and then check which lower view the window
    // chose.
    void Show(UINT key) { m_window->Display(m_session.get(), m_library.get(), m_pair.get(), key); }
    // Reaches the tree control inside the setup view's tree pane, used to see which section sits
    // at the top.
    CTreeNodeCtrl& Ctrl() const { return m_window->GetTestSetupView().pGetTreeView()->GetTree(); }
    CSessionHeaderView& Header() const { return *m_window->GetHeaderView().pGetHeaderView(); }
    // Dereferenced without a check, so it expects a QLineEdit with that id somewhere under root.
    QLineEdit& Edit(QWidget& root, unsigned int id) const
    {
        return *pFindControl<QLineEdit>(&root, static_cast<int>(id));
    }

    // Members are destroyed in reverse order, so m_window, declared last, goes before the pair,
    // session and library it was given, and the session goes before the library.
    CFakeApplication m_app;
    CRecordingTarget m_main;
    std::unique_ptr<CMeasurementResources> m_library;
    std::unique_ptr<CSession> m_session;
    std::unique_ptr<CTreeNodePair> m_pair;
    std::unique_ptr<CTestSetupWHelpView> m_window;
};

// The runs of the help strip: text, bold, points.
struct TextRun
{
    std::string text;
    bool bold;
    // Derived in Runs as the run's height divided by 20 with integer division, so 240 gives 12 and
    // 250 also gives 12.
    int points;
};
// Parses the control's RTF back into paragraphs and flattens every run of every paragraph into one
// list, in order, so tests check text and formatting rather than raw RTF.
std::vector<TextRun> Runs(const CEMCRichEditCtrl& control)
{
    CRichText text;
    text.SetTextRTF(control.GetTextRTF());
    std::vector<TextRun> runs;
    for (const CRichParagraph& paragraph : text.GetParagraphs())
        for (const CRichRun& run : paragraph.runs)
            runs.push_back({run.sText.str(), run.format.bBold, run.format.nHeight / 20});
    return runs;
}

TEST_F(SetupWindowTest, KeysChooseTheLowerViewAndOnlyTheSetupTakesSections)
{
    // Before any Display no lower view is chosen, yet an update still reports success.
    EXPECT_EQ(m_window->pGetLowerView(), nullptr);
    EXPECT_TRUE(m_window->bUpdateObject());
    // Each key must select exactly its own lower view and make it visible within the window.
    const struct
    {
        UINT key;
        QWidget* view;
    } cases[] = {{349, &m_window->GetTestSetupView()},
                 {383, &m_window->GetShowSetupView()},
                 {904, &m_window->GetHeaderView()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        Show(c.key);
        EXPECT_EQ(m_window->pGetLowerView(), c.view);
        EXPECT_TRUE(c.view->isVisibleTo(m_window.get()));
    }
    // An unknown key leaves the current lower view in place, here the header chosen by the last
    // case.
    Show(777);
    EXPECT_EQ(m_window->pGetLowerView(), &m_window->GetHeaderView());

    // While the header shows, sections are not passed on.
    m_window->SelectNode("Equipment", false, false, false, 0, 0);
    // The header stays chosen, and the tree's first item is unchanged.
    EXPECT_EQ(m_window->pGetLowerView(), &m_window->GetHeaderView());
    EXPECT_EQ(Ctrl().topLevelItem(0)->text(0).toStdString(), "Limit Lines");
    // With the setup view chosen again, the same selection reaches the tree and puts "Equipment"
    // first.
    m_window->SetMainView(349);
    m_window->SelectNode("Equipment", false, false, false, 0, 0);
    EXPECT_EQ(Ctrl().topLevelItem(0)->text(0).toStdString(), "Equipment");

    // Without a library the tree and the pane are emptied.
    m_window->Display(m_session.get(), nullptr, m_pair.get(), 349);
    EXPECT_EQ(Ctrl().topLevelItemCount(), 0);
    auto& splitter = m_window->GetTestSetupView().GetSplitter();
    // The right pane of the setup view's splitter must now be a blank view.
    EXPECT_EQ(dynamic_cast<CTreeNodeView*>(splitter.widget(1))->GetRuntimeClass()->m_lpszClassName,
              std::string("CBlankView"));
}

// The joined runs must read title, a colon, two spaces and the text; the first run starts with the
// title in bold 12 points, and the last run is exactly the text, plain, in 10 points.
TEST_F(SetupWindowTest, HelpStripShowsTheBoldTitleAndTheText)
{
    const struct
    {
        UINT key;
        const char* title;
        const char* text;
    } cases[] = {
        {904, "Header",
         "Define optional information to include in reports. The header is saved and recalled "
         "with individual tests and test setups."},
        {383, "Show Setup",
         "View limits, equipment, signal paths, and sweep and measure settings for the current "
         "test setup."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        m_window->SetMainView(c.key);
        const std::vector<TextRun> runs = Runs(m_window->GetHelpView());
        // At least two runs, so front and back are different runs.
        ASSERT_GE(runs.size(), 2u);
        std::string all;
        for (const TextRun& run : runs)
            all += run.text;
        EXPECT_EQ(all, std::string(c.title) + ":  " + c.text);
        // Only the prefix is compared, since the first run may also carry the colon and spaces.
        EXPECT_EQ(runs.front().text.substr(0, std::string(c.title).size()), c.title);
        EXPECT_TRUE(runs.front().bold);
        EXPECT_EQ(runs.front().points, 12);
        EXPECT_EQ(runs.back().text, c.text);
        EXPECT_FALSE(runs.back().bold);
        EXPECT_EQ(runs.back().points, 10);
    }
    // 349 leaves the strip as it is.
    m_window->SetMainView(349);
    EXPECT_EQ(Runs(m_window->GetHelpView()).front().text.substr(0, 10), "Show Setup");
}

// The help strip is as high as its text at the window's width (the longest
// help, of the test sequence, takes several lines), so that no line is cut;
// a short help keeps the strip's usual height, and the lower pane keeps
// most of the window.
TEST_F(SetupWindowTest, HelpStripShowsItsWholeText)
{
    // The first two cases set the same help at two widths, so the narrower window has to wrap it
    // onto more lines; the third sets a short help.
    const struct
    {
        int width;
        UINT title;
        UINT text;
    } cases[] = {{900, 369, 63014}, {500, 369, 63014}, {900, 383, 3506}};
    // Shown, and with events processed after each change, so layout gives the strip and viewport
    // real sizes before they are measured.
    m_window->show();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        m_window->resize(c.width, 600);
        m_window->SetHelpView(c.title, c.text);
        QCoreApplication::processEvents();
        CEMCRichEditView& help = m_window->GetHelpView();
        QWidget* strip = help.parentWidget();
        // The document height can be fractional, so it is rounded up before checking that the
        // whole text fits in the viewport.
        EXPECT_LE(std::ceil(help.document()->size().height()), help.viewport()->height());
        EXPECT_GE(strip->height(), CTestSetupWHelpView::HELP_HEIGHT);
        // At a window height of 600 the strip may take at most 200 pixels.
        EXPECT_LE(strip->height(), 600 / 3);
    }
}

TEST_F(SetupWindowTest, HeaderViewShowsLabelsAndRoundTripsTheFiveFields)
{
    Show(904);
    const struct
    {
        unsigned int label;
        const char* text;
    } labels[] = {{1259, "Customer Name"}, {1260, "Project Number"}, {1261, "Operator Name"},
                  {1262, "EUT Name"},      {1265, "Description"},    {1263, "Date Created"},
                  {1264, "Date Modified"}};
    for (const auto& l : labels)
        EXPECT_EQ(pFindControl<QLabel>(&Header(), l.label)->text().toStdString(), l.text);
    // The created date is shown, but it cannot be edited.
    EXPECT_FALSE(Edit(Header(), CSessionHeaderView::IDC_CREATED).isEnabled());
    EXPECT_FALSE(Edit(Header(), CSessionHeaderView::IDC_CREATED).text().isEmpty());

    struct Field
    {
        unsigned int id;
        const char* value;
        CString (CSession::*get)() const;
    };
    const Field fields[] = {{CSessionHeaderView::IDC_CUSTOMER, "Acme", &CSession::sGetCustomerName},
                            {CSessionHeaderView::IDC_PROJECT, "P-42", &CSession::sGetProjectNumber},
                            {CSessionHeaderView::IDC_OPERATOR, "Kim", &CSession::sGetOperatorName},
                            {CSessionHeaderView::IDC_EUT, "Router", &CSession::sGetEUTDescription}};
    for (const Field& f : fields)
        Edit(Header(), f.id).setText(f.value);
    pFindControl<QPlainTextEdit>(&Header(), CSessionHeaderView::IDC_DESCRIPTION)
        ->setPlainText("Line one\nLine two");
    Edit(Header(), CSessionHeaderView::IDC_CREATED).setText("garbage");
    const COleDateTime created = m_session->GetCreatedDateTime();

    // Each update sends 35061 once, also when nothing changed.
    for (size_t n : {1u, 2u})
    {
        // The second pass has no new edits, yet the count still rises to 2, so the message goes
        // out on every update.
        EXPECT_TRUE(m_window->bUpdateObject());
        EXPECT_EQ(m_main.nCount(WM_SETUP_SUMMARY_UPDATE), n);
    }
    // Each field is read back through its member-function pointer and must match what was typed.
    for (const Field& f : fields)
        EXPECT_EQ(((*m_session).*f.get)().str(), f.value);
    EXPECT_EQ(m_session->sGetNotes().str(), "Line one\nLine two");
    EXPECT_TRUE(m_session->GetCreatedDateTime() == created);

    // Shown again, the fields come back from the test.
    Show(383);
    Show(904);
    for (const Field& f : fields)
        EXPECT_EQ(Edit(Header(), f.id).text().toStdString(), f.value);
}

// The handler for the summary message edits the customer field and calls bUpdateObject again from
// inside the first update; that nested call must return false, the outer value must stay, and the
// message must go out only once.
TEST_F(SetupWindowTest, ANestedHeaderUpdateIsRefused)
{
    Show(904);
    m_session->SetCustomerName("Before");
    // Starts true, so the later check also shows that the handler ran and received false.
    bool bNested = true;
    m_main.SetHandler(
        [&](UINT message, WPARAM, LPARAM)
        {
            if (message == WM_SETUP_SUMMARY_UPDATE)
            {
                Edit(Header(), CSessionHeaderView::IDC_CUSTOMER).setText("Nested");
                bNested = Header().bUpdateObject();
            }
            return LRESULT(0);
        });
    Edit(Header(), CSessionHeaderView::IDC_CUSTOMER).setText("Outer");
    EXPECT_TRUE(Header().bUpdateObject());
    EXPECT_FALSE(bNested);
    EXPECT_EQ(m_session->sGetCustomerName().str(), "Outer");
    EXPECT_EQ(m_main.nCount(WM_SETUP_SUMMARY_UPDATE), 1u);
}

TEST_F(SetupWindowTest, HeaderDialogWritesOnOkAndChangesNothingOnCancel)
{
    // Cancel must leave "Old" and return IDCANCEL; OK must store "New" and return IDOK.
    const struct
    {
        bool ok;
        const char* customer;
        int result;
    } cases[] = {{false, "Old", IDCANCEL}, {true, "New", IDOK}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ok);
        // Reset on each pass, so each case starts from "Old" whatever the previous case stored.
        m_session->SetCustomerName("Old");
        CSessionHeaderDlg dialog(m_session.get(), nullptr);
        // DoModal blocks in its own event loop, so the edit and the button click are queued on a
        // zero timer that fires once that loop runs.
        QTimer::singleShot(
            0, &dialog,
            [&]
            {
                EXPECT_EQ(dialog.windowTitle(), "Test Header");
                Edit(*dialog.pGetView(), CSessionHeaderView::IDC_CUSTOMER).setText("New");
                // Buttons are found by ids 1 and 2, the values of IDOK and IDCANCEL.
                pFindControl<QPushButton>(&dialog, c.ok ? 1 : 2)->click();
            });
        EXPECT_EQ(dialog.DoModal(), c.result);
        // Once closed, the dialog no longer hands out its header view.
        EXPECT_EQ(dialog.pGetView(), nullptr);
        EXPECT_EQ(m_session->sGetCustomerName().str(), c.customer);
    }
}
} // namespace
