/*
 * Forwards each summary call to a CSetupSummary dialog that this object creates and owns through a
 * unique pointer, so the dialog exists exactly as long as the wrapper does.
 */
#include "mainapp/SetupSummaryWindow.h"

#include "vistal/ui/setup/SetupSummary.h"

// The dialog is made here and never reset in this class, so every member below can dereference
// m_pDialog without checking.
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

void CSetupSummaryWindow::DisplayWindow()
{
    m_pDialog->DisplayWindow();
}

bool CSetupSummaryWindow::bGetCheckShowAlways()
{
    return m_pDialog->bGetCheckShowAlways();
}

void CSetupSummaryWindow::SetPosInfo(const WINDOWPLACEMENT& placement)
{
    // The caller's placement is copied into a new heap object whose ownership passes to the
    // dialog.
    m_pDialog->SetPosInfo(std::make_unique<WINDOWPLACEMENT>(placement));
}

void CSetupSummaryWindow::SetFirstShown(bool bFirstShown)
{
    m_pDialog->SetFirstShown(bFirstShown);
}

QWidget* CSetupSummaryWindow::pGetWindow()
{
    return m_pDialog.get();
}
