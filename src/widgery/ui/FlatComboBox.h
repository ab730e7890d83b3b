#pragma once
// CFlatComboBox: a combo box drawn flat: a one-pixel border in the button
// face colour (grey when disabled) and a flat drop button as wide as a
// scroll bar. While the mouse moves over it, a 10-millisecond timer watches
// the cursor: inside (button not held) the box is drawn raised, and when the
// cursor leaves, the timer stops and the box is flat again. Pressing the left
// button draws it pressed.
//
// Data: the left-button flag of this box; the raised state is one flag
// shared by all flat combo boxes of the process (only one can be under the
// cursor). User-interface thread only.

#include "widgery/ui/EMCComboBox.h"

#include <QTimer>

class CFlatComboBox : public CEMCComboBox
{
public:
    explicit CFlatComboBox(QWidget* pParent = nullptr);

    // Whether the box under the cursor is drawn raised.
    static bool bIsRaised();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void OnTimer();

    QTimer m_timer;
    bool m_bLBtnDown = false;
};
