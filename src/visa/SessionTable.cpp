/*
 * Keeps the bus sessions of the process in one map under one mutex and carries out the table
 * operations behind the exported functions. nOpen checks the manager, parses the name and, for
 * GPIB, reads the endpoint from the profile store. It then connects outside the lock, checks the
 * manager again and inserts the new session. nClose removes a session together with the sessions
 * opened through it. nWrite copies out the shared connection under the lock and sends without it.
 */
#include "visa/SessionTable.h"

#include "platform/ProfileStore.h"
#include "visa/Connection.h"
#include "visa/resource/ResourceName.h"

namespace
{
// The endpoint configured for a GPIB resource; false when there is none (or
// its text has another shape).
bool bConfiguredEndpoint(const CVisaResourceName& resource, CVisaEndpoint& endpoint)
{
    // The entry is looked up under the GPIB key, so "gpib::5::instr" reads the entry
    // "GPIB0::5::INSTR".
    const CProfileStore store(VISA_PROFILE_KEY);
    const CString text = store.GetProfileString(VISA_GPIB_SECTION, CString(resource.sGetGpibKey()));
    return CVisaResourceName::bParseEndpoint(text.str(), endpoint);
}
} // namespace

CVisaSessionTable& CVisaSessionTable::Get()
{
    static CVisaSessionTable table;
    return table;
}

VisaSession CVisaSessionTable::Add(Session session)
{
    std::lock_guard lock(m_mutex);
    // The counter is incremented before use, so the first handle is 1 and 0 stays free to mean no
    // session.
    const VisaSession handle = ++m_nLast;
    m_sessions.emplace(handle, std::move(session));
    return handle;
}

VisaStatus CVisaSessionTable::nOpenManager(VisaSession& rm)
{
    rm = Add(Session());
    return VISA_SUCCESS;
}

VisaStatus CVisaSessionTable::nOpen(VisaSession rm, const char* name, std::uint32_t mode,
                                    VisaSession& session)
{
    session = 0;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_sessions.find(rm);
        // A nonzero manager field marks an instrument session, so passing one as rm is refused.
        if (it == m_sessions.end() || it->second.manager != 0)
            return VISA_ERROR_INV_OBJECT;
    }
    CVisaResourceName resource;
    if (!name || !resource.bParse(name))
        return VISA_ERROR_INV_RSRC_NAME;
    if (mode != 0)
        return VISA_ERROR_INV_ACC_MODE;

    CVisaEndpoint endpoint = resource.GetEndpoint();
    if (resource.eGetKind() == CVisaResourceName::KIND::GPIB &&
        !bConfiguredEndpoint(resource, endpoint))
        return VISA_ERROR_RSRC_NFOUND;
    VisaStatus status = VISA_SUCCESS;
    std::shared_ptr<CVisaConnection> connection =
        CVisaConnection::Open(endpoint, VISA_TIMEOUT_MS, status);
    if (!connection)
        return status;

    std::lock_guard lock(m_mutex);
    // The manager may have been closed while connecting.
    if (m_sessions.find(rm) == m_sessions.end())
        return VISA_ERROR_INV_OBJECT;
    // The handle is taken only after connecting, so an open that fails uses up no handle.
    session = ++m_nLast;
    m_sessions.emplace(session, Session{rm, std::move(connection)});
    return VISA_SUCCESS;
}

VisaStatus CVisaSessionTable::nClose(VisaObject object)
{
    // The connections are closed after the lock is given up.
    std::map<VisaSession, Session> closed;
    // closed is declared before lock, and locals are destroyed in reverse order, so the extracted
    // sessions are destroyed only after the mutex is released.
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(object);
    if (it == m_sessions.end())
        return VISA_ERROR_INV_OBJECT;
    closed.insert(m_sessions.extract(it));
    // child is advanced before its node is extracted, which keeps the iterator valid. For an
    // instrument session no entry names it as manager, so only that one session goes.
    for (auto child = m_sessions.begin(); child != m_sessions.end();)
    {
        if (child->second.manager == object)
            closed.insert(m_sessions.extract(child++));
        else
            ++child;
    }
    return VISA_SUCCESS;
}

VisaStatus CVisaSessionTable::nWrite(VisaSession session, const unsigned char* buffer,
                                     std::uint32_t count, std::uint32_t& written)
{
    written = 0;
    std::shared_ptr<CVisaConnection> connection;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_sessions.find(session);
        // A manager has no connection, so writing to a manager handle is VISA_ERROR_INV_OBJECT.
        if (it == m_sessions.end() || !it->second.connection)
            return VISA_ERROR_INV_OBJECT;
        connection = it->second.connection;
    }
    // The handle is checked before the buffer, so a bad handle reports VISA_ERROR_INV_OBJECT even
    // when the buffer is null as well.
    if (!buffer && count != 0)
        return VISA_ERROR_IO;
    return connection->nWrite(buffer, count, VISA_TIMEOUT_MS, written);
}

VisaStatus CVisaSessionTable::nUnsupported(VisaObject object) const
{
    std::lock_guard lock(m_mutex);
    return m_sessions.count(object) ? VISA_ERROR_NSUP_OPER : VISA_ERROR_INV_OBJECT;
}
