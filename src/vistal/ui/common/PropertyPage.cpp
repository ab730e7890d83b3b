/*
 * Runs the page's one-time creation: texts first (skipped when the sheet has already loaded them),
 * then OnCreate and OnInitDialog, each step guarded by its own flag.
 */
#include "vistal/ui/common/PropertyPage.h"

#include "vistal/ui/common/PropertySheet.h"
#include "widgery/ui/DataExchange.h"

CPropertyPage::CPropertyPage(unsigned int nTemplateId, QWidget* pParent)
    : QWidget(pParent), m_nTemplateId(nTemplateId)
{
    setObjectName(QString::number(nTemplateId));
}

CPropertyPage::~CPropertyPage() = default;

void CPropertyPage::Create()
{
    if (m_bCreated)
        return;
    // Set before the hooks run, so a Create reached again from OnCreate or OnInitDialog returns at
    // once.
    m_bCreated = true;
    LoadTexts();
    OnCreate();
    OnInitDialog();
}

void CPropertyPage::LoadTexts()
{
    if (m_bTextsLoaded)
        return;
    m_bTextsLoaded = true;
    SetFormText();
}

void CPropertyPage::SetModified(bool bChanged)
{
    m_bModified = bChanged;
    // The sheet recomputes Apply from every page's mark, not only this page's.
    if (m_pSheet)
        m_pSheet->PageModified();
}

bool CPropertyPage::UpdateData(bool bSaveAndValidate)
{
    return ::UpdateData(this, bSaveAndValidate,
                        [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}

void CPropertyPage::OnInitDialog()
{
    UpdateData(false);
}

void CPropertyPage::DoDataExchange(CDataExchange*) {}
