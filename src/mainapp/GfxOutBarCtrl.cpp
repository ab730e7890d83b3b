/*
 * Draws and runs an outlook-style bar: a stack of folder buttons, with the selected folder's items
 * shown as icons and wrapped labels between the buttons above and below it. All geometry is
 * computed on demand from the folders, the selected folder and the first shown item, and HitTest
 * maps a point through the same layout that painting uses. A mouse press sets m_press; the moves
 * and the release that follow finish the gesture (folder select, item click, drag reorder or arrow
 * scroll). The owner hears of clicks and drags through Notify. Timers, either the bar's own or
 * ones handed in through IBarTimers, drive hovering, repeated scrolling, tooltips and the folder
 * slide.
 */
#include "mainapp/GfxOutBarCtrl.h"

#include "mainapp/BarTimers.h"
#include "mainapp/ImageList.h"
#include "toolwell/ui/EMCToolTip.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/WindowStyles.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace
{
// The icon size when the bar has no image list.
constexpr int DEFAULT_ICON = 32;

// A frame of one pixel: topLeft along the top and left, bottomRight along
// the bottom and right.
void Draw3dRect(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    // The top and left lines stop one pixel short, so the bottom-right colour takes the corners.
    // For a 10 by 4 rectangle at 0,0, the top line covers x 0 to 8 and the right line is x 9 on
    // all four rows.
    painter.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}
} // namespace

// A tip is kept only for an item that has text; an item without text gets an empty tip.
CGfxOutBarCtrl::CBarItem::CBarItem(const CString& text, const CString& tip, int image,
                                   std::uintptr_t data)
    : nImage(image), sText(text), dwData(data), sTip(text.IsEmpty() ? CString() : tip)
{
}

int CGfxOutBarCtrl::CBarFolder::InsertItem(int nIndex, std::unique_ptr<CBarItem> item)
{
    // Any index outside 0 to the count, negative ones included, appends. For example, with 3 items
    // an index of -1 or 7 inserts at 3, and 3 is returned.
    if (nIndex < 0 || nIndex > GetItemCount())
        nIndex = GetItemCount();
    items.insert(items.begin() + nIndex, std::move(item));
    return nIndex;
}

CGfxOutBarCtrl::CGfxOutBarCtrl(QWidget* pParent) : QWidget(pParent)
{
    // Mouse tracking makes moves arrive without a pressed button, which hover highlighting needs.
    // Opaque painting fits because paintEvent copies a buffer of the full size over the widget.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

CGfxOutBarCtrl::~CGfxOutBarCtrl()
{
    // The tooltip is made with the parent widget as its parent, so it is deleted here rather than
    // left behind the bar.
    CloseToolTip();
}

bool CGfxOutBarCtrl::Create(std::uint32_t dwStyle, const QRect& rect, QWidget* pParent,
                            unsigned int nId, std::uint32_t dwFlags)
{
    // Of dwStyle, only WS_VISIBLE is used; the call always returns true.
    m_dwFlags = dwFlags;
    setParent(pParent);
    setObjectName(QString::number(nId));
    setGeometry(rect);
    setVisible((dwStyle & WS_VISIBLE) != 0);
    return true;
}

void CGfxOutBarCtrl::SetTimers(IBarTimers* pTimers)
{
    // The bar's own running timers are stopped before the switch, so they cannot fire after it.
    for (auto& [id, timer] : m_qtTimers)
        timer.stop();
    m_pTimers = pTimers;
}

CImageList* CGfxOutBarCtrl::SetImageList(CImageList* pList, int nKind)
{
    // Only the two known kinds have a slot; any other kind changes nothing and returns null. The
    // previous list is returned, not deleted.
    CImageList** slot = nKind == fLargeIconList   ? &m_pLargeImageList
                        : nKind == fSmallIconList ? &m_pSmallImageList
                                                  : nullptr;
    if (!slot)
        return nullptr;
    CImageList* previous = *slot;
    *slot = pList;
    update();
    return previous;
}

int CGfxOutBarCtrl::AddFolder(const CString& name, std::uintptr_t data)
{
    m_folders.push_back(std::make_unique<CBarFolder>(name, data));
    update();
    // Folders are only ever appended, so the new folder's index is the last one.
    return GetFolderCount() - 1;
}

int CGfxOutBarCtrl::InsertItem(int nFolder, int nIndex, const CString& text, const CString& tip,
                               int nImage, std::uintptr_t data)
{
    if (nFolder < 0 || nFolder >= GetFolderCount())
        return -1;
    const int used = m_folders[static_cast<std::size_t>(nFolder)]->InsertItem(
        nIndex, std::make_unique<CBarItem>(text, tip, nImage, data));
    update();
    return used;
}

// Reads the selected folder only. It returns 0 when no folder is selected or nIndex is out of
// range, which cannot be told apart from stored data of 0.
std::uintptr_t CGfxOutBarCtrl::GetItemData(int nIndex) const
{
    const CBarFolder* folder = SelectedFolder();
    if (!folder || nIndex < 0 || nIndex >= folder->GetItemCount())
        return 0;
    return folder->items[static_cast<std::size_t>(nIndex)]->dwData;
}

const CGfxOutBarCtrl::CBarFolder* CGfxOutBarCtrl::pGetFolder(int nFolder) const
{
    if (nFolder < 0 || nFolder >= GetFolderCount())
        return nullptr;
    return m_folders[static_cast<std::size_t>(nFolder)].get();
}

const CGfxOutBarCtrl::CBarFolder* CGfxOutBarCtrl::SelectedFolder() const
{
    return pGetFolder(m_nSelFolder);
}

// --- Geometry ----------------------------------------------------------------

QRect CGfxOutBarCtrl::GetFolderRect(int nFolder) const
{
    const int n = GetFolderCount();
    if (nFolder < 0 || nFolder >= n)
        return QRect();
    // Folders up to and including the selected one stack from the top, one pixel up so that
    // neighbouring frames overlap; the rest stack from the bottom. For example, with 4 folders,
    // FOLDER_HEIGHT h, folder 1 selected and a height of 300: folder 0 is at y -1, folder 1 at
    // h-1, folder 2 at 300-2h and folder 3 at 300-h.
    if (nFolder <= m_nSelFolder)
        return QRect(0, nFolder * FOLDER_HEIGHT - 1, width(), FOLDER_HEIGHT);
    return QRect(0, height() - (n - nFolder) * FOLDER_HEIGHT, width(), FOLDER_HEIGHT);
}

QRect CGfxOutBarCtrl::GetInsideRect() const
{
    const int n = GetFolderCount();
    // With no folder selected, the whole widget is the item area.
    if (!SelectedFolder())
        return rect();
    // The item area runs from below the selected button to above the first lower button. Its
    // height is clamped at 0 when the widget is too short for all the buttons.
    const int top = (m_nSelFolder + 1) * FOLDER_HEIGHT - 1;
    const int bottom = height() - (n - m_nSelFolder - 1) * FOLDER_HEIGHT;
    return QRect(0, top, width(), std::max(0, bottom - top));
}

QSize CGfxOutBarCtrl::IconSize() const
{
    // The layout uses the large list's image size when that list has images, and 32 by 32
    // otherwise; the small list plays no part in the layout.
    if (m_pLargeImageList && m_pLargeImageList->GetImageCount() > 0)
        return m_pLargeImageList->GetImageSize();
    return QSize(DEFAULT_ICON, DEFAULT_ICON);
}

QSize CGfxOutBarCtrl::LabelSize(const CBarItem& item, int nWidth) const
{
    if (item.sText.IsEmpty())
        return QSize(0, 0);
    // The label is wrapped to nWidth, and the 65536-pixel height only bounds the text so that the
    // wrap is never cut off. A width below 1 is raised to 1.
    return fontMetrics()
        .boundingRect(QRect(0, 0, std::max(1, nWidth), 1 << 16),
                      Qt::AlignHCenter | Qt::TextWordWrap, ToQString(item.sText))
        .size();
}

int CGfxOutBarCtrl::ItemHeight(const CBarItem& item, int nWidth) const
{
    // An item's height is its icon, its label, the gap between them and the gap to the next item.
    // The width sets how the label wraps, so the height can differ from item to item.
    return IconSize().height() + LabelSize(item, nWidth).height() + LABEL_OFFSET + ITEM_SPACING;
}

bool CGfxOutBarCtrl::LayoutItem(const CBarFolder& folder, int nIndex, const QRect& area, int nFirst,
                                QRect* pIcon, QRect* pLabel) const
{
    if (nIndex < nFirst || nIndex >= folder.GetItemCount())
        return false;
    // The place is found by adding up the heights of the items from nFirst to nIndex, so each call
    // is linear in the distance from the first shown item. An item before nFirst has no place, and
    // the call returns false.
    int y = area.top() + MARGIN;
    for (int i = nFirst; i < nIndex; ++i)
        y += ItemHeight(*folder.items[static_cast<std::size_t>(i)], area.width());
    const CBarItem& item = *folder.items[static_cast<std::size_t>(nIndex)];
    const QSize icon = IconSize();
    const QSize label = LabelSize(item, area.width());
    // Both rectangles are centred horizontally in the area, and the label starts LABEL_OFFSET
    // below the icon.
    if (pIcon)
        *pIcon =
            QRect(area.left() + (area.width() - icon.width()) / 2, y, icon.width(), icon.height());
    if (pLabel)
        *pLabel = QRect(area.left() + (area.width() - label.width()) / 2,
                        y + icon.height() + LABEL_OFFSET, label.width(), label.height());
    return true;
}

QRect CGfxOutBarCtrl::GetIconRect(int nIndex) const
{
    QRect icon;
    if (const CBarFolder* folder = SelectedFolder())
        LayoutItem(*folder, nIndex, GetInsideRect(), m_nFirstItem, &icon, nullptr);
    return icon;
}

QRect CGfxOutBarCtrl::GetLabelRect(int nIndex) const
{
    QRect label;
    if (const CBarFolder* folder = SelectedFolder())
        LayoutItem(*folder, nIndex, GetInsideRect(), m_nFirstItem, nullptr, &label);
    return label;
}

bool CGfxOutBarCtrl::bLastItemVisible() const
{
    const CBarFolder* folder = SelectedFolder();
    // An empty folder, or one scrolled past its last item, counts as fully shown, so there is no
    // scrolling down.
    if (!folder || folder->GetItemCount() == 0)
        return true;
    const int last = folder->GetItemCount() - 1;
    if (last < m_nFirstItem)
        return true;
    const QRect label = GetLabelRect(last);
    const QRect inside = GetInsideRect();
    // The last item counts as visible only when the bottom of its label fits inside the item area.
    return label.top() + label.height() <= inside.top() + inside.height();
}

bool CGfxOutBarCtrl::bCanScroll(bool bDown) const
{
    return bDown ? !bLastItemVisible() : m_nFirstItem > 0;
}

bool CGfxOutBarCtrl::bUpArrowShown() const
{
    // The arrows are hidden during a slide and from a resize until the next paint.
    return !m_bArrowsHidden && !m_slide.bActive && bCanScroll(false);
}

bool CGfxOutBarCtrl::bDownArrowShown() const
{
    return !m_bArrowsHidden && !m_slide.bActive && bCanScroll(true);
}

QRect CGfxOutBarCtrl::GetUpArrowRect() const
{
    // The arrow buttons are squares as wide as the style's scroll bar. They sit at the right of
    // the item area, MARGIN in from its top or bottom corner.
    const int side = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QRect inside = GetInsideRect();
    return QRect(inside.left() + inside.width() - MARGIN - side, inside.top() + MARGIN, side, side);
}

QRect CGfxOutBarCtrl::GetDownArrowRect() const
{
    const int side = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QRect inside = GetInsideRect();
    return QRect(inside.left() + inside.width() - MARGIN - side,
                 inside.top() + inside.height() - MARGIN - side, side, side);
}

int CGfxOutBarCtrl::HitTest(QPoint pt, int* pIndex) const
{
    if (pIndex)
        *pIndex = -1;
    // The order of the tests settles overlaps: arrows win over the items under them, and folder
    // buttons win over the item area. Items are checked from the first shown one and stop at the
    // first icon that starts below the area.
    if (bUpArrowShown() && GetUpArrowRect().contains(pt))
        return htUpScroll;
    if (bDownArrowShown() && GetDownArrowRect().contains(pt))
        return htDownScroll;
    for (int i = 0; i < GetFolderCount(); ++i)
        if (GetFolderRect(i).contains(pt))
        {
            if (pIndex)
                *pIndex = i;
            return htFolder;
        }
    const CBarFolder* folder = SelectedFolder();
    const QRect inside = GetInsideRect();
    if (!folder || !inside.contains(pt))
        return htNothing;
    for (int i = m_nFirstItem; i < folder->GetItemCount(); ++i)
    {
        QRect icon, label;
        LayoutItem(*folder, i, inside, m_nFirstItem, &icon, &label);
        if (icon.top() >= inside.top() + inside.height())
            break;
        if (icon.contains(pt) || label.contains(pt))
        {
            if (pIndex)
                *pIndex = i;
            return htItem;
        }
    }
    return htNothing;
}

// --- Timers ------------------------------------------------------------------

void CGfxOutBarCtrl::StartTimer(unsigned int nId, int nPeriod)
{
    // A handed-in IBarTimers takes over when there is one. Otherwise each id has its own timer in
    // m_qtTimers, whose events reach timerEvent; a negative period is raised to 0, and starting a
    // running id restarts it.
    if (m_pTimers)
        m_pTimers->SetTimer(nId, nPeriod);
    else
        m_qtTimers[nId].start(std::max(0, nPeriod), this);
}

void CGfxOutBarCtrl::StopTimer(unsigned int nId)
{
    if (m_pTimers)
        m_pTimers->KillTimer(nId);
    else if (auto found = m_qtTimers.find(nId); found != m_qtTimers.end())
        found->second.stop();
}

void CGfxOutBarCtrl::timerEvent(QTimerEvent* pEvent)
{
    // A Qt timer event is mapped back to its bar id through its timer id; events of any other
    // timer go to QWidget.
    for (auto& [id, timer] : m_qtTimers)
        if (timer.timerId() == pEvent->timerId())
        {
            OnTimer(id);
            return;
        }
    QWidget::timerEvent(pEvent);
}

QPoint CGfxOutBarCtrl::CursorPos() const
{
    return mapFromGlobal(QCursor::pos());
}

void CGfxOutBarCtrl::OnTimer(unsigned int nId)
{
    switch (nId)
    {
    case TIMER_HOVER:
        // Hover ends only once the cursor is outside the widget; until then the timer keeps
        // checking every HOVER_PERIOD, and mouse moves restart it.
        if (!rect().contains(CursorPos()))
        {
            HighlightFolder(-1);
            HighlightItem(-1);
            StopTimer(TIMER_HOVER);
        }
        break;
    case TIMER_SCROLL:
    {
        // Repeated scrolling goes on only while an arrow is held, and it scrolls only when the
        // cursor is still over that arrow. Once no more scrolling is possible that way, the timer
        // stops and the arrow's pressed look is cleared.
        const bool bDown = m_press == Press::DownArrow;
        if (m_press != Press::UpArrow && m_press != Press::DownArrow)
        {
            StopTimer(TIMER_SCROLL);
            break;
        }
        if (HitTest(m_ptMouse) == (bDown ? htDownScroll : htUpScroll) && bCanScroll(bDown))
            Scroll(bDown);
        if (!bCanScroll(bDown))
        {
            StopTimer(TIMER_SCROLL);
            m_bPressedLook = false;
        }
        break;
    }
    case TIMER_TOOLTIP:
    {
        // A one-shot delay. The tip shows only if the cursor still rests on the same item of the
        // same folder as when the delay began, no tip is open, tips are enabled, and there is a
        // parent to hold the tip. It is placed at the cursor in parent coordinates, one label
        // height lower.
        StopTimer(TIMER_TOOLTIP);
        int nItem = -1;
        const QPoint cursor = CursorPos();
        const CBarFolder* folder = SelectedFolder();
        if (HitTest(cursor, &nItem) == htItem && nItem == m_nTipItem &&
            m_nSelFolder == m_nTipFolder && !m_pToolTip && m_bTooltipsEnabled && folder &&
            parentWidget())
        {
            m_pToolTip = new CEMCToolTip(folder->items[static_cast<std::size_t>(nItem)]->sTip,
                                         parentWidget());
            const QPoint at = parentWidget()->mapFromGlobal(mapToGlobal(cursor));
            m_pToolTip->MoveTo(QPoint(at.x(), at.y() + m_pToolTip->GetLabelHeight()));
        }
        // Clearing the waiting item means that a new hover has to start a new delay.
        m_nTipFolder = -1;
        m_nTipItem = -1;
        break;
    }
    case TIMER_SLIDE:
        // Each tick moves the new content by one folder height, so a 300-pixel area takes 300 /
        // FOLDER_HEIGHT ticks, rounded up.
        m_slide.nOffset += FOLDER_HEIGHT;
        if (m_slide.nOffset >= m_slide.newContent.height())
        {
            // Resetting m_slide drops both pictures and lets the arrows and the item hover show
            // again.
            m_slide = Slide();
            StopTimer(TIMER_SLIDE);
        }
        update();
        break;
    default:
        break;
    }
}

// --- Folders and scrolling ---------------------------------------------------

void CGfxOutBarCtrl::SelectFolder(int nFolder)
{
    // Choosing the selected folder or a folder that does not exist does nothing; a newly selected
    // folder always starts at its first item.
    if (nFolder == m_nSelFolder || nFolder < 0 || nFolder >= GetFolderCount())
        return;
    const int old = m_nSelFolder;
    const int oldFirst = m_nFirstItem;
    m_nSelFolder = nFolder;
    m_nFirstItem = 0;
    HighlightFolder(-1);
    HighlightItem(-1);
    const QSize area = GetInsideRect().size();
    // The slide needs the animation flag, a tick that is not negative, a visible bar, a non-empty
    // item area and an old folder to slide from; otherwise the change shows at once. Both folders
    // are drawn to pictures first, because during the slide only those pictures are painted.
    if ((m_dwFlags & fAnimation) && m_nAnimationTick >= 0 && isVisible() && !area.isEmpty() &&
        pGetFolder(old))
    {
        m_slide.oldContent = DrawFolderContent(old, area, oldFirst);
        m_slide.newContent = DrawFolderContent(nFolder, area, 0);
        // A folder further down the list slides in from below.
        m_slide.bUpwards = nFolder > old;
        m_slide.nOffset = 0;
        m_slide.bActive = true;
        StartTimer(TIMER_SLIDE, m_nAnimationTick);
    }
    update();
}

void CGfxOutBarCtrl::Scroll(bool bDown)
{
    // There is no bounds check here; the callers test bCanScroll first.
    m_nFirstItem += bDown ? 1 : -1;
    update();
}

// --- Mouse and keys ----------------------------------------------------------

void CGfxOutBarCtrl::mousePressEvent(QMouseEvent* pEvent)
{
    // A second press during a gesture goes to QWidget, so the first gesture stays in charge.
    if (pEvent->button() == Qt::LeftButton && m_press == Press::None)
        OnLButtonDown(pEvent->position().toPoint());
    else
        QWidget::mousePressEvent(pEvent);
}

void CGfxOutBarCtrl::mouseMoveEvent(QMouseEvent* pEvent)
{
    OnMouseMove(pEvent->position().toPoint());
}

void CGfxOutBarCtrl::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // Releases of other buttons, and releases with no gesture going on, go to QWidget.
    if (pEvent->button() == Qt::LeftButton && m_press != Press::None)
        OnLButtonUp(pEvent->position().toPoint());
    else
        QWidget::mouseReleaseEvent(pEvent);
}

void CGfxOutBarCtrl::keyPressEvent(QKeyEvent* pEvent)
{
    // While a button is held the keys go nowhere but Escape.
    if (m_press != Press::None && pEvent->key() != Qt::Key_Escape)
        pEvent->accept();
    else
        QWidget::keyPressEvent(pEvent);
}

void CGfxOutBarCtrl::OnLButtonDown(QPoint pt)
{
    // Taking focus makes the key handling in keyPressEvent apply during the gesture.
    setFocus(Qt::MouseFocusReason);
    m_ptMouse = pt;
    int nIndex = -1;
    // A press on nothing leaves m_press at None, so the moves and the release that follow are
    // treated as plain hovering.
    switch (HitTest(pt, &nIndex))
    {
    case htFolder:
        m_press = Press::Folder;
        break;
    case htItem:
        m_press = Press::Item;
        m_bDragging = false;
        m_nDropTarget = -1;
        break;
    case htUpScroll:
        m_press = Press::UpArrow;
        // The scroll timer repeats the scrolling while the arrow is held, and the release scrolls
        // one more step if it lands on the same arrow.
        StartTimer(TIMER_SCROLL, SCROLL_PERIOD);
        break;
    case htDownScroll:
        m_press = Press::DownArrow;
        StartTimer(TIMER_SCROLL, SCROLL_PERIOD);
        break;
    default:
        return;
    }
    m_nPressIndex = nIndex;
    m_bPressedLook = true;
    update();
}

void CGfxOutBarCtrl::OnMouseMove(QPoint pt)
{
    m_ptMouse = pt;
    int nIndex = -1;
    const int hit = HitTest(pt, &nIndex);
    switch (m_press)
    {
    // Without a press, a move only hovers. What is under the cursor is highlighted, the hover
    // timer is restarted so that leaving the widget is noticed, and folder buttons get the
    // pointing-hand cursor.
    case Press::None:
        if (hit == htFolder)
        {
            HighlightItem(-1);
            HighlightFolder(nIndex);
        }
        else if (hit == htItem)
        {
            HighlightFolder(-1);
            HighlightItem(nIndex);
        }
        else
        {
            HighlightFolder(-1);
            HighlightItem(-1);
        }
        if (hit == htFolder || hit == htItem)
            StartTimer(TIMER_HOVER, HOVER_PERIOD);
        if (hit == htFolder)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
        return;
    case Press::Folder:
        m_bPressedLook = hit == htFolder && nIndex == m_nPressIndex;
        break;
    case Press::Item:
        // Once the cursor leaves the pressed item and the bar allows dragging, the press becomes a
        // drag for good. From then on the cursor shows whether the point is a drop target.
        if (!m_bDragging)
        {
            m_bPressedLook = hit == htItem && nIndex == m_nPressIndex;
            m_bDragging = !m_bPressedLook && (m_dwFlags & fDragItems);
        }
        if (m_bDragging)
        {
            m_nDropTarget = DropTarget(pt);
            setCursor(m_nDropTarget >= 0 ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
        }
        break;
    case Press::UpArrow:
        m_bPressedLook = hit == htUpScroll;
        break;
    case Press::DownArrow:
        m_bPressedLook = hit == htDownScroll;
        break;
    }
    update();
}

int CGfxOutBarCtrl::DropTarget(QPoint pt) const
{
    int nIndex = -1;
    const int hit = HitTest(pt, &nIndex);
    // Over an item, the target is that item's index; over empty item area it is the item count,
    // which means the end; anywhere else it is -1.
    if (hit == htItem)
        return nIndex;
    const CBarFolder* folder = SelectedFolder();
    if (hit == htNothing && folder && GetInsideRect().contains(pt))
        return folder->GetItemCount();
    return -1;
}

void CGfxOutBarCtrl::OnLButtonUp(QPoint pt)
{
    m_ptMouse = pt;
    // The gesture state is copied and cleared first, so that whatever the release starts (a folder
    // select, a notice to the owner or the end of a drag) finds the bar idle.
    const Press press = m_press;
    const int nPressed = m_nPressIndex;
    const bool bDragging = m_bDragging;
    m_press = Press::None;
    m_nPressIndex = -1;
    m_bPressedLook = false;
    m_bDragging = false;
    m_nDropTarget = -1;
    unsetCursor();
    update();

    int nIndex = -1;
    const int hit = HitTest(pt, &nIndex);
    switch (press)
    {
    case Press::Folder:
        // A folder is selected when the release lands on any folder other than the selected one;
        // it need not be the folder that was pressed.
        if (hit == htFolder && nIndex != m_nSelFolder)
            SelectFolder(nIndex);
        break;
    case Press::Item:
        // A drag ends in EndDrag. Otherwise a click is reported only when the release lands on the
        // same item as the press.
        if (bDragging)
            EndDrag(nPressed, pt);
        else if (hit == htItem && nIndex == nPressed)
            Notify(NM_OB_ITEMCLICK, nIndex);
        break;
    case Press::UpArrow:
    case Press::DownArrow:
    {
        const bool bDown = press == Press::DownArrow;
        if (hit == (bDown ? htDownScroll : htUpScroll) && bCanScroll(bDown))
            Scroll(bDown);
        StopTimer(TIMER_SCROLL);
        break;
    }
    case Press::None:
        break;
    }
}

void CGfxOutBarCtrl::EndDrag(int nSource, QPoint pt)
{
    const int target = DropTarget(pt);
    // Nothing happens when there is no target, the item is dropped on itself, or no folder is
    // selected. The owner can refuse by answering 0 to NM_OB_DRAGITEM, and with no owner Notify
    // returns 0, so nothing moves.
    if (target < 0 || target == nSource || m_nSelFolder < 0)
        return;
    DragInfo info{m_nSelFolder, nSource, target};
    if (Notify(NM_OB_DRAGITEM, reinterpret_cast<LPARAM>(&info)) == 0)
        return;
    auto& items = m_folders[static_cast<std::size_t>(m_nSelFolder)]->items;
    if (nSource < 0 || nSource >= static_cast<int>(items.size()))
        return;
    std::unique_ptr<CBarItem> item = std::move(items[static_cast<std::size_t>(nSource)]);
    items.erase(items.begin() + nSource);
    // Taking the item out moves the later items down by one, so a target behind the source is
    // lowered by one. For example, with items A B C D, dragging A (0) to target 3 leaves B C D and
    // places it at 2, giving B C A D; target 4, the end, gives place 3 and B C D A.
    const int place =
        std::min(target > nSource ? target - 1 : target, static_cast<int>(items.size()));
    items.insert(items.begin() + place, std::move(item));
    update();
}

LRESULT CGfxOutBarCtrl::Notify(WPARAM wParam, LPARAM lParam)
{
    // The owner's answer is returned, or 0 when there is no owner.
    return m_pOwner ? m_pOwner->SendMessage(WM_OUTBAR_NOTIFY, wParam, lParam) : 0;
}

// --- Hover -------------------------------------------------------------------

void CGfxOutBarCtrl::HighlightFolder(int nFolder)
{
    if (nFolder == m_nHighlightFolder)
        return;
    m_nHighlightFolder = nFolder;
    update();
}

void CGfxOutBarCtrl::HighlightItem(int nIndex)
{
    if (nIndex == m_nHighlightItem)
        return;
    m_nHighlightItem = nIndex;
    // Leaving the items closes any open tip. Entering an item while no tip is open starts the
    // tooltip delay for that item and folder; moving between items while a tip shows keeps the tip
    // that is open.
    if (nIndex < 0)
    {
        CloseToolTip();
    }
    else if (!m_pToolTip)
    {
        m_nTipFolder = m_nSelFolder;
        m_nTipItem = nIndex;
        StartTimer(TIMER_TOOLTIP, TOOLTIP_DELAY);
    }
    update();
}

void CGfxOutBarCtrl::CloseToolTip()
{
    // The tip is deleted and the pointer cleared, so the tooltip timer may open a new one.
    delete m_pToolTip.data();
    m_pToolTip = nullptr;
}

void CGfxOutBarCtrl::resizeEvent(QResizeEvent* pEvent)
{
    // The arrows stay hidden from a resize until the next paint clears the flag, so a press in
    // between does not hit an arrow placed for the old size.
    m_bArrowsHidden = true;
    QWidget::resizeEvent(pEvent);
}

// --- Painting ----------------------------------------------------------------

void CGfxOutBarCtrl::DrawFolderButton(QPainter& painter, int nFolder) const
{
    const QRect r = GetFolderRect(nFolder);
    const QPalette& colours = palette();
    // A folder button looks pressed only while the press on it lasts and the cursor is still over
    // it.
    const bool bPressed = m_press == Press::Folder && m_nPressIndex == nFolder && m_bPressedLook;
    painter.fillRect(r, colours.color(QPalette::Button));
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colours.color(QPalette::Button));
    const QRect frame = r.adjusted(0, 1, 0, 0);
    if (bPressed)
    {
        Draw3dRect(painter, frame, colours.color(QPalette::Shadow), colours.color(QPalette::Light));
        Draw3dRect(painter, frame.adjusted(1, 1, -1, -1), colours.color(QPalette::Dark),
                   colours.color(QPalette::Midlight));
    }
    else
    {
        Draw3dRect(painter, frame, colours.color(QPalette::Light), colours.color(QPalette::Shadow));
        Draw3dRect(painter, frame.adjusted(1, 1, -1, -1), colours.color(QPalette::Midlight),
                   colours.color(QPalette::Dark));
    }
    const CBarFolder* pFolder = pGetFolder(nFolder);
    painter.setPen(colours.color(QPalette::ButtonText));
    // The pressed look moves the caption one pixel right and one pixel down.
    painter.drawText(frame.translated(bPressed ? 1 : 0, bPressed ? 1 : 0),
                     Qt::AlignCenter | Qt::TextSingleLine, ToQString(pFolder->sName));
}

void CGfxOutBarCtrl::DrawItems(QPainter& painter, const QRect& area, int nFolder, int nFirst) const
{
    const CBarFolder* folder = pGetFolder(nFolder);
    if (!folder)
        return;
    painter.setPen(m_crTextColor);
    for (int i = nFirst; i < folder->GetItemCount(); ++i)
    {
        QRect icon, label;
        LayoutItem(*folder, i, area, nFirst, &icon, &label);
        // Drawing stops at the first item whose icon starts below the area; a partly shown item is
        // cut off by the caller's clip.
        if (icon.top() >= area.top() + area.height())
            break;
        const CBarItem& item = *folder->items[static_cast<std::size_t>(i)];
        // An item with a negative image, or a bar without a large image list, shows only its
        // label.
        if (item.nImage >= 0 && m_pLargeImageList)
            m_pLargeImageList->Draw(painter, item.nImage, icon.topLeft());
        painter.drawText(label.adjusted(-1, 0, 1, 0), Qt::AlignHCenter | Qt::TextWordWrap,
                         ToQString(item.sText));
    }
}

QPixmap CGfxOutBarCtrl::DrawFolderContent(int nFolder, QSize size, int nFirst) const
{
    // The folder's items as they look from the given first item, used as a still picture for the
    // slide.
    QPixmap content(size);
    content.fill(m_crBackGroundColor);
    QPainter painter(&content);
    painter.setFont(font());
    DrawItems(painter, QRect(QPoint(0, 0), size), nFolder, nFirst);
    return content;
}

void CGfxOutBarCtrl::DrawArrow(QPainter& painter, const QRect& r, bool bDown, bool bPushed) const
{
    const QPalette& colours = palette();
    painter.fillRect(r, colours.color(QPalette::Button));
    if (bPushed)
        Draw3dRect(painter, r, colours.color(QPalette::Dark), colours.color(QPalette::Light));
    else
        Draw3dRect(painter, r, colours.color(QPalette::Light), colours.color(QPalette::Shadow));
    const QPointF c = QRectF(r).center() + (bPushed ? QPointF(1, 1) : QPointF(0, 0));
    // The triangle is four fifths of the button height wide and two fifths tall, centred, and
    // moved one pixel when pushed. For example, a 15-pixel arrow gives h 3 and a 12 by 6 triangle.
    const qreal h = r.height() / 5.0;
    QPainterPath triangle;
    if (bDown)
    {
        triangle.moveTo(c.x() - 2 * h, c.y() - h);
        triangle.lineTo(c.x() + 2 * h, c.y() - h);
        triangle.lineTo(c.x(), c.y() + h);
    }
    else
    {
        triangle.moveTo(c.x() - 2 * h, c.y() + h);
        triangle.lineTo(c.x() + 2 * h, c.y() + h);
        triangle.lineTo(c.x(), c.y() - h);
    }
    triangle.closeSubpath();
    painter.fillPath(triangle, colours.color(QPalette::ButtonText));
}

void CGfxOutBarCtrl::DrawHover(QPainter& painter) const
{
    const QPalette& colours = palette();
    // A hovered folder gets a dark line along the right and bottom of its button, but only while
    // no button is held.
    if (m_nHighlightFolder >= 0 && m_press == Press::None)
    {
        const QRect r = GetFolderRect(m_nHighlightFolder).adjusted(0, 1, 0, 0);
        painter.fillRect(QRect(r.right() - 1, r.top() + 1, 1, r.height() - 2),
                         colours.color(QPalette::Dark));
        painter.fillRect(QRect(r.left() + 1, r.bottom() - 1, r.width() - 2, 1),
                         colours.color(QPalette::Dark));
    }
    // While an item is held, its frame follows the press rather than the hover, and it looks
    // sunken only while the cursor stays on the item. No item frame shows during a slide or a
    // drag.
    const bool bItemPressed = m_press == Press::Item && !m_bDragging;
    const int nItem = bItemPressed ? m_nPressIndex : m_nHighlightItem;
    if (nItem >= 0 && !m_slide.bActive && (m_press == Press::None || bItemPressed))
    {
        const QRect icon = GetIconRect(nItem).adjusted(-1, -1, 1, 1);
        if (!icon.isNull())
        {
            painter.save();
            // The clip keeps the frame of a partly scrolled item from painting over the folder
            // buttons.
            painter.setClipRect(GetInsideRect());
            if (bItemPressed && m_bPressedLook)
                Draw3dRect(painter, icon, colours.color(QPalette::Shadow),
                           colours.color(QPalette::Light));
            else
                Draw3dRect(painter, icon, colours.color(QPalette::Light),
                           colours.color(QPalette::Shadow));
            painter.restore();
        }
    }
    if (m_bDragging && m_nDropTarget >= 0)
    {
        // The insertion mark: a line where the dragged item would go.
        const CBarFolder* folder = SelectedFolder();
        const QRect inside = GetInsideRect();
        int y = inside.top() + MARGIN / 2;
        // The mark sits half a gap above the target item's icon. For the end, it sits half a gap
        // below the last label, or at the top of the area when no item is shown.
        if (m_nDropTarget < folder->GetItemCount() && m_nDropTarget >= m_nFirstItem)
            y = GetIconRect(m_nDropTarget).top() - ITEM_SPACING / 2;
        else if (folder->GetItemCount() > m_nFirstItem)
        {
            const QRect last = GetLabelRect(folder->GetItemCount() - 1);
            y = last.top() + last.height() + ITEM_SPACING / 2;
        }
        painter.fillRect(QRect(inside.left() + MARGIN, y - 1, inside.width() - 2 * MARGIN, 2),
                         m_crTextColor);
    }
}

void CGfxOutBarCtrl::paintEvent(QPaintEvent*)
{
    // Painting ends the hold that a resize put on the arrows, so the arrow checks below use the
    // current size.
    m_bArrowsHidden = false;
    // Everything is drawn into a buffer of the widget's size and then copied to the widget in one
    // go.
    QPixmap buffer(size());
    QPainter painter(&buffer);
    painter.setFont(font());
    const QRect inside = GetInsideRect();
    painter.fillRect(inside, m_crBackGroundColor);
    for (int i = 0; i < GetFolderCount(); ++i)
        DrawFolderButton(painter, i);

    if (m_slide.bActive)
    {
        // The new folder's items slide in over the old ones.
        painter.save();
        painter.setClipRect(inside);
        painter.drawPixmap(inside.topLeft(), m_slide.oldContent);
        // The new content is drawn offset by the part not yet covered: below the area when sliding
        // upwards and above it otherwise. It moves in by one folder height each TIMER_SLIDE tick.
        const int rest = std::max(0, m_slide.newContent.height() - m_slide.nOffset);
        painter.drawPixmap(inside.left(), inside.top() + (m_slide.bUpwards ? rest : -rest),
                           m_slide.newContent);
        painter.restore();
    }
    else
    {
        // Items are kept out of the arrow squares, and the arrows are then drawn there.
        QRegion itemsRegion(inside);
        const bool bUp = bUpArrowShown();
        const bool bDown = bDownArrowShown();
        if (bUp)
            itemsRegion -= GetUpArrowRect();
        if (bDown)
            itemsRegion -= GetDownArrowRect();
        painter.save();
        painter.setClipRegion(itemsRegion);
        DrawItems(painter, inside, m_nSelFolder, m_nFirstItem);
        painter.restore();
        if (bUp)
            DrawArrow(painter, GetUpArrowRect(), false,
                      m_press == Press::UpArrow && m_bPressedLook);
        if (bDown)
            DrawArrow(painter, GetDownArrowRect(), true,
                      m_press == Press::DownArrow && m_bPressedLook);
    }
    // The hover frames and the drop mark are drawn last, over the items and the arrows.
    DrawHover(painter);
    painter.end();
    QPainter(this).drawPixmap(0, 0, buffer);
}
