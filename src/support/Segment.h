#pragma once
// CSegment: one straight piece of a limit line, from a start frequency and
// amplitude to a stop frequency and amplitude, in the units of its line (not
// hertz and dBm), so that a line keeps the numbers of its standard.
//
// Stored columns, in this order: "Start Freq", "Stop Freq" (double),
// "Start Amp", "Stop Amp" (float). A new segment holds the no-frequency and
// no-value marks. Segments are ordered by start frequency only.

#include "persist/Persists.h"
#include "units/NoValueMarks.h"

class CSegment : public CPersists
{
    DECLARE_DYNCREATE(CSegment)

public:
    static constexpr WORD CLASS_ID = 9;

    explicit CSegment(bool basePart = false);
    CSegment(double startFreq, float startAmp, double stopFreq, float stopAmp,
             bool basePart = false);
    CSegment(const CSegment& other, bool basePart = false);
    ~CSegment() override;

    // Copies the four values.
    CSegment& operator=(const CSegment& other);
    // All four values equal exactly.
    bool operator==(const CSegment& other) const;
    bool operator!=(const CSegment& other) const { return !(*this == other); }
    // Lower start frequency.
    bool operator<(const CSegment& other) const { return m_dStartFreq < other.m_dStartFreq; }

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    double dGetStartFreq() const { return m_dStartFreq; }
    double dGetStopFreq() const { return m_dStopFreq; }
    float fGetStartAmp() const { return m_fStartAmp; }
    float fGetStopAmp() const { return m_fStopAmp; }

protected:
    void CreateProps(bool force) override;

private:
    void Init(bool basePart);

    double m_dStartFreq = NOFREQ;
    double m_dStopFreq = NOFREQ;
    float m_fStartAmp = NOVAL;
    float m_fStopAmp = NOVAL;
};
