// Ticks made in the trace lists of the sequence steps' panes on a real X
// display: the X server's test extension moves the pointer and clicks the
// tick box of an entry, and the user then leaves the pane without touching
// anything else in it. The tick is the step's on every way out of the pane
// (a click on another step, a switch of the outlook folder, Save, a run of
// the sequence, closing the program with its save), in the test and in the
// file the test is saved to; coming back, the pane shows it ticked.

#include "mainapp/TestFileCommands.h"
#include "mainapp_display/DisplayRoadFixture.h"
#include "ordovan/Session.h"
#include "processes/pekkel/TraceToRosteless.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "processes/plottel/TraceMathProcess.h"
#include "testsupport/FlatTrace.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RunEnds.h"
#include "testsupport/ScriptedFileDialogs.h"
#include "testsupport/StoredTest.h"
#include "testsupport/XInput.h"
#include "vistal/ui/report/TraceMathView.h"
#include "vistal/ui/report/TraceToListView.h"
#include "vistal/ui/settings/GraphPageSettings.h"
#include "vistal/ui/settings/GraphSettingsView.h"

#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pane_ticks
{
constexpr int WAIT_MS = DisplayRoadFixture::ACTIVE_WAIT_MS;
constexpr const char* GRAPH_STEP = "Test Sequence^Untitled Graph Settings";
constexpr const char* MATH_STEP = "Test Sequence^Untitled Trace Operations";
constexpr const char* PEAKS_STEP = "Test Sequence^Untitled Add Peaks to List";
// The trace the user ticks; none of the steps has it ticked before.
constexpr const char* TICKED = "Scan B";

bool bHolds(const std::vector<CString>& names, const char* name)
{
    return std::find(names.begin(), names.end(), CString(name)) != names.end();
}

// The traces an add-peaks step searches.
std::vector<CString> PeaksTraces(CTreeNode* node)
{
    std::vector<CString> names;
    if (const auto* step = dynamic_cast<const CTraceToRosteless*>(node))
        step->GetTraceNames(names);
    return names;
}

class PaneTicksOnDisplayTest : public DisplayRoadFixture
{
protected:
    // Two traces in the test, offered by every trace list, and a sequence
    // of a graph-settings, a trace-math and an add-peaks step.
    void SetUp() override
    {
        DisplayRoadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_pointer = std::make_unique<XInput>(ui_test::pRealDisplay());
        ASSERT_TRUE(m_pointer->bReady()) << "the X test extension could not be reached";
        ASSERT_NE(Test().Insert(pNewFlatTrace("Scan A", 0x0000ff)), nullptr);
        ASSERT_NE(Test().Insert(pNewFlatTrace(TICKED, 0x008000)), nullptr);
        SetupItem(setup_road::TEST_SEQUENCE);
        for (const char* step :
             {"New Graph Settings", "New Trace Operations", "New Add Peaks to List"})
        {
            ASSERT_NE(Click("Test Sequence"), nullptr);
            ASSERT_TRUE(bMenuCommand(step)) << step;
        }
        // Nothing of the steps' first display is left to store.
        ASSERT_NE(Click("Test Sequence"), nullptr);
    }

    // A click of the pointer on the tree's item of that path, its folders
    // opened first; the item is then the current one.
    void ClickNode(const char* path)
    {
        CTreeNode* node = Pair().pGetNodeFromPath(path, 0, 0);
        ASSERT_NE(node, nullptr) << path;
        QTreeWidgetItem* item = Ctrl().hGetItemFromNode(node, true);
        ASSERT_NE(item, nullptr) << path;
        for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
            up->setExpanded(true);
        Ctrl().scrollToItem(item);
        Settle();
        // On the item's icon and the start of its label, which a wide pane
        // beside the tree leaves in sight.
        const QRect rect = Ctrl().visualItemRect(item);
        const QPoint at(std::min(rect.center().x(), rect.left() + 30), rect.center().y());
        ASSERT_TRUE(Ctrl().viewport()->rect().contains(at)) << path;
        ASSERT_TRUE(m_pointer->bClick(*Ctrl().viewport(), at)) << path;
        ASSERT_TRUE(QTest::qWaitFor([&] { return Ctrl().currentItem() == item; }, WAIT_MS)) << path;
        Settle();
    }

    // The trace list of the pane shown; null when the pane is no step's
    // with a trace list.
    QListWidget* pTraceList()
    {
        QWidget* pane = Tree().pGetPropertyView();
        int nId = 0;
        if (Pane<CTraceToListView>())
            nId = CTraceToListView::IDC_TRACES;
        else if (Pane<CTraceMathView>())
            nId = CTraceMathView::IDC_HOLD_TRACES;
        else if (Pane<CGraphSettingsView>())
            nId = CGraphPageSettings::IDC_TRACES;
        return nId ? ui_test::pFindControl<QListWidget>(pane, nId) : nullptr;
    }

    static bool bTicked(const QListWidget& list, const char* text)
    {
        const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
        return found.size() == 1 && found.front()->checkState() == Qt::Checked;
    }

    // A click of the pointer on the tick box of the list's entry of that
    // text; the entry is ticked then.
    void Tick(QListWidget* list, const char* text)
    {
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isVisible());
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text;
        ASSERT_EQ(found.front()->checkState(), Qt::Unchecked) << text;
        list->scrollToItem(found.front());
        Settle();
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.rect = list->visualItemRect(found.front());
        option.features =
            QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = found.front()->text();
        const QRect box =
            list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        // No key follows (XInput::bSettle would send one): the click alone.
        ASSERT_TRUE(m_pointer->bClick(*list->viewport(), box.center())) << text;
        ASSERT_TRUE(QTest::qWaitFor([&] { return bTicked(*list, text); }, WAIT_MS)) << text;
    }

    std::unique_ptr<XInput> m_pointer;
};

// How the user leaves the add-peaks step's pane.
enum WAY_OUT
{
    CLICK_STEP,    // a click on the step above
    SWITCH_FOLDER, // the outlook bar's Test folder
    SAVE,          // File > Save
    RUN,           // Test > Run Test Sequence
    CLOSE          // closing the window, Yes to saving
};

std::string WayOutName(const ::testing::TestParamInfo<WAY_OUT>& info)
{
    const char* const names[] = {"ClickStep", "SwitchFolder", "Save", "Run", "Close"};
    return names[info.param];
}

class TickWayOutOnDisplayTest : public PaneTicksOnDisplayTest,
                                public ::testing::WithParamInterface<WAY_OUT>
{
};
} // namespace pane_ticks

using pane_ticks::PaneTicksOnDisplayTest;
using pane_ticks::TickWayOutOnDisplayTest;

// A trace ticked in the add-peaks step's "Add Signals from", the pane then
// left: the step searches both traces, the one its first display ticked and
// the one ticked by the user, and so does the step in the saved file.
TEST_P(TickWayOutOnDisplayTest, ATraceTickedInTheAddPeaksStepIsKept)
{
    using namespace pane_ticks;
    const std::string file = (m_folder.Path() / "Ticked.tdb").string();
    ScriptedFileDialogs dialogs;
    dialogs.m_files.push_back(file);
    CTreeNode* step = Test().pGetNodeFromPath(PEAKS_STEP, 0, 0);
    ASSERT_NE(step, nullptr);
    if (GetParam() == RUN)
        // The run has the add-peaks step alone to do.
        for (const char* other : {GRAPH_STEP, MATH_STEP})
            Test().pGetNodeFromPath(other, 0, 0)->Enable(false);
    ASSERT_NO_FATAL_FAILURE(ClickNode(PEAKS_STEP));
    ASSERT_NE(Pane<CTraceToListView>(), nullptr);
    ASSERT_EQ(PeaksTraces(step), std::vector<CString>{"Scan A"});
    ASSERT_NO_FATAL_FAILURE(Tick(pTraceList(), TICKED));

    switch (GetParam())
    {
    case CLICK_STEP:
        ASSERT_NO_FATAL_FAILURE(ClickNode(MATH_STEP));
        break;
    case SWITCH_FOLDER:
        Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
        Settle();
        break;
    case SAVE:
        ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE));
        break;
    case RUN:
        ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE));
        ASSERT_TRUE(run_ends::bRunEnds(Frame(), Test()));
        break;
    case CLOSE:
        ui_test::Messages().AnswerBox(IDYES);
        Frame().close();
        Settle();
        ASSERT_FALSE(Frame().isVisible());
        break;
    }
    const std::vector<CString> both{"Scan A", TICKED};
    if (GetParam() != CLOSE)
    {
        EXPECT_EQ(PeaksTraces(step), both);
        if (GetParam() != SAVE)
        {
            ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE));
        }
        // Back in the step, the pane shows it ticked.
        SetupItem(setup_road::TEST_SEQUENCE);
        ASSERT_NO_FATAL_FAILURE(ClickNode(MATH_STEP));
        ASSERT_NO_FATAL_FAILURE(ClickNode(PEAKS_STEP));
        ASSERT_NE(pTraceList(), nullptr);
        EXPECT_TRUE(bTicked(*pTraceList(), TICKED));
    }
    const std::unique_ptr<CSession> stored = pStoredTest(file);
    EXPECT_EQ(PeaksTraces(stored->pGetNodeFromPath(PEAKS_STEP, 0, 0)), both);
}

INSTANTIATE_TEST_SUITE_P(WaysOut, TickWayOutOnDisplayTest,
                         ::testing::Values(pane_ticks::CLICK_STEP, pane_ticks::SWITCH_FOLDER,
                                           pane_ticks::SAVE, pane_ticks::RUN, pane_ticks::CLOSE),
                         pane_ticks::WayOutName);

// A trace ticked in the trace list of each kind of step that has one, the
// pane left by a click on another step: the step holds the trace, and its
// pane shows it ticked when clicked again.
TEST_F(PaneTicksOnDisplayTest, ATraceTickedInEachStepsListIsKeptWhenAnotherStepIsClicked)
{
    using namespace pane_ticks;
    // The trace-math step makes a max-hold trace, so its list takes ticks.
    auto* math = dynamic_cast<CTraceMathProcess*>(Test().pGetNodeFromPath(MATH_STEP, 0, 0));
    ASSERT_NE(math, nullptr);
    math->SetCreateMaxTrace(true);
    math->SetMaxTraceName("Max Hold");
    struct Case
    {
        const char* step;
        const char* other; // the step clicked to leave it
        // The pane is so wide that the tree beside it is out of the
        // pointer's reach: the click on the other step is sent to the tree.
        bool bWide;
        std::function<std::vector<CString>(CTreeNode*)> traces;
    };
    const Case cases[] = {
        {PEAKS_STEP, MATH_STEP, false, PeaksTraces},
        {MATH_STEP, PEAKS_STEP, false,
         [](CTreeNode* node)
         {
             CTraceMathProcess::CNameVector names;
             if (auto* step = dynamic_cast<CTraceMathProcess*>(node))
                 step->GetMinMaxTraceNames(names);
             return std::vector<CString>(names.begin(), names.end());
         }},
        {GRAPH_STEP, PEAKS_STEP, true,
         [](CTreeNode* node)
         {
             std::vector<CString> names;
             if (auto* step = dynamic_cast<CGraphSettingsProcess*>(node))
                 names.assign(step->GetGraphSettings().m_CompositeTraces.begin(),
                              step->GetGraphSettings().m_CompositeTraces.end());
             return names;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.step);
        CTreeNode* step = Test().pGetNodeFromPath(c.step, 0, 0);
        ASSERT_NE(step, nullptr);
        ASSERT_NO_FATAL_FAILURE(ClickNode(c.step));
        ASSERT_FALSE(bHolds(c.traces(step), TICKED));
        ASSERT_NO_FATAL_FAILURE(Tick(pTraceList(), TICKED));
        if (c.bWide)
        {
            ASSERT_NE(Click(c.other), nullptr);
        }
        else
        {
            ASSERT_NO_FATAL_FAILURE(ClickNode(c.other));
        }
        EXPECT_TRUE(bHolds(c.traces(step), TICKED));
        ASSERT_NO_FATAL_FAILURE(ClickNode(c.step));
        ASSERT_NE(pTraceList(), nullptr);
        EXPECT_TRUE(bTicked(*pTraceList(), TICKED));
    }
    EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{});
}
