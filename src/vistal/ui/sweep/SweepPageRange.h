#pragma once
// CSweepPageRange: the "Frequency Range" page (template 206) of the sweep
// dialog CSweepDlg2: the sweep's range, output trace and its colour,
// detector, signal path, segment overlap, dwell, video average and what the
// sweep does with existing data. Its members hold the values the page shows;
// the sheet fills them from the process and writes them back. The page's
// controls are made when the sheet first shows the page (Create); until then
// bHasWindow() is false and the members keep what the sheet gave them.
//
// Members: start and stop frequency (the sheet's frequency unit), dwell time
// (s), segment overlap (%), output trace, signal path and detector text,
// number of sweeps, the dwell choice (0 number of sweeps, 1 dwell time, -1
// none), the completion choice (0 replace existing data, 1 add results with
// max hold, -1 none), video average, and the colour the picker starts with.
// The detector value is the selected detector's item data while the page has
// its window, else the one the sheet gave.
//
// Widgets carry their control ids as objectName; the handlers are public so
// that a test drives the page as the user would. While the page itself fills
// its lists the lists' signals are not handled. Leaving the sheet ("Run",
// "Done", Escape, the close box) reaches the page as OnOK and OnCancel.
//
// User-interface thread only; a child of its sheet.

#include "platform/String.h"

#include <QWidget>

class CColorPickerCtrl;
class ISweepData;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

class CSweepPageRange : public QWidget
{
public:
    static constexpr unsigned int TEMPLATE = 206;
    // Control ids.
    static constexpr int IDC_START_LABEL = 1316;
    static constexpr int IDC_STOP_LABEL = 1317;
    static constexpr int IDC_START = 1243;
    static constexpr int IDC_STOP = 1244;
    static constexpr int IDC_START_UNIT = 1365;
    static constexpr int IDC_STOP_UNIT = 1319;
    static constexpr int IDC_OUTPUT_LABEL = 1295;
    static constexpr int IDC_OUTPUT_TRACE = 1020;
    static constexpr int IDC_COLOUR = 1378;
    static constexpr int IDC_DETECTOR_LABEL = 1377;
    static constexpr int IDC_DETECTOR = 1067;
    static constexpr int IDC_OVERLAP_LABEL = 1379;
    static constexpr int IDC_OVERLAP = 1245;
    static constexpr int IDC_PATH_LABEL = 1218;
    static constexpr int IDC_PATH = 1019;
    static constexpr int IDC_COMPLETE_GROUP = 1402;
    static constexpr int IDC_REPLACE = 1400;
    static constexpr int IDC_MAX_HOLD = 1401;
    static constexpr int IDC_DWELL_GROUP = 1376;
    static constexpr int IDC_BY_SWEEPS = 1133;
    static constexpr int IDC_BY_DWELL = 1369;
    static constexpr int IDC_SWEEPS = 1299;
    static constexpr int IDC_SWEEPS_LABEL = 1298;
    static constexpr int IDC_DWELL = 1303;
    static constexpr int IDC_DWELL_UNIT = 1372;
    static constexpr int IDC_VIDEO_AVERAGE = 1419;
    static constexpr int IDC_UNCAL = 1414;
    // The overlap that replaces one outside 0 to 100.
    static constexpr double DEFAULT_OVERLAP = 20.0;

    explicit CSweepPageRange(ISweepData& sheet);
    ~CSweepPageRange() override;

    // Makes the controls and initialises them (once): the texts, the colour
    // picker, the signal paths, the output traces, the detectors, the values,
    // the receiver's inputs, one validation cycle and the focus on the output
    // trace. The sheet's placement is read first. A receiver failure ends
    // the initialisation where it happened (the receiver layer has told the
    // user).
    void Create();
    bool bHasWindow() const { return m_bCreated; }

    // The members into the controls (false) or back (true); false when a
    // value was refused (the user has been told). Nothing without a window.
    bool UpdateData(bool bSave);

    // The signal path list: the test's paths in folder order, the first selected.
    void LoadSignalPaths();
    // The output trace list: the test's composite traces but A-B traces, each
    // with its colour; an empty output trace name becomes the graph's active
    // trace (unless it is an A-B trace), else "Untitled Trace".
    void LoadCompositeTraceNames();
    // Shows or hides the uncalibrated warning.
    void ShowMeasUnCal(bool bShow);

    // The selected signal path's text (empty without a window or selection).
    CString sGetSelectedPath() const;
    // The selected detector's value while the page has its window.
    int eGetDetector() const;
    // The output trace's colour as the picker holds it (the starting colour
    // without a window).
    unsigned long GetTraceColor() const;
    // Focus on the output trace box with all its text selected.
    void FocusOutputTrace();

    // Handlers.
    void OnSelChangeOutputTrace();
    void OnKillFocusOutputTrace();
    void OnSelChangePath();
    void OnSelChangeDetector();
    void OnKillFocusStart();
    void OnKillFocusStop();
    void OnKillFocusOverlap();
    // An overlap read from the controls below 0 or above 100 is replaced by
    // DEFAULT_OVERLAP, which the field then shows; 0 and 100 stay.
    void KeepOverlapInRange();
    void OnOK();
    void OnCancel();

    double m_dStartFreq = 0.0;
    double m_dStopFreq = 0.0;
    double m_dDwellTime = 0.0;
    double m_dSegmentOverlap = 0.0;
    CString m_strOutputTrace;
    CString m_strSignalPath;
    CString m_strDetector;
    unsigned int m_nNumSweeps = 0;
    int m_nDwellChoice = -1;
    int m_nCompletion = -1;
    int m_bVideoAverage = 0;
    unsigned long m_crStart = 0;
    int m_eDetector = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Filling;

    void MakeControls();
    void SetFormText();
    void InitDialog();

    ISweepData& m_sheet;
    bool m_bCreated = false;
    int m_nFilling = 0;
    CColorPickerCtrl* m_pPicker = nullptr;
    QComboBox* m_pOutput = nullptr;
    QComboBox* m_pPath = nullptr;
    QComboBox* m_pDetector = nullptr;
    QLabel* m_pUncal = nullptr;
};
