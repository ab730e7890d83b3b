/*
 * Implements CSignal, one stored emission record. The constructors fill the members from their
 * defaults or from another signal. Unless basePart is set, they then register each member as a
 * named stored column through CreateProps. Copying and comparing go through std::tie tuples of the
 * members. The setters route through Change, so only a real change marks the object dirty. The
 * correction helpers combine the cable and transducer corrections while keeping the NOVAL mark,
 * and receiver records are copied in and out field by field.
 */
#include "ordovan/Signal.h"

#include "platform/ResourceStrings.h"

#include <tuple>

IMPLEMENT_DYNCREATE(CSignal, CPersists)

// Every value of a signal, in column order, for copying and comparing.
template <class S> auto CSignal::Values(S& s)
{
    // std::tie yields a tuple of references, so assigning one tuple to another copies member by
    // member and == compares them in this order; a member left out of this list is neither copied
    // nor compared by the copy constructor, operator= or operator==.
    return std::tie(s.m_dFreq, s.m_fPeakAmp, s.m_fQPAmp, s.m_fAvgAmp, s.m_fABAmp,
                    s.m_fFreqUncertainty, s.m_fCableCorrection, s.m_fTransducerCorrection,
                    s.m_nTower, s.m_nTable, s.m_nPolarity, s.m_fRBW, s.m_fVBW, s.m_strTraceName,
                    s.m_bUserUpdatedDuplicate, s.m_bUserUpdatedPotentialAmbient, s.m_bAmbient,
                    s.m_strComment, s.m_dateTime, s.m_nDuplicate, s.m_nPotentialAmbient,
                    s.m_fAttenuation);
}

// The values of Values that an ambient list's copy keeps (see
// bIsEqualAsAmbient).
template <class S> auto CSignal::AmbientValues(S& s)
{
    // Leaves out the trace name, the potential-ambient state and both user-updated flags.
    return std::tie(s.m_dFreq, s.m_fPeakAmp, s.m_fQPAmp, s.m_fAvgAmp, s.m_fABAmp,
                    s.m_fFreqUncertainty, s.m_fCableCorrection, s.m_fTransducerCorrection,
                    s.m_nTower, s.m_nTable, s.m_nPolarity, s.m_fRBW, s.m_fVBW, s.m_bAmbient,
                    s.m_strComment, s.m_dateTime, s.m_nDuplicate, s.m_fAttenuation);
}

void CSignal::Init(bool basePart)
{
    // Only a full object (basePart false) sets up persistence and registers its columns, and
    // InitPersistence runs before CreateProps.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CSignal::CSignal(bool basePart) : CPersists(true), m_dateTime(COleDateTime::GetCurrentTime())
{
    Init(basePart);
}

CSignal::CSignal(double freq, float peakAmp, bool basePart)
    : CPersists(true), m_dFreq(freq), m_fPeakAmp(peakAmp), m_nPolarity(POLARITY_HORZ),
      m_dateTime(COleDateTime::GetCurrentTime())
{
    Init(basePart);
}

CSignal::CSignal(const CSignal& other, bool basePart) : CPersists(true)
{
    // The members first take their class defaults, m_dateTime default-constructed, and are then
    // overwritten through the tuple, so the copy keeps the other's time stamp rather than the
    // current time.
    Values(*this) = Values(other);
    Init(basePart);
}

CSignal::~CSignal() = default;

void CSignal::CreateProps(bool force)
{
    // Without force, a signal that already has columns keeps them, so a second call registers no
    // duplicates.
    if (!force && iGetNumProps() != 0)
        return;
    // The base class's columns come first; the order of the AddProp calls below is the stored
    // column order.
    CPersists::CreateProps(true);
    AddProp("Frequency", &m_dFreq);
    AddProp("Peak Amp", &m_fPeakAmp);
    AddProp("QP Amp", &m_fQPAmp);
    AddProp("Average Amp", &m_fAvgAmp);
    AddProp("A-B Amp", &m_fABAmp);
    AddProp("Freq Uncertainty", &m_fFreqUncertainty);
    AddProp("Cable Correction", &m_fCableCorrection);
    AddProp("Transducer Correction", &m_fTransducerCorrection);
    AddProp("Tower Position", &m_nTower);
    AddProp("Table Position", &m_nTable);
    AddProp("Polarity", &m_nPolarity);
    AddProp("RBW", &m_fRBW);
    AddProp("VBW", &m_fVBW);
    AddProp("Trace Name", &m_strTraceName);
    AddProp("User Updated Duplicate", &m_bUserUpdatedDuplicate);
    AddProp("User Updated Potential Ambient", &m_bUserUpdatedPotentialAmbient);
    AddProp("Ambient", &m_bAmbient);
    AddProp("Comment", &m_strComment);
    AddProp("Date Time", &m_dateTime);
    AddProp("Duplicate", &m_nDuplicate);
    AddProp("Potential Ambient", &m_nPotentialAmbient);
    AddProp("Attenuation", &m_fAttenuation);
}

CSignal& CSignal::operator=(const CSignal& other)
{
    // Assigns the base part first, then every value of Values.
    CPersists::operator=(other);
    Values(*this) = Values(other);
    return *this;
}

CSignal* CSignal::pClone() const
{
    return new CSignal(*this);
}

bool CSignal::operator==(const CSignal& other) const
{
    // Exact comparison: floats compare with ==, so two NOVAL marks are equal; the CPersists part
    // is not compared.
    return Values(*this) == Values(other);
}

bool CSignal::bIsAmbientEqual(const CSignal* other) const
{
    // A null other gives false.
    return other && m_dFreq == other->m_dFreq && m_fFreqUncertainty == other->m_fFreqUncertainty &&
           m_fPeakAmp == other->m_fPeakAmp;
}

bool CSignal::bIsEqualAsAmbient(const CSignal& other) const
{
    return AmbientValues(*this) == AmbientValues(other);
}

template <class T> void CSignal::Change(T& member, const T& value)
{
    // Uses only operator==; setting 100.0 over 100.0 leaves the dirty state untouched.
    if (!(member == value))
    {
        member = value;
        SetDirty(true, false);
    }
}

void CSignal::SetFreq(double v)
{
    Change(m_dFreq, v);
}
void CSignal::SetPeakAmp(float v)
{
    Change(m_fPeakAmp, v);
}
void CSignal::SetQPAmp(float v)
{
    Change(m_fQPAmp, v);
}
void CSignal::SetAvgAmp(float v)
{
    Change(m_fAvgAmp, v);
}
void CSignal::SetABAmp(float v)
{
    Change(m_fABAmp, v);
}
void CSignal::SetFreqUncertainty(float v)
{
    Change(m_fFreqUncertainty, v);
}
void CSignal::SetCableCorrection(float v)
{
    Change(m_fCableCorrection, v);
}
void CSignal::SetTransducerCorrection(float v)
{
    Change(m_fTransducerCorrection, v);
}
void CSignal::SetRBW(float v)
{
    Change(m_fRBW, v);
}
void CSignal::SetVBW(float v)
{
    Change(m_fVBW, v);
}
void CSignal::SetAttenuation(float v)
{
    Change(m_fAttenuation, v);
}
void CSignal::SetTraceName(const CString& v)
{
    Change(m_strTraceName, v);
}
void CSignal::SetComment(const CString& v)
{
    Change(m_strComment, v);
}
void CSignal::SetDateTime(const COleDateTime& v)
{
    Change(m_dateTime, v);
}
void CSignal::SetTower(unsigned short v)
{
    Change(m_nTower, v);
}
void CSignal::SetTable(unsigned short v)
{
    Change(m_nTable, v);
}
void CSignal::SetPolarity(POLARITY v)
{
    // The enum is stored as int; the cast makes both arguments int so T deduces.
    Change(m_nPolarity, static_cast<int>(v));
}
void CSignal::SetDuplicate(SIGSTATUS v)
{
    Change(m_nDuplicate, static_cast<int>(v));
}
void CSignal::SetPotentialAmbient(SIGSTATUS v)
{
    Change(m_nPotentialAmbient, static_cast<int>(v));
}
void CSignal::SetAmbient(bool v)
{
    Change(m_bAmbient, v);
}
void CSignal::SetUserUpdatedDuplicate(bool v)
{
    Change(m_bUserUpdatedDuplicate, v);
}
void CSignal::SetUserUpdatedPotentialAmbient(bool v)
{
    Change(m_bUserUpdatedPotentialAmbient, v);
}

float CSignal::fGetTotalCorrection() const
{
    // Each correction is checked against NOVAL on its own: cable 1.5 and transducer 10 give 11.5;
    // cable 1.5 and transducer NOVAL give 1.5.
    const bool cable = m_fCableCorrection != NOVAL;
    const bool transducer = m_fTransducerCorrection != NOVAL;
    if (cable && transducer)
        return m_fCableCorrection + m_fTransducerCorrection;
    if (cable)
        return m_fCableCorrection;
    if (transducer)
        return m_fTransducerCorrection;
    return NOVAL;
}

float CSignal::fUncorrected(float amp) const
{
    const float total = fGetTotalCorrection();
    // For example, amp 40 with a total of 11.5 gives 28.5; an amp of NOVAL stays NOVAL, and a
    // total of NOVAL returns amp unchanged.
    if (amp == NOVAL || total == NOVAL)
        return amp;
    return amp - total;
}

void CSignal::SetReceiverSignal(const __MIDL_IEMIReceiver_0001& record)
{
    m_dFreq = record.dFreq;
    m_fPeakAmp = record.fPeakAmp;
    m_fQPAmp = record.fQPAmp;
    m_fAvgAmp = record.fAvgAmp;
    // The double uncertainty is narrowed to float; the A-B amplitude, corrections and other
    // members are untouched, and the dirty mark is set even when nothing changed.
    m_fFreqUncertainty = static_cast<float>(record.dFreqUncertainty);
    m_fRBW = record.fRBW;
    m_fVBW = record.fVBW;
    SetDirty(true, false);
}

void CSignal::GetReceiverSignal(__MIDL_IEMIReceiver_0001& record) const
{
    record.dFreq = m_dFreq;
    record.fPeakAmp = m_fPeakAmp;
    record.fQPAmp = m_fQPAmp;
    record.fAvgAmp = m_fAvgAmp;
    // The float uncertainty is widened back to double.
    record.dFreqUncertainty = m_fFreqUncertainty;
    record.fRBW = m_fRBW;
    record.fVBW = m_fVBW;
}

CEMCString CSignal::sGetListRes(unsigned int id)
{
    // A string id that cannot be loaded yields empty text and so an empty result.
    CString text = resource_strings::Load(id).value_or(CString());
    text.Replace("%1", "");
    // Only the first '\r' is removed: "Peak\r\nAmp" becomes "Peak\nAmp", and its '\n' survives the
    // trims.
    const int cr = text.Find('\r');
    if (cr >= 0)
        text = text.Left(cr) + text.Mid(cr + 1);
    text.TrimLeft();
    text.TrimRight();
    return CEMCString(text);
}
