/*
 * Builds the world each graph settings test runs in and takes it down again. SetUp sets MHz and
 * dBuV as display units and makes a session holding a "Limit Lines" folder, three traces and two
 * limit lines. It installs that session and an 800×600 trace view as the fake application's. It
 * also gives the recording main window a handler that passes the settings of each
 * WM_APPLY_GRAPH_SETTINGS message to the view. TearDown destroys the sheet first, then the view,
 * and clears the application's pointers to the view and session.
 */
#include "vistal_graphsettings/GraphSettingsFixture.h"

#include "vistal/ui/graph/CompositeTraceView.h"

GraphSettingsFixture::GraphSettingsFixture() = default;
GraphSettingsFixture::~GraphSettingsFixture() = default;

void GraphSettingsFixture::SetUp()
{
    m_app.m_options.m_eFreqUnit = FREQ_MHZ;
    m_app.m_options.m_eAmpUnit = AMP_DBUV;
    m_pSession = std::make_unique<CSession>(false);
    auto* limits = new CTestResourceFolder;
    limits->SetName("Limit Lines");
    m_pSession->SetLimitLines(limits);
    m_app.m_pSession = m_pSession.get();
    m_pScan = AddTrace("Scan", 0x0000FF, TRACETYPE_MEASURED);
    m_pAmbient = AddTrace("Ambient", 0x008000, TRACETYPE_MAX);
    m_pDiff = AddTrace("Diff", 0x800080, TRACETYPE_AB);
    m_pClassB = AddLimit("Class B", -6);
    m_pClassA = AddLimit("Class A", -3);

    m_pView = std::make_unique<CCompositeTraceView>();
    m_pView->resize(800, 600);
    m_app.m_pGraphView = m_pView.get();
    // lParam carries a pointer to the CGraphSettings to apply; every message, handled or not,
    // returns 0.
    m_main.SetHandler(
        [this](UINT message, WPARAM, LPARAM lParam) -> LRESULT
        {
            if (message == WM_APPLY_GRAPH_SETTINGS)
                m_pView->SetGraphSettings(*reinterpret_cast<CGraphSettings*>(lParam));
            return 0;
        });
    m_app.m_pMainWnd = &m_main;
}

void GraphSettingsFixture::TearDown()
{
    // The sheet goes first because it was made over the session and may reach the view.
    m_pDlg.reset();
    // The pointer is cleared before the view is destroyed, so the application never holds a freed
    // view.
    m_app.m_pGraphView = nullptr;
    m_pView.reset();
    m_app.m_pSession = nullptr;
}

void GraphSettingsFixture::GraphShows(std::initializer_list<CCompositeTrace*> traces)
{
    for (CCompositeTrace* trace : traces)
        m_pView->ShowTrace(trace);
    // Refreshed once, after all traces are shown.
    m_pView->RefreshTraces();
}

double GraphSettingsFixture::GraphStart() const
{
    return m_pView->GetViewSettings().m_dStartFreq;
}

double GraphSettingsFixture::GraphMaxX() const
{
    return m_pView->GetMaxX();
}

void GraphSettingsFixture::ResetGraph()
{
    // Default-constructed settings stand for the view's starting state.
    CGraphSettings defaults;
    m_pView->SetGraphSettings(defaults);
}

void GraphSettingsFixture::SetGraphColours(unsigned long background, unsigned long grid,
                                           unsigned long text)
{
    m_pView->SetBackgroundColor(background);
    m_pView->SetGridColor(grid);
    m_pView->SetTextColor(text);
}
