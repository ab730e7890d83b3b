#pragma once
// CVisaConnection: one TCP connection of an instrument session of the bus
// library. The descriptor is opened close-on-exec and non-blocking, so that
// connecting and sending wait at most a given time (poll), and writes never
// raise SIGPIPE; it is closed with the object.
//
// Threads: a connection is shared (std::shared_ptr) between the session table
// and a write in progress; one write at a time per connection is expected,
// as one session is used by one caller.

#include "visa/Visa.h"

#include <memory>

struct CVisaEndpoint;

class CVisaConnection
{
public:
    ~CVisaConnection();
    CVisaConnection(const CVisaConnection&) = delete;
    CVisaConnection& operator=(const CVisaConnection&) = delete;

    // Connects to the first address of the endpoint that answers within
    // timeoutMs; null with VISA_ERROR_RSRC_NFOUND when none does.
    static std::unique_ptr<CVisaConnection> Open(const CVisaEndpoint& endpoint, int timeoutMs,
                                                 VisaStatus& status);

    // Sends all count bytes, each part within timeoutMs; written is what went
    // out. VISA_ERROR_TMO when the peer takes nothing in time, VISA_ERROR_IO
    // when the connection fails.
    VisaStatus nWrite(const unsigned char* buffer, std::uint32_t count, int timeoutMs,
                      std::uint32_t& written);

private:
    explicit CVisaConnection(int fd) : m_fd(fd) {}

    int m_fd;
};
