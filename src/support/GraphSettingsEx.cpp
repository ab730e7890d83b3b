/*
 * Holds the persisted options of a trace-math step. Init registers the stored fields unless the
 * record is a base part and then marks it dirty. The copy constructor always registers and then
 * copies through operator=, which also carries the three unstored colours.
 */
#include "support/GraphSettingsEx.h"

IMPLEMENT_DYNCREATE(CGraphSettingsEx, CPersists)

void CGraphSettingsEx::Init(bool basePart)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
    SetDirty(true, false);
}

CGraphSettingsEx::CGraphSettingsEx(bool basePart) : CPersists(true)
{
    Init(basePart);
}

CGraphSettingsEx::CGraphSettingsEx(const CGraphSettingsEx& other) : CPersists(true)
{
    // The copy registers its fields even if the source is a base part.
    Init(false);
    *this = other;
}

CGraphSettingsEx::~CGraphSettingsEx() = default;

void CGraphSettingsEx::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    CPersists::CreateProps(true);
    AddProp("Create Max Trace", &m_bCreateMaxTrace);
    AddProp("Create Min Trace", &m_bCreateMinTrace);
    AddProp("Create Diff Trace", &m_bCreateDiffTrace);
    AddProp("Max Trace Name", &m_strMaxTraceName);
    AddProp("Min Trace Name", &m_strMinTraceName);
    AddProp("Diff Trace Name", &m_strDiffTraceName);
    AddProp("Trace A", &m_strTraceA);
    AddProp("Trace B", &m_strTraceB);
    // The name vector is registered last, as a persisted object through its CPersists base.
    AddProp("Min Max Trace Names", static_cast<CPersists*>(&m_MinMaxTraceNames));
}

CGraphSettingsEx& CGraphSettingsEx::operator=(const CGraphSettingsEx& other)
{
    // Self-assignment returns early, so the name vector is never assigned from its own range.
    if (this == &other)
        return *this;
    CPersists::operator=(other);
    m_bCreateMaxTrace = other.m_bCreateMaxTrace;
    m_bCreateMinTrace = other.m_bCreateMinTrace;
    m_bCreateDiffTrace = other.m_bCreateDiffTrace;
    m_strMaxTraceName = other.m_strMaxTraceName;
    m_strMinTraceName = other.m_strMinTraceName;
    m_strDiffTraceName = other.m_strDiffTraceName;
    m_strTraceA = other.m_strTraceA;
    m_strTraceB = other.m_strTraceB;
    m_MinMaxTraceNames.assign(other.m_MinMaxTraceNames.begin(), other.m_MinMaxTraceNames.end());
    m_crMaxTraceColor = other.m_crMaxTraceColor;
    m_crMinTraceColor = other.m_crMinTraceColor;
    m_crDiffTraceColor = other.m_crDiffTraceColor;
    SetDirty(true, false);
    return *this;
}
