#pragma once
// CCompositeSweepBandView: the property view (form 167) of one band of a
// sweep process in the test-setup tree. It edits the band's frequency
// range, signal path, segment size and "Use CISPR Settings" flag (shown as
// Auto All), and the band's receiver state 0: dwell, number of sweeps, video
// averaging, bandwidths, reference level, sweep time, attenuation, input and
// preamplifier, each setting with an Auto box, on the receiver-settings
// panel it shares with the sweep dialog (CReceiverSettingsPanel, without the
// trace points row). The state's detector is always the parent sweep's.
//
// Every field the user leaves runs a validation cycle (OnValidateState):
// the controls go into the working receiver state and come back. The band
// is written in bUpdateObject only, and only with what the user changed: a
// number field still showing the value it was shown with keeps the state's
// own value, which its display may round (start and stop show three
// decimals of their unit, most other fields five significant digits).
// Showing a band asks nothing of the user; its range (start below stop,
// within the receiver's input, segments a run holds) is checked where
// bUpdateObject stores a change of the range, its segments, path or input;
// a refused range gives the focus back to the stop (or the start) field. A
// refused value is told once per user action: the field's own check when it
// is left, the cycle after an Auto box is clicked and the store when the
// pane is left meet the same value, and the later ones refuse it silently,
// the focus back on the field (CToldRefusal); a store by a later action (a
// click on another node, a command, Save, closing) tells it again.
// The receiver of the selected path is only asked for its inputs: it
// validates nothing here. A receiver that cannot be connected, or a failing
// capabilities query (reported by the receiver layer), ends only the
// running handler, the values as typed. Storing a changed range, a receiver
// that cannot tell its input's range is told once and the band is stored
// with the range checked without it, so the pane can always be left.
//
// Units: start and stop in the application's frequency unit; RBW, VBW and
// segment size one step below it (kHz when it is Hz); the reference level in
// the application's amplitude unit; the band holds Hz and dBm.
//
// Data: the band (the base's node; not owned), the test, the parent sweep
// and the selected path's receiver (none owned; null when none), the working
// receiver state (owned), the refused input told of, the three units, the
// dwell choice (0 number of sweeps, 1 dwell time, -1 none), number of
// sweeps, dwell time (s), video average, start and stop, the band name, and
// the panel's values (inherited, so that the panel edits them in place).
//
// Widgets carry their control ids as objectName; the handlers are public so
// that a test drives the view as the user would. User-interface thread only;
// the tree host shows it while no test runs, so it reads and writes the band
// without locks.

#include "platform/String.h"
#include "support/ReceiverState.h"
#include "vistal/ui/common/ProcessView.h"
#include "vistal/ui/common/ToldRefusal.h"
#include "vistal/ui/sweep/ReceiverSettingsValues.h"

#include <map>
#include <optional>

class CBand;
class CCompositeSweepProcess;
class CEMIReceiver;
class CReceiverSettingsPanel;
class QComboBox;

class CCompositeSweepBandView : public CProcessView, public CReceiverSettingsValues
{
public:
    static constexpr unsigned int TEMPLATE = 167;
    // Control ids of the view's own controls (the panel has the others).
    static constexpr int IDC_NAME = 1216;
    static constexpr int IDC_START_LABEL = 1316;
    static constexpr int IDC_STOP_LABEL = 1317;
    static constexpr int IDC_START = 1243;
    static constexpr int IDC_STOP = 1244;
    static constexpr int IDC_START_UNIT = 1365;
    static constexpr int IDC_STOP_UNIT = 1319;
    static constexpr int IDC_PATH_LABEL = 1218;
    static constexpr int IDC_PATH = 1019;
    static constexpr int IDC_DWELL_GROUP = 1376;
    static constexpr int IDC_BY_SWEEPS = 1133;
    static constexpr int IDC_BY_DWELL = 1369;
    static constexpr int IDC_SWEEPS = 1299;
    static constexpr int IDC_SWEEPS_LABEL = 1298;
    static constexpr int IDC_DWELL = 1303;
    static constexpr int IDC_DWELL_UNIT = 1372;
    static constexpr int IDC_VIDEO_AVERAGE = 1419;
    static constexpr int IDC_SWEEP_TIME_UNIT = 1336;
    static constexpr int IDC_UNCAL = 1414;

    explicit CCompositeSweepBandView(QWidget* pParent = nullptr);
    ~CCompositeSweepBandView() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    using CProcessView::DisplayObject;
    // Shows a band (a node that is no band shows nothing).
    void DisplayObject(CTreeNode* pNode, CSession* pSession) override;
    // Writes the view into the band; false while an update runs or when a
    // control holds bad text (the user has been told).
    bool bUpdateObject() override;

    // The units and the texts of the form.
    void OnInitialUpdate();
    // The state's values into the members (and the controls with refresh).
    void GetState(const CReceiverState& state, bool bRefresh);
    // The members (read from the controls first when asked) into the state,
    // the fields left as shown excepted; the band is written by
    // bUpdateObject only. False, nothing written, when a control is refused.
    bool SetState(CReceiverState& state, bool bFromControls);
    // SetState reading the controls, then GetState refreshing them.
    void OnValidateState();
    // The receiver of the selected path and its input names (none selected).
    void LoadReceiverInputs();

    // Handlers.
    void OnSelChangePath();
    void OnKillFocusEdit();

    CReceiverSettingsPanel& GetPanel() const { return *m_pPanel; }
    const CReceiverState& GetWorkingState() const { return m_state; }
    CCompositeSweepProcess* pGetSweep() const { return m_pSweep; }
    CEMIReceiver* pGetReceiver() const { return m_pReceiver; }

    double m_dStartFreq = 0.0;
    double m_dStopFreq = 0.0;
    double m_dDwellTime = 0.0;
    unsigned int m_nNumSweeps = 0;
    int m_nDwellChoice = -1;
    int m_bVideoAverage = 0;
    CString m_strBandName;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeControls();
    void SetFormText();
    bool UpdateData(bool bSave);
    // The controls into the members; false when a value is refused, the
    // user told of it once (a value already told of is refused silently).
    bool bReadControls();
    CBand* pGetBand() const;
    CString sGetSelectedPath() const;
    double ToHz(double value, int eUnit) const;
    // The range of a state a run could sweep: start below stop, within the
    // receiver's input when the path has a receiver, and with a segment
    // size set by hand, segments a run can hold; false after telling the
    // user.
    bool bCheckBand(const CReceiverState& state);
    // Whether storing the state and path would change the band's range,
    // segments, path or input.
    static bool bRangeChanged(const CBand& band, const CReceiverState& state, const CString& path);
    double FromHz(double value, int eUnit) const;
    // The values the number fields show, as read back, after the state is
    // shown; a field whose value is still that one is left as shown.
    void RememberShown();
    bool bChanged(int nIDC) const;

    CReceiverSettingsPanel* m_pPanel = nullptr;
    QComboBox* m_pPath = nullptr;
    CCompositeSweepProcess* m_pSweep = nullptr;
    CEMIReceiver* m_pReceiver = nullptr;
    CReceiverState m_state;
    CToldRefusal m_refusal;
    std::map<int, std::optional<double>> m_shown;
    int m_eFreqUnit = 0;
    int m_eBandwidthUnit = 0;
    int m_eAmpUnit = 0;
};
