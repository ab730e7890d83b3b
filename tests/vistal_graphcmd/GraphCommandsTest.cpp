// The trace graph view's commands on a sweep of the simulated receiver:
// zoom and retune, peak search and cursor, markers, the trace under the
// cursor, the command-update rules and the graph's rich text.

#include "GraphCommandsFixture.h"

#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "richtext/RichText.h"
#include "support/GraphSettings.h"
#include "support/ReceiverState.h"
#include "support/Trace.h"
#include "testsupport/HeadlessLoop.h"
#include "testsupport/TempFolder.h"
#include "units/NoValueMarks.h"
#include "units/Units.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <optional>
#include <string>

namespace
{
// The signals of the test's list (copies the caller frees).
size_t SignalCount(CSession& test, double* pLastFreq = nullptr)
{
    std::vector<CSignal*> signals;
    test.pGetSignalList()->GetSignalListCopy(signals);
    if (pLastFreq && !signals.empty())
        *pLastFreq = signals.back()->dGetFreq();
    const size_t n = signals.size();
    for (CSignal* signal : signals)
        delete signal;
    return n;
}

// A trace of the test with a linear segment of amplitudes (dBm) over
// start..stop (Hz), without corrections.
CCompositeTrace* AddTrace(CSession& test, const char* name, double start, double stop,
                          const std::vector<float>& amps)
{
    CReceiverState state;
    state.SetStartFreq(start);
    state.SetStopFreq(stop);
    state.SetSweepStyle(INTERPOLATION_LINEAR);
    state.SetDetector(DETECTOR_PEAK);
    const std::vector<float> none(amps.size(), NOVAL);
    const CTrace correction(static_cast<unsigned>(none.size()), none.data(), 0, 1,
                            INTERPOLATION_LINEAR);
    auto* trace = new CCompositeTrace(name, 0x008000, TRACETYPE_MEASURED, 0.0, 0.0);
    trace->Insert(static_cast<unsigned>(amps.size()), amps.data(), correction, correction, state);
    return test.Insert(trace);
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}
} // namespace

class GraphCommandsTest : public GraphCommandsFixture
{
protected:
    int ScanSubset() const
    {
        int nIndex = -1;
        m_pView->LocateSubsetInfo(m_pScan, CCompositeTraceView::SUBSET_TRACE, &nIndex);
        return nIndex;
    }
    double CursorX(CGraph& graph) const
    {
        double x = NOFREQ;
        graph.GetCell(graph.nGetInt(GRAPH_PROP_CURSOR_SUBSET),
                      graph.nGetInt(GRAPH_PROP_CURSOR_POINT), GRAPH_PROP_XDATA_DOUBLE, &x);
        return x;
    }
    std::pair<double, double> ZoomLines() const
    {
        const auto& lines = Model(m_pView->GetMainGraph()).GetVerticalLines();
        return {lines.at(1).dX, lines.at(2).dX};
    }
};

// A box beyond the range is cut to it; one drawn on the zoom graph moves the
// main graph's lines, one on the main graph not; zoom out puts them off the
// axis. With tuning on the receiver follows the window in Hz.
TEST_F(GraphCommandsTest, ZoomBoxesLinesAndRetune)
{
    SetTuning(true);
    CGraph& main = m_pView->GetMainGraph();
    CGraph& zoom = m_pView->GetZoomGraph();
    struct Case
    {
        const char* what;
        bool onZoom;
        double boxStart, boxStop; // MHz
        double start, stop;       // the zoom graph's window afterwards
        std::pair<double, double> lines;
        const char* tuned;
    };
    const Case cases[] = {
        {"main graph, beyond the range",
         false,
         10,
         2000,
         30,
         1000,
         {-10000, -10000},
         "Tune 30000000 1000000000"},
        {"main graph", false, 100, 200, 100, 200, {-10000, -10000}, "Tune 100000000 200000000"},
        {"zoom graph", true, 120, 150, 120, 150, {120, 150}, "Tune 120000000 150000000"},
        {"zoom graph, beyond its range",
         true,
         100,
         400,
         120,
         150,
         {120, 150},
         "Tune 120000000 150000000"},
    };
    TuneCalls();
    for (const Case& c : cases)
    {
        CGraph& graph = c.onZoom ? zoom : main;
        graph.pGetWindow()->Model().SetDouble(GRAPH_PROP_ZOOM_MIN_X, c.boxStart);
        graph.pGetWindow()->Model().SetDouble(GRAPH_PROP_ZOOM_MAX_X, c.boxStop);
        Notify(graph, GRAPH_NOTIFY_ZOOMING_IN);
        EXPECT_TRUE(m_pView->bInZoom()) << c.what;
        EXPECT_DOUBLE_EQ(zoom.dGetMinX(), c.start) << c.what;
        EXPECT_DOUBLE_EQ(zoom.dGetMaxX(), c.stop) << c.what;
        EXPECT_EQ(ZoomLines(), c.lines) << c.what;
        EXPECT_EQ(TuneCalls(), std::vector<std::string>{c.tuned}) << c.what;
    }
    EXPECT_TRUE(ui_test::SavePng(*m_pView, "graph_zoomed"));

    const size_t localBefore = m_main.nCount(WM_RECEIVER_LOCAL);
    ASSERT_TRUE(m_pView->bOnCommand(CCompositeTraceView::ID_ZOOM_OUT));
    EXPECT_FALSE(m_pView->bInZoom());
    EXPECT_EQ(ZoomLines(), (std::pair<double, double>{-10000, -10000}));
    EXPECT_EQ(TuneCalls(), std::vector<std::string>{"Tune 30000000 1000000000"});
    EXPECT_EQ(m_main.nCount(WM_RECEIVER_LOCAL), localBefore + 1);

    // Tuning off: the receiver is left alone.
    SetTuning(false);
    m_pView->GraphZoomingIn(100, 200);
    EXPECT_TRUE(TuneCalls().empty());
    EXPECT_TRUE(NewIds().empty());
}

// A receiver a run holds is reported (11008) and not touched; the claim of
// each retune is given back.
TEST_F(GraphCommandsTest, RetuneLeavesAReceiverHeldByARun)
{
    SetTuning(true);
    CObject run;
    CHeadlessLoop holder;
    ASSERT_EQ(holder.Invoke([&] { return m_pReceiver->pSetControllingObject(&run, true, 0); }),
              &run);
    TuneCalls();
    m_pView->GraphZoomingIn(100, 200);
    EXPECT_TRUE(TuneCalls().empty());
    EXPECT_EQ(NewIds(), std::vector<unsigned int>{11008});
    holder.Invoke([&] { return m_pReceiver->pSetControllingObject(&run, false, 0); });

    m_pView->OnZoomOut();
    EXPECT_EQ(TuneCalls().size(), 1u);
    // Free again: another party takes it at once.
    EXPECT_EQ(holder.Invoke([&] { return m_pReceiver->pSetControllingObject(&run, true, 0); }),
              &run);
    holder.Invoke([&] { return m_pReceiver->pSetControllingObject(&run, false, 0); });
}

// Peak searches over the swept trace find the two emitters; the arrow
// commands move the cursor one point.
TEST_F(GraphCommandsTest, PeakSearchAndCursorOnTheSweep)
{
    CGraph& main = m_pView->GetMainGraph();
    PutCursor(ScanSubset(), 0);
    struct Case
    {
        FIND_PEAK_TYPE type;
        double nearMHz;
    };
    const Case cases[] = {
        {FIND_HIGHEST_PEAK, 48},     {FIND_NEXT_PEAK_RIGHT, 144}, {FIND_NEXT_PEAK_HIGHER, 48},
        {FIND_NEXT_PEAK_HIGHER, 48}, // from the highest peak the cursor stays
        {FIND_LOWEST_PEAK, 144},     {FIND_NEXT_PEAK_LEFT, 48},
    };
    for (const Case& c : cases)
    {
        m_pView->GraphFindPeak(c.type);
        EXPECT_NEAR(CursorX(main), c.nearMHz, 1.0) << c.type;
        EXPECT_EQ(main.nGetInt(GRAPH_PROP_CURSOR_SUBSET), ScanSubset());
    }

    const int point = main.nGetInt(GRAPH_PROP_CURSOR_POINT);
    m_pView->NextDataPointRight();
    EXPECT_EQ(main.nGetInt(GRAPH_PROP_CURSOR_POINT), point + 1);
    m_pView->NextDataPointLeft();
    m_pView->NextDataPointLeft();
    EXPECT_EQ(main.nGetInt(GRAPH_PROP_CURSOR_POINT), point - 1);
}

// Each kind is drawn with its symbol and colour on both graphs (the dB kinds
// against the right axis, unconverted); clearing removes all six; an id is
// never given twice.
TEST_F(GraphCommandsTest, MarkersDrawnClearedAndIdsNotReused)
{
    m_pView->GraphZoomingIn(40, 200);
    m_pView->ShowPeakMarker(48e6, -62);
    m_pView->ShowQPMarker(48e6, -63);
    m_pView->ShowAvgMarker(48e6, -64);
    m_pView->ShowHighlightMarker(144e6, -75);
    m_pView->ShowdBHighlightMarker(144e6, 3);
    m_pView->ShowdBMarker(48e6, -4);
    m_pView->RefreshMarkers();

    struct Look
    {
        int kind;
        COLORREF colour;
        double x, y;
    };
    const float dBuV = 106.99f;
    const Look looks[] = {
        {14, 0x0000FF, 48, -62 + dBuV}, {22, 0x00FF00, 48, -63 + dBuV},
        {16, 0xFF0000, 48, -64 + dBuV}, {19, 0xFF00FF, 144, -75 + dBuV},
        {1019, 0xFF00FF, 144, 3},       {1023, 0xFF00FF, 48, -4},
    };
    const std::vector<CCompositeTraceView::MARKER_INFO> markers = m_pView->GetMarkers();
    ASSERT_EQ(markers.size(), 6u);
    UINT lastId = 0;
    for (size_t i = 0; i < markers.size(); ++i)
    {
        EXPECT_GT(markers[i].id, lastId);
        lastId = markers[i].id;
        for (CGraph* graph : {&m_pView->GetMainGraph(), &m_pView->GetZoomGraph()})
        {
            const PLOTANNOTATION* a = Model(*graph).pFindAnnotation(int(markers[i].id));
            ASSERT_NE(a, nullptr) << i;
            EXPECT_EQ(a->nType, looks[i].kind) << i;
            EXPECT_EQ(a->crColor, looks[i].colour) << i;
            EXPECT_DOUBLE_EQ(a->dX, looks[i].x) << i;
            EXPECT_NEAR(a->dY, looks[i].y, 0.01) << i;
            EXPECT_TRUE(a->sText.empty()) << i;
        }
    }
    EXPECT_TRUE(ui_test::SavePng(*m_pView, "graph_markers"));

    // Cleared markers leave nothing on the graphs (a graph that kept an empty
    // annotation for each would grow at every redraw of the list's markers).
    m_pView->ClearAllMarkers();
    EXPECT_TRUE(m_pView->GetMarkers().empty());
    for (size_t i = 0; i < markers.size(); ++i)
        for (CGraph* graph : {&m_pView->GetMainGraph(), &m_pView->GetZoomGraph()})
            EXPECT_EQ(Model(*graph).pFindAnnotation(int(markers[i].id)), nullptr) << i;
    m_pView->ShowPeakMarker(48e6, -62);
    EXPECT_GT(m_pView->GetMarkers().back().id, lastId);
}

// Markers removed by id leave the others on both graphs; the graph's settings
// in another amplitude unit write the markers there again.
TEST_F(GraphCommandsTest, MarkersGoByIdAndFollowTheGraphsUnit)
{
    const UINT gone = m_pView->ShowPeakMarker(48e6, -62);
    const UINT kept = m_pView->ShowQPMarker(144e6, -63);
    m_pView->RefreshMarkers();
    m_pView->RemoveMarkers({gone});
    ASSERT_EQ(m_pView->GetMarkers().size(), 1u);
    const auto y = [this](CGraph& graph, UINT id)
    {
        const PLOTANNOTATION* a = Model(graph).pFindAnnotation(static_cast<int>(id));
        return a ? std::optional<double>(a->dY) : std::nullopt;
    };
    for (CGraph* graph : {&m_pView->GetMainGraph(), &m_pView->GetZoomGraph()})
    {
        EXPECT_FALSE(y(*graph, gone).has_value());
        ASSERT_TRUE(y(*graph, kept).has_value());
        EXPECT_NEAR(*y(*graph, kept), -63 + 106.99, 0.01);
    }
    CGraphSettings settings;
    m_pView->GetGraphSettings(settings);
    settings.m_nAmpUnit = AMP_DBM;
    m_pView->SetGraphSettings(settings);
    for (CGraph* graph : {&m_pView->GetMainGraph(), &m_pView->GetZoomGraph()})
        EXPECT_NEAR(y(*graph, kept).value_or(0.0), -63, 0.01);
}

// The signal at the cursor joins the list, the steps passing their texts to
// the debug messages; a point the trace no longer holds is reported.
TEST_F(GraphCommandsTest, AddSignalAtTheCursor)
{
    m_app.m_bDebugMessages = true;
    PutCursor(ScanSubset(), 200);
    const double cursorMHz = CursorX(m_pView->GetMainGraph());
    ASSERT_TRUE(m_pView->bOnCommand(CCompositeTraceView::ID_ADD_SIGNAL_TO_LIST));
    double freq = 0;
    EXPECT_EQ(SignalCount(*m_pSession, &freq), 1u);
    EXPECT_NEAR(freq, cursorMHz * 1e6, 1.0);
    const std::string prefix = "CCompositeTraceView::OnAddSignalToList: ";
    std::vector<std::string> steps;
    // The signal list passes texts of its own in between.
    for (const CString& text : NewTexts())
        if (text.str().rfind(prefix, 0) == 0)
            steps.push_back(text.str().substr(prefix.size()));
    EXPECT_EQ(steps, (std::vector<std::string>{"Before obtaining session.",
                                               "Before obtaining CompositeTrace * from subsets.",
                                               "Before calling pGetSiganlAtFreq.",
                                               "Before calling Session insert signal.",
                                               "AFter calling session insert signal."}));

    // A trace drawn with a point at 30 MHz that has lost its points since.
    m_app.m_bDebugMessages = false;
    CCompositeTrace* edge = AddTrace(*m_pSession, "Edge", 30e6, 31e6, {-50, -50});
    m_pView->ShowTrace(edge);
    m_pView->RefreshTraces();
    int nEdge = 0;
    ASSERT_TRUE(m_pView->LocateSubsetInfo(edge, CCompositeTraceView::SUBSET_TRACE, &nEdge));
    edge->DeleteTracePoints(0, 1e9);
    PutCursor(nEdge, 0);
    const size_t before = NewTexts().size();
    m_pView->OnAddSignalToList();
    ASSERT_EQ(NewTexts().size(), before + 1);
    EXPECT_EQ(NewTexts().back(), CString("Unable to locate frequency 30000000.000000 in trace!"));
    EXPECT_EQ(NewIds().back(), 4923u);
    EXPECT_EQ(SignalCount(*m_pSession), 1u);
}

// The name dialog holds the trace's name; a name the test holds (its own
// included) is refused; a new name is written on both graphs.
TEST_F(GraphCommandsTest, RenameAndDeleteTheTraceUnderTheCursor)
{
    AddTrace(*m_pSession, "Other", 400e6, 500e6, {-60, -60});
    m_pView->GraphZoomingIn(40, 200);
    PutCursor(ScanSubset(), 10);
    struct Case
    {
        std::optional<CString> answer;
        std::vector<unsigned int> ids;
        const char* name;
    };
    const Case cases[] = {
        {std::nullopt, {}, "Scan"},
        {CString("Scan"), {4804}, "Scan"},
        {CString("Other"), {4804}, "Scan"},
        {CString("Renamed"), {}, "Renamed"},
    };
    for (const Case& c : cases)
    {
        const size_t before = NewIds().size();
        m_pView->m_answer = c.answer;
        ASSERT_TRUE(m_pView->bOnCommand(CCompositeTraceView::ID_RENAME_TRACE));
        const std::vector<unsigned int> ids = NewIds();
        EXPECT_EQ(std::vector<unsigned int>(ids.begin() + long(before), ids.end()), c.ids);
        EXPECT_EQ(m_pScan->sGetName(), CString(c.name));
    }
    EXPECT_EQ(m_pView->m_sAsked, CString("Scan"));
    EXPECT_EQ(NewTexts().back(), CString("There is already a trace with the same name"));
    const int label = m_pView->GetSubsetInfo()[size_t(ScanSubset())].nLabelId;
    for (CGraph* graph : {&m_pView->GetMainGraph(), &m_pView->GetZoomGraph()})
        EXPECT_EQ(Model(*graph).pFindAnnotation(label)->sText, "Renamed");

    ASSERT_TRUE(m_pView->bOnCommand(CCompositeTraceView::ID_DELETE_TRACE));
    EXPECT_EQ(m_pSession->pGetCompositeTrace("Renamed"), nullptr);
    EXPECT_EQ(ScanSubset(), -1);
    m_pSession->pGetUndoMgr()->Undo();
    EXPECT_EQ(m_pSession->pGetCompositeTrace("Renamed"), m_pScan);
}

// Off a composite trace the trace commands are disabled without asking the
// main window; otherwise each asks by its rule (35104 idle, 35105 not
// running) and takes the answer.
TEST_F(GraphCommandsTest, CommandUpdateRules)
{
    using V = CCompositeTraceView;
    enum Cursor
    {
        UNKNOWN,
        ON_TRACE,
        ON_PLACEHOLDER
    };
    struct Case
    {
        UINT command;
        Cursor cursor;
        UINT asked; // 0: decided by the view
        bool enabled;
    };
    const Case cases[] = {
        {V::ID_ADD_SIGNAL_TO_LIST, ON_TRACE, WM_UPDATE_CMDUI_NOT_RUNNING, false},
        {V::ID_RENAME_TRACE, ON_TRACE, WM_UPDATE_CMDUI_IDLE, false},
        {V::ID_DELETE_TRACE, ON_TRACE, WM_UPDATE_CMDUI_IDLE, false},
        {V::ID_ADD_SIGNAL_TO_LIST, ON_PLACEHOLDER, 0, false},
        {V::ID_RENAME_TRACE, ON_PLACEHOLDER, 0, false},
        {V::ID_DELETE_TRACE, ON_PLACEHOLDER, 0, false},
        {V::ID_DELETE_TRACE, UNKNOWN, 0, false},
        {V::ID_COPY_GRAPH, UNKNOWN, WM_UPDATE_CMDUI_NOT_RUNNING, false},
        {V::ID_PRINT_GRAPH, UNKNOWN, WM_UPDATE_CMDUI_NOT_RUNNING, false},
        {V::ID_RESWEEP, UNKNOWN, WM_UPDATE_CMDUI_IDLE, false},
        {V::ID_ZOOM_OUT, UNKNOWN, 0, false},
    };
    const int placeholder = 1 - ScanSubset();
    for (bool answer : {false, true})
        for (const Case& c : cases)
        {
            // A fresh view has heard nothing from its graphs.
            std::unique_ptr<ScriptedTraceView> fresh;
            CCompositeTraceView* view = m_pView.get();
            if (c.cursor == UNKNOWN)
            {
                fresh = std::make_unique<ScriptedTraceView>();
                fresh->ShowTrace(m_pScan);
                fresh->RefreshTraces();
                view = fresh.get();
            }
            else
                PutCursor(c.cursor == ON_TRACE ? ScanSubset() : placeholder, 0);
            m_bAnswer = answer;
            m_nAsked = 0;
            CCmdUI cmd;
            cmd.nID = c.command;
            cmd.bEnabled = !answer;
            EXPECT_TRUE(view->bOnUpdateCommand(cmd));
            EXPECT_EQ(m_nAsked, c.asked) << c.command << " " << c.cursor;
            EXPECT_EQ(cmd.bEnabled, c.asked ? answer : c.enabled) << c.command << " " << c.cursor;
        }

    CCmdUI zoomOut;
    zoomOut.nID = V::ID_ZOOM_OUT;
    m_pView->GraphZoomingIn(100, 200);
    m_pView->bOnUpdateCommand(zoomOut);
    EXPECT_TRUE(zoomOut.bEnabled);
    CCmdUI other;
    other.nID = 32831;
    EXPECT_FALSE(m_pView->bOnUpdateCommand(other));
    EXPECT_FALSE(m_pView->bOnCommand(32831));
}

// Before a graph has reported anything the commands on it do nothing.
TEST_F(GraphCommandsTest, CommandsDoNothingBeforeTheirGraphIsKnown)
{
    m_pView->m_answer = CString("Renamed");
    const int point = m_pView->GetMainGraph().nGetInt(GRAPH_PROP_CURSOR_POINT);
    m_pView->OnAddSignalToList();
    m_pView->OnRenameTrace();
    m_pView->DeleteCurrentTrace();
    m_pView->GraphFindPeak(FIND_HIGHEST_PEAK);
    m_pView->NextDataPointRight();
    EXPECT_EQ(SignalCount(*m_pSession), 0u);
    EXPECT_EQ(m_pScan->sGetName(), CString("Scan"));
    EXPECT_EQ(m_pSession->pGetCompositeTrace("Scan"), m_pScan);
    EXPECT_EQ(m_pView->GetMainGraph().nGetInt(GRAPH_PROP_CURSOR_POINT), point);
    EXPECT_TRUE(NewTexts().empty());
}

// A file holds one picture; a zoomed capture is picture, two breaks,
// picture, one break; printing gives a PDF and without a printer nothing;
// only Copy touches the clipboard, with rich text and an image.
TEST_F(GraphCommandsTest, RichTextOutputs)
{
    TempFolder folder;
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's text"));

    const std::string file = (folder.Path() / "graph.rtf").string();
    ASSERT_TRUE(m_pView->CopyToFile(CString(file.c_str())));
    const std::string rtf = folder.ReadFile("graph.rtf");
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_EQ(Count(rtf, "\\pict"), 1u);

    m_pView->GraphZoomingIn(40, 200);
    CRichText capture;
    ASSERT_TRUE(capture.SetTextRTF(m_pView->CaptureView()));
    std::vector<std::string> paragraphs;
    for (const CRichParagraph& p : capture.GetParagraphs())
        paragraphs.push_back(p.runs.size() == 1 && p.runs[0].bIsPicture() ? "picture"
                             : p.runs.empty()                             ? ""
                                                                          : "text");
    EXPECT_EQ(paragraphs, (std::vector<std::string>{"picture", "", "picture", ""}));

    m_pView->m_sPdf = QString::fromStdString((folder.Path() / "graph.pdf").string());
    m_pView->m_bHasPrinter = false;
    ASSERT_TRUE(m_pView->bOnCommand(CCompositeTraceView::ID_PRINT_GRAPH));
    EXPECT_FALSE(QFile::exists(m_pView->m_sPdf));
    // No printer and no file either: "Nothing was printed: ..."
    EXPECT_EQ(NewIds(), std::vector<unsigned int>{11067});
    m_pView->m_bHasPrinter = true;
    m_pView->OnGraphPrint();
    EXPECT_EQ(folder.ReadFile("graph.pdf").rfind("%PDF", 0), 0u);

    const std::string missing = (folder.Path() / "no folder" / "graph.rtf").string();
    EXPECT_FALSE(m_pView->CopyToFile(CString(missing.c_str())));
    EXPECT_EQ(NewIds(),
              (std::vector<unsigned int>{11067, CCompositeTraceView::IDS_FILE_NOT_SAVED}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's text"));

    ASSERT_TRUE(m_pView->bOnCommand(CCompositeTraceView::ID_COPY_GRAPH));
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->data(QStringLiteral("text/rtf")).startsWith("{\\rtf1"));
    EXPECT_EQ(Count(copied->data(QStringLiteral("text/rtf")).toStdString(), "\\pict"), 2u);
    EXPECT_TRUE(copied->hasImage());
}
