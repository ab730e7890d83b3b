#pragma once
// CGfxOutBarCtrl: the column of large buttons at the left of the main
// window. A stack of folder buttons (FOLDER_HEIGHT pixels each, the ones up
// to the selected folder at the top, the rest at the bottom); the selected
// folder's items (an icon from the large image list with its label
// word-wrapped under it) fill the item area between them, from the first
// visible item on, with scroll arrows when they do not all fit. Clicking a
// folder button selects that folder; releasing the button over the item it
// went down on tells the owner (WM_OUTBAR_NOTIFY, wParam NM_OB_ITEMCLICK,
// lParam the item); dragging an item (flag fDragItems) asks the owner
// (NM_OB_DRAGITEM with a DragInfo) and moves it only on a nonzero answer.
//
// Data: the folders in order (each owning its items in order), the selected
// folder, the first visible item, colours and sizes, the hover state
// (highlighted folder or item) and the pressed state. A pressed button is
// state kept from press to release, never a loop of its own: a folder button
// selects its folder on release, an item is clicked or dropped on release,
// a scroll arrow scrolls on each tick of TIMER_SCROLL while held. The folder
// changes at once when selected; the slide from the old folder's items to
// the new ones (flag fAnimation and a tick of 0 or more) only draws, one
// FOLDER_HEIGHT step on each tick of TIMER_SLIDE. Painting composes the
// whole bar in one off-screen picture and copies it in one block.
//
// Timers: TIMER_HOVER (100 ms) removes the highlights once the cursor has
// left the bar; TIMER_SCROLL (300 ms) repeats a held scroll arrow;
// TIMER_TOOLTIP (500 ms, one shot) opens the item's tooltip (a CEMCToolTip
// floating below the cursor, owned by the bar's parent) when the cursor still rests on the item;
// TIMER_SLIDE draws the slide. They run through the IBarTimers handed in (a test fires them with
// OnTimer), or Qt's own without one.
//
// The bar owns its folders, a folder its items, an item its texts; item data
// values are the owner's. The image list and the owner are borrowed and must
// outlive the bar (or be replaced first). User-interface thread only.

#include "platform/MessageTarget.h"
#include "platform/String.h"
#include "toolwell/ui/EMCToolTip.h"

#include <QBasicTimer>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CImageList;
class IBarTimers;

class CGfxOutBarCtrl : public QWidget
{
public:
    // Flags (Create).
    static constexpr std::uint32_t fSmallIcon = 0x1;
    static constexpr std::uint32_t fDragItems = 0x80;
    static constexpr std::uint32_t fAnimation = 0x100;
    // Image list kinds (SetImageList).
    static constexpr int fSmallIconList = 1;
    static constexpr int fLargeIconList = 2;
    // wParam of WM_OUTBAR_NOTIFY.
    static constexpr WPARAM NM_OB_ITEMCLICK = 1;
    static constexpr WPARAM NM_OB_DRAGITEM = 4;
    static constexpr WPARAM NM_FOLDERCHANGE = 5;
    // Hit-test results.
    static constexpr int htNothing = -1;
    static constexpr int htFolder = 0;
    static constexpr int htItem = 1;
    static constexpr int htUpScroll = 2;
    static constexpr int htDownScroll = 3;
    // Timers and their periods.
    static constexpr unsigned int TIMER_HOVER = 1;
    static constexpr unsigned int TIMER_SCROLL = 2;
    static constexpr unsigned int TIMER_TOOLTIP = 3;
    static constexpr unsigned int TIMER_SLIDE = 4;
    static constexpr int HOVER_PERIOD = 100;
    static constexpr int SCROLL_PERIOD = 300;
    static constexpr int TOOLTIP_DELAY = 500;
    // Sizes in pixels.
    static constexpr int FOLDER_HEIGHT = 22;
    static constexpr int LABEL_OFFSET = 3;
    static constexpr int ITEM_SPACING = 8;
    static constexpr int MARGIN = 5;
    static constexpr int DEFAULT_ANIMATION_TICK = 10;

    class CBarItem
    {
    public:
        CBarItem(const CString& text, const CString& tip, int nImage, std::uintptr_t data);
        // Negative: no icon.
        int nImage;
        CString sText;
        std::uintptr_t dwData;
        // Empty unless the item has a text.
        CString sTip;
    };

    class CBarFolder
    {
    public:
        CBarFolder(const CString& name, std::uintptr_t data) : sName(name), dwData(data) {}
        // Inserts at nIndex (negative or past the end: appends); the index used.
        int InsertItem(int nIndex, std::unique_ptr<CBarItem> item);
        int GetItemCount() const { return static_cast<int>(items.size()); }
        CString sName;
        std::uintptr_t dwData;
        std::vector<std::unique_ptr<CBarItem>> items;
    };

    // lParam of NM_OB_DRAGITEM: item nIndex of folder nFolder would go to
    // place nDragTo (the item count: the end), counted before it is removed.
    struct DragInfo
    {
        int nFolder = -1;
        int nIndex = -1;
        int nDragTo = -1;
    };

    explicit CGfxOutBarCtrl(QWidget* pParent = nullptr);
    ~CGfxOutBarCtrl() override;

    // Stores the flags; the bar becomes a child of pParent with control id
    // nId and the geometry given, shown when the style has WS_VISIBLE.
    bool Create(std::uint32_t dwStyle, const QRect& rect, QWidget* pParent, unsigned int nId,
                std::uint32_t dwFlags);
    // The target of the notifications (null: none are sent).
    void SetOwner(CMessageTarget* pOwner) { m_pOwner = pOwner; }
    // Null: the bar's own Qt timers.
    void SetTimers(IBarTimers* pTimers);

    // Kind fLargeIconList or fSmallIconList: the list, the former one
    // returned; other kinds change nothing and return null.
    CImageList* SetImageList(CImageList* pList, int nKind);
    int AddFolder(const CString& name, std::uintptr_t data);
    // The index used, or -1 for a folder that does not exist.
    int InsertItem(int nFolder, int nIndex, const CString& text, const CString& tip, int nImage,
                   std::uintptr_t data);
    void SelectFolder(int nFolder);
    int GetSelectedFolder() const { return m_nSelFolder; }
    int GetFolderCount() const { return static_cast<int>(m_folders.size()); }
    // Data of item nIndex of the selected folder; 0 out of range.
    std::uintptr_t GetItemData(int nIndex) const;
    void EnableTooltips(bool bEnable) { m_bTooltipsEnabled = bEnable; }
    bool bTooltipsEnabled() const { return m_bTooltipsEnabled; }
    // Negative: folder changes are not animated.
    void SetAnimationTickCount(int nMilliseconds) { m_nAnimationTick = nMilliseconds; }

    // --- Geometry and state, in client coordinates --------------------------
    QRect GetFolderRect(int nFolder) const;
    QRect GetInsideRect() const;
    // The icon and the label rectangles of an item of the selected folder as
    // drawn from the current first visible item.
    QRect GetIconRect(int nIndex) const;
    QRect GetLabelRect(int nIndex) const;
    // htNothing, htFolder, htItem (nIndex set), htUpScroll or htDownScroll.
    int HitTest(QPoint pt, int* pIndex = nullptr) const;
    int GetFirstVisibleItem() const { return m_nFirstItem; }
    bool bUpArrowShown() const;
    bool bDownArrowShown() const;
    QRect GetUpArrowRect() const;
    QRect GetDownArrowRect() const;
    int GetHighlightedFolder() const { return m_nHighlightFolder; }
    int GetHighlightedItem() const { return m_nHighlightItem; }
    bool bIsSliding() const { return m_slide.bActive; }
    // The open tooltip, or null.
    CEMCToolTip* pGetToolTip() const { return m_pToolTip; }

    // A tick of timer nId.
    void OnTimer(unsigned int nId);

protected:
    // The left button handling, which a derived bar wraps.
    virtual void OnLButtonDown(QPoint pt);
    virtual void OnLButtonUp(QPoint pt);
    // Sends WM_OUTBAR_NOTIFY to the owner; 0 without one.
    LRESULT Notify(WPARAM wParam, LPARAM lParam);
    // Null for an index out of range.
    const CBarFolder* pGetFolder(int nFolder) const;

    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;

private:
    enum class Press
    {
        None,
        Folder,
        Item,
        UpArrow,
        DownArrow
    };

    void StartTimer(unsigned int nId, int nPeriod);
    void StopTimer(unsigned int nId);
    QSize IconSize() const;
    // The label wrapped to nWidth: its width and height.
    QSize LabelSize(const CBarItem& item, int nWidth) const;
    int ItemHeight(const CBarItem& item, int nWidth) const;
    // The icon and label rectangles of item nIndex of a folder whose items
    // are stacked in area from item nFirst on; false for an item before
    // nFirst or past the end.
    bool LayoutItem(const CBarFolder& folder, int nIndex, const QRect& area, int nFirst,
                    QRect* pIcon, QRect* pLabel) const;
    const CBarFolder* SelectedFolder() const;
    // Whether the last item of the selected folder is drawn whole.
    bool bLastItemVisible() const;
    bool bCanScroll(bool bDown) const;
    void Scroll(bool bDown);
    // The item area of folder nFolder (items from nFirst on) drawn at size.
    QPixmap DrawFolderContent(int nFolder, QSize size, int nFirst) const;
    void DrawFolderButton(QPainter& painter, int nFolder) const;
    void DrawItems(QPainter& painter, const QRect& area, int nFolder, int nFirst) const;
    void DrawArrow(QPainter& painter, const QRect& r, bool bDown, bool bPushed) const;
    void DrawHover(QPainter& painter) const;
    void HighlightFolder(int nFolder);
    void HighlightItem(int nIndex);
    void CloseToolTip();
    void OnMouseMove(QPoint pt);
    // Asks the owner to move item nSource to the place under pt.
    void EndDrag(int nSource, QPoint pt);
    // Where a dragged item would go at pt: an item index, the item count for
    // the empty part of the item area, or -1.
    int DropTarget(QPoint pt) const;
    QPoint CursorPos() const;

    std::vector<std::unique_ptr<CBarFolder>> m_folders;
    std::uint32_t m_dwFlags = 0x1fc;
    int m_nSelFolder = 1;
    int m_nFirstItem = 0;
    QColor m_crBackGroundColor{128, 128, 128};
    QColor m_crTextColor{255, 255, 255};
    int m_nAnimationTick = DEFAULT_ANIMATION_TICK;
    CImageList* m_pLargeImageList = nullptr;
    CImageList* m_pSmallImageList = nullptr;
    CMessageTarget* m_pOwner = nullptr;
    IBarTimers* m_pTimers = nullptr;
    std::map<unsigned int, QBasicTimer> m_qtTimers;

    int m_nHighlightFolder = -1;
    int m_nHighlightItem = -1;
    bool m_bPressedHighlight = false;
    bool m_bArrowsHidden = false;
    bool m_bTooltipsEnabled = true;
    QPointer<CEMCToolTip> m_pToolTip;
    int m_nTipFolder = -1;
    int m_nTipItem = -1;

    // The pressed button, from press to release.
    Press m_press = Press::None;
    int m_nPressIndex = -1;
    bool m_bPressedLook = false;
    bool m_bDragging = false;
    int m_nDropTarget = -1;
    QPoint m_ptMouse;

    struct Slide
    {
        bool bActive = false;
        bool bUpwards = true;
        int nOffset = 0;
        QPixmap oldContent;
        QPixmap newContent;
    } m_slide;
};
