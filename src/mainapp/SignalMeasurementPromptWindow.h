#pragma once
// CSignalMeasurementPromptWindow: the signal measurement prompt as the main
// window holds it (ISignalMeasurementPromptDlg): the prompt itself, shown
// over the main window it posts to. The window deletes it on a run status
// other than paused; a prompt that has answered deletes itself after
// telling the window (WM_PARENTNOTIFY). User-interface thread only.

#include "mainapp/ISignalMeasurementPromptDlg.h"
#include "vistal/ui/run/SignalMeasurementPromptDlg.h"

class CSignalMeasurementPromptWindow : public CSignalMeasurementPromptDlg,
                                       public ISignalMeasurementPromptDlg
{
public:
    CSignalMeasurementPromptWindow() = default;

    // The first Display puts the prompt over pFrame's window (when it has one).
    void Display(const CString& sText, CMeasureProcess* pProcess, CMessageTarget* pFrame) override;
    void InitButtons() override { CSignalMeasurementPromptDlg::InitButtons(); }
    QWidget* pGetWindow() override { return this; }
};
