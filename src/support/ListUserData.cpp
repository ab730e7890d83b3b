/*
 * Holds one user list column's definition and tracks changes to it. Every constructor registers
 * the three stored members whatever its flag says. Each setter compares first and marks the object
 * dirty only on a real change. Assignment goes through the setters, so assigning equal values
 * leaves the dirty state unchanged, while the copy constructor copies the values directly.
 */
#include "support/ListUserData.h"

IMPLEMENT_DYNCREATE(CListUserData, CPersists)

void CListUserData::Init()
{
    InitPersistence();
    CreateProps(false);
}

CListUserData::CListUserData(bool) : CPersists(true)
{
    Init();
}

CListUserData::CListUserData(const CListUserData& other, bool)
    : CPersists(true), m_strHeaderName(other.m_strHeaderName), m_strLimitLine(other.m_strLimitLine),
      m_nDetector(other.m_nDetector)
{
    Init();
}

CListUserData::~CListUserData() = default;

void CListUserData::CreateProps(bool force)
{
    // A later call without force keeps the table that Init already built.
    if (!force && iGetNumProps() != 0)
        return;
    CPersists::CreateProps(true);
    AddProp("Header Name", &m_strHeaderName);
    AddProp("Limit Line", &m_strLimitLine);
    AddProp("Detector", &m_nDetector);
}

CListUserData& CListUserData::operator=(const CListUserData& other)
{
    if (this != &other)
    {
        CPersists::operator=(other);
        SetHeaderName(other.m_strHeaderName);
        SetLimitLine(other.m_strLimitLine);
        SetDetector(other.eGetDetector());
    }
    return *this;
}

void CListUserData::SetHeaderName(const CString& name)
{
    if (m_strHeaderName == name)
        return;
    m_strHeaderName = name;
    SetDirty(true, false);
}

void CListUserData::SetLimitLine(const CString& name)
{
    if (m_strLimitLine == name)
        return;
    m_strLimitLine = name;
    SetDirty(true, false);
}

void CListUserData::SetDetector(DETECTOR detector)
{
    if (m_nDetector == detector)
        return;
    m_nDetector = detector;
    SetDirty(true, false);
}
