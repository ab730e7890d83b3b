#pragma once
// CColorPickerCtrl: a colour field with a "..." button that opens the colour
// dialog, built in place of a placeholder control of a dialog. Its children:
// an etched frame over the whole control (id 101), the colour swatch at the
// left (102) and the "..." button at the right (103); the control itself has
// id 100. Choosing a colour (OK in the dialog) repaints the swatch and sends
// the notification message, 0x8000 plus the placeholder's id, to the owner
// (the nearest ancestor that is a message target) with both parameters 0.
// Giving the control the focus gives it to the button; EnableWindow acts on
// the button only.
//
// Data: the colour (COLORREF) and the notification message. User-interface
// thread only.

#include "platform/Messages.h"
#include "widgery/ui/ColorRef.h"

#include <QWidget>

class QFrame;
class QPushButton;

class CColorPickerCtrl : public QWidget
{
public:
    static constexpr UINT ID_CONTROL = 100;
    static constexpr UINT ID_FRAME = 101;
    static constexpr UINT ID_SWATCH = 102;
    static constexpr UINT ID_BUTTON = 103;

    CColorPickerCtrl();

    // Hides the placeholder (the parent's control of that id) and takes its
    // place (its rectangle, and its place in a layout) beside it. False when
    // the parent has no such control.
    bool Create(UINT nPlaceholderID, QWidget* pParent, COLORREF colour);

    COLORREF GetColor() const { return m_crColor; }
    void SetColor(COLORREF colour);
    void EnableWindow(bool bEnable);
    UINT GetNotifyMessage() const { return m_nNotifyMessage; }

    // What the "..." button does.
    void OnChooseColor();

    // The placeholder's size.
    QSize sizeHint() const override;

protected:
    // The colour dialog on the colour; true on OK with the colour chosen. Tests replace it.
    virtual bool bChooseColor(QColor& colour);
    void resizeEvent(QResizeEvent* e) override;

private:
    COLORREF m_crColor = 0;
    QSize m_sizeHint;
    UINT m_nNotifyMessage = WM_NUMERIC_EDIT_ENTER;
    QFrame* m_pFrame;
    QWidget* m_pSwatch;
    QPushButton* m_pButton;
};
