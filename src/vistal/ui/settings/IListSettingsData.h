#pragma once
// IListSettingsData: what the pages of the list settings sheet ask of it
// (CListSettingsDlg implements it): the test, the list settings process and
// its settings being edited, whether the sheet is interactive, the working
// copy of the limit margins (edited on the filter page), the limit-line names
// the pages list, the columns page (which the limit columns page keeps up to
// date), the sheet's Apply and OK step, and its placement. The pages hold it
// instead of the sheet.
//
// The test and the process are not owned (null until the sheet is given
// them). User-interface thread only.

#include "support/LimitMargin.h"
#include "support/ListSettings.h"

#include <vector>

class CListPageAttributes;
class CListSettingsProcess;
class CPropertyPage;
class CSession;
class QComboBox;

class IListSettingsData
{
public:
    // The sheet's caption, also the caption of the pages' messages.
    static constexpr unsigned int IDS_CAPTION = 448;

    virtual ~IListSettingsData() = default;

    virtual CSession* pGetSession() const = 0;
    virtual CListSettingsProcess* pGetLSP() const = 0;
    // The settings edited; null without a process.
    virtual CListSettings* pGetSettings() const = 0;
    // Interactive (over the test's process) rather than embedded in a
    // sequence's process view.
    virtual bool bInteractive() const = 0;
    // Whether the column is in the settings' shown column order.
    virtual bool IsColVisible(COLUMN_NAMES column) const = 0;

    // Refills the working copy of the margins from the settings and lists
    // their limit-line names in the box (first selected). Nothing without a
    // test and a process.
    virtual void LoadLimitLineNames(QComboBox& box) = 0;
    virtual std::vector<CLimitMargin>& GetWorkingMargins() = 0;

    virtual CListPageAttributes& GetAttributesPage() = 0;

    // Apply and OK of a page: the first page that has been shown stores all
    // and runs the process, and writes the placement; the others accept.
    virtual bool bPageApply(const CPropertyPage* pPage) = 0;

    // Takes the stored placement, which the sheet moves to when it is
    // initialised.
    virtual void ReadPlacement() = 0;
    virtual void WritePlacement() = 0;
};
