#pragma once
// A command chosen from a widget's pop-up menu as the user chooses it: a
// right click at a point of the widget (its window made the active one, the
// press, which gives a view the focus, and the release, then the menu's
// event), and the command's entry taken with the keyboard once the menu
// shows. A menu without that entry enabled is closed unchosen. Or a look at
// the menu as it shows, closed unchosen. Header-only,
// for programs that link Qt's test library; user-interface thread only.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace context_menu
{
// A right click at a point of the widget as the user makes it: its window
// made the active one, as the window system does, the press (which gives a
// view the focus) and the release, then the menu's event.
inline void RightClick(QWidget& widget, const QPoint& at)
{
    QApplication::setActiveWindow(widget.window());
    QTest::mousePress(&widget, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(&widget, Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &menu);
}

// Hands the menu the right click opened, as it shows, to look, and closes
// it unchosen; whether a menu showed.
inline bool bLookAt(QWidget& widget, const QPoint& at, const std::function<void(QMenu&)>& look)
{
    bool shown = false;
    QObject scope;
    QTimer::singleShot(0, &scope,
                       [&shown, &look]
                       {
                           auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                           if (!menu)
                               return;
                           shown = true;
                           look(*menu);
                           menu->close();
                       });
    RightClick(widget, at);
    return shown;
}

// Whether the menu the right click opened held the command enabled and it
// was chosen; the command has run when this returns.
inline bool bChoose(QWidget& widget, const QPoint& at, unsigned int nCommand)
{
    bool chosen = false;
    // The menu runs its own event loop: the choice is made there, once it
    // shows. The call is dropped with this scope when no menu showed.
    QObject scope;
    QTimer::singleShot(0, &scope,
                       [&chosen, nCommand, window = widget.window()]
                       {
                           auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                           if (!menu)
                               return;
                           for (QAction* action : menu->actions())
                               if (!action->isSeparator() && action->isEnabled() &&
                                   action->data().toUInt() == nCommand)
                               {
                                   menu->setActiveAction(action);
                                   chosen = true;
                               }
                           if (!chosen)
                           {
                               menu->close();
                               return;
                           }
                           // Offscreen, the menu is made the active window
                           // as it shows, which a window system does not do:
                           // the clicked window is active again before the
                           // choice, so that the command finds the focus
                           // where the click put it.
                           QApplication::processEvents();
                           QApplication::setActiveWindow(window);
                           QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                           QApplication::sendEvent(menu, &enter);
                       });
    RightClick(widget, at);
    return chosen;
}
} // namespace context_menu
