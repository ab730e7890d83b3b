#pragma once
// CSweepDlg2: the sweep dialog, a tabbed sheet in which the user sets up an
// interactive sweep before it runs. It edits the test's interactive sweep
// process, the process's default band and that band's receiver state 0, on
// two pages: CSweepPageRange ("Frequency Range") and CSweepPageSettings
// ("Receiver Settings"). "Run" (IDOK) and "Done" (IDCANCEL, the default
// button; also Escape and the close box) both write the settings into the
// process and make it the test's interactive process; only after "Run" does
// the caller start the test. The placement is kept under "SweepDlg".
//
// Every finished edit runs a validation cycle (OnValidateState): the pages'
// values go into the working receiver state, which the receiver of the
// selected signal path checks and adjusts (never the stop frequency), and
// come back into the pages, so the controls show what the receiver
// accepted. The cycle also writes the band's range and segment size and the
// process's number of sweeps at once; everything else reaches the model in
// bUpdateObject. A receiver status RCV_E_MEASUNCAL shows the "Measurement
// may be uncalibrated" warning on the pages that exist.
//
// Units: start and stop in the application's frequency unit; RBW, VBW and
// segment size one step below it (kHz when the frequency unit is Hz); the
// reference level in the application's amplitude unit; the model holds Hz
// and dBm.
//
// Data: the pages (Qt children), the process, the test and the receiver
// (none owned; the receiver is the selected path's, null when it has none),
// the working receiver state (owned), the three units, the uncalibrated flag
// and the preamplifier flag (the receiver's capabilities).
//
// Receiver failures: while the sheet is open, a receiver that cannot be
// connected, or a driver error the receiver layer has reported, ends only
// the running handler, caught at its boundary (RunReceiverHandler); the
// sheet stays open with the values as typed. Leaving the sheet is one action
// (CReceiverAction): a receiver that fails in it (the server gone, the
// receiver refusing) is told once and asked nothing more, the values are
// stored as typed, and Done, Escape and the close box close the sheet; Run
// keeps it open, so that the user chooses to leave.
//
// The pages reach the sheet through ISweepData only.
//
// User-interface thread only; modal, while no test runs, so it reads and
// writes the process without locks.

#include "support/ReceiverState.h"
#include "vistal/ui/sweep/ISweepData.h"
#include "widgery/ui/WindowPersistence.h"

#include <QDialog>

#include <functional>

class CCompositeSweepProcess;
class CEMIReceiver;
class CReceiverAction;
class CSession;
class CSweepPageRange;
class CSweepPageSettings;
class QPushButton;
class QTabWidget;

class CSweepDlg2 : public QDialog, public CWindowPersistence, public ISweepData
{
public:
    static constexpr const char* PLACEMENT_SECTION = "SweepDlg";
    // Control ids of the sheet.
    static constexpr int IDC_TABS = 0x3020;
    static constexpr int IDC_HELP = 9;
    // The main window's command that opens the help contents.
    static constexpr unsigned int ID_HELP_CONTENTS = 32956;
    // The receiver's status of a measurement that may be uncalibrated.
    static constexpr unsigned long MEASUNCAL = 0xA010040F;

    // Builds the sheet and both pages and loads the process of the test. An
    // empty caption takes the sheet's own.
    CSweepDlg2(CSession* pSession, CCompositeSweepProcess& process, QWidget* pParent,
               const char* szCaption, unsigned int nFirstPage);
    // The same without loading a process.
    CSweepDlg2(unsigned int nCaptionId, QWidget* pParent, unsigned int nFirstPage);
    CSweepDlg2(const char* szCaption, QWidget* pParent, unsigned int nFirstPage);
    ~CSweepDlg2() override;

    // Creates the windows as showing the sheet does (the first page, the
    // sheet's initialisation) and runs it; IDOK after "Run", IDCANCEL after
    // "Done".
    int DoModal();
    // What DoModal does before it runs the sheet; once.
    void Create();
    // Shows a page: the settings page is created when first shown, and made
    // ready each time it becomes active.
    void SetActivePage(int nPage);

    // Fills the pages from the process, its default band, the band's
    // receiver state 0 and the test.
    void DisplayObject(CCompositeSweepProcess* pProcess, CSession* pSession);
    // Reads the pages and writes band, receiver state and process; false
    // when a control holds bad text or the output trace name is empty.
    bool bUpdateObject();
    // bUpdateObject, the A-B check and the hand-over of the process to the
    // test; true when the sheet may close.
    bool OnUpdateSweep() override;
    // SetState reading the controls, then GetState refreshing them unless
    // a value was refused.
    void OnValidateState() override;
    bool bGetCycleRefused() const override { return m_bCycleRefused; }
    // The state's values into the pages (and their controls with refresh).
    void GetState(CReceiverState& state, bool bRefresh);
    // The pages' values (read from the controls first when asked) into the
    // state, the band and the process, then the receiver's validation. A
    // range the run could not sweep (start above stop, outside the
    // receiver's input, more segments or points than a run holds) is told
    // to the user and leaves band and process as they were; either that or
    // a refused control marks the cycle refused.
    void SetState(CReceiverState& state, bool bFromControls);
    // The working state checked and adjusted by the receiver.
    void ValidateState();
    // Shows the uncalibrated warning on each page that exists, or hides it.
    void CheckMeasUnCal();
    // The receiver and the input list of the selected signal path.
    void LoadReceiverInputs() override;
    // Asks the receiver for the input covering start..stop (Hz), only when
    // input is empty.
    void GetReceiverInputFromFreq(double dStart, double dStop, CString& input) override;
    // Both frequencies (Hz) to the frequency unit, held to three decimals.
    void SetSweepFrequency(double* pStart, double* pStop);
    // The name of the graph view's active trace (empty without a graph view).
    CString sGetGraphActiveTraceName() const override;
    void SetPageTitle(int nPage, const char* szTitle);
    void OnHelp();

    // Closes the sheet with IDOK or IDCANCEL.
    void EndDialog(int nResult) override;
    // "Run" (IDOK) or "Done" (IDCANCEL; also Escape and the close box): the
    // cycle for Run, the placement written, OnUpdateSweep, as one action
    // leaving the sheet; the sheet closes when the values were taken and,
    // for Run, the receiver did not fail.
    void Leave(int nResult) override;
    // Runs update (a store of the sheet or of a form built on it) as one
    // action leaving pForm, which owns the box of a failure; true when the
    // form may close: update took the values and, for Run, no receiver call
    // failed.
    bool bLeaving(QWidget* pForm, bool bRun, const std::function<bool()>& update);
    // Reads the placement kept under PLACEMENT_SECTION (when the range page
    // is made) and hides the sheet's drawing until it is initialised; writes
    // it there.
    void ReadPlacement() override;
    void WritePlacement() override;

    // The single-page sweep form's rules: the receiver's validation may move
    // the stop frequency too, and the update leaves the process's
    // "Use Receiver PreAmp" alone (the choice reaches the receiver state
    // only). Off after construction.
    void SetSinglePageRules(bool bOn) { m_bSinglePageRules = bOn; }

    CSweepPageRange& GetRangePage() { return *m_pRange; }
    CSweepPageSettings& GetSettingsPage() override { return *m_pSettings; }
    CCompositeSweepProcess* pGetProcess() const { return m_pProcess; }
    CSession* pGetSession() const override { return m_pSession; }
    CEMIReceiver* pGetReceiver() const { return m_pReceiver; }
    CReceiverState& GetWorkingState() { return m_state; }
    int eGetFreqUnit() const override { return m_eFreqUnit; }
    int eGetBandwidthUnit() const override { return m_eBandwidthUnit; }
    int eGetAmpUnit() const override { return m_eAmpUnit; }
    bool bGetMeasUnCal() const { return m_bMeasUnCal; }
    bool bGetHasPreamp() const override { return m_bHasPreamp; }

    void accept() override;
    void reject() override;

private:
    void Build(const QString& caption, unsigned int nFirstPage);
    void SetPropertyPages();
    void SetFormText();
    void OnInitDialog();
    void OnTabChanged(int nPage);
    double ToHz(double value, int eUnit) const;
    // Start below stop and, with a receiver, within its input's range (the
    // selected input, else the one the sheet holds); false after telling
    // the user.
    bool bCheckRange(double dStartHz, double dStopHz);
    double FromHz(double value, int eUnit) const;
    // The receiver to ask (through a CFormReceiverCall): none without one,
    // or once it failed in the action leaving the sheet.
    CEMIReceiver* pLiveReceiver() const;
    // A receiver call (returning whether it answered): through the action
    // leaving the sheet when one is going on, else as it is.
    template <class Call> bool bReceiverCall(Call call);

    CSweepPageRange* m_pRange = nullptr;
    CSweepPageSettings* m_pSettings = nullptr;
    QTabWidget* m_pTabs = nullptr;
    QPushButton* m_pRun = nullptr;
    QPushButton* m_pDone = nullptr;
    QPushButton* m_pHelp = nullptr;
    unsigned int m_nFirstPage = 0;
    bool m_bCreated = false;
    bool m_bOwnCaption = true;

    CCompositeSweepProcess* m_pProcess = nullptr;
    CSession* m_pSession = nullptr;
    CEMIReceiver* m_pReceiver = nullptr;
    CReceiverState m_state;
    int m_eFreqUnit;
    int m_eBandwidthUnit;
    int m_eAmpUnit;
    bool m_bMeasUnCal = false;
    bool m_bHasPreamp = false;
    bool m_bSinglePageRules = false;
    bool m_bCycleRefused = false;
    // The action leaving the sheet while one is going on.
    CReceiverAction* m_pLeave = nullptr;
};
