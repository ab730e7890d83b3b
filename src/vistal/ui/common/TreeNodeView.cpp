#include "vistal/ui/common/TreeNodeView.h"

#include "support/TreeNode.h"
#include "support/TreeNodeViewClass.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaProperty>

// Watches the input of the whole program and notes what is meant for the
// view or any object below it (its controls, their viewports and popups),
// or eats it while the view's gate is closed. It looks at each event before
// any filter of the receiver does: a scroll area's viewport (a list, a tree,
// a grid) hands its clicks to the scroll area from a filter of its own that
// ends their delivery, so a click that ticks an entry of a list would pass a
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
            if (!bInView(pWatched))
                break;
            if (!m_view.bInputAllowed())
                return true;
            m_view.m_bInputSeen = true;
            break;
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

CTreeNodeView::ShownValues CTreeNodeView::Values() const
{
    ShownValues values;
    for (QWidget* control : findChildren<QWidget*>())
        if (const QMetaProperty user = control->metaObject()->userProperty(); user.isValid())
            values.emplace_back(control, user.read(control));
    return values;
}

void CTreeNodeView::MarkShown()
{
    m_bInputSeen = false;
    m_shown = Values();
    m_nShownReloads = m_pNode ? m_pNode->nGetOutsideReloads() : 0;
}

bool CTreeNodeView::bChangedByUser() const
{
    return m_bInputSeen || Values() != m_shown;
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
