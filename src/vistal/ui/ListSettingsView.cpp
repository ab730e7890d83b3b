/*
 * Registers the list-settings property view with the view factory and hosts a CListSettingsDlg
 * sheet inside it. DisplayObject records the node and session and shows the node's name. It passes
 * the node to the sheet only when it is a CListSettingsProcess, and null otherwise. bUpdateObject
 * leaves storing to the sheet inside an UpdateScope.
 */
#include "vistal/ui/ListSettingsView.h"

#include "processes/rostel/ListSettingsProcess.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/EmbeddedSheet.h"
#include "vistal/ui/ListSettingsDlg.h"
#include "vistal/ui/ViewFactory.h"
#include "widgery/ui/QtText.h"

#include <QLabel>

namespace
{
const view_factory::Binding binding(VIEW_CLASS(CListSettingsView),
                                    [](QWidget* parent) { return new CListSettingsView(parent); });
} // namespace

CListSettingsView::CListSettingsView(QWidget* pParent)
    : CProcessView(TEMPLATE, pParent), m_pSettings(new CListSettingsDlg("", nullptr, 0))
{
    m_pName = embedded_sheet::pLayOut(*this, *m_pSettings, IDC_NAME,
                                      QStringLiteral("List Settings Container"));
}

const CRuntimeClass* CListSettingsView::GetRuntimeClass() const
{
    return VIEW_CLASS(CListSettingsView);
}

void CListSettingsView::DisplayObject(CTreeNode* pNode, CSession* pSession)
{
    m_pNode = pNode;
    m_pSession = pSession;
    m_strName = pNode ? pNode->sGetName() : CString();
    m_pName->setText(ToQString(m_strName));
    m_pSettings->DisplayObject(dynamic_cast<CListSettingsProcess*>(pNode), pSession);
}

bool CListSettingsView::bUpdateObject()
{
    const UpdateScope scope(*this);
    // When the scope is not entered, nothing is stored and the result is false.
    return scope.bEntered() && m_pSettings->bUpdateObject();
}
