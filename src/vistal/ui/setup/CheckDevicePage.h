#pragma once
// CCheckDevicePage: the last page of the receiver setup wizard (form 109,
// "Check Device"): button 1490 asks the wizard to check that the chosen
// receiver answers. The wizard's Finish follows this page.
//
// No data of its own. Owned by its wizard (Qt parent). User-interface thread
// only.

#include <QWizardPage>

class ISetupWizardData;

class CCheckDevicePage : public QWizardPage
{
public:
    static constexpr unsigned int TEMPLATE_ID = 109;
    static constexpr unsigned int CAPTION = 412;
    static constexpr int IDC_CHECK = 1490;

    explicit CCheckDevicePage(ISetupWizardData& wizard);

    void SetFormText();
};
