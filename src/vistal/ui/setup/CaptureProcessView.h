#pragma once
// CCaptureProcessView: the property view of a capture-for-report step of a
// test sequence, on form 158. It edits which views the step captures (the
// graph view, check box 1252; the signal-list view, 1253) and the name of the
// snapshot it makes (edit 1244). Any combination is accepted, both boxes
// clear included: the view checks nothing, and the process's setters mark
// nothing dirty (the tree saves the step after a true answer).
//
// Data: the node (the base's; not owned, valid while the tree shows it), the
// three shown values (0 / 0 / empty after construction) and the controls
// (Qt children). User-interface thread only.

#include "platform/String.h"
#include "vistal/ui/common/ProcessView.h"

class CCaptureProcess;

class CCaptureProcessView : public CProcessView
{
public:
    static constexpr unsigned int TEMPLATE = 158;
    static constexpr int IDC_CAPTION = 1251;
    static constexpr int IDC_REPORT_GRAPH = 1252;
    static constexpr int IDC_REPORT_LIST = 1253;
    static constexpr int IDC_NAME_LABEL = 1255;
    static constexpr int IDC_SNAPSHOT_NAME = 1244;

    explicit CCaptureProcessView(QWidget* pParent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
    using CProcessView::DisplayObject;
    // Shows a capture step (another node shows the values of a new view).
    void DisplayObject(CTreeNode* pNode, CSession* pSession) override;
    // Writes the three values into the step; true (also without one).
    bool bUpdateObject() override;
    void SetFormText();

    int nGetReportGraph() const { return m_bReportGraph; }
    int nGetReportList() const { return m_bReportList; }
    const CString& sGetSnapshotName() const { return m_strSnapshotName; }

private:
    CCaptureProcess* pGetProcess() const;
    void Exchange(bool bSave);

    int m_bReportGraph = 0;
    int m_bReportList = 0;
    CString m_strSnapshotName;
};
