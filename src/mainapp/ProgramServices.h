#pragma once
// The services the main program installs for every library before its
// application object starts, and removes after it has ended: delivery of the
// message layer's messages from Qt's event loop, message boxes as Qt
// dialogs, the printing fonts' text measure, the report printer and the
// asset server (the program on the session bus, or one in the process over
// the drivers beside the program where no session bus answers or the server
// cannot be reached on it, which is then said once, after the texts of the
// profile's language are loaded).
//
// Functions only; call on the user-interface thread once the QApplication
// exists.

#include "platform/String.h"

namespace program_services
{
// programFolder: the main program's folder with its trailing separator.
void Install(const CString& programFolder);
void Uninstall();
} // namespace program_services
