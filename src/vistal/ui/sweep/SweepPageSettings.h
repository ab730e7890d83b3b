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
// The controls of the receiver settings are the shared panel
// (CReceiverSettingsPanel, with the trace points row); the page holds its
// values (CReceiverSettingsValues: the Auto flags, preamplifier, bandwidths
// in the sheet's bandwidth unit, attenuation, reference level in the
// sheet's amplitude unit, sweep time, trace points and input) as members,
// which the sheet reads and writes.
//
// Widgets carry their control ids as objectName; the handlers are public so
// that a test drives the page as the user would.
//
// User-interface thread only; a child of its sheet.

#include "platform/String.h"
#include "vistal/ui/sweep/ReceiverSettingsPanel.h"
#include "vistal/ui/sweep/ReceiverSettingsValues.h"

#include <QWidget>

#include <vector>

class ISweepData;
class QLabel;

class CSweepPageSettings : public QWidget, public CReceiverSettingsValues
{
public:
    static constexpr unsigned int TEMPLATE = 207;
    // Control ids.
    using Panel = CReceiverSettingsPanel;
    static constexpr int IDC_GROUP = Panel::IDC_GROUP;
    static constexpr int IDC_AUTO_ALL = Panel::IDC_AUTO_ALL;
    static constexpr int IDC_RBW_GROUP = Panel::IDC_RBW_GROUP;
    static constexpr int IDC_AUTO_RBW = Panel::IDC_AUTO_RBW;
    static constexpr int IDC_RBW = Panel::IDC_RBW;
    static constexpr int IDC_RBW_UNIT = Panel::IDC_RBW_UNIT;
    static constexpr int IDC_REF_GROUP = Panel::IDC_REF_GROUP;
    static constexpr int IDC_AUTO_REF = Panel::IDC_AUTO_REF;
    static constexpr int IDC_REF = Panel::IDC_REF;
    static constexpr int IDC_REF_UNIT = Panel::IDC_REF_UNIT;
    static constexpr int IDC_SWEEP_TIME_GROUP = Panel::IDC_SWEEP_TIME_GROUP;
    static constexpr int IDC_AUTO_SWEEP_TIME = Panel::IDC_AUTO_SWEEP_TIME;
    static constexpr int IDC_SWEEP_TIME = Panel::IDC_SWEEP_TIME;
    static constexpr int IDC_SWEEP_TIME_UNIT = 1372;
    static constexpr int IDC_VBW_GROUP = Panel::IDC_VBW_GROUP;
    static constexpr int IDC_AUTO_VBW = Panel::IDC_AUTO_VBW;
    static constexpr int IDC_VBW = Panel::IDC_VBW;
    static constexpr int IDC_VBW_UNIT = Panel::IDC_VBW_UNIT;
    static constexpr int IDC_ATTEN_GROUP = Panel::IDC_ATTEN_GROUP;
    static constexpr int IDC_AUTO_ATTEN = Panel::IDC_AUTO_ATTEN;
    static constexpr int IDC_ATTEN = Panel::IDC_ATTEN;
    static constexpr int IDC_ATTEN_UNIT = Panel::IDC_ATTEN_UNIT;
    static constexpr int IDC_SEGMENT_GROUP = Panel::IDC_SEGMENT_GROUP;
    static constexpr int IDC_AUTO_SEGMENT = Panel::IDC_AUTO_SEGMENT;
    static constexpr int IDC_SEGMENT = Panel::IDC_SEGMENT;
    static constexpr int IDC_SEGMENT_UNIT = Panel::IDC_SEGMENT_UNIT;
    static constexpr int IDC_POINTS_GROUP = Panel::IDC_POINTS_GROUP;
    static constexpr int IDC_AUTO_POINTS = Panel::IDC_AUTO_POINTS;
    static constexpr int IDC_POINTS = Panel::IDC_POINTS;
    static constexpr int IDC_INPUT_LABEL = Panel::IDC_INPUT_LABEL;
    static constexpr int IDC_INPUT = Panel::IDC_INPUT;
    static constexpr int IDC_PREAMP = Panel::IDC_PREAMP;
    static constexpr int IDC_UNCAL = 1414;

    explicit CSweepPageSettings(ISweepData& sheet);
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

private:
    void MakeControls();

    ISweepData& m_sheet;
    bool m_bCreated = false;
    CReceiverSettingsPanel* m_pPanel = nullptr;
    QLabel* m_pUncal = nullptr;
};
