#pragma once
// CGraphPageLimitLines: the graph settings sheet's page of limit lines: the
// margin grid (CLimitMarginGridCtrl, control 1420) over the process's shown
// limit lines and margins. Showing or storing marks the page modified, as
// does any change in the grid.
//
// Data: the grid (Qt child). User-interface thread only.

#include "vistal/ui/common/PropertyPage.h"

class CLimitMarginGridCtrl;
class IGraphSettingsData;

class CGraphPageLimitLines : public CPropertyPage
{
public:
    static constexpr unsigned int TEMPLATE_ID = 133;
    static constexpr int IDC_GRID = 1420;

    explicit CGraphPageLimitLines(IGraphSettingsData& sheet);
    ~CGraphPageLimitLines() override;

    void ShowSettings();
    bool bStoreSettings();

    CLimitMarginGridCtrl& GetGrid() { return *m_pGrid; }

protected:
    void OnInitDialog() override;

private:
    IGraphSettingsData& m_sheet;
    CLimitMarginGridCtrl* m_pGrid = nullptr;
};
