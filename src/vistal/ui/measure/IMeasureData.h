#pragma once
// IMeasureData: what the pages of the measure sheet ask of it (CMeasureDlg
// implements it): the test and its interactive measure process, whether the
// selected path's receiver has a preamplifier, the receiver's inputs loaded
// into the receiver settings page, the change of the selected path, and the
// sheet's placement. The pages hold it instead of the sheet.
//
// The test and the process are not owned (the test owns its interactive
// measure). User-interface thread only.

class CMeasureProcess;
class CSession;

class IMeasureData
{
public:
    virtual ~IMeasureData() = default;

    virtual CSession* pGetSession() const = 0;
    // The test's interactive measure, made and given to the test when it has
    // none; null without a test.
    virtual CMeasureProcess* pGetMeasureProcess() const = 0;
    // Whether the receiver of the path selected on the first page has a
    // preamplifier (as of the last LoadReceiverInputs).
    virtual bool bGetHasPreamp() const = 0;

    // Fills the receiver settings page's input list from the receiver of the
    // path selected on the first page.
    virtual void LoadReceiverInputs() = 0;
    // Another path selected on the first page: the receiver's inputs are
    // reloaded and the path becomes the test's active path.
    virtual void OnSelectPath() = 0;

    // Takes the stored placement, which the sheet moves to when it is
    // initialised.
    virtual void ReadPlacement() = 0;
};
