#pragma once
// CGraphPageFonts: the graph settings sheet's page of the graph's font size:
// radio buttons 1133 "Large Font", 1134 "Medium Font", 1135 "Small Font"
// for Font Size 0, 1 and 2. Any other stored size shows Medium Font (and is
// stored as 1 at the next store).
//
// Data: the font choice. User-interface thread only.

#include "vistal/ui/common/PropertyPage.h"

class IGraphSettingsData;

class CGraphPageFonts : public CPropertyPage
{
public:
    static constexpr unsigned int TEMPLATE_ID = 192;
    static constexpr int IDC_LARGE = 1133;
    static constexpr int IDC_MEDIUM = 1134;
    static constexpr int IDC_SMALL = 1135;

    explicit CGraphPageFonts(IGraphSettingsData& sheet);
    ~CGraphPageFonts() override;

    void ShowSettings();
    bool bStoreSettings();

    int m_nFontSize = 1;

protected:
    void SetFormText() override;
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    IGraphSettingsData& m_sheet;
};
