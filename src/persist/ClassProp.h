#pragma once
// CClassProp: one stored member of a persistent class: its column name, type
// code, position in the object, size and flags. A class's stored members, in
// the order it declares them, make its stored-member table.

#include "platform/RuntimeClass.h"
#include "platform/String.h"

#include <cstdint>
#include <vector>

// Type codes of stored members. Plain members carry the automation type code
// of their value; 73 to 76 are codes of this system; 8192 is the array bit.
enum PROP_TYPE : std::uint16_t
{
    PROP_SHORT = 2,          // short: Integer column, VT_I2
    PROP_LONG = 3,           // int, long: Long column, VT_I4
    PROP_FLOAT = 4,          // float: Single column, VT_R4
    PROP_DOUBLE = 5,         // double: Double column, VT_R8
    PROP_DATE = 7,           // COleDateTime: Date column, VT_DATE
    PROP_WSTR = 8,           // pointer to a wide text: Memo column
    PROP_BOOL = 11,          // bool: Boolean column, VT_BOOL
    PROP_BYTE = 17,          // char, unsigned char: Byte column, VT_UI1
    PROP_WORD = 18,          // unsigned short: Integer column, VT_I2
    PROP_DWORD = 19,         // unsigned int, unsigned long: Long column, VT_I4
    PROP_EMBEDDED = 73,      // embedded CPersists: "<name> OID" Currency column
    PROP_POINTER = 74,       // pointer to a CPersists: "<name> OID" Currency column
    PROP_CSTRING = 75,       // CString: Memo column
    PROP_RUNTIMECLASS = 76,  // pointer to a runtime-class record: Memo column (class name)
    PROP_OBJARRAY = 4096,    // array of embedded objects: no column
    PROP_OBJPTRARRAY = 4122, // array of object pointers: no column
    PROP_BINARY = 8192       // block of bytes, fixed or managed: Long Binary column
};

// Flag bit 0 of a stored member: a pointer member whose target is not owned
// (it is neither deleted with the object nor when the pointer changes).
constexpr std::uint32_t PROP_FLAG_NOT_OWNED = 1;

class CClassProp
{
public:
    CClassProp() = default;
    CClassProp(const CString& name, std::uint16_t type, std::int32_t offset, std::int32_t size,
               unsigned char flag)
        : m_sName(name), m_wType(type), m_lOffset(offset), m_lSize(size),
          m_dwFlags(flag == 1 ? 1u : 0u)
    {
    }
    CClassProp(const CString& name, std::uint16_t type, std::int32_t offset, std::int32_t size,
               std::uint32_t flags)
        : m_sName(name), m_wType(type), m_lOffset(offset), m_lSize(size), m_dwFlags(flags)
    {
    }
    virtual ~CClassProp() = default;
    CClassProp(const CClassProp&) = default;
    CClassProp& operator=(const CClassProp&) = default;

    // Entries compare and order by name (byte-wise, case-sensitive).
    friend bool operator==(const CClassProp& a, const CClassProp& b)
    {
        return a.m_sName == b.m_sName;
    }
    friend bool operator<(const CClassProp& a, const CClassProp& b)
    {
        return a.m_sName < b.m_sName;
    }

    CString m_sName;
    std::uint16_t m_wType = 0;
    std::int32_t m_lOffset = 0;
    // Byte length of a fixed block (8192), count of an array form (4096,
    // 4122), the bool of a pointer registration (0 or 1); otherwise 0.
    std::int32_t m_lSize = 0;
    std::uint32_t m_dwFlags = 0;
    // Runtime-class members (76): the base a class named by a file must
    // derive from; null accepts any loaded class.
    const CRuntimeClass* m_pExpectedBase = nullptr;
};

// The stored-member table of one class, in declaration (= column) order.
using CClassPropTable = std::vector<CClassProp>;
