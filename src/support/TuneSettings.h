#pragma once
// CTuneSettings: the tune-and-listen settings of a test. The members are
// public data, read and written directly by their users.
//
// Stored columns, in this order: "Tune" (flag), "Auto Span" (flag), "Demod"
// (DEMOD), "Span" (Hz), "Demod Dwell Time" (s).

#include "persist/Persists.h"
#include "support/ReceiverStateRecord.h"

class CTuneSettings : public CPersists
{
    DECLARE_DYNCREATE(CTuneSettings)

public:
    static constexpr WORD CLASS_ID = 73;

    // Tune off, auto span on, demodulation 1, span 0, dwell time 2 s.
    explicit CTuneSettings(bool basePart = false);
    // A new object with the five settings of other.
    CTuneSettings(const CTuneSettings& other, bool basePart = false);
    ~CTuneSettings() override;

    // Copies the five settings and marks the object dirty.
    CTuneSettings& operator=(const CTuneSettings& other);
    // True when the five settings equal other's.
    bool bSameSettings(const CTuneSettings& other) const;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    long m_lTune = 0;
    long m_lAutoSpan = 1;
    int m_nDemod = DEMOD_OFF; // DEMOD
    double m_dSpan = 0.0;
    float m_fDemodDwellTime = 2.0f;

protected:
    void CreateProps(bool force) override;
};
