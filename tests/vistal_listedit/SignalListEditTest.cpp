/*
 * Drives the signal list view's editing, keys, selection, column drag, double click and commands
 * through Qt events sent to a view that the fixture builds over three signals. SetUp puts a
 * MainWindow stub in as the application's main window, so the view's command-state questions are
 * answered from its run state and the commands it is sent are recorded. The helpers turn the
 * grid's 1-based rows and columns into Qt's 0-based indexes, fill and leave a cell's editor
 * (Type), and send keys to the grid (Stroke). Table-driven tests call TearDown, ResetMessages and
 * SetUp for each case, so every case starts with a fresh view and an empty message record.
 */
#include "vistal/ui/signallist/SignalListView.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "ordovan/UndoManager.h"
#include "platform/Messages.h"
#include "support/ListSettings.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SignalListViewFixture.h"
#include "units/Units.h"
#include "vistal/ui/settings/ListSettingsDlg.h"
#include "widgery/EMCString.h"
#include "widgery/ui/WindowRecords.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace
{
// A main window that decides the command states by its run state, as the
// real one does, and records the commands it is sent.
class MainWindow : public CMessageTarget
{
public:
    // WindowProc reads this: idle enables both kinds of update, paused (2) enables only the
    // not-running ones, and running (1) enables neither.
    int m_nRunState = 0; // 0 idle, 1 running, 2 paused
    std::vector<WPARAM> m_commands;

protected:
    // lParam is cast for every message but read only for the two update messages. WM_COMMAND only
    // appends wParam, and every message returns 0.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        auto* cmd = reinterpret_cast<CCmdUI*>(lParam);
        if (message == WM_UPDATE_CMDUI_IDLE)
            cmd->bEnabled = m_nRunState == 0;
        else if (message == WM_UPDATE_CMDUI_NOT_RUNNING)
            cmd->bEnabled = m_nRunState != 1;
        else if (message == WM_COMMAND)
            m_commands.push_back(wParam);
        return 0;
    }
};

// The default test with three signals shown by the list view in frequency
// order, with the default columns.
class SignalListEditTest : public SignalListViewFixture
{
protected:
    // The base SetUp runs first because it provides m_app, the session and the list used below.
    // The signals are inserted before ShowView, so the view is built over all three: rows 1 to 3
    // are 100, 200 and 300 MHz, with peaks of -50, -70 and -30 dBm.
    void SetUp() override
    {
        SignalListViewFixture::SetUp();
        m_app.m_pMainWnd = &m_main;
        // Because the sort is by frequency, the insertion order here is also the row order.
        m_signals = {Add(100e6, -50.0f), Add(200e6, -70.0f), Add(300e6, -30.0f)};
        ShowView();
        m_pView->resize(1200, 300);
    }

    // The columns RBW, Duplicate, Tower, Table and Polarity after the
    // default ones.
    void ShowEditColumns()
    {
        // Each column is inserted at position 99, one after another in this loop's order.
        for (COLUMN_NAMES column : {COL_RBW, COL_DUPLICATE, COL_TOWER, COL_TABLE, COL_POLARITY})
            Settings().InsertColumnNameAt(99, column);
        // Attaching the session again makes the view take up the changed column settings; the
        // tests always do this after InsertColumnNameAt.
        m_pView->AttachTest(m_pSession.get());
    }

    CSignal* Add(double hz, float peakDbm)
    {
        // Returns the pointer that the list's Insert hands back, which the tests then treat as the
        // stored signal.
        return List().Insert(new CSignal(hz, peakDbm), nullptr);
    }
    CGridModel& Grid() { return m_pView->Grid(); }

    // Turns the settings' 0-based column index into the grid's 1-based column. If the column is
    // not shown, the check fails without stopping the test and the result is 0, because the index
    // stays -1. For example, settings index 0 gives column 1.
    unsigned long Col(COLUMN_NAMES column)
    {
        int index = -1;
        EXPECT_TRUE(Settings().bGetColumnNameIndex(column, index));
        return static_cast<unsigned long>(index + 1);
    }

    // How the user leaves a cell's editor: Return, Tab, or a click on
    // another row's cell.
    enum class Leave
    {
        Return,
        Tab,
        Click
    };

    // Types the text into the cell's editor (or picks it in a drop-down)
    // and ends the edit as the user does (with Enter unless told).
    void Type(unsigned long nRow, COLUMN_NAMES column, const QString& text,
              Leave leave = Leave::Return)
    {
        // Grid rows and columns count from 1, while Qt model indexes count from 0, so both are
        // lowered by one.
        const QModelIndex at =
            Grid().index(static_cast<int>(nRow - 1), static_cast<int>(Col(column) - 1));
        m_pView->setCurrentIndex(at);
        m_pView->edit(at);
        // This ASSERT leaves only this void helper, not the test, so the caller still runs its
        // checks after a failed edit.
        QWidget* editor = m_pView->pGetEditor();
        ASSERT_NE(editor, nullptr);
        // findText returns -1 when no item matches, and that leaves the combo with no current
        // item.
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentIndex(box->findText(text));
        else
            qobject_cast<QLineEdit*>(editor)->setText(text);
        if (leave == Leave::Click)
        {
            // The click takes the focus from the editor before it presses
            // the other row's cell.
            const QModelIndex other = Grid().index(static_cast<int>(nRow), 0);
            const QPoint point = m_pView->visualRect(other).center();
            // Moving the focus to the grid first makes the editor lose focus before the press
            // arrives, as it does on a real click.
            m_pView->setFocus(Qt::MouseFocusReason);
            QMouseEvent press(QEvent::MouseButtonPress, point,
                              m_pView->viewport()->mapToGlobal(point), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(m_pView->viewport(), &press);
            // The release carries NoButton as its buttons because no button is held once it is
            // released.
            QMouseEvent release(QEvent::MouseButtonRelease, point,
                                m_pView->viewport()->mapToGlobal(point), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(m_pView->viewport(), &release);
        }
        else
            Key(editor, QEvent::KeyPress, leave == Leave::Tab ? Qt::Key_Tab : Qt::Key_Return);
        // The delegate commits and closes the editor from the event loop.
        QApplication::processEvents();
    }

    // sendEvent delivers the event at once, so the event has been handled when this returns.
    static void Key(QWidget* target, QEvent::Type type, int key,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(target, &event);
    }

    // A key pressed and released on the grid.
    void Stroke(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Key(m_pView.get(), QEvent::KeyPress, key, modifiers);
        Key(m_pView.get(), QEvent::KeyRelease, key, modifiers);
    }

    void SelectRows(std::initializer_list<unsigned long> rows)
    {
        // Clearing first makes the selection exactly the listed rows. The Rows flag widens each
        // column-0 index to the whole row.
        m_pView->clearSelection();
        for (unsigned long row : rows)
            m_pView->selectionModel()->select(Grid().index(static_cast<int>(row - 1), 0),
                                              QItemSelectionModel::Select |
                                                  QItemSelectionModel::Rows);
    }

    CSignal* RowSignal(unsigned long nRow)
    {
        // GetItemDataPtr takes the 1-based row and returns the signal behind it.
        return static_cast<CSignal*>(Grid().GetItemDataPtr(nRow));
    }

    MainWindow m_main;
    // Kept in insertion order.
    std::vector<CSignal*> m_signals;
};

// Each case types text into row 1, leaves with Return, and checks the field, the message ids that
// were shown and, when given, the cell text. An empty id list means the value was taken silently.
// Frequency is typed in MHz: "123.5" gives 123.5e6 Hz, while "-5" is refused and 100 MHz stays,
// shown as "100.000". Peak "50" is taken as dBuV and stored as its dBm conversion. Tower takes
// 65535, but 65536 is refused with an id different from the one for -1.
TEST_F(SignalListEditTest, AnEditWritesTheColumnsFieldAndRefusesWhatCannotBeStored)
{
    using Field = std::function<double(const CSignal&)>;
    const Field freq = [](const CSignal& s) { return s.dGetFreq(); };
    const Field tower = [](const CSignal& s) { return s.nGetTower(); };
    const Field table = [](const CSignal& s) { return s.nGetTable(); };
    const struct
    {
        COLUMN_NAMES column;
        const char* text;
        Field field;
        double expected;
        std::vector<unsigned int> messages;
        const char* shown; // the cell afterwards; null: not checked
    } cases[] = {
        {COL_FREQUENCY, "-5", freq, 100e6, {814}, "100.000"},
        {COL_FREQUENCY, "0", freq, 0.0, {}, "0.000"},
        {COL_FREQUENCY, "123.5", freq, 123.5e6, {}, "123.500"},
        {COL_RBW, "9.5", [](const CSignal& s) { return s.fGetRBW(); }, 9000.0, {}, nullptr},
        {COL_PEAK,
         "50",
         [](const CSignal& s) { return s.fGetPeakAmp(); },
         UnitsConvertAmp(50.0f, AMP_DBUV, AMP_DBM),
         {},
         nullptr},
        {COL_TOWER, "-1", tower, 0, {814}, "0"},
        {COL_TOWER, "65536", tower, 0, {4960}, "0"},
        {COL_TOWER, "65535", tower, 65535, {}, nullptr},
        {COL_TABLE, "-1", table, 0, {814}, "0"},
        {COL_TABLE, "270", table, 270, {}, nullptr},
        {COL_POLARITY,
         "Vert",
         [](const CSignal& s) { return s.eGetPolarity(); },
         POLARITY_VERT,
         {},
         nullptr},
    };
    // The first pass also tears down the view that the test's own SetUp built. ResetMessages sits
    // between TearDown and SetUp, so GetIds holds only this case's messages.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " in column " + std::to_string(c.column));
        TearDown();
        ui_test::ResetMessages();
        SetUp();
        ShowEditColumns();
        Type(1, c.column, QString::fromUtf8(c.text));
        CSignal* signal = RowSignal(1);
        ASSERT_NE(signal, nullptr);
        // The tolerance of 1e-3 absorbs the rounding of float fields such as RBW and peak once
        // they are compared as doubles.
        EXPECT_NEAR(c.field(*signal), c.expected, 1e-3);
        EXPECT_EQ(ui_test::Messages().GetIds(), c.messages);
        if (c.shown)
        {
            EXPECT_EQ(Grid().GetShownText(1, Col(c.column)), QString::fromUtf8(c.shown));
        }
    }
}

// A cell keeps only a finite number that the list can store and show in
// every unit: what is none, beyond a float, or what its conversion would
// make infinite (or too large to show in a linear unit) is refused with the
// column's message, left by Return, Tab or a click elsewhere alike. The
// editor closes, the signal keeps its value, the cell shows it again, and
// no cell shows "inf" or "nan".
TEST_F(SignalListEditTest, AValueThatIsNoFiniteNumberInItsColumnsRangeIsNeverStored)
{
    using Field = std::function<double(const CSignal&)>;
    const Field peak = [](const CSignal& s) { return s.fGetPeakAmp(); };
    const Field qp = [](const CSignal& s) { return s.fGetQPAmp(); };
    const Field avg = [](const CSignal& s) { return s.fGetAvgAmp(); };
    const Field uncert = [](const CSignal& s) { return s.fGetFreqUncertainty(); };
    const Field freq = [](const CSignal& s) { return s.dGetFreq(); };
    const struct
    {
        COLUMN_NAMES column;
        const char* text;
        Field field;
        const char* message;
        Leave leave = Leave::Return;
    } cases[] = {
        {COL_PEAK, "1e308", peak, "Peak must be a number"},
        {COL_PEAK, "-1e308", peak, "Peak must be a number", Leave::Tab},
        {COL_QP, "1e39", qp, "QP must be a number"},
        {COL_QP, "inf", qp, "QP must be a number", Leave::Click},
        {COL_AVG, "nan", avg, "Avg must be a number", Leave::Click},
        {COL_AVG, "1e308", avg, "Avg must be a number", Leave::Click},
        {COL_FREQUENCY, "1e308", freq, "Frequency must be a number"},
        // Finite in dBuV and dBm, but no float in pW.
        {COL_PEAK, "1e30", peak, "Peak must be a number"},
        // Finite in MHz, no float of Hz.
        {COL_FREQ_UNCERT, "1e35", uncert, "Freq Uncert must be a number"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " in column " + std::to_string(c.column) + " left by " +
                     std::to_string(static_cast<int>(c.leave)));
        TearDown();
        ui_test::ResetMessages();
        SetUp();
        // Adds QP, Avg and Freq Uncert to the defaults, so every column in the case table is
        // shown.
        for (COLUMN_NAMES column : {COL_QP, COL_AVG, COL_FREQ_UNCERT})
            Settings().InsertColumnNameAt(99, column);
        m_pView->AttachTest(m_pSession.get());
        CSignal* signal = RowSignal(1);
        ASSERT_NE(signal, nullptr);
        // Read before the edit; exact equality afterwards shows the refused text did not touch the
        // field at all.
        const double before = c.field(*signal);
        const QString shownBefore = Grid().GetShownText(1, Col(c.column));
        Type(1, c.column, QString::fromUtf8(c.text), c.leave);
        EXPECT_EQ(c.field(*signal), before);
        EXPECT_EQ(m_pView->pGetEditor(), nullptr);
        EXPECT_EQ(Grid().GetShownText(1, Col(c.column)), shownBefore);
        // The ASSERT stops the case before front() could be called on an empty text list.
        ASSERT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{4819});
        EXPECT_EQ(ui_test::Messages().GetTexts().front(), c.message);
        // Scans every column of row 1, not just the edited one, because a refused value must not
        // turn up as infinite or NaN in a derived cell.
        for (unsigned long col = 1; col <= Grid().GetColCount(); ++col)
        {
            const QString shown = Grid().GetShownText(1, col);
            EXPECT_FALSE(shown.contains(QStringLiteral("inf"), Qt::CaseInsensitive) ||
                         shown.contains(QStringLiteral("nan"), Qt::CaseInsensitive))
                << shown.toStdString();
        }
    }
}

TEST_F(SignalListEditTest, ChoosingAutoAlwaysHasTheTestMarkTheSignalAgain)
{
    ShowEditColumns();
    CSignal* signal = RowSignal(1);
    // Automatic, yet marked as a duplicate that it is not: Auto recomputes.
    signal->SetDuplicate(SIGSTATUS_YES);
    m_pView->ShowSignal(1, signal);
    Type(1, COL_DUPLICATE, "Auto");
    EXPECT_EQ(signal->eGetDuplicate(), SIGSTATUS_NO);
    EXPECT_EQ(Grid().GetValue(1, Col(COL_DUPLICATE)), "No");

    // A user choice sets the user-updated flag; choosing Auto afterwards has to clear that flag as
    // well as recompute the status.
    Type(1, COL_DUPLICATE, "User set YES");
    EXPECT_EQ(signal->eGetDuplicate(), SIGSTATUS_USER_SET_YES);
    EXPECT_TRUE(signal->bUserUpdatedDuplicate());
    Type(1, COL_DUPLICATE, "Auto");
    EXPECT_FALSE(signal->bUserUpdatedDuplicate());
    EXPECT_EQ(signal->eGetDuplicate(), SIGSTATUS_NO);
}

TEST_F(SignalListEditTest, DeleteMovesTheSelectedSignalsIntoOneUndoRecordAndEmptiesTheCopyBuffer)
{
    // Putting a signal in the copy buffer first lets the test see that Delete empties it, and does
    // not just leave it empty.
    m_app.m_copyBuffer.push_back(m_signals[0]);
    SelectRows({1, 2, 3});
    Stroke(Qt::Key_Delete);
    EXPECT_EQ(Grid().GetRowCount(), 0u);
    EXPECT_EQ(m_pSession->pGetSignalList()->size(), 0u);
    // All three deletions share a single undo record, named "Undo Signals".
    EXPECT_EQ(m_pSession->pGetUndoMgr()->sGetNextUndoItemName(), "Undo Signals");
    EXPECT_TRUE(m_app.m_copyBuffer.empty());
    EXPECT_TRUE(m_pView->GetShownSignals().empty());
}

TEST_F(SignalListEditTest, CtrlCCopiesTheTwoHeaderLinesAndTheSelectedSignals)
{
    SelectRows({1, 3});
    Stroke(Qt::Key_C, Qt::ControlModifier);
    CEMCString text;
    ASSERT_TRUE(text.GetClipboardData());
    const CString amp = LexLoadString(AMP_DBUV);
    // The header is two lines: the column titles, each followed by a tab, then the units line with
    // the frequency unit and the dBuV unit under the three amplitude columns, and nothing under
    // Trace Name and Comment.
    const CString header = "Frequency \tPeak \tQP \tAvg \tTrace Name\tComment\t\r\n" +
                           LexLoadString(FREQ_MHZ) + "\t" + amp + "\t" + amp + "\t" + amp +
                           "\t\t\t\r\n";
    EXPECT_EQ(text.Left(header.GetLength()), header) << text.c_str();
    // Then the grid's text of the two rows.
    EXPECT_EQ(text.Mid(header.GetLength()).Left(7), "100.000");
    // The copy buffer receives the selected signals in row order, rows 1 and 3.
    const std::list<CSignal*> expected{RowSignal(1), RowSignal(3)};
    EXPECT_EQ(m_app.m_copyBuffer, expected);
}

TEST_F(SignalListEditTest, WhileATestRunsTheKeysDoOnlyTheGridDefault)
{
    m_main.m_nRunState = 1;
    // The clipboard is seeded with text that lacks "Frequency", so any copy made by Ctrl+C would
    // show up at the last check.
    CEMCString("before").SetClipboardData();
    SelectRows({1, 2});
    for (const auto& [key, modifiers] :
         std::vector<std::pair<int, Qt::KeyboardModifiers>>{{Qt::Key_Delete, Qt::NoModifier},
                                                            {Qt::Key_Insert, Qt::NoModifier},
                                                            {Qt::Key_C, Qt::ControlModifier}})
        Stroke(key, modifiers);
    // The row count shows that neither Delete nor Insert acted while the test was running.
    EXPECT_EQ(Grid().GetRowCount(), 3u);
    EXPECT_EQ(m_pSession->pGetSignalList()->size(), 3u);
    EXPECT_TRUE(m_app.m_copyBuffer.empty());
    CEMCString text;
    text.GetClipboardData();
    EXPECT_EQ(text.Find("Frequency"), -1);
}

// Tab in the last cell of the last row, on the grid or in the cell's
// editor, leaves that cell current: the next keys never go into the first
// row.
TEST_F(SignalListEditTest, TabInTheLastCellStaysThere)
{
    Settings().InsertColumnNameAt(99, COL_TOWER);
    m_pView->AttachTest(m_pSession.get());
    const unsigned long last = Grid().GetRowCount();
    const unsigned long cols = Grid().GetColCount();
    // Tower, appended last, has to be the last grid column for this test to mean the last cell.
    ASSERT_EQ(Col(COL_TOWER), cols);
    m_pView->SetCurrentCell(last, cols);
    Stroke(Qt::Key_Tab);
    EXPECT_EQ(m_pView->GetCurrentRow(), last);
    EXPECT_EQ(m_pView->GetCurrentCol(), cols);

    Type(last, COL_TOWER, QStringLiteral("7"), Leave::Tab);
    EXPECT_EQ(m_pView->pGetEditor(), nullptr);
    EXPECT_EQ(m_pView->GetCurrentRow(), last);
    EXPECT_EQ(m_pView->GetCurrentCol(), cols);
    EXPECT_EQ(RowSignal(last)->nGetTower(), 7);
    // Row 1 keeps its tower value, showing that the Tab did not wrap the edit into the first row.
    EXPECT_NE(RowSignal(1)->nGetTower(), 7);
}

TEST_F(SignalListEditTest, InsertPutsASignalOf0HzInTheListAndItsRowBelowTheSelectedRow)
{
    // With row 2 (200 MHz) selected, the new 0 Hz signal lands in row 3, below the selection, and
    // not at the top where frequency order would put it.
    SelectRows({2});
    Stroke(Qt::Key_Insert);
    ASSERT_EQ(m_pSession->pGetSignalList()->size(), 4u);
    ASSERT_EQ(Grid().GetRowCount(), 4u);
    ASSERT_NE(RowSignal(3), nullptr);
    EXPECT_EQ(RowSignal(3)->dGetFreq(), 0.0);
    // Grid column 1 is Frequency, which the new signal shows as "0.000".
    EXPECT_EQ(Grid().GetShownText(3, 1), "0.000");
}

TEST_F(SignalListEditTest, OnlyOneColumnOrWholeRowsCanBeSelected)
{
    // left and right are 0-based Qt columns, selected over rows 0 and 1, and -1 stands for the
    // last column. Two columns such as 1..2 are refused even with the Columns flag. A single
    // column such as 2..2 is taken, and a range from 0 to the last column counts as whole rows and
    // is taken too.
    const struct
    {
        int left, right;
        QItemSelectionModel::SelectionFlags flags;
        bool bTaken;
    } cases[] = {
        {1, 1, QItemSelectionModel::ClearAndSelect, true},
        {1, 2, QItemSelectionModel::ClearAndSelect, false},
        {1, 2, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns, false},
        {2, 2, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns, true},
        {0, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows, true},
        {0, -1, QItemSelectionModel::ClearAndSelect, true}, // every column: whole rows
    };
    const int last = Grid().columnCount() - 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.left) + ".." + std::to_string(c.right));
        m_pView->clearSelection();
        m_pView->selectionModel()->select(
            QItemSelection(Grid().index(0, c.left), Grid().index(1, c.right < 0 ? last : c.right)),
            c.flags);
        EXPECT_EQ(m_pView->selectionModel()->hasSelection(), c.bTaken);
    }
    // Called with two different columns, OnSelDragColsStart returns false; called with the same
    // column twice, it returns true.
    EXPECT_FALSE(CSignalListView::OnSelDragColsStart(2, 3));
    EXPECT_TRUE(CSignalListView::OnSelDragColsStart(2, 2));
}

TEST_F(SignalListEditTest, DraggingAColumnMovesItInTheGridAndInTheColumnOrder)
{
    const QString frequency = Grid().GetHeader(1);
    const QString firstValue = Grid().GetValue(1, 1);
    // Qt's own move of the header section, as a drag of Frequency past QP.
    m_pView->horizontalHeader()->moveSection(0, 2);
    const std::vector<COLUMN_NAMES> expected{COL_PEAK, COL_QP, COL_FREQUENCY, COL_AVG};
    EXPECT_EQ(std::vector<COLUMN_NAMES>(Settings().GetColumnNames().begin(),
                                        Settings().GetColumnNames().begin() + 4),
              expected);
    EXPECT_EQ(Grid().GetHeader(3), frequency);
    EXPECT_EQ(Grid().GetValue(1, 3), firstValue);
    // Each logical index equals its visual position, so the grid has been rebuilt in the new order
    // rather than left to Qt's header mapping.
    for (int section = 0; section < m_pView->horizontalHeader()->count(); ++section)
        EXPECT_EQ(m_pView->horizontalHeader()->logicalIndex(section), section);
}

TEST_F(SignalListEditTest, ADoubleClickOnARowOpensTheListSettingsOnlyWhenIdle)
{
    for (int runState : {0, 1})
    {
        SCOPED_TRACE(runState);
        m_main.m_nRunState = runState;
        bool bOpened = false;
        // The zero-delay timer fires inside the dialog's modal event loop and rejects the dialog.
        // When no dialog opens, it fires during processEvents, finds no modal widget, and leaves
        // bOpened false.
        QTimer::singleShot(0,
                           [&bOpened]
                           {
                               if (auto* sheet = dynamic_cast<CListSettingsDlg*>(
                                       QApplication::activeModalWidget()))
                               {
                                   bOpened = true;
                                   sheet->reject();
                               }
                           });
        // Qt index (1, 1) is grid row 2, column 2.
        const QRect cell = m_pView->visualRect(Grid().index(1, 1));
        QMouseEvent click(QEvent::MouseButtonDblClick, cell.center(),
                          m_pView->viewport()->mapToGlobal(cell.center()), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_pView->viewport(), &click);
        QApplication::processEvents();
        EXPECT_EQ(bOpened, runState == 0);
    }
}

TEST_F(SignalListEditTest, TheMainWindowDecidesTheCommandStatesOnceRowsAreThere)
{
    // The fields are the run state, whether row 1 is selected, whether the list is emptied, and
    // the expected states. For example, paused with a selection enables Ambient and Print but not
    // Remeasure; idle with no selection disables Ambient only; an empty list disables all of them.
    const struct
    {
        int runState;
        bool bSelect;
        bool bEmpty;
        bool bAmbient, bRemeasure, bPrint;
    } cases[] = {
        {0, true, false, true, true, true},    {1, true, false, false, false, false},
        {2, true, false, true, false, true},   {0, false, false, false, true, true},
        {0, false, true, false, false, false},
    };
    // All cases share one view, so the emptying case has to come last, since RemoveAllSignals is
    // never undone.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.runState) + (c.bSelect ? " selected" : "") +
                     (c.bEmpty ? " empty" : ""));
        m_main.m_nRunState = c.runState;
        if (c.bEmpty)
            m_pView->RemoveAllSignals();
        c.bSelect ? SelectRows({1}) : m_pView->clearSelection();
        for (const auto& [id, bEnabled] :
             {std::pair{CSignalListView::ID_SAVE_TO_AMBIENT, c.bAmbient},
              std::pair{CSignalListView::ID_REMOVE_FROM_AMBIENT, c.bAmbient},
              std::pair{CSignalListView::ID_LIST_REMEASURE, c.bRemeasure},
              std::pair{CSignalListView::ID_PRINT_LIST, c.bPrint}})
        {
            CCmdUI cmd;
            cmd.nID = id;
            // A true result means the view handles this command id.
            ASSERT_TRUE(m_pView->bOnUpdateCommand(cmd));
            EXPECT_EQ(cmd.bEnabled, bEnabled) << id;
        }
    }
}

TEST_F(SignalListEditTest, ARightClickShowsMenu172WithTheStatesOfTheCommands)
{
    m_main.m_nRunState = 1;
    SelectRows({1});
    std::map<UINT, bool> shown;
    // The timer fires inside the popup menu's event loop. It reads each non-separator action's
    // command id from its data along with its enabled state, then closes the menu.
    QTimer::singleShot(0,
                       [&shown]
                       {
                           auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                           if (!menu)
                               return;
                           for (QAction* action : menu->actions())
                               if (!action->isSeparator())
                                   shown[action->data().toUInt()] = action->isEnabled();
                           menu->close();
                       });
    const QPoint at = m_pView->visualRect(Grid().index(0, 0)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, m_pView->viewport()->mapToGlobal(at));
    QApplication::sendEvent(m_pView->viewport(), &click);
    // While the test is running, Remeasure, both Ambient commands and Print are disabled, and the
    // other three entries stay enabled.
    const std::map<UINT, bool> expected{{CSignalListView::ID_LIST_REMEASURE, false},
                                        {CSignalListView::ID_SAVE_TO_AMBIENT, false},
                                        {CSignalListView::ID_REMOVE_FROM_AMBIENT, false},
                                        {32783, true},
                                        {32785, true},
                                        {CSignalListView::ID_PRINT_LIST, false},
                                        {32802, true}};
    EXPECT_EQ(shown, expected);
    // Closing the menu without choosing an entry sends no command to the main window.
    EXPECT_TRUE(m_main.m_commands.empty());
}

TEST_F(SignalListEditTest, TheAmbientCommandsMarkTheRowsAndRemeasureAsksTheMainWindow)
{
    // The Ambient commands act only on the selected rows: row 2 stays untouched and, after the
    // second command, row 1 keeps its mark.
    SelectRows({1, 3});
    ASSERT_TRUE(m_pView->bOnCommand(CSignalListView::ID_SAVE_TO_AMBIENT));
    EXPECT_TRUE(RowSignal(1)->bGetAmbient());
    EXPECT_FALSE(RowSignal(2)->bGetAmbient());
    EXPECT_TRUE(RowSignal(3)->bGetAmbient());

    SelectRows({3});
    ASSERT_TRUE(m_pView->bOnCommand(CSignalListView::ID_REMOVE_FROM_AMBIENT));
    EXPECT_TRUE(RowSignal(1)->bGetAmbient());
    EXPECT_FALSE(RowSignal(3)->bGetAmbient());

    // Remeasure does not act in the view; it sends ID_TEST_MEASURE to the main window, where the
    // stub records it.
    ASSERT_TRUE(m_pView->bOnCommand(CSignalListView::ID_LIST_REMEASURE));
    EXPECT_EQ(m_main.m_commands, std::vector<WPARAM>{CSignalListView::ID_TEST_MEASURE});
}
} // namespace
