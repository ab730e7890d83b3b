#pragma once
// CReceiverState: the EMI receiver settings with which a band segment is
// swept or a signal is measured. The settings live in an embedded receiver
// state record, so that the object can be handed to the receiver driver as
// it is (the conversion to a record pointer).
//
// Stored columns, in this order: "Start Freq", "Stop Freq", "Ref Level",
// "Attenuation", "Amp Units", "DB Per Div", "RBW", "VBW", "Detector",
// "Sweep Time", "Dwell Time", "Use Dwell Time", "Num Sweeps",
// "Num Video Avergaes", "Demod", "Demod Dwell Time", "Continuouse Sweep",
// "Sweep Style", "Auto Range", "Auto Ref Level", "Auto Attenuation",
// "Auto RBW", "Auto VBW", "Auto Sweep Time", "Auto Range Sweep Time",
// "Auto Range Dwell Time", "Segment Size", "Auto Segment Size",
// "Freq Search", "Use PreAmp", "Input", "Freq Uncertainty". The number of
// trace points and its automatic flag are not stored: a state read from a
// database has 401 points, automatic.
//
// Assignment (from a record or another state) and comparison leave out the
// segment size and its automatic flag: they belong to the band a state is
// used for, and whoever copies a state for another band sets them. The copy
// constructor is a full copy (segment size included), so that a state keeps
// its values when a container moves it.

#include "persist/Persists.h"
#include "support/ReceiverStateRecord.h"
#include "toolwell/FreqBuckets.h"
#include "units/Units.h"

class CReceiverState : public CPersists
{
    DECLARE_DYNCREATE(CReceiverState)

public:
    static constexpr WORD CLASS_ID = 17;

    explicit CReceiverState(bool basePart = false);
    // A new object holding all of other's settings.
    CReceiverState(const CReceiverState& other, bool basePart = false);
    ~CReceiverState() override;

    // Every field of the record except the segment size and its automatic
    // flag; the object is not marked dirty.
    CReceiverState& operator=(const __MIDL_IEMIReceiver_0004& record);
    CReceiverState& operator=(const CReceiverState& other);
    // Every field except the segment size and its automatic flag, compared
    // exactly; the input names by their text.
    bool operator==(const CReceiverState& other) const;
    bool operator!=(const CReceiverState& other) const { return !(*this == other); }

    // The embedded record, for the receiver driver calls.
    operator __MIDL_IEMIReceiver_0004*() { return &m_state; }

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    // Reads the object; a state read from its row has 401 trace points, automatic.
    void Restore(CDB* db, bool lock, bool shallow) override;

    // Flag getters answer true only for a stored 1 (bGetAutoTracePoints:
    // for any value but 0).
    double dGetStartFreq() const { return m_state.dStartFreq; }
    double dGetStopFreq() const { return m_state.dStopFreq; }
    float fGetRefLevel() const { return m_state.fRefLevel; }
    float fGetAttenuation() const { return m_state.fAttenuation; }
    AMPUNITS eGetAmpUnits() const { return static_cast<AMPUNITS>(m_state.eAmpUnits); }
    float fGetDBPerDiv() const { return m_state.fDBPerDiv; }
    float fGetRBW() const { return m_state.fRBW; }
    float fGetVBW() const { return m_state.fVBW; }
    DETECTOR eGetDetector() const { return static_cast<DETECTOR>(m_state.eDetector); }
    float fGetSweepTime() const { return m_state.fSweepTime; }
    float fGetDwellTime() const { return m_state.fDwellTime; }
    // The use-dwell-time flag as 1.0 or 0.0.
    float bGetUseDwellTime() const { return m_state.bUseDwellTime == 1 ? 1.0f : 0.0f; }
    unsigned int nGetNumSweeps() const { return m_state.nNumSweeps; }
    unsigned int nGetNumTracePoints() const { return m_state.nNumTracePoints; }
    unsigned int nGetNumVideoAvgs() const { return m_state.nNumVideoAvgs; }
    DEMOD eGetDemod() const { return static_cast<DEMOD>(m_state.eDemod); }
    float fGetDemodDwellTime() const { return m_state.fDemodDwellTime; }
    bool bGetContinuousSweep() const { return m_state.bContinuousSweep == 1; }
    INTERPOLATION eGetSweepStyle() const { return static_cast<INTERPOLATION>(m_state.eSweepStyle); }
    bool bGetAutoRange() const { return m_state.bAutoRange == 1; }
    bool bGetAutoRefLevel() const { return m_state.bAutoRefLevel == 1; }
    bool bGetAutoAttenuation() const { return m_state.bAutoAttenuation == 1; }
    bool bGetAutoRBW() const { return m_state.bAutoRBW == 1; }
    bool bGetAutoVBW() const { return m_state.bAutoVBW == 1; }
    bool bGetAutoSweepTime() const { return m_state.bAutoSweepTime == 1; }
    float fGetAutoRangeSweepTime() const { return m_state.fAutoRangeSweepTime; }
    float fGetAutoRangeDwellTime() const { return m_state.fAutoRangeDwellTime; }
    double dGetSegmentSize() const { return m_state.dSegmentSize; }
    bool bGetAutoSegmentSize() const { return m_state.bAutoSegmentSize == 1; }
    bool bGetFreqSearch() const { return m_state.bFreqSearch == 1; }
    bool bGetUsePreamp() const { return m_state.bUsePreAmp == 1; }
    CString sGetInput() const { return m_state.sInput; }
    double dGetFreqUncertainty() const { return m_state.dFreqUncertainty; }
    bool bGetAutoTracePoints() const { return m_state.bAutoTracePoints != 0; }

    // Each setter marks the object dirty only when the value changes (exact
    // comparison; a flag is stored as 0 or 1), except SetInput, which always
    // does.
    void SetStartFreq(double v);
    void SetStopFreq(double v);
    void SetRefLevel(float v);
    void SetAttenuation(float v);
    void SetAmpUnits(AMPUNITS v);
    void SetDBPerDiv(float v);
    void SetRBW(float v);
    void SetVBW(float v);
    void SetDetector(DETECTOR v);
    void SetSweepTime(float v);
    void SetDwellTime(float v);
    void SetUseDwellTime(bool v);
    void SetNumSweeps(unsigned int v);
    void SetNumTracePoints(unsigned int v);
    void SetNumVideoAvgs(unsigned int v);
    void SetDemod(DEMOD v);
    void SetDemodDwellTime(float v);
    void SetContinuousSweep(bool v);
    void SetSweepStyle(INTERPOLATION v);
    void SetAutoRange(bool v);
    void SetAutoRefLevel(bool v);
    void SetAutoAttenuation(bool v);
    void SetAutoRBW(bool v);
    void SetAutoVBW(bool v);
    void SetAutoSweepTime(bool v);
    void SetAutoRangeSweepTime(float v);
    void SetAutoRangeDwellTime(float v);
    void SetSegmentSize(double v);
    void SetAutoSegmentSize(bool v);
    void SetFreqSearch(bool v);
    void SetUsePreamp(bool v);
    void SetInput(const CString& v);
    void SetFreqUncertainty(double v);
    void SetAutoTracePoints(bool v);

protected:
    void CreateProps(bool force) override;

private:
    template <class T> void Store(T& field, T value)
    {
        if (!(field == value))
        {
            field = value;
            SetDirty(true, false);
        }
    }
    void StoreFlag(std::int32_t& field, bool value) { Store(field, std::int32_t(value ? 1 : 0)); }
    void AssignRecord(const __MIDL_IEMIReceiver_0004& record);

    __MIDL_IEMIReceiver_0004 m_state;
};
