#pragma once
// CToolBarEx: a flat toolbar (over QToolBar) whose places hold command
// buttons, separators and embedded controls (combo boxes, edit fields, static
// texts, spin boxes, push buttons and check boxes), and whose buttons the
// user rearranges with Alt+drag.
//
// Places: the bar's actions in order. A button is an action whose data is
// its command id; a plain separator is a separator action; a control sits on
// a separator place of a given width (an action made for it, marked with the
// width) and carries its control id as objectName. Choosing a button sends
// WM_COMMAND with its id to the owner; the idle update asks the owner for
// the state of every button and every control (by the control's id) with
// WM_IDLEUPDATECMDUI, and enables or greys each as answered (a control
// keeps its own value; a place the owner does not answer for stays as it
// is).
//
// Removing and inserting buttons by the user are asked of the parent frame
// first (the bar's window, when it is a message target): WM_NOTIFY with a
// TBNOTIFY of code TBN_QUERYDELETE (-707) or TBN_QUERYINSERT (-706); a zero
// answer, or no frame to answer, forbids it.
//
// Alt+drag (on bars that allow adjustment): Alt and a left click on a button
// or an embedded control starts a drag when the frame allows removing it;
// the bar takes the mouse and the focus and shows an insert marker at the gap
// nearest the cursor on the bar under it (an adjusting bar of the same
// frame). Releasing on the same bar moves the place (just after itself: a
// separator goes before it, unless one is there), on another bar moves it
// there, off every bar removes it; Escape or losing the focus changes
// nothing. Afterwards separators at the end of the bar are removed (never a
// control's place). The drag state is one for the whole process, as only
// one drag can run.
//
// Controls belong to the bar (Qt parents) and go with it. User-interface
// thread only.

#include "platform/MessageTarget.h"
#include "widgery/ui/WindowRecords.h"

#include <QHash>
#include <QIcon>
#include <QTimer>
#include <QToolBar>

#include <cstdint>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QSpinBox;

class CToolBarEx : public QToolBar
{
public:
    // The framework's toolbar id, the bar's id unless told otherwise.
    static constexpr UINT AFX_IDW_TOOLBAR = 59392;
    // Width of a separator the user drops in.
    static constexpr int DROPPED_SEPARATOR_WIDTH = 8;

    // One place of a toolbar resource: a command button (id, image, text) or,
    // with id 0, a separator.
    struct BUTTON
    {
        UINT nID = 0;
        QIcon icon;
        QString sText;
    };

    explicit CToolBarEx(QWidget* pParent = nullptr);
    ~CToolBarEx() override;

    // Replaces the places by the buttons of a toolbar resource.
    void SetButtons(const std::vector<BUTTON>& buttons);

    UINT GetBarID() const { return m_nBarID; }
    void SetBarID(UINT nID) { m_nBarID = nID; }
    // The target of commands and format messages; null: the parent frame
    // when it is a message target.
    void SetOwner(CMessageTarget* pOwner) { m_pOwner = pOwner; }
    CMessageTarget* GetOwner() const;
    // Whether the user may rearrange the bar's buttons (off by default).
    void SetAdjustable(bool bAdjustable) { m_bAdjustable = bAdjustable; }
    bool IsAdjustable() const { return m_bAdjustable; }

    void SetFlatLook(bool bFlat);
    bool IsFlatLook() const { return m_bFlatLook; }

    // The button of command nID becomes a separator place of the given width
    // with the control on it (its height the given one; for a combo box the
    // height of its dropped list); the control gets the style, the bar's font
    // and the control id, and is shown. False when there is no such button or
    // no control.
    bool CreateCombo(std::uint32_t style, UINT nID, UINT nCtrlID, QComboBox* pCombo, int nWidth,
                     int nHeight);
    bool CreateEdit(std::uint32_t style, UINT nID, UINT nCtrlID, QLineEdit* pEdit, int nWidth,
                    int nHeight);
    bool CreateStatic(const CString& text, std::uint32_t style, UINT nID, UINT nCtrlID,
                      QLabel* pStatic, int nWidth, int nHeight);
    bool CreateSpinBtn(std::uint32_t style, UINT nID, UINT nCtrlID, QSpinBox* pSpin, int nWidth,
                       int nHeight);
    bool CreateButton(const CString& text, std::uint32_t style, UINT nID, UINT nCtrlID,
                      QAbstractButton* pButton, int nWidth, int nHeight);
    // The button of command nID becomes the control's place (the control
    // taking the command id); null when there is no such button.
    QWidget* CtrlReplace(QWidget* pControl, UINT nID, int nWidth);
    // A new place for the control at the index (at the end when the index is
    // out of range), the control taking the command id.
    QWidget* CtrlInsert(QWidget* pControl, UINT nID, int nWidth, int nIndex);

    // Places.
    int GetCount() const;
    int CommandToIndex(UINT nID) const;
    UINT GetItemID(int nIndex) const;
    // Separators and control places.
    bool IsSeparator(int nIndex) const;
    bool IsControl(int nIndex) const;
    QWidget* GetControl(int nIndex) const;
    // The width of a control's place; 0 for any other place.
    int GetPlaceWidth(int nIndex) const;
    // The place's rectangle in bar coordinates (empty when not laid out).
    QRect GetItemRect(int nIndex) const;
    // Deletes a place; its control goes with it.
    void DeleteButton(int nIndex);
    void RepositionControls();
    void RecalcLayout();

    int GetTextWidth() const;
    int GetTextHeight() const;
    QIcon GetBitmap(int nIndex) const;
    void InvalidateButton(int nIndex);
    void GetSizes(QSize& button, QSize& image) const;
    bool HasButtonText() const;
    // The bar's frame window.
    QWidget* GetParentFrame() const;

    // Asks the owner for the state of every button and control (run when
    // the bar shows, then by a timer while it is visible, as the framework's
    // idle update; the owner may run it whenever its states change).
    virtual void OnIdleUpdateCmdUI();

    // Drag state, for tests and the insert marker.
    static bool bIsDragging();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void actionEvent(QActionEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

    // Sends a message to the owner; 0 without one.
    LRESULT SendToOwner(UINT message, WPARAM wParam, LPARAM lParam) const;

private:
    QAction* PlaceControl(QWidget* pControl, UINT nID, UINT nCtrlID, int nWidth, int nHeight);
    QAction* ActionAt(int nIndex) const;
    int IndexOfWidget(const QObject* widget) const;
    bool bQueryFrame(int code, int nIndex, const QAction* action) const;
    void BeginDrag(int nIndex, const QPoint& globalPos);
    void DragTo(const QPoint& globalPos);
    void Drop(const QPoint& globalPos);
    void EndDrag();
    CToolBarEx* FindDropBar(const QPoint& globalPos) const;
    int GapAt(const QPoint& globalPos) const;
    void ShowMarker(int nGap);
    void HideMarker();
    void MoveAction(QAction* action, CToolBarEx& to, int nGap);
    void RemoveTrailingSeparators();

    UINT m_nBarID = AFX_IDW_TOOLBAR;
    CMessageTarget* m_pOwner = nullptr;
    bool m_bAdjustable = false;
    bool m_bFlatLook = true;
    QWidget* m_pMarker = nullptr;
    QTimer m_idleTimer;
    // The connection of each command button to the owner while it is here.
    QHash<QAction*, QMetaObject::Connection> m_commands;
};
