#pragma once
// CTraceToListView: the property view (form 140) of an add-peaks step: the
// traces whose peaks go into the signal list (the sorted check list 1044),
// the limit line to compare with ("None" or a line, combo 1063), whether a
// margin below it is used (1064) and each line's margin (1415, dB), and the
// peak excursion (1090, whole dB). It serves the "Add Peaks to List" steps
// of the setup tree (tree mode) and, made with the embedding constructor,
// the add-peaks dialog over the test's interactive process.
//
// The trace list offers the test's composite traces and, for a step of a
// sequence, the outputs of the sweeps before it. A step shown for the first
// time, or one none of whose stored traces exists any more, ticks the first
// trace and stores it. The margins are edited in a working copy, one entry
// a limit line of the current test: choosing a line shows its margin
// ("None" shows 0), leaving the margin edit gives it to the chosen line
// (nothing while "None" is chosen); the update writes the whole copy. A
// stored excursion shows and is written back in whole dB (12.7 shows 12).
// Ticking in the trace list enables the dialog's Add button exactly while a
// trace is ticked.
//
// Data: the process (the base's node; not owned, valid while its host shows
// it), the test (the base's), the shown values, the working copy of the
// margins, and the controls (Qt children). Widgets carry their control ids
// as objectName. User-interface thread only, while no run is going.

#include "platform/String.h"
#include "support/LimitMargin.h"
#include "vistal/ui/common/ProcessView.h"

#include <vector>

class CDataExchange;
class CEMCComboBox;
class CTraceToRosteless;
class QListWidget;

class CTraceToListView : public CProcessView
{
public:
    static constexpr unsigned int TEMPLATE = 140;
    // Control ids.
    static constexpr int IDC_TRACES_GROUP = 1085;
    static constexpr int IDC_TRACES = 1044;
    static constexpr int IDC_COMPARE_GROUP = 1086;
    static constexpr int IDC_LIMIT_LABEL = 1081;
    static constexpr int IDC_LIMIT_LINE = 1063;
    static constexpr int IDC_USE_MARGIN = 1064;
    static constexpr int IDC_MARGIN = 1415;
    static constexpr int IDC_MARGIN_UNIT = 1092;
    static constexpr int IDC_EXCURSION_GROUP = 1088;
    static constexpr int IDC_EXCURSION = 1090;
    static constexpr int IDC_EXCURSION_UNIT = 1091;
    // The OK (Add) button of the dialog the view is embedded in.
    static constexpr int ID_DIALOG_OK = 1;

    // Tree mode: for the setup tree's property pane.
    explicit CTraceToListView(QWidget* pParent = nullptr);
    // Dialog mode: a visible child of the dialog above its OK button, over
    // the process of the test (neither owned).
    CTraceToListView(CSession* pSession, CTraceToRosteless* pProcess, QWidget* pDialog);

    const CRuntimeClass* GetRuntimeClass() const override;
    using CProcessView::DisplayObject;
    void DisplayObject(CTreeNode* pNode, CSession* pSession) override;
    // Writes everything into the process; false only for a refused number.
    bool bUpdateObject() override;
    void SetFormText();

    CTraceToRosteless* pGetTraceToRosteless() const { return m_pProcess; }
    // Every whole excursion is accepted.
    bool bErrorChecking() const { return true; }

    // The test's traces, then the outputs of the sweeps before the shown
    // step of a sequence (the flag has no effect).
    void LoadCompositeTraceNames(QListWidget& list, bool bIgnored);
    // "None" and the limit lines of the process's margins; selects the
    // line of that name ("None" for an empty or unknown one).
    void LoadLimitLineNames(const CString& name);
    void CheckTraceNames(std::vector<CString> names, CTraceToRosteless* pProcess);
    void GetCheckedTraceNames(std::vector<CString>& names) const;
    void CheckFirstTraceName();

    void OnSelchangeSignalList();
    void OnDblclkSignalList();
    void OnSelchangeComboLimitlines();
    void OnKillfocusEditMargin();
    void OnCheckUseMargin();

    const std::vector<CLimitMargin>& GetWorkingMargins() const { return m_vecMargins; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void MakeControls();
    void OnInitialUpdate();
    void DoDataExchange(CDataExchange* pDX);
    bool bExchange(bool bSave);
    // The working copy's margin of that line; nullptr without an entry.
    CLimitMargin* pFindMargin(const CString& name);

    CTraceToRosteless* m_pProcess = nullptr;
    unsigned int m_nPeakExcursion = 10;
    // The excursion the field showed for the step's stored one.
    unsigned int m_nShownExcursion = 10;
    int m_bUseMargin = 0;
    CString m_strLimitLine;
    int m_nMargin = 0;
    std::vector<CLimitMargin> m_vecMargins;
    QListWidget* m_pTraces = nullptr;
    CEMCComboBox* m_pLimitLines = nullptr;
};
