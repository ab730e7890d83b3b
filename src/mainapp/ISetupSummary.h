#pragma once
// ISetupSummary: the modeless setup summary window as the main window sees
// it. The main window makes it modeless, creates it from its dialog template
// without a parent and hides it while it builds itself; a summary that cannot
// be created is left alone. The main window does not own it: whoever hands
// it to the window keeps it alive as long as the window and deletes it.
// Until the summary window exists the main window has none and skips it.
//
// User-interface thread only.

#include "vistal/ui/common/WindowPlacement.h"

class QWidget;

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
    // Shows the window (the first time at its held placement).
    virtual void DisplayWindow() {}
    // Whether the summary is to be shown with every Show Setup.
    virtual bool bGetCheckShowAlways() { return false; }
    // The placement to apply when first shown, and whether it still is.
    virtual void SetPosInfo(const WINDOWPLACEMENT& /*placement*/) {}
    virtual void SetFirstShown(bool /*bFirstShown*/) {}
    // The summary's window, whose placement the main window keeps; null for
    // none.
    virtual QWidget* pGetWindow() { return nullptr; }
};
