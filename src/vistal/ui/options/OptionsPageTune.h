#pragma once
// COptionsPageTune: the options sheet's page of the test's tune and
// demodulation settings: tune on (check 1190), the span choice (radios 1133
// fixed span, 1191 span based on the frequency uncertainty), the fixed span
// (numeric edit 1192, in the display frequency unit named in static 1193),
// demodulation on (check 1195) and the dwell time (numeric edit 1196, s).
// Opening the page and clicking the tune check send the tune state to the
// main window (35053); clicking the demodulation check sends its state
// (35054). The controls that the tune and demodulation states turn off are
// disabled.
//
// Data: the edited values, filled and read by the sheet. User-interface
// thread only.

#include "platform/String.h"
#include "vistal/ui/common/PropertyPage.h"

class IOptionsData;

class COptionsPageTune : public CPropertyPage
{
public:
    static constexpr unsigned int TEMPLATE_ID = 106;
    static constexpr int IDC_SPAN_FIXED = 1133;
    static constexpr int IDC_TUNE_GROUP = 1189;
    static constexpr int IDC_TUNE = 1190;
    static constexpr int IDC_SPAN_UNCERTAINTY = 1191;
    static constexpr int IDC_SPAN = 1192;
    static constexpr int IDC_SPAN_UNIT = 1193;
    static constexpr int IDC_DEMOD_GROUP = 1194;
    static constexpr int IDC_DEMOD = 1195;
    static constexpr int IDC_DWELL = 1196;
    static constexpr int IDC_DWELL_UNIT = 1197;
    static constexpr int IDC_DWELL_LABEL = 1207;

    explicit COptionsPageTune(IOptionsData& sheet);
    ~COptionsPageTune() override;

    void OnSetActive() override;
    void OnCancel() override;

    int m_bDemod = 0;
    int m_bTune = 0;
    int m_nSpanChoice = -1;
    double m_dSpan = 0.0;
    double m_dDwellTime = 0.0;
    CString m_sFreqUnit;

    // OK takes the values from the controls.
    bool OnApply() override { return UpdateData(true); }

protected:
    void SetFormText() override;
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnTuneClicked();
    void OnSpanClicked();
    void OnDemodClicked();
    void EnableControls();
    void Enable(int nId, bool bOn);

    IOptionsData& m_sheet;
};
