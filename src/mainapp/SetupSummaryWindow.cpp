#include "mainapp/SetupSummaryWindow.h"

#include "vistal/ui/SetupSummary.h"

CSetupSummaryWindow::CSetupSummaryWindow() : m_pDialog(std::make_unique<CSetupSummary>()) {}

CSetupSummaryWindow::~CSetupSummaryWindow() = default;

void CSetupSummaryWindow::SetModelessFlag(bool bModeless)
{
    m_pDialog->SetModelessFlag(bModeless);
}

bool CSetupSummaryWindow::bCreate(unsigned int nTemplateId)
{
    return m_pDialog->Create(nTemplateId);
}

void CSetupSummaryWindow::Hide()
{
    m_pDialog->hide();
}

void CSetupSummaryWindow::Update()
{
    m_pDialog->Update();
}
