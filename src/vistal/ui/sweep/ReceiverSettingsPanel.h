#pragma once
// CReceiverSettingsPanel: the "Receiver Settings" group (control 1321) that
// the sweep dialog's settings page and the sweep band view share: Auto All,
// the RBW, reference level, sweep time, VBW, attenuation and segment size
// rows (each a group with an Auto box, a numeric edit and a unit label),
// optionally the trace points row, the receiver input list and the
// preamplifier box. Each edit is enabled only while its Auto box is clear;
// checking the last of the six Auto boxes checks Auto All, clearing one
// clears it, and Auto All sets or clears all of them.
//
// The panel edits the values of its form (CReceiverSettingsValues, held by
// the form, which outlives the panel) and calls the form's validation cycle
// after every finished edit (an Auto box, Auto All, an edit losing the
// focus). Handlers run through RunReceiverHandler, so a receiver failure
// inside the cycle ends only that handler, the values as typed.
//
// Also the steps of the sweep forms that do not depend on a form: the
// bandwidth unit of a frequency unit, the number of video averages, a
// frequency held to three decimals, and the receiver's input names.
//
// Widgets carry their control ids as objectName. User-interface thread only;
// a Qt child of its form.

#include "platform/String.h"
#include "vistal/ui/sweep/ReceiverSettingsValues.h"

#include <QGroupBox>

#include <functional>
#include <limits>
#include <vector>

class CDataExchange;
class CEMIReceiver;
class CSession;
class QComboBox;
struct __MIDL_IEMIReceiver_0003;

class CReceiverSettingsPanel : public QGroupBox
{
public:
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

    // What differs between the forms: the trace points row, and the id of
    // the sweep time's unit label.
    struct Options
    {
        bool bTracePoints;
        int nSweepTimeUnitId;
    };

    // values: the form's; validate: the form's validation cycle.
    CReceiverSettingsPanel(QWidget* pParent, CReceiverSettingsValues& values, Options options,
                           std::function<void()> validate);
    ~CReceiverSettingsPanel() override;
    // Called by the form as it goes: from then on no edit's focus event
    // reaches the form's validation cycle.
    void StopHandling();

    // The texts of the group and its rows, the units given as unit codes
    // (kept for the ranges the values are checked against).
    void SetFormText(int eBandwidthUnit, int eAmpUnit);
    // The values into the controls (false) or back (true); false when a
    // value was refused (the user has been told). Each value set by hand
    // must lie in its range (receiver_state_limits, in the form's units).
    bool UpdateData(bool bSave);

    // Fills the input list with the names in order and selects the first,
    // or none.
    void LoadInputs(const std::vector<CString>& names, bool bSelectFirst = true);
    void SelectFirstInput();
    // The selected input's text (empty without a selection).
    CString sGetSelectedInput() const;
    void ShowPreamp(bool bShow);

    // The reference level with three decimals, sweep time and segment size
    // with five, written into their edits.
    void FormatRefLevel();
    void FormatSweepTime();
    void FormatSegmentSize();

    // Enables the edits from the Auto flags (trace points also from whether
    // the receiver can adjust them).
    void EnableEdits();
    // When the six Auto flags are all set, Auto All is checked and a
    // validation cycle runs.
    void CheckStates();
    // Every Auto box takes the value; the edits follow.
    void SetCheckStates(int on);

    // Handlers. The Auto boxes by their control id. Each reads the Auto
    // boxes only, and the form's validation cycle that follows reads and
    // checks the numbers: a refused number is told by that one read. A
    // sweep time whose box is cleared while it holds no value its field
    // takes starts at one it takes.
    void OnAutoClicked(int nAutoId);
    void OnAutoAll();

    // The bandwidth unit of a frequency unit: one step below it, kHz for Hz.
    static int eBandwidthUnitOf(int eFreqUnit);
    // The video averages of a state: none without video average; over a
    // dwell time (choice 1) as many as whole sweeps fit into it, at least one
    // (a sweep time of 0 or less gives one); else one a sweep.
    static unsigned int nVideoAverages(bool bAverage, int nDwellChoice, double dDwell,
                                       double dSweepTime, unsigned int nSweeps);
    // A value held to three decimals, as "%.3lf" writes it.
    static double dThreeDecimals(double value);
    // The ";"-separated input names of a receiver's capabilities, in order.
    static std::vector<CString> SplitInputs(const CString& inputs);
    // Finds the receiver of the test's path of that name (set into receiver
    // when there is one) and reads its capabilities (the inputs preset
    // empty); false, nothing changed, without a test, a name, a path of that
    // name or a receiver in it, and while a run's worker holds the receiver
    // (the read leaves no connection behind during a run). A receiver that
    // cannot be connected or answer throws as the receiver layer does.
    static bool bReadPathReceiver(CSession* pSession, const CString& pathName,
                                  CEMIReceiver*& receiver, __MIDL_IEMIReceiver_0003& capabilities);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeControls();
    int& AutoFlag(int nAutoId);
    // The Auto boxes (and Auto All) between the controls and the values.
    void ExchangeChecks(CDataExchange* pDX);
    // The Auto boxes into the values; they hold no value to refuse.
    void ReadChecks();
    // A sweep time whose Auto box the user has just cleared (it was set
    // before) and that holds no value its field takes starts at a value
    // the field takes, written into the edit.
    void StartSweepTime(bool bWasAuto);
    void WriteNumber(int nIDC, double value, int decimals);
    // The ranges of the edits in the form's units: any number a float keeps
    // for a value the receiver sets, receiver_state_limits for one set by
    // hand.
    struct Range
    {
        double low = -std::numeric_limits<float>::max();
        double high = std::numeric_limits<float>::max();
    };
    struct Ranges
    {
        Range rbw, vbw, segmentSize, refLevel, sweepTime, attenuation;
    };
    Ranges GetRanges() const;
    // The text of a unit label (0: none; -1: the sweep time's).
    QString sUnitOf(int nUnitLabel) const;

    CReceiverSettingsValues& m_values;
    Options m_options;
    std::function<void()> m_validate;
    QComboBox* m_pInput = nullptr;
    int m_eBandwidthUnit;
    int m_eAmpUnit;
};
