#pragma once
// CGraphSettingsEx: the settings of a trace-math step: which derived traces
// (maximum, minimum, difference) to create and under which names, from which
// traces. The members are public data.
//
// Stored columns, in this order: "Create Max Trace", "Create Min Trace",
// "Create Diff Trace" (bool), "Max Trace Name", "Min Trace Name", "Diff Trace
// Name", "Trace A", "Trace B" (string), "Min Max Trace Names" (vector of the
// input traces of maximum and minimum). The colours of the three derived
// traces (COLORREF, 0x00BBGGRR) are copied by assignment and not stored.

#include "persist/Persists.h"
#include "platform/String.h"
#include "support/PersistsObjVector.h"

class CGraphSettingsEx : public CPersists
{
    DECLARE_DYNCREATE(CGraphSettingsEx)

public:
    static constexpr WORD CLASS_ID = 71;

    // Nothing to create, empty names, blue colours. A new record is dirty.
    explicit CGraphSettingsEx(bool basePart = false);
    // A new record holding the other's values (see operator=).
    CGraphSettingsEx(const CGraphSettingsEx& other);
    ~CGraphSettingsEx() override;

    // Copies every member, the colours included; the name vector becomes a
    // copy of the other's. Marks the record dirty.
    CGraphSettingsEx& operator=(const CGraphSettingsEx& other);

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    bool m_bCreateMaxTrace = false;
    bool m_bCreateMinTrace = false;
    bool m_bCreateDiffTrace = false;
    CString m_strMaxTraceName;
    CString m_strMinTraceName;
    CString m_strDiffTraceName;
    CString m_strTraceA;
    CString m_strTraceB;
    CPersistsObjVector<CString, 41> m_MinMaxTraceNames;

    // Not stored.
    unsigned long m_crMaxTraceColor = 0xFF0000;
    unsigned long m_crMinTraceColor = 0xFF0000;
    unsigned long m_crDiffTraceColor = 0xFF0000;

protected:
    void CreateProps(bool force) override;

private:
    void Init(bool basePart);
};
