#pragma once
// CListPageLimitLines: the list settings sheet's page of the user limit
// columns: header (1079), detector (1067) and limit line (1063) of a column,
// the list of defined columns (1082) and Add, Replace and Delete. Add takes
// the first free user column (a free list that hands them out in ascending
// order, a deleted one after those free before it) and shows it at once at
// the end of the shown columns on the "Select Columns" page; Delete takes the
// column out of both lists there. With all 16 columns defined, Add warns and
// changes nothing.
//
// Data: the list control and the free list of user columns (rebuilt each
// time the settings are shown). User-interface thread only.

#include "vistal/ui/common/PropertyPage.h"

#include <deque>

class CSignalLimitColumnListCtrl;
class IListSettingsData;

class CListPageLimitLines : public CPropertyPage
{
public:
    static constexpr unsigned int TEMPLATE_ID = 137;
    static constexpr int IDC_HEADER = 1079;
    static constexpr int IDC_DETECTOR = 1067;
    static constexpr int IDC_LIMIT_LINE = 1063;
    static constexpr int IDC_LIST = 1082;
    static constexpr int IDC_ADD = 1124;
    static constexpr int IDC_REPLACE = 1050;
    static constexpr int IDC_DELETE = 1047;
    static constexpr unsigned int IDS_NO_FREE_COLUMN = 4829;

    explicit CListPageLimitLines(IListSettingsData& sheet);
    ~CListPageLimitLines() override;

    void ShowSettings();
    bool bStoreSettings();
    bool OnApply() override;

    void OnAdd();
    void OnReplace();
    void OnDelete();

    CSignalLimitColumnListCtrl& List() { return *m_pList; }
    const std::deque<int>& GetFreeColumns() const { return m_free; }

protected:
    void SetFormText() override;
    void OnInitDialog() override;

private:
    IListSettingsData& m_sheet;
    CSignalLimitColumnListCtrl* m_pList = nullptr;
    std::deque<int> m_free;
};
