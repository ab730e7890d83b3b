#pragma once
// CListPageSignals: the list settings sheet's page of the signal filter.
// "No Filter" leaves the list's filter as it is (every other control is then
// disabled); otherwise all signals, the signals over a limit line (with its
// margin when "Use Margin" is ticked) or the top N of a detector, with or
// without ambients and higher duplicates, optionally of one trace only, and
// an optional sort column and direction. The percent of frequency
// uncertainty belongs to the test and is stored there, only when "No Filter"
// is clear.
//
// Margins are edited in the sheet's working copy: choosing a limit line shows
// its margin, leaving the margin edit writes it; storing hands the working
// copy to the settings as a whole, whatever "No Filter" says.
//
// Data: the members the controls exchange (below). User-interface thread
// only.

#include "platform/String.h"
#include "vistal/ui/common/PropertyPage.h"

class IListSettingsData;
class QComboBox;

class CListPageSignals : public CPropertyPage
{
public:
    static constexpr unsigned int TEMPLATE_ID = 150;
    static constexpr int IDC_NO_FILTER = 1250;
    static constexpr int IDC_ALL = 1060;
    static constexpr int IDC_OVER = 1061;
    static constexpr int IDC_TOP = 1062;
    static constexpr int IDC_LIMIT_LINE = 1063;
    static constexpr int IDC_USE_MARGIN = 1064;
    static constexpr int IDC_MARGIN = 1144;
    static constexpr int IDC_LIMIT_DETECTOR = 1068;
    static constexpr int IDC_TOP_N = 1065;
    static constexpr int IDC_TOP_DETECTOR = 1188;
    static constexpr int IDC_FROM_TRACE = 1208;
    static constexpr int IDC_TRACE = 1069;
    static constexpr int IDC_AMBIENTS = 1073;
    static constexpr int IDC_DUPLICATES = 1074;
    static constexpr int IDC_PERCENT = 1076;
    static constexpr int IDC_SORT = 1367;
    static constexpr int IDC_SORT_COLUMN = 1019;
    static constexpr int IDC_SORT_ORDER = 1021;

    explicit CListPageSignals(IListSettingsData& sheet);
    ~CListPageSignals() override;

    void ShowSettings();
    bool bStoreSettings();
    bool OnApply() override;
    // Enables the controls that belong to the choices shown.
    void EnableControls();

    int m_nNoChange = 1;
    int m_nChoice = -1; // 0 all, 1 over, 2 top
    CString m_strLimitLine;
    int m_nUseMargin = 0;
    int m_nMargin = 0;
    CString m_strLimitDetector;
    unsigned int m_nTopN = 0;
    CString m_strTopDetector;
    int m_nFromTrace = 0;
    CString m_strTrace;
    int m_nAmbients = 1;
    int m_nDuplicates = 1;
    unsigned int m_nPercent = 0;
    int m_nSort = 0;

protected:
    void SetFormText() override;
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void FillLists();
    void OnLimitLineChanged();
    void OnMarginLeft();
    QComboBox* Combo(int nId) const;

    IListSettingsData& m_sheet;
};
