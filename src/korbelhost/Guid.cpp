/*
 * Converts GUIDs to and from the braced registry text. Parsing first checks the fixed layout, then
 * reads each hex field into a local copy. That copy is stored in the output only when every field
 * reads.
 */
#include "korbelhost/Guid.h"

#include <string_view>

namespace
{
// The value of one hex digit, or -1.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads 2 * bytes hex digits at text[pos] into value (big-endian).
bool bReadHex(std::string_view text, size_t pos, int bytes, std::uint64_t& value)
{
    value = 0;
    // Each digit shifts the earlier ones up four bits, so "1A" gives 0x1 and then 0x1A.
    for (int i = 0; i < 2 * bytes; ++i)
    {
        // Positions stay inside text because bFromString has already checked that its length is
        // 38.
        int digit = HexValue(text[pos + static_cast<size_t>(i)]);
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return true;
}
} // namespace

CString GUID::ToString() const
{
    return CString::Formatted("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                              static_cast<unsigned int>(Data1), static_cast<unsigned int>(Data2),
                              static_cast<unsigned int>(Data3), Data4[0], Data4[1], Data4[2],
                              Data4[3], Data4[4], Data4[5], Data4[6], Data4[7]);
}

bool GUID::bFromString(const CString& text, GUID& guid)
{
    std::string_view s = text.str();
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' ||
        s[19] != '-' || s[24] != '-')
        return false;

    // Filling g rather than guid leaves guid unchanged when a later field fails.
    GUID g;
    std::uint64_t v = 0;
    if (!bReadHex(s, 1, 4, v))
        return false;
    g.Data1 = static_cast<std::uint32_t>(v);
    if (!bReadHex(s, 10, 2, v))
        return false;
    g.Data2 = static_cast<std::uint16_t>(v);
    if (!bReadHex(s, 15, 2, v))
        return false;
    g.Data3 = static_cast<std::uint16_t>(v);
    for (int i = 0; i < 8; ++i)
    {
        // The first two Data4 bytes sit at 20 and 22, before the fourth hyphen. The other six
        // start after it, at 25, so i = 7 reads position 35.
        size_t pos = i < 2 ? 20 + 2 * static_cast<size_t>(i) : 25 + 2 * static_cast<size_t>(i - 2);
        if (!bReadHex(s, pos, 1, v))
            return false;
        g.Data4[i] = static_cast<std::uint8_t>(v);
    }
    guid = g;
    return true;
}
