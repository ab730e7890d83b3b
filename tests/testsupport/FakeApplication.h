#pragma once
// An application object for headless tests, installed with SetApp while it
// lives. Its members are public so that a test sets what it needs.

#include "toolwell/AppOptions.h"
#include "toolwell/Application.h"

#include <list>
#include <optional>

class CFakeApplication : public IApplication
{
public:
    CFakeApplication();
    ~CFakeApplication() override;
    CFakeApplication(const CFakeApplication&) = delete;
    CFakeApplication& operator=(const CFakeApplication&) = delete;

    CString sGetAppName() const override { return m_sAppName; }
    CSession* pGetSession() override { return m_pSession; }
    CTreeNodePair* pGetTreeNodePair() override { return m_pTreeNodePair; }
    CAppOptions& GetOptions() override { return m_options; }
    std::list<CSignal*>& GetCopyBuffer() override { return m_copyBuffer; }
    CMessageTarget* pGetMainWnd() override { return m_pMainWnd; }
    CMessageTarget* pGetGraphView() override { return m_pGraphView; }
    CMessageTarget* pGetListView() override { return m_pListView; }
    bool bGetDebugMessages() const override { return m_bDebugMessages; }
    bool bGetCouplingMessage() const override { return m_bCouplingMessage; }
    int nGetMetric() const override { return m_nMetric; }
    CPageRect GetPageMargins() const override { return m_margins; }
    void SetPageMargins(const CPageRect& margins) override { m_margins = margins; }
    CPageSize GetPaperSize() const override { return m_paper; }
    void SetPaperSize(const CPageSize& paper) override { m_paper = paper; }
    // Records what the dialog was shown and answers with m_pageSetupAnswer.
    bool bRunPageSetupDialog(CPageSetupValues& values) override;
    void SelectPageSetupPrinter() override { ++m_nPrinterSelections; }

    CString m_sAppName = "Z3107K";
    CSession* m_pSession = nullptr;
    CTreeNodePair* m_pTreeNodePair = nullptr;
    CAppOptions m_options;
    std::list<CSignal*> m_copyBuffer;
    CMessageTarget* m_pMainWnd = nullptr;
    CMessageTarget* m_pGraphView = nullptr;
    CMessageTarget* m_pListView = nullptr;
    bool m_bDebugMessages = false;
    bool m_bCouplingMessage = false;
    int m_nMetric = 0;
    CPageRect m_margins{1800, 1440, 1800, 1440};
    CPageSize m_paper{12240, 15840};

    // Page-setup dialog: what it was shown, and its answer (nothing: Cancel).
    std::optional<CPageSetupValues> m_pageSetupShown;
    std::optional<CPageSetupValues> m_pageSetupAnswer;
    int m_nPrinterSelections = 0;
};
