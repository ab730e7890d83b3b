#pragma once
// CTraceToRosteless: the step of a test sequence (and the interactive "Add
// Peaks to List" command) that searches chosen composite traces of the test
// for peaks and adds them as signals to the test's signal list, all in one
// insertion. The peak search is the trace's own (FindPeaks); this process
// chooses the traces, the frequency range, the peak excursion and the limit
// line with its margin. It takes no receiver.
//
// Stored columns after those of CProcess, in this order: "Peak Excursion"
// (double, dB), "Limit Line" (string, "None" when no line is chosen), "Use
// Margin" (bool), "Traces" (the trace names in search order, a persistent
// vector), "First Display Indicator" (bool), "Limit Margin" (one entry a
// limit line: name, used flag, margin in dB; a persistent set ordered by
// name). Not stored: the search range in hertz (both ends unset: the whole
// trace) and the test (not owned): the application's current test when the
// process is made, or the one SetSession gives for an interactive run.
//
// As a resource client it follows the test's limit lines: an entry (used,
// -6 dB) for a line added, none for a line deleted, the entry carried over
// to a line's new name.
//
// Threads: the settings and the margin entries are changed on the
// user-interface thread while no run is going; Start runs on the sequence
// worker. The traces lock themselves while they are searched and the signal
// list while it takes the signals; the process holds no lock of its own.

#include "ordovan/GatedSetting.h"
#include "ordovan/Process.h"
#include "platform/String.h"
#include "support/LimitMargin.h"
#include "support/PersistsObjSet.h"
#include "support/PersistsObjVector.h"
#include "units/NoValueMarks.h"

#include <vector>

class CSession;

class CTraceToRosteless : public CProcess
{
    DECLARE_DYNCREATE(CTraceToRosteless)

public:
    static constexpr WORD CLASS_ID = 19;
    // The margin used for a limit line without an entry, in dB.
    static constexpr int DEFAULT_MARGIN = -6;

    // The defaults, the current test and a copy of its limit margins; unless
    // basePart the stored members are registered.
    explicit CTraceToRosteless(bool basePart = false);
    // The range, the settings, the test, the traces and the margins.
    CTraceToRosteless(const CTraceToRosteless& other, bool basePart = false);
    CTraceToRosteless& operator=(const CTraceToRosteless& other);
    ~CTraceToRosteless() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;
    bool bReportable() const override { return true; }
    // The settings as rich text for the test report, indented by level.
    CString sGetReport(int level) const override;
    // Each trace name on a line of its own, indented by level.
    CString sReportSelectedTraceNames(int level) const;

    // The search range in hertz, through the change gate; not stored, no
    // dirty marking.
    void SetStartFreq(double freq) { bGatedChange(*this, m_dStartFreq, freq); }
    void SetStopFreq(double freq) { bGatedChange(*this, m_dStopFreq, freq); }
    double dGetStartFreq() const { return m_dStartFreq; }
    double dGetStopFreq() const { return m_dStopFreq; }
    // Each setter marks the process dirty only when the value changes.
    void SetPeakExcursion(double excursion);
    double dGetPeakExcursion() const { return m_dPeakExcursion; }
    void SetUseMargin(bool use);
    bool bGetUseMargin() const { return m_bUseMargin; }
    void SetLimitLine(CString name);
    CString sGetLimitLine() const { return m_strLimitLine; }
    void SetIsFirstDisplay(bool first) { m_bFirstDisplay = first; }
    bool bGetIsFirstDisplay() const { return m_bFirstDisplay; }
    // The traces searched, in order; true when they changed. No dirty mark:
    // the first display stores the first trace without changing the test
    // for the user, so the view marks the step when the user changed them.
    bool SetTraceNames(const std::vector<CString>& names);
    void GetTraceNames(std::vector<CString>& names) const;
    // The test of an interactive run (not owned).
    void SetSession(CSession* session) { m_pSession = session; }

    // The margin entries; none of these marks the process dirty.
    void AddLimitMargin(const CLimitMargin& margin);
    // Removes the entry of that margin's limit line, when there is one.
    void RemoveLimitMargin(const CLimitMargin& margin);
    // The entry of oldName, when there is one, goes under newName with its
    // used flag and margin.
    void ModifyLimitMargin(const CString& oldName, const CString& newName);
    // True when the margins changed; no dirty mark (as SetTraceNames).
    bool SetLimitMargin(const std::vector<CLimitMargin>& margins);
    // Takes the current test anew and appends, in name order, the entries
    // of the limit lines that test holds.
    void GetLimitMargin(std::vector<CLimitMargin>& margins);
    // The margin in dB of that limit line's entry; 0 without one.
    int nGetMargin(const CString& limitName) const;

    // PutTraceIntoList (worker thread).
    void Start() override;
    void Stop() override {}
    void Pause() override {}
    void CheckResources() override {}
    long lGetExecutionTime() override { return 1; }

    // Finds the peaks of every named trace of the test (a name without a
    // trace adds nothing) and inserts them into its signal list in one call.
    void PutTraceIntoList();

    // Following the test's limit lines (a line that has a parent node).
    void ResourceAdded(CTreeNode* parent, CTreeNode* node) override;
    void ResourceDeleted(CTreeNode* node) override;
    void ResourceRenamed(CTreeNode* node, CString oldName) override;

protected:
    void CreateProps(bool force) override;

private:
    void CopySettings(const CTraceToRosteless& other);
    // The test a run works on.
    CSession* pGetRunSession();

    double m_dStartFreq = NOFREQ;
    double m_dStopFreq = NOFREQ;
    double m_dPeakExcursion = 10.0;
    CString m_strLimitLine;
    bool m_bUseMargin = false;
    bool m_bFirstDisplay = true;
    CSession* m_pSession = nullptr;
    CPersistsObjVector<CString, 41> m_TraceNames;
    CPersistsObjSet<CLimitMargin, 70> m_LimitMargins;
};
