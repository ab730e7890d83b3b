/*
 * Opens a TCP connection to an instrument endpoint and sends bytes on it, with both steps bounded
 * by a millisecond timeout. Open resolves the host with getaddrinfo and tries each address in turn
 * through ConnectTo. ConnectTo starts a non-blocking connect and waits for it with WaitWritable.
 * The first descriptor that connects is owned by the new object, and its destructor closes it.
 * nWrite loops over send and waits on the same helper whenever the socket takes nothing.
 */
#include "visa/Connection.h"

#include "visa/resource/ResourceName.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace
{
enum class WAIT
{
    WRITABLE,
    TIMED_OUT,
    FAILED
};

// Waits until the descriptor is writable (or has failed, which the next
// operation on it tells), at most timeoutMs.
WAIT WaitWritable(int fd, int timeoutMs)
{
    pollfd entry{fd, POLLOUT, 0};
    int ready = 0;
    // A poll interrupted by a signal is restarted with the full timeout, so the wait can run
    // longer than timeoutMs in total.
    do
        ready = poll(&entry, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return WAIT::TIMED_OUT;
    // POLLERR or POLLHUP without POLLOUT counts as FAILED.
    return ready > 0 && (entry.revents & POLLOUT) != 0 ? WAIT::WRITABLE : WAIT::FAILED;
}

// A connected non-blocking descriptor for one address, or -1.
int ConnectTo(const addrinfo& address, int timeoutMs)
{
    const int fd = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                          address.ai_protocol);
    if (fd < 0)
        return -1;
    // connect may complete at once. Otherwise EINPROGRESS means it goes on in the background until
    // the socket turns writable.
    if (connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return fd;
    int error = errno;
    if (error == EINPROGRESS && WaitWritable(fd, timeoutMs) == WAIT::WRITABLE)
    {
        socklen_t length = sizeof error;
        // Becoming writable does not mean the connect succeeded; SO_ERROR carries its result, and
        // 0 means connected.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            return fd;
    }
    close(fd);
    return -1;
}
} // namespace

CVisaConnection::~CVisaConnection()
{
    close(m_fd);
}

std::unique_ptr<CVisaConnection> CVisaConnection::Open(const CVisaEndpoint& endpoint, int timeoutMs,
                                                       VisaStatus& status)
{
    status = VISA_ERROR_RSRC_NFOUND;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICSERV is set because the port is passed as decimal text and no service name is
    // looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(endpoint.nPort);
    if (getaddrinfo(endpoint.sHost.c_str(), port.c_str(), &hints, &found) != 0)
        return nullptr;
    int fd = -1;
    // The loop stops at the first address that connects. Each failed address costs up to
    // timeoutMs.
    for (const addrinfo* address = found; address && fd < 0; address = address->ai_next)
        fd = ConnectTo(*address, timeoutMs);
    freeaddrinfo(found);
    if (fd < 0)
        return nullptr;
    status = VISA_SUCCESS;
    return std::unique_ptr<CVisaConnection>(new CVisaConnection(fd));
}

VisaStatus CVisaConnection::nWrite(const unsigned char* buffer, std::uint32_t count, int timeoutMs,
                                   std::uint32_t& written)
{
    written = 0;
    while (written < count)
    {
        const ssize_t sent = send(m_fd, buffer + written, count - written, MSG_NOSIGNAL);
        // A send that returns 0 matches none of the cases below and ends in VISA_ERROR_IO.
        if (sent > 0)
        {
            written += static_cast<std::uint32_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            // Each wait gets the full timeoutMs, so a slow peer that takes the data in small parts
            // can keep the write going longer than that.
            const WAIT wait = WaitWritable(m_fd, timeoutMs);
            if (wait == WAIT::TIMED_OUT)
                return VISA_ERROR_TMO;
            if (wait == WAIT::FAILED)
                return VISA_ERROR_IO;
            continue;
        }
        return VISA_ERROR_IO;
    }
    return VISA_SUCCESS;
}
