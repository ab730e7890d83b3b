// The asset server program killed (SIGKILL) while the main window's sweep
// runs on its simulated receiver: the run ends at once with the
// device-communication message naming the server's end, the
// part of the trace swept so far is kept, Save As and Open give it back
// whole, and the next sweep starts a new server through the bus and runs to
// its end; with a limit line shown whose label keeps clear of the trace's,
// the device-communication message stays the only box; a box left open over
// the run window while the server is killed stays until it is answered; the
// program's sweep sheet, open with the receiver read when the server is
// killed, is left by Done, Escape or its close box with what was typed
// stored, and the main window then closes; a sweep sheet left open while
// the server is killed: its Run reaches a new server, and so does the next
// sweep with the same test and path; the single-page sweep dialog, the
// measure sheet, a sweep band's pane and the receiver's pane, each with the
// receiver read when the server is killed, are left at the first press with
// what was typed stored and at most one message, whether the program has
// noticed the server's end at the press or not and when the bus can start
// no new server, and the next sweep (or Check Device) reaches a new server. Each
// case on a private session bus whose service folder is the build tree's
// (the server program with the shipped simulator settings).

#include "devices/AssetServerConnection.h"
#include "korbelhost/bus/KorbelHostBus.h"
#include "korbelhost/bus/KorbelServerProxy.h"
#include "lexicon/Lexicon.h"
#include "mainapp/GraphListView.h"
#include "mainapp/MainDialogs.h"
#include "mainapp/ReceiverHandback.h"
#include "mainapp/TestFileCommands.h"
#include "mainapp/TestInProgressWindow.h"
#include "mainapp_bus/ServerKilledFixture.h"
#include "mainapp_files/FilesFixture.h"
#include "ordovan/Band.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "platform/MessageQueue.h"
#include "platform/bus/BusDaemon.h"
#include "processes/askel/PromptProcess.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "processes/tallier/MeasureProcess.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/EndMainProgram.h"
#include "testsupport/LabLimitLine.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SimulatedMainWindowFixture.h"
#include "testsupport/SimulatedSweepTest.h"
#include "testsupport/UnstartableServices.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/ui/QtMessagePump.h"
#include "toolwell/ui/QtUserMessages.h"
#include "vistal/ui/common/FormReceiverCall.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/measure/MeasureDlg.h"
#include "vistal/ui/measure/MeasureSelectPage.h"
#include "vistal/ui/setup/AutoDeviceView.h"
#include "vistal/ui/sweep/CompositeSweepBandView.h"
#include "vistal/ui/sweep/SweepDlg.h"
#include "vistal/ui/sweep/SweepDlg2.h"
#include "vistal/ui/sweep/SweepPageRange.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <tuple>

using namespace std::chrono_literals;

TEST_F(ServerKilledTest, ARunWhoseServerIsKilledEndsAtOnceKeepsItsTraceAndTheNextSweepWorks)
{
    // The sweep's server is killed part of the way through.
    const std::uint32_t first = ServerPid();
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_SWEEP));
    const auto queue = CMessageQueue::Current();
    ASSERT_TRUE(bEventually(
        [&]
        {
            queue->DeliverPending();
            return SweptPoints() > 0;
        },
        60s));
    ASSERT_TRUE(bRunning()) << "the sweep ended before the server was killed";
    ASSERT_EQ(::kill(static_cast<pid_t>(first), SIGKILL), 0);
    // The run ends well before a call to the lost server could time out on
    // the bus (25 s), however loaded the machine.
    ASSERT_TRUE(bRunEndsWithin(10s));
    EXPECT_EQ(Boxes(), std::vector<std::string>{SERVER_ENDED});

    // What was swept before stays, and is saved and opened again whole.
    const CCompositeTrace::PointMap partial = Scan();
    EXPECT_GT(partial.size(), 0u);
    const std::string file = (m_folder.Path() / "Killed.tdb").string();
    // Saved as the file, then as another, so that the program holds the
    // first one no more and opens it again.
    m_files.m_files = {file, (m_folder.Path() / "Other.tdb").string(), file};
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));
    CSession* saved = &Test();
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_OPEN));
    ASSERT_NE(&Test(), saved) << "the file did not open";
    ASSERT_EQ(Frame().sGetTestFilePath(), file);
    const CCompositeTrace::PointMap reopened = Scan();
    ASSERT_EQ(reopened.size(), partial.size());
    auto there = partial.begin();
    for (const auto& [freq, point] : reopened)
    {
        EXPECT_EQ(freq, there->first);
        EXPECT_EQ(point.fMaxAmp, there->second.fMaxAmp) << freq;
        ++there;
    }

    // The next sweep reaches a new server and runs to its end.
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_SWEEP));
    ASSERT_TRUE(bRunEndsWithin(120s));
    EXPECT_EQ(Boxes().size(), 1u) << Boxes().back();
    EXPECT_GT(Scan().size(), partial.size()) << "a whole sweep has more than the killed one";
    const std::uint32_t second = ServerPid();
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
}

// The same with a limit line shown whose label keeps clear of the trace's
// while the trace grows over 48 MHz, where the line has its highest point
// and the receiver its strongest signal: the graph's redraws during the run
// change nothing of the test, so the device-communication message is the
// only box, and the program goes on.
TEST_F(ServerKilledTest, AKilledSweepOverAShownLimitLineShowsOnlyTheDeviceMessage)
{
    ASSERT_NE(lab_limit_line::pAddShown(Frame(), Test()), nullptr);
    // The graph from 47 MHz: the trace's label is first placed when the
    // trace has reached the window, over the emitter at 48 MHz.
    CCompositeTraceView& graph = *Frame().pGetGraphListView()->pGetGraphView();
    CGraphSettings settings;
    graph.GetGraphSettings(settings);
    settings.m_dStartFreq = 47.0;
    graph.SetGraphSettings(settings);
    const std::uint32_t server = ServerPid();
    ASSERT_NE(server, 0u);
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_SWEEP));
    const auto queue = CMessageQueue::Current();
    ASSERT_TRUE(bEventually(
        [&]
        {
            queue->DeliverPending();
            const CCompositeTrace::PointMap swept = SweptPointsMap();
            return !swept.empty() && swept.rbegin()->first > 60e6;
        },
        60s));
    ASSERT_TRUE(bRunning()) << "the sweep ended before the server was killed";
    // The graph redrawn over the trace as it stands.
    graph.RefreshTraces();
    ASSERT_EQ(::kill(static_cast<pid_t>(server), SIGKILL), 0);
    ASSERT_TRUE(bRunEndsWithin(10s));
    EXPECT_EQ(Boxes(), std::vector<std::string>{SERVER_ENDED});
    EXPECT_FALSE(Scan().empty());
}

// A box the program shows over the sweep's run window, left open while the
// sweep's server is killed: the run ends with the device failure told in a
// box of its own, the run window goes at the run's end, and the first box
// stays until it is answered.
TEST_F(ServerKilledTest, ABoxOpenOverTheRunWindowStaysWhenTheServerIsLost)
{
    constexpr unsigned int IDS_TEST_RUNNING = 3526; // "The test is already running."
    CQtUserMessages boxes;
    qt_message_pump::Install();
    user_messages::Install(&boxes);
    m_dialogs.m_bRunWindow = true;
    const std::uint32_t server = ServerPid();
    ASSERT_NE(server, 0u);
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_SWEEP));
    const QPointer<QWidget> runWindow(dynamic_cast<QWidget*>(Frame().m_pTestDlg));
    ASSERT_TRUE(runWindow);
    ASSERT_TRUE(bEventually(
        [&]
        {
            QApplication::processEvents();
            return SweptPoints() > 0;
        },
        60s));
    ASSERT_TRUE(bRunning()) << "the sweep ended before the server was killed";

    // The server is killed once the box shows; the failure's box is answered
    // as it comes, the first one once the run is over and its window gone.
    bool killed = false;
    bool overAtAnswer = false;
    std::vector<std::string> others;
    QTimer steps;
    QObject::connect(
        &steps, &QTimer::timeout, &steps,
        [&]
        {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (!killed)
            {
                killed = ::kill(static_cast<pid_t>(server), SIGKILL) == 0;
                return;
            }
            if (box->text() != QString::fromStdString(LexLoadString(IDS_TEST_RUNNING).str()))
            {
                others.push_back(box->text().toStdString());
                box->button(QMessageBox::Ok)->click();
                return;
            }
            if (runWindow || bRunning() || Frame().nGetRunState() != CMainFrame::RUN_IDLE)
                return;
            steps.stop();
            overAtAnswer = box->isVisible();
            box->button(QMessageBox::Ok)->click();
        });
    steps.start(10);
    WarningMessage(IDS_TEST_RUNNING, runWindow.data());
    user_messages::Install(&m_messages);
    qt_message_pump::Uninstall();

    EXPECT_TRUE(killed);
    EXPECT_TRUE(overAtAnswer);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_TRUE(others.front().starts_with(SERVER_ENDED)) << others.front();
    EXPECT_FALSE(runWindow);
    EXPECT_GT(Scan().size(), 0u);
}

namespace
{
// Where a run waits, holding its receiver at the server and using it not,
// when the server is killed: the window's sweep paused by Test > Pause, or a
// sequence at the Continue/Cancel prompt between its two sweeps.
enum class RunWait
{
    PAUSED_SWEEP,
    SEQUENCE_PROMPT
};

class WaitingRunServerKilledTest : public ServerKilledTest,
                                   public ::testing::WithParamInterface<RunWait>
{
protected:
    // The sequence: "Sweep" (30-200 MHz into "Scan"), the prompt, then
    // "Sweep 2" (into "Scan 2").
    void MakeSequence()
    {
        simulated_sweep::AddBand(*m_pSweep, 30e6, 200e6);
        auto* prompt = new CPromptProcess;
        prompt->SetName("Swap");
        prompt->SetStyle(PROMPTSTYLE_CONTINUE_CANCEL);
        prompt->SetMessage("Turn the table.");
        Test().pGetSequence()->AddSubNode(prompt);
        auto* second = new CCompositeSweepProcess;
        second->SetName("Sweep 2");
        second->SetOutputTraceName("Scan 2");
        Test().pGetSequence()->AddSubNode(second);
        simulated_sweep::AddBand(*second, 30e6, 200e6);
    }
    // Starts the run and returns once it waits, having swept points.
    bool bWaiting()
    {
        const auto queue = CMessageQueue::Current();
        const auto deliverUntil = [&](auto condition)
        {
            return bEventually(
                [&]
                {
                    queue->DeliverPending();
                    return condition();
                },
                60s);
        };
        if (GetParam() == RunWait::SEQUENCE_PROMPT)
        {
            MakeSequence();
            return Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE) &&
                   deliverUntil([&] { return Frame().m_pPromptDlg != nullptr; }) &&
                   deliverUntil([&] { return Frame().nGetRunState() == CMainFrame::RUN_PAUSED; });
        }
        return Frame().OnCommand(CMainFrame::ID_TEST_SWEEP) &&
               deliverUntil([&] { return SweptPoints() > 0; }) && bRunning() &&
               Frame().OnCommand(CMainFrame::ID_TEST_PAUSE) &&
               deliverUntil([&] { return Frame().nGetRunState() == CMainFrame::RUN_PAUSED; });
    }
};
} // namespace

// The run does not wait for its next band to find its hold gone (and the
// receiver perhaps another program's meanwhile): it ends at once, the
// server's end told once, with what it swept before kept; the sequence's
// prompt closes and its second sweep never starts.
TEST_P(WaitingRunServerKilledTest, ARunWaitingWhenItsServerIsKilledEndsAtOnce)
{
    const std::uint32_t server = ServerPid();
    ASSERT_NE(server, 0u);
    ASSERT_TRUE(bWaiting());
    const CCompositeTrace::PointMap swept = SweptPointsMap();
    ASSERT_FALSE(swept.empty());
    ASSERT_EQ(::kill(static_cast<pid_t>(server), SIGKILL), 0);
    ASSERT_TRUE(bRunEndsWithin(10s)) << "the run still waits";
    EXPECT_EQ(Boxes(), std::vector<std::string>{SERVER_ENDED});
    EXPECT_EQ(Scan().size(), swept.size());
    EXPECT_EQ(Frame().m_pPromptDlg, nullptr);
    EXPECT_EQ(Test().pGetCompositeTrace("Scan 2"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Waits, WaitingRunServerKilledTest,
                         ::testing::Values(RunWait::PAUSED_SWEEP, RunWait::SEQUENCE_PROMPT),
                         [](const ::testing::TestParamInfo<RunWait>& info) {
                             return info.param == RunWait::PAUSED_SWEEP ? "PausedSweep"
                                                                        : "SequencePrompt";
                         });

namespace
{
// The program's sweep sheet open over a saved-looking test, the receiver read
// by it, its start typed, and the asset server killed; then the sheet left
// by Done, Escape or its close box.
enum class SheetLeave
{
    DONE,
    ESCAPE,
    CLOSE_BOX
};

using SheetLeaveCase = std::tuple<SheetLeave, KillMoment>;

std::string SheetLeaveName(const ::testing::TestParamInfo<SheetLeaveCase>& info)
{
    static const char* const LEAVES[] = {"Done", "Escape", "CloseBox"};
    return std::string(LEAVES[static_cast<int>(std::get<0>(info.param))]) +
           KillMomentName(std::get<1>(info.param));
}

class SheetServerKilledTest : public ServerKilledTest,
                              public ::testing::WithParamInterface<SheetLeaveCase>
{
};
} // namespace

// The sheet closes at the first press whatever became of the server, with
// the start typed in the test's sweep; the failure is told at most once and
// as the server's end (a receiver found again at a new server needs no
// word), and the main window then closes.
TEST_P(SheetServerKilledTest, TheSweepSheetIsLeftAfterItsServerIsKilled)
{
    const auto [leave, moment] = GetParam();
    m_dialogs.m_bRealSheet = true;
    const std::uint32_t server = ServerPid();
    ASSERT_NE(server, 0u);
    bool killed = false;
    bool left = false;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, &steps,
                     [&]
                     {
                         auto* sheet = dynamic_cast<CSweepDlg2*>(QApplication::activeModalWidget());
                         if (!sheet || !sheet->isVisible())
                             return;
                         steps.stop();
                         auto* start = ui_test::pFindControl<QLineEdit>(&sheet->GetRangePage(),
                                                                        CSweepPageRange::IDC_START);
                         ASSERT_NE(start, nullptr);
                         start->setText("40");
                         killed = bKillAt(server, moment);
                         switch (leave)
                         {
                         case SheetLeave::DONE:
                             ui_test::pFindControl<QPushButton>(sheet, IDCANCEL)->click();
                             break;
                         case SheetLeave::ESCAPE:
                         {
                             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                             QApplication::sendEvent(sheet, &escape);
                             break;
                         }
                         case SheetLeave::CLOSE_BOX:
                             sheet->close();
                             break;
                         }
                         left = !sheet->isVisible();
                         // A sheet that stays is closed here, so that the case ends.
                         if (!left)
                             sheet->done(QDialog::Rejected);
                     });
    steps.start(10);
    Frame().OnCommand(CMainFrame::ID_TEST_SWEEP);
    steps.stop();
    EXPECT_TRUE(killed);
    EXPECT_TRUE(left) << "not left at the first press";
    EXPECT_THAT(Boxes(),
                ::testing::AnyOf(::testing::IsEmpty(), ::testing::ElementsAre(SERVER_ENDED)));
    ExpectNoNewServerAndUndo(server);
    auto* sweep = dynamic_cast<CCompositeSweepProcess*>(Test().pGetInteractiveCompositeSweep());
    ASSERT_NE(sweep, nullptr);
    EXPECT_DOUBLE_EQ(sweep->GetDefaultBand().dGetStartFreq(), 40e6);
    EXPECT_FALSE(bRunning());

    // The main window closes, the save question answered No.
    m_messages.AnswerBox(IDNO);
    Frame().close();
    EXPECT_FALSE(Frame().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Leaves, SheetServerKilledTest,
                         ::testing::Combine(::testing::Values(SheetLeave::DONE, SheetLeave::ESCAPE,
                                                              SheetLeave::CLOSE_BOX),
                                            ::testing::Values(KillMoment::AT_ONCE,
                                                              KillMoment::NOTICED,
                                                              KillMoment::NO_NEW_SERVER)),
                         SheetLeaveName);

// The sweep sheet opened (it reads the receiver and keeps its connection)
// and left open while the server is killed: once the program has seen the
// server's end, its Run reaches a newly started server without a word and
// closes the sheet, and the next sweep with the same test and path runs to
// its end on that server. (A Run before the program has seen the end is
// told of it: the run's first call meets the server gone.)
TEST_F(ServerKilledTest, ASweepSheetLeftOpenOverAKilledServerRunsOnANewOneAndSoDoesTheNextSweep)
{
    auto* process = new CCompositeSweepProcess;
    Test().SetInteractiveCompositeSweep(process);
    process->SetOutputTraceName("Scan");
    process->GetDefaultBand().SetStartFreq(30e6);
    process->GetDefaultBand().SetStopFreq(300e6);
    const std::uint32_t first = ServerPid();
    ASSERT_NE(first, 0u);
    CSweepDlg2 sheet(&Test(), *process, nullptr, "", 0);
    sheet.Create();
    ASSERT_TRUE(m_pReceiver->IsConnected()) << "the sheet did not read the receiver";
    ASSERT_TRUE(bKillAt(first, KillMoment::NOTICED)) << "the program did not see the end";

    sheet.findChild<QPushButton*>(QString::number(IDOK))->click();
    EXPECT_EQ(sheet.result(), IDOK);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    const std::uint32_t second = ServerPid();
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);

    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_SWEEP));
    ASSERT_TRUE(bRunEndsWithin(120s));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_FALSE(Scan().empty());
    EXPECT_EQ(ServerPid(), second);
}

namespace
{
// What a dialog or pane of the case works on: the test, its receiver and
// the sequence's sweep.
struct KilledScene
{
    CSession& test;
    CEMIReceiver& receiver;
    CCompositeSweepProcess& sweep;
};

// A dialog or pane of the program that reads the receiver when opened, how
// it is opened and typed into, left (whether it was), what was typed is
// checked in the test, and the next use of the receiver when it is the
// pane's own (the main window's sweep otherwise) with the box it shows.
struct KilledDialog
{
    const char* name;
    std::function<std::shared_ptr<QWidget>(KilledScene&)> open;
    std::function<bool(QWidget&)> leave;
    std::function<bool(KilledScene&)> typedKept;
    std::function<void(QWidget&)> useAgain = {};
    const char* answer = nullptr;
};

// Done clicked on a dialog; whether it closed.
bool bLeftByDone(QWidget& widget, int button)
{
    auto& dialog = dynamic_cast<QDialog&>(widget);
    ui_test::pFindControl<QAbstractButton>(&dialog, button)->click();
    return !dialog.isVisible() && dialog.result() == IDCANCEL;
}

// The measure sheet's quasi-peak detector chosen with a dwell of 3.5 s, and
// whether the test's measurement keeps that dwell.
void TypeQuasiPeakDwell(CMeasureDlg& dialog)
{
    CMeasureSelectPage& select = dialog.GetSelectPage();
    ui_test::pFindControl<QAbstractButton>(&select, CMeasureSelectPage::IDC_QUASI_PEAK)->click();
    ui_test::pFindControl<QLineEdit>(&select, CMeasureSelectPage::IDC_QUASI_PEAK_DWELL)
        ->setText("3.5");
}
bool bQuasiPeakDwellKept(KilledScene& scene)
{
    CMeasureProcess* process = CMeasureDlg::pEnsureProcess(&scene.test);
    return process->GetDefaultBand().GetReceiverState(1).fGetDwellTime() == 3.5f;
}

const KilledDialog KILLED_DIALOGS[] = {
    {"SingleSweep",
     [](KilledScene& scene)
     {
         auto dialog = std::make_shared<CSweepDlg>();
         dialog->Load(&scene.test);
         dialog->show();
         ui_test::pFindControl<QLineEdit>(dialog.get(), CSweepPageRange::IDC_START)->setText("40");
         return dialog;
     },
     [](QWidget& dialog) { return bLeftByDone(dialog, CSweepDlg::IDC_DONE); },
     [](KilledScene& scene)
     {
         auto* sweep =
             dynamic_cast<CCompositeSweepProcess*>(scene.test.pGetInteractiveCompositeSweep());
         return sweep && sweep->GetDefaultBand().dGetStartFreq() == 40e6;
     }},
    {"Measure",
     [](KilledScene& scene)
     {
         auto dialog = std::make_shared<CMeasureDlg>(&scene.test, nullptr, "", 0);
         dialog->Create();
         // The receiver's page reads the receiver's inputs.
         dialog->SetActivePage(2);
         dialog->SetActivePage(0);
         TypeQuasiPeakDwell(*dialog);
         return dialog;
     },
     [](QWidget& dialog) { return bLeftByDone(dialog, IDCANCEL); }, bQuasiPeakDwellKept},
    // Done pressed on the receiver's page.
    {"MeasureOnReceiverPage",
     [](KilledScene& scene)
     {
         auto dialog = std::make_shared<CMeasureDlg>(&scene.test, nullptr, "", 0);
         dialog->Create();
         TypeQuasiPeakDwell(*dialog);
         dialog->SetActivePage(2);
         return dialog;
     },
     [](QWidget& dialog) { return bLeftByDone(dialog, IDCANCEL); }, bQuasiPeakDwellKept},
    {"BandPane",
     [](KilledScene& scene)
     {
         CBand* band = simulated_sweep::AddBand(scene.sweep, 30e6, 300e6);
         auto view = std::make_shared<CCompositeSweepBandView>();
         view->DisplayObject(band, &scene.test);
         ui_test::pFindControl<QLineEdit>(view.get(), CCompositeSweepBandView::IDC_STOP)
             ->setText("200");
         return view;
     },
     [](QWidget& view) { return dynamic_cast<CCompositeSweepBandView&>(view).bUpdateObject(); },
     [](KilledScene& scene)
     {
         const auto* band = dynamic_cast<const CBand*>(scene.sweep.pGetSubNode("Band 1", 0, 0));
         return band && band->dGetStopFreq() == 200e6;
     }},
    {"CheckDevice",
     [](KilledScene& scene)
     {
         const Asset asset = AssetServerSetup::SimulatorAsset("Rx");
         scene.receiver.SetBusId(asset.Interface);
         scene.receiver.SetAddress(asset.Address);
         scene.receiver.SetLibrary(asset.Library);
         auto view = std::make_shared<CAutoDeviceView>();
         view->DisplayObject(&scene.receiver);
         view->OnCheckDevice();
         // The check lets go of what it connected; a form's read outside a
         // run keeps its connection.
         {
             const CFormReceiverCall call(&scene.receiver);
             __MIDL_IEMIReceiver_0003 capabilities;
             if (call.pGet())
                 call.pGet()->GetCapabilities(&capabilities);
         }
         ui_test::pFindControl<QLineEdit>(view.get(), CAutoDeviceView::IDC_SERIAL)->setText("S-1");
         return view;
     },
     [](QWidget& view) { return dynamic_cast<CAutoDeviceView&>(view).bUpdateObject(); },
     [](KilledScene& scene) { return scene.receiver.GetSerialNumber() == "S-1"; },
     [](QWidget& view) { dynamic_cast<CAutoDeviceView&>(view).OnCheckDevice(); },
     "The device connection has been successfully verified."},
};

using KilledDialogCase = std::tuple<KilledDialog, KillMoment>;

void PrintTo(const KilledDialog& dialog, std::ostream* out)
{
    *out << dialog.name;
}

std::string KilledDialogCaseName(const ::testing::TestParamInfo<KilledDialogCase>& info)
{
    return std::string(std::get<0>(info.param).name) + KillMomentName(std::get<1>(info.param));
}

class DialogServerKilledTest : public ServerKilledTest,
                               public ::testing::WithParamInterface<KilledDialogCase>
{
};
} // namespace

// Each dialog or pane that reads the receiver, opened and then left after
// the server was killed: it goes at the first press with what was typed
// stored, the failure told at most once and as the server's end, and the
// next use of the receiver (once the bus can start the server again)
// reaches a newly started server: the main window's sweep runs to its end
// without a word, Check Device finds the device.
TEST_P(DialogServerKilledTest, ADialogLeftAfterItsServerIsKilledAndTheNextUseWorks)
{
    const auto& [c, moment] = GetParam();
    const std::uint32_t first = ServerPid();
    ASSERT_NE(first, 0u);
    KilledScene scene{Test(), *m_pReceiver, *m_pSweep};
    const std::shared_ptr<QWidget> widget = c.open(scene);
    ASSERT_TRUE(m_pReceiver->IsConnected()) << "the receiver was not read";
    const std::size_t opened = Boxes().size();
    ASSERT_TRUE(bKillAt(first, moment));

    EXPECT_TRUE(c.leave(*widget)) << "not left at the first press";
    EXPECT_TRUE(c.typedKept(scene));
    const std::vector<std::string> shown = Boxes();
    const std::vector<std::string> told(shown.begin() + static_cast<long>(opened), shown.end());
    EXPECT_THAT(told, ::testing::AnyOf(::testing::IsEmpty(), ::testing::ElementsAre(SERVER_ENDED)));
    EXPECT_FALSE(bRunning());
    ExpectNoNewServerAndUndo(first);

    const std::size_t boxes = Boxes().size();
    if (c.useAgain)
    {
        c.useAgain(*widget);
        ASSERT_EQ(Boxes().size(), boxes + 1) << ::testing::PrintToString(Boxes());
        EXPECT_EQ(Boxes().back(), c.answer);
    }
    else
    {
        ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_SWEEP));
        ASSERT_TRUE(bRunEndsWithin(120s));
        EXPECT_EQ(Boxes().size(), boxes) << Boxes().back();
        EXPECT_FALSE(Scan().empty());
    }
    const std::uint32_t second = ServerPid();
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogServerKilledTest,
                         ::testing::Combine(::testing::ValuesIn(KILLED_DIALOGS),
                                            ::testing::Values(KillMoment::AT_ONCE,
                                                              KillMoment::NOTICED,
                                                              KillMoment::NO_NEW_SERVER)),
                         KilledDialogCaseName);
