/*
 * Implements the persistent tune-and-listen settings. Both constructors set the five members, by
 * default or from another object. Unless the object is built as a base part, they also set up
 * persistence and register the members as stored properties. Assignment copies the members and
 * marks the object dirty.
 */
#include "support/TuneSettings.h"

IMPLEMENT_DYNCREATE(CTuneSettings, CPersists)

CTuneSettings::CTuneSettings(bool basePart) : CPersists(true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CTuneSettings::CTuneSettings(const CTuneSettings& other, bool basePart)
    : CPersists(true), m_lTune(other.m_lTune), m_lAutoSpan(other.m_lAutoSpan),
      m_nDemod(other.m_nDemod), m_dSpan(other.m_dSpan), m_fDemodDwellTime(other.m_fDemodDwellTime)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CTuneSettings::~CTuneSettings() = default;

CTuneSettings& CTuneSettings::operator=(const CTuneSettings& other)
{
    CPersists::operator=(other);
    m_lTune = other.m_lTune;
    m_lAutoSpan = other.m_lAutoSpan;
    m_nDemod = other.m_nDemod;
    m_dSpan = other.m_dSpan;
    m_fDemodDwellTime = other.m_fDemodDwellTime;
    SetDirty(true, false);
    return *this;
}

bool CTuneSettings::bSameSettings(const CTuneSettings& other) const
{
    // Exact comparison of all five members, including the floating-point span and dwell time.
    return m_lTune == other.m_lTune && m_lAutoSpan == other.m_lAutoSpan &&
           m_nDemod == other.m_nDemod && m_dSpan == other.m_dSpan &&
           m_fDemodDwellTime == other.m_fDemodDwellTime;
}

void CTuneSettings::CreateProps(bool force)
{
    // Unless forced, an existing property list is kept, so repeated calls add no duplicate
    // columns. When built, the base's properties come first, then the five member addresses in
    // stored column order.
    if (!force && iGetNumProps() != 0)
        return;
    CPersists::CreateProps(true);
    AddProp("Tune", &m_lTune);
    AddProp("Auto Span", &m_lAutoSpan);
    AddProp("Demod", &m_nDemod);
    AddProp("Span", &m_dSpan);
    AddProp("Demod Dwell Time", &m_fDemodDwellTime);
}
