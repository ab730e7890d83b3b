#pragma once
// The graph settings sheet's tests: a test (installed as the application's)
// with the traces "Scan" (measured), "Ambient" (max hold) and "Diff" (A-B),
// and the limit lines "Class B" (own margin -6 dB) and "Class A" (own margin
// -3 dB); the trace graph view as the application's graph view; a main
// window that records what it gets and gives graph settings to the view as
// the program's does; a fresh profile folder. Display units MHz and dBuV.
// The sheet a test opens goes before the view and the test.
//
// The graph view is reached through the fixture's helpers only, so that test
// files may include the colour picker (whose colour type the graph kit
// declares differently).

#include "devices/TestResourceFolder.h"
#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "processes/plottel/GraphSettingsProcess.h"
#include "support/LimitLine.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/RecordingTarget.h"
#include "units/Units.h"
#include "vistal/ui/settings/GraphSettingsDlg.h"

#include <gtest/gtest.h>

#include <memory>

class CCompositeTraceView;
class CCompositeTrace;

class GraphSettingsFixture : public ::testing::Test
{
protected:
    GraphSettingsFixture();
    ~GraphSettingsFixture() override;

    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }

    void SetUp() override;
    void TearDown() override;

    // The graph view: shows these traces; its start frequency and right
    // end of the frequency axis (graph units); back to default settings;
    // its background, grid and text colours.
    void GraphShows(std::initializer_list<CCompositeTrace*> traces);
    double GraphStart() const;
    double GraphMaxX() const;
    void ResetGraph();
    void SetGraphColours(unsigned long background, unsigned long grid, unsigned long text);

    CCompositeTrace* AddTrace(const char* name, unsigned long colour, TRACETYPE type)
    {
        return m_pSession->Insert(new CCompositeTrace(name, colour, type, 0.0, 0.0));
    }

    CLimitLine* AddLimit(const char* name, int margin)
    {
        auto* line = new CLimitLine(name, name, INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_MHZ,
                                    AMP_DBUV, 0);
        line->SetMargin(margin);
        line->Insert(CSegment(30.0, 40.0f, 1000.0, 40.0f));
        return m_pSession->Insert(line);
    }

    // The sheet from the graph, made as showing it makes it (first page).
    CGraphSettingsDlg& OpenFromGraph(unsigned int nFirstPage = 0)
    {
        m_pDlg = std::make_unique<CGraphSettingsDlg>(m_pSession.get(), m_process, nullptr, "",
                                                     nFirstPage);
        m_pDlg->Create();
        return *m_pDlg;
    }

    // The sheet of a process view, made and then given the process.
    CGraphSettingsDlg& OpenEmbedded(CGraphSettingsProcess& process)
    {
        m_pDlg = std::make_unique<CGraphSettingsDlg>(CGraphSettingsDlg::IDS_CAPTION, nullptr, 0);
        m_pDlg->Create();
        m_pDlg->DisplayObject(&process, m_pSession.get());
        return *m_pDlg;
    }

    template <class T = QWidget> T* Control(int id)
    {
        T* control = ui_test::pFindControl<T>(m_pDlg.get(), id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    size_t nApplied() const { return m_main.nCount(WM_APPLY_GRAPH_SETTINGS); }

    ConfigHome m_home;
    CFakeApplication m_app;
    CRecordingTarget m_main;
    std::unique_ptr<CSession> m_pSession;
    CCompositeTrace* m_pScan = nullptr;
    CCompositeTrace* m_pAmbient = nullptr;
    CCompositeTrace* m_pDiff = nullptr;
    CLimitLine* m_pClassB = nullptr;
    CLimitLine* m_pClassA = nullptr;
    std::unique_ptr<CCompositeTraceView> m_pView;
    CGraphSettingsProcess m_process;
    std::unique_ptr<CGraphSettingsDlg> m_pDlg;
};
