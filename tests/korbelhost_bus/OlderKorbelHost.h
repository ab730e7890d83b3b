#pragma once
// An asset server as an older program leaves it running, for the bus tests:
// one that does not know the driver objects' control and count. It is a
// server of today in this process, over the installed drivers, behind a
// relay whose driver objects lack TakeControl, GiveControl, GetController,
// GetStateCount and WatchSettings (see RelayedKorbelHost), so that it serves one client
// program at a time.

#include "korbelhost/ZRAssetServer.h"
#include "korbelhost_bus/RelayedKorbelHost.h"

#include <string>

class OlderKorbelHost
{
public:
    // driverFolder: the installed driver plug-ins; the XML folders as for
    // RelayedKorbelHost.
    OlderKorbelHost(const CString& driverFolder, const std::string& korbelhostXml,
                    const std::string& lifetimeXml)
        : m_server(driverFolder),
          m_relay(m_server, korbelhostXml, lifetimeXml,
                  {"TakeControl", "GiveControl", "GetController", "GetStateCount", "WatchSettings"})
    {
    }

private:
    ZRAssetServer m_server;
    RelayedKorbelHost m_relay;
};
