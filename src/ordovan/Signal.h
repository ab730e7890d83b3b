#pragma once
// CSignal: one emission found in a test: a frequency with the amplitudes
// that the peak, quasi-peak and average detectors measured there, the
// amplitude of an A-B trace, the path corrections, the receiver bandwidths
// and attenuation, antenna tower and turntable positions and polarity, the
// trace it was found on, its duplicate and potential-ambient state, an
// ambient flag, a comment and a time stamp.
//
// Stored columns, in this order: "Frequency", "Peak Amp", "QP Amp",
// "Average Amp", "A-B Amp", "Freq Uncertainty", "Cable Correction",
// "Transducer Correction", "Tower Position", "Table Position", "Polarity",
// "RBW", "VBW", "Trace Name", "User Updated Duplicate",
// "User Updated Potential Ambient", "Ambient", "Comment", "Date Time",
// "Duplicate", "Potential Ambient", "Attenuation".
//
// Amplitudes, bandwidths, uncertainty and attenuation hold the no-value mark
// (NOVAL) when they have no value, the frequency NOFREQ. A mark is never
// corrected: the uncorrected amplitude of an amplitude without value is
// still the mark.

#include "persist/Persists.h"
#include "platform/OleDateTime.h"
#include "platform/String.h"
#include "support/ReceiverSignalRecord.h"
#include "units/NoValueMarks.h"
#include "widgery/EMCString.h"

// Duplicate and potential-ambient state of a signal; the values are text
// numbers. True are 1480 and 1288.
enum SIGSTATUS
{
    SIGSTATUS_YES = 1480,          // "Yes", set by the signal list's marking
    SIGSTATUS_NO = 1481,           // "No"
    SIGSTATUS_USER_SET_YES = 1288, // "User set YES"
    SIGSTATUS_USER_SET_NO = 1290   // "User set NO"
};

// Antenna polarity; the values are text numbers.
enum POLARITY
{
    POLARITY_HORZ = 1204, // "Horz"
    POLARITY_VERT = 1205, // "Vert"
    POLARITY_NONE = 1489  // "None"
};

class CSignal : public CPersists
{
    DECLARE_DYNCREATE(CSignal)

public:
    static constexpr WORD CLASS_ID = 6;

    // No values, polarity None, not duplicate, not potential ambient, not
    // ambient, no corrections (0 dB), dated now.
    explicit CSignal(bool basePart = false);
    // As above with that frequency and peak amplitude, polarity Horz.
    CSignal(double freq, float peakAmp, bool basePart = false);
    // Every member.
    CSignal(const CSignal& other, bool basePart = false);
    ~CSignal() override;

    // Every member.
    CSignal& operator=(const CSignal& other);
    CSignal* pClone() const;
    // Every member equal (numbers by value, texts by text).
    bool operator==(const CSignal& other) const;
    bool operator!=(const CSignal& other) const { return !(*this == other); }
    // Frequency, frequency uncertainty and peak amplitude equal.
    bool bIsAmbientEqual(const CSignal* other) const;
    // Equal in every value an ambient list's copy keeps of a signal: all but
    // the trace name, the potential-ambient state and the two marks of the
    // user's own duplicate and potential-ambient choices, which the copy is
    // made without.
    bool bIsEqualAsAmbient(const CSignal& other) const;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    // Each setter marks the signal dirty only when the value changes.
    void SetFreq(double v);
    void SetPeakAmp(float v);
    void SetQPAmp(float v);
    void SetAvgAmp(float v);
    void SetABAmp(float v);
    void SetFreqUncertainty(float v);
    void SetCableCorrection(float v);
    void SetTransducerCorrection(float v);
    void SetRBW(float v);
    void SetVBW(float v);
    void SetAttenuation(float v);
    void SetTraceName(const CString& v);
    void SetComment(const CString& v);
    void SetDateTime(const COleDateTime& v);
    void SetTower(unsigned short v);
    void SetTable(unsigned short v);
    void SetPolarity(POLARITY v);
    void SetDuplicate(SIGSTATUS v);
    void SetPotentialAmbient(SIGSTATUS v);
    void SetAmbient(bool v);
    void SetUserUpdatedDuplicate(bool v);
    void SetUserUpdatedPotentialAmbient(bool v);

    double dGetFreq() const { return m_dFreq; }
    float fGetPeakAmp() const { return m_fPeakAmp; }
    float fGetQPAmp() const { return m_fQPAmp; }
    float fGetAvgAmp() const { return m_fAvgAmp; }
    float fGetABAmp() const { return m_fABAmp; }
    float fGetFreqUncertainty() const { return m_fFreqUncertainty; }
    float fGetCableCorrection() const { return m_fCableCorrection; }
    float fGetTransducerCorrection() const { return m_fTransducerCorrection; }
    float fGetRBW() const { return m_fRBW; }
    float fGetVBW() const { return m_fVBW; }
    float fGetAttenuation() const { return m_fAttenuation; }
    CString sGetTraceName() const { return m_strTraceName; }
    CString sGetComment() const { return m_strComment; }
    COleDateTime GetDateTime() const { return m_dateTime; }
    unsigned short nGetTower() const { return m_nTower; }
    unsigned short nGetTable() const { return m_nTable; }
    POLARITY eGetPolarity() const { return static_cast<POLARITY>(m_nPolarity); }
    SIGSTATUS eGetDuplicate() const { return static_cast<SIGSTATUS>(m_nDuplicate); }
    SIGSTATUS eGetPotentialAmbient() const { return static_cast<SIGSTATUS>(m_nPotentialAmbient); }
    bool bGetAmbient() const { return m_bAmbient; }
    bool bUserUpdatedDuplicate() const { return m_bUserUpdatedDuplicate; }
    bool bUserUpdatedPotentialAmbient() const { return m_bUserUpdatedPotentialAmbient; }
    // True for 1480 ("Yes") and 1288 ("User set YES").
    bool bGetDuplicate() const { return bIsTrue(m_nDuplicate); }
    bool bGetPotentialAmbient() const { return bIsTrue(m_nPotentialAmbient); }

    // The sum of the cable and the transducer correction; the one that has
    // a value when the other has none; NOVAL when neither has.
    float fGetTotalCorrection() const;
    // The amplitude minus the total correction; unchanged when the total
    // correction has no value; NOVAL when the amplitude has none.
    float fGetUncorrectedPeakAmp() const { return fUncorrected(m_fPeakAmp); }
    float fGetUncorrectedQPAmp() const { return fUncorrected(m_fQPAmp); }
    float fGetUncorrectedAvgAmp() const { return fUncorrected(m_fAvgAmp); }

    // Frequency, the three amplitudes, frequency uncertainty (narrowed to
    // float), RBW and VBW from the receiver's record; marks the signal dirty.
    void SetReceiverSignal(const __MIDL_IEMIReceiver_0001& record);
    // The same fields into the record.
    void GetReceiverSignal(__MIDL_IEMIReceiver_0001& record) const;

    // The text of that string id with "%1" replaced by nothing, the first
    // carriage return removed, trimmed (column names of the text file).
    static CEMCString sGetListRes(unsigned int id);

protected:
    void CreateProps(bool force) override;

private:
    void Init(bool basePart);
    static bool bIsTrue(int status)
    {
        return status == SIGSTATUS_YES || status == SIGSTATUS_USER_SET_YES;
    }
    float fUncorrected(float amp) const;
    template <class T> void Change(T& member, const T& value);
    template <class S> static auto Values(S& s);
    template <class S> static auto AmbientValues(S& s);

    double m_dFreq = NOFREQ;
    float m_fPeakAmp = NOVAL;
    float m_fQPAmp = NOVAL;
    float m_fAvgAmp = NOVAL;
    float m_fABAmp = NOVAL;
    float m_fFreqUncertainty = NOVAL;
    float m_fCableCorrection = 0.0f;
    float m_fTransducerCorrection = 0.0f;
    unsigned short m_nTower = 0;
    unsigned short m_nTable = 0;
    int m_nPolarity = POLARITY_NONE;
    float m_fRBW = NOVAL;
    float m_fVBW = NOVAL;
    CString m_strTraceName;
    bool m_bUserUpdatedDuplicate = false;
    bool m_bUserUpdatedPotentialAmbient = false;
    bool m_bAmbient = false;
    CString m_strComment;
    COleDateTime m_dateTime;
    int m_nDuplicate = SIGSTATUS_NO;
    int m_nPotentialAmbient = SIGSTATUS_NO;
    float m_fAttenuation = NOVAL;
};
