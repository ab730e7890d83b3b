#pragma once
// CGridStyle: how the cells of a grid column (or one cell) are shown and
// edited: the cell control by number, the alignment, whether the value text
// is a number shown with a fixed count of decimals, the choices of a
// drop-down cell, whether the cells are read-only and the text colour. A
// check-box cell keeps "1" when checked and "0" (or nothing) when not. A
// plain value record; any thread.

#include <QColor>
#include <QStringList>

#include <optional>

struct CGridStyle
{
    // Cell controls by number. 0 is the grid's plain text edit and a
    // drop-down of the choices below; other numbers are the controls a grid
    // registers (CGridView::RegisterControl).
    static constexpr int CONTROL_EDIT = 0;
    static constexpr int CONTROL_CHOICE = -1;
    // A check box toggled by a click or the space bar, never edited as text.
    static constexpr int CONTROL_CHECKBOX = 52523;

    int nControl = CONTROL_EDIT;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Numeric: the value text ("." decimals) is shown in the user's locale
    // with nDecimals decimals; a text that is no number is shown as it is.
    bool bNumeric = false;
    int nDecimals = 0;
    QStringList choices;
    // Shown and selectable, never edited.
    bool bReadOnly = false;

    // A right-aligned numeric column edited with control nControl.
    static CGridStyle Numeric(int nControl, int nDecimals)
    {
        CGridStyle style;
        style.nControl = nControl;
        style.alignment = Qt::AlignRight | Qt::AlignVCenter;
        style.bNumeric = true;
        style.nDecimals = nDecimals;
        return style;
    }
};
