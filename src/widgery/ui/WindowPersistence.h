#pragma once
// CWindowPersistence: keeps a window's placement in the application's
// profile (INI store) between runs. Dialogs and views take it as an extra
// base and call it with their own window and a section name of their own.
//
// Values of the section, all integers: "Flags", "ShowCmd" (1 normal, 2
// minimised, 3 maximised), "Min x", "Min y", "Max x", "Max y" (the minimised
// and maximised positions; -1 when the window has none) and "Left", "Top",
// "Right", "Bottom" (the rectangle in screen coordinates, which reading makes
// the window's normal geometry).
//
// Data: a rectangle its owner remembers (unset after construction). No
// locking beyond the profile store's; user-interface thread only.

#include "platform/String.h"

#include <QRect>

class QWidget;

class CWindowPersistence
{
public:
    static constexpr int SW_SHOWNORMAL = 1;
    static constexpr int SW_SHOWMINIMIZED = 2;
    static constexpr int SW_SHOWMAXIMIZED = 3;

    CWindowPersistence() = default;
    CWindowPersistence(const CWindowPersistence&) = default;
    CWindowPersistence& operator=(const CWindowPersistence&) = default;
    virtual ~CWindowPersistence() = default;

    // Takes the window's placement with every value the section holds in
    // place of the current one, and applies it (a window kept off every
    // screen is moved onto the primary one; a rectangle without area is
    // ignored). False only for a null window; a missing section changes
    // nothing. The last argument is not used.
    virtual bool bReadDisplayFromRegistry(QWidget* pWindow, const CString& section,
                                          unsigned int nUnused = 0);
    // Writes the ten values in one replacement of the profile file; nothing
    // while the window is minimised (true). False for a null window or when
    // the file could not be written.
    virtual bool bWriteDisplayToRegistry(QWidget* pWindow, const CString& section);
    // Reads the section into the window and remembers the rectangle it got;
    // without a stored placement (the window unchanged) the remembered
    // rectangle stays unset, so the window opens where the window system
    // puts it.
    void RestorePlacement(QWidget* pWindow, const CString& section);

    void SetRect(const QRect& rect) { m_rect = rect; }
    QRect& GetRect() { return m_rect; }

private:
    QRect m_rect;
};
