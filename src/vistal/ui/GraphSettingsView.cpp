/*
 * Registers the graph-settings property view with the view factory and hosts a CGraphSettingsDlg
 * sheet inside it. DisplayObject records the node and session and shows the node's name. It passes
 * the node to the sheet only when it is a CGraphSettingsProcess, and null otherwise. bUpdateObject
 * leaves storing to the sheet inside an UpdateScope.
 */
#include "vistal/ui/GraphSettingsView.h"

#include "processes/plottel/GraphSettingsProcess.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/EmbeddedSheet.h"
#include "vistal/ui/GraphSettingsDlg.h"
#include "vistal/ui/ViewFactory.h"
#include "widgery/ui/QtText.h"

#include <QLabel>

namespace
{
const view_factory::Binding binding(VIEW_CLASS(CGraphSettingsView),
                                    [](QWidget* parent) { return new CGraphSettingsView(parent); });
} // namespace

CGraphSettingsView::CGraphSettingsView(QWidget* pParent)
    : CProcessView(TEMPLATE, pParent), m_pSettings(new CGraphSettingsDlg("", nullptr, 0))
{
    m_pName = embedded_sheet::pLayOut(*this, *m_pSettings, IDC_NAME,
                                      QStringLiteral("Graph Settings Container"));
}

const CRuntimeClass* CGraphSettingsView::GetRuntimeClass() const
{
    return VIEW_CLASS(CGraphSettingsView);
}

void CGraphSettingsView::DisplayObject(CTreeNode* pNode, CSession* pSession)
{
    m_pNode = pNode;
    m_pSession = pSession;
    m_strName = pNode ? pNode->sGetName() : CString();
    m_pName->setText(ToQString(m_strName));
    m_pSettings->DisplayObject(dynamic_cast<CGraphSettingsProcess*>(pNode), pSession);
}

bool CGraphSettingsView::bUpdateObject()
{
    const UpdateScope scope(*this);
    // When the scope is not entered, nothing is stored and the result is false.
    return scope.bEntered() && m_pSettings->bUpdateObject();
}
