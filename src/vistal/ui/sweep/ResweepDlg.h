#pragma once
// CResweepDlg: the compact dialog (template 168, caption "Sweep") for
// sweeping again over part of the graph. It offers the graph view's visible
// frequency range, the detector, the output trace name and colour, and a
// choice among the sweep processes of the test sequence whose settings the
// sweep takes. "Sweep" writes the choices and the shown range into the
// test's interactive sweep (the range into its default band), makes it the
// interactive process, resets the run-halted event and starts the test; the
// dialog closes after "Sweep" and "Close" in every case.
//
// Data: start and stop (in the application's frequency unit, 0 after
// construction), the frequency unit, the Demod box (shown only: set when
// receiver state 0 of the chosen sweep's default band has demodulation on),
// the chosen detector (847 after construction), the test (not owned; the
// application's current test from initialisation), the texts of the three
// combo boxes, the colour picker and the graph's visible range (Hz, read
// while initialising). Controls carry the template's ids as objectName; the
// sweep-settings list holds the sweep processes as item data (the sequence
// owns them; valid while the dialog is open and no run changes the
// sequence). User-interface thread only.

#include "support/ReceiverStateRecord.h"
#include "vistal/ui/common/BaseDialog.h"

class CColorPickerCtrl;
class CCompositeSweepProcess;
class CNumericEdit;
class CSession;
class QCheckBox;
class QComboBox;

class CResweepDlg : public CBaseDialog
{
public:
    static constexpr unsigned int TEMPLATE = 168;
    static constexpr int IDC_CHANGE = 3;
    static constexpr int IDC_COLOUR_LABEL = 1005;
    static constexpr int IDC_SWEEP_SETTINGS = 1019;
    static constexpr int IDC_OUTPUT_TRACE = 1021;
    static constexpr int IDC_DETECTOR = 1067;
    static constexpr int IDC_START = 1243;
    static constexpr int IDC_STOP = 1244;
    static constexpr int IDC_SWEEP = 1344;
    static constexpr int IDC_CLOSE = 1345;
    static constexpr int IDC_DEMOD = 1347;
    static constexpr int IDC_COLOUR = 1364;

    explicit CResweepDlg(QWidget* pParent = nullptr);

    void SetFormText();
    void SetupDlg();
    void LoadCompositeSweepSettings(CSession* pSession);
    void LoadCompositeSweepTraceNames(CSession* pSession);
    void InitFreqStartStop(CSession* pSession);
    void InitDetectors(CCompositeSweepProcess* pProcess);
    void InitDemod(CCompositeSweepProcess* pProcess);
    bool ErrorCheckingForFreq();

    void OnSweep();
    void OnResweepClose();
    void OnButtonChange() {}
    void OnSelchangeComboCompositeSweepSettings();
    void OnSelchangeComboOutputTraceNames();
    void OnKillfocusComboOutputTraceNames();

    CColorPickerCtrl& GetColourPicker() { return *m_pColour; }

    double m_dStartFreq = 0;
    double m_dStopFreq = 0;
    int m_eFreqUnit = 0;
    int m_bDemod = 0;
    DETECTOR m_eDetector = DETECTOR_NONE;
    CSession* m_pSession = nullptr;
    CString m_strSweepSettings;
    CString m_strDetector;
    CString m_strOutputTrace;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The process of the selected sweep-settings entry (null for "None").
    CCompositeSweepProcess* pSelectedSweep() const;
    // Writes the choices and the shown range into the interactive sweep and
    // starts the test; false when there is no interactive sweep.
    bool bStartSweep();

    double m_dGraphStart = 0;
    double m_dGraphStop = 0;
    CColorPickerCtrl* m_pColour;
    QComboBox* m_pOutput;
    QComboBox* m_pDetector;
    QComboBox* m_pSettings;
    QCheckBox* m_pDemod;
    CNumericEdit* m_pStart;
    CNumericEdit* m_pStop;
};
