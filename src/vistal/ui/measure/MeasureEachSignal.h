#pragma once
// CMeasureEachSignal: the "For Each Signal" page (template 190) of the
// measure sheet CMeasureDlg: what the run does before measuring each signal
// (frequency search on all three receiver states, tune and listen, a prompt
// with its text) and how a measured value updates the signal (index 0
// "Always update signal", 1 "Only if larger", 2 "Prompt for OK or Skip").
//
// Members hold what the page shows: the three check values, the prompt
// text and the update index (-1 until shown). The page's window is made
// when the sheet first shows it; it then shows the process.
//
// User-interface thread only; a child of its sheet.

#include "platform/String.h"
#include "vistal/ui/common/PropertyPage.h"

class IMeasureData;

class CMeasureEachSignal : public CPropertyPage
{
public:
    static constexpr unsigned int TEMPLATE = 190;
    // Control ids.
    static constexpr int IDC_BEFORE_GROUP = 1469;
    static constexpr int IDC_FREQ_SEARCH = 1227;
    static constexpr int IDC_TUNE_LISTEN = 1211;
    static constexpr int IDC_PROMPT = 1474;
    static constexpr int IDC_PROMPT_LABEL = 1242;
    static constexpr int IDC_PROMPT_TEXT = 1243;
    static constexpr int IDC_AFTER_GROUP = 1470;
    static constexpr int IDC_ALWAYS = 1133;
    static constexpr int IDC_IF_LARGER = 1471;
    static constexpr int IDC_OK_OR_SKIP = 1472;

    explicit CMeasureEachSignal(IMeasureData& sheet);
    ~CMeasureEachSignal() override;

    // The process's values into the members and the controls.
    void Display();
    // The controls into the process; false when a value was refused.
    bool bUpdate();

    int m_bFreqSearch = 0;
    int m_bPromptBeforeMeasure = 0;
    int m_bTuneListen = 0;
    CString m_strPrompt;
    int m_nUpdate = -1;

protected:
    void SetFormText() override;
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    IMeasureData& m_sheet;
};
