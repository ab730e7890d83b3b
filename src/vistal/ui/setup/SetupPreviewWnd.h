#pragma once
// CSetupPreviewWnd: a small window that shows a blue disc (red 0, green 0,
// blue 255) inscribed in its rectangle, outlined with the default pen, on
// its dialog's background colour (the button face when its parent is no
// CBaseDialog). The receiver setup wizard holds one.
//
// No data of its own. User-interface thread only.

#include <QWidget>

class CSetupPreviewWnd : public QWidget
{
public:
    explicit CSetupPreviewWnd(QWidget* pParent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};
