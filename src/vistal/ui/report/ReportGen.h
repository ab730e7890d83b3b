#pragma once
// CReportGen: the resizable "Report Preview" window (template 180) that
// shows one composed report (RTF) in a rich-edit view, with Print (the
// view's print dialog, on the application's paper and margins), Page Setup
// and Close along its bottom edge. It prints what it shows and writes no
// file.
//
// Data: the report text, set before the window opens, and the rich-edit
// view (a Qt child made when the window opens, going with it).
// User-interface thread only.

#include "platform/String.h"
#include "vistal/ui/common/BaseDialog.h"

class CEMCRichEditView;

class CReportGen : public CBaseDialog
{
public:
    static constexpr unsigned int TEMPLATE = 180;
    static constexpr int ID_PRINT = 1341;
    static constexpr int ID_PAGE_SETUP = 1398;
    static constexpr int ID_CLOSE = 1311;

    explicit CReportGen(QWidget* pParent = nullptr);

    // The report to show; before the window opens.
    void SetReportData(const CString& rtf) { m_strReportData = rtf; }
    const CString& sGetReportData() const { return m_strReportData; }
    CEMCRichEditView* pGetView() const { return m_pRichEditView; }

    bool OnInitDialog() override;
    void OnButtonPrint();
    void OnButtonPagesetup();
    void OnButtonClose();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();

    CString m_strReportData;
    CEMCRichEditView* m_pRichEditView = nullptr;
};
