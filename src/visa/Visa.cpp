// The exported functions of the bus library: the four that work hand over to
// the session table; no exception leaves a function (a failed allocation is
// VISA_ERROR_ALLOC, a failed lock VISA_ERROR_SYSTEM_ERROR).

#include "visa/Visa.h"

#include "visa/SessionTable.h"

#include <new>
#include <system_error>

namespace
{
// Runs one call on the table of the process. A std::bad_alloc or std::system_error thrown inside,
// including one from the first use of CVisaSessionTable::Get, becomes a status instead of crossing
// the C boundary.
template <class F> VisaStatus Guarded(F&& call)
{
    try
    {
        return call(CVisaSessionTable::Get());
    }
    catch (const std::bad_alloc&)
    {
        return VISA_ERROR_ALLOC;
    }
    catch (const std::system_error&)
    {
        return VISA_ERROR_SYSTEM_ERROR;
    }
}

// The shared body of the fourteen functions that do no work. The answer depends only on whether
// object is a live handle in the table.
VisaStatus Unsupported(VisaObject object)
{
    return Guarded([object](CVisaSessionTable& table) { return table.nUnsupported(object); });
}
} // namespace

extern "C"
{
    VisaStatus viOpenDefaultRM(VisaSession* rm)
    {
        if (!rm)
            return VISA_ERROR_INV_OBJECT;
        *rm = 0;
        return Guarded([rm](CVisaSessionTable& table) { return table.nOpenManager(*rm); });
    }

    // The fourth parameter, the open timeout, is unnamed and ignored; connecting waits
    // VISA_TIMEOUT_MS for each address. The lambda captures by reference so that nOpen writes the
    // new handle straight into *session.
    VisaStatus viOpen(VisaSession rm, const char* name, std::uint32_t mode, std::uint32_t,
                      VisaSession* session)
    {
        if (!session)
            return VISA_ERROR_INV_OBJECT;
        *session = 0;
        return Guarded([&](CVisaSessionTable& table)
                       { return table.nOpen(rm, name, mode, *session); });
    }

    VisaStatus viClose(VisaObject object)
    {
        return Guarded([object](CVisaSessionTable& table) { return table.nClose(object); });
    }

    VisaStatus viWrite(VisaSession session, const unsigned char* buffer, std::uint32_t count,
                       std::uint32_t* written)
    {
        // The count goes through a local, so written may be null. When it is given, it receives
        // the bytes that went out even when the status is an error, such as a timeout after part
        // of the buffer was sent.
        std::uint32_t sent = 0;
        const VisaStatus status = Guarded([&](CVisaSessionTable& table)
                                          { return table.nWrite(session, buffer, count, sent); });
        if (written)
            *written = sent;
        return status;
    }

    VisaStatus viMapAddress(VisaSession session, std::uint16_t, std::uint64_t, std::uint64_t,
                            std::uint16_t, void*, void**)
    {
        // The mapping arguments are ignored; only the session handle decides the status.
        return Unsupported(session);
    }

    VisaStatus viUnmapAddress(VisaSession session)
    {
        return Unsupported(session);
    }

    VisaStatus viGetAttribute(VisaObject object, std::uint32_t, void*)
    {
        return Unsupported(object);
    }

    VisaStatus viSetAttribute(VisaObject object, std::uint32_t, std::uint64_t)
    {
        return Unsupported(object);
    }

    VisaStatus viRead(VisaSession session, unsigned char*, std::uint32_t, std::uint32_t* read)
    {
        // Output arguments are set to 0 before the status is returned, so a caller that ignores
        // the error reads no old value.
        if (read)
            *read = 0;
        return Unsupported(session);
    }

    VisaStatus viLock(VisaSession session, std::uint32_t, std::uint32_t, const char*, char*)
    {
        return Unsupported(session);
    }

    VisaStatus viUnlock(VisaSession session)
    {
        return Unsupported(session);
    }

    VisaStatus viEnableEvent(VisaSession session, VisaEventType, std::uint16_t, std::uint32_t)
    {
        return Unsupported(session);
    }

    VisaStatus viDisableEvent(VisaSession session, VisaEventType, std::uint16_t)
    {
        return Unsupported(session);
    }

    VisaStatus viWaitOnEvent(VisaSession session, VisaEventType, std::uint32_t,
                             VisaEventType* outType, VisaObject* outContext)
    {
        // Both event outputs are cleared before the status is returned, for the same reason as in
        // viRead.
        if (outType)
            *outType = 0;
        if (outContext)
            *outContext = 0;
        return Unsupported(session);
    }

    VisaStatus viReadSTB(VisaSession session, std::uint16_t* status)
    {
        // The status byte reads 0 whenever the call fails.
        if (status)
            *status = 0;
        return Unsupported(session);
    }

    VisaStatus viClear(VisaSession session)
    {
        return Unsupported(session);
    }

    VisaStatus viInstallHandler(VisaSession session, VisaEventType, VisaEventHandler, void*)
    {
        return Unsupported(session);
    }

    VisaStatus viUninstallHandler(VisaSession session, VisaEventType, VisaEventHandler, void*)
    {
        return Unsupported(session);
    }
}
