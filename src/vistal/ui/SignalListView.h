#pragma once
// CSignalListView: the signal-list pane of the main window, the lower pane
// of the graph/list view. It shows the signals of one signal list (the
// open test's) as a grid: one row per shown signal, one column per entry of
// the list settings' column order, with the column's name and unit as a
// two-line header. Cells keep their value texts ("%.13g" for frequencies,
// "%.7g" for the other numbers, "." decimals) and show them with the
// column's or the cell's decimals in the user's locale.
//
// Data: the shown list (not owned; the view is one of its views while it
// shows it), the ignore-notifications flag, the shown signals (not owned;
// one entry per row added, in the order of adding, so that settings with
// "No Change" show exactly these again), the print scale and the
// own-printing switch. Every data row carries its signal as the row's item
// data. The view has no list settings of its own: it uses those of the
// current test's interactive list-settings process, and without one it
// shows nothing (applying settings then fails with message 4917).
//
// Locking: the signals are written by the test's worker. A row's fields are
// copied out of its signal under the list's lock (the test's data lock),
// held shared for the copy alone; the cells are computed from the copy with
// the lock released, so nothing holds it across a send or a call into the
// test that takes it itself.
//
// User-interface thread only.

#include "platform/MessageTarget.h"
#include "platform/RuntimeClass.h"
#include "support/ListSettings.h"
#include "vistal/ui/GridView.h"

#include <limits>
#include <vector>

class CSession;
class CSignal;
class CSignalList;

class CSignalListView : public CGridView, public CObject, public CMessageTarget
{
    DECLARE_DYNCREATE(CSignalListView)

public:
    // GetRowForSignal's answer when no row shows the signal.
    static constexpr unsigned long NO_ROW = std::numeric_limits<unsigned long>::max();
    // The cell control of the numeric columns.
    static constexpr int IDC_NUMERIC = 3;
    // "%1 - Failed to make the changes made to Signal List."
    static constexpr unsigned int IDS_APPLY_FAILED = 4917;

    explicit CSignalListView(QWidget* pParent = nullptr);
    ~CSignalListView() override;

    // Shows a test (null: none): its signal list, its list settings applied
    // with "No Change" cleared so that the list is asked for its signals
    // (the flag is set again afterwards). Closing passes null: the rows are
    // emptied and no list is shown. The test must be the application's
    // current test, whose list settings the view uses.
    void AttachTest(CSession* pSession);

    // Switches the shown list; rows are not touched.
    void Display(CSignalList* pList);
    CSignalList* pGetDisplayedList() const { return m_pSignalList; }

    // The settings object in use: re-applied; another: copied into the one
    // in use, then applied. A failure shows 4917; the graph markers are
    // redrawn afterwards either way.
    void SetSettings(const CListSettings* pSettings);
    void SetSettings(const CListSettings& settings);
    void GetSettings(CListSettings& settings);
    const CListSettings* pGetSettings();

    // Re-express the headers and cells in another unit; the same unit again
    // changes nothing.
    void SetFreqUnit(int nUnit);
    void SetAmpUnit(int nUnit);
    // Recomputes the limit columns of that limit line (exact name).
    void UpdateLimits(const CString& sLimitLine);
    void RemoveAllSignals();

    // Adds the signal's row below the one whole row selected, else last.
    void AddSignal(CSignal* pSignal);
    // Writes every cell and the colour of the row.
    void ShowSignal(unsigned long nRow, CSignal* pSignal);
    unsigned long GetRowForSignal(const CSignal* pSignal) const;
    void RemoveSignal(const CSignal* pSignal);
    const std::vector<CSignal*>& GetShownSignals() const { return m_ShownSignals; }

    // Builds every column and header cell; on a grid without columns only.
    void SetHeaders();
    void Update() { SetHeaders(); }
    // A column's width; on screen the last column fills the window.
    int GetColWidth(unsigned long nCol) const;

    // Clears the graph's markers and draws them again from the rows: the
    // amplitude markers of every row when "Amp Markers" is on, then one
    // marker for each selected row when "HighLight Markers" is on.
    void DoMarkers();

    // A double click on the header of grid column nCol (1 for the first):
    // with at least one data row, the column's sort order steps (none and
    // descending become ascending, ascending becomes descending), the column
    // becomes the sort column, and the rows are sorted on it. A single click
    // sorts nothing.
    void SortOnHeader(unsigned long nCol);

    // --- List notifications, graph markers and tuning ------------------------
    // (SignalListViewMessages.cpp, SignalListViewMarkers.cpp)
    // The signal list's notifications and questions (messages 35001 to
    // 35012, reached through WindowProc); each answers 0. Insert, remove and
    // update do nothing while notifications are ignored; the questions and
    // the redisplay always act. A vector or signal in lParam belongs to the
    // sender and is valid during the call only; a worker's send waits until
    // the handler has run here.
    virtual LRESULT OnInsertSignal(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnInsertColSignals(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnRemoveSignals(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnGetViewedSignals(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnGetSelectedSignals(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnGetSignalsFromRange(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnUpdateSignal(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnUpdateColSignals(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnRedisplaySignals(WPARAM wParam, LPARAM lParam);

    // The marker switches of the list settings; each redraws the markers.
    void SetHighlightMarkers(bool bOn);
    void SetAmplitudeMarkers(bool bOn);
    // A left-button release over the cells or the row headers: the markers
    // are drawn afresh (cleared first, whether rows are selected or not),
    // then the receiver is tuned to the current row's signal.
    void OnLButtonUp();

    // Ignores the list's insert, remove and update notifications while it
    // lives (the view's own changes to the test's ambient list); the former
    // setting comes back on every path.
    class IgnoreNotifications
    {
    public:
        explicit IgnoreNotifications(CSignalListView& view)
            : m_view(view), m_bBefore(view.m_bIgnoreNotifications)
        {
            m_view.m_bIgnoreNotifications = true;
        }
        ~IgnoreNotifications() { m_view.m_bIgnoreNotifications = m_bBefore; }
        IgnoreNotifications(const IgnoreNotifications&) = delete;
        IgnoreNotifications& operator=(const IgnoreNotifications&) = delete;

    private:
        CSignalListView& m_view;
        bool m_bBefore;
    };
    bool bIgnoringNotifications() const { return m_bIgnoreNotifications; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A left-button release over the cells, once the grid has handled it.
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    // Watches the releases over the cells and the row headers and whether
    // the current cell is in the row-header column; run by the constructor.
    void ConnectMarkersAndTuning();
    void DisplayAmpMarkers();
    void DisplayHighlightMarkers();
    void ShowAmpMarker(CSignal* pSignal);
    // With tuning on and the current cell in the row-header column: tunes
    // the receiver to the row's signal (a copy taken under the list's lock).
    void TuneReceiver();

    // Set by a press on a row header, cleared by a press on a cell or a
    // move of the current cell to another column.
    bool m_bCurrentInRowHeader = false;

public:
    // --- end of list notifications, graph markers and tuning -----------------

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    // The settings in use; null without a test or its list-settings process.
    CListSettings* pGetListSettings() const;
    // As pGetListSettings; a missing one is a failure of the operation.
    CListSettings& ListSettings() const;
    // Re-applies the settings in use: columns, rows, sort.
    void ApplySettings();
    // Runs an application of settings; any failure shows 4917.
    template <class F> void ApplyGuarded(F&& apply);
    void LoadUserHeader(COLUMN_NAMES column, unsigned int nIndex);
    void SetLimitValue(const CSignal& signal, COLUMN_NAMES column, unsigned long nRow,
                       unsigned int nIndex);
    void SetSignalValue(unsigned long nRow, unsigned long nCol, float fValue, int nDecimals);
    void DeleteSignal(unsigned long nRow);
    void UpdateSignals();
    // Appends a row for the signal and fills it.
    void AppendRow(CSignal* pSignal);
    // A copy of the signal's fields taken under the list's lock.
    CSignal Snapshot(const CSignal& signal) const;
    CString sGetFreqUnit() const;
    CString sGetAmpUnit() const;
    void FitLastColumn();

    CSignalList* m_pSignalList = nullptr;
    bool m_bIgnoreNotifications = false;
    std::vector<CSignal*> m_ShownSignals;
    int m_nPrintScale = 100;
    bool m_bOwnPrinting = true;
};
