#pragma once
// CTestInProgressWindow: the test-in-progress dialog as the main window
// holds it (ITestInProgressDlg): the dialog itself with the request target
// the window forwards a running test's messages to, and its showing. Being
// the dialog, it goes when the dialog's close sequence has ended (it tells
// the window first with 35063).
//
// pCreate makes one modeless from template 185, not shown, as a window of
// its owner: it stays above the owner and goes with it. User-interface
// thread only.

#include "mainapp/IMainDialogs.h"
#include "vistal/ui/run/TestInProgressDlg.h"

class CTestInProgressWindow : public CTestInProgressDlg, public ITestInProgressDlg
{
public:
    explicit CTestInProgressWindow(const IMainDialogs::PROGRESS_TEXTS& texts);

    // A new modeless dialog with the texts, owned by pOwner (the main
    // window), created and hidden; null when it could not be created.
    static CTestInProgressWindow* pCreate(const IMainDialogs::PROGRESS_TEXTS& texts,
                                          QWidget* pOwner);

    CMessageTarget& GetTarget() override { return CTestInProgressDlg::GetTarget(); }
    void ShowWindow(bool bShow) override { setVisible(bShow); }
};
