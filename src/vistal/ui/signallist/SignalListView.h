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
// Rows: the signals the settings select from the list (duplicates, ambients,
// filter, top N) in the list's own order, sorted on the sort column, with
// their cells. One piece derives them (CSignalRows), from copies of the
// signals taken under one hold of the list's lock, never from a cell's text
// or a live value; the view only applies its answer to the grid, by signal:
// rows go, come, are shown again and move. Open, applied settings and the
// list's notices of a run's or the user's changes all go through it, so the
// rows shown while a run adds and measures signals are those shown after
// Open.
//
// Notices: those that add or change rows (insert, update, redisplay) are
// taken at once and followed together, in one pass once the event loop has
// handled the events of the turn that brought them (as the dispatcher wakes
// for the next; the pass's timer, on a later turn, where it does not say
// so), so that a burst of them (a run measuring signal after signal) costs
// about one pass; while notices keep coming faster than a pass would
// follow them one by one, the pass waits for the burst to end (at most a
// second). A pass after notices that name a few signals costs the work of
// those signals' rows: only the rows whose signals were named, joined or
// left the selection, or were marked or ranked anew change, each moved to
// its place by binary search over the others' keys, and only the rows that
// changed are drawn again. Every other change (a vector insert, a
// redisplay, many signals at once, the view's own edits and deletions,
// other settings) derives every row. The pass waits while a cell is
// edited, and after a pass that took t the next comes no sooner than t
// later, so that a fast run leaves the window time for the user. Removals
// act at once (their signals are freed after the notice), and the questions
// answer from rows brought up to date first.
//
// The user's place: a signal inserted while exactly one whole row is
// selected gets its row directly below that row, out of the sort order,
// when its pass follows inserts of single signals only (the user's Insert
// key, the graph's Add Signal); a pass that also follows other changes (a
// run's measurement) puts every row in order. The row stays at the user's
// place until the next pass (any notice) or until the selection changes,
// which put it back in order; every other row keeps the order meanwhile.
//
// Locking: the signals are written by the test's worker. A derivation copies
// the signals it gives under one hold of the list's lock (the test's data
// lock, exclusive: it marks duplicates); a row shown outside a pass copies
// its signal under the lock held shared for the copy alone. The cells are
// computed from the copies with the lock released, so nothing holds it
// across a send or a call into the test that takes it itself.
//
// User-interface thread only.

#include "platform/MessageTarget.h"
#include "platform/RuntimeClass.h"
#include "richtext/TextMeasure.h"
#include "support/ListSettings.h"
#include "vistal/ui/common/GridView.h"
#include "vistal/ui/signallist/SignalMarkers.h"
#include "vistal/ui/signallist/SignalRows.h"

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class CSession;
class CSignal;
class CSignalList;
class CEMCString;
class QPainter;
class QTimer;
class CPrintDestination;
class QPrinter;
class QRectF;
struct CCmdUI;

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

    // Brings the graph's markers up to date with the rows: the amplitude
    // markers of every row when "Amp Markers" is on, then one marker for
    // each selected row when "HighLight Markers" is on. Only the markers of
    // signals whose values changed are drawn anew, and the graph is asked
    // to draw once (CSignalMarkers).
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

    // Brings the rows up to date with the notices taken so far, now (the
    // pass they wait for); nothing when none waits. The questions, the
    // capture and the print run it first.
    void FollowNotices();
    // Runs the pass now when it is due at once (no pass to space, no burst
    // or frame to wait for): for a sender of notices that has no more to
    // tell, rather than at the event loop's next turn.
    void FollowDueNotices();
    bool bNoticesPending() const { return m_pending.bFollow; }
    // How often the rows were brought up to date since the view was made:
    // rebuilds (every row shown again from the list's selection and the rows
    // sorted anew: applied settings, and a pass over the whole list) and
    // passes of the notices of any kind. For tests and benchmarks.
    unsigned long nGetRebuildCount() const { return m_nRebuilds; }
    unsigned long nGetPassCount() const { return m_nPasses; }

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
            // The view changes the list past its own notices.
            m_view.m_rows.Invalidate();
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
    // Notes when the cells were last painted.
    bool viewportEvent(QEvent* pEvent) override;
    // A left-button release over the cells, once the grid has handled it.
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    // Watches the releases over the cells and the row headers and whether
    // the current cell is in the row-header column; run by the constructor.
    void ConnectMarkersAndTuning();
    // The markers of these signals (and the highlight markers) brought up
    // to date; the others stay as they are.
    void FollowMarkersOf(const std::vector<const CSignal*>& signals);
    void ShowHighlightMarkers();
    void ShowAmpMarker(CSignal* pSignal);
    // The markers this view has on the graph, by signal.
    CSignalMarkers m_markers;
    // With tuning on and the current cell in the row-header column: tunes
    // the receiver to the row's signal (a copy taken under the list's lock).
    void TuneReceiver();

    // Set by a press on a row header, cleared by a press on a cell or a
    // move of the current cell to another column.
    bool m_bCurrentInRowHeader = false;

    // The notices waiting for the next pass: whether any waits, whether
    // every row is derived again (a vector insert, a redisplay, the view's
    // own changes), the signals the other notices named (compared only,
    // never read: they may be freed by then), those inserted while exactly
    // one row was selected (in their order), and the signal last updated,
    // brought into view.
    struct PendingNotices
    {
        bool bFollow = false;
        bool bWhole = false;
        std::unordered_set<const CSignal*> changed;
        std::vector<const CSignal*> userPlace;
        // Whether every notice was a single insert.
        bool bInsertsOnly = true;
        const CSignal* pBringIntoView = nullptr;
        // How many notices came, and when the first and the last came.
        std::size_t nNotices = 0;
        // Whether the pass has waited for a frame to go by since a paint.
        bool bWaitedForFrame = false;
        std::chrono::steady_clock::time_point first{};
        std::chrono::steady_clock::time_point last{};
    };
    // bInsert for the notice of a single insert.
    void TakeNotice(bool bInsert = false);
    // Every row derived again on the next pass.
    void TakeWholeNotice();
    // Starts the pass's timer unless it runs; spaces the passes (now: the
    // time the notice came).
    void ScheduleFollow(std::chrono::steady_clock::time_point now);
    // The timer's pass: put off while a cell is edited.
    void OnFollowTimer();
    static constexpr int EDIT_RETRY_MS = 250;
    // A burst: notices closer than this to each other, more than a pass
    // follows one by one; the pass waits for its end, at most BURST_MAX_MS.
    static constexpr int BURST_GAP_MS = 20;
    static constexpr int BURST_MAX_MS = 1000;
    PendingNotices m_pending;
    QTimer* m_pFollowTimer = nullptr; // a child of the view
    // Passes that come faster than the screen refreshes share one paint: a
    // pass due within a frame of the last paint waits, once, until the frame
    // has gone by, and notices that come meanwhile join it. Its paint then
    // draws the rows it changed, nothing else.
    static constexpr int FRAME_MS = 16;
    std::chrono::steady_clock::time_point m_lastPaint{};
    std::chrono::steady_clock::duration m_lastPassCost{};
    std::chrono::steady_clock::time_point m_lastPassEnd{};
    unsigned long m_nRebuilds = 0;
    unsigned long m_nPasses = 0;

public:
    // --- end of list notifications, graph markers and tuning -----------------

    // --- Editing, selection, column moves, keys, commands and the clipboard --
    // Edits of the signals take the list's lock (the test's data lock)
    // exclusively for the write alone, reads take it shared; it is released
    // before the list, the test or a message box is called.
    static constexpr UINT ID_SAVE_TO_AMBIENT = 32852;
    static constexpr UINT ID_LIST_REMEASURE = 32853;
    static constexpr UINT ID_PRINT_LIST = 32854;
    static constexpr UINT ID_REMOVE_FROM_AMBIENT = 32934;
    // The main window's measure command.
    static constexpr UINT ID_TEST_MEASURE = 32792;
    // The pop-up menu of a right click.
    static constexpr unsigned int IDR_LIST_MENU = 172;
    // "No negative number is allowed."
    static constexpr unsigned int IDS_NO_NEGATIVE = 814;
    // A tower or table position beyond 65535.
    static constexpr unsigned int IDS_POSITION_RANGE = 4960;
    // "Auto", the choice that gives a status back to the automatic marking.
    static constexpr unsigned int IDS_AUTO = 1090;

    // After an edit of cell (nRow, nCol) that changed its text: the update
    // of the column's signal field (frequency, uncertainty, the three
    // detector amplitudes, bandwidths, trace name, comment, duplicate and
    // potential-ambient states, tower, table, polarity); other columns
    // change nothing.
    bool OnEndEditing(unsigned long nRow, unsigned long nCol);
    // Whether a selection of data columns nLeft to nRight may be made: whole
    // rows always, otherwise one column at most.
    static bool CanChangeSelection(unsigned long nLeft, unsigned long nRight, bool bWholeRows);
    // A column drag starts only for one column; the drop moves the column
    // before column nDrop (numbered before the move) in the grid and in the
    // settings' column order.
    static bool OnSelDragColsStart(unsigned long nFirst, unsigned long nLast);
    bool OnSelDragColsDrop(unsigned long nFirst, unsigned long nLast, unsigned long nDrop);
    // A double click on a data row: the list settings sheet, when idle.
    void OnDataRowDoubleClick();

    // Delete: the selected whole rows' signals go from the list into one
    // undo record; the copy buffer is emptied.
    void DeleteSelectedSignals();
    // Ctrl+C: the two-line column header and the selected cells as text on
    // the clipboard; the selected whole rows' signals in the copy buffer.
    void CopyToClipBoard();

    // The view's commands (32852, 32853, 32934) and their states (with
    // 32854) as the main window decides them; false for other commands.
    bool bOnCommand(UINT nId);
    bool bOnUpdateCommand(CCmdUI& cmd);
    void OnSaveToAmbientList();
    void OnRemoveFromAmbientList();
    void OnListRemeasure();
    void OnUpdateSaveToAmbientList(CCmdUI& cmd);
    void OnUpdateListRemeasure(CCmdUI& cmd);
    void OnUpdatePrintList(CCmdUI& cmd);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void commitData(QWidget* pEditor) override;
    void closeEditor(QWidget* pEditor, QAbstractItemDelegate::EndEditHint hint) override;
    // A number cell left with a text its control refuses: 4819 naming the
    // column; the row shows its signal's values.
    void OnTextRefused(unsigned long nRow, unsigned long nCol) override;

private:
    class SelectionRule;
    // Set up by the constructor: edit triggers, the selection rule, the
    // column moves of the header.
    void ConnectEditing();
    // Whether the main window exists and no test is running, paused or failed.
    bool bIdle() const;
    // Asks the main window to decide a command's state (35104 or 35105).
    static void AskMainWindow(UINT nMessage, CCmdUI& cmd);
    void TrackContextMenu(const QPoint& globalPos);
    // Undoes Qt's move of a header section and moves the column instead.
    void OnHeaderSectionMoved(int nOldVisual, int nNewVisual);
    void InsertNewSignal();
    // The two lines of the columns covered by the selection (the current
    // cell's column when nothing is selected), or of the given grid columns.
    void CopyHeader(CString& sLine1, CString& sLine2);
    void CopyHeader(const std::set<unsigned long>& columns, CString& sLine1, CString& sLine2);
    CString CopyUserHeader(COLUMN_NAMES column);
    static void StripReturn(CString& sText);
    // The signals of the selected whole rows, in row order.
    std::vector<CSignal*> SelectedSignals() const;
    // The lock the signals are guarded by: the list's, else the test's.
    std::shared_mutex* pDataLock() const;
    // Runs write on the signal under the data lock, held exclusively.
    void EditSignal(CSignal& signal, const std::function<void(CSignal&)>& write);
    // The signal of a data row; null when the row has none.
    CSignal* pSignalAt(unsigned long nRow) const;

    void UpdateFrequency(unsigned long nRow, unsigned long nCol);
    void UpdateFreqUncert(unsigned long nRow, unsigned long nCol);
    void UpdatePeakAmp(unsigned long nRow, unsigned long nCol);
    void UpdateQPAmp(unsigned long nRow, unsigned long nCol);
    void UpdateAvgAmp(unsigned long nRow, unsigned long nCol);
    void UpdateTotalCorrection(unsigned long nRow, unsigned long nCol);
    void UpdateRBW(unsigned long nRow, unsigned long nCol);
    void UpdateVBW(unsigned long nRow, unsigned long nCol);
    void UpdateTraceName(unsigned long nRow, unsigned long nCol);
    void UpdateComment(unsigned long nRow, unsigned long nCol);
    void UpdateDuplicate(unsigned long nRow, unsigned long nCol);
    void UpdatePotentialAmbient(unsigned long nRow, unsigned long nCol);
    void UpdateTower(unsigned long nRow, unsigned long nCol);
    void UpdateTable(unsigned long nRow, unsigned long nCol);
    void UpdatePolarity(unsigned long nRow, unsigned long nCol);
    // Shared steps of the updates.
    void UpdateAmp(unsigned long nRow, unsigned long nCol, void (CSignal::*set)(float));
    void UpdateBandwidth(unsigned long nRow, unsigned long nCol, void (CSignal::*set)(float));
    void UpdateStatus(unsigned long nRow, unsigned long nCol, bool bPotentialAmbient);
    void UpdatePosition(unsigned long nRow, unsigned long nCol,
                        void (CSignal::*set)(unsigned short));

    // The cell of an accepted edit, run once its editor has closed.
    std::optional<std::pair<unsigned long, unsigned long>> m_pendingEdit;
    // Set while Qt's own move of a header section is undone.
    bool m_bUndoingSectionMove = false;

public:
    // --- end of editing ----------------------------------------------------

    // --- Capture and print of the whole grid (SignalListViewCapture.cpp,
    // SignalListViewPrint.cpp) ------------------------------------------------
    // Twips a capture block may be wide, its first column not counted, and
    // the tab stops a capture paragraph holds (the first column included).
    static constexpr int CAPTURE_BLOCK_WIDTH = 7000;
    static constexpr int CAPTURE_MAX_TAB_STOPS = 32;
    // The whole grid as an RTF document: every column and row, in blocks of
    // columns that fit CAPTURE_BLOCK_WIDTH, each led by the first column and
    // the bold names and units of the list's copy header (without "Delta "),
    // tab stops at the measured widths. The out text is emptied first and
    // stays empty when the capture fails; the selection is cleared after.
    void Capture(CString& out);
    // Measures the capture's texts; null: the installed text measure.
    void SetCaptureMeasure(std::shared_ptr<const ITextMeasure> pMeasure);
    // The print's pages: row ranges and column ranges of data rows and
    // columns (first, last), every pair of them one page.
    struct PRINT_PAGES
    {
        std::vector<std::pair<unsigned long, unsigned long>> rows;
        std::vector<std::pair<unsigned long, unsigned long>> cols;
        size_t nGetCount() const { return rows.size() * cols.size(); }
    };
    // The grid on the printer that bChoosePrinter gives, without a dialog;
    // false when nothing was printed (reported when not even the file of a
    // machine without a printer could be written).
    bool DoPrint();
    // The grid on that printer, scaled so that all its columns fill the
    // printable width; the number of pages printed.
    int nPrintOn(QPrinter& printer);
    PRINT_PAGES GetPrintPages(QPrinter& printer);
    int nGetPrintScale() const { return m_nPrintScale; }
    // The text at the foot of page nPage (from 0) of nCount: "Page 2 / 3".
    static QString sGetPageDescription(size_t nPage, size_t nCount);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    // Where the print command's print goes: the default printer, or a new
    // PDF file in the documents folder on a machine without one
    // (CPrintDestination::Choose); false when there is no place for it.
    // Tests replace it.
    virtual bool bChoosePrinter(CPrintDestination& destination);
    // Draws a page's description centred at the foot of the band, in grid
    // pixels on the scaled painter.
    virtual void PrintPageDescription(QPainter& painter, const QRectF& band, const QString& text);

private:
    // The settings in use; null without a test or its list-settings process.
    CListSettings* pGetListSettings() const;
    // As pGetListSettings; a missing one is a failure of the operation.
    CListSettings& ListSettings() const;
    // Re-applies the settings in use: columns, rows, sort.
    void ApplySettings();
    // The order and the cells' settings the rows are derived for.
    CSignalRows::Order RowOrder(const CListSettings& settings) const;
    // The same, made into order in place: its column list keeps its storage.
    void FillRowOrder(const CListSettings& settings, CSignalRows::Order& order) const;
    // The cells of a signal's row, from a copy of it.
    CGridModel::RowData CellsOf(const CSignal& signal) const;
    CSignalRows::CellMaker CellMaker() const;
    // Every row derived and applied: the rows of signals no longer selected
    // go, the others are shown again, newly selected signals get rows, and
    // the rows are put in the derived order. Nothing is removed from the
    // list. Without list settings the rows are only shown again.
    void FollowList();
    void ApplyWhole(const std::vector<CSignalRows::Row>& rows);
    // The rows after notices that named these signals, signal by signal
    // (SignalListViewFollow.cpp); those inserted while one row was selected
    // land below it. The signals whose rows changed, came or went; none when
    // every row was derived again.
    std::optional<std::vector<const CSignal*>>
    FollowChanges(const std::unordered_set<const CSignal*>& changed,
                  const std::vector<const CSignal*>& userPlace);
    void ApplyDiff(const CSignalRows::Diff& diff);
    // Moves the rows of these signals to their places among the other rows,
    // which are in the derived order.
    void PlaceRowsOf(const std::vector<const CSignal*>& signals);
    // Moves the rows of these signals directly below the one selected row.
    void PlaceBelowSelection(const std::vector<const CSignal*>& signals);
    // Removes the rows and shown signals of the signals that go; rows that
    // go in more than MAX_REMOVED_RUNS runs are gathered and removed at once.
    void RemoveRowsOf(const std::function<bool(const CSignal*)>& bGoes);
    static constexpr std::size_t MAX_REMOVED_RUNS = 8;
    // Sorts the rows on the settings' sort column when it is shown.
    void SortOnSettings(const CListSettings& settings);
    // Runs an application of settings; any failure shows 4917.
    template <class F> void ApplyGuarded(F&& apply);
    void LoadUserHeader(COLUMN_NAMES column, unsigned int nIndex);
    // A limit column's cell; nothing to leave the cell as it is (while the
    // test is saved).
    std::optional<CGridModel::CellData> LimitCell(const CSignal& signal, COLUMN_NAMES column) const;
    void DeleteSignal(unsigned long nRow);
    void UpdateSignals();
    // Appends a row for the signal and fills it.
    void AppendRow(CSignal* pSignal);
    // A copy of the signal's fields taken under the list's lock.
    CSignal Snapshot(const CSignal& signal) const;
    CString sGetFreqUnit() const;
    CString sGetAmpUnit() const;
    void FitLastColumn();

    // Capture and print.
    CString sGetFormattedValue(unsigned int nIndex, const CEMCString& value) const;
    CString sBuildCapture();
    void PrintPage(QPainter& painter, const PRINT_PAGES& pages, size_t nPage) const;
    std::shared_ptr<const ITextMeasure> m_pCaptureMeasure;

    CSignalList* m_pSignalList = nullptr;
    // The rows the settings select, derived step by step.
    CSignalRows m_rows;
    // The order a pass signal by signal is made into: each pass reuses it,
    // so that a notice that changes no row allocates nothing for it.
    CSignalRows::Order m_passOrder;
    // The signals whose rows stand at the user's place, out of order.
    std::vector<const CSignal*> m_displaced;
    bool m_bIgnoreNotifications = false;
    std::vector<CSignal*> m_ShownSignals;
    int m_nPrintScale = 100;
    bool m_bOwnPrinting = true;
};
