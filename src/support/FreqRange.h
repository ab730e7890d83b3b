#pragma once
// CFreqRange: a start and a stop frequency (Hz): the covered range of a
// correction table, the range of a band or of a search, a range that a
// composite trace holds.
//
// Stored columns, in this order: "Start Freq", "Stop Freq" (doubles). A range
// made without values holds the no-frequency mark at both ends.
//
// The ordering has two forms, and both are used:
// - on a modifiable range (merging ranges): a < b when a stops below b's
//   start (a lies entirely below b), a > b when a starts above b's stop;
//   touching or overlapping ranges are neither;
// - on a const range (sorted containers): a < b when both a's start and
//   a's stop are lower than b's, a > b when both are higher.

#include "persist/Persists.h"
#include "units/NoValueMarks.h"

class CFreqRange : public CPersists
{
    DECLARE_DYNCREATE(CFreqRange)

public:
    static constexpr WORD CLASS_ID = 58;

    CFreqRange() : CFreqRange(NOFREQ, NOFREQ, false) {}
    explicit CFreqRange(bool basePart) : CFreqRange(NOFREQ, NOFREQ, basePart) {}
    CFreqRange(double start, double stop, bool basePart = false);
    // Start and stop of other; the copy is a new, unsaved object.
    CFreqRange(const CFreqRange& other, bool basePart = false);
    ~CFreqRange() override;

    // Copies start and stop (not the identifier or the flags).
    CFreqRange& operator=(const CFreqRange& other);
    // Start and stop equal exactly.
    bool operator==(const CFreqRange& other) const
    {
        return m_dStartFreq == other.m_dStartFreq && m_dStopFreq == other.m_dStopFreq;
    }
    bool operator!=(const CFreqRange& other) const { return !(*this == other); }

    // Entirely below / above other.
    bool operator<(const CFreqRange& other) { return m_dStopFreq < other.m_dStartFreq; }
    bool operator>(const CFreqRange& other) { return m_dStartFreq > other.m_dStopFreq; }
    // Both ends lower / higher than other's.
    bool operator<(const CFreqRange& other) const
    {
        return m_dStartFreq < other.m_dStartFreq && m_dStopFreq < other.m_dStopFreq;
    }
    bool operator>(const CFreqRange& other) const
    {
        return m_dStartFreq > other.m_dStartFreq && m_dStopFreq > other.m_dStopFreq;
    }

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    double dGetStartFreq() const { return m_dStartFreq; }
    double dGetStopFreq() const { return m_dStopFreq; }
    // Mark the range dirty when the value changes.
    void SetStartFreq(double start);
    void SetStopFreq(double stop);

protected:
    void CreateProps(bool force) override;

private:
    double m_dStartFreq = NOFREQ;
    double m_dStopFreq = NOFREQ;
};
