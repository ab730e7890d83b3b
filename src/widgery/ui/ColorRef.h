#pragma once
// Colours as the system stores and exchanges them: COLORREF 0x00BBGGRR, with
// CLR_DEFAULT (0xFF000000) marking the automatic colour, the conversions to
// and from Qt's colours, and the colour dialog (user-interface thread).

#include <QColor>

#include <cstdint>

using COLORREF = std::uint32_t;

// The automatic colour: the control draws it in its system colour.
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;

inline constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// The colour of a COLORREF; fallback for CLR_DEFAULT.
inline QColor ToQColor(COLORREF cr, const QColor& fallback = QColor())
{
    if (cr == CLR_DEFAULT)
        return fallback;
    return QColor(cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF);
}

inline COLORREF FromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

class QWidget;

// The colour dialog on the colour; true on OK with the colour chosen in it.
bool bRunColorDialog(QWidget* pParent, QColor& colour);
