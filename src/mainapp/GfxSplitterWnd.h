#pragma once
// CGfxSplitterWnd: the splitter that divides the main window's client area.
// Flat, thin bars (4 pixels, the gap a bar takes in the layout), no border
// around the panes and an empty band of TOP_MARGIN pixels along its top,
// filled with the button face colour, with an etched line (button shadow,
// then button highlight one pixel below) across the top row. The panes lie
// side by side; the last one takes what the others leave, so the first
// keeps its width when the window is resized. While the user drags a bar,
// only a tracker rectangle moves; the panes follow when the bar is let go.
//
// User-interface thread only.

#include <QSplitter>

class CGfxSplitterWnd : public QSplitter
{
public:
    static constexpr int BAR_SIZE = 4;
    static constexpr int TOP_MARGIN = 8;

    explicit CGfxSplitterWnd(Qt::Orientation orientation = Qt::Horizontal,
                             QWidget* pParent = nullptr);

    // Appends a pane; the last pane added takes the remaining space.
    void AddPane(QWidget* pPane);

    bool m_bDrawTopLine = true;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};
