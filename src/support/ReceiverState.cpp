/*
 * Wraps one receiver settings record as a persistent object: each setting is registered as a
 * stored member, setters write single fields, and assignments copy a whole record. Assignment,
 * from a record or from another state, keeps this object's segment size and its auto flag, and
 * equality ignores those two fields. The trace-point count and its auto flag are not registered,
 * so Restore sets them when a read first brings the object into memory.
 */
#include "support/ReceiverState.h"

IMPLEMENT_DYNCREATE(CReceiverState, CPersists)

CReceiverState::CReceiverState(bool basePart) : CPersists(true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CReceiverState::CReceiverState(const CReceiverState& other, bool basePart)
    : CPersists(true), m_state(other.m_state)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CReceiverState::~CReceiverState() = default;

void CReceiverState::CreateProps(bool force)
{
    // Registers once unless forced, with the CPersists members first; nNumTracePoints and
    // bAutoTracePoints are not among the registered fields.
    if (!force && iGetNumProps() != 0)
        return;
    CPersists::CreateProps(true);
    AddProp("Start Freq", &m_state.dStartFreq);
    AddProp("Stop Freq", &m_state.dStopFreq);
    AddProp("Ref Level", &m_state.fRefLevel);
    AddProp("Attenuation", &m_state.fAttenuation);
    AddProp("Amp Units", &m_state.eAmpUnits);
    AddProp("DB Per Div", &m_state.fDBPerDiv);
    AddProp("RBW", &m_state.fRBW);
    AddProp("VBW", &m_state.fVBW);
    AddProp("Detector", &m_state.eDetector);
    AddProp("Sweep Time", &m_state.fSweepTime);
    AddProp("Dwell Time", &m_state.fDwellTime);
    AddProp("Use Dwell Time", &m_state.bUseDwellTime);
    AddProp("Num Sweeps", &m_state.nNumSweeps);
    AddProp("Num Video Avergaes", &m_state.nNumVideoAvgs);
    AddProp("Demod", &m_state.eDemod);
    AddProp("Demod Dwell Time", &m_state.fDemodDwellTime);
    AddProp("Continuouse Sweep", &m_state.bContinuousSweep);
    AddProp("Sweep Style", &m_state.eSweepStyle);
    AddProp("Auto Range", &m_state.bAutoRange);
    AddProp("Auto Ref Level", &m_state.bAutoRefLevel);
    AddProp("Auto Attenuation", &m_state.bAutoAttenuation);
    AddProp("Auto RBW", &m_state.bAutoRBW);
    AddProp("Auto VBW", &m_state.bAutoVBW);
    AddProp("Auto Sweep Time", &m_state.bAutoSweepTime);
    AddProp("Auto Range Sweep Time", &m_state.fAutoRangeSweepTime);
    AddProp("Auto Range Dwell Time", &m_state.fAutoRangeDwellTime);
    AddProp("Segment Size", &m_state.dSegmentSize);
    AddProp("Auto Segment Size", &m_state.bAutoSegmentSize);
    AddProp("Freq Search", &m_state.bFreqSearch);
    AddProp("Use PreAmp", &m_state.bUsePreAmp);
    AddProp("Input", &m_state.sInput);
    AddProp("Freq Uncertainty", &m_state.dFreqUncertainty);
}

void CReceiverState::AssignRecord(const __MIDL_IEMIReceiver_0004& record)
{
    // Guards the case where operator= passes this object's own record, as self-assignment of a
    // CReceiverState does.
    if (&record == &m_state)
        return;
    // The segment size and its auto flag survive the copy: with 1e6 here and 2e6 in the record,
    // the result holds every other value of the record but still 1e6.
    const double segmentSize = m_state.dSegmentSize;
    const std::int32_t autoSegmentSize = m_state.bAutoSegmentSize;
    m_state = record;
    m_state.dSegmentSize = segmentSize;
    m_state.bAutoSegmentSize = autoSegmentSize;
}

CReceiverState& CReceiverState::operator=(const __MIDL_IEMIReceiver_0004& record)
{
    AssignRecord(record);
    return *this;
}

CReceiverState& CReceiverState::operator=(const CReceiverState& other)
{
    // The persistent part is assigned first, then the record through AssignRecord, so the
    // segment-size rule holds here as well.
    CPersists::operator=(other);
    AssignRecord(other.m_state);
    return *this;
}

bool CReceiverState::operator==(const CReceiverState& other) const
{
    const __MIDL_IEMIReceiver_0004& a = m_state;
    const __MIDL_IEMIReceiver_0004& b = other.m_state;
    // Segment size and its auto flag are left out, matching assignment that keeps them; the
    // trace-point fields are compared even though they are not stored.
    return a.dStartFreq == b.dStartFreq && a.dStopFreq == b.dStopFreq &&
           a.fRefLevel == b.fRefLevel && a.fAttenuation == b.fAttenuation &&
           a.eAmpUnits == b.eAmpUnits && a.fDBPerDiv == b.fDBPerDiv && a.fRBW == b.fRBW &&
           a.fVBW == b.fVBW && a.eDetector == b.eDetector && a.fSweepTime == b.fSweepTime &&
           a.fDwellTime == b.fDwellTime && a.bUseDwellTime == b.bUseDwellTime &&
           a.nNumSweeps == b.nNumSweeps && a.nNumVideoAvgs == b.nNumVideoAvgs &&
           a.eDemod == b.eDemod && a.fDemodDwellTime == b.fDemodDwellTime &&
           a.bContinuousSweep == b.bContinuousSweep && a.eSweepStyle == b.eSweepStyle &&
           a.bAutoRange == b.bAutoRange && a.bAutoRefLevel == b.bAutoRefLevel &&
           a.bAutoAttenuation == b.bAutoAttenuation && a.bAutoRBW == b.bAutoRBW &&
           a.bAutoVBW == b.bAutoVBW && a.bAutoSweepTime == b.bAutoSweepTime &&
           a.fAutoRangeSweepTime == b.fAutoRangeSweepTime &&
           a.fAutoRangeDwellTime == b.fAutoRangeDwellTime && a.bFreqSearch == b.bFreqSearch &&
           a.bUsePreAmp == b.bUsePreAmp && a.sInput == b.sInput &&
           a.dFreqUncertainty == b.dFreqUncertainty && a.nNumTracePoints == b.nNumTracePoints &&
           a.bAutoTracePoints == b.bAutoTracePoints;
}

void CReceiverState::Restore(CDB* db, bool lock, bool shallow)
{
    // Taken before the base read so that the defaults below apply only when that read moved the
    // object into memory; restoring an object already in memory keeps its trace-point settings.
    const bool wasInMemory = bInMemory();
    CPersists::Restore(db, lock, shallow);
    // The number of trace points is not stored.
    if (!wasInMemory && bInMemory())
    {
        m_state.nNumTracePoints = 401;
        m_state.bAutoTracePoints = 1;
    }
}

void CReceiverState::SetStartFreq(double v)
{
    Store(m_state.dStartFreq, v);
}
void CReceiverState::SetStopFreq(double v)
{
    Store(m_state.dStopFreq, v);
}
void CReceiverState::SetRefLevel(float v)
{
    Store(m_state.fRefLevel, v);
}
void CReceiverState::SetAttenuation(float v)
{
    Store(m_state.fAttenuation, v);
}
void CReceiverState::SetAmpUnits(AMPUNITS v)
{
    // Enumerations are passed as 32-bit integers, as are the detector, demod and sweep style in
    // the setters below.
    Store(m_state.eAmpUnits, std::int32_t(v));
}
void CReceiverState::SetDBPerDiv(float v)
{
    Store(m_state.fDBPerDiv, v);
}
void CReceiverState::SetRBW(float v)
{
    Store(m_state.fRBW, v);
}
void CReceiverState::SetVBW(float v)
{
    Store(m_state.fVBW, v);
}
void CReceiverState::SetDetector(DETECTOR v)
{
    Store(m_state.eDetector, std::int32_t(v));
}
void CReceiverState::SetSweepTime(float v)
{
    Store(m_state.fSweepTime, v);
}
void CReceiverState::SetDwellTime(float v)
{
    Store(m_state.fDwellTime, v);
}
void CReceiverState::SetUseDwellTime(bool v)
{
    StoreFlag(m_state.bUseDwellTime, v);
}
void CReceiverState::SetNumSweeps(unsigned int v)
{
    Store(m_state.nNumSweeps, std::uint32_t(v));
}
void CReceiverState::SetNumTracePoints(unsigned int v)
{
    // The count can be set, but it is not a registered member, so a restore that brings the object
    // into memory replaces it with 401.
    Store(m_state.nNumTracePoints, std::uint32_t(v));
}
void CReceiverState::SetNumVideoAvgs(unsigned int v)
{
    Store(m_state.nNumVideoAvgs, std::uint32_t(v));
}
void CReceiverState::SetDemod(DEMOD v)
{
    Store(m_state.eDemod, std::int32_t(v));
}
void CReceiverState::SetDemodDwellTime(float v)
{
    Store(m_state.fDemodDwellTime, v);
}
void CReceiverState::SetContinuousSweep(bool v)
{
    StoreFlag(m_state.bContinuousSweep, v);
}
void CReceiverState::SetSweepStyle(INTERPOLATION v)
{
    Store(m_state.eSweepStyle, std::int32_t(v));
}
void CReceiverState::SetAutoRange(bool v)
{
    StoreFlag(m_state.bAutoRange, v);
}
void CReceiverState::SetAutoRefLevel(bool v)
{
    StoreFlag(m_state.bAutoRefLevel, v);
}
void CReceiverState::SetAutoAttenuation(bool v)
{
    StoreFlag(m_state.bAutoAttenuation, v);
}
void CReceiverState::SetAutoRBW(bool v)
{
    StoreFlag(m_state.bAutoRBW, v);
}
void CReceiverState::SetAutoVBW(bool v)
{
    StoreFlag(m_state.bAutoVBW, v);
}
void CReceiverState::SetAutoSweepTime(bool v)
{
    StoreFlag(m_state.bAutoSweepTime, v);
}
void CReceiverState::SetAutoRangeSweepTime(float v)
{
    Store(m_state.fAutoRangeSweepTime, v);
}
void CReceiverState::SetAutoRangeDwellTime(float v)
{
    Store(m_state.fAutoRangeDwellTime, v);
}
void CReceiverState::SetSegmentSize(double v)
{
    // A segment size set here survives later assignments of whole records or other states.
    Store(m_state.dSegmentSize, v);
}
void CReceiverState::SetAutoSegmentSize(bool v)
{
    StoreFlag(m_state.bAutoSegmentSize, v);
}
void CReceiverState::SetFreqSearch(bool v)
{
    StoreFlag(m_state.bFreqSearch, v);
}
void CReceiverState::SetUsePreamp(bool v)
{
    StoreFlag(m_state.bUsePreAmp, v);
}
void CReceiverState::SetInput(const CString& v)
{
    // The input text is assigned and the object marked dirty on every call, whatever the previous
    // value.
    m_state.sInput = v;
    SetDirty(true, false);
}
void CReceiverState::SetFreqUncertainty(double v)
{
    Store(m_state.dFreqUncertainty, v);
}
void CReceiverState::SetAutoTracePoints(bool v)
{
    // Like the trace-point count, this flag is set back to 1 by a restore that brings the object
    // into memory.
    StoreFlag(m_state.bAutoTracePoints, v);
}
