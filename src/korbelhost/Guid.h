#pragma once
// GUID: a 16-byte class id, as drivers and asset records name a driver
// component. Its text form is the braced one of the registry,
// "{6F1D2A3C-7B4E-4C59-9A21-3E5B8D0C4F17}" (upper-case hex digits; either
// case is read). A plain value type: copy and compare freely from any thread.

#include "platform/String.h"

#include <cstdint>

struct GUID
{
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    bool bIsNull() const { return *this == GUID(); }
    friend bool operator==(const GUID& a, const GUID& b) = default;

    // The braced text form.
    CString ToString() const;
    // Reads the braced text form (surrounding blanks allowed); false, and
    // guid unchanged, for any other text.
    static bool bFromString(const CString& text, GUID& guid);
};
