#pragma once
// CGraphPageSettings: the first page of the graph settings sheet: start and
// stop frequency, reference level, dB per division and amplitude divisions
// (numeric edits 1007, 1009, 1011, 1016, 1023), the frequency scale (combo
// 1358, "Linear" or "Log" with their string numbers as item data), the
// graph notes (1054) and the traces shown (check list 1130).
//
// Values are shown in the application's frequency and amplitude units
// (labels 1388, 1389, 1390) whatever units the settings hold, and stored in
// those units with the settings' units set to them (a reference level in
// another unit converted as the graph settings convert it, never through a
// float). A value the edits refuse is reported naming its field (4819, 4820)
// and fails the store. A number field the user left showing the text it was
// shown (or last stored) with stores that number, unrounded and unchecked.
//
// Made, the page reads the sheet's placement and hides the sheet's drawing
// until the sheet is initialised. Its apply step is the sheet's: store every
// shown page, run the process, write the placement; its cancel step writes
// the placement.
//
// Data: the edits' values, the notes, the application's units and the
// number fields' texts at the last show or store. User-interface thread only.

#include "vistal/ui/common/PropertyPage.h"

#include "platform/String.h"

#include <QString>

#include <map>

class IGraphSettingsData;
class QComboBox;
class QListWidget;
class QPlainTextEdit;

class CGraphPageSettings : public CPropertyPage
{
public:
    static constexpr unsigned int TEMPLATE_ID = 131;
    static constexpr int IDC_FREQ_SCALE = 1358;
    static constexpr int IDC_TRACES = 1130;
    static constexpr int IDC_START = 1007;
    static constexpr int IDC_STOP = 1009;
    static constexpr int IDC_REF_LEVEL = 1011;
    static constexpr int IDC_DB_PER_DIV = 1016;
    static constexpr int IDC_AMP_DIVS = 1023;
    static constexpr int IDC_NOTES = 1054;
    static constexpr int IDC_START_UNIT = 1388;
    static constexpr int IDC_STOP_UNIT = 1389;
    static constexpr int IDC_AMP_UNIT = 1390;

    explicit CGraphPageSettings(IGraphSettingsData& sheet);
    ~CGraphPageSettings() override;

    // The process's settings into the controls.
    void ShowSettings();
    // The controls into the process's settings (marked dirty); false when a
    // value is refused.
    bool bStoreSettings();

    bool OnApply() override;
    void OnCancel() override;

    QListWidget& GetTraceList() { return *m_pTraces; }

    double m_dStartFreq = 0.0;
    double m_dStopFreq = 0.0;
    double m_dRefLevel = 0.0;
    unsigned int m_nDBPerDiv = 0;
    unsigned int m_nAmpDivs = 0;
    int m_nFreqUnit;
    int m_nAmpUnit;

protected:
    void OnCreate() override;
    void SetFormText() override;
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void SetTexts();
    // The number fields' texts, whose numbers the members hold (after a
    // show or a store); whether a field still shows its text.
    void RememberShown();
    bool bLeftAsShown(int nIDC) const;

    IGraphSettingsData& m_sheet;
    QComboBox* m_pScale = nullptr;
    QListWidget* m_pTraces = nullptr;
    QPlainTextEdit* m_pNotes = nullptr;
    std::map<int, QString> m_shown;
};
