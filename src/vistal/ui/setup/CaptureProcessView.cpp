/*
 * Builds the capture step's form, keeps the two check states and the snapshot name in members, and
 * moves them both ways. DisplayObject reads the step into the members and shows them;
 * bUpdateObject reads the controls back into the members and then writes them into the step. A
 * node that is not a capture step shows both boxes clear and an empty name.
 */
#include "vistal/ui/setup/CaptureProcessView.h"

#include "processes/snapwell/CaptureProcess.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ViewFactory.h"
#include "widgery/ui/DataExchange.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace
{
constexpr unsigned int IDS_GRAPH_VIEW = 997;
constexpr unsigned int IDS_LIST_VIEW = 998;
constexpr unsigned int IDS_NAME = 908;

// Registers a maker for this view's class, so the view factory can create the view with a given
// parent.
const view_factory::Binding captureProcessViewBinding(VIEW_CLASS(CCaptureProcessView),
                                                      [](QWidget* parent)
                                                      { return new CCaptureProcessView(parent); });
} // namespace

CCaptureProcessView::CCaptureProcessView(QWidget* pParent) : CProcessView(TEMPLATE, pParent)
{
    // The caption spans both columns of row 0, the check boxes take rows 1 and 2, and the name
    // label and edit share row 3. The stretch on row 4 keeps the rows at the top, and the stretch
    // on column 1 widens the edit.
    auto* layout = new QGridLayout(this);
    // The form's own text; the string tables have none for it.
    auto* caption =
        WithControlId(new QLabel(QStringLiteral("Views to capture:"), this), IDC_CAPTION);
    layout->addWidget(caption, 0, 0, 1, 2);
    layout->addWidget(WithControlId(new QCheckBox(this), IDC_REPORT_GRAPH), 1, 0, 1, 2);
    layout->addWidget(WithControlId(new QCheckBox(this), IDC_REPORT_LIST), 2, 0, 1, 2);
    layout->addWidget(WithControlId(new QLabel(this), IDC_NAME_LABEL), 3, 0);
    layout->addWidget(WithControlId(new QLineEdit(this), IDC_SNAPSHOT_NAME), 3, 1);
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(1, 1);
    SetFormText();
    // Shows the members' initial values (0, 0 and an empty name) before any step is displayed.
    Exchange(false);
}

const CRuntimeClass* CCaptureProcessView::GetRuntimeClass() const
{
    return VIEW_CLASS(CCaptureProcessView);
}

void CCaptureProcessView::SetFormText()
{
    SetFormTexts(*this, {{IDC_REPORT_GRAPH, IDS_GRAPH_VIEW},
                         {IDC_REPORT_LIST, IDS_LIST_VIEW},
                         {IDC_NAME_LABEL, IDS_NAME}});
}

CCaptureProcess* CCaptureProcessView::pGetProcess() const
{
    return dynamic_cast<CCaptureProcess*>(m_pNode);
}

void CCaptureProcessView::Exchange(bool bSave)
{
    UpdateData(this, bSave,
               [this](CDataExchange* pDX)
               {
                   DDX_Check(pDX, IDC_REPORT_GRAPH, m_bReportGraph);
                   DDX_Check(pDX, IDC_REPORT_LIST, m_bReportList);
                   DDX_Text(pDX, IDC_SNAPSHOT_NAME, m_strSnapshotName);
               });
}

void CCaptureProcessView::DisplayObject(CTreeNode* pNode, CSession*)
{
    // The step is kept; the test is not needed here.
    m_pNode = pNode;
    const CCaptureProcess* process = pGetProcess();
    // Each check is held as 1 or 0 for the exchange; without a capture step both are 0.
    m_bReportGraph = process && process->bGetReportGraph() ? 1 : 0;
    m_bReportList = process && process->bGetReportList() ? 1 : 0;
    m_strSnapshotName = process ? process->sGetSnapshotName() : CString();
    Exchange(false);
}

bool CCaptureProcessView::bUpdateObject()
{
    const UpdateScope scope(*this);
    if (!scope.bEntered())
        return false;
    // The controls are read before the step is looked up, so the members hold what is shown even
    // when the node is no capture step.
    Exchange(true);
    if (CCaptureProcess* process = pGetProcess())
    {
        process->SetReportGraph(m_bReportGraph != 0);
        process->SetReportList(m_bReportList != 0);
        process->SetSnapshotName(m_strSnapshotName);
    }
    return true;
}
