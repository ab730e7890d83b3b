/*
 * Implements the listener that the bus tests write to. The constructor binds a TCP socket to the
 * loopback address with port 0, so the system picks a free port, and reads that port back with
 * getsockname. Take looks without waiting for a queued connection, accepts it and reads it to its
 * end. Setup failures are reported through gtest expectations, so the object is built even when
 * they fail.
 */
#include "LoopbackInstrument.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

CLoopbackInstrument::CLoopbackInstrument()
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_GE(m_listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Connections wait in this backlog until Take accepts them; the bus tests queue up to three
    // before taking any.
    EXPECT_EQ(listen(m_listener, 4), 0);
    EXPECT_EQ(getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    m_nPort = ntohs(address.sin_port);
}

CLoopbackInstrument::~CLoopbackInstrument()
{
    if (m_listener >= 0)
        close(m_listener);
}

std::string CLoopbackInstrument::sEndpoint() const
{
    return "127.0.0.1:" + std::to_string(m_nPort);
}

std::optional<std::string> CLoopbackInstrument::Take()
{
    pollfd waiting{m_listener, POLLIN, 0};
    // A time-out of 0 makes poll return at once, so Take never waits for a connection that was not
    // made.
    if (poll(&waiting, 1, 0) != 1)
        return std::nullopt;
    const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        return std::nullopt;
    std::string bytes;
    char buffer[256];
    // The writer has closed already; a read that blocks means it has not,
    // which the time-out turns into a failed test instead of a hang.
    timeval limit{10, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    for (;;)
    {
        const ssize_t n = read(connection, buffer, sizeof buffer);
        // A return of 0 is the end of the stream; -1, which includes the 10 second receive
        // time-out, fails the test.
        if (n <= 0)
        {
            EXPECT_EQ(n, 0) << "the connection was not closed";
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(connection);
    return bytes;
}
