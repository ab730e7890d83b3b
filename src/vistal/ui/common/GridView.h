#pragma once
// CGridView: the grid every grid of the system is built on: a QTableView
// over a CGridModel, which keeps the grid's own row and column numbers (row
// 0 the headers, column 0 the row headers; data from 1). It adds what the
// grids need of a grid kit:
// - cell controls registered by number; a column's style names the control
//   its cells are edited with. A text the control refuses when the user
//   leaves the cell is never stored: by default the cell stays current, in
//   view and in edit with the user's text; a grid that stores each cell as
//   it is left (SetRefusedText) closes the editor instead, the cell showing
//   what it holds, and is told (OnTextRefused);
// - Tab (the toolkit's walk to the next cell) stops at the last cell of the
//   last row rather than going round onto the first, filled row;
// - Enter acts when it is pressed (OnEnterKey), on the grid or in a cell's
//   editor that it closes, so that keys typed right after it, before it is
//   released, go to the cell it moved to; a held Enter is one Enter (the
//   repeats the window system sends while it stays down do nothing);
// - a nesting redraw lock: drawing is suspended while any lock lives and
//   the grid redrawn once when the last one ends;
// - whole-row selection (several rows at once) and the rows selected;
// - the stable one-column row sort of the model;
// - a column filled out to a width wider than its own (the last column
//   widened to the window's edge): the filled width is never kept as the
//   column's own. Before the columns change (inserted, removed, moved) the
//   filled column gets its own width back, so a column that stops being the
//   last, or one filled while a rebuild had put in only some columns, does
//   not stay wide;
// - covered cells: a cell drawn over the cells to its right and below,
//   also in the column-header row 0;
// - on request (EnableRowKeys), the row keys of the editing grids: Tab and
//   Shift+Tab walk the cells row by row (Tab from the last cell appends a
//   row; Shift+Tab from the first goes to the last cell), the Help key acts
//   as Tab (with Shift it asks for help on the grid), Enter goes one row
//   down (appending a row on the last one, whose first cell becomes
//   current), Insert adds a row before the selection, Delete removes the
//   selected whole rows except header rows, and a click in a cell with a
//   registered control opens it at once.
//
// Data: the model (owned, Qt child), the registered controls (owned), the
// lock depth, the editor open now with its cell and control (and the one
// Enter was pressed in), what becomes of a refused text, the covered
// header sections, the filled column with its own width, and the row-key
// settings.
// User-interface thread only.

#include "vistal/ui/common/GridControl.h"
#include "vistal/ui/common/GridModel.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class CGridView : public QTableView
{
public:
    explicit CGridView(QWidget* pParent = nullptr);
    ~CGridView() override;

    CGridModel& Grid() { return *m_pModel; }
    const CGridModel& Grid() const { return *m_pModel; }

    // Replaces a control of the same number.
    void RegisterControl(std::unique_ptr<CGridControl> pControl);
    const CGridControl* pGetControl(int nID) const;

    // Suspends drawing while it lives; locks nest.
    class RedrawLock
    {
    public:
        explicit RedrawLock(CGridView& grid);
        ~RedrawLock();
        RedrawLock(const RedrawLock&) = delete;
        RedrawLock& operator=(const RedrawLock&) = delete;

    private:
        CGridView& m_grid;
    };
    bool bRedrawLocked() const { return m_nRedrawLocks > 0; }

    // The data rows selected as whole rows, ascending.
    std::vector<unsigned long> GetSelectedRows() const;
    // The selected cells as the grid copies them: the shown texts, a tab
    // between the cells of a row, CR LF after each row; rows and columns in
    // grid order.
    QString SelectedCellsText() const;

    // The cell (nRow, nCol) drawn over nRows rows and nCols columns; in row
    // 0 the column headers nCol to nCol + nCols - 1 show the first one's text.
    void SetCovered(unsigned long nRow, unsigned long nCol, unsigned long nRows,
                    unsigned long nCols);

    // Shows column nCol nWidth wide until the columns change; its own width
    // (the one it had before it was first filled) comes back then, or when
    // another column is filled.
    void FillColumn(unsigned long nCol, int nWidth);

    // The current cell's data row and column; 0 when there is none.
    unsigned long GetCurrentRow() const;
    unsigned long GetCurrentCol() const;
    // Makes a cell current (selecting it) and scrolls it into view.
    void SetCurrentCell(unsigned long nRow, unsigned long nCol);

    // Where Enter goes on a row that is not the last: the first column of
    // the next row, or the cell below.
    enum class EnterMove
    {
        FirstColumn,
        SameColumn
    };
    void EnableRowKeys(EnterMove enterMove);
    // Every column numeric with 6 decimals, edited with a CNumericEditGX
    // for real numbers with a sign, registered under nControl.
    void UseNumericEdit(int nControl);

    // The row keys' moves, also for callers.
    void MoveNext();
    void MovePrevious();
    void MoveDown();
    void InsertRowAtSelection();
    void DeleteSelectedRows();
    // Appends one empty row.
    void AppendRow();
    // Removes every row after the header rows, then appends one empty row.
    void ResetDataRows();

    // What becomes of a text a cell's control refuses when the user leaves
    // the cell: kept in edit (the default), or dropped with the editor
    // closed, the cell showing its value, and told through OnTextRefused.
    enum class RefusedText
    {
        KeepInEdit,
        Revert
    };
    void SetRefusedText(RefusedText refusedText) { m_refusedText = refusedText; }

    // The cell editor open now (null when none) and its data row and column.
    QWidget* pGetEditor() const { return m_pEditor; }
    bool bIsEditing() const { return state() == EditingState && m_pEditor; }
    unsigned long GetEditRow() const;
    unsigned long GetEditCol() const;

protected:
    // Enter or Return pressed on the grid, or in a cell's editor whose text
    // it took; false leaves the key to the toolkit. With the row keys: the
    // move down.
    virtual bool OnEnterKey();
    // A text refused in the cell (RefusedText::Revert), its editor closed.
    virtual void OnTextRefused(unsigned long nRow, unsigned long nCol);

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void commitData(QWidget* pEditor) override;
    void closeEditor(QWidget* pEditor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    class Delegate;
    friend class Delegate;
    class CoveringHeader;
    friend class CoveringHeader;
    class RowNumberHeader;

    unsigned long FirstDataRow() const { return m_pModel->GetHeaderRows() + 1; }
    // Gives the filled column its own width back and forgets it.
    void UnfillColumn();
    void OpenCurrentControl();
    // Whether a key press is a repeat of a held Enter; the releases of Enter
    // are noted for it.
    void NoteEnterRelease(const QKeyEvent& key);
    bool bIsEnterRepeat(const QKeyEvent& key) const;

    // False when the open editor's control refuses its text.
    bool bEditorAccepted(QWidget* pEditor) const;
    // Keeps a refused text in edit: its cell current, in view, the editor
    // focused.
    void KeepInEdit(QWidget* pEditor);

    CGridModel* m_pModel;
    std::map<int, std::unique_ptr<CGridControl>> m_controls;
    int m_nRedrawLocks = 0;
    QPointer<QWidget> m_pEditor;
    QPersistentModelIndex m_editIndex;
    const CGridControl* m_pEditControl = nullptr;
    // Covered column headers: first data column and count.
    std::vector<std::pair<unsigned long, unsigned long>> m_headerCovers;
    // The filled column (0 for none) and its own width.
    unsigned long m_nFilledCol = 0;
    int m_nFilledOwnWidth = 0;
    bool m_bRowKeys = false;
    EnterMove m_enterMove = EnterMove::FirstColumn;
    RefusedText m_refusedText = RefusedText::KeepInEdit;
    // The editor in which Enter or Return was pressed last, until it closes.
    QPointer<QWidget> m_pEnterEditor;
    // The time of Enter's last release.
    quint64 m_nEnterReleasedAt = 0;
};
