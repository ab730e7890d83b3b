#pragma once
// The end of a main program a test started: its run stopped and joined, the
// program ended and gone, and the asset server source it was given removed.
// Header-only; main thread only.

#include "devices/AssetServerConnection.h"
#include "mainapp/MainAppApp.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"

#include <optional>

inline void EndMainProgram(std::optional<CMainAppApp>& app)
{
    if (app)
    {
        if (CSession* test = app->m_pSession; test && test->pGetSequence())
            test->pGetSequence()->StopAndWait();
        app->ExitInstance();
    }
    app.reset();
    CAssetServerConnection::SetServerSource({});
}
