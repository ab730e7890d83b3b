#pragma once
// A stand-in instrument on the loopback interface: a TCP socket listening on
// 127.0.0.1 at a port of the system's choice. The code under test connects,
// writes and closes before the test looks, so the listener needs no thread:
// the kernel completes the connection and keeps the bytes until Take reads
// them.

#include <optional>
#include <string>

class CLoopbackInstrument
{
public:
    // Listens at once (the test fails when it cannot).
    CLoopbackInstrument();
    ~CLoopbackInstrument();
    CLoopbackInstrument(const CLoopbackInstrument&) = delete;
    CLoopbackInstrument& operator=(const CLoopbackInstrument&) = delete;

    unsigned short nPort() const { return m_nPort; }
    // "127.0.0.1:<port>".
    std::string sEndpoint() const;

    // The bytes of the next connection up to its end; nothing when no
    // connection is waiting.
    std::optional<std::string> Take();

private:
    int m_listener = -1;
    unsigned short m_nPort = 0;
};
