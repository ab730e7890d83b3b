#pragma once
// CInteractiveMeasureDlg: the single-page form (template 162, caption
// "Measure selected signals") of the interactive measurement: the signal
// path, the detectors, tune and listen, prompt before measure, how signals
// are updated, the preamplifier and the auto-range sweep time of the test's
// interactive measure process and its default band, with the detector sheet
// (CMeasureDetectorPropsSheet) embedded for the per-detector settings. Run
// (IDOK, the default button) stores the form, makes the chosen path the
// test's active path, collects the signals afresh by the process's selection,
// resets the run-halted event, starts the test and ends with IDOK; with no
// signal to measure it says so and ends with IDCANCEL, the form stored.
// Cancel and Escape store nothing. Help does nothing.
//
// Data: the check values (0 after construction), the update index (-1 after
// construction; 0 "Always", 1 "Only if larger"), the auto-range sweep time
// (0 until a set one is shown), the test (not owned) and the detector sheet
// (a Qt child, made by DisplayObject). Controls carry the template's ids as
// objectName. User-interface thread only; modal, while no test runs.

#include "vistal/ui/common/BaseDialog.h"

class CMeasureDetectorPropsSheet;
class CMeasureProcess;
class CSession;
class QComboBox;
class QVBoxLayout;

class CInteractiveMeasureDlg : public CBaseDialog
{
public:
    static constexpr unsigned int TEMPLATE = 162;
    static constexpr int IDC_HELP = 9;
    static constexpr int IDC_PATH = 1019;
    static constexpr int IDC_DETECTORS_GROUP = 1080;
    static constexpr int IDC_ALWAYS = 1133;
    static constexpr int IDC_SWEEP_TIME_UNIT = 1197;
    static constexpr int IDC_TUNE_LISTEN = 1211;
    static constexpr int IDC_PROMPT = 1212;
    static constexpr int IDC_UPDATE_GROUP = 1213;
    static constexpr int IDC_IF_LARGER = 1214;
    static constexpr int IDC_PATH_LABEL = 1218;
    static constexpr int IDC_PREAMP = 1219;
    static constexpr int IDC_PEAK = 1220;
    static constexpr int IDC_QUASI_PEAK = 1221;
    static constexpr int IDC_AVERAGE = 1222;
    static constexpr int IDC_PLACEHOLDER = 1226;
    static constexpr int IDC_SWEEP_TIME = 1233;
    static constexpr int IDC_SWEEP_TIME_GROUP = 1379;

    explicit CInteractiveMeasureDlg(QWidget* pParent = nullptr);
    ~CInteractiveMeasureDlg() override;

    // Fills the form from the test's interactive measure (made and given to
    // the test when it has none) and runs it modally; the dialog's result.
    int DisplayObject(CSession* pSession);
    // Writes the form into the process and its default band; false (the
    // form stays open) when a value is refused.
    bool bUpdateObject();
    void OnOK() override;
    void SetFormText();

    CMeasureDetectorPropsSheet* pGetDetectorSheet() const { return m_pSheet; }

    int m_bAverage = 0;
    int m_bPeak = 0;
    int m_bQuasiPeak = 0;
    int m_bTuneListen = 0;
    int m_nUpdate = -1;
    int m_bPreamp = 0;
    int m_bPromptBeforeMeasure = 0;
    double m_dAutoRangeSweepTime = 0.0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CMeasureProcess* pGetProcess() const;
    // The test's path names, the default band's selected, then the active
    // path's, or the first when the active path is not listed.
    void LoadSignalPaths();

    CSession* m_pSession = nullptr;
    QComboBox* m_pPath = nullptr;
    QVBoxLayout* m_pSheetSlot = nullptr;
    CMeasureDetectorPropsSheet* m_pSheet = nullptr;
};
