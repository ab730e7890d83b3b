#pragma once
// CGridView: the grid every grid of the system is built on: a QTableView
// over a CGridModel, which keeps the grid's own row and column numbers (row
// 0 the headers, column 0 the row headers; data from 1). It adds what the
// grids need of a grid kit:
// - cell controls registered by number; a column's style names the control
//   its cells are edited with. A text the control refuses when the user
//   leaves the cell is neither stored nor closed: the cell stays current,
//   in view and in edit with the user's text;
// - a nesting redraw lock: drawing is suspended while any lock lives and
//   the grid redrawn once when the last one ends;
// - whole-row selection (several rows at once) and the rows selected;
// - the stable one-column row sort of the model.
//
// Data: the model (owned, Qt child), the registered controls (owned), the
// lock depth, and the editor open now with its cell and control.
// User-interface thread only.

#include "vistal/ui/GridControl.h"
#include "vistal/ui/GridModel.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

#include <map>
#include <memory>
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

    // The cell editor open now (null when none) and its data row and column.
    QWidget* pGetEditor() const { return m_pEditor; }
    bool bIsEditing() const { return state() == EditingState && m_pEditor; }
    unsigned long GetEditRow() const;
    unsigned long GetEditCol() const;

protected:
    void commitData(QWidget* pEditor) override;
    void closeEditor(QWidget* pEditor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    class Delegate;
    friend class Delegate;

    // False when the open editor's control refuses its text; the cell is
    // then made current and shown again.
    bool bEditorAccepted(QWidget* pEditor);

    CGridModel* m_pModel;
    std::map<int, std::unique_ptr<CGridControl>> m_controls;
    int m_nRedrawLocks = 0;
    QPointer<QWidget> m_pEditor;
    QPersistentModelIndex m_editIndex;
    const CGridControl* m_pEditControl = nullptr;
};
