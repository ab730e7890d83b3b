#pragma once
// CMeasureSelectPage: the "Select Signals and Detectors" page (template 188)
// of the measure sheet CMeasureDlg: the signal path of the run, which
// signals of the signal list are measured (all shown, the selected ones, or
// those within a range), and which detectors are used with their dwell
// times. The detectors are receiver states 0 (peak), 1 (quasi-peak) and 2
// (average) of the measure process's default band.
//
// Members hold what the page shows: the three enable flags, the path name,
// the selection index (0 all shown, 1 selected, 2 range; -1 until shown),
// the three dwell times (s) and the range (the application's frequency
// unit; 0 to 0 until a range is set). The page's window is made when the
// sheet first shows it; it then reads the sheet's placement, fills the path
// list and shows the process.
//
// User-interface thread only; a child of its sheet.

#include "platform/String.h"
#include "vistal/ui/common/PropertyPage.h"

class IMeasureData;
class QComboBox;

class CMeasureSelectPage : public CPropertyPage
{
public:
    static constexpr unsigned int TEMPLATE = 188;
    // Control ids.
    static constexpr int IDC_PATH_LABEL = 1461;
    static constexpr int IDC_PATH = 1019;
    static constexpr int IDC_FROM_LIST_GROUP = 1443;
    static constexpr int IDC_ALL_SHOWN = 1060;
    static constexpr int IDC_SELECTED = 1444;
    static constexpr int IDC_RANGE = 1445;
    static constexpr int IDC_RANGE_START = 1243;
    static constexpr int IDC_TO_LABEL = 1447;
    static constexpr int IDC_RANGE_STOP = 1446;
    static constexpr int IDC_START_UNIT = 1448;
    static constexpr int IDC_STOP_UNIT = 1449;
    static constexpr int IDC_DETECTORS_GROUP = 1355;
    static constexpr int IDC_PEAK = 1220;
    static constexpr int IDC_QUASI_PEAK = 1450;
    static constexpr int IDC_AVERAGE = 1451;
    static constexpr int IDC_PEAK_DWELL = 1452;
    static constexpr int IDC_QUASI_PEAK_DWELL = 1455;
    static constexpr int IDC_AVERAGE_DWELL = 1458;

    explicit CMeasureSelectPage(IMeasureData& sheet);
    ~CMeasureSelectPage() override;

    // The process's values into the members and the controls.
    void Display();
    // The controls into the process; false when a value was refused.
    bool bUpdate();
    // The selected path's text (empty without a window or a selection).
    CString sGetSelectedPath() const;

    int m_bAverage = 0;
    int m_bPeak = 0;
    int m_bQuasiPeak = 0;
    CString m_strPath;
    int m_nSelection = -1;
    double m_dAverageDwell = 0.0;
    double m_dRangeStart = 0.0;
    double m_dPeakDwell = 0.0;
    double m_dQuasiPeakDwell = 0.0;
    double m_dRangeStop = 0.0;

protected:
    void OnCreate() override;
    void SetFormText() override;
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void LoadSignalPaths();

    IMeasureData& m_sheet;
    QComboBox* m_pPath = nullptr;
    bool m_bFilling = false;
};
