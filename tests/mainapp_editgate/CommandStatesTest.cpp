// The main window's commands while a run of its test is running or paused,
// over a real test on the simulated receiver: the signal-path box on the
// tool bar greys and refuses a pick (and the test refuses the path from
// anyone but the run), and every command of the menus and tool bars and
// every control on a tool bar, reached anyway, changes nothing of the run's
// data but what a pause allows (signals added).

#include "RunStates.h"
#include "ordovan/Band.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "ordovan/UndoManager.h"
#include "platform/MessageQueue.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/MainFrameCommandsFixture.h"
#include "testsupport/ModalAnswers.h"
#include "testsupport/ScriptedFileDialogs.h"
#include "widgery/ui/FlatComboBox.h"
#include "widgery/ui/ToolBarEx.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
// The simulated seconds take real seconds, so the sweep goes on until it is
// stopped; the test has a second signal path, "Path 2".
class CommandStatesTest : public MainFrameCommandsFixture
{
protected:
    CommandStatesTest() { m_simulatorIni = "[Simulator]\nTime Scale=1\n"; }

    void SetUp() override
    {
        MainFrameCommandsFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The simulated receiver has no front panel to be handed back to.
        m_parts.pReceiver->SetModel("ZR-Simulator");
        simulated_sweep::AddBand(*m_parts.pSweep, 30e6, 1000e6);
        auto* second = new CSignalPath;
        second->SetName("Path 2");
        second->SetType(368);
        const_cast<CTreeNode*>(Test().pGetPaths())->AddSubNode(second);
        Frame().FillActivePathCombo();
        List()->AttachTest(&Test());
    }

    // Delivers the window's messages until the condition holds.
    bool bDeliverUntil(const std::function<bool()>& condition)
    {
        const auto queue = CMessageQueue::Current();
        return bEventually(
            [&]
            {
                queue->DeliverPending();
                QCoreApplication::processEvents();
                return condition();
            },
            std::chrono::seconds(60));
    }
    // Starts the test's sequence and, for PAUSED, pauses it at once (the
    // worker takes the pause before its sweep, which lasts long).
    void Enter(RUN run)
    {
        if (run == IDLE)
            return;
        ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE));
        if (run == PAUSED)
            Frame().OnCommand(CMainFrame::ID_TEST_PAUSE);
        const int state = run == PAUSED ? CMainFrame::RUN_PAUSED : CMainFrame::RUN_RUNNING;
        ASSERT_TRUE(bDeliverUntil([&] { return Frame().nGetRunState() == state; }));
        ASSERT_EQ(Test().pGetSequence()->bIsPaused(), run == PAUSED);
        Boxes();
    }
    void Leave()
    {
        Frame().OnCommand(CMainFrame::ID_TEST_STOP);
        ASSERT_TRUE(bDeliverUntil(
            [this]
            {
                return !Test().pGetSequence()->bIsRunning() &&
                       Frame().nGetRunState() == CMainFrame::RUN_IDLE;
            }));
        Boxes();
    }

    CFlatComboBox& PathBox() { return *Frame().pGetActivePathCombo(); }
    // The user picks the path in the tool bar's box.
    void PickPath(const char* name)
    {
        const int index = PathBox().findText(name);
        PathBox().setCurrentIndex(index);
        Q_EMIT PathBox().activated(index);
    }

    // The data a run reads or writes, as text: the sequence with its steps
    // and bands, the active path, the traces and limit lines by name, the
    // undo stack and the run selection. The
    // signals are apart, as a pause allows adding them.
    std::string RunData()
    {
        std::string text;
        std::function<void(CTreeNode*, int)> walk = [&](CTreeNode* node, int depth)
        {
            text += std::string(depth, ' ') + node->sGetName().str() +
                    (node->bIsEnabled() ? "" : " (off)");
            if (const auto* band = dynamic_cast<const CBand*>(node))
                text += " " + std::to_string(band->dGetStartFreq()) + "-" +
                        std::to_string(band->dGetStopFreq()) + " " + band->sGetPath().str();
            text += "\n";
            NODEPOS pos;
            for (CTreeNode* sub = node->pGetFirstSubNode(pos); sub;
                 sub = node->pGetNextSubNode(pos))
                walk(sub, depth + 1);
        };
        walk(Test().pGetSequence(), 0);
        text += "path " + Test().sGetActivePath().str() + "\ntraces";
        std::vector<CString> names;
        Test().GetCompositeTraceNames(names);
        // The run's own trace, which its worker makes and writes, is left out.
        for (const CString& name : names)
            if (name != m_parts.pSweep->sGetOutputTraceName())
                text += " " + name.str();
        names.clear();
        Test().GetLimitLineNames(names);
        text += "\nlimit lines";
        for (const CString& name : names)
            text += " " + name.str();
        text += "\nundo " + std::to_string(Test().pGetUndoMgr()->nGetStackSize()) +
                "\nrun selection " + Test().sGetActiveRunSel().str() + "\n";
        return text;
    }
    std::multiset<double> Signals()
    {
        std::vector<CSignal*> signals;
        Test().pGetSignalList()->GetSignalList(nullptr, signals);
        std::multiset<double> freqs;
        for (const CSignal* signal : signals)
            freqs.insert(signal->dGetFreq());
        return freqs;
    }

    // Every command id the menus (each as it is about to show) and the tool
    // bars offer, and the controls placed on the tool bars.
    std::set<UINT> OfferedCommands()
    {
        std::set<UINT> ids;
        std::function<void(QMenu*)> walk = [&](QMenu* menu)
        {
            Q_EMIT menu->aboutToShow();
            for (QAction* action : menu->actions())
                if (action->menu())
                    walk(action->menu());
                else if (!action->isSeparator() && action->data().isValid())
                    ids.insert(action->data().toUInt());
        };
        for (QAction* top : Frame().menuBar()->actions())
            if (top->menu())
                walk(top->menu());
        for (CToolBarEx* bar : Frame().findChildren<CToolBarEx*>())
            for (QAction* action : bar->actions())
                if (!action->isSeparator() && !qobject_cast<QWidgetAction*>(action))
                    ids.insert(action->data().toUInt());
        return ids;
    }
};
} // namespace

// While a run is running or paused the path box is greyed; a pick that still
// arrives says 3526 and leaves the test's path and the box as they were; the
// test itself refuses a new path from anyone but the run. Once the run has
// ended the box takes a pick again.
TEST_F(CommandStatesTest, ThePathBoxIsGreyedAndAPickRefusedWhileARunIsActive)
{
    for (RUN run : {RUNNING, PAUSED})
    {
        SCOPED_TRACE(RUN_NAMES[run]);
        Enter(run);
        if (HasFatalFailure())
            return;
        EXPECT_FALSE(PathBox().isEnabled());
        PickPath("Path 2");
        EXPECT_EQ(Boxes(), main_frame_commands::Log{RUNNING_TEXT});
        EXPECT_EQ(Test().sGetActivePath(), "Path 1");
        EXPECT_EQ(PathBox().currentText(), "Path 1");

        Test().SetActivePath("Path 2", true);
        EXPECT_EQ(Boxes(), main_frame_commands::Log{RUNNING_TEXT});
        EXPECT_EQ(Test().sGetActivePath(), "Path 1");
        Leave();
        if (HasFatalFailure())
            return;
    }
    Frame().UpdateCommandStates();
    EXPECT_TRUE(PathBox().isEnabled());
    PickPath("Path 2");
    EXPECT_EQ(Boxes(), main_frame_commands::Log{});
    EXPECT_EQ(Test().sGetActivePath(), "Path 2");
}

// Every command of the menus and tool bars, greyed or not, and every
// control on the tool bars, used while the run is running and again while it
// is paused: the run's data stays as it was (a pause allows signals to be
// added, never removed) and the run stays in its state.
TEST_F(CommandStatesTest, NoCommandOrToolBarControlChangesTheRunsDataWhileARunIsActive)
{
    // The run's own controls, and the outside programs and the help, which
    // start other programs and leave the test alone.
    const std::set<UINT> skipped = {CMainFrame::ID_TEST_START,
                                    CMainFrame::ID_TEST_PAUSE,
                                    CMainFrame::ID_TEST_STOP,
                                    32806,
                                    32957,
                                    CMainFrame::ID_HELP_CONTENTS};
    ModalAnswers dialogs;      // every dialog a command opens is cancelled
    ScriptedFileDialogs files; // cancels every dialog
    files.m_bSelectOk = false;
    for (RUN run : {RUNNING, PAUSED})
    {
        SCOPED_TRACE(RUN_NAMES[run]);
        Enter(run);
        if (HasFatalFailure())
            return;
        const std::string data = RunData();
        std::multiset<double> signals = Signals();
        const auto unchanged = [&](const std::string& what)
        {
            SCOPED_TRACE(what);
            EXPECT_EQ(RunData(), data);
            const std::multiset<double> now = Signals();
            if (run == RUNNING)
                EXPECT_EQ(now, signals);
            else
                EXPECT_TRUE(std::includes(now.begin(), now.end(), signals.begin(), signals.end()));
            signals = now;
            EXPECT_TRUE(Test().pGetSequence()->bIsRunning());
            EXPECT_EQ(Test().pGetSequence()->bIsPaused(), run == PAUSED);
        };
        const std::set<UINT> offered = OfferedCommands();
        EXPECT_GT(offered.size(), 60u);
        for (UINT id : offered)
        {
            if (skipped.contains(id))
                continue;
            Frame().OnCommand(id);
            unchanged("command " + std::to_string(id));
        }
        // Each entry of each box picked, each check box clicked.
        for (CToolBarEx* bar : Frame().findChildren<CToolBarEx*>())
            for (int i = 0; i < bar->GetCount(); ++i)
            {
                QWidget* control = bar->GetControl(i);
                const std::string name = control ? control->objectName().toStdString() : "";
                if (auto* box = qobject_cast<QComboBox*>(control))
                    for (int entry = 0; entry < box->count(); ++entry)
                    {
                        box->setCurrentIndex(entry);
                        Q_EMIT box->activated(entry);
                        unchanged("box " + name + " entry " + std::to_string(entry));
                    }
                else if (auto* check = qobject_cast<QCheckBox*>(control))
                {
                    check->click();
                    unchanged("check box " + name);
                }
            }
        Leave();
        if (HasFatalFailure())
            return;
    }
}
