/*
 * Builds the property pane of an ambient list: a bold title showing the list's name and number
 * above the ambient grid, with the view registered with the view factory. DisplayObject loads the
 * shown list into the grid, bUpdateObject stores the grid back, and unit-change messages are
 * passed on to the grid.
 */
#include "vistal/ui/setup/AmbientListView.h"

#include "ordovan/SignalList.h"
#include "platform/Messages.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/setup/AmbientListGridCtrl.h"
#include "widgery/ui/DataExchange.h"

#include <QLabel>
#include <QVBoxLayout>

namespace
{
// Lets the view factory create this view for its view class.
const view_factory::Binding ambientListViewBinding(VIEW_CLASS(CAmbientListView), [](QWidget* parent)
                                                   { return new CAmbientListView(parent); });
} // namespace

CAmbientListView::CAmbientListView(QWidget* pParent) : CTreeNodeView(TEMPLATE, pParent)
{
    auto* title = WithControlId(new QLabel(this), IDC_TITLE);
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_pGrid = WithControlId(new CAmbientListGridCtrl(this), IDC_GRID);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_pGrid, 1);
    SetFormText();
}

const CRuntimeClass* CAmbientListView::GetRuntimeClass() const
{
    return VIEW_CLASS(CAmbientListView);
}

CSignalList* CAmbientListView::pGetList() const
{
    // Null when the node is not a signal list.
    return dynamic_cast<CSignalList*>(m_pNode);
}

void CAmbientListView::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_TITLE, m_sTitle);
}

void CAmbientListView::DisplayObject(CTreeNode* pNode)
{
    m_pNode = dynamic_cast<CSignalList*>(pNode);
    CSignalList* list = pGetList();
    if (!list)
        return;
    m_sTitle = list->sGetNameAndNumber();
    m_pGrid->ExchangeSignals(list, false);
    UpdateData(this, false, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}

bool CAmbientListView::bUpdateObject()
{
    // A nested update is refused with false.
    const UpdateScope scope(*this);
    if (!scope.bEntered())
        return false;
    CSignalList* list = pGetList();
    if (!list)
        return true;
    // A failing exchange returns false before the grid is stored.
    if (!UpdateData(this, true, [this](CDataExchange* pDX) { DoDataExchange(pDX); }))
        return false;
    return m_pGrid->ExchangeSignals(list, true);
}

LRESULT CAmbientListView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Unit changes are handled here and are not passed to the base.
    if (message == WM_UPDATE_FREQ_UNITS)
    {
        m_pGrid->OnFreqUnitsChanged();
        return 0;
    }
    if (message == WM_UPDATE_AMP_UNITS)
    {
        m_pGrid->OnAmpUnitsChanged();
        return 0;
    }
    return CTreeNodeView::WindowProc(message, wParam, lParam);
}
