#pragma once
// CListSettingsDlg: the sheet in which the user edits the CListSettings of a
// list settings process: the shown columns and their order
// (CListPageAttributes, "Select Columns"), the signal filter
// (CListPageSignals, "Signal Filter"), the user limit columns
// (CListPageLimitLines, "Define Limit Columns") and the font and ambient
// colour (CListPageFonts, "Colors / Fonts"), in that order.
//
// Two uses: interactive (the constructor taking the test and the process),
// where Apply or OK stores the shown pages and, only when every page
// accepted, runs the process, which hands the settings to the main window and
// so to the signal-list view; embedded in a sequence's process view (the
// other constructors), where the view calls DisplayObject and bUpdateObject.
//
// Only pages that have been shown show and store anything; when the filter
// page was never shown, "No Change" is set so that the list keeps its filter.
// The placement is kept under "ListSettingsDlg" by the columns page.
//
// The pages reach the sheet through IListSettingsData only.
//
// Data: the four pages (Qt children), the test and the process (neither
// owned; null until given), the interactive flag and the working copy of the
// limit margins (edited on the filter page, stored by it as a whole).
// User-interface thread only.

#include "vistal/ui/common/PropertySheet.h"
#include "vistal/ui/settings/IListSettingsData.h"

#include "support/LimitMargin.h"
#include "support/ListSettings.h"

#include <vector>

class CListPageAttributes;
class CListPageFonts;
class CListPageLimitLines;
class CListPageSignals;
class CListSettingsProcess;
class CSession;
class CMessageTarget;
class QComboBox;

class CListSettingsDlg : public CPropertySheet, public IListSettingsData
{
public:
    static constexpr const char* PLACEMENT_SECTION = "ListSettingsDlg";

    // Interactive: over the test's process. An empty caption takes the
    // sheet's own.
    CListSettingsDlg(CSession* pSession, CListSettingsProcess& process, QWidget* pParent,
                     const char* szCaption, unsigned int nFirstPage);
    // Embedded: no process until DisplayObject.
    CListSettingsDlg(unsigned int nCaptionId, QWidget* pParent, unsigned int nFirstPage);
    CListSettingsDlg(const char* szCaption, QWidget* pParent, unsigned int nFirstPage);
    ~CListSettingsDlg() override;

    // Keeps both; each page that has been shown shows the settings.
    void DisplayObject(CListSettingsProcess* pProcess, CSession* pSession);
    // Each shown page stores, in page order; false (that page made current)
    // at the first that refuses. A filter page never shown sets "No Change".
    bool bUpdateObject();
    // Stores and, only when every page accepted, runs the process.
    bool bApplySettings();
    // Apply and OK of a page: the first page that has been shown stores all
    // and runs the process (bApplySettings) and writes the placement; the
    // others accept.
    bool bPageApply(const CPropertyPage* pPage) override;

    // Refills the working copy of the margins from the settings and lists
    // their limit-line names in the box (first selected). Nothing without a
    // test and a process.
    void LoadLimitLineNames(QComboBox& box) override;
    std::vector<CLimitMargin>& GetWorkingMargins() override { return m_margins; }
    // Whether the column is in the settings' shown column order.
    bool IsColVisible(COLUMN_NAMES column) const override;

    CSession* pGetSession() const override { return m_pSession; }
    CListSettingsProcess* pGetLSP() const override { return m_pProcess; }
    // The settings edited; null without a process.
    CListSettings* pGetSettings() const override;
    bool bInteractive() const override { return m_bInteractive; }
    CMessageTarget* pGetSignalListView() const;

    CListPageAttributes& GetAttributesPage() override { return *m_pAttributes; }
    CListPageSignals& GetSignalsPage() { return *m_pSignals; }
    CListPageLimitLines& GetLimitLinesPage() { return *m_pLimitLines; }
    CListPageFonts& GetFontsPage() { return *m_pFonts; }

    // Reads the placement kept under PLACEMENT_SECTION (when the columns
    // page is made); writes it there.
    void ReadPlacement() override;
    void WritePlacement() override;
    void OnClose() override;

protected:
    void OnInitDialog() override;

private:
    void SetPropertyPages();

    CListPageAttributes* m_pAttributes = nullptr;
    CListPageSignals* m_pSignals = nullptr;
    CListPageLimitLines* m_pLimitLines = nullptr;
    CListPageFonts* m_pFonts = nullptr;
    CSession* m_pSession = nullptr;
    CListSettingsProcess* m_pProcess = nullptr;
    bool m_bInteractive = false;
    std::vector<CLimitMargin> m_margins;
};
