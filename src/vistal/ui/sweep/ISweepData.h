#pragma once
// ISweepData: what the pages of the sweep dialog ask of it (CSweepDlg2
// implements it): the test, the dialog's units, whether the selected path's
// receiver has a preamplifier, the receiver's inputs and its validation
// cycle, the graph's active trace, the settings page (which the range page
// gives the receiver's input for a new path), the dialog's "Run" and "Done"
// steps, and its placement. The pages hold it instead of the dialog.
//
// The test is not owned. User-interface thread only.

#include "platform/String.h"

class CSession;
class CSweepPageSettings;

class ISweepData
{
public:
    virtual ~ISweepData() = default;

    virtual CSession* pGetSession() const = 0;
    // The units of start and stop, of RBW, VBW and segment size, and of the
    // reference level.
    virtual int eGetFreqUnit() const = 0;
    virtual int eGetBandwidthUnit() const = 0;
    virtual int eGetAmpUnit() const = 0;
    virtual bool bGetHasPreamp() const = 0;
    // The name of the graph view's active trace (empty without a graph view).
    virtual CString sGetGraphActiveTraceName() const = 0;

    virtual CSweepPageSettings& GetSettingsPage() = 0;

    // The receiver and the input list of the selected signal path.
    virtual void LoadReceiverInputs() = 0;
    // Asks the receiver for the input covering start..stop (Hz), only when
    // input is empty.
    virtual void GetReceiverInputFromFreq(double dStart, double dStop, CString& input) = 0;
    // The pages' values through the receiver's validation and back.
    virtual void OnValidateState() = 0;
    // Whether the last validation cycle refused a value (the user has been
    // told, the controls keep what was typed, the model is unchanged).
    virtual bool bGetCycleRefused() const = 0;

    // Writes the pages into the process and hands it to the test; true when
    // the dialog may close.
    virtual bool OnUpdateSweep() = 0;
    // Closes the dialog with IDOK or IDCANCEL.
    virtual void EndDialog(int nResult) = 0;
    // "Run" (IDOK) or "Done" (IDCANCEL): stores the pages and closes the
    // dialog when it may.
    virtual void Leave(int nResult) = 0;

    // Takes the stored placement, which the dialog moves to when it is
    // initialised; until then the dialog draws nothing.
    virtual void ReadPlacement() = 0;
    virtual void WritePlacement() = 0;
};
