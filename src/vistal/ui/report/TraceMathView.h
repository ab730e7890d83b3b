#pragma once
// CTraceMathView: the property view (form 204) of a trace math step: which
// traces it makes (a max-hold, a min-hold and an A - B difference trace),
// their names and colours, the traces that enter max/min hold (the sorted
// check list 1129) and traces A and B (sorted drop-down lists 1040, 1042).
// It serves the "Trace Operations" steps of the setup tree (tree mode) and,
// made with the embedding constructor, the trace math dialog (dialog mode).
//
// The lists offer the test's composite traces (the max/min list leaves out
// A - B traces, which only A and B offer); in tree mode they also offer the
// outputs of the sweep and trace math steps before the shown one in the
// sequence, so a step can take what earlier steps will make. The update
// refuses an empty name of a trace to make (4817, focus on its edit), max
// or min hold without a ticked trace (3555) and ticked traces of different
// detectors (4910); otherwise it writes everything into the process and
// marks it dirty (its setters do not).
//
// Data: the process (the base's node; not owned, valid while its host shows
// it), the test (the base's), the dialog-mode flag, the shown values, and
// the three colour pickers and the controls (Qt children). Widgets carry
// their control ids as objectName. User-interface thread only, while no run
// is going.

#include "platform/String.h"
#include "processes/plottel/TraceMathProcess.h"
#include "vistal/ui/common/ProcessView.h"

#include <functional>
#include <vector>

class CColorPickerCtrl;
class CDataExchange;
class QComboBox;
class QListWidget;

class CTraceMathView : public CProcessView
{
public:
    static constexpr unsigned int TEMPLATE = 204;
    // Control ids.
    static constexpr int IDC_OPERATIONS = 1029;
    static constexpr int IDC_CREATE_MAX = 1030;
    static constexpr int IDC_CREATE_MIN = 1031;
    static constexpr int IDC_CREATE_DIFF = 1032;
    static constexpr int IDC_MAX_LABEL = 1033;
    static constexpr int IDC_MAX_NAME = 1034;
    static constexpr int IDC_MIN_LABEL = 1035;
    static constexpr int IDC_MIN_NAME = 1036;
    static constexpr int IDC_DIFF_LABEL = 1037;
    static constexpr int IDC_DIFF_NAME = 1038;
    static constexpr int IDC_TRACE_A_LABEL = 1039;
    static constexpr int IDC_TRACE_A = 1040;
    static constexpr int IDC_TRACE_B_LABEL = 1041;
    static constexpr int IDC_TRACE_B = 1042;
    static constexpr int IDC_MAX_COLOUR = 1126;
    static constexpr int IDC_MIN_COLOUR = 1127;
    static constexpr int IDC_DIFF_COLOUR = 1128;
    static constexpr int IDC_HOLD_TRACES = 1129;
    static constexpr int IDC_HOLD_LABEL = 1131;
    // The OK button of the dialog the view is embedded in.
    static constexpr int ID_DIALOG_OK = 1;

    // Tree mode: for the setup tree's property pane.
    explicit CTraceMathView(QWidget* pParent = nullptr);
    // Dialog mode: a visible child of the dialog above its OK button, over
    // the process of the test (neither owned).
    CTraceMathView(CSession* pSession, CTraceMathProcess* pProcess, QWidget* pDialog);

    const CRuntimeClass* GetRuntimeClass() const override;
    using CProcessView::DisplayObject;
    void DisplayObject(CTreeNode* pNode, CSession* pSession) override;
    bool bUpdateObject() override;
    void SetFormText();

    // Fills trace lists A and B: the test's traces (A - B ones too).
    void LoadCompositeTraceNames(QComboBox& combo);
    // Fills the max/min list: the test's traces without the A - B ones
    // unless bIncludeDiff; with bCheckStored in tree mode the process's
    // max/min names are ticked. Nothing without a test.
    void LoadCompositeTraceNames(QListWidget& list, bool bCheckStored, bool bIncludeDiff);
    // The texts of the ticked entries of the max/min list, in list order.
    void NamesToCollection(std::vector<CString>& names) const;
    // True when the named traces of the current test have different
    // detectors (names without a trace do not count).
    static bool MixDetectorTraces(std::vector<CString>& names);

    void OnCheckMin();
    void OnCheckMax();
    void OnCheckAMinusB();

    bool bInDialog() const { return m_bInDialog; }
    CTraceMathProcess* pGetProcess() const { return m_pProcess; }
    CColorPickerCtrl* pGetMaxPicker() const { return m_pMaxPicker; }
    CColorPickerCtrl* pGetMinPicker() const { return m_pMinPicker; }
    CColorPickerCtrl* pGetDiffPicker() const { return m_pDiffPicker; }

private:
    void MakeControls();
    void OnInitialUpdate();
    void DoDataExchange(CDataExchange* pDX);
    // The outputs of the sequence's steps before the shown one (tree mode).
    void AddEarlierOutputs(const std::function<void(const CString&)>& add) const;
    // Warns (owned by the view) and puts the focus on the control; false.
    bool bRefuse(unsigned int nText, int nFocus, const char* p1 = nullptr);
    void EnableHoldList();

    CTraceMathProcess* m_pProcess = nullptr;
    bool m_bInDialog = false;
    int m_bCreateMax = 0;
    int m_bCreateMin = 0;
    int m_bCreateDiff = 0;
    CString m_strMaxName;
    CString m_strMinName;
    CString m_strDiffName;
    CString m_strTraceA;
    CString m_strTraceB;
    QComboBox* m_pTraceA = nullptr;
    QComboBox* m_pTraceB = nullptr;
    QListWidget* m_pHoldTraces = nullptr;
    CColorPickerCtrl* m_pMaxPicker = nullptr;
    CColorPickerCtrl* m_pMinPicker = nullptr;
    CColorPickerCtrl* m_pDiffPicker = nullptr;
};
