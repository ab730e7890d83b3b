/*
 * Sorts the list view by sending real mouse events to the Peak header of a view over three
 * signals. Their frequency order (Mid, Low, High) differs from their peak order (Low at -70, Mid
 * at -50, High at -30 dBm), so every change of sort shows up in the rows. Rows() places each
 * signal into the slot of its 1-based row, giving the signals in display order. A single click
 * must change nothing, while successive double clicks alternate the direction of the sort.
 */
#include "vistal/ui/signallist/SignalListView.h"

#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "support/ListSettings.h"
#include "testsupport/SignalListViewFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>

#include <vector>

namespace
{
// The default test with three signals shown by the list view.
class SignalListSortTest : public SignalListViewFixture
{
protected:
    void SetUp() override
    {
        SignalListViewFixture::SetUp();
        m_pMid = Add(100e6, -50.0f);
        m_pLow = Add(200e6, -70.0f);
        m_pHigh = Add(300e6, -30.0f);
        ShowView();
    }

    CSignal* Add(double hz, float peakDbm)
    {
        return List().Insert(new CSignal(hz, peakDbm), nullptr);
    }

    std::vector<CSignal*> Rows() const
    {
        // at() throws rather than writing outside the three slots when a row number is not 1 to 3.
        std::vector<CSignal*> rows(3);
        for (CSignal* signal : {m_pLow, m_pMid, m_pHigh})
            rows.at(m_pView->GetRowForSignal(signal) - 1) = signal;
        return rows;
    }

    // A mouse event of that type in the middle of the header of grid column
    // nCol; a click is a press and a release.
    void HeaderMouse(unsigned long nCol, QEvent::Type type)
    {
        QHeaderView* header = m_pView->horizontalHeader();
        const int section = static_cast<int>(nCol) - 1;
        // The point is the middle of the section: its viewport start plus half its width, at half
        // the header's height.
        const QPointF at(header->sectionViewportPosition(section) +
                             header->sectionSize(section) / 2,
                         header->height() / 2);
        QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &event);
    }

    CSignal* m_pLow = nullptr;
    CSignal* m_pMid = nullptr;
    CSignal* m_pHigh = nullptr;
};

TEST_F(SignalListSortTest, DoubleClicksOnAHeaderSortUpDownUpAndAClickSortsNothing)
{
    int index = -1;
    ASSERT_TRUE(Settings().bGetColumnNameIndex(COL_PEAK, index));
    const auto peakCol = static_cast<unsigned long>(index + 1);
    const std::vector<CSignal*> up{m_pLow, m_pMid, m_pHigh};
    const std::vector<CSignal*> down{m_pHigh, m_pMid, m_pLow};
    const std::vector<CSignal*> byFrequency{m_pMid, m_pLow, m_pHigh};
    ASSERT_EQ(Rows(), byFrequency);

    // A press and a release make a click, which leaves the frequency order and the sort column as
    // they were.
    HeaderMouse(peakCol, QEvent::MouseButtonPress);
    HeaderMouse(peakCol, QEvent::MouseButtonRelease);
    EXPECT_EQ(Rows(), byFrequency);
    EXPECT_EQ(Settings().m_nSortColumn, COL_FREQUENCY);

    const struct
    {
        std::vector<CSignal*> rows;
        COLSORTORDER order;
    } steps[] = {{up, COLSORT_ASCENDING}, {down, COLSORT_DESCENDING}, {up, COLSORT_ASCENDING}};
    for (const auto& step : steps)
    {
        HeaderMouse(peakCol, QEvent::MouseButtonDblClick);
        EXPECT_EQ(Rows(), step.rows);
        EXPECT_EQ(Settings().eGetSortOrder(COL_PEAK), step.order);
        EXPECT_EQ(Settings().m_nSortColumn, COL_PEAK);
    }
}

TEST_F(SignalListSortTest, ADoubleClickOnAnEmptyListChangesNoSetting)
{
    m_pView->RemoveAllSignals();
    const COLSORTORDER before = Settings().eGetSortOrder(COL_PEAK);
    // Grid column 2 is Peak in the default columns; with no rows, sorting on it changes neither
    // its order nor the sort column.
    m_pView->SortOnHeader(2);
    EXPECT_EQ(Settings().eGetSortOrder(COL_PEAK), before);
    EXPECT_EQ(Settings().m_nSortColumn, COL_FREQUENCY);
}
} // namespace
