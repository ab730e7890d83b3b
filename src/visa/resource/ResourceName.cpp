/*
 * Takes apart the two resource-name forms of the bus library and the "<host>:<port>" text of a
 * configured endpoint. Each name is split on "::" and the parts are matched in order: a keyword
 * with an optional board number, then a host and port or a GPIB address, then the closing word.
 * The object changes only once a whole form has matched. sGetGpibKey and sGetKey rebuild names
 * from the stored numbers.
 */
#include "visa/resource/ResourceName.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace
{
constexpr size_t MAX_HOST = 253;
constexpr size_t MAX_BOARD_DIGITS = 3;
constexpr unsigned int MAX_GPIB_ADDRESS = 30;

// The result always has at least one part. Adjacent separators give an empty part, so "A::::B"
// yields "A", "" and "B", and a trailing "::" adds an empty last part that makes the count check
// fail.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator)
{
    std::vector<std::string_view> parts;
    for (;;)
    {
        const size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + separator.size());
    }
}

bool bSameWord(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    return true;
}

// Decimal digits only (no sign, no blanks), at most maxDigits of them, and
// the value within max.
bool bNumber(std::string_view text, size_t maxDigits, unsigned int max, unsigned int& value)
{
    // The length and digit checks run first, so from_chars cannot overflow: five digits are far
    // below the unsigned maximum. For example, "00080" is accepted as 80, "65536" is read and then
    // refused, and "+80" is refused.
    if (text.empty() || text.size() > maxDigits)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    unsigned int parsed = 0;
    std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (parsed > max)
        return false;
    value = parsed;
    return true;
}

// A keyword followed by an optional board number.
bool bKeyword(std::string_view text, std::string_view keyword, unsigned int& board)
{
    if (text.size() < keyword.size() || !bSameWord(text.substr(0, keyword.size()), keyword))
        return false;
    const std::string_view digits = text.substr(keyword.size());
    board = 0;
    // "GPIB12" gives board 12, "GPIB" gives board 0, and "GPIB1000" or "GPIBX" fail.
    return digits.empty() || bNumber(digits, MAX_BOARD_DIGITS, 999, board);
}

bool bHost(std::string_view text)
{
    if (text.empty() || text.size() > MAX_HOST)
        return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.')
            return false;
    return true;
}

bool bEndpoint(std::string_view host, std::string_view port, CVisaEndpoint& endpoint)
{
    unsigned int number = 0;
    // Port 0 is refused here because bNumber allows 0.
    if (!bHost(host) || !bNumber(port, 5, 65535, number) || number == 0)
        return false;
    endpoint.sHost = std::string(host);
    endpoint.nPort = static_cast<unsigned short>(number);
    return true;
}
} // namespace

bool CVisaResourceName::bParse(std::string_view name)
{
    const std::vector<std::string_view> parts = Split(name, "::");
    unsigned int board = 0;
    if (parts.size() == 4 && bKeyword(parts[0], "TCPIP", board) && bSameWord(parts[3], "SOCKET"))
    {
        // The endpoint is built in a local, so a bad host or port leaves the object unchanged.
        CVisaEndpoint endpoint;
        if (!bEndpoint(parts[1], parts[2], endpoint))
            return false;
        m_eKind = KIND::SOCKET;
        m_endpoint = std::move(endpoint);
        m_nBoard = board;
        return true;
    }
    unsigned int address = 0;
    if (parts.size() == 3 && bKeyword(parts[0], "GPIB", board) &&
        bNumber(parts[1], 2, MAX_GPIB_ADDRESS, address) && bSameWord(parts[2], "INSTR"))
    {
        m_eKind = KIND::GPIB;
        // The endpoint is cleared because a GPIB name carries none; the caller fills it from the
        // configuration.
        m_endpoint = CVisaEndpoint();
        m_nBoard = board;
        m_nAddress = address;
        return true;
    }
    return false;
}

std::string CVisaResourceName::sGetGpibKey() const
{
    return "GPIB" + std::to_string(m_nBoard) + "::" + std::to_string(m_nAddress) + "::INSTR";
}

// Only the host is lower-cased. The board, port and address come from stored numbers, so
// "tcpip::Bench-7::05025::socket" becomes "TCPIP0::bench-7::5025::SOCKET".
std::string CVisaResourceName::sGetKey() const
{
    if (m_eKind == KIND::GPIB)
        return sGetGpibKey();
    std::string host = m_endpoint.sHost;
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "TCPIP" + std::to_string(m_nBoard) + "::" + host +
           "::" + std::to_string(m_endpoint.nPort) + "::SOCKET";
}

bool CVisaResourceName::bParseEndpoint(std::string_view text, CVisaEndpoint& endpoint)
{
    // The text splits at its last colon, so "bench-7:5025" gives host "bench-7" and port 5025. A
    // text without a colon is false.
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos)
        return false;
    return bEndpoint(text.substr(0, colon), text.substr(colon + 1), endpoint);
}
