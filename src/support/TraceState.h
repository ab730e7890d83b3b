#pragma once
// CTraceState: the receiver settings with which one bucket of a measured
// trace was taken: resolution and video bandwidth, detector, frequency
// uncertainty and attenuation.
//
// Stored columns, in this order: "RBW", "VBW", "Detector",
// "Freq Uncertainty", "Attenuation". A new state holds the no-value mark in
// every number and detector 847 (none).

#include "persist/Persists.h"
#include "support/ReceiverStateRecord.h"

class CReceiverState;

class CTraceState : public CPersists
{
    DECLARE_DYNCREATE(CTraceState)

public:
    static constexpr WORD CLASS_ID = 5;

    explicit CTraceState(bool basePart = false);
    CTraceState(float rbw, float vbw, DETECTOR detector, float freqUncert, float attenuation,
                bool basePart = false);
    // RBW, VBW, detector, frequency uncertainty (narrowed to float) and
    // attenuation of the receiver state.
    CTraceState(const CReceiverState& state, bool basePart = false);
    CTraceState(const CTraceState& other, bool basePart = false);
    ~CTraceState() override;

    // Copies the five values.
    CTraceState& operator=(const CTraceState& other);
    // All five values equal exactly.
    bool operator==(const CTraceState& other) const;
    bool operator!=(const CTraceState& other) const { return !(*this == other); }
    // Orders field by field in column order (a strict weak ordering).
    bool operator<(const CTraceState& other) const;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    void SetRBW(float v) { m_fRBW = v; }
    float fGetRBW() const { return m_fRBW; }
    void SetVBW(float v) { m_fVBW = v; }
    float fGetVBW() const { return m_fVBW; }
    void SetDetector(DETECTOR v) { m_nDetector = v; }
    DETECTOR eGetDetector() const { return static_cast<DETECTOR>(m_nDetector); }
    void SetFreqUncert(float v) { m_fFreqUncert = v; }
    float fGetFreqUncert() const { return m_fFreqUncert; }
    void SetAttenuation(float v) { m_fAttenuation = v; }
    float fGetAttenuation() const { return m_fAttenuation; }

protected:
    void CreateProps(bool force) override;

private:
    void Init(bool basePart);

    float m_fRBW = NOVAL;
    float m_fVBW = NOVAL;
    int m_nDetector = DETECTOR_NONE;
    float m_fFreqUncert = NOVAL;
    float m_fAttenuation = NOVAL;
};
