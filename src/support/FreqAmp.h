#pragma once
// CFreqAmp: one point of a correction table, a frequency (Hz) with an
// amplitude (dB or dBm, as the owning table says). Points are ordered by
// frequency alone, so a sorted set keeps one point per frequency.
//
// Stored columns, in this order: "Freq" (double), "Amp" (float). A point
// made without values holds the no-frequency and no-value marks.

#include "persist/Persists.h"
#include "units/NoValueMarks.h"

class CFreqAmp : public CPersists
{
    DECLARE_DYNCREATE(CFreqAmp)

public:
    static constexpr WORD CLASS_ID = 15;

    CFreqAmp() : CFreqAmp(NOFREQ, NOVAL, false) {}
    explicit CFreqAmp(bool basePart) : CFreqAmp(NOFREQ, NOVAL, basePart) {}
    CFreqAmp(double freq, float amp, bool basePart = false);
    // Frequency and amplitude of other; the copy is a new, unsaved object.
    CFreqAmp(const CFreqAmp& other, bool basePart = false);
    ~CFreqAmp() override;

    // Copies frequency and amplitude (not the identifier or the flags).
    CFreqAmp& operator=(const CFreqAmp& other);
    // Lower frequency; equal frequencies are equivalent whatever the amplitudes.
    bool operator<(const CFreqAmp& other) const { return m_dFreq < other.m_dFreq; }
    bool operator>(const CFreqAmp& other) const { return m_dFreq > other.m_dFreq; }
    // Frequency and amplitude equal exactly.
    bool operator==(const CFreqAmp& other) const
    {
        return m_dFreq == other.m_dFreq && m_fAmp == other.m_fAmp;
    }
    bool operator!=(const CFreqAmp& other) const { return !(*this == other); }

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    double dGetFreq() const { return m_dFreq; }
    float fGetAmp() const { return m_fAmp; }
    // Mark the point dirty when the value changes.
    void SetFreq(double freq);
    void SetAmp(float amp);

protected:
    void CreateProps(bool force) override;

private:
    double m_dFreq = NOFREQ;
    float m_fAmp = NOVAL;
};
