/*
 * A persisted frequency–amplitude point: construction registers its two stored fields unless it is
 * a base part, and the setters mark it dirty only on a real change.
 */
#include "support/FreqAmp.h"

IMPLEMENT_DYNCREATE(CFreqAmp, CPersists)

CFreqAmp::CFreqAmp(double freq, float amp, bool basePart)
    : CPersists(true), m_dFreq(freq), m_fAmp(amp)
{
    // A base part skips persistence setup and registers no fields here.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CFreqAmp::CFreqAmp(const CFreqAmp& other, bool basePart)
    : CFreqAmp(other.m_dFreq, other.m_fAmp, basePart)
{
}

CFreqAmp::~CFreqAmp() = default;

CFreqAmp& CFreqAmp::operator=(const CFreqAmp& other)
{
    CPersists::operator=(other);
    m_dFreq = other.m_dFreq;
    m_fAmp = other.m_fAmp;
    return *this;
}

void CFreqAmp::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    CPersists::CreateProps(true);
    AddProp("Freq", &m_dFreq);
    AddProp("Amp", &m_fAmp);
}

void CFreqAmp::SetFreq(double freq)
{
    // Equal values return early, leaving the dirty flag as it was.
    if (freq == m_dFreq)
        return;
    SetDirty(true, false);
    m_dFreq = freq;
}

void CFreqAmp::SetAmp(float amp)
{
    if (amp == m_fAmp)
        return;
    SetDirty(true, false);
    m_fAmp = amp;
}
