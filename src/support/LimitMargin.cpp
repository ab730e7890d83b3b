/*
 * Builds CLimitMargin entries and their stored-member table. Every constructor sets the three
 * values first and then calls Init, which starts persistence and registers the members only for a
 * full object, not a base part. Assignment copies the base state and then the values.
 */
#include "support/LimitMargin.h"

IMPLEMENT_DYNCREATE(CLimitMargin, CPersists)

void CLimitMargin::Init(bool basePart)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CLimitMargin::CLimitMargin(bool basePart) : CPersists(true)
{
    Init(basePart);
}

CLimitMargin::CLimitMargin(const CString& name, bool used, int margin, bool basePart)
    : CPersists(true), m_strName(name), m_bUsed(used), m_nMargin(margin)
{
    Init(basePart);
}

CLimitMargin::CLimitMargin(const CLimitMargin& other, bool basePart)
    : CPersists(true), m_strName(other.m_strName), m_bUsed(other.m_bUsed),
      m_nMargin(other.m_nMargin)
{
    Init(basePart);
}

CLimitMargin::~CLimitMargin() = default;

void CLimitMargin::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    // The base registers its members first, and these three follow in the order of the stored
    // columns.
    CPersists::CreateProps(true);
    AddProp("Limit Name", &m_strName);
    AddProp("Used", &m_bUsed);
    AddProp("Margin", &m_nMargin);
}

CLimitMargin& CLimitMargin::operator=(const CLimitMargin& other)
{
    CPersists::operator=(other);
    m_strName = other.m_strName;
    m_bUsed = other.m_bUsed;
    m_nMargin = other.m_nMargin;
    return *this;
}
