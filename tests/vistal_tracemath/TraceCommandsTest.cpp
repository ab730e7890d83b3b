// The add-peaks and trace math commands of the main window with the
// program's own dialogs, over a real test on the simulated receiver: after
// a sweep, Add in the add-peaks dialog adds the peaks of the range the graph
// shows (zoomed in on one of two emitters), and OK in the trace math dialog
// makes the max-hold trace of the sweep's trace. The dialogs are reached as
// widgets with their control ids (this file sees the graph's headers, whose
// colour type the dialogs' base does not share).

#include "mainapp/GraphListView.h"
#include "ordovan/Band.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/MessageQueue.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SimulatedMainWindowFixture.h"
#include "testsupport/SimulatedSweepTest.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/graph/CompositeTraceView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace
{
// Control ids of the two dialogs' views.
constexpr int IDC_ADD_PEAKS_TRACES = 1044;
constexpr int IDC_CREATE_MAX = 1030;
constexpr int IDC_MAX_NAME = 1034;
constexpr int IDC_HOLD_TRACES = 1129;

// Two emitters, at 48 and 144 MHz; simulated time runs without delay.
constexpr const char* SIMULATOR_INI = "[Simulator]\nTime Scale=0\n"
                                      "[Emitter 1]\nFrequency=48000000\nPeak=-62\n"
                                      "Quasi-peak=-63\nAverage=-64\n"
                                      "[Emitter 2]\nFrequency=144000000\nPeak=-70\n"
                                      "Quasi-peak=-72\nAverage=-75\n";

// Once the next modal dialog shows, the steps run on it.
void OnDialog(std::function<void(QWidget&)> steps)
{
    QTimer::singleShot(0,
                       [steps]
                       {
                           QWidget* dialog = QApplication::activeModalWidget();
                           ASSERT_NE(dialog, nullptr);
                           steps(*dialog);
                       });
}

template <class T> T* Control(const QWidget& root, int id)
{
    T* control = ui_test::pFindControl<T>(&root, id);
    EXPECT_NE(control, nullptr) << id;
    return control;
}

class TraceCommandsTest : public SimulatedMainWindowFixture<>
{
protected:
    TraceCommandsTest() : SimulatedMainWindowFixture(SIMULATOR_INI) {}

    void SetUp() override
    {
        SimulatedMainWindowFixture::SetUp();
        simulated_sweep::Build(Test()).pReceiver->SetModel("ZR-Simulator");
    }
    CCompositeTraceView& Graph() { return *Frame().pGetGraphListView()->pGetGraphView(); }

    // The Sweep command over 30 to 300 MHz with "Run", until the run has
    // ended and its dialog closed itself.
    void Sweep()
    {
        auto* sweep = new CCompositeSweepProcess;
        Test().SetInteractiveCompositeSweep(sweep);
        sweep->SetOutputTraceName("Scan");
        sweep->GetDefaultBand().SetStartFreq(30e6);
        sweep->GetDefaultBand().SetStopFreq(300e6);
        OnDialog([](QWidget& sheet)
                 { sheet.findChild<QPushButton*>(QString::number(IDOK))->click(); });
        ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_SWEEP));
        const QPointer<QWidget> held(dynamic_cast<QWidget*>(Frame().m_pTestDlg));
        const auto queue = CMessageQueue::Current();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((held || Test().pGetSequence()->bIsRunning()) &&
               std::chrono::steady_clock::now() < end)
        {
            queue->DeliverPending();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(held);
        ASSERT_NE(Test().pGetCompositeTrace("Scan"), nullptr);
    }
};
} // namespace

TEST_F(TraceCommandsTest, AfterASweepAddPeaksTakesTheShownRangeAndTraceMathMakesItsTrace)
{
    Sweep();
    Graph().GraphZoomingIn(100, 200);
    double start = 0.0;
    double stop = 0.0;
    Graph().GetActiveRange(&start, &stop);
    ASSERT_GT(start, 48e6);
    ASSERT_LT(start, 144e6);
    ASSERT_GT(stop, 144e6);

    // A new add-peaks step ticks the sweep's trace; Add runs it.
    bool scanTicked = false;
    OnDialog(
        [&](QWidget& dialog)
        {
            auto* list = Control<QListWidget>(dialog, IDC_ADD_PEAKS_TRACES);
            scanTicked = list->count() == 1 && list->item(0)->text() == "Scan" &&
                         list->item(0)->checkState() == Qt::Checked;
            ui_test::SavePng(dialog, "add_peaks_after_sweep");
            Control<QPushButton>(dialog, IDOK)->click();
        });
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TRACE_TO_LIST));
    EXPECT_TRUE(scanTicked);
    std::vector<CSignal*> signals;
    Test().pGetSignalList()->GetSignalListCopy(signals);
    ASSERT_FALSE(signals.empty());
    bool emitterFound = false;
    for (const CSignal* signal : signals)
    {
        EXPECT_GE(signal->dGetFreq(), start);
        EXPECT_LE(signal->dGetFreq(), stop);
        emitterFound = emitterFound || std::abs(signal->dGetFreq() - 144e6) < 1e6;
    }
    EXPECT_TRUE(emitterFound);
    for (CSignal* copy : signals)
        delete copy;

    // Trace math: the max hold of the sweep's trace.
    OnDialog(
        [](QWidget& dialog)
        {
            Control<QCheckBox>(dialog, IDC_CREATE_MAX)->click();
            Control<QLineEdit>(dialog, IDC_MAX_NAME)->setText("Scan Max");
            Control<QListWidget>(dialog, IDC_HOLD_TRACES)->item(0)->setCheckState(Qt::Checked);
            Control<QPushButton>(dialog, IDOK)->click();
        });
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_TRACE_MATH));
    const CCompositeTrace* made = Test().pGetCompositeTrace("Scan Max");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->eGetType(), TRACETYPE_MAX);
    EXPECT_EQ(made->nGetTotalPoints(), Test().pGetCompositeTrace("Scan")->nGetTotalPoints());
    EXPECT_TRUE(ui_test::Messages().GetIds().empty())
        << ::testing::PrintToString(ui_test::Messages().GetIds());
}
