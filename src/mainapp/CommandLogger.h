#pragma once
// The requests to the outside command logger: quit, attach to a client, and
// whether it logs. The logger is reached by its well-known name on the user's
// session bus only; "running" means the name has an owner, and each request
// goes to that owner's unique name, so nothing is sent when no logger runs.
//
// Any thread; each call makes its own queries.

#include <sdbus-c++/IConnection.h>

#include <optional>
#include <string>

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
// The unique name owning the logger's name; "" when no logger runs.
std::string sOwner(sdbus::IConnection& connection);
// Sends Attach with the client's bus name to the logger on connection; false
// (and nothing sent) when no logger runs there.
bool bAttach(sdbus::IConnection& connection, const std::string& clientBusName);
// The running logger's answer to IsEnabled on the session bus; nothing when
// there is no session bus, no logger runs or it does not answer in time.
std::optional<bool> IsEnabled();
} // namespace command_logger
