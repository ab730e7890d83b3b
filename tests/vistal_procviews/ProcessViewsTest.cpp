// The capture, prompt, graph settings and list settings step views: what
// they show and store, the plain-text message, a settings page that refuses
// keeping the user in the view, and each view taking the place of the blank
// view in the setup tree's property pane.

#include "devices/MeasurementResources.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "ordovan/TreeNodePair.h"
#include "processes/askel/PromptProcess.h"
#include "processes/bidder/CommandProcess.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "processes/snapwell/CaptureProcess.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingTarget.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/settings/GraphPageSettings.h"
#include "vistal/ui/settings/GraphSettingsDlg.h"
#include "vistal/ui/settings/GraphSettingsView.h"
#include "vistal/ui/settings/ListPageSignals.h"
#include "vistal/ui/settings/ListSettingsDlg.h"
#include "vistal/ui/settings/ListSettingsView.h"
#include "vistal/ui/setup/CaptureProcessView.h"
#include "vistal/ui/setup/CommandProcessView.h"
#include "vistal/ui/setup/PromptProcessView.h"
#include "vistal/ui/setup/TestSetupTreeView.h"
#include "vistal/ui/setup/TestSetupView.h"
#include "vistal/ui/setup/TreeNodeCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
// Finds the control with that id under root as type T, which is QWidget by default. A missing
// control is recorded as a failure naming the id, and null is returned.
template <class T = QWidget> T* Control(const QWidget& root, int id)
{
    T* control = ui_test::pFindControl<T>(&root, id);
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// Converts to std::string so that gtest compares against plain literals and prints readable
// values.
std::string Text(const QString& text)
{
    return text.toStdString();
}
} // namespace

class ProcessViewsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    // Each test points the fake application at the fixture's session. TearDown clears that pointer
    // before the session member is destroyed.
    void SetUp() override { m_app.m_pSession = &m_session; }
    void TearDown() override { m_app.m_pSession = nullptr; }

    CFakeApplication m_app;
    CSession m_session{false};
};

TEST_F(ProcessViewsTest, TheCaptureViewStoresAnyChoiceOfViewsBothClearIncluded)
{
    using View = CCaptureProcessView;
    const struct
    {
        bool graph, list;
        const char* name;
        bool typedGraph, typedList;
        const char* typedName;
    } cases[] = {
        {true, true, "", false, false, ""},
        {false, true, "Scan A", true, false, "Scan B"},
        {true, false, "Scan A", true, true, ""},
    };
    // One view serves every row, so each DisplayObject must overwrite all values left by the
    // previous step. The first row clears both boxes and the name.
    View view;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + "->" + c.typedName);
        CCaptureProcess step;
        step.SetReportGraph(c.graph);
        step.SetReportList(c.list);
        step.SetSnapshotName(c.name);
        // The step starts clean, so the dirty flag checked after the update reflects only what
        // bUpdateObject wrote.
        step.SetDirty(false, false);
        view.DisplayObject(&step, &m_session);
        auto* graph = Control<QCheckBox>(view, View::IDC_REPORT_GRAPH);
        auto* list = Control<QCheckBox>(view, View::IDC_REPORT_LIST);
        auto* name = Control<QLineEdit>(view, View::IDC_SNAPSHOT_NAME);
        EXPECT_EQ(graph->isChecked(), c.graph);
        EXPECT_EQ(list->isChecked(), c.list);
        EXPECT_EQ(Text(name->text()), c.name);

        graph->setChecked(c.typedGraph);
        list->setChecked(c.typedList);
        name->setText(QString::fromUtf8(c.typedName));
        ASSERT_TRUE(view.bUpdateObject());
        EXPECT_EQ(step.bGetReportGraph(), c.typedGraph);
        EXPECT_EQ(step.bGetReportList(), c.typedList);
        EXPECT_EQ(step.sGetSnapshotName().str(), c.typedName);
        // A value changed is a change of the test, to be saved.
        EXPECT_TRUE(step.IsDirty(false));

        step.SetDirty(false, false);
        // A second update with unchanged controls must leave the flag clear. Only a value that
        // actually changes marks the test as changed.
        ASSERT_TRUE(view.bUpdateObject());
        EXPECT_FALSE(step.IsDirty(false)) << "nothing changed";
    }
    EXPECT_EQ(Text(Control<QCheckBox>(view, View::IDC_REPORT_GRAPH)->text()), "Graph View");
    EXPECT_EQ(Text(Control<QCheckBox>(view, View::IDC_REPORT_LIST)->text()), "Signal List View");
    EXPECT_TRUE(ui_test::Messages().GetShown().empty());
    ui_test::SavePng(view, "capture_view");
}

TEST_F(ProcessViewsTest, ThePromptViewShowsTheStyleAndStoresTheStepNameAndThePlainMessage)
{
    using View = CPromptProcessView;
    const struct
    {
        PROMPTSTYLE stored;
        int checked;
        int chosen;
        PROMPTSTYLE written;
    } cases[] = {
        {PROMPTSTYLE_CONTINUE_CANCEL, View::IDC_CONTINUE_CANCEL, View::IDC_OK, PROMPTSTYLE_OK},
        {PROMPTSTYLE_OK, View::IDC_OK, View::IDC_CONTINUE_CANCEL, PROMPTSTYLE_CONTINUE_CANCEL},
        // Any other stored value is a Continue/Cancel prompt.
        {static_cast<PROMPTSTYLE>(4), View::IDC_CONTINUE_CANCEL, View::IDC_CONTINUE_CANCEL,
         PROMPTSTYLE_CONTINUE_CANCEL},
    };
    View view;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        CPromptProcess step;
        step.SetName("Turn the table");
        step.SetPrompt("old prompt");
        step.SetStyle(c.stored);
        step.SetMessage("<b>A</b>\nthen go on");
        view.DisplayObject(&step, &m_session);

        auto* prompt = Control<QLineEdit>(view, View::IDC_PROMPT);
        // The read-only prompt field shows the step's name, not the stored "old prompt". After the
        // update, the stored prompt is that name.
        EXPECT_TRUE(prompt->isReadOnly());
        EXPECT_EQ(Text(prompt->text()), "Turn the table");
        // Markup in the message is text like any other.
        auto* message = Control<QPlainTextEdit>(view, View::IDC_MESSAGE);
        EXPECT_EQ(Text(message->toPlainText()), "<b>A</b>\nthen go on");
        EXPECT_TRUE(Control<QRadioButton>(view, c.checked)->isChecked());
        // Summing the two checked states shows that exactly one style button is on.
        EXPECT_EQ(Control<QRadioButton>(view, View::IDC_CONTINUE_CANCEL)->isChecked() +
                      Control<QRadioButton>(view, View::IDC_OK)->isChecked(),
                  1);

        Control<QRadioButton>(view, c.chosen)->setChecked(true);
        ASSERT_TRUE(view.bUpdateObject());
        EXPECT_EQ(step.eGetStyle(), c.written);
        EXPECT_EQ(step.sGetPrompt().str(), "Turn the table");
        EXPECT_EQ(step.sGetMessage().str(), "<b>A</b>\nthen go on");
    }
    EXPECT_EQ(Text(Control<QRadioButton>(view, View::IDC_CONTINUE_CANCEL)->text()),
              "Continue/Cancel");
    EXPECT_EQ(Text(Control<QGroupBox>(view, View::IDC_STYLE_GROUP)->title()), "Prompt Style");
    ui_test::SavePng(view, "prompt_view");
}

// Each settings view over its step: the hosted sheet, the name, and a page
// that refuses a value.
TEST_F(ProcessViewsTest, ASettingsViewHostsItsSheetAndARefusingPageRefusesTheUpdate)
{
    CGraphSettingsProcess graphStep;
    CListSettingsProcess listStep;
    CGraphSettingsView graphView;
    CListSettingsView listView;
    // References let one loop drive both kinds of view. nameLabel is the control id of the name
    // label, page is the sheet page that holds badField, and badField is a field that rejects "x".
    const struct
    {
        const char* name;
        CProcessView& view;
        CProcess& step;
        CPropertySheet& sheet;
        int nameLabel;
        int page;
        int badField;
    } cases[] = {
        {"Graph <i>one</i>", graphView, graphStep, graphView.GetSheet(), 1314, 0,
         CGraphPageSettings::IDC_DB_PER_DIV},
        {"List <i>one</i>", listView, listStep, listView.GetSheet(), 1315, 1,
         CListPageSignals::IDC_TOP_N},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ui_test::ResetMessages();
        c.step.SetName(c.name);
        c.view.resize(700, 560);
        // The view is shown so that the visibility checks mean something. In Qt, isVisible is true
        // only when the widget and all its ancestors are shown.
        c.view.show();
        c.view.DisplayObject(&c.step, &m_session);
        // The sheet is a child where the hidden container stands, without
        // buttons of its own.
        EXPECT_EQ(c.sheet.parentWidget(), &c.view);
        EXPECT_FALSE(c.sheet.isWindow());
        EXPECT_TRUE(c.sheet.isVisible());
        EXPECT_FALSE(Control<QGroupBox>(c.view, 1055)->isVisible());
        for (int button : {IDOK, IDCANCEL, CPropertySheet::IDC_APPLY, CPropertySheet::IDC_HELP})
            EXPECT_FALSE(Control<QPushButton>(c.sheet, button)->isVisible()) << button;
        auto* name = Control<QLabel>(c.view, c.nameLabel);
        EXPECT_EQ(Text(name->text()), c.name);
        // Because the label uses plain text, the name shows "<i>one</i>" as written rather than as
        // markup.
        EXPECT_EQ(name->textFormat(), Qt::PlainText);
        // With every page at its loaded values the update succeeds. The refusal below comes only
        // from the one field set to "x".
        EXPECT_TRUE(c.view.bUpdateObject());

        c.sheet.SetActivePage(c.page);
        auto* field = Control<QLineEdit>(*c.sheet.GetPage(c.page), c.badField);
        field->setText("x");
        // The refused update raises one message, 4820, and keeps the sheet on the page holding the
        // bad field instead of moving elsewhere.
        EXPECT_FALSE(c.view.bUpdateObject());
        EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{4820});
        EXPECT_EQ(c.sheet.GetActiveIndex(), c.page);
        // Escape in the page leaves the sheet where it is.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers the key to the field at once, so the visibility check right after
        // sees its effect.
        QApplication::sendEvent(field, &escape);
        EXPECT_TRUE(c.sheet.isVisible());
        ui_test::SavePng(c.view,
                         c.nameLabel == 1314 ? "graph_settings_view" : "list_settings_view");
    }
}

// The default library and test in the setup view, with one step of each
// kind in the test's sequence.
class ProcessViewsInTreeTest : public ProcessViewsTest
{
protected:
    void SetUp() override
    {
        // The order matters here. The library and test are built from the defaults, and the test
        // gets the library as its resources. The pair holds the library first and the test second,
        // and the test is linked to the pair. Only then are the five steps added, the setup view
        // displayed and the sequence node selected.
        m_library.reset(pCreateDefaultSystemResources());
        m_test.reset(pCreateDefaultTestSetup());
        m_test->SetResources(m_library.get());
        m_pair = std::make_unique<CTreeNodePair>(true);
        m_pair->SetFirst(m_library.get());
        m_pair->SetSecond(m_test.get());
        m_test->SetResourcesAndSetup(m_pair.get());
        m_app.m_pSession = m_test.get();
        m_app.m_pTreeNodePair = m_pair.get();
        m_app.m_pMainWnd = &m_main;
        Step(new CCaptureProcess, "Capture", VIEW_CLASS(CCaptureProcessView));
        Step(new CPromptProcess, "Prompt", VIEW_CLASS(CPromptProcessView));
        Step(new CGraphSettingsProcess, "Graph", VIEW_CLASS(CGraphSettingsView));
        Step(new CListSettingsProcess, "List", VIEW_CLASS(CListSettingsView));
        Step(new CCommandProcess, "Command", VIEW_CLASS(CCommandProcessView));
        m_view = std::make_unique<CTestSetupView>();
        m_view->resize(900, 600);
        CTestSetupTreeView::SetFirstSelection(false);
        m_view->show();
        m_view->Display(m_test.get(), m_library.get(), m_pair.get());
        Tree().SelectNode("Test Sequence", false, false, false, 0, 0);
    }

    void TearDown() override
    {
        // The view goes first, while the test and pair it displays still exist. The test's links
        // to the pair and library are then cleared before the pair is freed. The base TearDown
        // clears the session pointer last.
        m_view.reset();
        m_test->SetResourcesAndSetup(nullptr);
        m_test->SetResources(nullptr);
        m_pair.reset();
        m_app.m_pTreeNodePair = nullptr;
        m_app.m_pMainWnd = nullptr;
        ProcessViewsTest::TearDown();
    }

    // Names the step, binds its view class for the property pane and appends it to the test's
    // sequence.
    void Step(CProcess* step, const char* name, const CRuntimeClass* view)
    {
        step->SetName(name);
        step->SetViewRTClass(view);
        m_test->pGetSequence()->AddSubNode(step);
    }
    CTreeNode* Node(const char* name) const
    {
        return m_test->pGetSequence()->pGetSubNode(name, 0, 0);
    }
    CTestSetupTreeView& Tree() const { return *m_view->pGetTreeView(); }
    // The view the tree shows for the selected node. The checks below expect it to be non-null
    // once a step is selected.
    CTreeNodeView* Pane() const { return Tree().pGetPropertyView(); }
    // Selects the step as the user does.
    void Click(CTreeNode* node)
    {
        QTreeWidgetItem* item = Tree().GetTree().hGetItemFromNode(node, true);
        ASSERT_NE(item, nullptr);
        Tree().GetTree().setCurrentItem(item);
    }

    // A mouse press on the step's item, as the user leaves the pane for it.
    void Press(CTreeNode* node)
    {
        CTreeNodeCtrl& ctrl = Tree().GetTree();
        QTreeWidgetItem* item = ctrl.hGetItemFromNode(node, true);
        ASSERT_NE(item, nullptr);
        const QPoint at = ctrl.visualItemRect(item).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, ctrl.viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ctrl.viewport(), &press);
    }

    CRecordingTarget m_main;
    std::unique_ptr<CMeasurementResources> m_library;
    std::unique_ptr<CSession> m_test;
    std::unique_ptr<CTreeNodePair> m_pair;
    std::unique_ptr<CTestSetupView> m_view;
};

TEST_F(ProcessViewsInTreeTest, EachStepShowsInItsOwnViewInThePropertyPane)
{
    const struct
    {
        const char* step;
        const CRuntimeClass* view;
    } cases[] = {
        {"Capture", VIEW_CLASS(CCaptureProcessView)}, {"Prompt", VIEW_CLASS(CPromptProcessView)},
        {"Graph", VIEW_CLASS(CGraphSettingsView)},    {"List", VIEW_CLASS(CListSettingsView)},
        {"Command", VIEW_CLASS(CCommandProcessView)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        // The factory must have the step's view class bound before selecting the step can produce
        // that view.
        EXPECT_TRUE(view_factory::bIsBound(c.view));
        Click(Node(c.step));
        ASSERT_NE(Pane(), nullptr);
        // The pane is of the step's own view class and holds that exact step node.
        EXPECT_EQ(Pane()->GetRuntimeClass(), c.view);
        EXPECT_EQ(Pane()->pGetNode(), Node(c.step));
    }
    // Leaving the prompt's view writes the prompt text typed there back.
    Click(Node("Prompt"));
    Control<QLineEdit>(*Pane(), CPromptProcessView::IDC_PROMPT)->setText("Ready?");
    // Pressing on Capture first writes the prompt pane's values back, so "Ready?" reaches the
    // prompt step, and then Capture is shown.
    Press(Node("Capture"));
    EXPECT_EQ(Tree().pGetShownNode(), Node("Capture"));
    EXPECT_EQ(dynamic_cast<CPromptProcess*>(Node("Prompt"))->sGetPrompt().str(), "Ready?");
}

TEST_F(ProcessViewsInTreeTest, ARefusingSettingsPageKeepsTheUserInItsView)
{
    Click(Node("Graph"));
    auto* view = dynamic_cast<CGraphSettingsView*>(Pane());
    ASSERT_NE(view, nullptr);
    auto* field = Control<QLineEdit>(*view, CGraphPageSettings::IDC_DB_PER_DIV);
    field->setText("x");
    // The field gets focus and pending events are processed, so the bad value is the edited one
    // when the press arrives.
    field->setFocus();
    QApplication::processEvents();

    Press(Node("Capture"));
    EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{4820});
    // The press is refused: the Graph step stays shown and the pane is the same view object, not a
    // new one.
    EXPECT_EQ(Tree().pGetShownNode(), Node("Graph"));
    EXPECT_EQ(Pane(), view);
}
