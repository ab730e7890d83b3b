// What the user types into the property pane of the setup window, over a
// new library and the simulated receiver: kept when another node is clicked,
// shown again when the node is clicked again; nothing written by merely
// showing a node; a refused table keeps the user in the pane. While a run
// holds the test, every pane of its nodes is read-only, buttons included,
// and a pane open when the run starts writes nothing into the run's data.

#include "mainapp/GraphListView.h"
#include "mainapp/TestFileCommands.h"
#include "ordovan/Band.h"
#include "ordovan/Sequence.h"
#include "platform/MessageQueue.h"
#include "processes/askel/PromptProcess.h"
#include "processes/bidder/CommandProcess.h"
#include "processes/pekkel/TraceToRosteless.h"
#include "processes/snapwell/CaptureProcess.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/FlatTrace.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/ScriptedFileDialogs.h"
#include "testsupport/SetupRoadFixture.h"
#include "testsupport/StoredTest.h"
#include "vistal/ui/common/GridView.h"
#include "vistal/ui/common/TreeNodeView.h"
#include "vistal/ui/measure/MeasureBandView.h"
#include "vistal/ui/report/TraceToListView.h"
#include "vistal/ui/setup/AutoDeviceView.h"
#include "vistal/ui/setup/CaptureProcessView.h"
#include "vistal/ui/setup/CommandProcessView.h"
#include "vistal/ui/setup/CorrectionsGridCtrl.h"
#include "vistal/ui/setup/DeviceView.h"
#include "vistal/ui/setup/LimitGridCtrl.h"
#include "vistal/ui/setup/LimitLineView.h"
#include "vistal/ui/setup/PromptProcessView.h"
#include "vistal/ui/setup/SessionHeaderView.h"
#include "vistal/ui/setup/TestHeaderView.h"
#include "vistal/ui/setup/TestSetupWHelpView.h"
#include "vistal/ui/sweep/CompositeSweepBandView.h"
#include "vistal/ui/sweep/CompositeSweepProcessView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Typed as the user types: what the control shows selected, then the text.
void Type(QWidget* control, const QString& text)
{
    ASSERT_NE(control, nullptr);
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(control, text);
}

QString Shown(const QWidget* control)
{
    if (const auto* grid = dynamic_cast<const CGridView*>(control))
        return grid->Grid().GetRowCount() == 0
                   ? QString()
                   : grid->Grid().GetValue(1, 1) + "|" + grid->Grid().GetValue(1, 2);
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* notes = qobject_cast<const QPlainTextEdit*>(control))
        return notes->toPlainText();
    return QStringLiteral("<no text control>");
}

// Typed into the grid as the user types: a click on the row's first cell
// opens it, each text goes into the open cell and Tab takes it and opens
// the next. False when a cell did not open.
bool bTypePaneRow(CGridView& grid, int nRow, const std::vector<const char*>& texts)
{
    const QRect cell = grid.visualRect(grid.Grid().index(nRow - 1, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    for (const char* text : texts)
    {
        auto* editor = qobject_cast<QLineEdit*>(grid.pGetEditor());
        if (!editor)
            return false;
        Type(editor, text);
        QTest::keyClick(editor, Qt::Key_Tab);
    }
    return true;
}

// Typed into the control as the user types: into a grid's first row, its
// cells' texts separated by '|'.
void TypeInto(QWidget* control, const char* typed)
{
    if (auto* grid = dynamic_cast<CGridView*>(control))
    {
        std::vector<std::string> cells;
        for (const QString& cell : QString(typed).split('|'))
            cells.push_back(cell.toStdString());
        std::vector<const char*> texts;
        for (const std::string& cell : cells)
            texts.push_back(cell.c_str());
        EXPECT_TRUE(bTypePaneRow(*grid, 1, texts));
        return;
    }
    Type(control, typed);
}

std::vector<CSegment> Segments(const CLimitLine* line)
{
    std::vector<CSegment> segments;
    if (line)
        line->GetSegmentData(segments);
    return segments;
}

// The controls of the pane that take input, and are enabled (a combo box's
// list, a window of its own, opens only from its box).
std::vector<std::string> EnabledInputs(const QWidget& pane)
{
    std::vector<std::string> enabled;
    for (const QWidget* control : pane.findChildren<QWidget*>())
    {
        if (control->window() != pane.window())
            continue;
        const bool bInput = qobject_cast<const QAbstractButton*>(control) ||
                            qobject_cast<const QLineEdit*>(control) ||
                            qobject_cast<const QComboBox*>(control) ||
                            qobject_cast<const QPlainTextEdit*>(control) ||
                            qobject_cast<const QTextEdit*>(control) ||
                            qobject_cast<const QAbstractSpinBox*>(control) ||
                            qobject_cast<const QAbstractItemView*>(control);
        if (bInput && control->isEnabled())
            enabled.push_back(control->metaObject()->className() +
                              (" " + control->objectName()).toStdString());
    }
    return enabled;
}

class PaneEditsTest : public SetupRoadFixture
{
protected:
    // A receiver, a signal path with it, a preamp, a limit line, and in Test Sequence
    // a sweep with a band over the path (30 to 1000 MHz), an add-peaks step
    // and a measurement with a band.
    void MakeTest()
    {
        ASSERT_TRUE(setup_road::bMakePathWithReceiver(*m_app, "ZR-Simulator"));
        SetupItem(setup_road::EQUIPMENT);
        ASSERT_NE(Click("Equipment^PreAmps"), nullptr);
        ASSERT_TRUE(bMenuCommand("New PreAmp"));
        ASSERT_NO_FATAL_FAILURE(NewLimitLineInNewFolder());
        SetupItem(setup_road::TEST_SEQUENCE);
        ASSERT_NE(Click("Test Sequence"), nullptr);
        ASSERT_TRUE(bMenuCommand("New Sweep"));
        ASSERT_TRUE(bMenuCommand("New Band"));
        m_pSweepBand = dynamic_cast<CBand*>(Test().pGetNodeFromPath(SWEEP_BAND, 0, 0));
        ASSERT_NE(m_pSweepBand, nullptr);
        m_pSweepBand->SetPath("Untitled Signal Path");
        m_pSweepBand->SetStartFreq(30e6);
        m_pSweepBand->SetStopFreq(1000e6);
        ASSERT_NE(Click("Test Sequence"), nullptr);
        ASSERT_TRUE(bMenuCommand("New Add Peaks to List"));
        ASSERT_NE(Click("Test Sequence"), nullptr);
        ASSERT_TRUE(bMenuCommand("New Signal Measurement"));
        ASSERT_TRUE(bMenuCommand("New Band"));
        m_pMeasureBand = dynamic_cast<CBand*>(Test().pGetNodeFromPath(MEASURE_BAND, 0, 0));
        ASSERT_NE(m_pMeasureBand, nullptr);
        m_pMeasureBand->SetPath("Untitled Signal Path");
        ASSERT_NE(Click("Test Sequence"), nullptr);
    }

    // A click on the tree's item of that path as the window system gives it
    // (the tree takes the focus before it sees the press), its folders
    // opened first; false when the tree shows no item for it.
    bool bUserClick(const char* path)
    {
        QApplication::setActiveWindow(&Frame());
        CTreeNode* node = Pair().pGetNodeFromPath(path, 0, 0);
        QTreeWidgetItem* item = node ? Ctrl().hGetItemFromNode(node, true) : nullptr;
        for (QTreeWidgetItem* up = item ? item->parent() : nullptr; up; up = up->parent())
            up->setExpanded(true);
        item = node ? Ctrl().hGetItemFromNode(node, true) : nullptr;
        if (!item)
            return false;
        Ctrl().scrollToItem(item);
        QTest::mouseClick(Ctrl().viewport(), Qt::LeftButton, Qt::NoModifier,
                          Ctrl().visualItemRect(item).center());
        return Ctrl().currentItem() == item;
    }

    // Delivers the window's messages until the condition holds.
    bool bDeliverUntil(const std::function<bool()>& condition)
    {
        const auto queue = CMessageQueue::Current();
        return bEventually(
            [&]
            {
                queue->DeliverPending();
                QApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return condition();
            },
            std::chrono::seconds(120));
    }
    // Run Test Sequence, on a receiver slow enough that the run lasts until
    // it is stopped; true once the window shows it running.
    bool bStartRun()
    {
        return Frame().OnCommand(CMainFrame::ID_RUN_TEST_SEQUENCE) &&
               bDeliverUntil([this] { return Frame().nGetRunState() == CMainFrame::RUN_RUNNING; });
    }
    bool bStopRun()
    {
        Frame().OnCommand(CMainFrame::ID_TEST_STOP);
        return bDeliverUntil(
            [this]
            {
                return !Test().pGetSequence()->bIsRunning() &&
                       Frame().nGetRunState() == CMainFrame::RUN_IDLE && !Frame().m_pTestDlg;
            });
    }

    // The session header's pane, shown for the Header item.
    CTreeNodeView* pHeaderPane()
    {
        return setup_road::pWindow(Frame())->GetHeaderView().pGetHeaderView();
    }
    // The pane of that node, or the header's pane for no node.
    CTreeNodeView* pPane(const char* node)
    {
        return node ? Tree().pGetPropertyView() : pHeaderPane();
    }

    static constexpr const char* PREAMP = "Equipment^PreAmps^Untitled PreAmp";
    static constexpr const char* LINE = "Limit Lines^Untitled Folder^Untitled Limit Line";
    static constexpr const char* SWEEP_BAND = "Test Sequence^Untitled Sweep^Untitled Band";
    static constexpr const char* MEASURE_BAND =
        "Test Sequence^Untitled Signal Measurement^Untitled Band";
    CBand* m_pSweepBand = nullptr;
    CBand* m_pMeasureBand = nullptr;
};
} // namespace

// Each property view with fields of its own: a value typed into a field,
// the node left by a click on another node and clicked again: the field
// shows the value, read back from the node. The session header, a pane
// without a node of the tree, is left by another outlook item. A signal
// path's pane has no field of its own.
TEST_F(PaneEditsTest, AValueTypedIntoAnyPaneIsKeptWhenAnotherNodeIsClicked)
{
    MakeTest();
    ASSERT_FALSE(HasFatalFailure());
    const struct
    {
        setup_road::SETUP_ITEM item;
        const char* node; // none: the item's session header
        setup_road::SETUP_ITEM awayItem;
        const char* away;
        int control;
        const char* typed;
        const char* shown; // as the view shows it again
    } cases[] = {
        {setup_road::HEADER, nullptr, setup_road::LIMIT_LINES, "Limit Lines",
         CSessionHeaderView::IDC_CUSTOMER, "Acme Ltd", "Acme Ltd"},
        {setup_road::EQUIPMENT, PREAMP, setup_road::EQUIPMENT, "Equipment^PreAmps",
         CDeviceView::IDC_SERIAL, "PA-17", "PA-17"},
        {setup_road::EQUIPMENT, PREAMP, setup_road::EQUIPMENT, "Equipment^PreAmps",
         CDeviceView::IDC_GRID, "100|3.5", "100|3.5"},
        {setup_road::LIMIT_LINES, LINE, setup_road::LIMIT_LINES, "Limit Lines^Untitled Folder",
         CLimitLineView::IDC_NOTES, "Class B, 10 m", "Class B, 10 m"},
        {setup_road::EQUIPMENT, "Equipment^Receivers^ZR-Simulator", setup_road::EQUIPMENT,
         "Equipment^Receivers", CAutoDeviceView::IDC_SERIAL, "SN 4711", "SN 4711"},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Sweep", setup_road::TEST_SEQUENCE,
         "Test Sequence", CCompositeSweepProcessView::IDC_NOTES, "Pre-scan", "Pre-scan"},
        {setup_road::TEST_SEQUENCE, SWEEP_BAND, setup_road::TEST_SEQUENCE,
         "Test Sequence^Untitled Sweep", CCompositeSweepBandView::IDC_STOP, "500", "500"},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Add Peaks to List",
         setup_road::TEST_SEQUENCE, "Test Sequence", CTraceToListView::IDC_EXCURSION, "9", "9"},
        {setup_road::TEST_SEQUENCE, MEASURE_BAND, setup_road::TEST_SEQUENCE,
         "Test Sequence^Untitled Signal Measurement", CMeasureBandView::IDC_START, "45", "45"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.node ? c.node : "Header");
        SCOPED_TRACE(c.typed);
        SetupItem(c.item);
        if (c.node)
        {
            ASSERT_NE(Click(c.node), nullptr);
        }
        CTreeNodeView* pane = pPane(c.node);
        ASSERT_NE(pane, nullptr);
        QWidget* control = ui_test::pFindControl<QWidget>(pane, c.control);
        TypeInto(control, c.typed);
        if (c.awayItem != c.item)
            SetupItem(c.awayItem);
        ASSERT_TRUE(bUserClick(c.away));
        if (c.node)
        {
            ASSERT_TRUE(bUserClick(c.node));
        }
        else
        {
            SetupItem(c.item);
        }
        pane = pPane(c.node);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(Shown(ui_test::pFindControl<QWidget>(pane, c.control)).toStdString(), c.shown);
    }
    EXPECT_DOUBLE_EQ(m_pSweepBand->dGetStopFreq(), 500e6);
    EXPECT_DOUBLE_EQ(m_pMeasureBand->dGetStartFreq(), 45e6);
    EXPECT_EQ(Test().sGetCustomerName().str(), "Acme Ltd");
    EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{});
}

// A band's range finer than the pane shows it (three decimals of MHz):
// showing the band, leaving it by another node and by the outlook bar, and
// a change of another field, leave its start and stop to the hertz.
TEST_F(PaneEditsTest, ShowingABandKeepsItsRangeToTheHertz)
{
    MakeTest();
    ASSERT_FALSE(HasFatalFailure());
    for (CBand* band : {m_pSweepBand, m_pMeasureBand})
    {
        band->SetStartFreq(30000400.0);
        band->SetStopFreq(999999600.0);
    }
    for (const char* path : {SWEEP_BAND, MEASURE_BAND})
    {
        SCOPED_TRACE(path);
        ASSERT_NE(Click(path), nullptr);
        ASSERT_NE(Click("Test Sequence"), nullptr);
        ASSERT_NE(Click(path), nullptr);
        Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
        SetupItem(setup_road::TEST_SEQUENCE);
        ASSERT_NE(Click(path), nullptr);
    }
    // Another field changed: the range stays as it was.
    auto* quasiPeak = ui_test::pFindControl<QCheckBox>(Tree().pGetPropertyView(),
                                                       CMeasureBandView::IDC_QUASI_PEAK);
    ASSERT_NE(quasiPeak, nullptr);
    const bool bQuasiPeak = !quasiPeak->isChecked();
    QTest::mouseClick(quasiPeak, Qt::LeftButton, Qt::NoModifier,
                      QPoint(8, quasiPeak->height() / 2));
    ASSERT_NE(Click("Test Sequence"), nullptr);
    EXPECT_EQ(m_pMeasureBand->bGetReceiverStateEnabled(1), bQuasiPeak);
    for (CBand* band : {m_pSweepBand, m_pMeasureBand})
    {
        EXPECT_DOUBLE_EQ(band->dGetStartFreq(), 30000400.0);
        EXPECT_DOUBLE_EQ(band->dGetStopFreq(), 999999600.0);
    }
}

// A limit table whose stop lies below its start: a click on another node is
// refused with the reason, the user stays on the line with the table as
// typed, and the line keeps its segments.
TEST_F(PaneEditsTest, AnInvalidLimitTableKeepsTheUserInThePane)
{
    ASSERT_NO_FATAL_FAILURE(NewLimitLineInNewFolder());
    const char* const path = "Limit Lines^Untitled Folder^Untitled Limit Line";
    CTreeNode* lineNode = Click(path);
    ASSERT_NE(lineNode, nullptr);
    const CLimitLine* line = Test().pGetLimitLine("Untitled Limit Line");
    ASSERT_NE(line, nullptr);
    const std::vector<CSegment> before = Segments(line);
    auto* pane = Pane<CLimitLineView>();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(bTypePaneRow(pane->GetGrid(), 2, {"100", "45", "30", "45"}));

    EXPECT_FALSE(bUserClick("Limit Lines^Untitled Folder"));
    const std::vector<CString> told = ui_test::Messages().GetTexts();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(
        told[0].str().find("Stop Frequency must be greater than or equal to the Start Frequency"),
        std::string::npos)
        << told[0].str();
    EXPECT_EQ(Ctrl().pGetSelectedNode(), lineNode);
    EXPECT_EQ(Pane<CLimitLineView>(), pane);
    EXPECT_EQ(Segments(line).size(), before.size());
    EXPECT_EQ(pane->GetGrid().Grid().index(1, 2).data().toString().toDouble(), 30.0);
}

// While the run holds the test, the pane of each node of the test that can
// be reached (limit lines and their collection, the sequence, its steps and
// bands; Equipment and Signal Paths are not opened during a run) is
// read-only as a whole, its buttons included, and a click on each button
// changes nothing; after the run each pane is editable again.
TEST_F(PaneEditsTest, EveryPaneOfTheTestIsReadOnlyDuringARunAndComesBackAfterIt)
{
    m_setup.drivers.WriteIni("[Simulator]\nTime Scale=1\n");
    MakeTest();
    ASSERT_FALSE(HasFatalFailure());
    const struct
    {
        setup_road::SETUP_ITEM item;
        const char* node;
    } nodes[] = {
        {setup_road::LIMIT_LINES, "Limit Lines"},
        {setup_road::LIMIT_LINES, "Limit Lines^Untitled Folder"},
        {setup_road::LIMIT_LINES, LINE},
        {setup_road::TEST_SEQUENCE, "Test Sequence"},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Sweep"},
        {setup_road::TEST_SEQUENCE, SWEEP_BAND},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Add Peaks to List"},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Signal Measurement"},
        {setup_road::TEST_SEQUENCE, MEASURE_BAND},
    };
    const double stop = m_pSweepBand->dGetStopFreq();
    // The pane of a band open when the run starts greys with the rest.
    SetupItem(setup_road::TEST_SEQUENCE);
    ASSERT_NE(Click(SWEEP_BAND), nullptr);
    CTreeNodeView* open = Tree().pGetPropertyView();
    ASSERT_NE(open, nullptr);
    ASSERT_FALSE(EnabledInputs(*open).empty());
    ASSERT_TRUE(bStartRun());
    EXPECT_EQ(EnabledInputs(*open), std::vector<std::string>{});
    for (const auto& n : nodes)
    {
        SCOPED_TRACE(n.node);
        SetupItem(n.item);
        ASSERT_NE(Click(n.node), nullptr);
        CTreeNodeView* pane = Tree().pGetPropertyView();
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(EnabledInputs(*pane), std::vector<std::string>{});
        for (QAbstractButton* button : pane->findChildren<QAbstractButton*>())
            if (button->isVisible())
                QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(Tree().pGetPropertyView(), pane);
    }
    EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{});
    EXPECT_DOUBLE_EQ(m_pSweepBand->dGetStopFreq(), stop);
    ASSERT_TRUE(bStopRun());

    for (const auto& n : nodes)
    {
        SCOPED_TRACE(n.node);
        SetupItem(n.item);
        ASSERT_NE(Click(n.node), nullptr);
        CTreeNodeView* pane = Tree().pGetPropertyView();
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->isEnabled());
    }
}

// A band's pane open when the run starts: the pane greys and takes no
// keys; a stop that reaches its field all the same, and the field left,
// write nothing into the band the run sweeps, neither then nor when the
// user leaves the band, and nothing is said.
TEST_F(PaneEditsTest, ABandPaneOpenWhenTheRunStartsWritesNothingIntoTheBand)
{
    m_setup.drivers.WriteIni("[Simulator]\nTime Scale=1\n");
    MakeTest();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(Click(SWEEP_BAND), nullptr);
    auto* pane = Pane<CCompositeSweepBandView>();
    ASSERT_NE(pane, nullptr);
    auto* stopEdit = ui_test::pFindControl<QLineEdit>(pane, CCompositeSweepBandView::IDC_STOP);
    const QString shown = stopEdit->text();
    ASSERT_TRUE(bStartRun());
    EXPECT_FALSE(pane->isEnabled());
    QTest::keyClicks(stopEdit, "4");
    EXPECT_EQ(stopEdit->text(), shown);

    stopEdit->setText("400");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(stopEdit, &out);
    EXPECT_DOUBLE_EQ(m_pSweepBand->dGetStopFreq(), 1000e6);
    ASSERT_NE(Click("Test Sequence^Untitled Sweep"), nullptr);
    EXPECT_DOUBLE_EQ(m_pSweepBand->dGetStopFreq(), 1000e6);
    EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{});
    ASSERT_TRUE(bStopRun());
    EXPECT_DOUBLE_EQ(m_pSweepBand->dGetStopFreq(), 1000e6);
}

// The session header's pane left open when a run starts: greyed at once, a
// click on each of its buttons does nothing, and it is editable again after
// the run. The pane of a node of the resource library that the run does not
// read (the run measures with the test's own copies: the receivers'
// collection with its Add and Delete, a pre-amplifier and a limit line with
// their Import, a signal path with its Add, the path's receiver with its
// Check Device) stays editable through the run, as at any other time.
TEST_F(PaneEditsTest, APaneOpenWhenTheRunStartsIsReadOnlyButtonsIncluded)
{
    m_setup.drivers.WriteIni("[Simulator]\nTime Scale=1\n");
    MakeTest();
    ASSERT_FALSE(HasFatalFailure());
    const struct
    {
        setup_road::SETUP_ITEM item;
        const char* node;
    } libraryNodes[] = {
        {setup_road::EQUIPMENT, "Equipment^Receivers"},
        {setup_road::EQUIPMENT, PREAMP},
        {setup_road::LIMIT_LINES, LINE},
        {setup_road::SIGNAL_PATHS, "Signal Paths^Untitled Signal Path"},
        {setup_road::SIGNAL_PATHS, "Signal Paths^Untitled Signal Path^ZR-Simulator"},
    };
    for (const auto& n : libraryNodes)
    {
        SCOPED_TRACE(n.node);
        SetupItem(n.item);
        ASSERT_NE(Click(n.node), nullptr);
        CTreeNodeView* pane = pPane(n.node);
        ASSERT_NE(pane, nullptr);
        const std::vector<std::string> inputs = EnabledInputs(*pane);
        ASSERT_FALSE(inputs.empty());
        ASSERT_TRUE(bStartRun());
        EXPECT_EQ(EnabledInputs(*pane), inputs);
        EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{});
        ASSERT_TRUE(bStopRun());
    }
    const struct
    {
        setup_road::SETUP_ITEM item;
        const char* node;
    } nodes[] = {
        {setup_road::HEADER, nullptr},
    };
    for (const auto& n : nodes)
    {
        SCOPED_TRACE(n.node ? n.node : "Header");
        SetupItem(n.item);
        CTreeNode* node = n.node ? Click(n.node) : &Test();
        ASSERT_NE(node, nullptr);
        CTreeNodeView* pane = pPane(n.node);
        ASSERT_NE(pane, nullptr);
        ASSERT_FALSE(pane->findChildren<QAbstractButton*>().empty());
        ASSERT_FALSE(EnabledInputs(*pane).empty());
        const std::vector<std::string> names = [&]
        {
            std::vector<std::string> all;
            NODEPOS pos;
            for (CTreeNode* sub = node->pGetFirstSubNode(pos); sub;
                 sub = node->pGetNextSubNode(pos))
                all.push_back(sub->sGetName().str());
            return all;
        }();
        ASSERT_TRUE(bStartRun());
        EXPECT_EQ(EnabledInputs(*pane), std::vector<std::string>{});
        for (QAbstractButton* button : pane->findChildren<QAbstractButton*>())
            QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(pPane(n.node), pane);
        EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{});
        ASSERT_TRUE(bStopRun());
        EXPECT_FALSE(EnabledInputs(*pPane(n.node)).empty());
        std::vector<std::string> after;
        NODEPOS pos;
        for (CTreeNode* sub = node->pGetFirstSubNode(pos); sub; sub = node->pGetNextSubNode(pos))
            after.push_back(sub->sGetName().str());
        EXPECT_EQ(after, names);
    }
}

// The session header typed into before Run Test Sequence: what was typed is
// the test's when the run has started; the header's pane greys, and a
// value that reaches a field all the same is not written when the user
// leaves the header during the run, and the user is told why.
TEST_F(PaneEditsTest, TheHeaderPaneWritesNothingIntoTheTestDuringARun)
{
    m_setup.drivers.WriteIni("[Simulator]\nTime Scale=1\n");
    MakeTest();
    ASSERT_FALSE(HasFatalFailure());
    SetupItem(setup_road::HEADER);
    auto* customer =
        ui_test::pFindControl<QLineEdit>(pHeaderPane(), CSessionHeaderView::IDC_CUSTOMER);
    Type(customer, "Acme Ltd");
    ASSERT_TRUE(bStartRun());
    EXPECT_EQ(Test().sGetCustomerName().str(), "Acme Ltd");
    EXPECT_FALSE(pHeaderPane()->isEnabled());

    customer->setText("Other Ltd");
    SetupItem(setup_road::LIMIT_LINES);
    EXPECT_EQ(Test().sGetCustomerName().str(), "Acme Ltd");
    EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{"The test is already running."});
    ASSERT_TRUE(bStopRun());
    SetupItem(setup_road::HEADER);
    EXPECT_TRUE(pHeaderPane()->isEnabled());
    EXPECT_EQ(customer->text().toStdString(), "Acme Ltd");
}

// The panes of the steps that keep their settings in the file: a value typed
// there and the step left makes the test count as changed, so Save writes
// it; the last one, not saved, makes closing ask, and Yes keeps it.
TEST_F(PaneEditsTest, AValueTypedIntoAStepsPaneMakesTheTestChangedAndIsSaved)
{
    SetupItem(setup_road::TEST_SEQUENCE);
    for (const char* step : {"New Command", "New Prompt", "New Capture for Report"})
    {
        ASSERT_NE(Click("Test Sequence"), nullptr);
        ASSERT_TRUE(bMenuCommand(step)) << step;
    }
    ASSERT_NE(Click("Test Sequence"), nullptr);
    const std::string path = (m_folder.Path() / "Steps.tdb").string();
    ScriptedFileDialogs files;
    files.m_files.push_back(path);
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));
    ASSERT_FALSE(Test().IsDirty(true));

    const struct
    {
        const char* node;
        int control;
        const char* typed;
        std::function<CString(const CTreeNode*)> stored;
    } cases[] = {
        {"Test Sequence^Untitled Command", CCommandProcessView::IDC_COMMAND, "*RST",
         [](const CTreeNode* node)
         { return dynamic_cast<const CCommandProcess&>(*node).sGetCmd(); }},
        {"Test Sequence^Untitled Prompt", CPromptProcessView::IDC_MESSAGE, "Turn the table",
         [](const CTreeNode* node)
         { return dynamic_cast<const CPromptProcess&>(*node).sGetMessage(); }},
        {"Test Sequence^Untitled Capture for Report", CCaptureProcessView::IDC_SNAPSHOT_NAME,
         "Emissions",
         [](const CTreeNode* node)
         { return dynamic_cast<const CCaptureProcess&>(*node).sGetSnapshotName(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.node);
        ASSERT_TRUE(bUserClick(c.node));
        Type(ui_test::pFindControl<QWidget>(Tree().pGetPropertyView(), c.control), c.typed);
        ASSERT_TRUE(bUserClick("Test Sequence"));
        EXPECT_TRUE(Test().IsDirty(true));
        if (&c == &cases[std::size(cases) - 1])
        {
            ui_test::Messages().AnswerBox(IDYES);
            ASSERT_TRUE(Frame().close());
            EXPECT_EQ(ui_test::Messages().GetTexts(),
                      std::vector<CString>{"Test data has been modified since the last save. "
                                           "\nDo you want to save the changes?"});
        }
        else
        {
            ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE));
            EXPECT_FALSE(Test().IsDirty(true));
        }
        const std::unique_ptr<CSession> saved = pStoredTest(path);
        const CTreeNode* stored = saved->pGetNodeFromPath(c.node, 0, 0);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(c.stored(stored).str(), c.typed);
    }
}

// Each node of a saved test shown in the pane and left by a click on the
// next, nothing typed: the test is as saved, and closing asks nothing.
TEST_F(PaneEditsTest, ANodeShownAndLeftUnchangedLeavesTheTestUnmodified)
{
    MakeTest();
    ASSERT_FALSE(HasFatalFailure());
    SetupItem(setup_road::TEST_SEQUENCE);
    for (const char* step : {"New Command", "New Prompt", "New Capture for Report"})
    {
        ASSERT_NE(Click("Test Sequence"), nullptr);
        ASSERT_TRUE(bMenuCommand(step)) << step;
    }
    ASSERT_NE(Click("Test Sequence"), nullptr);
    ScriptedFileDialogs files;
    files.m_files.push_back((m_folder.Path() / "Shown.tdb").string());
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));
    ASSERT_FALSE(Test().IsDirty(true));

    const struct
    {
        setup_road::SETUP_ITEM item;
        const char* node; // none: the item's session header
    } nodes[] = {
        {setup_road::HEADER, nullptr},
        {setup_road::EQUIPMENT, PREAMP},
        {setup_road::EQUIPMENT, "Equipment^Receivers^ZR-Simulator"},
        {setup_road::SIGNAL_PATHS, "Signal Paths^Untitled Signal Path"},
        {setup_road::LIMIT_LINES, "Limit Lines^Untitled Folder"},
        {setup_road::LIMIT_LINES, LINE},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Sweep"},
        {setup_road::TEST_SEQUENCE, SWEEP_BAND},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Add Peaks to List"},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Signal Measurement"},
        {setup_road::TEST_SEQUENCE, MEASURE_BAND},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Command"},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Prompt"},
        {setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Capture for Report"},
        {setup_road::TEST_SEQUENCE, "Test Sequence"},
    };
    for (const auto& n : nodes)
    {
        SCOPED_TRACE(n.node ? n.node : "Header");
        SetupItem(n.item);
        if (n.node)
        {
            ASSERT_TRUE(bUserClick(n.node));
        }
        EXPECT_FALSE(Test().IsDirty(true));
    }
    EXPECT_TRUE(Frame().close());
    EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{});
}

// The add-peaks step's excursion stored as 12.7 dB, which its pane shows in
// whole decibels: a click that only selects a trace name in the pane and
// the user's move to another step rewrite nothing; the excursion stays 12.7
// through Save and Open. A value typed is taken.
TEST_F(PaneEditsTest, AClickOnATraceNameRewritesNoStoredExcursion)
{
    MakeTest();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(Test().Insert(pNewFlatTrace("Scan A", 0x0000ff)), nullptr);
    const char* step = "Test Sequence^Untitled Add Peaks to List";
    auto* peaks = dynamic_cast<CTraceToRosteless*>(Test().pGetNodeFromPath(step, 0, 0));
    ASSERT_NE(peaks, nullptr);
    peaks->SetPeakExcursion(12.7);
    ASSERT_TRUE(bUserClick(step));
    auto* traces =
        ui_test::pFindControl<QListWidget>(Tree().pGetPropertyView(), CTraceToListView::IDC_TRACES);
    ASSERT_NE(traces, nullptr);
    ASSERT_GT(traces->count(), 0);
    const QRect name = traces->visualItemRect(traces->item(0));
    QTest::mouseClick(traces->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(name.right() - 4, name.center().y()));
    ASSERT_TRUE(bUserClick("Test Sequence^Untitled Sweep"));
    EXPECT_EQ(peaks->dGetPeakExcursion(), 12.7);

    ASSERT_NO_FATAL_FAILURE(SaveAsAndOpen("Peaks.tdb"));
    peaks = dynamic_cast<CTraceToRosteless*>(Test().pGetNodeFromPath(step, 0, 0));
    ASSERT_NE(peaks, nullptr);
    EXPECT_EQ(peaks->dGetPeakExcursion(), 12.7);
}
