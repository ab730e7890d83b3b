#pragma once
// CSweepDlg: the single-page sweep dialog (template 174, caption "Sweep"):
// the range, output trace, detector, signal path, dwell and completion
// settings and the receiver settings of the sweep dialog on one page, with
// Run, Done and Help. Its core is a CSweepDlg2 that is never shown: it loads
// and validates the settings and writes them into the test's interactive
// sweep, its default band and the band's receiver state 0; its two pages are
// laid side by side here, without the segment overlap and trace-point
// controls. Unlike the sweep dialog, the receiver's validation may move the
// stop frequency, and the preamplifier choice goes into the receiver state
// only, not into the process's "Use Receiver PreAmp". Run writes the settings, makes the sweep the
// interactive process, sets the test's active path to the band's, resets the run-halted event,
// starts the test and ends with IDOK; Done writes the same and ends with IDCANCEL; Escape and the
// close box end with IDCANCEL without writing (the validation cycle has written the band's range
// and segment size and the number of sweeps while the dialog was open). An empty output trace name
// is refused with a plain box and the dialog stays open. Run and Done are
// each one action leaving the form (CSweepDlg2::bLeaving): a receiver that
// fails is told once and asked nothing more, Done stores the values as
// typed and closes, Run stays open.
//
// Data: the test (not owned), the core (owned; its pages are children of
// this dialog once shown). User-interface thread only; modal, while no
// test runs.

#include "vistal/ui/common/BaseDialog.h"

#include <memory>

class CSession;
class CSweepDlg2;

class CSweepDlg : public CBaseDialog
{
public:
    static constexpr unsigned int TEMPLATE = 174;
    static constexpr int IDC_RUN = 1373;
    static constexpr int IDC_DONE = 1374;
    static constexpr int IDC_HELP = 9;

    explicit CSweepDlg(QWidget* pParent = nullptr);
    ~CSweepDlg() override;

    // Loads the dialog for the test (giving it an interactive sweep when it
    // has none) and runs it modally; the dialog's result.
    int DisplayObject(CSession* pSession);
    // Loads the dialog for the test without running it.
    void Load(CSession* pSession);
    // The core's update, then the test's active path set to the band's;
    // false (dialog stays open) when a value is refused.
    bool OnUpdateSweep();
    void OnRun();
    void OnDone();

    CSweepDlg2& GetCore() { return *m_pCore; }

private:
    CSession* m_pSession = nullptr;
    std::unique_ptr<CSweepDlg2> m_pCore;
};
