#pragma once
// COID: the identifier of a persistent object, a signed 64-bit raw Currency
// value (a count of 1/10000 units). 0 means no identifier.
//
// Layout: an identifier joins a per-database counter n and a class id c
// (c < 1000):
//   n >= 0: raw = n * 10,000,000 + c * 10,000
//   n <  0: raw = n * 10,000,000 - c * 10,000
// Read as a Currency amount it is the counter followed by three digits of
// class id (counter 5, class 12: 5012). The class id of any identifier is
// (|raw| mod 10,000,000) div 10,000.
//
// In SQL an identifier is always bound as a parameter (its raw value), never
// written into the statement text.

#include "platform/String.h"
#include "platform/Variant.h"

#include <cstdint>

using WORD = std::uint16_t;

class COID
{
public:
    COID() = default;
    COID(const COID& other) = default;
    explicit COID(std::int64_t raw) : m_value(raw) {}
    virtual ~COID() = default;

    virtual COID& operator=(const COID& other);
    virtual bool operator==(const COID& other) const { return m_value == other.m_value; }
    virtual bool operator<(const COID& other) const { return m_value < other.m_value; }

    // The raw value (key of the pass registry and of the lock registry).
    std::int64_t GetValue() const { return m_value; }

    void SetOID(std::int64_t raw) { m_value = raw; }
    // Composes counter and class id by the layout above. A counter whose
    // identifier would not fit into 64 bits gives the empty identifier.
    void SetOID(std::int64_t counter, WORD classId);
    // The 8 payload bytes of the variant, whatever its type.
    void SetOID(const COleVariant* value);
    // The currency's value, whatever its status.
    void SetOID(const COleCurrency* value);

    // The variant becomes a Currency (VT_CY) holding the value.
    void GetOID(COleVariant* value) const;
    // The currency gets the value and becomes valid.
    void GetOID(COleCurrency* value) const;

    // The value as a Currency amount ("-922337203683012"); for texts shown
    // to people and error messages.
    CString sGetOIDString() const;

    bool IsEmpty() const { return m_value == 0; }

    // True when the variant is a Currency (VT_CY) whose value is not 0.
    static bool bCheckValidOIDValue(const COleVariant* value);

    // The class id of this identifier, of a variant's 8 payload bytes, or of
    // a currency, by the layout above.
    WORD wGetClassID() const { return wClassIDOf(m_value); }
    static WORD wGetClassID(const COleVariant* value);
    static WORD wGetClassID(const COleCurrency* value);
    static WORD wClassIDOf(std::int64_t raw);

    // The counter part of an identifier (raw divided by 10,000,000, rounded
    // towards zero).
    static std::int64_t nCounterOf(std::int64_t raw) { return raw / 10000000; }

private:
    std::int64_t m_value = 0;
};
