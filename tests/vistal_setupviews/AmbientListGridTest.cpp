// The ambient list grid and view over a signal list: what a load shows, the
// list's messages, removal with undo, the store by difference as seen by
// another view of the list, copy and paste, unit changes, and a signal
// deleted elsewhere while the grid still names it.

#include "vistal/ui/setup/AmbientListGridCtrl.h"
#include "vistal/ui/setup/AmbientListView.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/Messages.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingTarget.h"
#include "units/Units.h"
#include "widgery/EMCString.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>

#include <memory>
#include <vector>

namespace
{
using Signals = std::vector<CSignal*>;

CSignal* MakeSignal(double mhz, float dbm, bool ambient, float uncertHz = 1000.0f)
{
    auto* signal = new CSignal(mhz * 1e6, dbm);
    signal->SetFreqUncertainty(uncertHz);
    signal->SetAmbient(ambient);
    return signal;
}

class AmbientGridTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override
    {
        m_app.m_options.m_eFreqUnit = FREQ_MHZ;
        m_app.m_options.m_eAmpUnit = AMP_DBUV;
        m_list.Insert(
            {MakeSignal(30, -50, true), MakeSignal(10, -60, true), MakeSignal(20, -40, false)},
            nullptr);
        m_list.AddView(&m_other);
        m_grid.resize(400, 300);
        ASSERT_TRUE(m_grid.ExchangeSignals(&m_list, false));
    }
    void TearDown() override { m_list.RemoveView(&m_other); }

    std::vector<double> Column(unsigned long col = CAmbientListGridCtrl::FREQ_COL) const
    {
        std::vector<double> values;
        for (unsigned long row = 1; row <= m_grid.Grid().GetRowCount(); ++row)
            values.push_back(m_grid.Grid().dGetNumber(row, col));
        return values;
    }
    CSignal* RowSignal(unsigned long row) const
    {
        return static_cast<CSignal*>(m_grid.Grid().GetItemDataPtr(row));
    }
    void DeleteRows(std::vector<unsigned long> rows)
    {
        m_grid.clearSelection();
        for (unsigned long row : rows)
            m_grid.selectionModel()->select(m_grid.model()->index(static_cast<int>(row) - 1, 0),
                                            QItemSelectionModel::Select |
                                                QItemSelectionModel::Rows);
        m_grid.DeleteSelectedSignals();
    }
    // What the other view was told about the signals.
    std::vector<UINT> SignalMessages() const
    {
        std::vector<UINT> messages = m_other.GetMessages();
        std::erase(messages, WM_TREENODE_MODIFIED);
        return messages;
    }
    std::vector<double> ListFreqs()
    {
        std::vector<CSignal*> signals;
        m_list.GetSignalList(nullptr, signals);
        std::vector<double> freqs;
        for (const CSignal* signal : signals)
            freqs.push_back(signal->dGetFreq() / 1e6);
        return freqs;
    }

    CFakeApplication m_app;
    CSignalList m_list;
    CRecordingTarget m_other;
    CAmbientListGridCtrl m_grid;
};

TEST_F(AmbientGridTest, LoadShowsAmbientsAndTheListsMessagesReachTheGrid)
{
    EXPECT_EQ(Column(), (std::vector<double>{10, 30}));
    // The peak in dBuV, the uncertainty in MHz.
    EXPECT_NEAR(m_grid.Grid().dGetNumber(1, 3), UnitsConvertAmp(-60, AMP_DBM, AMP_DBUV), 1e-4);
    EXPECT_DOUBLE_EQ(m_grid.Grid().dGetNumber(1, 2), 0.001);
    EXPECT_EQ(m_grid.Grid().GetHeader(1).toStdString(), "Frequency \rMHz");
    EXPECT_EQ(m_grid.Grid().GetHeader(3).toStdString(), "Peak \rdBuV");

    // An announced signal shows whatever its mark; an update shows the new
    // values in place or adds an ambient one; a removal drops the row.
    CSignal* announced = MakeSignal(50, -70, false);
    m_list.Insert(Signals{announced}, nullptr);
    EXPECT_EQ(Column(), (std::vector<double>{10, 30, 50}));
    CSignal* tenMHz = RowSignal(1);
    CSignal newValue(12e6, -60);
    m_list.Modify({tenMHz}, {&newValue}, nullptr);
    EXPECT_EQ(Column(), (std::vector<double>{12, 30, 50}));
    m_list.Delete({announced}, nullptr);
    EXPECT_EQ(Column(), (std::vector<double>{12, 30}));
}

TEST_F(AmbientGridTest, UndoBeforeAStoreRestoresSortedAfterItNothing)
{
    m_grid.SortByColumn(1); // descending
    EXPECT_EQ(Column(), (std::vector<double>{30, 10}));
    m_grid.SortByColumn(1);
    EXPECT_EQ(Column(), (std::vector<double>{10, 30}));

    DeleteRows({1});
    m_grid.InsertBlankRow();
    EXPECT_EQ(m_grid.GetPendingRemovals().size(), 1u);
    m_grid.Undo();
    EXPECT_EQ(Column(), (std::vector<double>{0, 10, 30}));
    EXPECT_TRUE(m_grid.GetPendingRemovals().empty());

    // A store makes the removal final: nothing to undo.
    DeleteRows({2});
    ASSERT_TRUE(m_grid.ExchangeSignals(&m_list, true));
    EXPECT_EQ(m_grid.nGetUndoRecords(), 0u);
    m_grid.Undo();
    EXPECT_EQ(Column(), (std::vector<double>{0, 30}));
    // The empty row became an ambient signal at 0 Hz.
    EXPECT_EQ(ListFreqs(), (std::vector<double>{0, 20, 30}));
}

TEST_F(AmbientGridTest, StoreSendsOneDeleteModifyAndInsertToTheOtherViewsOnly)
{
    DeleteRows({2});                        // 30 MHz removed
    m_grid.Grid().SetNumber(1, 3, 50.0, 7); // 10 MHz changed
    m_grid.InsertBlankRow();                // added below it
    m_grid.Grid().SetNumber(2, 1, 40.0, 13);
    m_grid.Grid().SetNumber(2, 3, 30.0, 7);
    const unsigned long rowsBefore = m_grid.Grid().GetRowCount();

    ASSERT_TRUE(m_grid.ExchangeSignals(&m_list, true));
    EXPECT_EQ(SignalMessages(), (std::vector<UINT>{WM_REMOVE_SIGNALS, WM_REDISPLAY_SIGNALS,
                                                   WM_UPDATE_COL_SIGNALS, WM_INSERT_COL_SIGNALS}));
    EXPECT_EQ(m_grid.Grid().GetRowCount(), rowsBefore); // the grid was not told
    EXPECT_EQ(ListFreqs(), (std::vector<double>{10, 20, 40}));
    ASSERT_NE(RowSignal(2), nullptr);
    EXPECT_TRUE(RowSignal(2)->bGetAmbient());
    EXPECT_NEAR(RowSignal(1)->fGetPeakAmp(), UnitsConvertAmp(50, AMP_DBUV, AMP_DBM), 1e-4);

    // Nothing edited: a second store changes nothing.
    ASSERT_TRUE(m_grid.ExchangeSignals(&m_list, true));
    EXPECT_EQ(SignalMessages().size(), 4u);
}

// A value that its conversion would make no finite number (or a level no
// amplitude unit can show) is refused with its column's message, that cell
// made current, and the list keeps every signal as it was.
TEST_F(AmbientGridTest, StoreRefusesAValueThatIsNoFiniteNumberInItsUnit)
{
    const struct
    {
        unsigned long col;
        double value;
        const char* text;
    } cases[] = {{CAmbientListGridCtrl::FREQ_COL, 1e308, "Frequency must be a number"},
                 {CAmbientListGridCtrl::UNCERT_COL, 1e35, "Freq Uncert must be a number"},
                 {CAmbientListGridCtrl::PEAK_COL, 1e30, "Peak must be a number"},
                 {CAmbientListGridCtrl::PEAK_COL, -1e308, "Peak must be a number"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(m_grid.ExchangeSignals(&m_list, false));
        const float peakBefore = RowSignal(2)->fGetPeakAmp();
        const float uncertBefore = RowSignal(2)->fGetFreqUncertainty();
        m_grid.Grid().SetNumber(2, c.col, c.value, 13);
        ui_test::ResetMessages();
        EXPECT_FALSE(m_grid.ExchangeSignals(&m_list, true));
        EXPECT_EQ(ui_test::Messages().GetIds(), std::vector<unsigned int>{4819});
        ASSERT_FALSE(ui_test::Messages().GetTexts().empty());
        EXPECT_EQ(ui_test::Messages().GetTexts().front(), c.text);
        EXPECT_EQ(m_grid.currentIndex().row(), 1);
        EXPECT_EQ(m_grid.currentIndex().column(), static_cast<int>(c.col) - 1);
        EXPECT_EQ(ListFreqs(), (std::vector<double>{10, 20, 30}));
        EXPECT_EQ(RowSignal(2)->fGetPeakAmp(), peakBefore);
        EXPECT_EQ(RowSignal(2)->fGetFreqUncertainty(), uncertBefore);
        EXPECT_TRUE(SignalMessages().empty());
    }
}

TEST_F(AmbientGridTest, SignalDeletedElsewhereIsNotDeletedAgain)
{
    for (int i = 0; i < 11; ++i)
    {
        // Eleven removals: the oldest record is dropped, its signal stays
        // pending and the list's.
        m_list.Insert(Signals{MakeSignal(100 + i, -50, true)}, nullptr);
    }
    const unsigned long rows = m_grid.Grid().GetRowCount();
    for (unsigned long row = rows; row > 0; --row)
        DeleteRows({row});
    EXPECT_EQ(m_grid.nGetUndoRecords(), CAmbientListGridCtrl::UNDO_CAPACITY);
    EXPECT_EQ(m_grid.GetPendingRemovals().size(), rows);

    // Another view deletes two of the pending signals, the newest removal's
    // among them: the grid forgets them, so the undo brings back the one
    // before it.
    std::vector<CSignal*> elsewhere{m_grid.GetPendingRemovals().front(),
                                    m_grid.GetPendingRemovals().back()};
    m_list.Delete(elsewhere, &m_other);
    EXPECT_EQ(m_grid.GetPendingRemovals().size(), rows - 2);
    m_grid.Undo();
    ASSERT_TRUE(m_grid.ExchangeSignals(&m_list, true));
    EXPECT_EQ(Column(), (std::vector<double>{30}));
    EXPECT_EQ(ListFreqs(), (std::vector<double>{20, 30})); // with the non-ambient one
}

TEST_F(AmbientGridTest, CopyHeadsTheTextAndPasteAppendsTheBuffer)
{
    m_grid.clearSelection();
    m_grid.selectionModel()->select(m_grid.model()->index(0, 0), QItemSelectionModel::Select);
    m_grid.Copy();
    CEMCString clipboard;
    ASSERT_TRUE(clipboard.GetClipboardData());
    EXPECT_EQ(clipboard.str(),
              "Frequency \tFreq Uncert \tPeak \t\r\nMHz\tMHz\tdBuV\t\r\n10.000\r\n");

    std::unique_ptr<CSignal> copied(MakeSignal(77, -20, false));
    m_app.m_copyBuffer.push_back(copied.get());
    m_grid.Paste();
    m_grid.Paste();
    m_app.m_copyBuffer.clear();
    EXPECT_EQ(Column(), (std::vector<double>{10, 30, 77, 77}));
    EXPECT_EQ(RowSignal(3), nullptr);
}

TEST_F(AmbientGridTest, UnitChangeReloadsAndDropsEdits)
{
    DeleteRows({1});
    m_grid.InsertBlankRow();
    m_app.m_options.m_eFreqUnit = FREQ_KHZ;
    m_grid.OnFreqUnitsChanged();
    EXPECT_EQ(Column(), (std::vector<double>{10000, 30000}));
    EXPECT_TRUE(m_grid.GetPendingRemovals().empty());
    EXPECT_EQ(m_grid.Grid().GetHeader(2).toStdString(), "Freq Uncert \rKHz");
}

TEST_F(AmbientGridTest, ViewFollowsTheListItShows)
{
    CSignalList other;
    CAmbientListView view;
    other.SetName("B");
    view.DisplayObject(&m_list);
    view.DisplayObject(&other);
    m_list.Insert(Signals{MakeSignal(60, -50, true)}, nullptr);
    EXPECT_EQ(view.GetGrid().Grid().GetRowCount(), 0u);
    other.Insert(Signals{MakeSignal(60, -50, true)}, nullptr);
    EXPECT_EQ(view.GetGrid().Grid().GetRowCount(), 1u);
    view.GetGrid().Grid().SetNumber(1, 1, 61.0, 13);
    EXPECT_TRUE(view.bUpdateObject());
    EXPECT_EQ(other.size(), 1u);
}
} // namespace
