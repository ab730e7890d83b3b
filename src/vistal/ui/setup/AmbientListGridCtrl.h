#pragma once
// CAmbientListGridCtrl: the grid in which the user edits the signals of an
// ambient list, one row a signal: frequency (column 1), frequency
// uncertainty (column 2) and peak amplitude (column 3), shown in the
// application's frequency and amplitude units under two-line headers. Each
// row carries the signal it shows as its item data; a row the user added
// carries none until it is stored.
//
// The grid is a view of the list it shows (the list's 35002, 35007 and 35010
// reach it) and collects the user's edits until ExchangeSignals stores them
// by difference: one Delete of the removed rows' signals, one Modify of the
// changed ones and one Insert of the new rows, each with the grid as sender.
// Tab walks the cells row by row and stops at the last cell; Enter in the
// peak column adds the next row, as Insert does, its first cell current.
// Its own undo (Ctrl+Z) brings back removed rows: up to ten records of the
// signals removed by one Delete key. Pending removals and undo records only
// name signals the list still owns: a store empties both, and a 35010 from
// another view drops the signals it names from both, so nothing is deleted
// twice; a record dropped beyond ten frees nothing.
//
// Data: the shown list (not owned), the pending removals, the undo records
// (newest at the back) and the sort state. The list's signals are read under
// the list's lock, shared, which is never held across a call into the list.
// User-interface thread only.

#include "platform/MessageTarget.h"
#include "platform/String.h"
#include "vistal/ui/common/GridView.h"

#include <deque>
#include <vector>

class CSignal;
class CSignalList;

class CAmbientListGridCtrl : public CGridView, public CMessageTarget
{
public:
    static constexpr int NUMERIC_CONTROL = 2;
    // The undo kind of a removal record ("Undo Signals").
    static constexpr long UNDO_SIGNALS = 1241;
    static constexpr std::size_t UNDO_CAPACITY = 10;
    static constexpr unsigned long FREQ_COL = 1;
    static constexpr unsigned long UNCERT_COL = 2;
    static constexpr unsigned long PEAK_COL = 3;

    explicit CAmbientListGridCtrl(QWidget* pParent = nullptr);
    ~CAmbientListGridCtrl() override;

    // Attaches the grid to the list when it is another one, then loads the
    // list's ambient signals (bStore false) or stores the rows into it. A
    // store that fails is reported (4917), answers false with the number and
    // text, and keeps the rows and the pending removals.
    bool ExchangeSignals(CSignalList* pList, bool bStore, int* pErrorNumber = nullptr,
                         CString* pErrorText = nullptr);
    CSignalList* pGetList() const { return m_pList; }

    // Headers and column styles in the application units, then a reload.
    void OnFreqUnitsChanged();
    void OnAmpUnitsChanged();
    void SetHeaders();
    // Writes the signal's values (read under the list's lock) into the row;
    // a missing value leaves its cell as it was.
    void ShowSignalInRow(unsigned long nRow, const CSignal* pSignal);

    // The key commands, also for callers.
    void InsertBlankRow();
    void DeleteSelectedSignals();
    void Copy();
    void Paste();
    void Undo();
    // The header double click on a column.
    void SortByColumn(unsigned long nCol);

    const std::vector<CSignal*>& GetPendingRemovals() const { return m_pending; }
    std::size_t nGetUndoRecords() const { return m_undo.size(); }
    int nGetSortState() const { return m_nSortState; }
    // The data row carrying the signal; 0 when none.
    unsigned long GetRowForSignal(const CSignal* pSignal) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Enter in the peak column inserts a blank row below, its first cell
    // current.
    bool OnEnterKey() override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void Attach(CSignalList* pList);
    void Load();
    bool Store();
    // Makes the cell current and tells that its value is no number the
    // list can keep.
    void RefuseCell(unsigned long nRow, unsigned long nCol);
    void AppendSignalRow(CSignal* pSignal);
    void RemoveSignals(const std::vector<CSignal*>& signals);

    CSignalList* m_pList = nullptr;
    std::vector<CSignal*> m_pending;
    std::deque<std::vector<CSignal*>> m_undo;
    int m_nSortState = 1;
};
