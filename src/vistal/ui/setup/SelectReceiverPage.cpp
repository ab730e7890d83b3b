/*
 * Builds the first page of the receiver wizard: an instructions label enlarged by two points, a
 * combo of current receivers and a list of new ones. OnSetActive asks the wizard for both name
 * lists, fills the controls, then pushes the remembered names back into them. validatePage reads
 * the choices back. Only when a new receiver is chosen does it call PresetSettings and let the
 * wizard move on.
 */
#include "vistal/ui/setup/SelectReceiverPage.h"

#include "toolwell/UserMessages.h"
#include "vistal/ui/common/ControlExchange.h"
#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/setup/ISetupWizardData.h"
#include "widgery/ui/DataExchange.h"
#include "widgery/ui/QtText.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

CSelectReceiverPage::CSelectReceiverPage(ISetupWizardData& wizard) : m_wizard(wizard)
{
    auto* instructions = WithControlId(new QLabel(this), IDC_INSTRUCTIONS);
    instructions->setWordWrap(true);
    // The label's own font is copied and raised by two points, for example 9 to 11, and then set
    // back on the label.
    m_instructionFont = instructions->font();
    m_instructionFont.setPointSizeF(m_instructionFont.pointSizeF() + 2);
    instructions->setFont(m_instructionFont);
    m_pCurrent = WithControlId(new QComboBox(this), IDC_CURRENT);
    m_pNew = WithControlId(new QListWidget(this), IDC_NEW);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(instructions);
    layout->addWidget(WithControlId(new QLabel(this), IDC_CURRENT_LABEL));
    layout->addWidget(m_pCurrent);
    layout->addWidget(WithControlId(new QLabel(this), IDC_NEW_LABEL));
    layout->addWidget(m_pNew, 1);
    SetFormText();
}

void CSelectReceiverPage::SetFormText()
{
    SetFormTexts(*this,
                 {{IDC_INSTRUCTIONS, 3537}, {IDC_CURRENT_LABEL, 3550}, {IDC_NEW_LABEL, 3538}});
}

void CSelectReceiverPage::AddCurrentReceivers(const std::vector<CString>& names)
{
    m_pCurrent->clear();
    for (const CString& name : names)
        m_pCurrent->addItem(ToQString(name));
    // Index -1 leaves the combo empty when there are no names.
    m_pCurrent->setCurrentIndex(names.empty() ? -1 : 0);
}

void CSelectReceiverPage::AddReceivers(const std::vector<CString>& names)
{
    // Clearing also drops any selection, so a new receiver has to be chosen again.
    m_pNew->clear();
    for (const CString& name : names)
        m_pNew->addItem(ToQString(name));
}

void CSelectReceiverPage::UpdateData(bool bSaveAndValidate)
{
    ::UpdateData(this, bSaveAndValidate,
                 [this](CDataExchange* pDX)
                 { DDX_CBString(pDX, IDC_CURRENT, m_sCurrentReceiver); });
    // The list box: the selected entry's text, none selected for a name it
    // does not hold.
    if (bSaveAndValidate)
    {
        const QListWidgetItem* item = m_pNew->currentItem();
        // A current item that is not selected counts as no choice and gives an empty name, which
        // validatePage refuses.
        m_sNewReceiver = item && item->isSelected() ? FromQString(item->text()) : CString();
        return;
    }
    const QList<QListWidgetItem*> found =
        m_pNew->findItems(ToQString(m_sNewReceiver), Qt::MatchExactly);
    // A remembered name that is no longer offered leaves the list with no current item.
    m_pNew->setCurrentItem(found.isEmpty() ? nullptr : found.front());
}

void CSelectReceiverPage::OnSetActive()
{
    const CWaitCursor wait;
    std::vector<CString> names;
    m_wizard.GetCurrentReceivers(names);
    AddCurrentReceivers(names);
    // The vector is cleared before it is reused for the second list.
    names.clear();
    m_wizard.GetNewReceivers(names);
    AddReceivers(names);
    // Runs after filling, because refilling resets both controls' selections.
    UpdateData(false);
}

bool CSelectReceiverPage::validatePage()
{
    UpdateData(true);
    // An empty name keeps the operator on this page, and the wizard is not asked to preset
    // anything.
    if (m_sNewReceiver.IsEmpty())
        return false;
    m_wizard.PresetSettings(m_sNewReceiver);
    return true;
}
