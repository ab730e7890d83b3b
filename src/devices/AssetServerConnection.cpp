/*
 * Keeps one process-wide server source behind a mutex. Each connection copies it under the lock,
 * asks it for the machine's server, and sets its status from whether one came back.
 */
#include "devices/AssetServerConnection.h"

#include <mutex>

namespace
{
std::mutex s_sourceMutex;
CAssetServerConnection::ServerSource s_source;
} // namespace

void CAssetServerConnection::SetServerSource(ServerSource source)
{
    std::lock_guard lock(s_sourceMutex);
    s_source = std::move(source);
}

CAssetServerConnection::CAssetServerConnection(const CString& machine)
{
    InstantiateAssetServer(machine);
}

CAssetServerConnection::CAssetServerConnection(const unsigned short* machine)
{
    InstantiateAssetServer(machine ? utf8::FromUtf16(machine) : CString());
}

CAssetServerConnection::~CAssetServerConnection() = default;

void CAssetServerConnection::InstantiateAssetServer(const CString& machine)
{
    m_pServer.reset();
    ServerSource source;
    {
        std::lock_guard lock(s_sourceMutex);
        // The copy lets the source run outside the lock, so a SetServerSource made meanwhile does
        // not change this call.
        source = s_source;
    }
    if (source)
        m_pServer = source(machine);
    m_status = m_pServer ? AS_S_OK : AS_E_NOSERVER;
}
