#pragma once
// CAssetServerConnection: one connection to the asset server, made for one
// operation (a device's connect, release, save or restore; the automated
// device folder's prototype enumeration and removal) and let go at its end.
// The main program keeps one for its whole life, which keeps the server
// running.
//
// The server is what the installed server source makes of the asset
// server's class for a machine (an empty name: this machine). The main
// program installs the source at start-up (the in-process ZRAssetServer, or
// a client of the asset server program), and every connection of the
// process then reaches the server it gives. Until a source is installed, or
// when the source gives none, the connection holds no server: its status is
// AS_E_NOSERVER and its callers treat that as a failed call.
//
// A connection holds one reference to the server; it is never copied. It is
// used on the thread that made it; SetServerSource may be called from any
// thread.

#include "korbelhost/KorbelServer.h"
#include "korbelhost/KorbelStatus.h"
#include "platform/String.h"

#include <functional>
#include <memory>

class CAssetServerConnection
{
public:
    // The server of a machine (empty: this machine), or null when it cannot
    // be reached.
    using ServerSource = std::function<std::shared_ptr<IKorbelServer>(const CString& machine)>;
    // Installs the source of every later connection (an empty one removes it).
    static void SetServerSource(ServerSource source);

    // Connects to the server of the machine (empty: this machine).
    explicit CAssetServerConnection(const CString& machine = CString());
    // The same for a zero-terminated UTF-16 machine name (null: this machine).
    explicit CAssetServerConnection(const unsigned short* machine);
    virtual ~CAssetServerConnection();
    CAssetServerConnection(const CAssetServerConnection&) = delete;
    CAssetServerConnection& operator=(const CAssetServerConnection&) = delete;

    // The server, null when none could be reached.
    IKorbelServer* operator->() const { return m_pServer.get(); }
    IKorbelServer* pGetServer() const { return m_pServer.get(); }
    // AS_S_OK with a server, AS_E_NOSERVER without one.
    KSTATUS GetStatus() const { return m_status; }

protected:
    // Lets go of the server held, then asks the source for the machine's.
    void InstantiateAssetServer(const CString& machine);

private:
    std::shared_ptr<IKorbelServer> m_pServer;
    KSTATUS m_status = AS_E_NOSERVER;
};
