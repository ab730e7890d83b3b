/*
 * A persisted start–stop frequency range: construction registers the two stored ends unless it is
 * a base part, the copy constructor goes through the value constructor, and each setter marks the
 * range dirty only on a real change.
 */
#include "support/FreqRange.h"

IMPLEMENT_DYNCREATE(CFreqRange, CPersists)

CFreqRange::CFreqRange(double start, double stop, bool basePart)
    : CPersists(true), m_dStartFreq(start), m_dStopFreq(stop)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CFreqRange::CFreqRange(const CFreqRange& other, bool basePart)
    : CFreqRange(other.m_dStartFreq, other.m_dStopFreq, basePart)
{
}

CFreqRange::~CFreqRange() = default;

CFreqRange& CFreqRange::operator=(const CFreqRange& other)
{
    CPersists::operator=(other);
    m_dStartFreq = other.m_dStartFreq;
    m_dStopFreq = other.m_dStopFreq;
    return *this;
}

void CFreqRange::CreateProps(bool force)
{
    // Fields already registered are kept unless force is set.
    if (!force && iGetNumProps() != 0)
        return;
    CPersists::CreateProps(true);
    AddProp("Start Freq", &m_dStartFreq);
    AddProp("Stop Freq", &m_dStopFreq);
}

void CFreqRange::SetStartFreq(double start)
{
    // Equal values return early, leaving the dirty flag as it was.
    if (start == m_dStartFreq)
        return;
    SetDirty(true, false);
    m_dStartFreq = start;
}

void CFreqRange::SetStopFreq(double stop)
{
    if (stop == m_dStopFreq)
        return;
    SetDirty(true, false);
    m_dStopFreq = stop;
}
