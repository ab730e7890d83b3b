#pragma once
// CColourPopup: the palette a CColourPicker drops down. It shows the 40
// colours in 8 columns and 5 rows of 18-pixel cells, the default entry
// ("Automatic") as a full-width cell above the grid and the custom entry
// ("More Colors . . .") below it; an entry whose text is empty is left out.
//
// Data: the initial colour, the cell of the colour chosen so far (drawn
// sunken) and the current cell (drawn raised): DEFAULT_CELL, CUSTOM_CELL,
// NO_CELL or a colour index. Moving the mouse or an arrow key makes a cell
// current, which tells the picker the cell's colour (WM_COLOUR_SELCHANGE);
// Enter, space or a release inside confirms, Escape or a release outside
// cancels; either ends the palette: the picker is told (WM_COLOUR_SELENDOK or
// WM_COLOUR_SELENDCANCEL with the final colour) and the palette deletes
// itself.
//
// A pop-up window of the user-interface thread; the picker owns it while it
// is open.

#include "platform/Messages.h"
#include "platform/String.h"
#include "widgery/ui/ColorRef.h"

#include <QWidget>

class CColourPicker;

class CColourPopup : public QWidget
{
public:
    static constexpr int COLUMNS = 8;
    static constexpr int ROWS = 5;
    static constexpr int COUNT = COLUMNS * ROWS;
    static constexpr int CELL = 18;
    static constexpr int DEFAULT_CELL = -3;
    static constexpr int CUSTOM_CELL = -2;
    static constexpr int NO_CELL = -1;

    // The palette's colours and the string ids of their names.
    static COLORREF GetColour(int nIndex);
    static unsigned int GetNameId(int nIndex);
    // The cell an arrow key leads to from a cell.
    static int nNextCell(int nCell, int key, bool bHasDefault, bool bHasCustom);

    // Opens at the given screen point (kept on the screen).
    CColourPopup(CColourPicker& picker, const QPoint& at, COLORREF initial,
                 const CString& defaultText, const CString& customText);

    int GetCurrentCell() const { return m_nCurrent; }
    int GetChosenCell() const { return m_nChosen; }
    // The cell's rectangle in the palette; empty for a cell it does not show.
    QRect GetCellRect(int nCell) const;
    // The cell at a point of the palette, or NO_CELL.
    int CellAt(const QPoint& point) const;

    void SetCurrent(int nCell);
    void Confirm();
    void Cancel();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool event(QEvent* e) override;

private:
    void Layout(const QPoint& at);
    void End(UINT message, COLORREF colour);
    COLORREF CellColour(int nCell) const;
    void DrawCell(QPainter& painter, int nCell);

    CColourPicker& m_picker;
    const COLORREF m_crInitial;
    const CString m_sDefaultText;
    const CString m_sCustomText;
    int m_nCurrent = NO_CELL;
    int m_nChosen = NO_CELL;
    int m_nMargin = 2;
    QRect m_defaultRect;
    QRect m_customRect;
    QPoint m_gridOrigin;
    bool m_bEnded = false;
};
