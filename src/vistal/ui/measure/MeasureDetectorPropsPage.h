#pragma once
// CMeasureDetectorPropsPage: one page (template 102) of the detector sheet of
// the measure band view: the settings of one detector, that is of one
// receiver state of the band: frequency search, dwell time (s), and RBW and
// VBW in the display unit (the application's frequency unit one step
// smaller, Hz staying Hz), each with an Auto box that only holds a value
// (it does not disable its edit).
//
// Members hold what the page shows: frequency search, the RBW and VBW unit
// labels, auto RBW and auto VBW, RBW and VBW (display unit), the dwell time
// (0 until shown) and the display unit. The band view fills and reads them
// for each receiver state; the page's controls show them once the page has
// a window (when its sheet first shows it), and a page never shown is
// written back from the values of the last display.
//
// User-interface thread only; a child of its sheet.

#include "platform/String.h"
#include "units/Units.h"
#include "vistal/ui/common/PropertyPage.h"

class CReceiverState;

class CMeasureDetectorPropsPage : public CPropertyPage
{
public:
    static constexpr unsigned int TEMPLATE = 102;
    // Control ids.
    static constexpr int IDC_FREQ_SEARCH = 1227;
    static constexpr int IDC_DWELL_LABEL = 1207;
    static constexpr int IDC_DWELL = 1234;
    static constexpr int IDC_DWELL_UNIT = 1196;
    static constexpr int IDC_RBW_GROUP = 1231;
    static constexpr int IDC_AUTO_RBW = 1323;
    static constexpr int IDC_RBW = 1230;
    static constexpr int IDC_RBW_UNIT = 1194;
    static constexpr int IDC_VBW_GROUP = 1233;
    static constexpr int IDC_AUTO_VBW = 1330;
    static constexpr int IDC_VBW = 1232;
    static constexpr int IDC_VBW_UNIT = 1195;
    // What RBW and VBW show when the state has none (Hz).
    static constexpr double DEFAULT_RBW_HZ = 120e3;
    static constexpr double DEFAULT_VBW_HZ = 300e3;

    explicit CMeasureDetectorPropsPage(QWidget* pParent = nullptr);
    ~CMeasureDetectorPropsPage() override;

    // The unit bandwidths are shown in for a frequency unit: one step
    // smaller, Hz staying Hz.
    static FREQUNITS eGetBandwidthUnit(int eFreqUnit);

    // The state's values into the members (and the controls, with a window).
    void Display(const CReceiverState& state);
    // The members into the state: frequency search, start and stop 0, RBW
    // and VBW in Hz, the Auto flags, the dwell time.
    void Write(CReceiverState& state) const;

    int m_bFreqSearch = 0;
    CString m_strRBWUnit;
    CString m_strVBWUnit;
    int m_bAutoRBW = 0;
    int m_bAutoVBW = 0;
    double m_dRBW = 0.0;
    double m_dVBW = 0.0;
    double m_dDwellTime = 0.0;
    FREQUNITS m_eUnit = FREQ_KHZ;

protected:
    void SetFormText() override;
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
