#pragma once
// The pop-up menus of the views: the first sub-menu of a menu of the
// language library, shown at a screen point with the states its owner
// decides; the command chosen runs in the owner when it is the owner's,
// otherwise it goes to the main window as WM_COMMAND. An entry shows the key
// that runs its command in the main window (WM_GET_COMMAND_KEY) after a tab,
// without holding the key. The menu lives for the call only. User-interface
// thread only.

#include "platform/Messages.h"

#include <functional>

class QPoint;
class QWidget;
struct CCmdUI;

// update fills a command's state and answers whether it decided it; run
// runs a command and answers whether it was the owner's; keyCommand, when
// given, names the main window's command whose key does what an entry's
// command does while the owner has the focus (0: the entry's own command).
void TrackCommandMenu(unsigned int nMenu, QWidget* pParent, const QPoint& at,
                      const std::function<bool(CCmdUI&)>& update,
                      const std::function<bool(UINT)>& run,
                      const std::function<UINT(UINT)>& keyCommand = {});
