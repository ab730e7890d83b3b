#pragma once
// ISetupSummary: the modeless setup summary window as the main window sees
// it. The main window makes it modeless, creates it from its dialog template
// without a parent and hides it while it builds itself; a summary that cannot
// be created is left alone. The main window does not own it: whoever hands
// it to the window keeps it alive as long as the window and deletes it.
// Until the summary window exists the main window has none and skips it.
//
// User-interface thread only.

class ISetupSummary
{
public:
    virtual ~ISetupSummary() = default;
    virtual void SetModelessFlag(bool bModeless) = 0;
    // False when the window could not be made.
    virtual bool bCreate(unsigned int nTemplateId) = 0;
    virtual void Hide() = 0;
    // Shows the current test's setup afresh (WM_SETUP_SUMMARY_UPDATE).
    virtual void Update() {}
};
