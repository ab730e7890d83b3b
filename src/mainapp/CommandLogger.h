#pragma once
// The request to the outside command logger to quit. The logger is reached
// by its well-known name on the user's session bus only; "running" means the
// name has an owner, and the request goes to that owner's unique name, so
// nothing is sent when no logger runs.
//
// Any thread; each call makes its own queries.

#include <sdbus-c++/IConnection.h>

namespace command_logger
{
inline constexpr const char* BUS_NAME = "com.vosbeck.Z3107K.Logger";
inline constexpr const char* OBJECT_PATH = "/Logger";
inline constexpr const char* INTERFACE = "com.vosbeck.Z3107K.Logger1";

// Sends Quit to the logger on connection; false (and nothing sent) when no
// logger runs there.
bool bAskToQuit(sdbus::IConnection& connection);
// bAskToQuit on the session bus; nothing when there is no session bus.
void AskToQuit();
} // namespace command_logger
