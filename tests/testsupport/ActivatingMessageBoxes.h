#pragma once
// User messages for tests of focus-driven forms: each box is recorded by the
// test's recorder (ui_test::Messages) while a window of its own holds the
// activation, as a real message box does: the window that had it loses it
// (its focus widget hears a focus-out for that reason) and gets it back when
// the box is answered. Installed while it lives; the recorder after.
// User-interface thread only.

#include "toolwell/UserMessages.h"

class CActivatingMessageBoxes : public IUserMessages
{
public:
    CActivatingMessageBoxes();
    ~CActivatingMessageBoxes() override;
    CActivatingMessageBoxes(const CActivatingMessageBoxes&) = delete;
    CActivatingMessageBoxes& operator=(const CActivatingMessageBoxes&) = delete;

    int nMessageBox(const CMessageBoxRequest& request) override;
    bool bErrorDialog(QWidget* pParent, const CString& text) override;
};
