#pragma once
// The main program's choice of asset server, made once at start-up: the
// asset server program on the session bus (CKorbelServerProxy, started by
// the bus through the activation file the user's registration wrote), or one
// asset server object in the process (ZRAssetServer over the driver folder
// given). InstallAssetServerSource installs that choice as the server source
// of CAssetServerConnection, so every later connection of the process
// reaches the chosen server; devices and processes are the same either way.
//
// The bus is chosen when the server program answers on it. Where no session
// bus answers, the process serves the drivers silently; where a bus answers
// but the server cannot be reached there (no activation file registered, a
// program that does not start), the process serves them too and says so
// once, naming the server (message 11066).
//
// Only this machine's server is reached (the session bus is the user's
// own): a connection that names another machine gets none, and so
// AS_E_NOSERVER.
//
// Functions only; call from the main thread at start-up (or from tests),
// while no connection is being made.

#include "platform/String.h"

namespace asset_server_choice
{
enum class Kind
{
    Bus,      // the asset server program on the session bus
    InProcess // an asset server object in this process
};

// The message that the server cannot be reached on a bus that answers.
inline constexpr unsigned int IDS_SERVER_UNREACHABLE = 11066;

// Installs the source of the chosen server and says which it is.
// driverFolder: the absolute folder of the installed drivers, for the
// in-process server.
Kind InstallAssetServerSource(const CString& driverFolder);
} // namespace asset_server_choice
