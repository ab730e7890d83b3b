/*
 * A QToolBar whose actions carry command ids. Plain buttons send WM_COMMAND to the owner when
 * triggered, and while the bar is shown a 200 ms timer asks the owner with WM_IDLEUPDATECMDUI for
 * each item's enabled and checked state. A button can give its place to a control inside a
 * QWidgetAction that records the control's width and keeps the button's id. With Alt and the left
 * button an item is dragged within the bar, to another adjustable bar of the same window, or off
 * every bar to delete it. The frame is asked through WM_NOTIFY before an item may leave its place
 * or move within its bar, and one shared drag state serves all bars.
 */
#include "widgery/ui/ToolBarEx.h"

#include "widgery/ui/EMCComboBox.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/WindowStyles.h"

#include <QAbstractButton>
#include <QActionEvent>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

namespace
{
// The width of a control's place, kept on its action.
const char* const PLACE_WIDTH = "emiPlaceWidth";

// The drag in progress; one for the whole process.
struct DragState
{
    // True from BeginDrag until EndDrag.
    bool bDragging = false;
    // The bar that started the drag; it holds the mouse grab and alone handles the drag's mouse
    // and key events.
    CToolBarEx* pSource = nullptr;
    // The item being moved.
    QAction* pAction = nullptr;
    // The last global cursor position of the drag.
    QPoint ptDrop;
    // The bar under the cursor and whether a drop is allowed there.
    CToolBarEx* pDropBar = nullptr;
    bool bDragCursor = false;
};
// Reset by EndDrag and by the destructor of any bar it points to.
DragState g_drag;

bool isPlace(const QAction* action)
{
    // Only PlaceControl and CtrlInsert set the width property, so it marks a control's place.
    return action && action->property(PLACE_WIDTH).isValid();
}
} // namespace

CToolBarEx::CToolBarEx(QWidget* pParent) : QToolBar(pParent)
{
    // The bar sets the application font on itself instead of inheriting one; placed controls copy
    // the bar's font.
    setFont(QApplication::font());
    m_idleTimer.setInterval(200);
    QObject::connect(&m_idleTimer, &QTimer::timeout, this, [this] { OnIdleUpdateCmdUI(); });
}

CToolBarEx::~CToolBarEx()
{
    // A drag that refers to this bar is forgotten, so g_drag keeps no pointer to the destroyed
    // bar.
    if (g_drag.pSource == this || g_drag.pDropBar == this)
        g_drag = DragState();
}

void CToolBarEx::SetButtons(const std::vector<BUTTON>& buttons)
{
    // Every item is taken off, and those whose parent is this bar are deleted.
    for (QAction* action : actions())
    {
        removeAction(action);
        if (action->parent() == this)
            delete action;
    }
    for (const BUTTON& button : buttons)
    {
        // An id of 0 stands for a separator.
        if (button.nID == 0)
        {
            addSeparator();
            continue;
        }
        QAction* action = new QAction(button.icon, button.sText, this);
        // The id is kept as the action's data, which CommandToIndex and WM_COMMAND read, and also
        // as its object name.
        action->setData(button.nID);
        action->setObjectName(QString::number(button.nID));
        action->setToolTip(button.sText);
        addAction(action);
    }
}

CMessageTarget* CToolBarEx::GetOwner() const
{
    // Returns the explicit owner, else the window when it is a CMessageTarget, else null.
    return m_pOwner ? m_pOwner : dynamic_cast<CMessageTarget*>(GetParentFrame());
}

LRESULT CToolBarEx::SendToOwner(UINT message, WPARAM wParam, LPARAM lParam) const
{
    CMessageTarget* owner = GetOwner();
    // With no owner, the result is 0.
    return owner ? owner->SendMessage(message, wParam, lParam) : 0;
}

void CToolBarEx::SetFlatLook(bool bFlat)
{
    m_bFlatLook = bFlat;
    for (QToolButton* button : findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        button->setAutoRaise(bFlat);
    RecalcLayout();
    update();
}

// Places and controls

QAction* CToolBarEx::ActionAt(int nIndex) const
{
    const QList<QAction*> list = actions();
    // An index out of range, including -1 from CommandToIndex, gives null.
    return nIndex >= 0 && nIndex < list.size() ? list[nIndex] : nullptr;
}

int CToolBarEx::GetCount() const
{
    return static_cast<int>(actions().size());
}

int CToolBarEx::CommandToIndex(UINT nID) const
{
    const QList<QAction*> list = actions();
    for (int i = 0; i < list.size(); ++i)
        if (!list[i]->isSeparator() && list[i]->data().toUInt() == nID && nID != 0)
            return i;
    return -1;
}

UINT CToolBarEx::GetItemID(int nIndex) const
{
    const QAction* action = ActionAt(nIndex);
    // Separators give 0; a place gives the id of the button it replaced.
    return action && !action->isSeparator() ? action->data().toUInt() : 0;
}

bool CToolBarEx::IsSeparator(int nIndex) const
{
    const QAction* action = ActionAt(nIndex);
    // A control's place counts as a separator here, as it does in bQueryFrame's notifications.
    return action && (action->isSeparator() || isPlace(action));
}

bool CToolBarEx::IsControl(int nIndex) const
{
    return GetControl(nIndex) != nullptr;
}

QWidget* CToolBarEx::GetControl(int nIndex) const
{
    QAction* action = ActionAt(nIndex);
    return isPlace(action) ? widgetForAction(action) : nullptr;
}

int CToolBarEx::GetPlaceWidth(int nIndex) const
{
    const QAction* action = ActionAt(nIndex);
    return isPlace(action) ? action->property(PLACE_WIDTH).toInt() : 0;
}

QRect CToolBarEx::GetItemRect(int nIndex) const
{
    QAction* action = ActionAt(nIndex);
    return action ? actionGeometry(action) : QRect();
}

QAction* CToolBarEx::PlaceControl(QWidget* pControl, UINT nID, UINT nCtrlID, int nWidth,
                                  int nHeight)
{
    // The button is found by its command id; without that button or without a control, nothing is
    // placed.
    QAction* button = ActionAt(CommandToIndex(nID));
    if (!button || !pControl)
        return nullptr;
    // The object name is the control's id, which OnIdleUpdateCmdUI sends for the control.
    pControl->setObjectName(QString::number(nCtrlID));
    pControl->setFont(font());
    pControl->setFixedWidth(nWidth);
    if (auto* combo = qobject_cast<QComboBox*>(pControl))
    {
        // A combo box's height is that of its dropped list.
        const int line = std::max(1, combo->fontMetrics().height());
        // nHeight 200 with 16-pixel lines shows 200 / 16 - 1 = 11 items, and never fewer than 1.
        combo->setMaxVisibleItems(std::max(1, nHeight / line - 1));
    }
    else if (nHeight > 0)
        pControl->setFixedHeight(nHeight);
    auto* place = new QWidgetAction(this);
    place->setDefaultWidget(pControl);
    place->setData(nID);
    place->setProperty(PLACE_WIDTH, nWidth);
    // The place goes in before the button, which marks the position; the button is then removed,
    // and deleted if this bar owns it.
    insertAction(button, place);
    removeAction(button);
    if (button->parent() == this)
        delete button;
    pControl->show();
    return place;
}

bool CToolBarEx::CreateCombo(std::uint32_t style, UINT nID, UINT nCtrlID, QComboBox* pCombo,
                             int nWidth, int nHeight)
{
    if (!pCombo)
        return false;
    // The combo is editable unless every CBS_DROPDOWNLIST bit is set; text typed into it is not
    // added as an item.
    pCombo->setEditable((style & CBS_DROPDOWNLIST) != CBS_DROPDOWNLIST);
    pCombo->setInsertPolicy(QComboBox::NoInsert);
    // Sorting applies only to a CEMCComboBox.
    if (auto* box = dynamic_cast<CEMCComboBox*>(pCombo))
        box->SetSorted((style & CBS_SORT) != 0);
    pCombo->setEnabled(!(style & WS_DISABLED));
    return PlaceControl(pCombo, nID, nCtrlID, nWidth, nHeight) != nullptr;
}

bool CToolBarEx::CreateEdit(std::uint32_t style, UINT nID, UINT nCtrlID, QLineEdit* pEdit,
                            int nWidth, int nHeight)
{
    if (!pEdit)
        return false;
    pEdit->setReadOnly((style & ES_READONLY) != 0);
    pEdit->setEnabled(!(style & WS_DISABLED));
    return PlaceControl(pEdit, nID, nCtrlID, nWidth, nHeight) != nullptr;
}

bool CToolBarEx::CreateStatic(const CString& text, std::uint32_t style, UINT nID, UINT nCtrlID,
                              QLabel* pStatic, int nWidth, int nHeight)
{
    if (!pStatic)
        return false;
    pStatic->setText(ToQString(text));
    pStatic->setTextFormat(Qt::PlainText);
    pStatic->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pStatic->setEnabled(!(style & WS_DISABLED));
    return PlaceControl(pStatic, nID, nCtrlID, nWidth, nHeight) != nullptr;
}

bool CToolBarEx::CreateSpinBtn(std::uint32_t style, UINT nID, UINT nCtrlID, QSpinBox* pSpin,
                               int nWidth, int nHeight)
{
    if (!pSpin)
        return false;
    pSpin->setEnabled(!(style & WS_DISABLED));
    return PlaceControl(pSpin, nID, nCtrlID, nWidth, nHeight) != nullptr;
}

bool CToolBarEx::CreateButton(const CString& text, std::uint32_t style, UINT nID, UINT nCtrlID,
                              QAbstractButton* pButton, int nWidth, int nHeight)
{
    if (!pButton)
        return false;
    pButton->setText(ToQString(text));
    // Only the auto-check-box type makes the button checkable.
    if ((style & BS_TYPEMASK) == BS_AUTOCHECKBOX)
        pButton->setCheckable(true);
    pButton->setEnabled(!(style & WS_DISABLED));
    return PlaceControl(pButton, nID, nCtrlID, nWidth, nHeight) != nullptr;
}

QWidget* CToolBarEx::CtrlReplace(QWidget* pControl, UINT nID, int nWidth)
{
    // The control takes the command id as its own id and keeps its height.
    return PlaceControl(pControl, nID, nID, nWidth, 0) ? pControl : nullptr;
}

QWidget* CToolBarEx::CtrlInsert(QWidget* pControl, UINT nID, int nWidth, int nIndex)
{
    if (!pControl)
        return nullptr;
    pControl->setObjectName(QString::number(nID));
    pControl->setFont(font());
    pControl->setFixedWidth(nWidth);
    auto* place = new QWidgetAction(this);
    place->setDefaultWidget(pControl);
    place->setData(nID);
    place->setProperty(PLACE_WIDTH, nWidth);
    // An index out of range gives no action to insert before, so the control is appended.
    insertAction(ActionAt(nIndex), place);
    pControl->show();
    return pControl;
}

void CToolBarEx::DeleteButton(int nIndex)
{
    QAction* action = ActionAt(nIndex);
    if (!action)
        return;
    removeAction(action);
    // A control's place owns the control, so the control goes with it.
    delete action;
}

void CToolBarEx::RepositionControls()
{
    RecalcLayout();
}

void CToolBarEx::RecalcLayout()
{
    // Invalidating the layout and then adjusting the size lets the bar shrink or grow to fit its
    // items.
    if (layout())
        layout()->invalidate();
    updateGeometry();
    adjustSize();
}

int CToolBarEx::GetTextWidth() const
{
    return fontMetrics().averageCharWidth();
}

int CToolBarEx::GetTextHeight() const
{
    return fontMetrics().height();
}

QIcon CToolBarEx::GetBitmap(int nIndex) const
{
    const QAction* action = ActionAt(nIndex);
    return action ? action->icon() : QIcon();
}

void CToolBarEx::InvalidateButton(int nIndex)
{
    if (QWidget* widget = widgetForAction(ActionAt(nIndex)))
        widget->update();
}

void CToolBarEx::GetSizes(QSize& button, QSize& image) const
{
    // The button size is the first tool button's size hint; with no tool button, it is the icon
    // size.
    image = iconSize();
    button = image;
    for (QAction* action : actions())
    {
        if (auto* tool = qobject_cast<QToolButton*>(widgetForAction(action)))
        {
            button = tool->sizeHint();
            break;
        }
    }
}

bool CToolBarEx::HasButtonText() const
{
    return toolButtonStyle() != Qt::ToolButtonIconOnly;
}

QWidget* CToolBarEx::GetParentFrame() const
{
    // The top-level window that holds the bar.
    return window();
}

void CToolBarEx::OnIdleUpdateCmdUI()
{
    CMessageTarget* owner = GetOwner();
    if (!owner)
        return;
    // Separators are skipped; an owner answer of 0 leaves the item as it is.
    for (QAction* action : actions())
    {
        if (action->isSeparator())
            continue;
        CCmdUI cmd;
        QWidget* control = isPlace(action) ? widgetForAction(action) : nullptr;
        // A control answers to its own command id; it is greyed as a button
        // is, and keeps its own value.
        cmd.nID = control ? control->objectName().toUInt() : action->data().toUInt();
        if (!owner->SendMessage(WM_IDLEUPDATECMDUI, 0, reinterpret_cast<LPARAM>(&cmd)))
            continue;
        if (control)
        {
            control->setEnabled(cmd.bEnabled);
            continue;
        }
        action->setEnabled(cmd.bEnabled);
        // An action becomes checkable once the owner checks it, and stays checkable afterwards.
        if (cmd.bChecked || action->isCheckable())
        {
            action->setCheckable(true);
            action->setChecked(cmd.bChecked);
        }
    }
}

void CToolBarEx::showEvent(QShowEvent* e)
{
    QToolBar::showEvent(e);
    // A bar shows its owner's states from the moment it is seen.
    OnIdleUpdateCmdUI();
    m_idleTimer.start();
}

void CToolBarEx::hideEvent(QHideEvent* e)
{
    // Polling stops while the bar is hidden.
    m_idleTimer.stop();
    QToolBar::hideEvent(e);
}

void CToolBarEx::actionEvent(QActionEvent* e)
{
    QToolBar::actionEvent(e);
    QAction* action = e->action();
    if (e->type() == QEvent::ActionAdded)
    {
        if (QWidget* widget = widgetForAction(action))
        {
            // The filter goes on the widget and all its children, so an Alt-press on, say, a
            // combo's line edit also starts a drag.
            widget->installEventFilter(this);
            for (QWidget* child : widget->findChildren<QWidget*>())
                child->installEventFilter(this);
            if (auto* tool = qobject_cast<QToolButton*>(widget))
                tool->setAutoRaise(m_bFlatLook);
        }
        // Only plain buttons send WM_COMMAND; the connection is kept per action so that removing
        // the action can break it.
        if (!action->isSeparator() && !isPlace(action))
        {
            m_commands.insert(
                action, QObject::connect(action, &QAction::triggered, this,
                                         [this, action]
                                         { SendToOwner(WM_COMMAND, action->data().toUInt(), 0); }));
        }
    }
    else if (e->type() == QEvent::ActionRemoved)
    {
        // take gives an empty connection for a place or a separator.
        QObject::disconnect(m_commands.take(action));
        if (QWidget* widget = widgetForAction(action))
            widget->removeEventFilter(this);
    }
}

// Asking the frame

bool CToolBarEx::bQueryFrame(int code, int nIndex, const QAction* action) const
{
    // When the window does not take messages, every query is refused.
    auto* frame = dynamic_cast<CMessageTarget*>(GetParentFrame());
    if (!frame)
        return false;
    TBNOTIFY notify;
    notify.hdr.hwndFrom = const_cast<CToolBarEx*>(this);
    notify.hdr.idFrom = m_nBarID;
    notify.hdr.code = code;
    notify.iItem = nIndex;
    if (action)
    {
        notify.idCommand = action->isSeparator() ? 0 : action->data().toUInt();
        notify.bSeparator = action->isSeparator() || isPlace(action);
        // The text is sent only with a delete query.
        if (code == TBN_QUERYDELETE)
            notify.sText = FromQString(action->text());
    }
    return frame->SendMessage(WM_NOTIFY, m_nBarID, reinterpret_cast<LPARAM>(&notify)) != 0;
}

// Rearranging by drag

bool CToolBarEx::bIsDragging()
{
    return g_drag.bDragging;
}

int CToolBarEx::IndexOfWidget(const QObject* widget) const
{
    // Walks up from the watched object to the bar's direct child, then finds the action shown by
    // that child; returns -1 outside this bar.
    while (widget && widget->parent() != this)
        widget = widget->parent();
    if (!widget)
        return -1;
    const QList<QAction*> list = actions();
    for (int i = 0; i < list.size(); ++i)
        if (widgetForAction(list[i]) == widget)
            return i;
    return -1;
}

bool CToolBarEx::eventFilter(QObject* watched, QEvent* e)
{
    // Alt and the left button on an item of an adjustable bar start a drag when none is running;
    // the press is consumed.
    if (e->type() == QEvent::MouseButtonPress && m_bAdjustable && !g_drag.bDragging)
    {
        const auto* mouse = static_cast<QMouseEvent*>(e);
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::AltModifier))
        {
            const int index = IndexOfWidget(watched);
            if (index >= 0)
            {
                BeginDrag(index, mouse->globalPosition().toPoint());
                return true;
            }
        }
    }
    return QToolBar::eventFilter(watched, e);
}

void CToolBarEx::BeginDrag(int nIndex, const QPoint& globalPos)
{
    QAction* action = ActionAt(nIndex);
    // The frame must first allow the item to leave its place.
    if (!action || !bQueryFrame(TBN_QUERYDELETE, nIndex, action))
        return;
    g_drag = DragState();
    g_drag.bDragging = true;
    g_drag.pSource = this;
    g_drag.pAction = action;
    g_drag.ptDrop = globalPos;
    g_drag.pDropBar = this;
    g_drag.bDragCursor = true;
    setCursor(Qt::DragMoveCursor);
    // The grab brings every move and the release to this bar; the focus brings Escape and focus
    // loss.
    grabMouse();
    setFocus(Qt::MouseFocusReason);
    ShowMarker(nIndex);
}

CToolBarEx* CToolBarEx::FindDropBar(const QPoint& globalPos) const
{
    const QWidget* frame = GetParentFrame();
    // Walks up from the widget under the cursor to the first adjustable bar of the same window;
    // returns null outside all such bars, where a drop deletes the item.
    for (QWidget* widget = QApplication::widgetAt(globalPos); widget;
         widget = widget->parentWidget())
    {
        auto* bar = dynamic_cast<CToolBarEx*>(widget);
        if (bar && bar->IsAdjustable() && bar->GetParentFrame() == frame)
            return bar;
    }
    return nullptr;
}

int CToolBarEx::GapAt(const QPoint& globalPos) const
{
    const QPoint local = mapFromGlobal(globalPos);
    const bool horizontal = orientation() == Qt::Horizontal;
    // Returns the first item with a non-empty rectangle whose centre lies past the cursor along
    // the bar: with centres at 12 and 36, x = 30 gives gap 1. Past them all, it returns the count.
    for (int i = 0; i < GetCount(); ++i)
    {
        const QRect r = GetItemRect(i);
        if (r.isEmpty())
            continue;
        if ((horizontal ? local.x() : local.y()) < (horizontal ? r.center().x() : r.center().y()))
            return i;
    }
    return GetCount();
}

void CToolBarEx::ShowMarker(int nGap)
{
    if (!m_pMarker)
    {
        // The marker is made once per bar, as its child, and filled with the text colour.
        auto* marker = new QFrame(this);
        marker->setAutoFillBackground(true);
        QPalette pal = marker->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::WindowText));
        marker->setPalette(pal);
        m_pMarker = marker;
    }
    const bool horizontal = orientation() == Qt::Horizontal;
    QRect at = GetItemRect(std::min(nGap, GetCount() - 1));
    // A 3-pixel line on the leading edge of the item at the gap, or just past the last item's
    // trailing edge when the gap equals the count.
    int edge = nGap < GetCount() ? (horizontal ? at.left() : at.top())
                                 : (horizontal ? at.right() : at.bottom()) + 1;
    m_pMarker->setGeometry(horizontal ? QRect(edge - 1, 2, 3, height() - 4)
                                      : QRect(2, edge - 1, width() - 4, 3));
    m_pMarker->raise();
    m_pMarker->show();
}

void CToolBarEx::HideMarker()
{
    if (m_pMarker)
        m_pMarker->hide();
}

void CToolBarEx::DragTo(const QPoint& globalPos)
{
    CToolBarEx* bar = FindDropBar(globalPos);
    // The marker leaves any bar the cursor has left; outside every bar the cursor turns to the
    // forbidden shape.
    if (g_drag.pDropBar && g_drag.pDropBar != bar)
        g_drag.pDropBar->HideMarker();
    g_drag.pDropBar = bar;
    g_drag.bDragCursor = bar != nullptr;
    g_drag.ptDrop = globalPos;
    setCursor(bar ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    if (bar)
        bar->ShowMarker(bar->GapAt(globalPos));
}

void CToolBarEx::MoveAction(QAction* action, CToolBarEx& to, int nGap)
{
    QAction* before = to.ActionAt(nGap);
    // Dropping in front of itself changes nothing.
    if (before == action)
        return;
    removeAction(action);
    // The target bar becomes the action's parent and so owns it.
    action->setParent(&to);
    to.insertAction(before, action);
}

void CToolBarEx::Drop(const QPoint& globalPos)
{
    QAction* action = g_drag.pAction;
    CToolBarEx* bar = FindDropBar(globalPos);
    const int from = static_cast<int>(actions().indexOf(action));
    // Nothing happens if the item is no longer on this bar.
    if (from < 0)
        return;
    if (bar == this)
    {
        const int gap = GapAt(globalPos);
        if (gap == from + 1)
        {
            // Just after itself: a separator before it, unless one is there.
            QAction* previous = ActionAt(from - 1);
            if (!previous || !previous->isSeparator())
                insertSeparator(action);
        }
        else if (gap != from && bQueryFrame(TBN_QUERYINSERT, gap, action))
            MoveAction(action, *this, gap);
    }
    else if (bar)
    {
        // Another bar takes the item at the gap under the cursor and then drops its own trailing
        // separators.
        MoveAction(action, *bar, bar->GapAt(globalPos));
        bar->RemoveTrailingSeparators();
        bar->RecalcLayout();
    }
    else
        DeleteButton(from);
    RemoveTrailingSeparators();
}

void CToolBarEx::EndDrag()
{
    if (g_drag.pDropBar)
        g_drag.pDropBar->HideMarker();
    HideMarker();
    // Markers are hidden on both bars before the state is cleared, since the drop bar is known
    // only through that state.
    g_drag = DragState();
    releaseMouse();
    unsetCursor();
    RecalcLayout();
}

void CToolBarEx::RemoveTrailingSeparators()
{
    // A control's place stays: only plain separators go.
    for (int i = GetCount() - 1; i >= 0; --i)
    {
        QAction* action = ActionAt(i);
        // Stops at the first item from the end that is not a separator, or that the frame keeps.
        if (!action->isSeparator() || !bQueryFrame(TBN_QUERYDELETE, i, action))
            break;
        DeleteButton(i);
    }
}

void CToolBarEx::mouseMoveEvent(QMouseEvent* e)
{
    // Only the bar that started the drag follows it.
    if (g_drag.bDragging && g_drag.pSource == this)
    {
        DragTo(e->globalPosition().toPoint());
        return;
    }
    QToolBar::mouseMoveEvent(e);
}

void CToolBarEx::mouseReleaseEvent(QMouseEvent* e)
{
    if (g_drag.bDragging && g_drag.pSource == this && e->button() == Qt::LeftButton)
    {
        Drop(e->globalPosition().toPoint());
        EndDrag();
        return;
    }
    QToolBar::mouseReleaseEvent(e);
}

void CToolBarEx::keyPressEvent(QKeyEvent* e)
{
    // Escape cancels without a drop, so nothing moves.
    if (g_drag.bDragging && g_drag.pSource == this && e->key() == Qt::Key_Escape)
    {
        EndDrag();
        return;
    }
    QToolBar::keyPressEvent(e);
}

void CToolBarEx::keyReleaseEvent(QKeyEvent* e)
{
    if (g_drag.bDragging && g_drag.pSource == this && e->key() == Qt::Key_Escape)
    {
        EndDrag();
        return;
    }
    QToolBar::keyReleaseEvent(e);
}

void CToolBarEx::focusOutEvent(QFocusEvent* e)
{
    // Losing focus cancels the drag in the same way.
    if (g_drag.bDragging && g_drag.pSource == this)
        EndDrag();
    QToolBar::focusOutEvent(e);
}
