/*
 * Builds, copies and compares a limit-line segment and registers its four stored columns. Each
 * constructor passes true to the CPersists base and calls Init, which sets up persistence and the
 * columns only when basePart is false.
 */
#include "support/Segment.h"

IMPLEMENT_DYNCREATE(CSegment, CPersists)

void CSegment::Init(bool basePart)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CSegment::CSegment(bool basePart) : CPersists(true)
{
    Init(basePart);
}

CSegment::CSegment(double startFreq, float startAmp, double stopFreq, float stopAmp, bool basePart)
    : CPersists(true), m_dStartFreq(startFreq), m_dStopFreq(stopFreq), m_fStartAmp(startAmp),
      m_fStopAmp(stopAmp)
{
    Init(basePart);
}

CSegment::CSegment(const CSegment& other, bool basePart)
    : CPersists(true), m_dStartFreq(other.m_dStartFreq), m_dStopFreq(other.m_dStopFreq),
      m_fStartAmp(other.m_fStartAmp), m_fStopAmp(other.m_fStopAmp)
{
    Init(basePart);
}

CSegment::~CSegment() = default;

void CSegment::CreateProps(bool force)
{
    // Without force, a segment that already has properties keeps them, so a repeated call adds no
    // duplicate columns; the base's columns come before the four.
    if (!force && iGetNumProps() != 0)
        return;
    CPersists::CreateProps(true);
    AddProp("Start Freq", &m_dStartFreq);
    AddProp("Stop Freq", &m_dStopFreq);
    AddProp("Start Amp", &m_fStartAmp);
    AddProp("Stop Amp", &m_fStopAmp);
}

CSegment& CSegment::operator=(const CSegment& other)
{
    CPersists::operator=(other);
    m_dStartFreq = other.m_dStartFreq;
    m_dStopFreq = other.m_dStopFreq;
    m_fStartAmp = other.m_fStartAmp;
    m_fStopAmp = other.m_fStopAmp;
    return *this;
}

bool CSegment::operator==(const CSegment& other) const
{
    // Exact float and double comparison; the base part is not compared.
    return m_dStartFreq == other.m_dStartFreq && m_dStopFreq == other.m_dStopFreq &&
           m_fStartAmp == other.m_fStartAmp && m_fStopAmp == other.m_fStopAmp;
}
