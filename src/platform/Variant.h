#pragma once
// COleVariant: a typed value as it travels between an object's members and a
// database field (the automation type codes are kept: they are what the
// persistence layer compares and stores). COleCurrency: a fixed-point amount
// kept as a count of 1/10000 units, the form object identifiers are stored in.

#include "platform/OleDateTime.h"
#include "platform/String.h"

#include <cstdint>
#include <cstring>
#include <vector>

using VARTYPE = unsigned short;

enum VARENUM : VARTYPE
{
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_UI1 = 17,
    VT_ARRAY = 0x2000
};

class COleCurrency
{
public:
    enum CurrencyStatus
    {
        valid = 0,
        invalid = 1,
        null = 2
    };

    COleCurrency() = default;
    explicit COleCurrency(std::int64_t raw) : m_cur(raw) {}

    std::int64_t GetValue() const { return m_cur; }
    void SetValue(std::int64_t raw)
    {
        m_cur = raw;
        m_status = valid;
    }
    CurrencyStatus GetStatus() const { return m_status; }
    void SetStatus(CurrencyStatus s) { m_status = s; }

    // The amount in plain digits with '.' decimals: no grouping, and no
    // decimal part when the amount is whole (raw 50120000 gives "5012").
    CString Format() const;

    friend bool operator==(const COleCurrency& a, const COleCurrency& b)
    {
        return a.m_cur == b.m_cur && a.m_status == b.m_status;
    }

private:
    std::int64_t m_cur = 0;
    CurrencyStatus m_status = valid;
};

class COleVariant
{
public:
    COleVariant() = default;
    COleVariant(short v) : m_vt(VT_I2) { Put(v); }
    COleVariant(int v) : m_vt(VT_I4) { Put(static_cast<std::int32_t>(v)); }
    COleVariant(float v) : m_vt(VT_R4) { Put(v); }
    COleVariant(double v) : m_vt(VT_R8) { Put(v); }
    // true is stored as -1, as the automation boolean is.
    COleVariant(bool v) : m_vt(VT_BOOL) { Put(static_cast<std::int16_t>(v ? -1 : 0)); }
    COleVariant(unsigned char v) : m_vt(VT_UI1) { Put(v); }
    COleVariant(const COleCurrency& v) : m_vt(VT_CY) { Put(v.GetValue()); }
    COleVariant(const COleDateTime& v) : m_vt(VT_DATE) { Put(v.Value()); }
    COleVariant(const char* s) : m_vt(VT_BSTR), m_str(s) {}
    COleVariant(const CString& s) : m_vt(VT_BSTR), m_str(s) {}
    COleVariant(std::vector<unsigned char> bytes)
        : m_vt(VT_ARRAY | VT_UI1), m_bytes(std::move(bytes))
    {
    }

    static COleVariant Currency(std::int64_t raw) { return COleVariant(COleCurrency(raw)); }
    static COleVariant Null()
    {
        COleVariant v;
        v.m_vt = VT_NULL;
        return v;
    }

    VARTYPE GetType() const { return m_vt; }
    bool IsEmpty() const { return m_vt == VT_EMPTY; }
    bool IsNull() const { return m_vt == VT_NULL; }
    void Clear() { *this = COleVariant(); }

    // The payload read as the named type whatever the variant's type is
    // (the first bytes of the 8-byte payload; zero for texts and blocks).
    std::int16_t iVal() const { return Get<std::int16_t>(); }
    std::int32_t lVal() const { return Get<std::int32_t>(); }
    float fltVal() const { return Get<float>(); }
    double dblVal() const { return Get<double>(); }
    std::int64_t cyVal() const { return Get<std::int64_t>(); }
    double date() const { return Get<double>(); }
    std::int16_t boolVal() const { return Get<std::int16_t>(); }
    unsigned char bVal() const { return Get<unsigned char>(); }
    const CString& strVal() const { return m_str; }
    const std::vector<unsigned char>& arrayVal() const { return m_bytes; }
    std::vector<unsigned char>& arrayVal() { return m_bytes; }

    friend bool operator==(const COleVariant& a, const COleVariant& b);

private:
    template <class T> void Put(T v) { std::memcpy(m_payload, &v, sizeof v); }
    template <class T> T Get() const
    {
        T v;
        std::memcpy(&v, m_payload, sizeof v);
        return v;
    }

    VARTYPE m_vt = VT_EMPTY;
    unsigned char m_payload[8] = {};
    CString m_str;
    std::vector<unsigned char> m_bytes;
};
