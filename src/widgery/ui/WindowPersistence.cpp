/*
 * Saves a window's placement (show state, minimised and maximised positions, normal rectangle) to
 * the application's profile and restores it. Reading starts from the window's current placement,
 * so every key the section lacks keeps the current value. The stored rectangle is checked for size
 * before use. For a top-level window it is also moved onto a screen, and the state is set around
 * it. Writing captures the current placement in one profile update.
 */
#include "widgery/ui/WindowPersistence.h"

#include "platform/ProfileStore.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace
{
// A window's placement, as the profile keeps it.
struct Placement
{
    // The reader below fills these from the profile, but currentPlacement leaves them at these
    // defaults, so writing always stores 0 and -1.
    int flags = 0;
    int showCmd = CWindowPersistence::SW_SHOWNORMAL;
    int minX = -1;
    int minY = -1;
    int maxX = -1;
    int maxY = -1;
    QRect normal;
};

// The window's rectangle on the screen.
QRect screenRect(const QWidget& window)
{
    // Uses global coordinates even for a child widget, so the result matches the screen
    // coordinates the profile keeps.
    return QRect(window.mapToGlobal(QPoint(0, 0)), window.size());
}

Placement currentPlacement(const QWidget& window)
{
    Placement p;
    if (window.isMinimized())
        p.showCmd = CWindowPersistence::SW_SHOWMINIMIZED;
    else if (window.isMaximized())
        p.showCmd = CWindowPersistence::SW_SHOWMAXIMIZED;
    // A child widget, or a window whose normal geometry is invalid, falls back to its on-screen
    // rectangle.
    p.normal = window.isWindow() ? window.normalGeometry() : QRect();
    if (!p.normal.isValid())
        p.normal = screenRect(window);
    return p;
}

// A rectangle that no screen shows is moved to the primary screen's corner.
QRect onScreen(const QRect& rect)
{
    // A rectangle that touches any screen's available area is kept. Otherwise its size is kept and
    // it moves to the primary screen's top-left, for example (5000,5000) becomes that corner.
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(rect))
            return rect;
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? QRect(primary->availableGeometry().topLeft(), rect.size()) : rect;
}

void apply(QWidget& window, const Placement& p)
{
    if (!window.isWindow())
    {
        // Child widgets are positioned relative to their parent, so the stored screen point is
        // mapped into parent coordinates.
        const QWidget* parent = window.parentWidget();
        window.setGeometry(
            parent ? QRect(parent->mapFromGlobal(p.normal.topLeft()), p.normal.size()) : p.normal);
        return;
    }
    // The rectangle is the normal geometry: set in the normal state, then the state.
    Qt::WindowStates state = window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    window.setWindowState(state);
    window.setGeometry(onScreen(p.normal));
    if (p.showCmd == CWindowPersistence::SW_SHOWMINIMIZED)
        state |= Qt::WindowMinimized;
    else if (p.showCmd == CWindowPersistence::SW_SHOWMAXIMIZED)
        state |= Qt::WindowMaximized;
    window.setWindowState(state);
}
} // namespace

bool CWindowPersistence::bReadDisplayFromRegistry(QWidget* pWindow, const CString& section,
                                                  unsigned int)
{
    if (!pWindow)
        return false;
    CProfileData data;
    CProfileStore(profile_keys::APPLICATION).bLoad(data);
    // Returns true without touching the window.
    if (!data.bHasSection(section))
        return true;
    Placement p = currentPlacement(*pWindow);
    p.flags = data.GetInt(section, "Flags", p.flags);
    p.showCmd = data.GetInt(section, "ShowCmd", p.showCmd);
    p.minX = data.GetInt(section, "Min x", p.minX);
    p.minY = data.GetInt(section, "Min y", p.minY);
    p.maxX = data.GetInt(section, "Max x", p.maxX);
    p.maxY = data.GetInt(section, "Max y", p.maxY);
    const int left = data.GetInt(section, "Left", p.normal.left());
    const int top = data.GetInt(section, "Top", p.normal.top());
    // Right and Bottom are exclusive edges, so Left 100 with Right 900 gives width 800.
    const int right = data.GetInt(section, "Right", p.normal.left() + p.normal.width());
    const int bottom = data.GetInt(section, "Bottom", p.normal.top() + p.normal.height());
    // Subtracting in long long keeps extreme stored values from overflowing. Sides outside 1 to
    // 2^24-1 leave the current rectangle.
    const long long width = static_cast<long long>(right) - left;
    const long long height = static_cast<long long>(bottom) - top;
    if (width > 0 && height > 0 && width < (1 << 24) && height < (1 << 24))
        p.normal = QRect(left, top, static_cast<int>(width), static_cast<int>(height));
    // Only the three states the profile can mean; any other value is normal.
    if (p.showCmd != SW_SHOWMINIMIZED && p.showCmd != SW_SHOWMAXIMIZED)
        p.showCmd = SW_SHOWNORMAL;
    apply(*pWindow, p);
    return true;
}

void CWindowPersistence::RestorePlacement(QWidget* pWindow, const CString& section)
{
    if (!pWindow)
        return;
    const QRect before = pWindow->geometry();
    bReadDisplayFromRegistry(pWindow, section);
    // An unchanged geometry leaves the remembered rectangle unset.
    SetRect(pWindow->geometry() != before ? pWindow->geometry() : QRect());
}

bool CWindowPersistence::bWriteDisplayToRegistry(QWidget* pWindow, const CString& section)
{
    if (!pWindow)
        return false;
    // Minimised windows write nothing, so the last saved placement stays.
    if (pWindow->isMinimized())
        return true;
    const Placement p = currentPlacement(*pWindow);
    // The rectangle saved is the current on-screen one, while p supplies the state and default
    // positions.
    const QRect r = screenRect(*pWindow);
    return CProfileStore(profile_keys::APPLICATION)
        .bUpdate(
            [&](CProfileData& data)
            {
                // The && chain stops at the first SetInt that fails, and the lambda then returns
                // false.
                return data.SetInt(section, "Flags", p.flags) &&
                       data.SetInt(section, "ShowCmd", p.showCmd) &&
                       data.SetInt(section, "Min x", p.minX) &&
                       data.SetInt(section, "Min y", p.minY) &&
                       data.SetInt(section, "Max x", p.maxX) &&
                       data.SetInt(section, "Max y", p.maxY) &&
                       data.SetInt(section, "Bottom", r.top() + r.height()) &&
                       data.SetInt(section, "Left", r.left()) &&
                       data.SetInt(section, "Right", r.left() + r.width()) &&
                       data.SetInt(section, "Top", r.top());
            });
}
