#pragma once
// CSelectReceiverPage: the first page of the receiver setup wizard (form
// 107, "Select Receiver"). Combo box 1019 offers the receivers of the
// library's receivers folder that may be replaced (the current receiver),
// list box 1044 the receivers that may take their place (the new receiver);
// static 1488 holds the instructions in a font two points larger than the
// page's own, 1490 and 1489 label the two controls.
//
// Data: the chosen names, exchanged with the controls by UpdateData. Each
// time the page is shown (forward or back) both controls are filled afresh
// from the wizard; Next stays on the page while no new receiver is chosen
// and otherwise has the wizard preset the settings page for it.
//
// Owned by its wizard (Qt parent). User-interface thread only.

#include "platform/String.h"

#include <QFont>
#include <QWizardPage>

#include <vector>

class ISetupWizardData;
class QComboBox;
class QListWidget;

class CSelectReceiverPage : public QWizardPage
{
public:
    static constexpr unsigned int TEMPLATE_ID = 107;
    static constexpr unsigned int CAPTION = 3540;
    static constexpr int IDC_INSTRUCTIONS = 1488;
    static constexpr int IDC_CURRENT_LABEL = 1490;
    static constexpr int IDC_NEW_LABEL = 1489;
    static constexpr int IDC_CURRENT = 1019;
    static constexpr int IDC_NEW = 1044;

    explicit CSelectReceiverPage(ISetupWizardData& wizard);

    // Fills combo 1019 and selects its first entry.
    void AddCurrentReceivers(const std::vector<CString>& names);
    // Fills list 1044, none selected.
    void AddReceivers(const std::vector<CString>& names);
    void SetFormText();
    // Towards the controls (false) or from them (true).
    void UpdateData(bool bSaveAndValidate);
    // Activation: both controls filled anew, under a wait cursor.
    void OnSetActive();
    // Next: false (stay) when no new receiver is chosen.
    bool validatePage() override;

    CString m_sNewReceiver;
    CString m_sCurrentReceiver;

private:
    ISetupWizardData& m_wizard;
    QFont m_instructionFont;
    QComboBox* m_pCurrent;
    QListWidget* m_pNew;
};
