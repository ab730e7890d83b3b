// The main window's menus on a real X display, reached with real keys and
// clicks through the window system: Alt and a menu's letter, then an
// entry's letter, runs that entry (the entries whose letters were taken
// twice once included), and F10 opens the menu bar at its first menu. And a
// storm of Alt and menu letters, arrow keys, F5, Escape and clicks on the
// menu bar, the View menu's Traces entry and its traces, bounded in count,
// while a sweep runs on the simulated receiver: each step is taken in by
// the program before the next, the View menu rebuilding its sub-menus at
// every opening, and the program comes through it whole.

#include "ordovan/Band.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "platform/MessageQueue.h"
#include "support/ReceiverState.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SimulatedMainWindowFixture.h"
#include "testsupport/SimulatedSweepTest.h"
#include "testsupport/XInput.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace menu_keys_on_display
{
// Simulated time runs as real time: the sweep's dwell outlasts the storm.
constexpr const char* REAL_TIME_INI = "[Simulator]\nTime Scale=1\n";
constexpr unsigned int ID_REDISPLAY = 32793;
// The View menu's entries that only change what the window shows run as
// they are; every other entry is recorded in place of its command, so that
// no dialog opens and the run goes on.
const std::set<unsigned int> SHOWING_COMMANDS = {ID_REDISPLAY, 32797, 32798, 32878,
                                                 32879,        32880, 32881};

class MenuKeysOnDisplay : public SimulatedMainWindowFixture<>
{
protected:
    static constexpr int WAIT_MS = 60000;
    static constexpr unsigned int IDS_TRACES = 32799;

    MenuKeysOnDisplay() : SimulatedMainWindowFixture(REAL_TIME_INI) {}

    void SetUp() override
    {
        if (!ui_test::pRealDisplay())
            GTEST_SKIP() << "no X display for real input (scripts/test starts one)";
        SimulatedMainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_input.emplace(ui_test::pRealDisplay());
        ASSERT_TRUE(m_input->bReady()) << "the X test extension could not be reached";
        for (const char* name : {"Peak", "Average"})
        {
            auto* trace = new CCompositeTrace();
            trace->SetName(name);
            Test().Insert(trace);
        }
        RecordMenuCommands(*Frame().pGetMenu());
        Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
        Frame().show();
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), WAIT_MS));
    }
    void TearDown() override
    {
        m_input.reset();
        SimulatedMainWindowFixture::TearDown();
    }

    void RecordMenuCommands(QMenu& menu)
    {
        for (QAction* action : menu.actions())
        {
            if (QMenu* sub = action->menu())
            {
                RecordMenuCommands(*sub);
                continue;
            }
            const unsigned int nId = action->data().toUInt();
            if (action->isSeparator() || nId == 0 || SHOWING_COMMANDS.contains(nId))
                continue;
            Frame().GetCommandMap().Remove(nId);
            Frame().GetCommandMap().Add(nId, [this, nId] { m_commands.push_back(nId); });
        }
    }

    // Sends the keys and waits until the program has taken them in.
    void Press(std::initializer_list<unsigned long> keys)
    {
        m_input->Keys(keys);
        Settle();
    }
    void Click(QWidget& widget, QPoint at)
    {
        ASSERT_TRUE(m_input->bClick(widget, at)) << "the window was not shown at the point";
        Settle();
    }
    void Settle()
    {
        ASSERT_TRUE(m_input->bSettle([] { CMessageQueue::Current()->DeliverPending(); }))
            << "the program did not take in the input";
    }

    // The menu bar's menu whose letter is the key's.
    QMenu* pTopMenu(unsigned long key)
    {
        const QString letter = QString(QChar(static_cast<char16_t>(key)));
        for (QAction* action : Frame().menuBar()->actions())
            if (action->text().contains('&' + letter, Qt::CaseInsensitive))
                return action->menu();
        return nullptr;
    }
    static QMenu* pOpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    bool bWaitForOpenMenu(QMenu* menu)
    {
        return QTest::qWaitFor([menu] { return pOpenMenu() == menu; }, WAIT_MS);
    }

    std::optional<XInput> m_input;
    std::vector<unsigned int> m_commands;
};
} // namespace menu_keys_on_display

using menu_keys_on_display::MenuKeysOnDisplay;

TEST_F(MenuKeysOnDisplay, MenuLettersRunTheirEntriesAndF10OpensTheMenuBar)
{
    struct Row
    {
        unsigned long menu;               // the menu's letter
        std::vector<unsigned long> entry; // the letters of the entry, through its sub-menus
        unsigned int nCommand;
    };
    const Row rows[] = {
        {XK_t, {XK_c}, 32935},       // Test > Trace Operations
        {XK_t, {XK_a}, 32804},       // Test > Add Peaks to List
        {XK_t, {XK_w}, 32791},       // Test > Sweep
        {XK_t, {XK_e, XK_g}, 32832}, // Test > Peak Search > Next Peak Higher
        {XK_f, {XK_i}, 32927},       // File > Import Traces
        {XK_f, {XK_t}, 32775},       // File > Save Test Setup
        {XK_r, {XK_o}, 32974},       // Receiver > Max Hold Off
        {XK_l, {XK_s}, 32952},       // Tools > Setup Summary
        {XK_o, {XK_r}, 32777},       // Output > Report
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.nCommand);
        QMenu* menu = pTopMenu(row.menu);
        ASSERT_NE(menu, nullptr);
        m_commands.clear();
        Press({XK_Alt_L, row.menu});
        ASSERT_TRUE(bWaitForOpenMenu(menu));
        for (unsigned long key : row.entry)
            Press({key});
        EXPECT_TRUE(QTest::qWaitFor([&] { return !m_commands.empty(); }, WAIT_MS));
        EXPECT_EQ(m_commands, std::vector<unsigned int>{row.nCommand});
        EXPECT_TRUE(bWaitForOpenMenu(nullptr));
    }

    Press({XK_F10});
    EXPECT_TRUE(bWaitForOpenMenu(Frame().menuBar()->actions().front()->menu()));
    Press({XK_Escape});
    EXPECT_TRUE(bWaitForOpenMenu(nullptr));
    Press({XK_Escape});
}

// Each step of the storm is taken in before the next, so the run of keys and
// clicks is the same on every run; what the steps meet (a menu open or not,
// the run's redraws) is the program's own.
TEST_F(MenuKeysOnDisplay, AStormOfMenuKeysAndClicksDuringARunLeavesTheProgramWhole)
{
    const simulated_sweep::Parts parts = simulated_sweep::Build(Test());
    parts.pReceiver->SetModel("ZR-Simulator");
    Test().SetActivePath("Path 1", false);
    CBand* band = simulated_sweep::AddBand(*parts.pSweep, 30e6, 60e6);
    band->GetReceiverState(0).SetUseDwellTime(true);
    band->GetReceiverState(0).SetDwellTime(600.0f);
    Frame().OnRunTestSequence();
    ASSERT_TRUE(QTest::qWaitFor(
        [&]
        {
            CMessageQueue::Current()->DeliverPending();
            return Frame().nGetRunState() == CMainFrame::RUN_RUNNING;
        },
        WAIT_MS));

    QMenu* view = pTopMenu(XK_v);
    ASSERT_NE(view, nullptr);
    const unsigned long letters[] = {XK_f, XK_e, XK_v, XK_t, XK_r, XK_o, XK_l, XK_h};
    const unsigned long moves[] = {XK_Right, XK_Left, XK_Down, XK_F5, XK_Escape};
    const QList<QAction*> bar = Frame().menuBar()->actions();
    // What the storm met: the View menu opened (and rebuilt), its Traces
    // sub-menu open, a trace's entry clicked.
    int viewOpenings = 0;
    int tracesOpen = 0;
    int traceClicks = 0;
    QObject::connect(view, &QMenu::aboutToShow, view, [&viewOpenings] { ++viewOpenings; });
    // A fixed seed: the same storm on every run.
    std::mt19937 random(20261216u);
    constexpr int STEPS = 400;
    for (int step = 0; step < STEPS && !HasFatalFailure(); ++step)
    {
        SCOPED_TRACE(step);
        const unsigned int kind = random() % 4;
        QMenu* open = pOpenMenu();
        QMenu* traces = view->findChild<QMenu*>(QString::number(IDS_TRACES));
        if (open && open == traces)
            ++tracesOpen;
        if (kind == 0)
            Press({XK_Alt_L, letters[random() % std::size(letters)]});
        else if (kind == 1)
            Press({moves[random() % std::size(moves)]});
        else if (open && open == traces && !traces->actions().isEmpty())
        {
            ++traceClicks;
            const QList<QAction*> entries = traces->actions();
            QAction* entry = entries[static_cast<qsizetype>(random() % entries.size())];
            Click(*traces, traces->actionGeometry(entry).center());
        }
        else if (kind == 2 || !open)
        {
            QAction* title = bar[static_cast<qsizetype>(random() % bar.size())];
            Click(*Frame().menuBar(), Frame().menuBar()->actionGeometry(title).center());
        }
        else if (open == view && traces)
            Click(*view, view->actionGeometry(traces->menuAction()).center());
        else
            Press({XK_Escape});
    }
    while (pOpenMenu() && !HasFatalFailure())
        Press({XK_Escape});
    ASSERT_FALSE(HasFatalFailure());
    // What a step meets depends on the program's state (a click on a title
    // that is open closes it), so the storm may pass a trace's entry by: the
    // road is walked once more at its end, View (rebuilt at its opening),
    // Traces, an entry clicked.
    Press({XK_Alt_L, XK_v});
    ASSERT_TRUE(bWaitForOpenMenu(view));
    QMenu* traces = view->findChild<QMenu*>(QString::number(IDS_TRACES));
    ASSERT_NE(traces, nullptr);
    Click(*view, view->actionGeometry(traces->menuAction()).center());
    ASSERT_TRUE(bWaitForOpenMenu(traces));
    ++tracesOpen;
    ASSERT_FALSE(traces->actions().isEmpty());
    Click(*traces, traces->actionGeometry(traces->actions().front()).center());
    ++traceClicks;
    while (pOpenMenu() && !HasFatalFailure())
        Press({XK_Escape});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(viewOpenings, 0);
    EXPECT_GT(tracesOpen, 0);
    EXPECT_GT(traceClicks, 0);
    RecordProperty("view menu openings", viewOpenings);

    // The program goes on: the run still works, F5 redraws, and the View
    // menu opens with one Traces entry listing the test's traces.
    // The run may add a trace while the menu opens; the menu lists the
    // traces the test held when it was filled, so the menu is compared only
    // when no trace came meanwhile, and opened again otherwise.
    EXPECT_EQ(Frame().nGetRunState(), CMainFrame::RUN_RUNNING);
    Press({XK_F5});
    const auto testTraces = [this]
    {
        std::vector<CString> traceNames;
        Test().GetCompositeTraceNames(traceNames);
        std::vector<std::string> names;
        for (const CString& name : traceNames)
            names.push_back(name.str());
        return names;
    };
    std::vector<std::string> names;
    std::vector<std::string> expected;
    for (int opening = 0; opening < 10; ++opening)
    {
        const std::vector<std::string> before = testTraces();
        Press({XK_Alt_L, XK_v});
        ASSERT_TRUE(bWaitForOpenMenu(view));
        const QList<QMenu*> shown = view->findChildren<QMenu*>(QString::number(IDS_TRACES));
        ASSERT_EQ(shown.size(), 1);
        names.clear();
        for (QAction* entry : shown.front()->actions())
            names.push_back(entry->text().toStdString());
        expected = testTraces();
        if (expected == before)
            break;
        while (pOpenMenu() && !HasFatalFailure())
            Press({XK_Escape});
    }
    EXPECT_EQ(names, expected);
    EXPECT_NE(std::find(names.begin(), names.end(), "Peak"), names.end());
    Press({XK_Escape});
    Press({XK_Escape});
}
