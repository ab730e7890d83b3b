#pragma once
// CMeasureDlg: the sheet in which the user sets up an interactive signal
// measurement. It edits the test's interactive measure process and that
// process's default band with its three receiver states (0 peak, 1
// quasi-peak, 2 average) on three pages: CMeasureSelectPage ("Select Signals
// and Detectors"), CMeasureEachSignal ("For Each Signal") and
// CMeasureRcvSettingsPage ("Receiver Settings"). "Run" (IDOK) stores the
// pages, hands the chosen signals to the process and starts the run; "Done"
// (IDCANCEL, the default button; also Escape and the close box) stores the
// pages and starts nothing. No Apply. The placement is kept under
// "MeasureDlg".
//
// A page gets its window when first shown; a page never shown is neither
// displayed nor written, so its settings stay as the process holds them.
// Leaving a page takes its values first; a refused value keeps the sheet on
// that page.
//
// Data: the test and the process (not owned: the test owns its interactive
// measure, which the sheet creates and gives to the test when the test has
// none), the receiver-has-preamplifier flag (the capabilities of the
// selected path's receiver), the three pages (Qt children) and the index of
// the page last made current.
//
// Receiver failures: a receiver that cannot be connected, or a driver error
// the receiver layer has reported, ends only the running handler, caught at
// its boundary (RunReceiverHandler); the sheet stays open with its values.
//
// The pages reach the sheet through IMeasureData only.
//
// User-interface thread only; modal, while no test runs, so it reads and
// writes the process without locks.

#include "platform/String.h"
#include "vistal/ui/common/PropertySheet.h"
#include "vistal/ui/measure/IMeasureData.h"

#include <vector>

class CMeasureEachSignal;
class CMeasureProcess;
class CMeasureRcvSettingsPage;
class CMeasureSelectPage;
class CSignal;
class CSession;

class CMeasureDlg : public CPropertySheet, public IMeasureData
{
public:
    static constexpr const char* PLACEMENT_SECTION = "MeasureDlg";
    static constexpr unsigned int IDS_CAPTION = 851;
    static constexpr unsigned int IDS_NO_SIGNALS = 4911;

    // Builds the sheet with its three pages and shows the test (DisplayObject).
    // An empty caption takes the sheet's own.
    CMeasureDlg(CSession* pSession, QWidget* pParent, const char* szCaption,
                unsigned int nFirstPage);
    ~CMeasureDlg() override;

    // Keeps the test and its interactive measure (made and given to the test
    // when it has none), then refreshes each page that has a window.
    void DisplayObject(CSession* pSession);
    // The update of page 1, 2 and 3, each only when it has a window; false
    // (that page made current) as soon as one refuses.
    bool bUpdateObject();
    // Fills the input list of page 3 from the receiver of the path selected
    // on page 1, and notes whether that receiver has a preamplifier. Nothing
    // without page 3's window, a selected path, the path or its receiver;
    // an empty input list keeps the inputs shown.
    void LoadReceiverInputs() override;

    // The buttons: Run and Done, as described above.
    void OnRun();
    void OnDone();
    // Another path selected on page 1: the receiver's inputs are reloaded and
    // the path becomes the test's active path.
    void OnSelectPath() override;

    // The test's interactive measure, made and given to the test when it has
    // none; null without a test.
    static CMeasureProcess* pEnsureProcess(CSession* pSession);

    CSession* pGetSession() const override { return m_pSession; }
    CMeasureProcess* pGetProcess() const { return m_pProcess; }
    // pEnsureProcess of the sheet's test.
    CMeasureProcess* pGetMeasureProcess() const override { return pEnsureProcess(m_pSession); }
    bool bGetHasPreamp() const override { return m_bHasPreamp; }
    // Reads the placement kept under PLACEMENT_SECTION (when the first page
    // is made).
    void ReadPlacement() override;
    CMeasureSelectPage& GetSelectPage() { return *m_pSelect; }
    CMeasureEachSignal& GetEachSignalPage() { return *m_pEachSignal; }
    CMeasureRcvSettingsPage& GetRcvSettingsPage() { return *m_pRcvSettings; }

    void accept() override { OnRun(); }
    void reject() override { OnDone(); }

protected:
    void OnInitDialog() override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Leaving a page takes its values; a refusal goes back to it. A page
    // reached is made (when first shown) and activated.
    void OnTabChanged(int nPage);
    // Makes the page current without leaving the one shown through its check.
    void ShowPage(int nPage);
    // The selected path, when there is one, becomes the active path.
    void ActivateSelectedPath();

    CSession* m_pSession = nullptr;
    CMeasureProcess* m_pProcess = nullptr;
    bool m_bHasPreamp = false;
    CMeasureSelectPage* m_pSelect = nullptr;
    CMeasureEachSignal* m_pEachSignal = nullptr;
    CMeasureRcvSettingsPage* m_pRcvSettings = nullptr;
    int m_nCurrentPage = 0;
    bool m_bInitialised = false;
};
