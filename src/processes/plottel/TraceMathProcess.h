#pragma once
// CTraceMathProcess: the step of a test sequence that makes new composite
// traces from those of the test: a max-hold and a min-hold trace over a list
// of traces, and the difference of two traces (A - B). Each trace made is
// shown in the graph. The trace math dialog and the process-settings views
// edit it through the accessors; those of the stored columns mark it dirty
// when they change a value.
//
// Stored columns after those of CProcess, in this order: "Create Diff
// Trace", "Create Max Trace", "Create Min Trace" (bool), "Diff Trace Name",
// "Max Trace Name", "Min Trace Name", "Trace A Name", "Trace B Name"
// (string), "Min Max Trace Names" (an embedded vector of names, in order).
// Not stored: the colours of the three traces made (COLORREF 0x00BBGGRR,
// blue after construction).
//
// A run makes a name that the test already uses unique by appending a blank
// and the step's suffix ("- Max", "- Min", "- (A-B)") until it is free, and
// keeps the refined name as its own (without a dirty mark), so the next run
// starts from it.
//
// Threads: edited on the user-interface thread while no run is going. Start
// runs on the thread that calls it (the sequence worker in a run); the test
// locks its traces itself while it makes and inserts them, and the traces
// posted with WM_SHOW_TRACE are owned by the test, so they outlive the
// message. No lock of its own.

#include "ordovan/CompositeTrace.h"
#include "ordovan/GatedSetting.h"
#include "ordovan/Process.h"
#include "support/PersistsObjVector.h"

class CTraceMathProcess : public CProcess
{
    DECLARE_DYNCREATE(CTraceMathProcess)

public:
    static constexpr WORD CLASS_ID = 72;
    using CNameVector = CPersistsObjVector<CString, 41>;
    // Pure blue.
    static constexpr unsigned long DEFAULT_TRACE_COLOR = 0xFF0000;
    static constexpr unsigned int IDS_MAX_SUFFIX = 1521;  // "- Max"
    static constexpr unsigned int IDS_MIN_SUFFIX = 1522;  // "- Min"
    static constexpr unsigned int IDS_DIFF_SUFFIX = 1523; // "- (A-B)"

    // Nothing to make, empty names, blue traces; unless basePart the stored
    // members are registered.
    explicit CTraceMathProcess(bool basePart = false);
    // The process part, the flags, the names, the colours and the list.
    CTraceMathProcess(const CTraceMathProcess& other, bool basePart = false);
    // The flags, the names, the colours and the list; the process part stays.
    CTraceMathProcess& operator=(const CTraceMathProcess& other);
    ~CTraceMathProcess() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;

    void SetCreateMaxTrace(bool create) { bGatedStore(*this, m_bCreateMaxTrace, create); }
    bool bGetCreateMaxTrace() const { return m_bCreateMaxTrace; }
    void SetCreateMinTrace(bool create) { bGatedStore(*this, m_bCreateMinTrace, create); }
    bool bGetCreateMinTrace() const { return m_bCreateMinTrace; }
    void SetCreateDiffTrace(bool create) { bGatedStore(*this, m_bCreateDiffTrace, create); }
    bool bGetCreateDiffTrace() const { return m_bCreateDiffTrace; }
    void SetMaxTraceName(const CString& name) { bGatedStore(*this, m_strMaxTraceName, name); }
    CString sGetMaxTraceName() const { return m_strMaxTraceName; }
    void SetMinTraceName(const CString& name) { bGatedStore(*this, m_strMinTraceName, name); }
    CString sGetMinTraceName() const { return m_strMinTraceName; }
    void SetDiffTraceName(const CString& name) { bGatedStore(*this, m_strDiffTraceName, name); }
    CString sGetDiffTraceName() const { return m_strDiffTraceName; }
    void SetTraceAName(const CString& name) { bGatedStore(*this, m_strTraceAName, name); }
    CString sGetTraceAName() const { return m_strTraceAName; }
    void SetTraceBName(const CString& name) { bGatedStore(*this, m_strTraceBName, name); }
    CString sGetTraceBName() const { return m_strTraceBName; }
    void SetMaxTraceColor(unsigned long colour) { bGatedChange(*this, m_crMaxTraceColor, colour); }
    unsigned long GetMaxTraceColor() const { return m_crMaxTraceColor; }
    void SetMinTraceColor(unsigned long colour) { bGatedChange(*this, m_crMinTraceColor, colour); }
    unsigned long GetMinTraceColor() const { return m_crMinTraceColor; }
    void SetDiffTraceColor(unsigned long colour)
    {
        bGatedChange(*this, m_crDiffTraceColor, colour);
    }
    unsigned long GetDiffTraceColor() const { return m_crDiffTraceColor; }
    // The list becomes a copy of names, in order.
    void SetMinMaxTraceNames(const CNameVector& names);
    // names becomes a copy of the list, in order.
    void GetMinMaxTraceNames(CNameVector& names) const;

    // Makes what is asked for, in this order and each on its own: the
    // max-hold trace, the min-hold trace, and the difference trace when the
    // test has both traces A and B. Each trace made is posted to the main
    // window with WM_SHOW_TRACE. Nothing without a test.
    void Start() override;
    // While the test has a composite trace of that name, appends a blank and
    // the text of string suffix; true when the name changed. False without
    // a test.
    bool RefineTraceName(CString& name, unsigned int suffix);

    bool bValidate() override { return true; }
    void Stop() override {}
    void Pause() override {}
    void CheckResources() override {}
    long lGetExecutionTime() override { return 0; }

protected:
    void CreateProps(bool force) override;

private:
    void CopySettings(const CTraceMathProcess& other);
    // target's entries are erased, then source's appended in order.
    static void SetCollection(const CNameVector& source, CNameVector& target);
    // The max-hold or min-hold step.
    void CreateHoldTrace(CSession& test, CString& name, unsigned int suffix, unsigned long colour,
                         TRACETYPE type);
    static void PostShowTrace(CCompositeTrace* trace);

    bool m_bCreateDiffTrace = false;
    bool m_bCreateMaxTrace = false;
    bool m_bCreateMinTrace = false;
    CString m_strDiffTraceName;
    CString m_strMaxTraceName;
    CString m_strMinTraceName;
    CString m_strTraceAName;
    CString m_strTraceBName;
    CNameVector m_MinMaxTraceNames;
    unsigned long m_crMaxTraceColor = DEFAULT_TRACE_COLOR;
    unsigned long m_crMinTraceColor = DEFAULT_TRACE_COLOR;
    unsigned long m_crDiffTraceColor = DEFAULT_TRACE_COLOR;
};
