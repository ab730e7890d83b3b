#pragma once
// The program's start-up steps without the two questions start-up puts to
// the user: the receiver setup wizard (run at a first start, as every test
// with a fresh configuration folder is) and the choice of a test setup for
// a new test. Neither is shown, as when the user cancels both; the default
// test stays attached and the outlook bar shows its first folder. For the
// tests of the main window that are not about start-up, whose modal
// questions nobody would answer offscreen. Header-only.

#include "mainapp/ShellSteps.h"

class QuietShellSteps : public CShellSteps
{
public:
    bool bRunSetupWizard(CMainAppApp&) override { return false; }
    bool bNewTestFromSetup(CMainAppApp&, bool) override { return false; }
};
