/*
 * Adds a name, a type and a read-only mark to CPersists and registers them as stored members after
 * the base ones. Each setter marks the object dirty only when the value really changes. Number,
 * report and reportability are empty defaults for derived classes. sGetNameAndNumber relies on
 * nGetNumber, so it returns only the name unless a derived class numbers its objects.
 */
#include "persist/NamedPersist.h"

#include "platform/ResourceStrings.h"

IMPLEMENT_DYNCREATE(CNamedPersist, CPersists)

CNamedPersist::CNamedPersist(bool basePart) : CPersists(true)
{
    // With basePart true, InitPersistence and CreateProps are left to the derived class's
    // constructor, where the virtual call reaches that class's own CreateProps.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
    SetDirty(true, false);
}

CNamedPersist::CNamedPersist(const CNamedPersist& other, bool basePart)
    : CPersists(true), m_strName(other.m_strName), m_nType(other.m_nType),
      m_bReadOnly(other.m_bReadOnly)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
    SetDirty(true, false);
}

CNamedPersist::~CNamedPersist() = default;

CNamedPersist& CNamedPersist::operator=(const CNamedPersist& other)
{
    CPersists::operator=(other);
    m_strName = other.m_strName;
    m_nType = other.m_nType;
    m_bReadOnly = other.m_bReadOnly;
    return *this;
}

void CNamedPersist::CreateProps(bool force)
{
    // Without force, a table that is already filled is kept; the base props are made first with
    // force, so "OID" comes before Name, Type and Read Only.
    if (!force && iGetNumProps() != 0)
        return;
    CPersists::CreateProps(true);
    AddProp("Name", &m_strName);
    AddProp("Type", &m_nType);
    AddProp("Read Only", &m_bReadOnly);
}

bool CNamedPersist::operator==(const CNamedPersist& other) const
{
    // The read-only mark plays no part in equality.
    return m_strName == other.m_strName && m_nType == other.m_nType;
}

bool CNamedPersist::bIsEqual(const CPersists& other) const
{
    const auto* named = dynamic_cast<const CNamedPersist*>(&other);
    return named && *this == *named;
}

void CNamedPersist::SetName(const CString& name)
{
    if (name == m_strName)
        return;
    SetDirty(true, false);
    m_strName = name;
}

CString CNamedPersist::sGetName() const
{
    return m_strName;
}

CString CNamedPersist::sGetObjectName() const
{
    return m_strName.IsEmpty() ? CPersists::sGetObjectName() : m_strName;
}

CString CNamedPersist::sGetNameAndNumber() const
{
    const int number = nGetNumber();
    if (m_nType != 0 && number > 0)
    {
        const CString typeText = resource_strings::Load(m_nType).value_or(CString());
        return CString::Formatted("%s %d - %s", typeText, number, sGetName());
    }
    return sGetName();
}

void CNamedPersist::SetType(unsigned int type)
{
    if (type == m_nType)
        return;
    SetDirty(true, false);
    m_nType = type;
}

unsigned int CNamedPersist::nGetType() const
{
    return m_nType;
}

void CNamedPersist::SetNumber(int) {}

int CNamedPersist::nGetNumber() const
{
    return 0;
}

bool CNamedPersist::bIsReadOnly() const
{
    return m_bReadOnly;
}

void CNamedPersist::SetReadOnly(bool readOnly)
{
    if (readOnly != m_bReadOnly)
    {
        SetDirty(true, false);
        m_bReadOnly = readOnly;
    }
    // This runs even when the mark is unchanged, so the objects below are set again.
    CPersists::SetReadOnly(readOnly, true);
}

bool CNamedPersist::bReportable() const
{
    return false;
}

CString CNamedPersist::sGetReport(int) const
{
    return CString();
}
