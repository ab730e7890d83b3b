#pragma once
// CSweepPageSettings: the "Receiver Settings" page (template 207) of the
// sweep dialog CSweepDlg2: bandwidths, reference level, attenuation, sweep
// time, segment size and number of trace points, each with an Auto box, the
// Auto All box (the process's "Use CISPR Settings"), the receiver input and
// the preamplifier. Each numeric edit is enabled only while its Auto box is
// clear. The page's controls are made when the user first opens its tab
// (Create); until then bHasWindow() is false and the members keep what the
// sheet gave them.
//
// Members: the Auto flags (attenuation, RBW, reference level, segment size,
// sweep time, VBW, Auto All, trace points), use preamplifier, trace points
// adjustable (the receiver's capabilities), VBW, RBW and segment size (the
// sheet's bandwidth unit), attenuation (dB), reference level (the sheet's
// amplitude unit), sweep time (s), the number of trace points and the input.
//
// Widgets carry their control ids as objectName; the handlers are public so
// that a test drives the page as the user would.
//
// User-interface thread only; a child of its sheet.

#include "platform/String.h"

#include <QWidget>

#include <vector>

class CSweepDlg2;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;

class CSweepPageSettings : public QWidget
{
public:
    static constexpr unsigned int TEMPLATE = 207;
    // Control ids.
    static constexpr int IDC_GROUP = 1321;
    static constexpr int IDC_AUTO_ALL = 1367;
    static constexpr int IDC_RBW_GROUP = 1322;
    static constexpr int IDC_AUTO_RBW = 1323;
    static constexpr int IDC_RBW = 1230;
    static constexpr int IDC_RBW_UNIT = 1324;
    static constexpr int IDC_REF_GROUP = 1325;
    static constexpr int IDC_AUTO_REF = 1326;
    static constexpr int IDC_REF = 1011;
    static constexpr int IDC_REF_UNIT = 1327;
    static constexpr int IDC_SWEEP_TIME_GROUP = 1334;
    static constexpr int IDC_AUTO_SWEEP_TIME = 1335;
    static constexpr int IDC_SWEEP_TIME = 1232;
    static constexpr int IDC_SWEEP_TIME_UNIT = 1372;
    static constexpr int IDC_VBW_GROUP = 1329;
    static constexpr int IDC_AUTO_VBW = 1330;
    static constexpr int IDC_VBW = 1233;
    static constexpr int IDC_VBW_UNIT = 1331;
    static constexpr int IDC_ATTEN_GROUP = 1328;
    static constexpr int IDC_AUTO_ATTEN = 1332;
    static constexpr int IDC_ATTEN = 1234;
    static constexpr int IDC_ATTEN_UNIT = 1333;
    static constexpr int IDC_SEGMENT_GROUP = 1337;
    static constexpr int IDC_AUTO_SEGMENT = 1338;
    static constexpr int IDC_SEGMENT = 1235;
    static constexpr int IDC_SEGMENT_UNIT = 1339;
    static constexpr int IDC_POINTS_GROUP = 1497;
    static constexpr int IDC_AUTO_POINTS = 1498;
    static constexpr int IDC_POINTS = 1499;
    static constexpr int IDC_INPUT_LABEL = 1340;
    static constexpr int IDC_INPUT = 1021;
    static constexpr int IDC_PREAMP = 1297;
    static constexpr int IDC_UNCAL = 1414;
    // The trace points shown while they are automatic.
    static constexpr unsigned int AUTO_TRACE_POINTS = 401;

    explicit CSweepPageSettings(CSweepDlg2& sheet);
    ~CSweepPageSettings() override;

    // Makes the controls and initialises them (once): the texts, the
    // receiver's inputs, the values and which edits are enabled. A receiver
    // failure ends the initialisation where it happened.
    void Create();
    bool bHasWindow() const { return m_bCreated; }
    // Each time the page becomes active: the reference level, sweep time and
    // segment size written with their decimals, and the preamplifier box
    // shown only when the receiver has one.
    void OnSetActive();

    // The members into the controls (false) or back (true); false when a
    // value was refused (the user has been told). Nothing without a window.
    bool UpdateData(bool bSave);

    // Fills the input list with the names in order and selects the first.
    void LoadInputs(const std::vector<CString>& names);
    // The selected input's text (empty without a window or selection).
    CString sGetSelectedInput() const;
    void ShowMeasUnCal(bool bShow);

    // The reference level with three decimals, sweep time and segment size
    // with five, written into their edits (when the page has its window).
    void FormatRefLevel();
    void FormatSweepTime();
    void FormatSegmentSize();
    // When the six Auto flags but trace points are all set, Auto All is
    // checked and a validation cycle runs.
    void CheckStates();
    // Every Auto box takes the value; the edits follow.
    void SetCheckStates(int on);

    // Handlers. The Auto boxes by their control id.
    void OnAutoClicked(int nAutoId);
    void OnAutoAll();
    void OnKillFocusEdit();

    int m_bAutoAttenuation = 0;
    int m_bAutoRBW = 0;
    int m_bAutoRefLevel = 0;
    int m_bAutoSegmentSize = 0;
    int m_bAutoSweepTime = 0;
    int m_bAutoVBW = 0;
    int m_bAutoAll = 0;
    int m_bAutoTracePoints = 1;
    int m_bUsePreamp = 0;
    int m_bTracePointsAdjustable = 0;
    double m_dVBW = 0.0;
    double m_dAttenuation = 10.0;
    double m_dRBW = 0.0;
    double m_dRefLevel = 0.0;
    double m_dSegmentSize = 0.0;
    double m_dSweepTime = 0.0;
    unsigned int m_nTracePoints = AUTO_TRACE_POINTS;
    CString m_strInput;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeControls();
    void SetFormText();
    // Enables the edits from the Auto flags.
    void EnableEdits();
    int& AutoFlag(int nAutoId);
    void WriteNumber(int nIDC, double value, int decimals);

    CSweepDlg2& m_sheet;
    bool m_bCreated = false;
    QComboBox* m_pInput = nullptr;
    QLabel* m_pUncal = nullptr;
};
