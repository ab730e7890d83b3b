#pragma once
// ISetupWizardData: what the pages of the receiver setup wizard ask of it
// (CSetupWizard implements it): the receivers the select page offers, the
// preset of the settings page for the receiver chosen there, and the check
// of the check page. The pages hold it instead of the wizard.
//
// The wizard looks the receivers folder up afresh for every call.
// User-interface thread only.

#include "platform/String.h"

#include <vector>

class ISetupWizardData
{
public:
    virtual ~ISetupWizardData() = default;

    // The names of the folder's receivers that may be replaced, in order,
    // as the library holds them now (what other programs stored is taken).
    virtual void GetCurrentReceivers(std::vector<CString>& names) const = 0;
    // The receivers that may take their place.
    virtual void GetNewReceivers(std::vector<CString>& names) const = 0;
    // Next on the select page: the settings page shows the settings of the
    // receiver of that name.
    virtual void PresetSettings(const CString& sNewReceiver) = 0;
    // The check page's button: checks that the chosen receiver answers.
    virtual void OnCheckDevice() = 0;
};
