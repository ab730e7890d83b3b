#include "vistal/ui/common/TreeNodeView.h"

#include "support/TreeNode.h"
#include "support/TreeNodeViewClass.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaProperty>

// Watches the input of the whole program and eats what is meant for the
// view or any object below it (its controls, their viewports and popups)
// while the view's gate is closed. It looks at each event before any filter
// of the receiver does: a scroll area's viewport (a list, a tree, a grid)
// hands its clicks to the scroll area from a filter of its own that ends
// their delivery, so a click that ticks an entry of a list would pass a
// filter on the viewport unseen.
class CTreeNodeView::InputWatch : public QObject
{
public:
    explicit InputWatch(CTreeNodeView& view) : QObject(&view), m_view(view)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        switch (pEvent->type())
        {
        case QEvent::KeyPress:
            // Moving between the controls changes nothing.
            if (bMovesFocus(*static_cast<QKeyEvent*>(pEvent)))
                break;
            [[fallthrough]];
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
            return bInView(pWatched) && !m_view.bInputAllowed();
        default:
            break;
        }
        return false;
    }

private:
    static bool bMovesFocus(const QKeyEvent& key)
    {
        return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
    }

    // The view itself or an object below it, a control's popup window
    // included.
    bool bInView(const QObject* pObject) const
    {
        for (; pObject; pObject = pObject->parent())
            if (pObject == &m_view)
                return true;
        return false;
    }

    CTreeNodeView& m_view;
};

CTreeNodeView::CTreeNodeView(unsigned int nTemplate, QWidget* pParent)
    : QWidget(pParent), m_nTemplate(nTemplate)
{
    setObjectName(QString::number(nTemplate));
    // Owned by the view as its child object.
    new InputWatch(*this);
}

namespace
{
// The entries of a model, row by row and below each row: their texts and
// ticks. Which entry is current or selected is not among them.
void AddModelValues(const QAbstractItemModel& model, const QModelIndex& parent, QVariantList& out)
{
    for (int row = 0; row < model.rowCount(parent); ++row)
        for (int column = 0; column < model.columnCount(parent); ++column)
        {
            const QModelIndex index = model.index(row, column, parent);
            out.push_back(model.data(index, Qt::EditRole));
            out.push_back(model.data(index, Qt::CheckStateRole));
            if (column == 0 && model.hasChildren(index))
                AddModelValues(model, index, out);
        }
}
// What a cell's open editor holds that its entry does not hold yet (typed,
// not yet taken by the view): an editor that only opened holds the entry's
// value and adds nothing.
void AddTypedValues(const QAbstractItemView& entries, QVariantList& out)
{
    const QVariant entry = entries.model()->data(entries.currentIndex(), Qt::EditRole);
    for (QWidget* editor : entries.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (const QMetaProperty user = editor->metaObject()->userProperty(); user.isValid())
            if (const QVariant typed = user.read(editor); typed.toString() != entry.toString())
                out.push_back(typed);
}

// Whether the widget is a part of an item view of the view (its viewport,
// scroll bars, headers, a cell's editor).
bool bInsideItemView(const QWidget& widget)
{
    for (const QObject* up = widget.parent(); up; up = up->parent())
        if (qobject_cast<const QAbstractItemView*>(up))
            return true;
    return false;
}
} // namespace

CTreeNodeView::ShownValues CTreeNodeView::Values() const
{
    ShownValues values;
    for (QWidget* control : findChildren<QWidget*>())
    {
        // A list's, a grid's or a tree's own parts and the editor of a cell
        // count through the view's entries.
        if (bInsideItemView(*control))
            continue;
        if (const QMetaProperty user = control->metaObject()->userProperty(); user.isValid())
            values.emplace_back(control, user.read(control));
        // A list's, a grid's or a tree's entries are values of the view too.
        if (const auto* entries = qobject_cast<const QAbstractItemView*>(control);
            entries && entries->model())
        {
            QVariantList model;
            AddModelValues(*entries->model(), QModelIndex(), model);
            AddTypedValues(*entries, model);
            values.emplace_back(control, model);
        }
    }
    return values;
}

void CTreeNodeView::MarkShown()
{
    m_shown = Values();
    m_nShownReloads = m_pNode ? m_pNode->nGetOutsideReloads() : 0;
}

bool CTreeNodeView::bChangedByUser() const
{
    return Values() != m_shown;
}

const CRuntimeClass* CTreeNodeView::GetRuntimeClass() const
{
    return VIEW_CLASS(CTreeNodeView);
}

CTreeNodeView::UpdateScope::UpdateScope(CTreeNodeView& view)
    : m_view(view), m_bEntered(!view.m_bUpdateInProgress)
{
    if (m_bEntered)
        m_view.m_bUpdateInProgress = true;
}

CTreeNodeView::UpdateScope::~UpdateScope()
{
    if (m_bEntered)
        m_view.m_bUpdateInProgress = false;
}
