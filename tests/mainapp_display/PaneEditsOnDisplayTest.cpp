// The setup window driven on a real X display, as a user drives it: the
// main window activated by the window manager, clicks and keys delivered
// through the window system, so that a click on the setup tree first moves
// the focus to the tree and only then presses its item. What the user typed
// into a property pane is kept when another node is clicked; a folder typed
// into Save Test Setup is there and lets the setup be saved at once.

#include "mainapp/TestFileCommands.h"
#include "ordovan/Band.h"
#include "ordovan/Sequence.h"
#include "processes/pekkel/TraceToRosteless.h"
#include "support/LimitLine.h"
#include "support/Segment.h"
#include "testsupport/ModalAnswers.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SetupRoadFixture.h"
#include "vistal/ui/common/GridView.h"
#include "vistal/ui/measure/MeasureBandView.h"
#include "vistal/ui/report/TraceToListView.h"
#include "vistal/ui/setup/LimitGridCtrl.h"
#include "vistal/ui/setup/LimitLineView.h"
#include "vistal/ui/setup/SelectSetup.h"
#include "vistal/ui/sweep/CompositeSweepBandView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace setup_road;

// Qt's X platform opens the session bus, and libdbus keeps the read buffer of
// its connection thread until the process exits; the leak check would report
// it for every run of this binary.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace
{
constexpr int ACTIVE_WAIT_MS = 60000;

class PaneEditsOnDisplayTest : public SetupRoadFixture
{
protected:
    void SetUp() override
    {
        if (!ui_test::pRealDisplay())
            GTEST_SKIP() << "no X display for real input (scripts/test starts one)";
        SetupRoadFixture::SetUp();
        if (HasFatalFailure())
            return;
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), ACTIVE_WAIT_MS));
    }

    // Events the window system has queued are handled.
    static void Settle()
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }

    // A click of the mouse on the widget at the point (its centre).
    static void ClickAt(QWidget* widget, QPoint at = {})
    {
        ASSERT_NE(widget, nullptr);
        if (at.isNull())
            at = widget->rect().center();
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
        Settle();
    }

    // A click on the setup tree's item of that path, its folders opened.
    void ClickNode(const char* path)
    {
        CTreeNode* node = Pair().pGetNodeFromPath(path, 0, 0);
        ASSERT_NE(node, nullptr) << path;
        std::vector<CTreeNode*> folders;
        QTreeWidgetItem* item = Ctrl().hGetItemFromNode(node, true);
        for (QTreeWidgetItem* up = item ? item->parent() : nullptr; up; up = up->parent())
            folders.insert(folders.begin(), Ctrl().pGetNodeFromItem(up));
        for (CTreeNode* folder : folders)
            if (QTreeWidgetItem* opened = Ctrl().hGetItemFromNode(folder, true))
                opened->setExpanded(true);
        item = Ctrl().hGetItemFromNode(node, true);
        ASSERT_NE(item, nullptr) << path;
        Ctrl().scrollToItem(item);
        Settle();
        ClickAt(Ctrl().viewport(), Ctrl().visualItemRect(item).center());
        ASSERT_EQ(Ctrl().currentItem(), item) << path;
    }

    // The user clicks into the line edit, selects what it shows and types
    // the text, then presses the key (none: no key).
    static void TypeInto(QLineEdit* edit, const QString& text, Qt::Key key = Qt::Key_unknown)
    {
        ASSERT_NE(edit, nullptr);
        ClickAt(edit);
        ASSERT_TRUE(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        if (key != Qt::Key_unknown)
            QTest::keyClick(edit, key);
        Settle();
    }

    // The user tabs into the combo box and walks its entries with the
    // arrow keys to the one of that text.
    static void ChooseFrom(QComboBox* combo, const QString& text)
    {
        ASSERT_NE(combo, nullptr);
        ASSERT_GE(combo->findText(text), 0) << text.toStdString();
        combo->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return combo->hasFocus(); }, ACTIVE_WAIT_MS));
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < combo->count() && combo->currentText() != text; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        Settle();
        ASSERT_EQ(combo->currentText(), text);
    }

    // The user types the cells of a grid row: a click on its cell opens it,
    // each text is typed, Tab takes it and opens the next; Return ends.
    static void TypeRow(CGridView& grid, int nRow, int nColumn, const std::vector<QString>& texts)
    {
        const QRect cell = grid.visualRect(grid.Grid().index(nRow, nColumn));
        ClickAt(grid.viewport(), cell.center());
        for (std::size_t i = 0; i < texts.size(); ++i)
        {
            QWidget* editor = grid.pGetEditor();
            ASSERT_NE(editor, nullptr) << "cell " << i;
            ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, ACTIVE_WAIT_MS));
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, texts[i]);
            QTest::keyClick(editor, i + 1 < texts.size() ? Qt::Key_Tab : Qt::Key_Return);
            Settle();
        }
    }

    // A new signal path with the receiver, then a sweep with one band over
    // it in Test Sequence, shown in the pane.
    CBand* pSweepBand()
    {
        EXPECT_TRUE(bMakePathWithReceiver(*m_app, "ZR-Simulator"));
        SetupItem(TEST_SEQUENCE);
        Click("Test Sequence");
        if (!bMenuCommand("New Sweep") || !bMenuCommand("New Band"))
            return nullptr;
        return dynamic_cast<CBand*>(
            Test().pGetNodeFromPath("Test Sequence^Untitled Sweep^Untitled Band", 0, 0));
    }
};

std::vector<CSegment> Segments(const CLimitLine* line)
{
    std::vector<CSegment> segments;
    if (line)
        line->GetSegmentData(segments);
    return segments;
}
} // namespace

// A limit line's level typed 45 and later changed to 46 with Return, each
// time left by a click on the folder above it: the line holds what was
// typed, and shows it when clicked again.
TEST_F(PaneEditsOnDisplayTest, ALimitLevelTypedIsKeptWhenTheFolderAboveIsClicked)
{
    SetupItem(LIMIT_LINES);
    ASSERT_NE(Click("Limit Lines"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Folder"));
    ASSERT_NE(Click("Limit Lines^Untitled Folder"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Limit Line"));
    const char* const linePath = "Limit Lines^Untitled Folder^Untitled Limit Line";
    ClickNode(linePath);
    auto* pane = Pane<CLimitLineView>();
    ASSERT_NE(pane, nullptr);
    TypeRow(pane->GetGrid(), 1, 0, {"30", "45", "1000", "45"});

    ClickNode("Limit Lines^Untitled Folder");
    const CLimitLine* line = Test().pGetLimitLine("Untitled Limit Line");
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(Segments(line).size(), 1u);
    EXPECT_FLOAT_EQ(line->fGetLimitAtFreq(100e6, FREQ_HZ, AMP_DBUV), 45.0f);

    ClickNode(linePath);
    pane = Pane<CLimitLineView>();
    ASSERT_NE(pane, nullptr);
    TypeRow(pane->GetGrid(), 1, 1, {"46"});
    ClickNode("Limit Lines^Untitled Folder");
    ClickNode(linePath);
    pane = Pane<CLimitLineView>();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetGrid().Grid().index(1, 1).data().toString().toDouble(), 46.0);
    line = Test().pGetLimitLine("Untitled Limit Line");
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->fGetLimitAtFreq(1e6 * 30, FREQ_HZ, AMP_DBUV), 46.0f);
    EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{});
}

// A sweep band's signal path and a measurement band's range, path and
// quasi-peak tick chosen in their panes, each left by a click on the sweep
// or the measurement above: the bands hold them.
TEST_F(PaneEditsOnDisplayTest, BandEditsAreKeptWhenTheStepAboveIsClicked)
{
    CBand* sweepBand = pSweepBand();
    ASSERT_NE(sweepBand, nullptr);
    const char* const sweepBandPath = "Test Sequence^Untitled Sweep^Untitled Band";
    ClickNode(sweepBandPath);
    auto* sweepView = Pane<CCompositeSweepBandView>();
    ASSERT_NE(sweepView, nullptr);
    ChooseFrom(ui_test::pFindControl<QComboBox>(sweepView, CCompositeSweepBandView::IDC_PATH),
               "Untitled Signal Path");
    ClickNode("Test Sequence^Untitled Sweep");
    EXPECT_EQ(sweepBand->sGetPath(), "Untitled Signal Path");

    ASSERT_NE(Click("Test Sequence"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Signal Measurement"));
    ASSERT_TRUE(bMenuCommand("New Band"));
    const char* const measureBandPath = "Test Sequence^Untitled Signal Measurement^Untitled Band";
    auto* measureBand = dynamic_cast<CBand*>(Test().pGetNodeFromPath(measureBandPath, 0, 0));
    ASSERT_NE(measureBand, nullptr);
    ClickNode(measureBandPath);
    auto* measureView = Pane<CMeasureBandView>();
    ASSERT_NE(measureView, nullptr);
    ChooseFrom(ui_test::pFindControl<QComboBox>(measureView, CMeasureBandView::IDC_PATH),
               "Untitled Signal Path");
    TypeInto(ui_test::pFindControl<QLineEdit>(measureView, CMeasureBandView::IDC_START), "40",
             Qt::Key_Tab);
    TypeInto(ui_test::pFindControl<QLineEdit>(measureView, CMeasureBandView::IDC_STOP), "400",
             Qt::Key_Return);
    auto* quasiPeak =
        ui_test::pFindControl<QCheckBox>(measureView, CMeasureBandView::IDC_QUASI_PEAK);
    const bool bQuasiPeak = !quasiPeak->isChecked();
    ClickAt(quasiPeak, QPoint(8, quasiPeak->height() / 2));
    ASSERT_EQ(quasiPeak->isChecked(), bQuasiPeak);
    ClickNode("Test Sequence^Untitled Signal Measurement");

    EXPECT_EQ(measureBand->sGetPath(), "Untitled Signal Path");
    EXPECT_DOUBLE_EQ(measureBand->dGetStartFreq(), 40e6);
    EXPECT_DOUBLE_EQ(measureBand->dGetStopFreq(), 400e6);
    EXPECT_EQ(measureBand->bGetReceiverStateEnabled(1), bQuasiPeak);
    ClickNode(measureBandPath);
    measureView = Pane<CMeasureBandView>();
    ASSERT_NE(measureView, nullptr);
    EXPECT_EQ(ui_test::pFindControl<QLineEdit>(measureView, CMeasureBandView::IDC_STOP)
                  ->text()
                  .toDouble(),
              400.0);
    EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{});
}

// The add-peaks step's limit line and margin chosen and typed in its pane,
// left by a click on Test Sequence: the step holds both.
TEST_F(PaneEditsOnDisplayTest, AddPeaksLimitAndMarginAreKeptWhenTheSequenceIsClicked)
{
    SetupItem(LIMIT_LINES);
    ASSERT_NE(Click("Limit Lines"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Folder"));
    ASSERT_NE(Click("Limit Lines^Untitled Folder"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Limit Line"));
    ASSERT_NE(pSweepBand(), nullptr);
    ASSERT_NE(Click("Test Sequence"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Add Peaks to List"));
    const char* const stepPath = "Test Sequence^Untitled Add Peaks to List";
    auto* step = dynamic_cast<CTraceToRosteless*>(Test().pGetNodeFromPath(stepPath, 0, 0));
    ASSERT_NE(step, nullptr);
    ClickNode(stepPath);
    auto* view = Pane<CTraceToListView>();
    ASSERT_NE(view, nullptr);
    ChooseFrom(ui_test::pFindControl<QComboBox>(view, CTraceToListView::IDC_LIMIT_LINE),
               "Untitled Limit Line");
    auto* useMargin = ui_test::pFindControl<QCheckBox>(view, CTraceToListView::IDC_USE_MARGIN);
    if (!useMargin->isChecked())
        ClickAt(useMargin, QPoint(8, useMargin->height() / 2));
    ASSERT_TRUE(useMargin->isChecked());
    TypeInto(ui_test::pFindControl<QLineEdit>(view, CTraceToListView::IDC_MARGIN), "-9",
             Qt::Key_Return);
    ClickNode("Test Sequence");

    EXPECT_EQ(step->sGetLimitLine(), "Untitled Limit Line");
    EXPECT_TRUE(step->bGetUseMargin());
    EXPECT_EQ(step->nGetMargin("Untitled Limit Line"), -9);
    ClickNode(stepPath);
    view = Pane<CTraceToListView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ui_test::pFindControl<QLineEdit>(view, CTraceToListView::IDC_MARGIN)->text(), "-9");
    EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{});
}

// Save Test Setup with no setup folder yet: a folder name typed into the
// folder box and left by Return, by Tab or by a click on the name box is
// made and listed at once, and Save is enabled without reopening.
TEST_F(PaneEditsOnDisplayTest, AFolderTypedIntoSaveTestSetupEnablesSaveAtOnce)
{
    const std::function<void(CSelectSetup&, QComboBox&)> leaves[] = {
        [](CSelectSetup&, QComboBox& folders)
        { QTest::keyClick(folders.lineEdit(), Qt::Key_Return); },
        [](CSelectSetup&, QComboBox& folders) { QTest::keyClick(folders.lineEdit(), Qt::Key_Tab); },
        [](CSelectSetup& dialog, QComboBox&)
        { ClickAt(ui_test::pFindControl<QLineEdit>(&dialog, CSelectSetup::IDC_NAME)); },
    };
    int nCase = 0;
    for (const auto& leave : leaves)
    {
        SCOPED_TRACE(nCase);
        const QString folder = QStringLiteral("Bench %1").arg(++nCase);
        bool bSaveEnabled = false;
        bool bListed = false;
        ModalAnswers answers;
        answers.Expect("save setup",
                       [&](QDialog& dialog)
                       {
                           auto* choice = dynamic_cast<CSelectSetup*>(&dialog);
                           if (!choice || choice->eGetMode() != CSelectSetup::MODE_SAVE)
                               return false;
                           dialog.activateWindow();
                           if (!QTest::qWaitForWindowActive(&dialog, ACTIVE_WAIT_MS))
                               return false;
                           auto* folders =
                               ui_test::pFindControl<QComboBox>(&dialog, CSelectSetup::IDC_FOLDERS);
                           auto* save = ui_test::pFindControl<QPushButton>(&dialog, IDOK);
                           ClickAt(folders->lineEdit());
                           QTest::keyClick(folders->lineEdit(), Qt::Key_A, Qt::ControlModifier);
                           QTest::keyClicks(folders->lineEdit(), folder);
                           leave(*choice, *folders);
                           Settle();
                           bListed =
                               folders->findText(folder) >= 0 && folders->currentText() == folder;
                           bSaveEnabled = save->isEnabled();
                           dialog.reject();
                           return true;
                       });
        ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_SAVE_SETUP));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.nPending() == 0; }, ACTIVE_WAIT_MS));
        EXPECT_TRUE(bListed);
        EXPECT_TRUE(bSaveEnabled);
        EXPECT_EQ(answers.GetUnexpected(), std::vector<std::string>{});
    }
}
