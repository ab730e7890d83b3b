#pragma once
// CMeasureRcvSettingsPage: the "Receiver Settings" page (template 191) of the
// measure sheet CMeasureDlg: the band's preamplifier, and for all three
// receiver states the input, the auto-range sweep time, RBW and VBW (in the
// display unit: the application's frequency unit one step smaller, Hz
// staying Hz) and the attenuation, each of the three with an Auto box that
// disables its edit while set. The preamplifier box shows only when the
// selected path's receiver has a preamplifier.
//
// Members hold what the page shows: the check values (preamplifier, auto
// VBW, auto RBW, auto attenuation), the input name, the RBW and VBW unit
// labels, RBW, auto-range sweep time, VBW and attenuation (0, 0, 0 and 10
// until shown) and the display unit. The page's window is made when the
// sheet first shows it; it then shows the process and loads the inputs of
// the selected path's receiver.
//
// User-interface thread only; a child of its sheet.

#include "platform/String.h"
#include "units/Units.h"
#include "vistal/ui/common/PropertyPage.h"

#include <vector>

class IMeasureData;
class QComboBox;

class CMeasureRcvSettingsPage : public CPropertyPage
{
public:
    static constexpr unsigned int TEMPLATE = 191;
    // Control ids.
    static constexpr int IDC_PREAMP = 1367;
    static constexpr int IDC_INPUT_LABEL = 1462;
    static constexpr int IDC_INPUT = 1019;
    static constexpr int IDC_SWEEP_TIME_LABEL = 1326;
    static constexpr int IDC_SWEEP_TIME = 1475;
    static constexpr int IDC_SWEEP_TIME_UNIT = 1476;
    static constexpr int IDC_RBW_GROUP = 1322;
    static constexpr int IDC_AUTO_RBW = 1477;
    static constexpr int IDC_RBW = 1230;
    static constexpr int IDC_RBW_UNIT = 1464;
    static constexpr int IDC_VBW_GROUP = 1329;
    static constexpr int IDC_AUTO_VBW = 1478;
    static constexpr int IDC_VBW = 1232;
    static constexpr int IDC_VBW_UNIT = 1465;
    static constexpr int IDC_ATTEN_GROUP = 1323;
    static constexpr int IDC_AUTO_ATTEN = 1479;
    static constexpr int IDC_ATTEN = 1231;
    static constexpr int IDC_ATTEN_UNIT = 1466;

    explicit CMeasureRcvSettingsPage(IMeasureData& sheet);
    ~CMeasureRcvSettingsPage() override;

    // The process's values into the members and the controls, then the
    // receiver's inputs with the input of state 0 selected when listed.
    void Display();
    // The controls into the process; false when a value was refused.
    bool bUpdate();
    // Replaces the input list (the first entry selected).
    void LoadInputs(const std::vector<CString>& names);
    // The selected input's text (empty without a window or a selection).
    CString sGetSelectedInput() const;
    // Shows the preamplifier box only when the receiver has one.
    void OnSetActive() override;
    // An Auto box clicked: the values taken, its edit enabled or disabled.
    void OnAutoClicked();

    int m_bPreamp = 0;
    int m_bAutoVBW = 0;
    int m_bAutoRBW = 0;
    CString m_strInput;
    CString m_strRBWUnit;
    CString m_strVBWUnit;
    int m_bAutoAttenuation = 0;
    double m_dRBW = 0.0;
    double m_dAutoRangeSweepTime = 0.0;
    double m_dVBW = 0.0;
    double m_dAttenuation = 10.0;
    FREQUNITS m_eUnit = FREQ_KHZ;

protected:
    void SetFormText() override;
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnableEdits();

    IMeasureData& m_sheet;
    QComboBox* m_pInput = nullptr;
};
