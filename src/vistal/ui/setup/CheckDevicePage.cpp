/*
 * Builds the page's one button, left-aligned above a stretch, and forwards each click to the
 * wizard's OnCheckDevice. The handler holds the wizard by reference, so the wizard must outlive
 * the page.
 */
#include "vistal/ui/setup/CheckDevicePage.h"

#include "vistal/ui/common/FormTexts.h"
#include "vistal/ui/setup/ISetupWizardData.h"

#include <QPushButton>
#include <QVBoxLayout>

CCheckDevicePage::CCheckDevicePage(ISetupWizardData& wizard)
{
    auto* check = WithControlId(new QPushButton(this), IDC_CHECK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(check, 0, Qt::AlignLeft);
    layout->addStretch(1);
    SetFormText();
    QObject::connect(check, &QPushButton::clicked, this, [&wizard] { wizard.OnCheckDevice(); });
}

void CCheckDevicePage::SetFormText()
{
    SetFormTexts(*this, {{IDC_CHECK, CAPTION}});
}
