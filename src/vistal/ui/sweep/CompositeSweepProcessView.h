#pragma once
// CCompositeSweepProcessView: the property view (form 165) of a sweep
// process in the test-setup tree. It edits what belongs to the process as a
// whole: the name of the composite trace the sweep writes and its colour,
// the detector, what the sweep does with existing data (0 replace, 1 add
// with max hold) and the notes. The bands have their own view.
//
// The trace-name box lists the test's composite traces (A-B traces too),
// each with its colour, and the output traces of the sweeps of the sequence
// up to the shown one, in the colour the last of them gives. Choosing an
// item gives the picker its colour; a typed name keeps the picker's colour.
// An A-B trace is accepted as the output here. A process without an output
// trace shows its own name and is given it at once. An empty name is asked
// about ("Error: 4817 - ..."): OK keeps the view, "Cancel (Undo Edit)" shows
// the stored process again and lets the user leave. Nothing else reaches the
// process before bUpdateObject.
//
// Data: the process (the base's node; not owned), the test, notes, detector
// text, output trace name, sweep name and completion choice (-1 none), the
// colour picker and the lists (Qt children). The process's name and notes
// are shown as plain text.
//
// Widgets carry their control ids as objectName. User-interface thread
// only; the tree host shows it while no test runs.

#include "platform/String.h"
#include "vistal/ui/common/ProcessView.h"

class CCompositeSweepProcess;
class CColorPickerCtrl;
class CDataExchange;
class QComboBox;

class CCompositeSweepProcessView : public CProcessView
{
public:
    static constexpr unsigned int TEMPLATE = 165;
    // Control ids.
    static constexpr int IDC_NAME = 1294;
    static constexpr int IDC_TRACE_LABEL = 1295;
    static constexpr int IDC_TRACE = 1019;
    static constexpr int IDC_COLOUR = 1300;
    static constexpr int IDC_COMPLETE_GROUP = 1405;
    static constexpr int IDC_REPLACE = 1133;
    static constexpr int IDC_MAX_HOLD = 1404;
    static constexpr int IDC_DETECTOR_LABEL = 1080;
    static constexpr int IDC_DETECTOR = 1067;
    static constexpr int IDC_NOTES_LABEL = 1106;
    static constexpr int IDC_NOTES = 1107;
    // The text and code of the empty-name question.
    static constexpr unsigned int IDS_REQUIRED = 4817;

    explicit CCompositeSweepProcessView(QWidget* pParent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
    using CProcessView::DisplayObject;
    // Shows a sweep process (another node shows nothing).
    void DisplayObject(CTreeNode* pNode, CSession* pSession) override;
    // Writes the view into the process; false while an update runs, when a
    // control holds bad text, or when the user keeps the view after the
    // empty-name question.
    bool bUpdateObject() override;

    // The texts of the form and the colour picker over its placeholder.
    void OnInitialUpdate();
    // The trace-name list (see the class comment).
    void LoadCompositeTraceNames();

    // Handlers.
    void OnSelChangeTraceName();

    CColorPickerCtrl& GetPicker() const { return *m_pPicker; }

    CString m_strNotes;
    CString m_strDetector;
    CString m_strOutputTrace;
    CString m_strSweepName;
    int m_nCompletion = -1;

private:
    void MakeControls();
    void DoDataExchange(CDataExchange* pDX);
    CCompositeSweepProcess* pGetSweep() const;

    CColorPickerCtrl* m_pPicker = nullptr;
    QComboBox* m_pTrace = nullptr;
    QComboBox* m_pDetector = nullptr;
};
