#pragma once
// COptionsDlg: the sheet in which the user edits the application options
// (CAppOptions) and the tune settings of the open test, without Apply: the
// tune and demodulation page ("Tune / Demod"), the directories page and the
// general page, in that order. DisplayObject fills the pages from the
// options and the test and runs the sheet; after OK the options and the test
// have taken the edits and the options have been written to the profile (a
// failed write is reported with 4827; what was taken stays taken). Cancel
// changes neither, and sends the main window the test's stored tune and
// demodulation states again, since the page sent it every click.
//
// After OK, UpdateUnitsChange brings the views to the application's units:
// the graph view's settings are converted when their units differ, the
// signal-list view takes the amplitude and then the frequency unit, and the
// main window's setup window, when the caller gave one, is sent 35081 and
// then 35082.
//
// The pages reach the sheet through IOptionsData only.
//
// Data: the three pages (Qt children), the options edited (not owned; null
// until DisplayObject) and the setup window (not owned; the caller's, alive
// while the sheet runs; null when there is none). User-interface thread
// only.

#include "vistal/ui/common/PropertySheet.h"
#include "vistal/ui/options/IOptionsData.h"

class CAppOptions;
class CMessageTarget;
class COptionsPageDirectories;
class COptionsPageGeneral;
class COptionsPageTune;

class COptionsDlg : public CPropertySheet, public IOptionsData
{
public:
    static constexpr unsigned int IDS_CAPTION = 575;
    static constexpr unsigned int IDS_REGISTRY_FAILED = 4827;

    COptionsDlg(const char* szCaption, QWidget* pParent, unsigned int nFirstPage);
    ~COptionsDlg() override;

    // Fills the pages, then runs the sheet: IDOK or IDCANCEL.
    int DisplayObject(CAppOptions* pOptions);
    // Fills the pages from the options and the open test without running.
    void LoadObject(CAppOptions* pOptions);
    // Writes the pages into the options and the open test. True.
    bool bUpdateObject();
    // What OK does after the pages accepted: stores, brings the views to
    // the new units, writes the profile.
    void StoreAccepted();
    // Brings the graph view, the signal-list view and the setup window to the
    // application's units.
    void UpdateUnitsChange();
    // The main window's setup window that unit changes are sent to.
    void SetSetupWindow(CMessageTarget* pWindow) { m_pSetupWindow = pWindow; }

    CAppOptions* pGetOptions() const override { return m_pOptions; }
    COptionsPageTune& GetTunePage() override { return *m_pTune; }
    COptionsPageDirectories& GetDirectoriesPage() { return *m_pDirectories; }
    COptionsPageGeneral& GetGeneralPage() override { return *m_pGeneral; }

protected:
    void OnInitDialog() override;

private:
    COptionsPageTune* m_pTune = nullptr;
    COptionsPageDirectories* m_pDirectories = nullptr;
    COptionsPageGeneral* m_pGeneral = nullptr;
    CAppOptions* m_pOptions = nullptr;
    CMessageTarget* m_pSetupWindow = nullptr;
};
