/*
 * Formats a currency's count of 1/10000 units as decimal text and compares variants by type, then
 * by the storage that type uses.
 */
#include "platform/Variant.h"

#include <cinttypes>
#include <cstring>

CString COleCurrency::Format() const
{
    // Work on the magnitude as unsigned so that the lowest value has one too.
    const bool negative = m_cur < 0;
    // Unsigned negation also handles the lowest int64 value. For -12345, whole is 1 and frac 2345.
    const std::uint64_t mag =
        negative ? std::uint64_t(0) - static_cast<std::uint64_t>(m_cur) : std::uint64_t(m_cur);
    const std::uint64_t whole = mag / 10000;
    std::uint64_t frac = mag % 10000;
    CString s = CString::Formatted("%s%" PRIu64, negative ? "-" : "", whole);
    if (frac != 0)
    {
        CString digits = CString::Formatted("%04" PRIu64, frac);
        // %04 keeps the fraction's leading zeros before trailing ones are trimmed: frac 500 prints
        // 0500, then "05".
        digits.TrimRight('0');
        s += ".";
        s += digits;
    }
    return s;
}

bool operator==(const COleVariant& a, const COleVariant& b)
{
    if (a.m_vt != b.m_vt)
        return false;
    switch (a.m_vt)
    {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_BSTR:
        return a.m_str == b.m_str;
    case VT_ARRAY | VT_UI1:
        return a.m_bytes == b.m_bytes;
    default:
        // All 8 payload bytes are compared; construction zeroes unused bytes.
        return std::memcmp(a.m_payload, b.m_payload, sizeof a.m_payload) == 0;
    }
}
