/*
 * Builds the receiver settings page of the setup wizard and exchanges its three texts with the
 * controls. The constructor lays out a form with an editable bus combo, an address edit, a library
 * combo holding the two vendor names, and a hidden word-wrapped tip. initializePage pushes the
 * member strings into the controls each time the wizard shows the page. validatePage and
 * cleanupPage read them back, so both Next and Back keep what the operator entered, and Next is
 * never refused.
 */
#include "vistal/ui/setup/ReceiverPropPage.h"

#include "persist/Constants.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

CReceiverPropPage::CReceiverPropPage(QWidget* pParent) : QWizardPage(pParent)
{
    m_pBusId = WithControlId(new QComboBox(this), IDC_BUS_ID);
    // Editable, so a bus id other than the one offered entry can be typed in.
    m_pBusId->setEditable(true);
    m_pBusId->addItem("GPIB0");
    m_pLibrary = WithControlId(new QComboBox(this), IDC_LIBRARY);
    // The combo holds display names only; m_sLibrary receives the chosen text, not an index.
    m_pLibrary->addItem(ToQString(VISA_VENDOR_ZR));
    m_pLibrary->addItem(ToQString(VISA_VENDOR_NI));

    auto* layout = new QFormLayout(this);
    layout->addRow(WithControlId(new QLabel(this), 1102), m_pBusId);
    layout->addRow(WithControlId(new QLabel(this), 1104),
                   WithControlId(new QLineEdit(this), IDC_ADDRESS));
    layout->addRow(WithControlId(new QLabel(this), 1234), m_pLibrary);
    m_pSimulatorTip = WithControlId(new QLabel(this), IDC_SIMULATOR_TIP);
    m_pSimulatorTip->setWordWrap(true);
    // Stays hidden until the first page calls ShowSimulatorTip(true).
    m_pSimulatorTip->hide();
    layout->addRow(m_pSimulatorTip);
    SetFormText();
}

void CReceiverPropPage::SetFormText()
{
    // Pairs each control id with a text id; the three labels created in the constructor get their
    // texts only here.
    SetFormTexts(*this, {{1102, 405}, {1104, 406}, {1234, 413}, {IDC_SIMULATOR_TIP, 11210}});
}

void CReceiverPropPage::ShowSimulatorTip(bool bShow)
{
    m_pSimulatorTip->setVisible(bShow);
}

void CReceiverPropPage::UpdateData(bool bSaveAndValidate)
{
    ::UpdateData(this, bSaveAndValidate,
                 [this](CDataExchange* pDX)
                 {
                     DDX_CBString(pDX, IDC_BUS_ID, m_sBusId);
                     DDX_CBString(pDX, IDC_LIBRARY, m_sLibrary);
                     DDX_Text(pDX, IDC_ADDRESS, m_sAddress);
                 });
}

void CReceiverPropPage::initializePage()
{
    UpdateData(false);
}

bool CReceiverPropPage::validatePage()
{
    UpdateData(true);
    return true;
}

void CReceiverPropPage::cleanupPage()
{
    // Reading back on Back as well keeps edits made here when the operator later returns to the
    // page.
    UpdateData(true);
}
