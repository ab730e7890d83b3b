#pragma once
// CCompositeSweepProcess: the step of a test sequence that sweeps the EMI
// receiver over the bands of the process and merges the result into one
// composite output trace of the test. A run first cuts every band into
// receiver segments (SegmentBand: pieces at the CISPR band edges when the
// RBW is automatic, then segments of the receiver's resolution that overlap
// by a share of the span uncertainty), then the band loop of
// CMeasurementProcess claims the band's receiver, sweeps the band's segments
// (MeasureBand) and gives the receiver back. A segment's sweeps reach the
// output trace only once the segment has been swept whole, so a stop never
// leaves the trace with less than it held.
//
// Stored columns after those of CMeasurementProcess, in this order: "Sweep
// Style" (INTERPOLATION), "Detector" (DETECTOR), "Num Sweeps" (16 bits),
// "Output Trace" (string), "Use CISPR Settings", "Use Receiver PreAmp"
// (bool), "Trace Color" (0x00BBGGRR), "Trace Create Status" (int, 0: a
// segment's old points give way to its new ones; else the new ones are
// merged in), "Segment Overlap %" (double). Not stored: the sweep context,
// the time estimate of the last segmentation, a default-process name of its
// own, the segment list of the run (a deque of bands, so that the bands keep
// their addresses while the list grows; each band holds the indices of its
// own segments), the run's segment number, the claimed receiver (borrowed from the library between
// bGetResources and ReleaseResources) and the band being swept.
//
// Threads: the settings are edited on the user-interface thread while no
// run is going (a setter that would change a setting of a test's step
// during its run asks the run gate, CTreeNode::bChangeRefused, and a refusal
// keeps the setting); Start and everything it calls run on the sequence worker
// thread. The worker tells the user interface only by posted messages
// (WM_INIT_TEST_BUTTONS, WM_SHOW_TRACE, WM_PROCESS_STATUS) and message boxes
// through the user-message interface. The output trace takes the test's
// data lock itself for every change, so a view that reads it on
// WM_SHOW_TRACE under the shared lock never sees a half-merged segment; the
// process holds no lock of its own.

#include "ordovan/MeasurementProcess.h"
#include "processes/rangor/SweepContext.h"
#include "support/ReceiverStateRecord.h"
#include "toolwell/FreqBuckets.h"

#include <deque>
#include <memory>

class CCompositeTrace;
class CEMIReceiver;
class CReceiverHold;
class CSignalPath;

class CCompositeSweepProcess : public CMeasurementProcess
{
    DECLARE_DYNCREATE(CCompositeSweepProcess)

public:
    static constexpr WORD CLASS_ID = 22;
    // A band of this many segments or more is redrawn only now and then.
    static constexpr size_t REDRAW_EVERY_SEGMENT_BELOW = 100;
    static constexpr unsigned int REDRAW_EVERY_NTH_SEGMENT = 5;
    // The range of a new band whose default band has none (each edge on its
    // own), which the band's view also shows for a band without one.
    static constexpr double NEW_BAND_START_HZ = 30e6;
    static constexpr double NEW_BAND_STOP_HZ = 1e9;

    // The defaults; unless basePart the stored members are registered.
    explicit CCompositeSweepProcess(bool basePart = false);
    // The stored settings; no segments, no estimate, no receiver claimed,
    // an empty context and an empty default-process name.
    CCompositeSweepProcess(const CCompositeSweepProcess& other, bool basePart = false);
    // The stored settings, the default-process name, the segment list, the
    // run's segment number and the estimate; a claim and the context stay
    // with the run that made them.
    CCompositeSweepProcess& operator=(const CCompositeSweepProcess& other);
    ~CCompositeSweepProcess() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;
    bool bReportable() const override { return true; }
    // The settings as rich text (RTF) for the test report: the process's
    // lines, then its default band indented one level deeper. level is the
    // nesting depth in the report (half an inch of indent a level).
    CString sGetReport(int level) const override;

    // Each setter marks the process dirty only when the value changes.
    void SetSweepStyle(INTERPOLATION style);
    INTERPOLATION eGetSweepStyle() const { return static_cast<INTERPOLATION>(m_nSweepStyle); }
    void SetDetector(DETECTOR detector);
    DETECTOR eGetDetector() const { return static_cast<DETECTOR>(m_nDetector); }
    void SetNumSweeps(unsigned short sweeps);
    unsigned short wGetNumSweeps() const { return m_wNumSweeps; }
    void SetOutputTraceName(const CString& name);
    CString sGetOutputTraceName() const { return m_strOutputTrace; }
    void SetUseCISPRSettings(bool use);
    bool bGetUseCISPRSettings() const { return m_bUseCISPRSettings; }
    void SetUseReceiverPreamp(bool use);
    bool bGetUseReceiverPreamp() const { return m_bUseReceiverPreamp; }
    void SetTraceCreateStatus(int status);
    int nGetTraceCreateStatus() const { return m_nTraceCreateStatus; }
    void SetTraceColor(unsigned long colour);
    unsigned long GetTraceColor() const { return m_dwTraceColor; }
    void SetSegmentOverlapPercent(double percent);
    double dGetSegmentOverlapPercent() const { return m_dSegmentOverlapPercent; }
    // The sweep's own name, read by nothing in the sweep (it hides the
    // measurement process's).
    void SetDefaultProcess(const CString& name);
    CString sGetDefaultProcess() const { return m_strDefaultProcessName; }

    // The estimate of the last segmentation in whole seconds.
    long lGetExecutionTime() override;
    // The run's segments over all bands (valid until the next Start).
    const std::deque<CBand>& GetSegments() const { return m_segments; }

    // Names the output trace, segments the bands and runs the band loop
    // (worker thread).
    void Start() override;
    void CheckResources() override {}
    // Claims the receiver of the current band's path; false (after telling
    // the user) when the band cannot be swept.
    bool bGetResources() override;
    // Gives back the claimed receiver (harmless when none is claimed).
    void ReleaseResources() override;
    // The receiver goes back to the state saved when the band started.
    void Restore() override;
    using CMeasurementProcess::Restore;
    // The final redraw after a pause or a stop.
    void PostProcessing() override;
    void ApplyInteractiveBand(CBand&, CBand&) override {}
    // Checks the band and sweeps its segments into the output trace.
    void MeasureBand(CBand* band) override;

protected:
    void CreateProps(bool force) override;
    // A copy of the default band that holds a range a run can sweep: an
    // edge the default band has not set is NEW_BAND_START_HZ or
    // NEW_BAND_STOP_HZ, so the band holds what its view shows.
    void MakeNewBand(CBand& band) const override;

    // Cuts a band into pieces at the CISPR band edges and each piece into
    // segments. Throws CUserException (after telling the user) when the band
    // has no path or receiver, when its edges are not within the receiver's
    // input, when its segments cannot advance or when the run would hold
    // more segments or points than sweep_limits allows; a stop request
    // between two segments ends the run (STATUS_EXCEPTION).
    // The receiver is held for the cutting; the hold of the first band's
    // receiver is kept for that band, whose claim (bGetResources) takes it
    // on with the connection it made (m_pReceiverHold).
    void SegmentBand(CBand& band);
    void SegmentBand(CBand& band, CBand& piece);
    // The band loop's first step is a band (not a nested process, which
    // takes the receiver itself).
    bool bBandFirst();
    // The estimated seconds of one segment swept with state.
    double dGetSegmentExecutionTime(const CReceiverState& state) const;

    void SendProgressStatus(const CBand& segment, unsigned int segmentNumber);
    // The segment at that index of the segment list; its sweeps replace its
    // points in the output trace (or are merged into them) only when all of
    // them returned. False, and the output trace untouched, when a stop
    // ended one of its sweeps.
    bool SweepSegment(size_t index, bool firstOfBand);
    // The sweeps of the working state (its dwell time or its number of
    // sweeps) merged into swept; false when a stop ended one of them.
    bool bSweepSegment(CCompositeTrace& swept);
    // One sweep of the working state, merged into swept; false, and nothing
    // merged, when a stop ended the sweep.
    bool bSweeping(CCompositeTrace& swept);

private:
    // The report of the default band at level.
    CString sReportSubTrees(int level) const;
    // The band's name in bold (when it has one) and its lines.
    static CString sReportBand(const CBand& band, int level);

    void Init(bool basePart);
    void CopySettings(const CCompositeSweepProcess& other);
    // The checks of MeasureBand before the receiver is touched; the path.
    CSignalPath* pCheckBand(const CBand& band);
    // Start below stop and both within the receiver's input of the band's
    // state 0 (CUserException after telling the user); the input's lower
    // limit.
    static double dCheckBandEdges(const CBand& band, CEMIReceiver* receiver);
    void PrepareReceiver(const CBand& band, CSignalPath* path);
    CCompositeTrace* pGetOutputTrace();
    bool bRedrawAfter(const CBand& band, size_t position) const;
    void PostShowTrace();

    unsigned int m_nSweepStyle = INTERPOLATION_LINEAR;
    unsigned int m_nDetector = DETECTOR_PEAK;
    unsigned short m_wNumSweeps = 1;
    CString m_strOutputTrace;
    bool m_bUseCISPRSettings = true;
    bool m_bUseReceiverPreamp = true;
    unsigned long m_dwTraceColor = 0xFF0000;
    int m_nTraceCreateStatus = 0;
    double m_dSegmentOverlapPercent = 20.0;

    CSweepContext m_context;
    double m_dEstimatedTime = 0.0;
    CString m_strDefaultProcessName;
    std::deque<CBand> m_segments;
    unsigned int m_nSegmentNumber = 0;
    CEMIReceiver* m_pReceiver = nullptr;
    // The process's hold on m_pReceiver while it has one (or, from the
    // cutting to the first band's claim, that band's receiver).
    std::unique_ptr<CReceiverHold> m_pReceiverHold;
    // The band MeasureBand sweeps (a sub-node, the default band or the
    // band loop's interactive copy); null outside a run.
    CBand* m_pSweptBand = nullptr;
    // The receiver's state saved when the band started, and whether a band
    // is between that save and its restore: a pause disconnects the
    // receiver, which comes back initialised, so the resumed claim saves
    // this state in it again for the restore at the band's end.
    CReceiverState m_stateBeforeBand;
    bool m_bBandInProgress = false;
};
