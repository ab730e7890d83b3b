/*
 * A QTableView over a CGridModel whose delegate picks each cell's editor from the column's style.
 * It also keeps a map of registered cell controls, a nesting redraw lock and a check on leaving a
 * cell. When the delegate creates an editor, it records the editor, its index and its control in
 * the view. commitData and closeEditor then ask bEditorAccepted, which lets the control refuse a
 * line edit's text and keeps the editor open. closeEditor clears the record once the editor really
 * closes. Grid rows and columns count data from 1, so model indices are shifted by one.
 */
#include "vistal/ui/GridView.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <algorithm>

// Makes each cell's editor from its column's style: a registered control's
// editor, a drop-down of the choices, or the plain text edit.
class CGridView::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(CGridView& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* pParent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // A registered control comes before the style's choices, and the choices come before the
        // default editor.
        const CGridStyle& style = styleOf(index);
        QWidget* editor = nullptr;
        const CGridControl* control = m_grid.pGetControl(style.nControl);
        if (control)
            editor = control->CreateEditor(pParent);
        else if (!style.choices.isEmpty())
        {
            auto* box = new QComboBox(pParent);
            box->addItems(style.choices);
            editor = box;
        }
        else
            editor = QStyledItemDelegate::createEditor(pParent, option, index);
        // Recorded so that commit and close can find the control to check with; a later editor
        // replaces the record.
        m_grid.m_pEditor = editor;
        m_grid.m_editIndex = index;
        m_grid.m_pEditControl = control;
        return editor;
    }

    void setEditorData(QWidget* pEditor, const QModelIndex& index) const override
    {
        const QString value = index.data(Qt::EditRole).toString();
        if (auto* box = qobject_cast<QComboBox*>(pEditor))
            box->setCurrentIndex(std::max(0, box->findText(value)));
        else if (auto* edit = qobject_cast<QLineEdit*>(pEditor))
            edit->setText(control(index) ? control(index)->EditText(value) : value);
        else
            QStyledItemDelegate::setEditorData(pEditor, index);
    }

    void setModelData(QWidget* pEditor, QAbstractItemModel* pModel,
                      const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(pEditor))
            pModel->setData(index, box->currentText(), Qt::EditRole);
        else if (auto* edit = qobject_cast<QLineEdit*>(pEditor))
            pModel->setData(index,
                            control(index) ? control(index)->ValueText(edit->text()) : edit->text(),
                            Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(pEditor, pModel, index);
    }

private:
    const CGridStyle& styleOf(const QModelIndex& index) const
    {
        // Model column 0 is grid column 1, the first data column, hence the +1.
        return m_grid.Grid().GetColStyle(static_cast<unsigned long>(index.column() + 1));
    }
    const CGridControl* control(const QModelIndex& index) const
    {
        return m_grid.pGetControl(styleOf(index).nControl);
    }

    CGridView& m_grid;
};

CGridView::CGridView(QWidget* pParent) : QTableView(pParent), m_pModel(new CGridModel(this))
{
    setModel(m_pModel);
    setItemDelegate(new Delegate(*this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

CGridView::~CGridView() = default;

void CGridView::RegisterControl(std::unique_ptr<CGridControl> pControl)
{
    if (pControl)
    {
        const int id = pControl->nGetID();
        m_controls[id] = std::move(pControl);
    }
}

const CGridControl* CGridView::pGetControl(int nID) const
{
    const auto it = m_controls.find(nID);
    return it == m_controls.end() ? nullptr : it->second.get();
}

CGridView::RedrawLock::RedrawLock(CGridView& grid) : m_grid(grid)
{
    // Only the outermost lock turns drawing off; inner locks only count.
    if (m_grid.m_nRedrawLocks++ == 0)
        m_grid.setUpdatesEnabled(false);
}

CGridView::RedrawLock::~RedrawLock()
{
    // The last lock to end turns drawing back on and repaints the viewport once.
    if (--m_grid.m_nRedrawLocks == 0)
    {
        m_grid.setUpdatesEnabled(true);
        m_grid.viewport()->update();
    }
}

std::vector<unsigned long> CGridView::GetSelectedRows() const
{
    std::vector<unsigned long> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(static_cast<unsigned long>(index.row() + 1));
    // Sorted so that callers get ascending rows whatever order the selection model reports.
    std::sort(rows.begin(), rows.end());
    return rows;
}

unsigned long CGridView::GetEditRow() const
{
    return m_editIndex.isValid() ? static_cast<unsigned long>(m_editIndex.row() + 1) : 0;
}

unsigned long CGridView::GetEditCol() const
{
    return m_editIndex.isValid() ? static_cast<unsigned long>(m_editIndex.column() + 1) : 0;
}

bool CGridView::bEditorAccepted(QWidget* pEditor)
{
    // Editors other than the recorded one, and editors with no control, are always accepted.
    if (pEditor != m_pEditor || !m_pEditControl)
        return true;
    const auto* edit = qobject_cast<QLineEdit*>(pEditor);
    // Only line edits are checked; combos and other editors always pass.
    if (!edit || m_pEditControl->OnValidate(edit->text()))
        return true;
    if (m_editIndex.isValid())
    {
        // The refused cell becomes current without touching the selection and is scrolled into
        // view, and focus returns to its editor.
        if (currentIndex() != m_editIndex)
            selectionModel()->setCurrentIndex(m_editIndex, QItemSelectionModel::NoUpdate);
        scrollTo(m_editIndex);
    }
    pEditor->setFocus();
    return false;
}

void CGridView::commitData(QWidget* pEditor)
{
    if (bEditorAccepted(pEditor))
        QTableView::commitData(pEditor);
}

void CGridView::closeEditor(QWidget* pEditor, QAbstractItemDelegate::EndEditHint hint)
{
    // A refused text was not committed; the editor stays open on it.
    if (hint != QAbstractItemDelegate::RevertModelCache && !bEditorAccepted(pEditor))
        return;
    // A reverting close skipped the check above. Only the recorded editor clears the record, so
    // closing some other editor leaves the open one tracked.
    if (pEditor == m_pEditor)
    {
        m_pEditor = nullptr;
        m_editIndex = QPersistentModelIndex();
        m_pEditControl = nullptr;
    }
    QTableView::closeEditor(pEditor, hint);
}
