// The setup window driven on a real X display, as a user drives it: the
// main window activated by the window manager, clicks and keys delivered
// through the window system, so that a click on the setup tree first moves
// the focus to the tree and only then presses its item. What the user typed
// into a property pane is kept when another node is clicked; a value a pane
// refuses is told once by each action it stops, and closing asks one
// question in place of the pane's message or error dialog; a folder typed
// into Save Test Setup is there and lets the setup be saved at once.

#include "devices/AutoDevice.h"
#include "mainapp/TestFileCommands.h"
#include "mainapp_display/DisplayRoadFixture.h"
#include "ordovan/Band.h"
#include "ordovan/Sequence.h"
#include "processes/pekkel/TraceToRosteless.h"
#include "support/AmpCorrection.h"
#include "support/LimitLine.h"
#include "support/ReceiverState.h"
#include "support/Segment.h"
#include "testsupport/ActivatingMessageBoxes.h"
#include "testsupport/ModalAnswers.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/ScriptedFileDialogs.h"
#include "vistal/ui/common/GridView.h"
#include "vistal/ui/measure/MeasureBandView.h"
#include "vistal/ui/report/TraceToListView.h"
#include "vistal/ui/setup/AutoDeviceView.h"
#include "vistal/ui/setup/CorrectionsGridCtrl.h"
#include "vistal/ui/setup/DeviceView.h"
#include "vistal/ui/setup/LimitGridCtrl.h"
#include "vistal/ui/setup/LimitLineView.h"
#include "vistal/ui/setup/SelectSetup.h"
#include "vistal/ui/sweep/CompositeSweepBandView.h"
#include "vistal/ui/sweep/ReceiverSettingsPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// Qt's X platform opens the session bus, and libdbus keeps the read buffer of
// its connection thread until the process exits; the leak check would report
// it for every run of this binary.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace
{
constexpr int ACTIVE_WAIT_MS = DisplayRoadFixture::ACTIVE_WAIT_MS;

// What a band holds of what its panes edit.
struct StoredBand
{
    explicit StoredBand(const CBand& band)
        : start(band.dGetStartFreq()), stop(band.dGetStopFreq()), path(band.sGetPath())
    {
        for (unsigned int n = 0; n < 3; ++n)
            states.push_back(band.GetReceiverState(n));
    }
    bool operator==(const StoredBand&) const = default;

    double start;
    double stop;
    CString path;
    std::vector<CReceiverState> states;
};

// A value typed into a band pane's field and how the user then leaves the
// pane, and the one message that is to tell of it.
struct RefusedValue
{
    int edit;
    const char* typed;
    const char* message;
};

class PaneEditsOnDisplayTest : public DisplayRoadFixture
{
protected:
    // Events the window system has queued are handled.

    // The widget's window is the active one, as the window manager makes
    // the window a user clicks into: a busy window manager may take the
    // activation away after the window was first active, and the focus a
    // click gives to a widget of an inactive window is not had (an editor it
    // opens never gets the keys).
    static void Activate(QWidget* widget)
    {
        ASSERT_TRUE(ui_test::bActivateWindowOf(*widget, ACTIVE_WAIT_MS));
    }

    // A click of the mouse on the widget at the point (its centre).
    static void ClickAt(QWidget* widget, QPoint at = {})
    {
        ASSERT_NE(widget, nullptr);
        if (at.isNull())
            at = widget->rect().center();
        Activate(widget);
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
        Settle();
    }

    // A click on the setup tree's item of that path, its folders opened;
    // the item is then the tree's current one.
    void ClickNode(const char* path)
    {
        PressNode(path);
        QTreeWidgetItem* item = Ctrl().hGetItemFromNode(Pair().pGetNodeFromPath(path, 0, 0), true);
        ASSERT_NE(item, nullptr) << path;
        ASSERT_EQ(Ctrl().currentItem(), item) << path;
    }

    // A click on the setup tree's item of that path, its folders opened,
    // whatever the tree makes of it.
    void PressNode(const char* path)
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
    }

    // The user clicks into the line edit, deletes what it shows and types
    // the text, then presses the key (none: no key).
    static void TypeInto(QLineEdit* edit, const QString& text, Qt::Key key = Qt::Key_unknown)
    {
        ASSERT_NE(edit, nullptr);
        ClickAt(edit);
        ASSERT_TRUE(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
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
        Activate(combo);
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
            // The cell's editor opens once the click or the Tab has come
            // back from the window system.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return grid.pGetEditor() && grid.pGetEditor()->hasFocus(); }, ACTIVE_WAIT_MS))
                << "cell " << i;
            QWidget* editor = grid.pGetEditor();
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, texts[i]);
            QTest::keyClick(editor, i + 1 < texts.size() ? Qt::Key_Tab : Qt::Key_Return);
            Settle();
        }
    }

    // Each value typed into the field of the band's pane, left straight by
    // a click on the step above or first by Tab: one message per action, the
    // click's the expected one (Tab tells a value the field itself refuses);
    // the band holds what it held, the pane stays on it with the typed text
    // in the field, which has the focus. The value corrected back to what
    // was shown, the click goes through without a word.
    template <class View>
    void ExpectOneMessageEach(const char* bandPath, const char* stepPath,
                              const std::vector<RefusedValue>& values)
    {
        auto* band = dynamic_cast<CBand*>(Test().pGetNodeFromPath(bandPath, 0, 0));
        ASSERT_NE(band, nullptr);
        const std::pair<const char*, Qt::Key> leaves[] = {{"click", Qt::Key_unknown},
                                                          {"Tab, click", Qt::Key_Tab}};
        for (const RefusedValue& value : values)
            for (const auto& [leave, key] : leaves)
            {
                SCOPED_TRACE(std::to_string(value.edit) + " \"" + value.typed + "\" " + leave);
                ClickNode(bandPath);
                auto* edit = ui_test::pFindControl<QLineEdit>(Pane<View>(), value.edit);
                ASSERT_NE(edit, nullptr);
                const QString shown = edit->text();
                const StoredBand before(*band);
                ui_test::ResetMessages();
                {
                    const CActivatingMessageBoxes boxes;
                    TypeInto(edit, value.typed, key);
                    EXPECT_LE(ui_test::Messages().GetTexts().size(), 1u);
                    ui_test::ResetMessages();
                    PressNode(stepPath);
                }
                EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{value.message});
                EXPECT_TRUE(StoredBand(*band) == before);
                EXPECT_EQ(Ctrl().currentItem(), Ctrl().hGetItemFromNode(band, true));
                ASSERT_NE(Pane<View>(), nullptr);
                ASSERT_EQ(ui_test::pFindControl<QLineEdit>(Pane<View>(), value.edit), edit);
                EXPECT_EQ(edit->text(), QString(value.typed));
                EXPECT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, ACTIVE_WAIT_MS));

                ui_test::ResetMessages();
                TypeInto(edit, shown);
                ClickNode(stepPath);
                EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{});
                EXPECT_TRUE(StoredBand(*band) == before);
            }
    }

    // A new signal path with the receiver, then a sweep with one band over
    // it in Test Sequence, shown in the pane.
    CBand* pSweepBand()
    {
        EXPECT_TRUE(setup_road::bMakePathWithReceiver(*m_app, "ZR-Simulator"));
        SetupItem(setup_road::TEST_SEQUENCE);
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
    SetupItem(setup_road::LIMIT_LINES);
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

// A bad value typed into a band's field, the pane left by a click on the
// step above: one message, the field's with its range as the field writes
// numbers, or the receiver's for a stop the field takes but the receiver
// cannot sweep; no check follows on a value already refused, nor does an
// Auto box clicked before the pane is left tell it again.
TEST_F(PaneEditsOnDisplayTest, ARefusedBandValueGetsOneMessageWhenTheStepAboveIsClicked)
{
    using V = CCompositeSweepBandView;
    using P = CReceiverSettingsPanel;
    ASSERT_NE(pSweepBand(), nullptr);
    const char* const sweepBandPath = "Test Sequence^Untitled Sweep^Untitled Band";
    const char* const sweepPath = "Test Sequence^Untitled Sweep";
    ClickNode(sweepBandPath);
    auto* sweepView = Pane<V>();
    ASSERT_NE(sweepView, nullptr);
    ChooseFrom(ui_test::pFindControl<QComboBox>(sweepView, V::IDC_PATH), "Untitled Signal Path");
    auto* autoRbw = ui_test::pFindControl<QCheckBox>(sweepView, P::IDC_AUTO_RBW);
    ASSERT_TRUE(autoRbw->isChecked());
    ClickAt(autoRbw, QPoint(8, autoRbw->height() / 2));
    ASSERT_FALSE(autoRbw->isChecked());
    ClickNode(sweepPath);
    const std::vector<RefusedValue> sweepValues = {
        {V::IDC_STOP, "-1", "Stop Frequency must be from 0 to 1000000 MHz"},
        {V::IDC_STOP, "", "Stop Frequency must be a number"},
        {V::IDC_STOP, "1e300", "Stop Frequency must be from 0 to 1000000 MHz"},
        {V::IDC_STOP, "90000",
         "The frequency range for the sweep must be between      0.009 MHz and   3000.000 MHz "
         "for the selected receiver input: Input 1"},
        {P::IDC_RBW, "0", "RBW must be from 0.001 to 10000000 KHz"},
    };
    ASSERT_NO_FATAL_FAILURE(ExpectOneMessageEach<V>(sweepBandPath, sweepPath, sweepValues));
    // A refused RBW, then an Auto box clicked on and off again: one message;
    // the step above clicked then, one more for that action.
    ClickNode(sweepBandPath);
    auto* rbw = ui_test::pFindControl<QLineEdit>(Pane<V>(), P::IDC_RBW);
    auto* autoVbw = ui_test::pFindControl<QCheckBox>(Pane<V>(), P::IDC_AUTO_VBW);
    ASSERT_NE(autoVbw, nullptr);
    const QString shownRbw = rbw->text();
    ui_test::ResetMessages();
    {
        const CActivatingMessageBoxes boxes;
        TypeInto(rbw, "0");
        ClickAt(autoVbw, QPoint(8, autoVbw->height() / 2));
        ClickAt(autoVbw, QPoint(8, autoVbw->height() / 2));
        EXPECT_EQ(ui_test::Messages().GetTexts(),
                  std::vector<CString>{"RBW must be from 0.001 to 10000000 KHz"});
        ui_test::ResetMessages();
        PressNode(sweepPath);
    }
    EXPECT_EQ(ui_test::Messages().GetTexts(),
              std::vector<CString>{"RBW must be from 0.001 to 10000000 KHz"});
    ui_test::ResetMessages();
    TypeInto(rbw, shownRbw);
    ClickNode(sweepPath);
    EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{});

    using M = CMeasureBandView;
    ASSERT_NE(Click("Test Sequence"), nullptr);
    ASSERT_TRUE(bMenuCommand("New Signal Measurement"));
    ASSERT_TRUE(bMenuCommand("New Band"));
    const char* const measureBandPath = "Test Sequence^Untitled Signal Measurement^Untitled Band";
    const char* const measurePath = "Test Sequence^Untitled Signal Measurement";
    ClickNode(measureBandPath);
    ASSERT_NE(Pane<M>(), nullptr);
    ChooseFrom(ui_test::pFindControl<QComboBox>(Pane<M>(), M::IDC_PATH), "Untitled Signal Path");
    ClickNode(measurePath);
    const std::vector<RefusedValue> measureValues = {
        {M::IDC_STOP, "-1", "Stop Frequency must be from 0 to 1000000 MHz"},
        {M::IDC_STOP, "", "Stop Frequency must be a number"},
        {M::IDC_STOP, "1e300", "Stop Frequency must be from 0 to 1000000 MHz"},
        {M::IDC_START, "-1", "Start Frequency must be from 0 to 1000000 MHz"},
    };
    ASSERT_NO_FATAL_FAILURE(ExpectOneMessageEach<M>(measureBandPath, measurePath, measureValues));
}

// The add-peaks step's limit line and margin chosen and typed in its pane,
// left by a click on Test Sequence: the step holds both.
TEST_F(PaneEditsOnDisplayTest, AddPeaksLimitAndMarginAreKeptWhenTheSequenceIsClicked)
{
    SetupItem(setup_road::LIMIT_LINES);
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
                           // The typing starts once the click has given the box
                           // the focus, as the window system delivers it.
                           ClickAt(folders->lineEdit());
                           if (!QTest::qWaitFor([&] { return folders->lineEdit()->hasFocus(); },
                                                ACTIVE_WAIT_MS))
                               return false;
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

namespace
{
// A band pane whose Stop the user empties, and how the user closes.
struct RefusingPane
{
    bool bSweep;
    bool bExit; // File > Exit; otherwise the close box
};

constexpr const char* STOP_REFUSED = "Stop Frequency must be a number";
constexpr const char* CLOSE_QUESTION =
    "Stop Frequency must be a number\n\nDo you want to close without this change? Yes closes "
    "and keeps the value stored before; No goes back to the field.";

class RefusedValueOnDisplayTest : public PaneEditsOnDisplayTest
{
protected:
    // The test saved to a file with a band of the pane over the receiver's
    // path, then the band's Stop emptied and the pane left by a click on
    // its step: told once. Then every action that the value stops tells it
    // once and gives the field the focus back: Save (writing nothing), a
    // click on the step, closing answered No. Closing answered Yes closes
    // without the edit.
    void ExpectEveryActionTellsAndClosingDropsTheEdit(const RefusingPane& road)
    {
        const std::string file = (m_folder.Path() / "Refused.tdb").string();
        ScriptedFileDialogs dialogs;
        dialogs.m_files.push_back(file);
        const char* bandPath = "Test Sequence^Untitled Sweep^Untitled Band";
        const char* stepPath = "Test Sequence^Untitled Sweep";
        int stopId = CCompositeSweepBandView::IDC_STOP;
        if (road.bSweep)
        {
            ASSERT_NE(pSweepBand(), nullptr);
            ClickNode(bandPath);
            ChooseFrom(ui_test::pFindControl<QComboBox>(Pane<CCompositeSweepBandView>(),
                                                        CCompositeSweepBandView::IDC_PATH),
                       "Untitled Signal Path");
        }
        else
        {
            ASSERT_TRUE(setup_road::bMakePathWithReceiver(*m_app, "ZR-Simulator"));
            SetupItem(setup_road::TEST_SEQUENCE);
            ASSERT_NE(Click("Test Sequence"), nullptr);
            ASSERT_TRUE(bMenuCommand("New Signal Measurement"));
            ASSERT_TRUE(bMenuCommand("New Band"));
            bandPath = "Test Sequence^Untitled Signal Measurement^Untitled Band";
            stepPath = "Test Sequence^Untitled Signal Measurement";
            stopId = CMeasureBandView::IDC_STOP;
            ClickNode(bandPath);
            ChooseFrom(ui_test::pFindControl<QComboBox>(Pane<CMeasureBandView>(),
                                                        CMeasureBandView::IDC_PATH),
                       "Untitled Signal Path");
        }
        ClickNode(stepPath);
        ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE));
        ASSERT_FALSE(Test().IsDirty(true));
        const std::string saved = Bytes(file);
        ASSERT_FALSE(saved.empty());
        auto* band = dynamic_cast<CBand*>(Test().pGetNodeFromPath(bandPath, 0, 0));
        ASSERT_NE(band, nullptr);
        const StoredBand before(*band);

        ClickNode(bandPath);
        QWidget* pane = Tree().pGetPropertyView();
        auto* stop = ui_test::pFindControl<QLineEdit>(pane, stopId);
        ASSERT_NE(stop, nullptr);
        const auto told =
            [&](const char* what, const std::function<void()>& act, const CString& message)
        {
            SCOPED_TRACE(what);
            Settle();
            ui_test::ResetMessages();
            {
                const CActivatingMessageBoxes boxes;
                act();
                Settle();
            }
            EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{message});
            // The focus is the field's once the window is active again.
            Activate(stop);
            EXPECT_TRUE(QTest::qWaitFor([&] { return stop->hasFocus(); }, ACTIVE_WAIT_MS));
            EXPECT_EQ(stop->text(), QString());
        };
        told(
            "the step clicked",
            [&]
            {
                TypeInto(stop, "");
                PressNode(stepPath);
            },
            STOP_REFUSED);
        const auto save = [&] { Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE); };
        told("Save", save, STOP_REFUSED);
        told("Save again", save, STOP_REFUSED);
        EXPECT_EQ(Bytes(file), saved);
        told(
            "the step clicked again", [&] { PressNode(stepPath); }, STOP_REFUSED);
        EXPECT_EQ(Ctrl().currentItem(), Ctrl().hGetItemFromNode(band, true));

        const auto close = [&]
        {
            if (road.bExit)
                Frame().OnCommand(CMainFrame::ID_APP_EXIT);
            else
                Frame().close();
        };
        ui_test::Messages().AnswerBox(IDNO);
        told("closing, No", close, CLOSE_QUESTION);
        EXPECT_TRUE(Frame().isVisible());

        ui_test::ResetMessages();
        ui_test::Messages().AnswerBox(IDYES);
        {
            const CActivatingMessageBoxes boxes;
            close();
            Settle();
        }
        EXPECT_EQ(ui_test::Messages().GetTexts(), std::vector<CString>{CLOSE_QUESTION});
        EXPECT_FALSE(Frame().isVisible());
        EXPECT_TRUE(StoredBand(*band) == before);
        EXPECT_EQ(Bytes(file), saved);
    }

    static std::string Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
} // namespace

TEST_F(RefusedValueOnDisplayTest, SweepBandPaneTellsEveryActionAndTheCloseBoxDropsTheEdit)
{
    ExpectEveryActionTellsAndClosingDropsTheEdit({true, false});
}

TEST_F(RefusedValueOnDisplayTest, SweepBandPaneTellsEveryActionAndExitDropsTheEdit)
{
    ExpectEveryActionTellsAndClosingDropsTheEdit({true, true});
}

TEST_F(RefusedValueOnDisplayTest, MeasureBandPaneTellsEveryActionAndTheCloseBoxDropsTheEdit)
{
    ExpectEveryActionTellsAndClosingDropsTheEdit({false, false});
}

TEST_F(RefusedValueOnDisplayTest, MeasureBandPaneTellsEveryActionAndExitDropsTheEdit)
{
    ExpectEveryActionTellsAndClosingDropsTheEdit({false, true});
}

namespace
{
// A pane that refuses a value through its error dialog (OK back to the
// field, Cancel undoing the edit), and how the user closes.
enum ERROR_DIALOG_PANE
{
    DEVICE,     // a receiver's address emptied
    CORRECTION, // a preamp's correction of 999 dB
    LIMIT_LINE  // a limit line's name on the graph emptied
};
struct ErrorDialogClose
{
    ERROR_DIALOG_PANE pane;
    bool bExit; // File > Exit; otherwise the close box
};

constexpr const char* CLOSE_ASK = "Do you want to close without this change? Yes closes and "
                                  "keeps the value stored before; No goes back to the field.";

std::string ErrorDialogCloseName(const ::testing::TestParamInfo<ErrorDialogClose>& info)
{
    const char* const panes[] = {"Device", "Correction", "LimitLine"};
    return std::string(panes[info.param.pane]) + (info.param.bExit ? "Exit" : "CloseBox");
}
void PrintTo(const ErrorDialogClose& road, std::ostream* os)
{
    *os << ErrorDialogCloseName({road, 0});
}

class ErrorDialogPaneOnDisplayTest : public RefusedValueOnDisplayTest,
                                     public ::testing::WithParamInterface<ErrorDialogClose>
{
protected:
    // What the node holds of what the pane's edit changes.
    std::string Stored(const char* path)
    {
        CTreeNode* node = Pair().pGetNodeFromPath(path, 0, 0);
        if (const auto* device = dynamic_cast<const CAutoDevice*>(node))
            return "address " + device->GetAddress().str();
        if (auto* device = dynamic_cast<CDevice*>(node))
        {
            std::vector<CFreqAmp> points;
            device->pGetAmpCorrection()->GetCorrections(points);
            return "corrections " + std::to_string(points.size());
        }
        if (const auto* line = dynamic_cast<const CLimitLine*>(node))
            return "name on graph " + line->sGetShortName().str();
        return "no node";
    }
};
} // namespace

// A receiver's address, a preamp's correction or a limit line's name on
// the graph refused, in a test saved to a file: closing shows one box, the
// pane's refusal with the question whether to close without the edit. No
// keeps the window open, the pane on the refused value with the focus back
// in it; Yes closes, the node and the file holding what they held.
TEST_P(ErrorDialogPaneOnDisplayTest, ClosingAsksOnceInPlaceOfThePanesErrorDialog)
{
    const ErrorDialogClose road = GetParam();
    const std::string file = (m_folder.Path() / "Refused.tdb").string();
    ScriptedFileDialogs dialogs;
    dialogs.m_files.push_back(file);
    const char* node = nullptr;
    const char* above = nullptr;
    CString refusal;
    switch (road.pane)
    {
    case DEVICE:
        AddReceiver("ZR-Simulator");
        node = "Equipment^Receivers^ZR-Simulator";
        above = "Equipment^Receivers";
        refusal = "Error: 1 - Your receiver must have a communications interface and an address.";
        break;
    case CORRECTION:
        SetupItem(setup_road::EQUIPMENT);
        ASSERT_NE(Click("Equipment^PreAmps"), nullptr);
        ASSERT_TRUE(bMenuCommand("New PreAmp"));
        node = "Equipment^PreAmps^Untitled PreAmp";
        above = "Equipment^PreAmps";
        refusal = "Error: 11101 - Amplitude must be from -200 to 200";
        break;
    case LIMIT_LINE:
        SetupItem(setup_road::LIMIT_LINES);
        ASSERT_NE(Click("Limit Lines"), nullptr);
        ASSERT_TRUE(bMenuCommand("New Folder"));
        ASSERT_NE(Click("Limit Lines^Untitled Folder"), nullptr);
        ASSERT_TRUE(bMenuCommand("New Limit Line"));
        node = "Limit Lines^Untitled Folder^Untitled Limit Line";
        above = "Limit Lines^Untitled Folder";
        refusal = "Error: 4817 - Name on graph is a required entry";
        break;
    }
    ClickNode(above);
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE));
    ASSERT_FALSE(Test().IsDirty(true));
    const std::string saved = Bytes(file);
    ASSERT_FALSE(saved.empty());
    const std::string stored = Stored(node);

    ClickNode(node);
    QWidget* pane = Tree().pGetPropertyView();
    // The field typed into, and whether it still shows what was typed.
    QWidget* field = nullptr;
    std::function<bool()> typed;
    if (road.pane == CORRECTION)
    {
        CGridView& grid = Pane<CDeviceView>()->GetGrid();
        TypeRow(grid, 0, 0, {"30", "999"});
        field = &grid;
        typed = [&grid] { return grid.Grid().GetValue(1, 2) == "999"; };
    }
    else
    {
        auto* edit = ui_test::pFindControl<QLineEdit>(
            pane,
            road.pane == DEVICE ? CAutoDeviceView::IDC_ADDRESS : CLimitLineView::IDC_NAME_ON_GRAPH);
        TypeInto(edit, "");
        field = edit;
        typed = [edit] { return edit->text().isEmpty(); };
    }
    ASSERT_NE(field, nullptr);
    const std::vector<CString> question{refusal + "\n\n" + CLOSE_ASK};
    // Closing, the box answered as given.
    const auto close = [&](int answer)
    {
        ui_test::ResetMessages();
        ui_test::Messages().AnswerBox(answer);
        const CActivatingMessageBoxes boxes;
        if (road.bExit)
            Frame().OnCommand(CMainFrame::ID_APP_EXIT);
        else
            Frame().close();
        Settle();
    };

    close(IDNO);
    EXPECT_EQ(ui_test::Messages().GetTexts(), question);
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(Tree().pGetPropertyView(), pane);
    EXPECT_TRUE(typed());
    EXPECT_TRUE(QTest::qWaitFor(
        [&]
        {
            QWidget* focus = QApplication::focusWidget();
            return focus && (focus == field || field->isAncestorOf(focus));
        },
        ACTIVE_WAIT_MS));
    EXPECT_EQ(Stored(node), stored);

    close(IDYES);
    EXPECT_EQ(ui_test::Messages().GetTexts(), question);
    EXPECT_FALSE(Frame().isVisible());
    EXPECT_EQ(Stored(node), stored);
    EXPECT_EQ(Bytes(file), saved);
}

INSTANTIATE_TEST_SUITE_P(
    Panes, ErrorDialogPaneOnDisplayTest,
    ::testing::Values(ErrorDialogClose{DEVICE, false}, ErrorDialogClose{DEVICE, true},
                      ErrorDialogClose{CORRECTION, false}, ErrorDialogClose{CORRECTION, true},
                      ErrorDialogClose{LIMIT_LINE, false}, ErrorDialogClose{LIMIT_LINE, true}),
    ErrorDialogCloseName);

// The sweep band's Stop emptied in a modified test: closing, Yes drops the
// edit and the save question follows; Cancel there keeps the window open
// with the pane showing the band's stored Stop again, and the next close
// asks only the save question.
TEST_F(RefusedValueOnDisplayTest, AnEditDroppedForAClosingThatIsCancelledLaterIsGone)
{
    ASSERT_NE(pSweepBand(), nullptr);
    const char* const bandPath = "Test Sequence^Untitled Sweep^Untitled Band";
    ClickNode(bandPath);
    auto* stop = ui_test::pFindControl<QLineEdit>(Pane<CCompositeSweepBandView>(),
                                                  CCompositeSweepBandView::IDC_STOP);
    ASSERT_NE(stop, nullptr);
    const QString stored = stop->text();
    auto* band = dynamic_cast<CBand*>(Test().pGetNodeFromPath(bandPath, 0, 0));
    ASSERT_NE(band, nullptr);
    const StoredBand before(*band);
    Test().SetNotes("edited");
    ASSERT_TRUE(Test().IsDirty(true));
    TypeInto(stop, "");
    Settle();

    ui_test::ResetMessages();
    ui_test::Messages().AnswerBox(IDYES);
    ui_test::Messages().AnswerBox(IDCANCEL);
    {
        const CActivatingMessageBoxes boxes;
        EXPECT_FALSE(Frame().close());
        Settle();
    }
    ASSERT_EQ(ui_test::Messages().GetTexts().size(), 2u);
    EXPECT_EQ(ui_test::Messages().GetTexts().front(), CString(CLOSE_QUESTION));
    EXPECT_EQ(ui_test::Messages().GetIds().back(), 4824u);
    EXPECT_TRUE(Frame().isVisible());
    stop = ui_test::pFindControl<QLineEdit>(Pane<CCompositeSweepBandView>(),
                                            CCompositeSweepBandView::IDC_STOP);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(), stored);
    EXPECT_TRUE(StoredBand(*band) == before);

    ui_test::ResetMessages();
    ui_test::Messages().AnswerBox(IDNO);
    {
        const CActivatingMessageBoxes boxes;
        EXPECT_TRUE(Frame().close());
        Settle();
    }
    EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{4824u});
    EXPECT_FALSE(Frame().isVisible());
}
