// The setup window walked through the main window as a new user does, over
// a new library and the simulated receiver: a signal path with the receiver
// survives leaving for the Test folder, the tree's commands leave one node
// of the wanted name in library and test, the pane follows the section, the
// Test Sequence item shows the sequence, and sequences made there run: a
// sweep, add-peaks and measurement sequence, and one that goes on to trace
// operations, graph and list settings, a capture and a report to a file;
// and a test made so, saved and opened again, gives back what was put in. A
// library device deleted while a link names it stays what the link measures
// with and is named by: a new device of its kind never takes its number.

#include "devices/Device.h"
#include "devices/MeasurementResources.h"
#include "devices/SignalPath.h"
#include "mainapp/GraphListView.h"
#include "mainapp/TestFileCommands.h"
#include "ordovan/Band.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Sequence.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "persist/DB.h"
#include "platform/MessageQueue.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "processes/rangor/CompositeSweepProcess.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "processes/tallier/MeasureProcess.h"
#include "richtext/RichText.h"
#include "support/LimitLine.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/LibraryProgram.h"
#include "testsupport/LibraryWrite.h"
#include "testsupport/ModalAnswers.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/ScriptedFileDialogs.h"
#include "testsupport/SetupRoadFixture.h"
#include "units/NoValueMarks.h"
#include "vistal/ui/common/BlankView.h"
#include "vistal/ui/common/FileDialog.h"
#include "vistal/ui/common/ProcessView.h"
#include "vistal/ui/common/SwapView.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/measure/MeasureBandView.h"
#include "vistal/ui/report/ReportProcessView.h"
#include "vistal/ui/report/TraceMathView.h"
#include "vistal/ui/settings/GraphPageSettings.h"
#include "vistal/ui/settings/GraphSettingsView.h"
#include "vistal/ui/settings/ListPageAttributes.h"
#include "vistal/ui/settings/ListSettingsView.h"
#include "vistal/ui/setup/CaptureProcessView.h"
#include "vistal/ui/setup/DeviceView.h"
#include "vistal/ui/setup/SelectSetup.h"
#include "vistal/ui/setup/TreeNodeCtrl.h"
#include "vistal/ui/signallist/SignalListView.h"
#include "vistal/ui/sweep/CompositeSweepBandView.h"
#include "widgery/ui/EMCRichEditView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> Names(CTreeNode* folder)
{
    std::vector<std::string> names;
    NODEPOS pos;
    if (folder)
        for (CTreeNode* sub = folder->pGetFirstSubNode(pos); sub;
             sub = folder->pGetNextSubNode(pos))
            names.push_back(sub->sGetName().str());
    return names;
}

long Count(const std::vector<std::string>& names, const std::string& name)
{
    return std::count(names.begin(), names.end(), name);
}

std::vector<std::string> Texts(const QListWidget& list)
{
    std::vector<std::string> texts;
    for (int row = 0; row < list.count(); ++row)
        texts.push_back(list.item(row)->text().toStdString());
    return texts;
}

std::vector<std::string> Strings(const std::vector<CString>& texts)
{
    std::vector<std::string> strings;
    for (const CString& text : texts)
        strings.push_back(text.str());
    return strings;
}

// Save Test Setup answered as a user does: the folder typed into the folder
// box and left, the setup's name, Save.
void ExpectSaveSetup(ModalAnswers& answers, std::string folder, std::string name)
{
    answers.Expect("save setup",
                   [folder, name](QDialog& dialog)
                   {
                       auto* choice = dynamic_cast<CSelectSetup*>(&dialog);
                       if (!choice || choice->eGetMode() != CSelectSetup::MODE_SAVE)
                           return false;
                       auto* folders =
                           ui_test::pFindControl<QComboBox>(&dialog, CSelectSetup::IDC_FOLDERS);
                       folders->setEditText(QString::fromStdString(folder));
                       QFocusEvent leave(QEvent::FocusOut);
                       QApplication::sendEvent(folders, &leave);
                       ui_test::pFindControl<QLineEdit>(&dialog, CSelectSetup::IDC_NAME)
                           ->setText(QString::fromStdString(name));
                       ui_test::pFindControl<QPushButton>(&dialog, IDOK)->click();
                       return true;
                   });
}

// New Test answered as a user does: the saved setup of that name chosen, OK.
void ExpectNewTest(ModalAnswers& answers, std::string setup)
{
    answers.Expect("new test",
                   [setup](QDialog& dialog)
                   {
                       auto* choice = dynamic_cast<CSelectSetup*>(&dialog);
                       if (!choice || choice->eGetMode() != CSelectSetup::MODE_NEW)
                           return false;
                       auto* setups =
                           ui_test::pFindControl<QListWidget>(&dialog, CSelectSetup::IDC_SETUPS);
                       const auto found =
                           setups->findItems(QString::fromStdString(setup), Qt::MatchExactly);
                       if (found.isEmpty())
                           return false;
                       setups->setCurrentItem(found.front());
                       ui_test::pFindControl<QPushButton>(&dialog, IDOK)->click();
                       return true;
                   });
}

class SetupRoadTest : public SetupRoadFixture
{
protected:
    // Test Sequence, New Sweep, New Band: the band set in its view to 9 kHz
    // to 1 GHz (typed in the program's unit, MHz) on the path "Untitled
    // Signal Path". The band, or null (with the failure recorded).
    CBand* pMakeSweepWithBand()
    {
        Click("Test Sequence");
        if (!bMenuCommand("New Sweep"))
            return nullptr;
        auto* sweep = dynamic_cast<CCompositeSweepProcess*>(
            Test().pGetNodeFromPath("Test Sequence^Untitled Sweep", 0, 0));
        EXPECT_NE(sweep, nullptr);
        EXPECT_EQ(Tree().pGetShownNode(), sweep);
        EXPECT_NE(Pane<CProcessView>(), nullptr);
        if (!sweep || !bMenuCommand("New Band"))
            return nullptr;
        auto* band = dynamic_cast<CBand*>(
            Test().pGetNodeFromPath("Test Sequence^Untitled Sweep^Untitled Band", 0, 0));
        EXPECT_NE(band, nullptr);
        EXPECT_EQ(Tree().pGetShownNode(), band);
        auto* view = Pane<CProcessView>();
        EXPECT_NE(view, nullptr);
        if (!band || !view)
            return nullptr;
        ui_test::pFindControl<QLineEdit>(view, CCompositeSweepBandView::IDC_START)
            ->setText("0.009");
        ui_test::pFindControl<QLineEdit>(view, CCompositeSweepBandView::IDC_STOP)->setText("1000");
        auto* path = ui_test::pFindControl<QComboBox>(view, CCompositeSweepBandView::IDC_PATH);
        const int chosen = path->findText("Untitled Signal Path");
        EXPECT_GE(chosen, 0);
        if (chosen < 0)
            return nullptr;
        path->setCurrentIndex(chosen);
        path->activated(chosen);
        return band;
    }

    // A Signal Measurement step with a band over the path, 9 kHz to 1 GHz
    // typed into the band's pane (stored when the pane is left).
    CMeasureBandView* pMakeMeasurementWithBand()
    {
        if (!Click("Test Sequence") || !bMenuCommand("New Signal Measurement") ||
            !bMenuCommand("New Band"))
            return nullptr;
        auto* view = Pane<CMeasureBandView>();
        if (!view)
            return nullptr;
        auto* path = ui_test::pFindControl<QComboBox>(view, CMeasureBandView::IDC_PATH);
        path->setCurrentIndex(path->findText("Untitled Signal Path"));
        path->activated(path->currentIndex());
        ui_test::pFindControl<QLineEdit>(view, CMeasureBandView::IDC_START)->setText("0.009");
        ui_test::pFindControl<QLineEdit>(view, CMeasureBandView::IDC_STOP)->setText("1000");
        return view;
    }

    // Test Sequence, New Trace Operations: a max-hold trace "Max Hold" over
    // the first trace offered. The traces offered, in their order.
    std::vector<std::string> MaxHoldStepOverTheFirstTrace()
    {
        Click("Test Sequence");
        EXPECT_TRUE(bMenuCommand("New Trace Operations"));
        auto* math = Pane<CTraceMathView>();
        EXPECT_NE(math, nullptr);
        if (!math)
            return {};
        ui_test::pFindControl<QCheckBox>(math, CTraceMathView::IDC_CREATE_MAX)->click();
        ui_test::pFindControl<QLineEdit>(math, CTraceMathView::IDC_MAX_NAME)->setText("Max Hold");
        auto* traces = ui_test::pFindControl<QListWidget>(math, CTraceMathView::IDC_HOLD_TRACES);
        if (traces->count() > 0)
            traces->item(0)->setCheckState(Qt::Checked);
        return Texts(*traces);
    }

    // Test Sequence, New Graph Settings: reference level 60 and every trace
    // offered ticked. The names offered, in their order.
    std::vector<std::string> GraphSettingsStepShowingEveryTrace()
    {
        Click("Test Sequence");
        EXPECT_TRUE(bMenuCommand("New Graph Settings"));
        auto* pane = Pane<CGraphSettingsView>();
        EXPECT_NE(pane, nullptr);
        if (!pane)
            return {};
        ui_test::pFindControl<QLineEdit>(pane, CGraphPageSettings::IDC_REF_LEVEL)->setText("60");
        auto* traces = ui_test::pFindControl<QListWidget>(pane, CGraphPageSettings::IDC_TRACES);
        for (int row = 0; row < traces->count(); ++row)
            traces->item(row)->setCheckState(Qt::Checked);
        return Texts(*traces);
    }

    // Test Sequence, New List Settings: the first shown column removed. The
    // column removed, none when none could be.
    std::optional<COLUMN_NAMES> ListSettingsStepWithoutTheFirstColumn()
    {
        Click("Test Sequence");
        EXPECT_TRUE(bMenuCommand("New List Settings"));
        auto* pane = Pane<CListSettingsView>();
        EXPECT_NE(pane, nullptr);
        if (!pane)
            return std::nullopt;
        auto* shown = ui_test::pFindControl<QListWidget>(pane, CListPageAttributes::IDC_SHOWN);
        EXPECT_GT(shown->count(), 1);
        if (shown->count() < 2)
            return std::nullopt;
        const auto removed = static_cast<COLUMN_NAMES>(shown->item(0)->data(Qt::UserRole).toInt());
        shown->setCurrentRow(0);
        ui_test::pFindControl<QPushButton>(pane, CListPageAttributes::IDC_REMOVE)->click();
        return removed;
    }

    // Test Sequence, New Capture for Report, named "Emissions"; its pane.
    CCaptureProcessView* pCaptureStepNamedEmissions()
    {
        Click("Test Sequence");
        EXPECT_TRUE(bMenuCommand("New Capture for Report"));
        auto* pane = Pane<CCaptureProcessView>();
        EXPECT_NE(pane, nullptr);
        if (pane)
            ui_test::pFindControl<QLineEdit>(pane, CCaptureProcessView::IDC_SNAPSHOT_NAME)
                ->setText("Emissions");
        return pane;
    }

    // Whether the sequence's run ends (messages delivered meanwhile) within
    // two minutes.
    bool bRunEnds()
    {
        const auto queue = CMessageQueue::Current();
        return bEventually(
            [&]
            {
                queue->DeliverPending();
                QApplication::processEvents();
                return !Test().pGetSequence()->bIsRunning() &&
                       Frame().nGetRunState() == CMainFrame::RUN_IDLE;
            },
            std::chrono::seconds(120));
    }

    // Test > Sweep over 40 to 60 MHz, Run on the sweep sheet; the run's
    // trace afterwards, emptied before the run.
    CCompositeTrace* pSweepFromTheMenu(ModalAnswers& answers)
    {
        if (!Test().pGetInteractiveCompositeSweep())
            Test().SetInteractiveCompositeSweep(new CCompositeSweepProcess);
        auto* sweep = dynamic_cast<CCompositeSweepProcess*>(Test().pGetInteractiveCompositeSweep());
        EXPECT_NE(sweep, nullptr);
        if (!sweep)
            return nullptr;
        CBand& band = sweep->GetDefaultBand();
        band.SetStartFreq(40e6);
        band.SetStopFreq(60e6);
        if (CCompositeTrace* trace = Test().pGetCompositeTrace(sweep->sGetOutputTraceName()))
            trace->DeleteTracePoints(0.0, 1e12);
        answers.Expect("sweep sheet",
                       [](QDialog& sheet)
                       {
                           auto* run = sheet.findChild<QPushButton*>(QString::number(IDOK));
                           if (!run)
                               return false;
                           run->click();
                           return true;
                       });
        EXPECT_TRUE(Frame().OnCommand(CMainFrame::ID_TEST_SWEEP));
        EXPECT_TRUE(bRunEnds());
        return Test().pGetCompositeTrace(sweep->sGetOutputTraceName());
    }

    // The library's device at place, its table the points (Hz, dB) on a
    // linear frequency scale, stored.
    CDevice* pSetTable(const std::string& place,
                       const std::vector<std::pair<double, float>>& points)
    {
        auto* device = dynamic_cast<CDevice*>(Library().pGetNodeFromPath(place.c_str(), 0, 0));
        EXPECT_NE(device, nullptr) << place;
        if (!device)
            return nullptr;
        StoreInLibrary(*device,
                       [&]
                       {
                           device->SetFreqScale(INTERPOLATION_LINEAR);
                           for (const auto& [hz, db] : points)
                               device->pGetAmpCorrection()->Insert(CFreqAmp(hz, db, false));
                       });
        return device;
    }

    // Delete on the node's context menu, answered OK.
    void DeleteInTheTree(const std::string& place)
    {
        ASSERT_NE(Click(place.c_str()), nullptr);
        ui_test::Messages().AnswerBox(IDOK);
        ASSERT_TRUE(bMenuCommand("Delete"));
        ASSERT_EQ(Library().pGetNodeFromPath(place.c_str(), 0, 0), nullptr);
    }

    // The numbers of the devices of a library folder, in its order.
    std::vector<int> Numbers(const char* folder)
    {
        std::vector<int> numbers;
        CTreeNode* node = Library().pGetNodeFromPath(folder, 0, 0);
        NODEPOS pos;
        for (CTreeNode* sub = node ? node->pGetFirstSubNode(pos) : nullptr; sub;
             sub = node->pGetNextSubNode(pos))
            numbers.push_back(sub->nGetNumber());
        return numbers;
    }

    // Equipment, the folder's New command: the new device renamed, its table
    // the points, added to the path with the receiver.
    void NewDeviceInThePath(const std::string& folder, const std::string& command,
                            const std::string& name,
                            const std::vector<std::pair<double, float>>& points)
    {
        SetupItem(setup_road::EQUIPMENT);
        ASSERT_NE(Click(("Equipment^" + folder).c_str()), nullptr);
        ASSERT_TRUE(bMenuCommand(command));
        ASSERT_NO_FATAL_FAILURE(RenameSelected(name.c_str()));
        ASSERT_NE(pSetTable("Equipment^" + folder + "^" + name, points), nullptr);
        SetupItem(setup_road::SIGNAL_PATHS);
        ASSERT_NE(Click("Signal Paths^Untitled Signal Path"), nullptr);
        AddToSelectedPath((folder + "^" + name).c_str());
    }

    // The tree's mark on each link of the path shown in Signal Paths: the
    // device's name, and whether the link is marked invalid.
    void ExpectLinksMarked(const std::vector<std::pair<std::string, bool>>& links)
    {
        SetupItem(setup_road::SIGNAL_PATHS);
        for (const auto& [shown, invalid] : links)
        {
            const std::string link = "Signal Paths^Untitled Signal Path^" + shown;
            CTreeNode* node = Click(link.c_str());
            ASSERT_NE(node, nullptr);
            QTreeWidgetItem* item = Ctrl().hGetItemFromNode(node, true);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->data(0, CTreeNodeCtrl::OVERLAY_ROLE).toBool(), invalid) << link;
        }
    }

    // A sweep refused before its first segment: nothing swept, and the one
    // box told since boxesBefore boxes names the path and the device.
    static void ExpectRefusedNaming(const CCompositeTrace* trace, size_t boxesBefore,
                                    const std::string& device)
    {
        EXPECT_TRUE(trace == nullptr || trace->GetPoints().empty());
        const std::vector<unsigned int> boxes = ui_test::Messages().GetIds();
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        EXPECT_EQ(boxes.back(), 11018u);
        EXPECT_EQ(ui_test::Messages().GetTexts().back().str().rfind(
                      "The signal path Untitled Signal Path holds the device " + device + ",", 0),
                  0u)
            << ui_test::Messages().GetTexts().back().str();
    }
};
} // namespace

namespace
{
// The antenna factor typed for the road's antenna, linear in frequency:
// 8 dB at 20 MHz to 20 dB at 80 MHz, so 0.2 dB a megahertz.
float fHandAntennaFactor(double hz)
{
    return static_cast<float>(8.0 + 0.2 * (hz / 1e6 - 20.0));
}

// Every point of the trace holds the hand-computed antenna factor and no
// other device's correction; the 48 MHz emitter (-62 dBuV at the receiver)
// reads the receiver's reading plus it, 13.6 dB.
void ExpectTheHandAntennaInEveryPoint(const CCompositeTrace& trace)
{
    const CCompositeTrace::PointMap points = trace.GetPoints();
    ASSERT_GT(points.size(), 400u);
    size_t wrong = 0;
    for (const auto& [hz, point] : points)
        wrong += std::fabs(point.fCorrection2 - fHandAntennaFactor(hz)) > 1e-3f ||
                 point.fCorrection1 != NOVAL;
    EXPECT_EQ(wrong, 0u) << "of " << points.size();
    const float reading = trace.fGetAmpAtFreq(48e6, TRACETYPE_MAX, false);
    EXPECT_NEAR(reading, -62.0f, 0.5f);
    EXPECT_NEAR(trace.fGetAmpAtFreq(48e6, TRACETYPE_MAX, true), reading + 13.6f, 1e-3f);
}

constexpr const char* EMITTER_AT_48_MHZ = "[Simulator]\nTime Scale=0\n"
                                          "[Emitter 1]\nFrequency=48000000\nPeak=-62\n";
} // namespace

// Equipment, Transducers, New Transducer: an antenna with its factor table,
// added to the path with the receiver; Test > Sweep over 40 to 60 MHz on the
// sheet's Run. Then the antenna deleted from the library (Delete, OK) with
// the test open, and Test > Sweep again: every point of the trace still
// holds the antenna factor as computed by hand, and the 48 MHz emitter reads
// the receiver's reading plus it. Last, the test's own copy of the antenna
// goes too (the link broken another way): the tree marks the path's link to
// it invalid, and the sweep is refused before its first segment with the
// message that names the path and the antenna, nothing swept.
TEST_F(SetupRoadTest, AnAntennaDeletedWithTheTestOpenStaysInTheSweepsCorrections)
{
    m_setup.drivers.WriteIni(EMITTER_AT_48_MHZ);
    ASSERT_TRUE(setup_road::bMakePathWithReceiver(*m_app, "ZR-Simulator"));
    SetupItem(setup_road::EQUIPMENT);
    ASSERT_NE(Click("Equipment^Transducers"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Transducer"));
    const std::vector<std::string> antennas =
        Names(Library().pGetNodeFromPath("Equipment^Transducers", 0, 0));
    ASSERT_EQ(antennas.size(), 1u);
    const std::string antenna = antennas.front();
    const std::string place = "Equipment^Transducers^" + antenna;
    ASSERT_NE(
        pSetTable(place, {{20e6, fHandAntennaFactor(20e6)}, {80e6, fHandAntennaFactor(80e6)}}),
        nullptr);
    SetupItem(setup_road::SIGNAL_PATHS);
    ASSERT_NE(Click("Signal Paths^Untitled Signal Path"), nullptr);
    AddToSelectedPath(("Transducers^" + antenna).c_str());

    ModalAnswers answers;
    CCompositeTrace* trace = pSweepFromTheMenu(answers);
    ASSERT_NE(trace, nullptr);
    ExpectTheHandAntennaInEveryPoint(*trace);
    EXPECT_TRUE(ui_test::Messages().GetIds().empty())
        << ::testing::PrintToString(ui_test::Messages().GetIds());

    // The antenna deleted from the library with the test open.
    SetupItem(setup_road::EQUIPMENT);
    ASSERT_NO_FATAL_FAILURE(DeleteInTheTree(place));
    EXPECT_NE(Test().pGetNodeFromPath(place.c_str(), 0, 0), nullptr);
    trace = pSweepFromTheMenu(answers);
    ASSERT_NE(trace, nullptr);
    ExpectTheHandAntennaInEveryPoint(*trace);
    const size_t boxesBefore = ui_test::Messages().GetIds().size();

    // The test's copy gone as well: the link finds its antenna nowhere.
    if (CTreeNode* copy = Test().pGetNodeFromPath(place.c_str(), 0, 0))
    {
        ASSERT_TRUE(copy->pGetParent()->RemoveSubNode(copy));
        delete copy;
    }
    SetupItem(setup_road::EQUIPMENT);
    ExpectLinksMarked({{"ZR-Simulator", false}, {antenna, true}});
    trace = pSweepFromTheMenu(answers);
    ASSERT_NE(trace, nullptr);
    ExpectRefusedNaming(trace, boxesBefore, antenna);
    EXPECT_TRUE(answers.GetUnexpected().empty())
        << ::testing::PrintToString(answers.GetUnexpected());
}

// The antenna Ant1 (the hand factor) in the path, deleted from the library
// with the test open; then New Transducer, and "Ant2" (flat 30 dB) imported
// into it from a file with the pane's Import. The new antenna takes another
// number than Ant1, so the test's copy of Ant1 keeps its name and table: the
// path still names Ant1, and Test > Sweep still gives Ant1's factor at every
// point (13.6 dB at 48 MHz by hand, not 30). Save As and Open: no mismatch
// question between the two antennas, Ant1 is back in the library under its
// number beside Ant2, and the sweep still gives Ant1's factor.
TEST_F(SetupRoadTest, ANewAntennaNeverTakesOverTheCopyOfADeletedOneTheTestKept)
{
    m_setup.drivers.WriteIni(EMITTER_AT_48_MHZ);
    ASSERT_TRUE(setup_road::bMakePathWithReceiver(*m_app, "ZR-Simulator"));
    ASSERT_NO_FATAL_FAILURE(
        NewDeviceInThePath("Transducers", "New Transducer", "Ant1",
                           {{20e6, fHandAntennaFactor(20e6)}, {80e6, fHandAntennaFactor(80e6)}}));
    const std::string ant1 = "Equipment^Transducers^Ant1";
    ModalAnswers answers;
    CCompositeTrace* trace = pSweepFromTheMenu(answers);
    ASSERT_NE(trace, nullptr);
    ExpectTheHandAntennaInEveryPoint(*trace);

    SetupItem(setup_road::EQUIPMENT);
    ASSERT_NO_FATAL_FAILURE(DeleteInTheTree(ant1));
    const std::vector<unsigned int> told = ui_test::Messages().GetIds();
    ASSERT_NE(Click("Equipment^Transducers"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Transducer"));
    EXPECT_EQ(Numbers("Equipment^Transducers"), std::vector<int>{2});
    auto* pane = Pane<CDeviceView>();
    ASSERT_NE(pane, nullptr);
    m_folder.WriteFile("Ant2.ant",
                       "[HEADER]\r\nDevice Name=Ant2\r\nDelimiter=COMMA\r\nFrequency Unit=MHZ\r\n"
                       "[DATA]\r\n1,30\r\n1000,30\r\n");
    const std::string file = (m_folder.Path() / "Ant2.ant").string();
    answers.Expect("import file",
                   [file](QDialog& dialog)
                   {
                       auto* files = dynamic_cast<CFileDialog*>(&dialog);
                       if (!files)
                           return false;
                       files->selectFile(QString::fromStdString(file));
                       dialog.accept(); // the file dialog's own accept
                       return true;
                   });
    QTest::mouseClick(ui_test::pFindControl<QPushButton>(pane, CDeviceView::IDC_IMPORT),
                      Qt::LeftButton);
    EXPECT_EQ(answers.GetGiven().back(), "import file");
    ASSERT_NE(Click("Equipment^Transducers"), nullptr); // the pane's values written
    auto* ant2 =
        dynamic_cast<CDevice*>(Library().pGetNodeFromPath("Equipment^Transducers^Ant2", 0, 0));
    ASSERT_NE(ant2, nullptr);
    EXPECT_FLOAT_EQ(ant2->fGetCorrectionAtFreq(48e6, AMP_DB), 30.0f);

    // The path names the antenna it measures with.
    SetupItem(setup_road::SIGNAL_PATHS);
    ASSERT_NE(Click("Signal Paths^Untitled Signal Path"), nullptr);
    EXPECT_EQ(Names(Test().pGetPath("Untitled Signal Path")),
              (std::vector<std::string>{"ZR-Simulator", "Ant1"}));
    EXPECT_NE(Pair().pGetNodeFromPath("Signal Paths^Untitled Signal Path^Ant1", 0, 0), nullptr);
    trace = pSweepFromTheMenu(answers);
    ASSERT_NE(trace, nullptr);
    ExpectTheHandAntennaInEveryPoint(*trace);

    ASSERT_NO_FATAL_FAILURE(SaveAsAndOpen("Kept antenna.tdb"));
    EXPECT_EQ(Names(Library().pGetNodeFromPath("Equipment^Transducers", 0, 0)),
              (std::vector<std::string>{"Ant1", "Ant2"}));
    EXPECT_EQ(Numbers("Equipment^Transducers"), (std::vector<int>{1, 2}));
    EXPECT_EQ(Test().pGetNodeFromPath(ant1.c_str(), 0, 0), nullptr);
    trace = pSweepFromTheMenu(answers);
    ASSERT_NE(trace, nullptr);
    ExpectTheHandAntennaInEveryPoint(*trace);
    EXPECT_EQ(ui_test::Messages().GetIds(), told) << "nothing told after the deletion";
    EXPECT_TRUE(answers.GetUnexpected().empty())
        << ::testing::PrintToString(answers.GetUnexpected());
}

// A library path's cable CabR1a (3 dB) beside the receiver, the setup saved
// with the path. CabR1a deleted with the test open; then New Cable here and
// in another program on the library file, each 7 dB: neither takes
// CabR1a's number while the path's link names it. A new test made from the
// saved setup shows the path's link to CabR1a invalid, and Test > Sweep is
// refused before its first segment with the message that names the path and
// CabR1a: nothing measured with either new cable.
TEST_F(SetupRoadTest, ALibraryPathsDeletedCableIsRefusedByNameNeverMeasuredWithANewCable)
{
    m_setup.drivers.WriteIni(EMITTER_AT_48_MHZ);
    ASSERT_TRUE(setup_road::bMakePathWithReceiver(*m_app, "ZR-Simulator"));
    ASSERT_NO_FATAL_FAILURE(
        NewDeviceInThePath("Cables", "New Cable", "CabR1a", {{1e6, 3.0f}, {1e9, 3.0f}}));
    const std::string cabR1a = "Equipment^Cables^CabR1a";
    ModalAnswers answers;
    ExpectSaveSetup(answers, "Road", "Path A");
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_SAVE_SETUP));

    SetupItem(setup_road::EQUIPMENT);
    ASSERT_NO_FATAL_FAILURE(DeleteInTheTree(cabR1a));
    ASSERT_NE(Click("Equipment^Cables"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Cable"));
    ASSERT_NO_FATAL_FAILURE(RenameSelected("Here"));
    ASSERT_NE(pSetTable("Equipment^Cables^Here", {{1e6, 7.0f}, {1e9, 7.0f}}), nullptr);
    {
        // Another program on the library file: its own connection and tree.
        LibraryProgram other(Library().pGetDB()->sGetDBName().str());
        auto* cable = new CDevice;
        cable->SetName("Elsewhere");
        cable->pGetAmpCorrection()->Insert(CFreqAmp(1e6, 7.0f, false));
        cable->pGetAmpCorrection()->Insert(CFreqAmp(1e9, 7.0f, false));
        ASSERT_TRUE(other.Node("Equipment^Cables")->AddSubNode(cable));
        EXPECT_EQ(cable->nGetNumber(), 3);
        StoreInLibrary(*cable);
    }
    SetupItem(setup_road::EQUIPMENT);
    EXPECT_EQ(Names(Library().pGetNodeFromPath("Equipment^Cables", 0, 0)),
              (std::vector<std::string>{"Here", "Elsewhere"}));
    EXPECT_EQ(Numbers("Equipment^Cables"), (std::vector<int>{2, 3}));

    // New Test, the open test's changes not saved.
    ui_test::Messages().AnswerBox(IDNO);
    ExpectNewTest(answers, "Path A");
    const CSession* before = &Test();
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_FILE_NEW));
    ASSERT_NE(&Test(), before);
    ExpectLinksMarked({{"ZR-Simulator", false}, {"CabR1a", true}});
    const size_t boxesBefore = ui_test::Messages().GetIds().size();
    ExpectRefusedNaming(pSweepFromTheMenu(answers), boxesBefore, "CabR1a");
    EXPECT_TRUE(answers.GetUnexpected().empty())
        << ::testing::PrintToString(answers.GetUnexpected());
}

// Equipment, the receiver added to Receivers; Signal Paths, New Signal Path,
// the receiver added to it; then the Test folder: the path's property view
// is written back and the tree shows the path again, comparing it with the
// library's.
TEST_F(SetupRoadTest, ANewPathWithTheReceiverSurvivesLeavingForTheTestFolder)
{
    AddReceiver("ZR-Simulator");
    SetupItem(setup_road::SIGNAL_PATHS);
    Click("Signal Paths");
    ASSERT_TRUE(bMenuCommand("New Signal Path"));
    EXPECT_EQ(Ctrl().pGetSelectedNode(),
              Pair().pGetNodeFromPath("Signal Paths^Untitled Signal Path", 0, 0));
    AddToSelectedPath("Receivers^ZR-Simulator");

    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
    EXPECT_EQ(Frame().pGetSwapView()->GetActiveView(), Frame().pGetGraphListView());
    std::vector<CString> paths;
    Test().GetPathNames(paths);
    EXPECT_EQ(Strings(paths), std::vector<std::string>{"Untitled Signal Path"});
    EXPECT_EQ(Names(Test().pGetNodeFromPath("Signal Paths^Untitled Signal Path", 0, 0)),
              std::vector<std::string>{"ZR-Simulator"});
    EXPECT_EQ(Names(Library().pGetNodeFromPath("Signal Paths", 0, 0)),
              std::vector<std::string>{"Untitled Signal Path"});

    // Back in the setup: the path is shown once, with its receiver.
    SetupItem(setup_road::SIGNAL_PATHS);
    EXPECT_EQ(Names(Pair().pGetNodeFromPath("Signal Paths", 0, 0)),
              std::vector<std::string>{"Untitled Signal Path"});
    EXPECT_EQ(Names(Pair().pGetNodeFromPath("Signal Paths^Untitled Signal Path", 0, 0)),
              std::vector<std::string>{"ZR-Simulator"});
}

// Each command of the tree's context menu, on the library's folders (which
// the test follows) and on the test's own sequence, leaves exactly one node
// of the wanted name (none after Delete) in the library, the test and the
// tree; the steps go in order, each on what the one before left.
TEST_F(SetupRoadTest, TreeCommandsLeaveOneNodeOfTheWantedName)
{
    const struct
    {
        setup_road::SETUP_ITEM item;
        const char* clicked; // the node right-clicked, a path of the tree
        const char* command;
        const char* folder; // where the node is counted, a path of each tree
        const char* name;
        int nLibrary; // -1: the library has no such folder
        int nTest;
    } steps[] = {
        {setup_road::LIMIT_LINES, "Limit Lines", "New Folder", "Limit Lines", "Untitled Folder", 1,
         1},
        {setup_road::LIMIT_LINES, "Limit Lines^Untitled Folder", "New Limit Line",
         "Limit Lines^Untitled Folder", "Untitled Limit Line", 1, 1},
        {setup_road::LIMIT_LINES, "Limit Lines^Untitled Folder^Untitled Limit Line", "Copy",
         "Limit Lines^Untitled Folder", "Untitled Limit Line", 1, 1},
        {setup_road::LIMIT_LINES, "Limit Lines^Untitled Folder", "Paste",
         "Limit Lines^Untitled Folder", "Copy of Untitled Limit Line", 1, 1},
        {setup_road::LIMIT_LINES, "Limit Lines^Untitled Folder^Copy of Untitled Limit Line",
         "Move Up", "Limit Lines^Untitled Folder", "Copy of Untitled Limit Line", 1, 1},
        {setup_road::LIMIT_LINES, "Limit Lines^Untitled Folder^Copy of Untitled Limit Line",
         "Move Down", "Limit Lines^Untitled Folder", "Copy of Untitled Limit Line", 1, 1},
        {setup_road::LIMIT_LINES, "Limit Lines^Untitled Folder^Copy of Untitled Limit Line",
         "Delete", "Limit Lines^Untitled Folder", "Copy of Untitled Limit Line", 0, 0},
        {setup_road::SIGNAL_PATHS, "Signal Paths", "New Signal Path", "Signal Paths",
         "Untitled Signal Path", 1, 1},
        {setup_road::TEST_SEQUENCE, "Test Sequence", "New Sweep", "Test Sequence", "Untitled Sweep",
         -1, 1},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Sweep", "New Band",
         "Test Sequence^Untitled Sweep", "Untitled Band", -1, 1},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Sweep^Untitled Band", "Copy",
         "Test Sequence^Untitled Sweep", "Untitled Band", -1, 1},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Sweep", "Paste",
         "Test Sequence^Untitled Sweep", "Copy of Untitled Band", -1, 1},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Sweep^Copy of Untitled Band", "Move Up",
         "Test Sequence^Untitled Sweep", "Copy of Untitled Band", -1, 1},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Sweep^Copy of Untitled Band",
         "Move Down", "Test Sequence^Untitled Sweep", "Copy of Untitled Band", -1, 1},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Sweep^Copy of Untitled Band", "Delete",
         "Test Sequence^Untitled Sweep", "Copy of Untitled Band", -1, 0},
        {setup_road::TEST_SEQUENCE, "Test Sequence", "New Prompt", "Test Sequence",
         "Untitled Prompt", -1, 1},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Prompt", "Move Up", "Test Sequence",
         "Untitled Prompt", -1, 1},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Sweep", "Duplicate", "Test Sequence",
         "Copy of Untitled Sweep", -1, 1},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(std::string(step.clicked) + " " + step.command);
        SetupItem(step.item);
        ASSERT_NE(Click(step.clicked), nullptr);
        if (std::string(step.command) == "Delete")
            ui_test::Messages().AnswerBox(IDOK);
        ASSERT_TRUE(bMenuCommand(step.command));
        if (step.nLibrary >= 0)
        {
            EXPECT_EQ(Count(Names(Library().pGetNodeFromPath(step.folder, 0, 0)), step.name),
                      step.nLibrary);
        }
        EXPECT_EQ(Count(Names(Test().pGetNodeFromPath(step.folder, 0, 0)), step.name), step.nTest);
        EXPECT_EQ(Count(Names(Pair().pGetNodeFromPath(step.folder, 0, 0)), step.name),
                  std::max(step.nLibrary, step.nTest));
    }
    // What the test's own lists say.
    std::vector<CString> lines;
    Test().GetLimitLineNames(lines);
    EXPECT_EQ(Strings(lines), std::vector<std::string>{"Untitled Limit Line"});
    std::vector<CString> paths;
    Test().GetPathNames(paths);
    EXPECT_EQ(Strings(paths), std::vector<std::string>{"Untitled Signal Path"});
    EXPECT_EQ(
        Names(Test().pGetNodeFromPath("Test Sequence", 0, 0)),
        (std::vector<std::string>{"Untitled Prompt", "Untitled Sweep", "Copy of Untitled Sweep"}));
}

// A switch of section leaves no node of the section before in the pane.
TEST_F(SetupRoadTest, ThePaneFollowsTheSection)
{
    AddReceiver("ZR-Simulator");
    Click("Equipment^Receivers^ZR-Simulator");
    ASSERT_EQ(Tree().pGetShownNode(),
              Library().pGetNodeFromPath("Equipment^Receivers^ZR-Simulator", 0, 0));
    for (setup_road::SETUP_ITEM item : {setup_road::LIMIT_LINES, setup_road::SIGNAL_PATHS,
                                        setup_road::AMBIENT_LISTS, setup_road::TEST_SEQUENCE})
    {
        SCOPED_TRACE(item);
        SetupItem(setup_road::EQUIPMENT);
        Click("Equipment^Receivers^ZR-Simulator");
        SetupItem(item);
        EXPECT_EQ(Tree().pGetShownNode(), nullptr);
        EXPECT_NE(Pane<CBlankView>(), nullptr);
    }
}

// The Test Sequence item (and its command) shows the test's sequence with
// its help; a sweep step with one band made there, an add-peaks step and a
// signal measurement step with a band on the same path run with Run Test
// Sequence: the trace is shown and the peaks added are measured with the
// quasi-peak detector chosen in the measurement band's view.
TEST_F(SetupRoadTest, ASequenceMadeInTheTreeSweepsAddsPeaksAndMeasuresThem)
{
    // The receiver the path is made with sees three emitters.
    m_setup.drivers.WriteIni("[Simulator]\nTime Scale=0\n"
                             "[Emitter 1]\nFrequency=1200000\nPeak=-58\nQuasi-peak=-66\n"
                             "[Emitter 2]\nFrequency=48000000\nPeak=-62\nQuasi-peak=-63\n"
                             "[Emitter 3]\nFrequency=144000000\nPeak=-70\nQuasi-peak=-72\n");
    ASSERT_TRUE(setup_road::bMakePathWithReceiver(*m_app, "ZR-Simulator"));

    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_SETUP_FOLDER);
    ASSERT_TRUE(Frame().GetCommandMap().bRun(32932));
    ASSERT_EQ(Ctrl().topLevelItemCount(), 1);
    EXPECT_EQ(Ctrl().topLevelItem(0)->text(0).toStdString(), "Test Sequence");
    EXPECT_EQ(Window().GetHelpView().toPlainText().toStdString().rfind(
                  "Test Sequence:  Add the steps", 0),
              0u);

    CBand* band = pMakeSweepWithBand();
    ASSERT_NE(band, nullptr);

    // Add peaks: a new step ticks the trace of the sweep before it.
    ASSERT_NE(Click("Test Sequence"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Add Peaks to List"));
    ASSERT_NE(Test().pGetNodeFromPath("Test Sequence^Untitled Add Peaks to List", 0, 0), nullptr);
    ASSERT_NE(Click("Test Sequence"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Signal Measurement"));
    ASSERT_TRUE(bMenuCommand("New Band"));
    auto* measureBand = dynamic_cast<CBand*>(
        Test().pGetNodeFromPath("Test Sequence^Untitled Signal Measurement^Untitled Band", 0, 0));
    ASSERT_NE(measureBand, nullptr);
    auto* measureView = Pane<CMeasureBandView>();
    ASSERT_NE(measureView, nullptr);
    auto* measurePath = ui_test::pFindControl<QComboBox>(measureView, CMeasureBandView::IDC_PATH);
    const int measureChosen = measurePath->findText("Untitled Signal Path");
    ASSERT_GE(measureChosen, 0);
    measurePath->setCurrentIndex(measureChosen);
    measurePath->activated(measureChosen);
    ui_test::pFindControl<QLineEdit>(measureView, CMeasureBandView::IDC_START)->setText("0.009");
    ui_test::pFindControl<QLineEdit>(measureView, CMeasureBandView::IDC_STOP)->setText("1000");
    ui_test::pFindControl<QCheckBox>(measureView, CMeasureBandView::IDC_QUASI_PEAK)->click();

    Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE);
    EXPECT_DOUBLE_EQ(band->dGetStartFreq(), 9e3);
    EXPECT_DOUBLE_EQ(band->dGetStopFreq(), 1e9);
    EXPECT_EQ(band->sGetPath().str(), "Untitled Signal Path");
    ASSERT_TRUE(bRunEnds());
    std::vector<CString> traces;
    Test().GetCompositeTraceNames(traces);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_TRUE(Frame().pGetGraphListView()->pGetGraphView()->LocateSubsetInfo(
        Test().pGetCompositeTrace(traces.front()), CCompositeTraceView::SUBSET_TRACE, nullptr));
    EXPECT_TRUE(measureBand->bGetReceiverStateEnabled(1));
    // The simulator's emitters were found by the sweep, listed by add peaks
    // and measured: their quasi-peak values (dBm) are the emitters'.
    std::vector<CSignal*> signals;
    Test().pGetSignalList()->GetSignalList(nullptr, signals);
    for (const auto& [freq, qp] : {std::pair{1.2e6, -66.0f}, {48e6, -63.0f}, {144e6, -72.0f}})
    {
        const auto found = std::find_if(signals.begin(), signals.end(),
                                        [freq](const CSignal* s)
                                        { return std::fabs(s->dGetFreq() - freq) < 0.5e6; });
        ASSERT_NE(found, signals.end()) << freq;
        EXPECT_NEAR((*found)->fGetQPAmp(), qp, 3.0f) << freq;
    }
}

// After a sweep and add-peaks made as above, the steps an unattended test
// holds, each set in its pane: a max-hold trace over the sweep's trace, graph
// settings (a reference level, both traces shown), list settings (a column
// fewer), a capture of graph and list, and a report of that capture to a
// file. Run Test Sequence ends without a box; the views show the settings,
// the test holds the capture and the file holds the captured text.
TEST_F(SetupRoadTest, ASequenceMadeInTheTreeSetsTheViewsCapturesAndReports)
{
    m_setup.drivers.WriteIni("[Simulator]\nTime Scale=0\n"
                             "[Emitter 1]\nFrequency=48000000\nPeak=-62\nQuasi-peak=-63\n");
    ASSERT_TRUE(setup_road::bMakePathWithReceiver(*m_app, "ZR-Simulator"));
    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_SETUP_FOLDER);
    ASSERT_TRUE(Frame().GetCommandMap().bRun(32932));
    ASSERT_NE(pMakeSweepWithBand(), nullptr);
    auto* sweep = dynamic_cast<CCompositeSweepProcess*>(
        Test().pGetNodeFromPath("Test Sequence^Untitled Sweep", 0, 0));
    ASSERT_NE(sweep, nullptr);
    const CString sweepTrace = sweep->sGetOutputTraceName();
    ASSERT_FALSE(sweepTrace.IsEmpty());
    ASSERT_NE(Click("Test Sequence"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Add Peaks to List"));

    // A max-hold trace over the sweep's trace alone.
    ASSERT_EQ(MaxHoldStepOverTheFirstTrace(), std::vector<std::string>{sweepTrace.str()});

    // Graph settings: reference level 60 and both traces shown.
    ASSERT_EQ(GraphSettingsStepShowingEveryTrace(),
              (std::vector<std::string>{sweepTrace.str(), "Max Hold"}));

    // List settings: the first shown column removed.
    const std::optional<COLUMN_NAMES> shownFirst = ListSettingsStepWithoutTheFirstColumn();
    ASSERT_TRUE(shownFirst.has_value());
    const COLUMN_NAMES removed = *shownFirst;

    // Graph and list captured as "Emissions".
    CCaptureProcessView* capture = pCaptureStepNamedEmissions();
    ASSERT_NE(capture, nullptr);
    EXPECT_TRUE(ui_test::pFindControl<QCheckBox>(capture, CCaptureProcessView::IDC_REPORT_GRAPH)
                    ->isChecked());
    EXPECT_TRUE(ui_test::pFindControl<QCheckBox>(capture, CCaptureProcessView::IDC_REPORT_LIST)
                    ->isChecked());

    // The report of the capture, to a file.
    ASSERT_NE(Click("Test Sequence"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Report"));
    auto* report = Pane<CReportProcessView>();
    ASSERT_NE(report, nullptr);
    ui_test::pFindControl<QLineEdit>(report, CReportProcessView::IDC_TITLE)->setText("Site survey");
    auto* reportable =
        ui_test::pFindControl<QListWidget>(report, CReportProcessView::IDC_REPORTABLE);
    const QList<QListWidgetItem*> offered = reportable->findItems("Emissions", Qt::MatchExactly);
    ASSERT_EQ(offered.size(), 1);
    reportable->setCurrentItem(offered.front());
    ui_test::pFindControl<QPushButton>(report, CReportProcessView::IDC_ADD)->click();
    ui_test::pFindControl<QRadioButton>(report, CReportProcessView::IDC_FILE)->click();
    const std::filesystem::path file = m_folder.Path() / "emissions.rtf";
    ui_test::pFindControl<QLineEdit>(report, CReportProcessView::IDC_FILE_NAME)
        ->setText(QString::fromStdString(file.string()));

    Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE);
    ASSERT_TRUE(bRunEnds());
    EXPECT_EQ(Strings(ui_test::Messages().GetTexts()), std::vector<std::string>{});

    // The graph: the reference level and both traces.
    CCompositeTraceView* graph = Frame().pGetGraphListView()->pGetGraphView();
    CGraphSettings shown;
    graph->GetGraphSettings(shown);
    EXPECT_DOUBLE_EQ(shown.m_dRefLevel, 60.0);
    for (const char* name : {"Max Hold", sweepTrace.c_str()})
    {
        CCompositeTrace* trace = Test().pGetCompositeTrace(name);
        ASSERT_NE(trace, nullptr) << name;
        EXPECT_TRUE(graph->LocateSubsetInfo(trace, CCompositeTraceView::SUBSET_TRACE, nullptr))
            << name;
    }
    // The list: the column removed is not shown.
    auto* list = dynamic_cast<CSignalListView*>(Frame().pGetGraphListView()->pGetListTarget());
    ASSERT_NE(list, nullptr);
    CListSettings listSettings;
    list->GetSettings(listSettings);
    int index = 0;
    EXPECT_FALSE(listSettings.bGetColumnNameIndex(removed, index));

    // The capture holds graph and list; the report file holds its text.
    std::vector<CString> snapshots;
    Test().GetSnapshotNames(snapshots);
    ASSERT_EQ(Strings(snapshots), std::vector<std::string>{"Emissions"});
    CString captured;
    Test().GetSnapshot("Emissions", captured);
    CRichText capturedText;
    ASSERT_TRUE(capturedText.SetTextRTF(captured));
    const std::string capturedPlain = capturedText.sGetPlainText().str();
    // The graph's picture, then the list as the settings show it: the
    // emitter's peak (-62 dBm in the list's dBuV), not the column removed.
    EXPECT_EQ(capturedPlain.find("\xEF\xBF\xBC"), 0u) << capturedPlain;
    EXPECT_NE(capturedPlain.find("45.0"), std::string::npos) << capturedPlain;
    const std::string removedHeader = listSettings.sGetColumnName(removed).str();
    ASSERT_FALSE(removedHeader.empty());
    EXPECT_EQ(capturedPlain.find(removedHeader), std::string::npos) << removedHeader;
    ASSERT_TRUE(std::filesystem::exists(file));
    CRichText written;
    ASSERT_TRUE(written.SetTextRTF(CString(m_folder.ReadFile("emissions.rtf"))));
    const std::string writtenPlain = written.sGetPlainText().str();
    EXPECT_NE(writtenPlain.find("Site survey"), std::string::npos) << writtenPlain;
    EXPECT_NE(writtenPlain.find(capturedPlain), std::string::npos) << writtenPlain;
}

// What the tree's context menu offers: the receivers folder nothing of its
// own (its flags are read for the receivers in it; new receivers come from
// the installed drivers listed in its pane), a receiver what the folder's
// flags give, another equipment folder its New entry, and the sequence one
// New entry for each kind of step.
TEST_F(SetupRoadTest, TheMenusOfEquipmentAndSequence)
{
    AddReceiver("ZR-Simulator");
    using Texts = std::vector<std::string>;
    const struct
    {
        setup_road::SETUP_ITEM item;
        const char* clicked;
        Texts menu;
    } cases[] = {
        {setup_road::EQUIPMENT, "Equipment^Receivers", {}},
        {setup_road::EQUIPMENT,
         "Equipment^Receivers^ZR-Simulator",
         {"Delete", "Replace with", "Duplicate", "Rename"}},
        {setup_road::EQUIPMENT, "Equipment^PreAmps", {"New PreAmp"}},
        {setup_road::TEST_SEQUENCE,
         "Test Sequence",
         {"New Sweep", "New Add Peaks to List", "New Trace Operations", "New Signal Measurement",
          "New Prompt", "New Command", "New List Settings", "New Graph Settings",
          "New Capture for Report", "New Report", "Enable All", "Disable All"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clicked);
        SetupItem(c.item);
        ASSERT_NE(Click(c.clicked), nullptr);
        EXPECT_EQ(MenuTexts(), c.menu);
    }
}

// Every kind of step made in the Test Sequence section is selected and
// shown in its own property view.
TEST_F(SetupRoadTest, EachKindOfStepIsMadeAndShownInItsView)
{
    SetupItem(setup_road::TEST_SEQUENCE);
    for (const char* kind :
         {"Sweep", "Add Peaks to List", "Trace Operations", "Signal Measurement", "Prompt",
          "Command", "List Settings", "Graph Settings", "Capture for Report", "Report"})
    {
        SCOPED_TRACE(kind);
        ASSERT_NE(Click("Test Sequence"), nullptr);
        ASSERT_TRUE(bMenuCommand(std::string("New ") + kind));
        const std::string path = std::string("Test Sequence^Untitled ") + kind;
        CTreeNode* step = Test().pGetNodeFromPath(path.c_str(), 0, 0);
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(Tree().pGetShownNode(), step);
        ASSERT_NE(Pane<CProcessView>(), nullptr);
        EXPECT_EQ(Pane<CProcessView>()->GetRuntimeClass(), step->pGetViewRTClass());
    }
    EXPECT_EQ(Names(Test().pGetSequence()).size(), 10u);
}

namespace
{
// What the engineer put into a test, line by line, as far as a saved file
// must give it back: the header, the traces (points and the level at the
// emitter), the signals with their values, comments and states, the
// snapshots, the test's limit lines, the sequence's steps with their
// settings, and the graph's and the list's settings in the views.
std::vector<std::string> Kept(CSession& test, CMainFrame& frame)
{
    std::vector<std::string> kept = {"operator " + test.sGetOperatorName().str(),
                                     "EUT " + test.sGetEUTDescription().str(),
                                     "notes " + test.sGetNotes().str()};
    std::vector<CString> names;
    test.GetCompositeTraceNames(names);
    for (const CString& name : names)
    {
        const CCompositeTrace* trace = test.pGetCompositeTrace(name);
        kept.push_back("trace " + name.str() + " points " +
                       std::to_string(trace->GetPoints().size()) + " at 48 MHz " +
                       std::to_string(trace->fGetAmpAtFreq(48e6, trace->eGetType(), false)));
    }
    std::vector<CSignal*> signals;
    test.pGetSignalList()->GetSignalList(nullptr, signals);
    for (const CSignal* s : signals)
        kept.push_back("signal " + std::to_string(s->dGetFreq()) + " peak " +
                       std::to_string(s->fGetPeakAmp()) + " QP " + std::to_string(s->fGetQPAmp()) +
                       " comment " + s->sGetComment().str() + " duplicate " +
                       std::to_string(s->eGetDuplicate()) +
                       (s->bUserUpdatedDuplicate() ? " user" : ""));
    names.clear();
    test.GetSnapshotNames(names);
    for (const CString& name : names)
    {
        CString text;
        test.GetSnapshot(name, text);
        kept.push_back("snapshot " + name.str() + " " + std::to_string(text.str().size()) + " " +
                       std::to_string(std::hash<std::string>()(text.str())));
    }
    names.clear();
    test.GetLimitLineNames(names);
    for (const CString& name : names)
    {
        std::string line = "limit line " + name.str();
        if (const CLimitLine* limit = test.pGetLimitLine(name))
            for (const auto& segment : limit->GetSegments())
                line += " " + std::to_string(segment.dGetStartFreq()) + ":" +
                        std::to_string(segment.fGetStartAmp()) + "-" +
                        std::to_string(segment.dGetStopFreq()) + ":" +
                        std::to_string(segment.fGetStopAmp());
        kept.push_back(line);
    }
    // The steps, their bands and the settings they apply.
    const std::function<void(CTreeNode*, const std::string&)> steps =
        [&](CTreeNode* node, const std::string& at)
    {
        NODEPOS pos;
        for (CTreeNode* sub = node->pGetFirstSubNode(pos); sub; sub = node->pGetNextSubNode(pos))
        {
            std::string line = "step " + at + sub->sGetName().str();
            if (const auto* band = dynamic_cast<const CBand*>(sub))
            {
                line += " " + std::to_string(band->dGetStartFreq()) + "-" +
                        std::to_string(band->dGetStopFreq()) + " " + band->sGetPath().str();
                for (unsigned int detector = 0; detector < 3; ++detector)
                    line += band->bGetReceiverStateEnabled(detector) ? " on" : " off";
            }
            if (auto* graph = dynamic_cast<CGraphSettingsProcess*>(sub))
                line += " reference " + std::to_string(graph->GetGraphSettings().m_dRefLevel);
            if (auto* list = dynamic_cast<CListSettingsProcess*>(sub))
                for (COLUMN_NAMES column : list->GetListSettings().GetColumnNames())
                    line += " " + std::to_string(column);
            kept.push_back(line);
            steps(sub, at + sub->sGetName().str() + "^");
        }
    };
    steps(test.pGetSequence(), "");
    CGraphSettings graph;
    frame.pGetGraphListView()->pGetGraphView()->GetGraphSettings(graph);
    kept.push_back("graph reference " + std::to_string(graph.m_dRefLevel));
    std::string columns = "list columns";
    CListSettings list;
    dynamic_cast<CSignalListView*>(frame.pGetGraphListView()->pGetListTarget())->GetSettings(list);
    for (COLUMN_NAMES column : list.GetColumnNames())
        columns += " " + std::to_string(column);
    kept.push_back(columns);
    return kept;
}
} // namespace

// A test made through the main window, with a sweep, add peaks, a
// measurement, a max-hold trace, graph and list settings and a capture run
// from a sequence made in the tree, a comment and a user-set state typed in
// the list, the header and a limit line with points, saved with Save As and
// opened again after New Test gives back everything; so does Save after a
// change. The file is not writable by others.
TEST_F(SetupRoadTest, ATestSavedAndOpenedAgainKeepsEverythingPutIntoIt)
{
    m_setup.drivers.WriteIni("[Simulator]\nTime Scale=0\n"
                             "[Emitter 1]\nFrequency=48000000\nPeak=-62\nQuasi-peak=-63\n"
                             "[Emitter 2]\nFrequency=144000000\nPeak=-70\nQuasi-peak=-72\n");
    ASSERT_TRUE(setup_road::bMakePathWithReceiver(*m_app, "ZR-Simulator"));
    // The bare setup (the path alone) saved, for New Test to start from.
    ModalAnswers answers;
    ExpectSaveSetup(answers, "Road", "Bare");
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_SAVE_SETUP));
    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_SETUP_FOLDER);
    ASSERT_TRUE(Frame().GetCommandMap().bRun(32932));
    ASSERT_NE(pMakeSweepWithBand(), nullptr);
    const CString sweepTrace = dynamic_cast<CCompositeSweepProcess*>(
                                   Test().pGetNodeFromPath("Test Sequence^Untitled Sweep", 0, 0))
                                   ->sGetOutputTraceName();
    ASSERT_NE(Click("Test Sequence"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Add Peaks to List"));
    // A measurement with the quasi-peak detector added to the default ones.
    auto* measureView = pMakeMeasurementWithBand();
    ASSERT_NE(measureView, nullptr);
    ui_test::pFindControl<QCheckBox>(measureView, CMeasureBandView::IDC_QUASI_PEAK)->click();
    // Max hold over the sweep's trace.
    ASSERT_EQ(MaxHoldStepOverTheFirstTrace().size(), 1u);
    // Reference level 60, both traces shown.
    GraphSettingsStepShowingEveryTrace();
    // The list without its first column.
    ASSERT_TRUE(ListSettingsStepWithoutTheFirstColumn().has_value());
    // Graph and list captured as "Emissions".
    ASSERT_NE(pCaptureStepNamedEmissions(), nullptr);
    // A limit line in the test.
    ASSERT_NO_FATAL_FAILURE(NewLimitLineInNewFolder());
    ASSERT_NE(Test().pGetLimitLine("Untitled Limit Line"), nullptr);

    Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE);
    ASSERT_TRUE(bRunEnds());
    EXPECT_EQ(Strings(ui_test::Messages().GetTexts()), std::vector<std::string>{});
    std::vector<CString> traces;
    Test().GetCompositeTraceNames(traces);
    ASSERT_EQ(Strings(traces), (std::vector<std::string>{"Max Hold", sweepTrace.str()}));
    ASSERT_GE(Test().pGetSignalList()->size(), 2u);

    // The header, and in the list a comment and a user-set duplicate state
    // typed on the first row (the duplicate column shown for it).
    Test().SetOperatorName("R. Tester");
    Test().SetEUTDescription("Controller board rev. C");
    Test().SetNotes("Mains filter fitted.");
    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
    CSignalListView& list =
        *dynamic_cast<CSignalListView*>(Frame().pGetGraphListView()->pGetListTarget());
    CListSettings settings;
    list.GetSettings(settings);
    settings.InsertColumnNameAt(99, COL_DUPLICATE);
    list.SetSettings(settings);
    const auto type = [&list](COLUMN_NAMES column, const QString& text)
    {
        CListSettings shown;
        list.GetSettings(shown);
        int index = -1;
        ASSERT_TRUE(shown.bGetColumnNameIndex(column, index)) << column;
        const QModelIndex at = list.Grid().index(0, index);
        list.setCurrentIndex(at);
        list.edit(at);
        QWidget* editor = list.pGetEditor();
        ASSERT_NE(editor, nullptr) << column;
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentIndex(box->findText(text));
        else
            qobject_cast<QLineEdit*>(editor)->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        QApplication::processEvents();
    };
    type(COL_COMMENT, "Clock harmonic");
    type(COL_DUPLICATE, "User set YES");
    const auto* first = static_cast<CSignal*>(list.Grid().GetItemDataPtr(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->sGetComment().str(), "Clock harmonic");
    EXPECT_EQ(first->eGetDuplicate(), SIGSTATUS_USER_SET_YES);

    const std::vector<std::string> made = Kept(Test(), Frame());
    for (const char* part : {"Max Hold", "snapshot Emissions", "Clock harmonic", "limit line",
                             "graph reference 60", "Untitled Signal Measurement^Untitled Band"})
        EXPECT_TRUE(std::any_of(made.begin(), made.end(),
                                [part](const std::string& line)
                                { return line.find(part) != std::string::npos; }))
            << part << "\n"
            << ::testing::PrintToString(made);

    // Save As, New Test, Open.
    ScriptedFileDialogs files;
    const std::string path = (m_folder.Path() / "Kept.tdb").string();
    const auto reopen = [&]
    {
        ExpectNewTest(answers, "Bare");
        const CSession* before = &Test();
        ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_FILE_NEW));
        ASSERT_NE(&Test(), before);
        ASSERT_TRUE(Test().pGetSignalList()->size() == 0);
        // A new test is unchanged, though the library holds a limit line
        // whose margin the graph knew: Open asks nothing.
        EXPECT_FALSE(Test().IsDirty(true));
        files.m_files.push_back(path);
        ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_OPEN));
        ASSERT_EQ(Test().sGetTestName().str(), path);
    };
    files.m_files.push_back(path);
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::others_write,
              std::filesystem::perms::none);
    reopen();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Kept(Test(), Frame()), made);

    // A changed comment, Save in place, and open again.
    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
    type(COL_COMMENT, "Clock harmonic, 3rd");
    std::vector<std::string> changed = Kept(Test(), Frame());
    ASSERT_NE(changed, made);
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE));
    reopen();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Kept(Test(), Frame()), changed);
    EXPECT_TRUE(answers.GetUnexpected().empty())
        << ::testing::PrintToString(answers.GetUnexpected());
    EXPECT_EQ(answers.nPending(), 0u);
    EXPECT_TRUE(files.m_files.empty());
}

namespace
{
// Where the list road hands its saved file to the process that opens it.
constexpr const char* LIST_ROAD_FILE = "EMI_LIST_ROAD_FILE";

// The texts the list view shows, one line a row, the cells split by "|".
std::vector<std::string> RowTexts(const CSignalListView& list)
{
    std::vector<std::string> rows;
    for (unsigned long row = 1; row <= list.Grid().GetRowCount(); ++row)
    {
        std::string line;
        for (unsigned long col = 1; col <= list.Grid().GetColCount(); ++col)
            line += list.Grid().GetShownText(row, col).toStdString() + "|";
        rows.push_back(line);
    }
    return rows;
}

// Every signal of the test with its values, ordered.
std::vector<std::string> SignalTexts(CSession& test)
{
    std::vector<CSignal*> signals;
    test.pGetSignalList()->GetSignalList(nullptr, signals);
    std::vector<std::string> texts;
    for (const CSignal* s : signals)
        texts.push_back(CString::Formatted("%.17g uncertainty %.9g peak %.9g QP %.9g avg %.9g "
                                           "trace %s comment %s",
                                           s->dGetFreq(), s->fGetFreqUncertainty(),
                                           s->fGetPeakAmp(), s->fGetQPAmp(), s->fGetAvgAmp(),
                                           s->sGetTraceName().c_str(), s->sGetComment().c_str())
                            .str());
    std::sort(texts.begin(), texts.end());
    return texts;
}

CSignalListView& ListView(CMainFrame& frame)
{
    return *dynamic_cast<CSignalListView*>(frame.pGetGraphListView()->pGetListTarget());
}
} // namespace

// A test saved with Save As, holding a signal added by hand in the list,
// runs twice a sequence of two sweeps on different trace grids, each with
// its add-peaks step, and a measurement: the second run's measurement moves
// the peaks found beside an emitter onto its frequency (frequency search),
// so they become duplicates, and the list shows only the highest of each
// group as it goes. Saved and closed, the file opened by a new process shows
// the same rows, and holds every signal with its values.
TEST_F(SetupRoadTest, TheListShowsTheSameRowsAfterARunAsAfterOpenInANewProcess)
{
    m_setup.drivers.WriteIni("[Simulator]\nTime Scale=0\n"
                             "[Emitter 1]\nFrequency=100000000\nPeak=-50\nQuasi-peak=-52\n"
                             "[Emitter 2]\nFrequency=101000000\nPeak=-58\nQuasi-peak=-60\n"
                             "[Emitter 3]\nFrequency=300000000\nPeak=-56\nQuasi-peak=-57\n");
    ASSERT_TRUE(setup_road::bMakePathWithReceiver(*m_app, "ZR-Simulator"));
    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_SETUP_FOLDER);
    ASSERT_TRUE(Frame().GetCommandMap().bRun(32932));
    // Two sweeps, each with its add-peaks step: the second band starts at
    // 30.0135 MHz, so its trace points, and the peaks found on them, lie
    // beside those of the first; the measurement's frequency search moves
    // both peaks of an emitter onto its frequency.
    ASSERT_NE(pMakeSweepWithBand(), nullptr);
    ASSERT_NE(Click("Test Sequence"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Add Peaks to List"));
    ASSERT_NE(Click("Test Sequence"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Sweep"));
    ASSERT_TRUE(bMenuCommand("New Band"));
    auto* secondBand = Pane<CProcessView>();
    ASSERT_NE(secondBand, nullptr);
    ui_test::pFindControl<QLineEdit>(secondBand, CCompositeSweepBandView::IDC_START)
        ->setText("30.0135");
    ui_test::pFindControl<QLineEdit>(secondBand, CCompositeSweepBandView::IDC_STOP)
        ->setText("1000");
    auto* secondPath =
        ui_test::pFindControl<QComboBox>(secondBand, CCompositeSweepBandView::IDC_PATH);
    secondPath->setCurrentIndex(secondPath->findText("Untitled Signal Path"));
    secondPath->activated(secondPath->currentIndex());
    ASSERT_NE(Click("Test Sequence"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Add Peaks to List"));
    auto* measureView = pMakeMeasurementWithBand();
    ASSERT_NE(measureView, nullptr);

    // A signal added by hand: Insert in the list, its frequency (MHz) and a
    // comment typed into its row.
    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
    // The measurement (with its peak detector's frequency search) always
    // takes what it measured, as its pane's update choice sets it.
    auto* measure = dynamic_cast<CMeasureProcess*>(
        Test().pGetNodeFromPath("Test Sequence^Untitled Signal Measurement", 0, 0));
    ASSERT_NE(measure, nullptr);
    measure->SetUpdate(CMeasureProcess::UPDATE_ALWAYS);
    auto* measureBand = dynamic_cast<CBand*>(
        Test().pGetNodeFromPath("Test Sequence^Untitled Signal Measurement^Untitled Band", 0, 0));
    ASSERT_NE(measureBand, nullptr);
    ASSERT_TRUE(measureBand->GetReceiverState(0).bGetFreqSearch());
    CSignalListView& list = ListView(Frame());
    list.clearSelection();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
    {
        QKeyEvent insert(type, Qt::Key_Insert, Qt::NoModifier);
        QApplication::sendEvent(&list, &insert);
    }
    ASSERT_EQ(list.Grid().GetRowCount(), 1u);
    const auto type = [&list](int column, const QString& text)
    {
        const QModelIndex at = list.Grid().index(0, column);
        list.setCurrentIndex(at);
        list.edit(at);
        auto* editor = qobject_cast<QLineEdit*>(list.pGetEditor());
        ASSERT_NE(editor, nullptr) << column;
        editor->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        QApplication::processEvents();
    };
    CListSettings settings;
    list.GetSettings(settings);
    int freqColumn = -1;
    int commentColumn = -1;
    ASSERT_TRUE(settings.bGetColumnNameIndex(COL_FREQUENCY, freqColumn));
    ASSERT_TRUE(settings.bGetColumnNameIndex(COL_COMMENT, commentColumn));
    type(freqColumn, "500");
    type(commentColumn, "Added by hand");
    ASSERT_EQ(Test().pGetSignalList()->size(), 1u);

    ScriptedFileDialogs files;
    const std::string path = (m_folder.Path() / "Duplicates.tdb").string();
    files.m_files.push_back(path);
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));

    // The measurement measures the signals the list shows when the run
    // starts: the second run measures the peaks of the first.
    for (int run = 0; run < 2; ++run)
    {
        Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE);
        ASSERT_TRUE(bRunEnds()) << run;
    }
    EXPECT_EQ(Strings(ui_test::Messages().GetTexts()), std::vector<std::string>{});
    const std::vector<std::string> signals = SignalTexts(Test());
    const std::vector<std::string> rows = RowTexts(list);
    // The run made duplicates, which the list does not show.
    ASSERT_GT(signals.size(), rows.size()) << ::testing::PrintToString(signals);
    ASSERT_GE(rows.size(), 3u) << ::testing::PrintToString(rows);

    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE));
    Frame().CloseTest();

    ChildProcess child(
        "/proc/self/exe",
        {"--gtest_filter=SetupRoadTest.OpensTheFileOfTheListRoadAndTellsWhatItHolds"},
        {{LIST_ROAD_FILE, path}});
    std::vector<std::string> childRows;
    std::vector<std::string> childSignals;
    bool ended = false;
    while (std::optional<std::string> line = child.ReadLine(std::chrono::minutes(2)))
    {
        if (line->rfind("ROW ", 0) == 0)
            childRows.push_back(line->substr(4));
        else if (line->rfind("SIGNAL ", 0) == 0)
            childSignals.push_back(line->substr(7));
        else if (*line == "END")
            ended = true;
    }
    EXPECT_EQ(child.Wait(std::chrono::minutes(1)), 0);
    ASSERT_TRUE(ended);
    EXPECT_EQ(childRows, rows);
    EXPECT_EQ(childSignals, signals);
    EXPECT_TRUE(std::any_of(childSignals.begin(), childSignals.end(),
                            [](const std::string& s)
                            { return s.find("comment Added by hand") != std::string::npos; }))
        << ::testing::PrintToString(childSignals);
}

// The new process of the list road: the program started afresh opens the
// file the road saved, asks nothing, and writes the rows its list shows and
// every signal of the test. Runs only as that process.
TEST_F(SetupRoadTest, OpensTheFileOfTheListRoadAndTellsWhatItHolds)
{
    const char* path = std::getenv(LIST_ROAD_FILE);
    if (!path)
        GTEST_SKIP() << "the list road's second process";
    // The start-up test, untouched, is not offered for saving (a save
    // would take the file dialog's answer meant for Open).
    ASSERT_FALSE(Test().IsDirty(true));
    ScriptedFileDialogs files;
    files.m_files.push_back(path);
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_OPEN));
    ASSERT_EQ(Test().sGetTestName().str(), path);
    EXPECT_EQ(Strings(ui_test::Messages().GetTexts()), std::vector<std::string>{});
    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
    std::string out;
    for (const std::string& row : RowTexts(ListView(Frame())))
        out += "ROW " + row + "\n";
    for (const std::string& signal : SignalTexts(Test()))
        out += "SIGNAL " + signal + "\n";
    std::cout << out << "END" << std::endl;
}

// A new test made with New Test from a setup holding a path, a limit line
// and a sweep, untouched: choosing Open asks nothing about saving (the
// graph shown gave the test's settings the margin they held already), and
// the file chosen is opened.
TEST_F(SetupRoadTest, AnUntouchedNewTestDoesNotAskToBeSavedOnOpen)
{
    ASSERT_TRUE(setup_road::bMakePathWithReceiver(*m_app, "ZR-Simulator"));
    ASSERT_NO_FATAL_FAILURE(NewLimitLineInNewFolder());
    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_SETUP_FOLDER);
    ASSERT_TRUE(Frame().GetCommandMap().bRun(32932));
    ASSERT_NE(pMakeSweepWithBand(), nullptr);
    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
    ModalAnswers answers;
    ExpectSaveSetup(answers, "Road", "Made");
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_SAVE_SETUP));
    ScriptedFileDialogs files;
    const std::string path = (m_folder.Path() / "Other.tdb").string();
    files.m_files.push_back(path);
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));

    answers.Expect("new test",
                   [](QDialog& dialog)
                   {
                       auto* choice = dynamic_cast<CSelectSetup*>(&dialog);
                       if (!choice || choice->eGetMode() != CSelectSetup::MODE_NEW)
                           return false;
                       auto* setups =
                           ui_test::pFindControl<QListWidget>(&dialog, CSelectSetup::IDC_SETUPS);
                       const auto found = setups->findItems("Made", Qt::MatchExactly);
                       if (found.isEmpty())
                           return false;
                       setups->setCurrentItem(found.front());
                       ui_test::pFindControl<QPushButton>(&dialog, IDOK)->click();
                       return true;
                   });
    const CSession* before = &Test();
    ASSERT_TRUE(Frame().OnCommand(CMainFrame::ID_FILE_NEW));
    ASSERT_NE(&Test(), before);
    ASSERT_NE(Test().pGetLimitLine("Untitled Limit Line"), nullptr);
    const std::vector<unsigned int> shownBefore = ui_test::Messages().GetIds();
    files.m_files.push_back(path);
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_OPEN));
    EXPECT_EQ(ui_test::Messages().GetIds(), shownBefore);
    EXPECT_TRUE(files.m_files.empty());
    EXPECT_EQ(Test().sGetTestName().str(), path);
    EXPECT_EQ(answers.nPending(), 0u);
    EXPECT_TRUE(answers.GetUnexpected().empty())
        << ::testing::PrintToString(answers.GetUnexpected());
}

// Test Sequence, New Sweep, New Band: the band holds the range its pane
// shows, 30 to 1000 MHz, and the pane shows no path, as the band holds
// none. Run Test Sequence says that the path is missing; once the path is
// chosen in the pane, and nothing else, the sequence sweeps that range.
TEST_F(SetupRoadTest, ANewSweepBandHoldsWhatItsPaneShowsAndRunsOnceItsPathIsChosen)
{
    m_setup.drivers.WriteIni("[Simulator]\nTime Scale=0\n");
    ASSERT_TRUE(setup_road::bMakePathWithReceiver(*m_app, "ZR-Simulator"));
    SetupItem(setup_road::TEST_SEQUENCE);
    ASSERT_NE(Click("Test Sequence"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Sweep"));
    ASSERT_TRUE(bMenuCommand("New Band"));
    auto* band = dynamic_cast<CBand*>(
        Test().pGetNodeFromPath("Test Sequence^Untitled Sweep^Untitled Band", 0, 0));
    ASSERT_NE(band, nullptr);
    using V = CCompositeSweepBandView;
    auto* view = Pane<V>();
    ASSERT_NE(view, nullptr);
    auto* path = ui_test::pFindControl<QComboBox>(view, V::IDC_PATH);
    EXPECT_EQ(ui_test::pFindControl<QLineEdit>(view, V::IDC_START)->text().toStdString(), "30");
    EXPECT_EQ(ui_test::pFindControl<QLineEdit>(view, V::IDC_STOP)->text().toStdString(), "1000");
    EXPECT_EQ(path->currentIndex(), -1);
    EXPECT_EQ(band->dGetStartFreq(), 30e6);
    EXPECT_EQ(band->dGetStopFreq(), 1e9);
    EXPECT_EQ(band->sGetPath(), "");

    Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE);
    ASSERT_TRUE(bRunEnds());
    EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{11009});

    // The run took the user to the Test folder: back to the band.
    ui_test::ResetMessages();
    SetupItem(setup_road::TEST_SEQUENCE);
    ASSERT_NE(Click("Test Sequence^Untitled Sweep^Untitled Band"), nullptr);
    view = Pane<V>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ui_test::pFindControl<QLineEdit>(view, V::IDC_START)->text().toStdString(), "30");
    path = ui_test::pFindControl<QComboBox>(view, V::IDC_PATH);
    const int chosen = path->findText("Untitled Signal Path");
    ASSERT_GE(chosen, 0);
    path->setCurrentIndex(chosen);
    path->activated(chosen);
    Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE);
    ASSERT_TRUE(bRunEnds());
    EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{});
    EXPECT_EQ(band->sGetPath(), "Untitled Signal Path");
    EXPECT_EQ(band->dGetStartFreq(), 30e6);
    EXPECT_EQ(band->dGetStopFreq(), 1e9);
    std::vector<CString> traces;
    Test().GetCompositeTraceNames(traces);
    ASSERT_EQ(traces.size(), 1u);
    const CCompositeTrace* trace = Test().pGetCompositeTrace(traces.front());
    ASSERT_NE(trace, nullptr);
    EXPECT_LE(trace->dGetStartFreq(), 30e6);
    EXPECT_GE(trace->dGetStopFreq(), 1e9);
}

namespace
{
// Whether the band holds what was held: range, path, segment size, the
// enabled receiver states and each state, and the flags.
void ExpectTheBand(const CBand& band, const CBand& was)
{
    EXPECT_EQ(band.dGetStartFreq(), was.dGetStartFreq());
    EXPECT_EQ(band.dGetStopFreq(), was.dGetStopFreq());
    EXPECT_EQ(band.sGetPath(), was.sGetPath());
    EXPECT_EQ(band.dGetSegmentSize(), was.dGetSegmentSize());
    EXPECT_EQ(band.bGetAutoSegmentSize(), was.bGetAutoSegmentSize());
    EXPECT_EQ(band.bGetUseCISPRSettings(), was.bGetUseCISPRSettings());
    ASSERT_EQ(band.nGetReceiverStateCount(), was.nGetReceiverStateCount());
    for (unsigned int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(band.bGetReceiverStateEnabled(i), was.bGetReceiverStateEnabled(i)) << i;
        EXPECT_TRUE(band.GetReceiverState(i) == was.GetReceiverState(i)) << i;
    }
}
} // namespace

// A band of a sweep made in the tree and set apart from the default band
// (its range and path in its pane; its segment size, receiver states and
// name besides): Copy and Paste on the sweep give a copy of it, Delete and
// Edit > Undo give it back under its name, each with everything it held;
// New Band still gives a band as the default band is.
TEST_F(SetupRoadTest, ABandPastedOrPutBackByUndoIsTheBandItWas)
{
    ASSERT_TRUE(setup_road::bMakePathWithReceiver(*m_app, "ZR-Simulator"));
    SetupItem(setup_road::TEST_SEQUENCE);
    CBand* band = pMakeSweepWithBand();
    ASSERT_NE(band, nullptr);
    // The pane stores its edits as the user leaves it.
    ASSERT_NE(Click("Test Sequence^Untitled Sweep"), nullptr);
    ASSERT_EQ(band->dGetStartFreq(), 9e3);
    ASSERT_EQ(band->sGetPath(), "Untitled Signal Path");
    band->SetAutoSegmentSize(false);
    band->SetSegmentSize(5e6);
    band->GetReceiverState(0).SetAutoRBW(false);
    band->GetReceiverState(0).SetRBW(120e3f);
    band->GetReceiverState(1).SetDetector(DETECTOR_QUASI_PEAK);
    band->SetReceiverStateEnabled(1, true);
    band->SetUseCISPRSettings(false);
    band->SetName("Band 7");
    const CBand was(*band);
    const char* const sweep = "Test Sequence^Untitled Sweep";

    ASSERT_NE(Click("Test Sequence^Untitled Sweep^Band 7"), nullptr);
    ASSERT_TRUE(bMenuCommand("Copy"));
    ASSERT_NE(Click(sweep), nullptr);
    ASSERT_TRUE(bMenuCommand("Paste"));
    EXPECT_EQ(Names(Test().pGetNodeFromPath(sweep, 0, 0)),
              (std::vector<std::string>{"Band 7", "Copy of Band 7"}));
    auto* pasted = dynamic_cast<CBand*>(
        Test().pGetNodeFromPath("Test Sequence^Untitled Sweep^Copy of Band 7", 0, 0));
    ASSERT_NE(pasted, nullptr);
    {
        SCOPED_TRACE("pasted");
        ExpectTheBand(*pasted, was);
    }

    ASSERT_NE(Click("Test Sequence^Untitled Sweep^Band 7"), nullptr);
    ui_test::Messages().AnswerBox(IDOK);
    ASSERT_TRUE(bMenuCommand("Delete"));
    ASSERT_EQ(Names(Test().pGetNodeFromPath(sweep, 0, 0)),
              std::vector<std::string>{"Copy of Band 7"});
    ASSERT_TRUE(Frame().OnCommand(32919)); // Edit > Undo
    auto* back =
        dynamic_cast<CBand*>(Test().pGetNodeFromPath("Test Sequence^Untitled Sweep^Band 7", 0, 0));
    ASSERT_NE(back, nullptr);
    {
        SCOPED_TRACE("put back");
        ExpectTheBand(*back, was);
    }

    ASSERT_NE(Click(sweep), nullptr);
    ASSERT_TRUE(bMenuCommand("New Band"));
    auto* made = dynamic_cast<CBand*>(
        Test().pGetNodeFromPath("Test Sequence^Untitled Sweep^Untitled Band", 0, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->dGetStartFreq(), 30e6);
    EXPECT_EQ(made->dGetStopFreq(), 1e9);
    EXPECT_EQ(made->sGetPath(), "");
    EXPECT_TRUE(made->bGetAutoSegmentSize());
}
