/*
 * Defines the persistent classes used by the object tests: a leaf with a number, a text, a float
 * block and a pointer it does not own, and a root with one member of each stored kind, including
 * an embedded leaf, two leaf pointers, a leaf array, a runtime-class member and a fixed byte
 * block. Each constructor called with basePart false runs InitPersistence and then CreateProps. A
 * derived class passes true to its base so that only the most derived class does this. CPtViewBase
 * and CPtView are not persistent and serve only as values for the runtime-class member.
 */
#pragma once
// Persistent classes for the object tests: a leaf, and an object with a
// member of every stored type code.

#include "persist/Persists.h"

#include <cstring>
#include <vector>

// A small persistent object: a number, a text, a managed block and a
// pointer back to its owner (not owned).
class CPtLeaf : public CPersists
{
    DECLARE_DYNCREATE(CPtLeaf)

public:
    explicit CPtLeaf(bool basePart = false) : CPersists(true)
    {
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    WORD wGetClassID() const override { return 901; }

    // A size of -1 asks for the current block, and the method answers with its start and byte
    // length. Any other size is an incoming byte count: it must be a whole number of floats. For
    // example, 8 bytes gives two zeroed floats, and the buffer is pointed at them to be filled.
    // Names other than Samples return false.
    bool bMemMgr(CString memberName, void** buffer, long* size) override
    {
        if (memberName != "Samples")
            return false;
        if (*size == -1)
        {
            *buffer = m_samples.data();
            *size = static_cast<long>(m_samples.size() * sizeof(float));
            return true;
        }
        if (*size % static_cast<long>(sizeof(float)) != 0)
            return false;
        m_samples.assign(static_cast<size_t>(*size) / sizeof(float), 0.0f);
        *buffer = m_samples.data();
        return true;
    }

    int m_nValue = 0;
    CString m_strLabel;
    std::vector<float> m_samples;
    CPersists* m_pOwner = nullptr;

protected:
    void CreateProps(bool force) override
    {
        // Returns early once properties exist unless forced; the base is forced first so that its
        // properties come before this class's.
        if (!force && iGetNumProps() != 0)
            return;
        CPersists::CreateProps(true);
        AddProp("Value", &m_nValue);
        AddProp("Label", &m_strLabel);
        // Only a placeholder pointer is registered here; the bytes themselves pass through
        // bMemMgr.
        AddProp("Samples", reinterpret_cast<void**>(&m_samplesTag));
        AddProp("Owner", &m_pOwner, true);
    }

private:
    void* m_samplesTag = nullptr; // position of the managed block (data in m_samples)
};

// A class that is not persistent, and one that derives from CPtLeaf, for
// runtime-class members.
class CPtViewBase : public CObject
{
    DECLARE_DYNCREATE(CPtViewBase)
};
class CPtView : public CPtViewBase
{
    DECLARE_DYNCREATE(CPtView)
};

// Named like the system's named objects: "Name", "Type" and "Read Only"
// come first.
class CPtAll : public CPersists
{
    DECLARE_DYNCREATE(CPtAll)

public:
    explicit CPtAll(bool basePart = false) : CPersists(true)
    {
        // The raw array has no initializer, so it is zeroed before anything reads it.
        std::memset(m_fixed, 0, sizeof m_fixed);
        if (!basePart)
        {
            InitPersistence();
            CreateProps(false);
        }
    }
    ~CPtAll() override
    {
        // The two pointers may point at one leaf, and deleting it only once prevents a double
        // delete.
        if (m_pShared != m_pPointer)
            delete m_pShared;
        delete m_pPointer;
        delete[] m_pWide;
    }
    CPtAll(const CPtAll&) = delete;
    CPtAll& operator=(const CPtAll&) = delete;
    WORD wGetClassID() const override { return 902; }
    CString sGetObjectName() const override
    {
        // Falls back to the class name while no name has been set.
        return m_strName.IsEmpty() ? GetClassNameA() : m_strName;
    }

    CString m_strName;
    unsigned int m_nType = 0;
    bool m_bReadOnly = false;
    short m_nShort = 0;
    int m_nInt = 0;
    long m_lLong = 0;
    float m_fFloat = 0;
    double m_dDouble = 0;
    COleDateTime m_date;
    unsigned short* m_pWide = nullptr;
    bool m_bFlag = false;
    unsigned char m_byte = 0;
    char m_char = 0;
    unsigned short m_word = 0;
    unsigned int m_uInt = 0;
    unsigned long m_ulLong = 0;
    CPtLeaf m_embedded;
    CPtLeaf* m_pPointer = nullptr;
    CPtLeaf* m_pShared = nullptr;
    CString m_strText;
    const CRuntimeClass* m_pViewClass = nullptr;
    unsigned char m_fixed[16];
    CPtLeaf m_array[2];

protected:
    void CreateProps(bool force) override
    {
        if (!force && iGetNumProps() != 0)
            return;
        CPersists::CreateProps(true);
        AddProp("Name", &m_strName);
        AddProp("Type", &m_nType);
        AddProp("Read Only", &m_bReadOnly);
        AddProp("Short", &m_nShort);
        AddProp("Int", &m_nInt);
        AddProp("Long", &m_lLong);
        AddProp("Float", &m_fFloat);
        AddProp("Double", &m_dDouble);
        AddProp("Date", &m_date);
        AddProp("Wide", &m_pWide);
        AddProp("Flag", &m_bFlag);
        AddProp("Byte", &m_byte);
        AddProp("Char", &m_char);
        AddProp("Word", &m_word);
        AddProp("UInt", &m_uInt);
        AddProp("ULong", &m_ulLong);
        AddProp("Embedded", &m_embedded);
        // The array is registered through its first element, with a count of 2.
        AddProp("Array", static_cast<CPersists*>(&m_array[0]), 2L);
        AddProp("Pointer", &m_pPointer, false);
        AddProp("Shared", &m_pShared, false);
        AddProp("Text", &m_strText);
        AddProp("View Class", &m_pViewClass, RUNTIME_CLASS(CPtViewBase));
        AddProp("Fixed", static_cast<void*>(m_fixed), static_cast<long>(sizeof m_fixed));
    }
};
