#pragma once
// CMeasureProcess: the step of a test sequence that measures chosen signals
// of the test's signal list again with the receiver, with the peak,
// quasi-peak and average detectors (receiver states 0, 1 and 2 of a band),
// and writes the results back into the signals. The signals are handed over
// before a run (SetSignals); for each one the run can first tune the
// receiver to it and stop for the operator (the measurement prompt), and
// after measuring it can ask the operator whether to take the new values
// (the OK/Skip prompt). The band loop of CMeasurementProcess claims the
// band's receiver, measures the signals in the band (MeasureBand) and gives
// the receiver back.
//
// Stored columns after those of CMeasurementProcess, in this order: "Tune
// and Listen" (bool), "Prompt Before Measure" (bool), "Prompt Message"
// (string), "Update Signals" (UPDATE_CRITERIA as unsigned), "Signal
// Selection" (SELECTION_CRITERIA as unsigned), "Selection Range" (embedded
// frequency range, both ends unset at first). Not stored: the claimed
// receiver (borrowed from the library between bGetResources and
// ReleaseResources), the current signal, the skip and delete flags, the
// OK/Skip answer (skip until an answer comes), the signals to measure (a
// vector of pointers in the given order; the test's signal list owns the
// signals) and the receiver state saved when the band started.
//
// Threads: the settings are edited on the user-interface thread while no
// run is going; Start and everything it calls run on the sequence worker.
// The stored settings refuse a change the run gate refuses
// (CTreeNode::bChangeRefused), as a band does.
//
// The worker reaches the user interface by posted messages, by the two
// synchronous prompts (WM_OK_SKIP_PROMPT, WM_UNMEASURED_SIGNALS) and the
// graph-settings request, and by message boxes through the user-message
// interface. SetSkipSignal, SetDeleteSignal, DeleteCurrentSignal and
// SetSkipUpdate are called on the user-interface thread while the worker
// waits in a prompt (paused, or blocked in the send); the flags and the
// answer are atomic. The deletion the prompt asks for is made by the worker
// when it goes on, so that only the run changes the test's signal list.
// Signal fields are read and written by the worker under the test's data
// lock, which is never held across a message. A process that is running is
// never assigned to or from (the assignment refuses it).

#include "ordovan/MeasurementProcess.h"
#include "support/FreqRange.h"
#include "support/ReceiverSignalRecord.h"
#include "support/ReceiverState.h"

#include <atomic>
#include <memory>
#include <vector>

class CEMIReceiver;
class CReceiverHold;
class CSession;
class CSignal;
class CSignalPath;
class CMeasureProcess;

// What WM_SIGNAL_MEASUREMENT_PROMPT (35036) tells: the prompt text and the
// process.
struct MEASURE_PROMPT_INFO
{
    const char* pszPrompt = nullptr;
    CMeasureProcess* pProcess = nullptr;
};

// The record WM_SIGNAL_MEASUREMENT_PROMPT hands over (a std::unique_ptr of
// this type): the info with its own copy of the text it points to, so both
// stay valid for the handler, however the worker goes on.
struct CMeasurePromptRecord
{
    CMeasurePromptRecord(CString text, CMeasureProcess* process)
        : sText(std::move(text)), info{sText.c_str(), process}
    {
    }
    CMeasurePromptRecord(const CMeasurePromptRecord&) = delete;
    CMeasurePromptRecord& operator=(const CMeasurePromptRecord&) = delete;

    const CString sText;
    const MEASURE_PROMPT_INFO info;
};

// What WM_OK_SKIP_PROMPT (35039) carries: the process (the dialog answers
// through SetSkipUpdate), the signal with its old values, the receiver's
// record of the measurement (amplitudes with the path's total correction
// added where both are set) and the detector (838). Sent synchronously; it
// lives on the worker's stack.
struct MEASURE_SKIP_UPDATE
{
    CMeasureProcess* pProcess = nullptr;
    CSignal* pSignal = nullptr;
    __MIDL_IEMIReceiver_0001 measuredSignal{};
    int nDetector = 838;
};

class CMeasureProcess : public CMeasurementProcess
{
    DECLARE_DYNCREATE(CMeasureProcess)

public:
    static constexpr WORD CLASS_ID = 23;

    // How a measured value updates a signal; the values are text numbers.
    enum UPDATE_CRITERIA
    {
        UPDATE_ONLY_IF_LARGER = 836, // "Only if larger"
        UPDATE_PROMPT = 1304,        // "Prompt for OK or Skip"
        UPDATE_ALWAYS = 1305         // "Always update signal"
    };
    // Which signals the settings dialog hands over; the values are text numbers.
    enum SELECTION_CRITERIA
    {
        SELECT_SELECTED = 848,   // "Measure selected signals"
        SELECT_DISPLAYED = 1307, // "Measure all displayed signals"
        SELECT_FROM_RANGE = 1308 // "From": the signals inside "Selection Range"
    };
    // The answer of the OK/Skip prompt.
    enum STATUS_SKIP_UPDATE
    {
        STATUS_SKIP = 0,  // keep the old values
        STATUS_UPDATE = 1 // take the new values
    };

    // The defaults; unless basePart the stored members are registered.
    explicit CMeasureProcess(bool basePart = false);
    // The stored settings; no receiver, no current signal, the flags down,
    // the answer skip and no signals to measure.
    CMeasureProcess(const CMeasureProcess& other, bool basePart = false);
    // Every member, the signals to measure and the claimed receiver
    // included. Throws std::logic_error, and changes nothing, when either
    // process is running.
    CMeasureProcess& operator=(const CMeasureProcess& other);
    ~CMeasureProcess() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;
    bool bReportable() const override { return true; }
    // The settings as rich text for the test report, indented by level.
    CString sGetReport(int level) const override;

    // Each setter marks the process dirty only when the value changes.
    void SetTuneListen(bool on);
    bool bGetTuneListen() const { return m_bTuneListen; }
    void SetPromptBeforeMeasure(bool on);
    bool bGetPromptBeforeMeasure() const { return m_bPromptBeforeMeasure; }
    void SetPromptMessage(const CString& message);
    const CString& sGetPromptMessage() const { return m_strPromptMessage; }
    void SetUpdate(UPDATE_CRITERIA update);
    UPDATE_CRITERIA eGetUpdate() const { return static_cast<UPDATE_CRITERIA>(m_nUpdate); }
    void SetSignalSelection(SELECTION_CRITERIA selection);
    SELECTION_CRITERIA eGetSignalSelection() const
    {
        return static_cast<SELECTION_CRITERIA>(m_nSignalSelection);
    }
    // Assigns without marking the process dirty.
    void SetFreqRange(const CFreqRange& range);
    CFreqRange GetFreqRange() const { return m_selectionRange; }

    // Replaces the signals to measure (owned by the test's signal list; they
    // must stay in it until the run has ended).
    void SetSignals(const std::vector<CSignal*>& signals);
    const std::vector<CSignal*>& GetSignals() const { return m_signals; }
    // The signals of the test that the selection names now: those selected
    // in the signal-list view, those it shows within the selection range,
    // or all it shows. A run is given these afresh (SetSignals) each time it
    // starts, since the list may have lost signals since the last run.
    std::vector<CSignal*> CollectSignals(CSession& session) const;
    // The signal being measured or prompted for; null outside a run.
    CSignal* pGetCurrentSignal() const { return m_pCurrentSignal; }

    // Called by the prompts on the user-interface thread while the worker
    // waits: the prompt's Skip (true), its Delete flag, the deletion of the
    // current signal from the test's signal list (made by the worker as soon
    // as the prompt's wait ends, also when the run is stopped instead: the
    // signal is freed and leaves the signals to measure; the run passes over
    // it), and the OK/Skip answer.
    void SetSkipSignal(bool skip);
    void SetDeleteSignal(bool deleteSignal);
    void DeleteCurrentSignal();
    void SetSkipUpdate(STATUS_SKIP_UPDATE answer);

    // A step of a sequence run as a whole is handed its signals by no
    // dialog: it takes those its selection names when it begins, so that it
    // measures the peaks the steps before it added. The interactive
    // measurement keeps the signals its dialog or command gave it, as does
    // a step of a test that has no signal-list view to ask.
    void Start() override;

    long lGetExecutionTime() override { return 1; }
    void CheckResources() override {}
    // Claims the receiver of the current band's path; false (after telling
    // the user) when the band cannot be measured.
    bool bGetResources() override;
    // Gives back the claimed receiver (harmless when none is claimed).
    void ReleaseResources() override;
    // The receiver goes back to the state saved when the band started.
    void Restore() override;
    using CMeasurementProcess::Restore;
    // In the pause of a prompt before a signal: enables the prompt's buttons
    // (WM_INIT_PROMPT_BUTTONS), now that the receiver is given back and the
    // run is marked paused.
    void PostProcessing() override;
    // Takes over from the default band, for each of the three states, the
    // enabled flag and (states 1 and 2) the dwell time, then the band's
    // automatic-range dwell switch, dwell time and sweep time.
    void ApplyInteractiveBand(CBand& band, CBand& defaultBand) override;
    // Checks the band, then measures each signal of the band's range.
    void MeasureBand(CBand* band) override;

    // Hands the claimed receiver to its front panel for the operator
    // (nothing for the simulated receiver "ZR-Simulator" or without a claim).
    virtual void Local();
    // With a claimed receiver: amplitude correction and continuous sweep off.
    virtual void Remote();
    // Sends the active path's amplitude correction and the test's first two
    // limit lines to the receiver, then claims it again and switches its
    // marker, amplitude correction and continuous sweep on.
    void SendLimitAndAmpCorrection();

protected:
    void CreateProps(bool force) override;

    // Removes from signals every signal outside range and shows them to the
    // user (WM_UNMEASURED_SIGNALS). CUserException when the range is unset.
    void CheckSigsForInputRange(std::vector<CSignal*>& signals, const CFreqRange& range);

private:
    void Init(bool basePart);
    void CopySettings(const CMeasureProcess& other);
    bool bIsRunning() const;

    // The steps of MeasureBand; states are the band's peak, quasi-peak and
    // average states, null where not enabled.
    void WarnOfInputCoupling(double inputLow);
    // One signal of the band's list: passed over when it has no frequency or
    // lies outside the band, else shown in the status, prompted for and
    // measured.
    // The prompt before the signal; a deletion asked meanwhile is made (worker).
    void PromptAndDelete(CSignal* signal, CReceiverState* const states[3]);
    void MeasureInBand(CSignal* signal, const CBand& band, CSignalPath* path,
                       CReceiverState* const states[3]);
    void PromptForSignal(CSignal* signal, CReceiverState* const states[3]);
    void MeasureSignal(CSignal* signal, CSignalPath* path, CReceiverState* const states[3]);
    // The new values of a measurement by the update rule (NOVAL where none
    // is taken); false when none was taken.
    bool bTakeNewValues(const CSignal& signal, const __MIDL_IEMIReceiver_0001& measured,
                        CReceiverState* const states[3], float values[3]);
    void UpdateSignal(CSignal* signal, CSignalPath* path, const __MIDL_IEMIReceiver_0001& measured,
                      const float values[3]);
    static void StoreLevels(CSignal& signal, float cable, float transducer, float total,
                            const float values[3]);

    bool m_bTuneListen = false;
    bool m_bPromptBeforeMeasure = false;
    CString m_strPromptMessage;
    unsigned int m_nUpdate = UPDATE_ALWAYS;
    unsigned int m_nSignalSelection = SELECT_DISPLAYED;
    CFreqRange m_selectionRange;

    CEMIReceiver* m_pReceiver = nullptr;
    // The process's hold on m_pReceiver while it has one.
    std::unique_ptr<CReceiverHold> m_pReceiverHold;
    CSignal* m_pCurrentSignal = nullptr;
    bool m_bPromptPausing = false; // worker only
    std::atomic<bool> m_bSkipSignal{false};
    std::atomic<bool> m_bDeleteSignal{false};
    // The prompt asked for the current signal to be deleted.
    std::atomic<bool> m_bDeleteCurrent{false};
    std::atomic<int> m_nSkipUpdate{STATUS_SKIP};
    std::vector<CSignal*> m_signals;
    // The receiver's state saved when the band started, and whether a band
    // is between that save and its restore: a prompt's pause disconnects
    // the receiver, so the resumed claim saves this state in it again.
    CReceiverState m_stateBeforeBand;
    bool m_bBandInProgress = false;
};
