#pragma once
// CVisaSessionTable: the sessions of the bus library, one table for the
// process. A session is a resource manager or an instrument session opened
// through one; an instrument session holds its TCP connection. Handles count
// up from 1 and are not reused while the process runs (0 is never a handle).
//
// Data structure: a map from handle to session; a manager's sessions are
// found by walking the map (a program holds a handful).
//
// Locking: one mutex guards the map. Connecting happens outside it, so a slow
// peer holds up no other caller; a write takes a shared hold on its
// connection, which a concurrent close leaves alive until the write ends.

#include "visa/Visa.h"

#include <map>
#include <memory>
#include <mutex>

class CVisaConnection;

class CVisaSessionTable
{
public:
    static CVisaSessionTable& Get();

    VisaStatus nOpenManager(VisaSession& rm);
    // Opens the resource through the manager rm (see Visa.h for the names).
    VisaStatus nOpen(VisaSession rm, const char* name, std::uint32_t mode, VisaSession& session);
    // Closes a session; a manager's sessions go with it.
    VisaStatus nClose(VisaObject object);
    VisaStatus nWrite(VisaSession session, const unsigned char* buffer, std::uint32_t count,
                      std::uint32_t& written);
    // VISA_ERROR_NSUP_OPER for a session, VISA_ERROR_INV_OBJECT otherwise: the
    // answer of the operations this library does not offer.
    VisaStatus nUnsupported(VisaObject object) const;

private:
    struct Session
    {
        VisaSession manager = 0; // 0 for a manager itself
        std::shared_ptr<CVisaConnection> connection;
    };

    VisaSession Add(Session session);

    mutable std::mutex m_mutex;
    std::map<VisaSession, Session> m_sessions;
    VisaSession m_nLast = 0;
};
