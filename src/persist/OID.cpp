/*
 * Converts identifiers between raw 64-bit values, counter and class id, variants and currencies; a
 * null input pointer reads as 0, and a null output pointer is left alone.
 */
#include "persist/OID.h"

#include <cstdlib>

COID& COID::operator=(const COID& other)
{
    if (this != &other)
        m_value = other.m_value;
    return *this;
}

void COID::SetOID(std::int64_t counter, WORD classId)
{
    std::int64_t raw = 0;
    const std::int64_t cls = static_cast<std::int64_t>(classId) * 10000;
    // Counter 5, class 12: 50,000,000 + 120,000 = 50,120,000; counter -5 subtracts instead, giving
    // -50,120,000, so the class digits take the counter's sign.
    bool overflow = __builtin_mul_overflow(counter, std::int64_t(10000000), &raw);
    if (!overflow)
        overflow = counter >= 0 ? __builtin_add_overflow(raw, cls, &raw)
                                : __builtin_sub_overflow(raw, cls, &raw);
    m_value = overflow ? 0 : raw;
}

void COID::SetOID(const COleVariant* value)
{
    m_value = value ? value->cyVal() : 0;
}

void COID::SetOID(const COleCurrency* value)
{
    m_value = value ? value->GetValue() : 0;
}

void COID::GetOID(COleVariant* value) const
{
    if (value)
        *value = COleVariant::Currency(m_value);
}

void COID::GetOID(COleCurrency* value) const
{
    if (value)
        value->SetValue(m_value);
}

CString COID::sGetOIDString() const
{
    return COleCurrency(m_value).Format();
}

bool COID::bCheckValidOIDValue(const COleVariant* value)
{
    // Zero is refused because it is the empty identifier.
    return value && value->GetType() == VT_CY && value->cyVal() != 0;
}

WORD COID::wClassIDOf(std::int64_t raw)
{
    // |raw| mod 10,000,000 without negating the lowest value.
    const std::int64_t rem = raw % 10000000;
    // For raw -50,120,000, the remainder is -120,000 because C++ division truncates toward zero;
    // its magnitude 120,000 divided by 10,000 gives class 12.
    const std::int64_t mag = rem < 0 ? -rem : rem;
    return static_cast<WORD>(mag / 10000);
}

WORD COID::wGetClassID(const COleVariant* value)
{
    return value ? wClassIDOf(value->cyVal()) : 0;
}

WORD COID::wGetClassID(const COleCurrency* value)
{
    return value ? wClassIDOf(value->GetValue()) : 0;
}
