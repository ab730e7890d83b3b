#include "vistal/ui/common/TreeNodeView.h"

#include "support/TreeNodeViewClass.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QMetaProperty>

// Watches the view and, as they are added, every object below it: input for
// a control is noted, or eaten while the view's gate is closed.
class CTreeNodeView::InputWatch : public QObject
{
public:
    explicit InputWatch(CTreeNodeView& view) : QObject(&view), m_view(view) { Watch(&view); }

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        switch (pEvent->type())
        {
        case QEvent::ChildAdded:
            Watch(static_cast<QChildEvent*>(pEvent)->child());
            break;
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

    void Watch(QObject* pObject)
    {
        pObject->installEventFilter(this);
        for (QObject* child : pObject->children())
            if (child != this)
                Watch(child);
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
