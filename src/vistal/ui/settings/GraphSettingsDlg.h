#pragma once
// CGraphSettingsDlg: the sheet in which the user edits the CGraphSettings of
// a graph settings process: range, scale, notes and shown traces
// (CGraphPageSettings, "Traces and Annotation"), the shown limit lines and
// their margins (CGraphPageLimitLines, "Limit Line Display"), colours
// (CGraphPageColors) and the font size (CGraphPageFonts), in that order.
//
// Two uses: from the graph (the constructor taking the test and the
// process) the sheet first copies the graph view's present settings into the
// process, and Apply or OK runs the process, which hands the settings to the
// main window and so to the graph view; embedded in a sequence's process
// view (the other constructors) DisplayObject and bUpdateObject are called
// by the view.
//
// Only pages that have been shown show and store anything. A refused number
// keeps the sheet open on the page that refused it, and the process does not
// run. The placement is kept under "GraphSettingsDlg": read when the settings
// page is made, written on Apply, OK, Cancel and close.
//
// The pages reach the sheet through IGraphSettingsData only.
//
// The sheet is a runtime class that can be made by its name
// ("CGraphSettingsDlg"); made so, it has its pages built but none added,
// and shows or stores nothing.
//
// Data: the four pages (Qt children), the test and the process (neither
// owned; null until given; the caller keeps both alive while the sheet
// lives) and the from-graph flag. User-interface thread only, while no run
// is going.

#include "vistal/ui/common/PropertySheet.h"
#include "vistal/ui/settings/IGraphSettingsData.h"

#include "platform/RuntimeClass.h"
#include "platform/String.h"

#include <vector>

class CGraphPageColors;
class CGraphPageFonts;
class CGraphPageLimitLines;
class CGraphPageSettings;
class CGraphSettingsProcess;
class QComboBox;
class CSession;

class CGraphSettingsDlg : public CPropertySheet, public IGraphSettingsData, public CObject
{
    DECLARE_DYNCREATE(CGraphSettingsDlg)

public:
    static constexpr const char* PLACEMENT_SECTION = "GraphSettingsDlg";
    static constexpr unsigned int IDS_CAPTION = 416;

    // From the graph: shows the process of the test (its settings first
    // taken from the graph view). An empty caption takes the sheet's own.
    CGraphSettingsDlg(CSession* pSession, CGraphSettingsProcess& process, QWidget* pParent,
                      const char* szCaption, unsigned int nFirstPage);
    // Embedded: no process until DisplayObject.
    CGraphSettingsDlg(unsigned int nCaptionId, QWidget* pParent, unsigned int nFirstPage);
    CGraphSettingsDlg(const char* szCaption, QWidget* pParent, unsigned int nFirstPage);
    // Made by class name: the pages are built (the sheet owns them) and
    // none is added.
    CGraphSettingsDlg();
    ~CGraphSettingsDlg() override;

    // Keeps both; from the graph the graph view's present settings go into
    // the process first; then each page that has been shown shows them.
    void DisplayObject(CGraphSettingsProcess* pProcess, CSession* pSession);
    // Each page that has been shown stores into the process's settings, in
    // page order; false (with that page made current) at the first page
    // that refuses a value.
    bool bUpdateObject() override;

    // Fills the list with the test's composite-trace names (A-B traces only
    // when asked); embedded, then the output traces of the sequence's sweep
    // and trace math processes before this process that are not listed yet
    // (a trace math step's A-B trace only when asked). With check,
    // exactly the items named in the settings' Composite Traces are checked
    // (embedded only when the test has a sequence). Nothing without a test
    // and a process.
    void LoadCompositeTraceNames(QListWidget& list, bool bCheck, bool bIncludeAB) override;
    // The same names for a combo box, never A-B traces, nothing checked.
    void LoadCompositeTraceNames(QComboBox& combo);
    // Adds the names of the test's graph captures.
    void LoadCapturedViewNames(QListWidget& list);

    CSession* pGetSession() const override { return m_pSession; }
    CGraphSettingsProcess* pGetGSP() const override { return m_pProcess; }
    bool bFromGraph() const { return m_bFromGraph; }

    CGraphPageSettings& GetSettingsPage() { return *m_pSettingsPage; }
    CGraphPageLimitLines& GetLimitLinesPage() { return *m_pLimitLinesPage; }
    CGraphPageColors& GetColorsPage() { return *m_pColorsPage; }
    CGraphPageFonts& GetFontsPage() { return *m_pFontsPage; }

    // The graph view's present colour of a graph element (the colours
    // page's positions: 0 background, 1 grid, 2 text); false, leaving the
    // colour as it is, without a graph view.
    bool bGetGraphColour(int nElement, unsigned long& colour) const override;

    // Reads the placement kept under PLACEMENT_SECTION (when the settings
    // page is made) and hides the sheet's drawing until it is initialised.
    void ReadPlacement() override;
    // Writes the placement under PLACEMENT_SECTION.
    void WritePlacement() override;
    void OnClose() override;

protected:
    void OnInitDialog() override;

private:
    void MakePages();
    void AddPages();
    // The test's composite-trace names (A-B traces only when asked), then,
    // embedded, the outputs of the sweeps and trace math steps before the
    // process not yet named.
    std::vector<CString> TraceNames(bool bIncludeAB) const;

    CGraphPageSettings* m_pSettingsPage = nullptr;
    CGraphPageLimitLines* m_pLimitLinesPage = nullptr;
    CGraphPageColors* m_pColorsPage = nullptr;
    CGraphPageFonts* m_pFontsPage = nullptr;
    CSession* m_pSession = nullptr;
    CGraphSettingsProcess* m_pProcess = nullptr;
    bool m_bFromGraph = false;
};
