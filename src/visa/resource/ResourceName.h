#pragma once
// CVisaResourceName: a resource name of the bus library taken apart, and the
// host-and-port texts of its endpoints. Two forms are known (keywords in any
// case, n an optional board number of up to three digits):
//   "TCPIP[n]::<host>::<port>::SOCKET"
//   "GPIB[n]::<address>::INSTR"      (address 0 to 30)
// A host is 1 to 253 letters, digits, '-' and '.'; a port a decimal 1 to
// 65535. Anything else is not a resource name, so that no text of another
// shape (a bus id typed as "COM3", separators, blanks) ever reaches a look-up
// or a connection. A plain value object, used on the calling thread.

#include <string>
#include <string_view>

struct CVisaEndpoint
{
    std::string sHost;
    unsigned short nPort = 0;
};

class CVisaResourceName
{
public:
    enum class KIND
    {
        SOCKET,
        GPIB
    };

    // False (the object unchanged) when the name has neither form.
    bool bParse(std::string_view name);

    KIND eGetKind() const { return m_eKind; }
    // The endpoint of a socket resource.
    const CVisaEndpoint& GetEndpoint() const { return m_endpoint; }
    // "GPIB<board>::<address>::INSTR" of a GPIB resource (board 0 when left
    // out): the entry name of its configured endpoint.
    std::string sGetGpibKey() const;

    // The resource in one spelling of its own, so that two spellings of one
    // resource compare equal: keywords in upper case with the board number
    // (0 when left out), numbers in decimal, the host in lower case
    // ("GPIB0::18::INSTR", "TCPIP0::bench-7::5025::SOCKET").
    std::string sGetKey() const;

    // "<host>:<port>" as configured for a GPIB resource; false when the text
    // has another shape.
    static bool bParseEndpoint(std::string_view text, CVisaEndpoint& endpoint);

private:
    KIND m_eKind = KIND::SOCKET;
    CVisaEndpoint m_endpoint;
    unsigned int m_nBoard = 0;
    unsigned int m_nAddress = 0;
};
