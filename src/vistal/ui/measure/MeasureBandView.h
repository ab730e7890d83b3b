#pragma once
// CMeasureBandView: the property view (template 154) of one band of a
// signal-measurement process: its frequency range (in the application's
// frequency unit), signal path, preamplifier, auto-range sweep time and
// which detectors it uses, and per detector, on the embedded
// CMeasureDetectorPropsSheet, frequency search, RBW, VBW and dwell time.
// Receiver state 0 of the band is the peak detector, 1 quasi-peak, 2
// average.
//
// Members hold what the view shows: the enable flags of the three detectors,
// use preamplifier, start and stop (display unit; 0 until a band with a set
// range is shown) and the auto-range sweep time, and the display unit. The
// view's own controls sit on a form of their own beside the detector sheet
// (the pages reuse some of the view's control ids), found through GetForm.
//
// Selecting another path fits the shown range into what the path covers;
// the band itself changes only when the view is updated. A refused value on
// the view refuses the update; one on a detector page is reported by the
// page, and the band is still written with that page's previous values.
//
// Data: the band and the test (not owned; CProcessView), the form and the
// detector sheet (Qt children). User-interface thread only.

#include "platform/String.h"
#include "units/Units.h"
#include "vistal/ui/common/ProcessView.h"

#include <QString>

#include <utility>

class CBand;
class CMeasureDetectorPropsSheet;
class QComboBox;

class CMeasureBandView : public CProcessView
{
public:
    static constexpr unsigned int TEMPLATE = 154;
    // Control ids.
    static constexpr int IDC_TITLE = 1216;
    static constexpr int IDC_START_LABEL = 1006;
    static constexpr int IDC_START = 1007;
    static constexpr int IDC_START_UNIT = 1231;
    static constexpr int IDC_STOP_LABEL = 1008;
    static constexpr int IDC_STOP = 1009;
    static constexpr int IDC_STOP_UNIT = 1230;
    static constexpr int IDC_PATH_LABEL = 1218;
    static constexpr int IDC_PATH = 1019;
    static constexpr int IDC_DETECTORS_GROUP = 1080;
    static constexpr int IDC_PEAK = 1220;
    static constexpr int IDC_QUASI_PEAK = 1221;
    static constexpr int IDC_AVERAGE = 1222;
    static constexpr int IDC_PREAMP = 1219;
    static constexpr int IDC_SWEEP_TIME_GROUP = 1379;
    static constexpr int IDC_SWEEP_TIME = 1233;
    static constexpr int IDC_SWEEP_TIME_UNIT = 1197;
    static constexpr int IDC_PLACEHOLDER = 1226;

    explicit CMeasureBandView(QWidget* pParent = nullptr);
    ~CMeasureBandView() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    using CProcessView::DisplayObject;
    // Shows the band (node) of the test.
    void DisplayObject(CTreeNode* pNode, CSession* pSession) override;
    // Writes the view and the detector pages into the band; false when a
    // value of the view was refused.
    bool bUpdateObject() override;
    // The path list's selection changed: start and stop fitted into the
    // range the path covers, shown, not stored.
    void OnSelSignalPath();
    void SetFormText();

    QWidget& GetForm() { return *m_pForm; }
    CMeasureDetectorPropsSheet& GetDetectorSheet() { return *m_pSheet; }
    CBand* pGetBand() const;

    int m_bAverage = 0;
    int m_bPeak = 0;
    int m_bQuasiPeak = 0;
    int m_bPreamp = 0;
    double m_dStart = 0.0;
    double m_dStop = 0.0;
    double m_dAutoRangeSweepTime = 0.0;
    FREQUNITS m_eUnit = FREQ_MHZ;

private:
    bool UpdateData(bool bSave);
    void LoadSignalPaths(const CString& selected);
    // The texts of the start and stop edits.
    std::pair<QString, QString> ShownRange() const;

    QWidget* m_pForm = nullptr;
    QComboBox* m_pPath = nullptr;
    CMeasureDetectorPropsSheet* m_pSheet = nullptr;
    bool m_bFilling = false;
    // The range's texts as the band was shown.
    std::pair<QString, QString> m_shownRange;
};
