#pragma once
// The main program's choice of asset server, made once at start-up: the
// asset server program on the session bus (CKorbelServerProxy, started by
// the bus on the first connection), or, where no session bus can be
// reached, one asset server object in the process (ZRAssetServer over the
// driver folder given). InstallAssetServerSource installs that choice as the
// server source of CAssetServerConnection, so every later connection of the
// process reaches the chosen server; devices and processes are the same
// either way.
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

// Installs the source of the chosen server and says which it is.
// driverFolder: the absolute folder of the installed drivers, for the
// in-process server.
Kind InstallAssetServerSource(const CString& driverFolder);
} // namespace asset_server_choice
