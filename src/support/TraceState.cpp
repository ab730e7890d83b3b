/*
 * Records the five receiver settings of one trace bucket and stores them as five property columns.
 * The constructors fill the settings from plain values, from another state or from a
 * CReceiverState. Equality compares the exact values. operator< orders states field by field in
 * column order, so states can be sorted and duplicates found.
 */
#include "support/TraceState.h"

#include "support/ReceiverState.h"

#include <tuple>

IMPLEMENT_DYNCREATE(CTraceState, CPersists)

void CTraceState::Init(bool basePart)
{
    // A state built as a base part skips persistence setup and column creation here.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CTraceState::CTraceState(bool basePart) : CPersists(true)
{
    Init(basePart);
}

CTraceState::CTraceState(float rbw, float vbw, DETECTOR detector, float freqUncert,
                         float attenuation, bool basePart)
    : CPersists(true), m_fRBW(rbw), m_fVBW(vbw), m_nDetector(detector), m_fFreqUncert(freqUncert),
      m_fAttenuation(attenuation)
{
    Init(basePart);
}

CTraceState::CTraceState(const CReceiverState& state, bool basePart)
    : CPersists(true), m_fRBW(state.fGetRBW()), m_fVBW(state.fGetVBW()),
      m_nDetector(state.eGetDetector()),
      m_fFreqUncert(static_cast<float>(state.dGetFreqUncertainty())),
      m_fAttenuation(state.fGetAttenuation())
{
    Init(basePart);
}

CTraceState::CTraceState(const CTraceState& other, bool basePart)
    : CPersists(true), m_fRBW(other.m_fRBW), m_fVBW(other.m_fVBW), m_nDetector(other.m_nDetector),
      m_fFreqUncert(other.m_fFreqUncert), m_fAttenuation(other.m_fAttenuation)
{
    Init(basePart);
}

CTraceState::~CTraceState() = default;

void CTraceState::CreateProps(bool force)
{
    // Base columns come first with force, then these five in stored order. A later call without
    // force does nothing once properties exist.
    if (!force && iGetNumProps() != 0)
        return;
    CPersists::CreateProps(true);
    AddProp("RBW", &m_fRBW);
    AddProp("VBW", &m_fVBW);
    AddProp("Detector", &m_nDetector);
    AddProp("Freq Uncertainty", &m_fFreqUncert);
    AddProp("Attenuation", &m_fAttenuation);
}

CTraceState& CTraceState::operator=(const CTraceState& other)
{
    CPersists::operator=(other);
    m_fRBW = other.m_fRBW;
    m_fVBW = other.m_fVBW;
    m_nDetector = other.m_nDetector;
    m_fFreqUncert = other.m_fFreqUncert;
    m_fAttenuation = other.m_fAttenuation;
    return *this;
}

bool CTraceState::operator==(const CTraceState& other) const
{
    // Floats compare exactly, with no tolerance, and the persistence base state takes no part.
    return m_fRBW == other.m_fRBW && m_fVBW == other.m_fVBW && m_nDetector == other.m_nDetector &&
           m_fFreqUncert == other.m_fFreqUncert && m_fAttenuation == other.m_fAttenuation;
}

bool CTraceState::operator<(const CTraceState& other) const
{
    // std::tie compares RBW first, then VBW, detector, uncertainty and attenuation, each only when
    // all earlier fields are equal. For example, RBW 10 orders before RBW 100 whatever the other
    // fields hold.
    return std::tie(m_fRBW, m_fVBW, m_nDetector, m_fFreqUncert, m_fAttenuation) <
           std::tie(other.m_fRBW, other.m_fVBW, other.m_nDetector, other.m_fFreqUncert,
                    other.m_fAttenuation);
}
