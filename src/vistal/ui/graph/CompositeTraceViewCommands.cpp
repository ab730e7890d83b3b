// CCompositeTraceView: the commands on the graph. Retuning after a zoom, the
// data cursor and the peak search, the marker records, adding the signal
// under the cursor to the list, double click, context menu, re-sweep, rename
// and delete of the trace under the cursor, and the command-update rules.

#include "vistal/ui/graph/CompositeTraceView.h"

#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/RunGate.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "units/NoValueMarks.h"
#include "vistal/ui/common/CommandMenu.h"
#include "vistal/ui/graph/TraceNamePrompt.h"
#include "widgery/ui/WindowRecords.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace
{
// How each marker kind is drawn: symbol kind and colour, and whether its Y
// is an amplitude (converted to the graph's unit).
struct MarkerLook
{
    int nKind;
    COLORREF crColor;
    bool bAmplitude;
};

MarkerLook lookOf(CCompositeTraceView::ANNOTATION_TYPE eType)
{
    switch (eType)
    {
    case CCompositeTraceView::PEAK_MARKER:
        return {14, 0x0000FF, true};
    case CCompositeTraceView::QP_MARKER:
        return {22, 0x00FF00, true};
    case CCompositeTraceView::AVG_MARKER:
        return {16, 0xFF0000, true};
    case CCompositeTraceView::HIGHLIGHT_MARKER:
        return {19, 0xFF00FF, true};
    case CCompositeTraceView::DB_HIGHLIGHT_MARKER:
        return {1019, 0xFF00FF, false};
    case CCompositeTraceView::DB_MARKER:
        return {1023, 0xFF00FF, false};
    }
    return {0, 0, true};
}

CMessageTarget* pMainWindow()
{
    IApplication* app = pGetApp();
    return app ? app->pGetMainWnd() : nullptr;
}

void DebugStep(const char* text)
{
    CString message(text);
    DoExtraDbgMsg(message);
}

// A box of a numbered text with an OK button.
void ShowText(unsigned int nId, const CString& text, QWidget* pParent)
{
    CMessageBoxRequest request;
    request.sText = text;
    request.sCaption = pGetApp() ? pGetApp()->sGetAppName() : CString();
    request.nType = MB_OK;
    request.nId = nId;
    request.pParent = pParent;
    user_messages::Get().nMessageBox(request);
}
} // namespace

// --- Zoom

// The receiver follows the window on view (graph unit in, Hz out); the test
// does nothing while its tuning is off and reports a receiver held by a run.
void CCompositeTraceView::TuneToWindow(double dStart, double dStop)
{
    if (CSession* pSession = pGetSession())
        pSession->TuneReceiver(GraphToSystemFreqUnit(dStart), GraphToSystemFreqUnit(dStop));
}

// --- Data cursor and peak search

void CCompositeTraceView::OnCursorMove()
{
    if (!m_pActiveGraph)
        return;
    m_pActiveGraph->SetInt(GRAPH_PROP_CURSOR_SUBSET,
                           m_pActiveGraph->nGetInt(GRAPH_PROP_CURSOR_SUBSET));
    m_pActiveGraph->SetInt(GRAPH_PROP_CURSOR_POINT,
                           m_pActiveGraph->nGetInt(GRAPH_PROP_CURSOR_POINT));
}

void CCompositeTraceView::GraphFindPeak(FIND_PEAK_TYPE eType)
{
    if (!m_pActiveGraph)
        return;
    CGraph& graph = *m_pActiveGraph;
    const int nSubset = graph.nGetInt(GRAPH_PROP_CURSOR_SUBSET);
    const int nCursor = graph.nGetInt(GRAPH_PROP_CURSOR_POINT);
    std::vector<double> x;
    std::vector<float> y;
    try
    {
        // Cells the graph does not hold keep the no-value marks.
        x.assign(static_cast<size_t>(m_nPoints), NOFREQ);
        y.assign(static_cast<size_t>(m_nPoints), NOVAL);
    }
    catch (const std::bad_alloc&) // no buffers: the cursor stays
    {
        return;
    }
    graph.GetSubsetXData(x.data(), nSubset, m_nPoints);
    graph.GetSubsetYData(y.data(), nSubset, m_nPoints);
    const std::optional<int> found = peak_finder::FindPeakOfType(
        eType, x, y, nCursor, graph.dGetMinX(), graph.dGetMaxX(), peak_finder::EXCURSION);
    if (!found)
        return;
    graph.SetInt(GRAPH_PROP_CURSOR_SUBSET, nSubset);
    graph.SetInt(GRAPH_PROP_CURSOR_POINT, *found);
    graph.Refresh();
}

void CCompositeTraceView::NextDataPointLeft()
{
    if (!m_pActiveGraph)
        return;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(m_pActiveGraph->pGetWindow(), &key);
}

void CCompositeTraceView::NextDataPointRight()
{
    if (!m_pActiveGraph)
        return;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(m_pActiveGraph->pGetWindow(), &key);
}

// --- Markers

UINT CCompositeTraceView::AddMarker(double x, double y, ANNOTATION_TYPE eType)
{
    const auto id = static_cast<UINT>(m_nAnnotationId++);
    m_Markers.emplace_hint(m_Markers.end(), id, MARKER_INFO{x, y, id, eType});
    m_UnwrittenMarkers.push_back(id);
    return id;
}

std::vector<CCompositeTraceView::MARKER_INFO> CCompositeTraceView::GetMarkers() const
{
    std::vector<MARKER_INFO> markers;
    markers.reserve(m_Markers.size());
    for (const auto& [id, marker] : m_Markers)
        markers.push_back(marker);
    return markers;
}

void CCompositeTraceView::WriteMarker(const MARKER_INFO& marker)
{
    const MarkerLook look = lookOf(marker.type);
    const double dX = SystemToGraphFreqUnit(marker.x);
    const double dY =
        look.bAmplitude ? SystemToGraphAmpUnit(static_cast<float>(marker.y)) : marker.y;
    for (CGraph* graph : {&m_MainGraph, &m_ZoomGraph})
        graph->SetMarker(dX, dY, static_cast<int>(marker.id), look.nKind, look.crColor);
}

// A change of a few markers draws the graphs again where they are; many, a
// change of units (which moves every marker) or a first drawing draw the
// whole graphs once.
void CCompositeTraceView::RefreshMarkers()
{
    const std::pair<int, int> units{m_GraphSettings.m_nFreqUnit, m_GraphSettings.m_nAmpUnit};
    const std::vector<UINT> unwritten = std::exchange(m_UnwrittenMarkers, {});
    if (units != m_MarkerUnits || unwritten.size() > CPlotWidget::MAX_ANNOTATION_UPDATES)
    {
        m_MarkerUnits = units;
        if (m_Markers.empty())
            return;
        for (const auto& [id, marker] : m_Markers)
            WriteMarker(marker);
        ++m_nMarkerRefreshes;
        Refresh();
        return;
    }
    if (unwritten.empty())
        return;
    ++m_nMarkerRefreshes;
    std::vector<int> written;
    for (UINT id : unwritten)
        if (const auto it = m_Markers.find(id); it != m_Markers.end())
        {
            WriteMarker(it->second);
            written.push_back(static_cast<int>(id));
        }
    for (CGraph* graph : {&m_MainGraph, &m_ZoomGraph})
        graph->UpdateMarkers(written);
}

void CCompositeTraceView::RemoveMarkers(const std::vector<UINT>& ids)
{
    std::vector<int> gone;
    for (UINT id : ids)
        if (m_Markers.erase(id) != 0)
            gone.push_back(static_cast<int>(id));
    if (gone.empty())
        return;
    std::erase_if(m_UnwrittenMarkers,
                  [&ids](UINT id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); });
    const bool bMany = gone.size() > CPlotWidget::MAX_ANNOTATION_UPDATES;
    for (CGraph* graph : {&m_MainGraph, &m_ZoomGraph})
    {
        if (!bMany)
            graph->UpdateMarkers(gone);
        for (int id : gone)
            graph->RemoveMarker(id);
    }
    if (bMany)
        Refresh();
}

// The ids are not used again, so each marker is taken out of both graphs,
// which would otherwise keep one annotation more for every marker ever
// shown. The graphs are drawn again only when a marker went.
void CCompositeTraceView::ClearAllMarkers()
{
    m_UnwrittenMarkers.clear();
    if (m_Markers.empty())
        return;
    for (const auto& [id, marker] : m_Markers)
        for (CGraph* graph : {&m_MainGraph, &m_ZoomGraph})
            graph->RemoveMarker(static_cast<int>(id));
    m_Markers.clear();
    ++m_nMarkerClears;
    Refresh();
}

// --- The trace under the cursor

CCompositeTrace* CCompositeTraceView::pGetCursorTrace(int* pIndex) const
{
    if (!m_pEventGraph)
        return nullptr;
    const int nSubset = m_pEventGraph->nGetInt(GRAPH_PROP_CURSOR_SUBSET);
    if (nSubset < 0 || nSubset >= static_cast<int>(m_SubsetInfo.size()))
        return nullptr;
    const SUBSET_INFO& record = m_SubsetInfo[static_cast<size_t>(nSubset)];
    if (record.eType != SUBSET_TRACE || !record.pObject)
        return nullptr;
    if (pIndex)
        *pIndex = nSubset;
    return static_cast<CCompositeTrace*>(record.pObject);
}

bool CCompositeTraceView::bCursorOnCompositeTrace() const
{
    return pGetCursorTrace() != nullptr;
}

// The steps pass their texts to the debug messages as they are reached.
void CCompositeTraceView::OnAddSignalToList()
{
    if (!m_pActiveGraph)
        return;
    CGraph& graph = *m_pActiveGraph;
    const int nSubset = graph.nGetInt(GRAPH_PROP_CURSOR_SUBSET);
    const int nPoint = graph.nGetInt(GRAPH_PROP_CURSOR_POINT);
    DebugStep("CCompositeTraceView::OnAddSignalToList: Before obtaining session.");
    CSession* pSession = pGetSession();
    if (!pSession)
        return;
    DebugStep("CCompositeTraceView::OnAddSignalToList: Before obtaining CompositeTrace * from "
              "subsets.");
    if (nSubset < 0 || nSubset >= static_cast<int>(m_SubsetInfo.size()))
        return;
    const SUBSET_INFO& record = m_SubsetInfo[static_cast<size_t>(nSubset)];
    if (record.eType != SUBSET_TRACE || !record.pObject)
        return;
    auto* pTrace = static_cast<CCompositeTrace*>(record.pObject);

    double dX = NOFREQ;
    graph.GetCell(nSubset, nPoint, GRAPH_PROP_XDATA_DOUBLE, &dX);
    const double dFreq = GraphToSystemFreqUnit(dX);
    DebugStep("CCompositeTraceView::OnAddSignalToList: Before calling pGetSiganlAtFreq.");
    // The trace reads its points under the test's data lock.
    std::unique_ptr<CSignal> signal(pTrace->pGetSignalAtFreq(dFreq));
    if (!signal)
    {
        CString sFreq;
        sFreq.Format("%f", dFreq);
        ShowText(IDS_NO_SIGNAL_AT_FREQ, sGetMessageText(IDS_NO_SIGNAL_AT_FREQ, sFreq.c_str()),
                 this);
        return;
    }
    DebugStep("CCompositeTraceView::OnAddSignalToList: Before calling Session insert signal.");
    // The signal list owns the signal from here on; while a run works the
    // test refuses it.
    pSession->Insert(signal.release());
    DebugStep("CCompositeTraceView::OnAddSignalToList: AFter calling session insert signal.");
    graph.pGetWindow()->setFocus();
}

// On a data point the signal there goes to the list; anywhere else the main
// window opens the graph settings.
void CCompositeTraceView::OnGraphDoubleClick(CGraph& graph)
{
    graph.GetHotSpot(&m_HotSpot);
    if (m_HotSpot.nHotSpotType == GRAPH_HOTSPOT_DATA_POINT)
    {
        OnAddSignalToList();
        return;
    }
    if (CMessageTarget* pMain = pMainWindow())
        pMain->SendMessage(WM_COMMAND, ID_GRAPH_SETTINGS, 0);
}

void CCompositeTraceView::OnReSweep()
{
    if (CMessageTarget* pMain = pMainWindow())
        pMain->SendMessage(WM_COMMAND, ID_TEST_SWEEP, 0);
}

bool CCompositeTraceView::bAskTraceName(CString& sName)
{
    return ::bAskTraceName(this, sName);
}

void CCompositeTraceView::OnRenameTrace()
{
    CCompositeTrace* pTrace = pGetCursorTrace();
    CSession* pSession = pGetSession();
    if (!pTrace || !pSession)
        return;
    CString sName = pTrace->sGetName();
    if (!bAskTraceName(sName))
        return;
    if (pSession->pGetCompositeTrace(sName))
    {
        ShowText(IDS_TRACE_NAME_TAKEN, LexLoadString(IDS_TRACE_NAME_TAKEN), this);
        return;
    }
    // The test refuses it while a run is active.
    if (!run_gate::bRenameTrace(*pSession, *pTrace, sName))
        return;
    TraceColorOrNameChanged(pTrace, NAME_CHANGED);
    Refresh();
}

void CCompositeTraceView::DeleteCurrentTrace()
{
    int nIndex = 0;
    CCompositeTrace* pTrace = pGetCursorTrace(&nIndex);
    CSession* pSession = pGetSession();
    if (!pTrace || !pSession)
        return;
    // The test keeps it for undo; while a run is active it refuses, and the
    // trace stays shown.
    if (!pSession->bDelete(pTrace))
        return;
    HideTrace(nIndex);
    RefreshTraces();
}

// --- Command routing and update rules

bool CCompositeTraceView::bOnCommand(UINT nId)
{
    switch (nId)
    {
    case ID_ZOOM_OUT:
        OnZoomOut();
        return true;
    case ID_ADD_SIGNAL_TO_LIST:
        OnAddSignalToList();
        return true;
    case ID_COPY_GRAPH:
        CopyToClipboard();
        return true;
    case ID_PRINT_GRAPH:
        OnGraphPrint();
        return true;
    case ID_RESWEEP:
        OnReSweep();
        return true;
    case ID_RENAME_TRACE:
        OnRenameTrace();
        return true;
    case ID_DELETE_TRACE:
        DeleteCurrentTrace();
        return true;
    default:
        return false;
    }
}

void CCompositeTraceView::AskMainWindow(UINT nMessage, CCmdUI& cmd)
{
    if (CMessageTarget* pMain = pMainWindow())
        pMain->SendMessage(nMessage, 0, reinterpret_cast<LPARAM>(&cmd));
}

bool CCompositeTraceView::bOnUpdateCommand(CCmdUI& cmd)
{
    switch (cmd.nID)
    {
    case ID_ZOOM_OUT:
        cmd.bEnabled = m_bZoomed;
        return true;
    case ID_ADD_SIGNAL_TO_LIST:
    case ID_RENAME_TRACE:
    case ID_DELETE_TRACE:
        if (!bCursorOnCompositeTrace())
            cmd.bEnabled = false;
        else
            AskMainWindow(cmd.nID == ID_ADD_SIGNAL_TO_LIST ? WM_UPDATE_CMDUI_NOT_RUNNING
                                                           : WM_UPDATE_CMDUI_IDLE,
                          cmd);
        return true;
    case ID_COPY_GRAPH:
    case ID_PRINT_GRAPH:
        AskMainWindow(WM_UPDATE_CMDUI_NOT_RUNNING, cmd);
        return true;
    case ID_RESWEEP:
        AskMainWindow(WM_UPDATE_CMDUI_IDLE, cmd);
        return true;
    default:
        return false;
    }
}

// Menu 133's first sub-menu with the states of the update rules; a command
// chosen runs here when it is the view's, otherwise in the main window.
void CCompositeTraceView::TrackContextMenu()
{
    TrackCommandMenu(
        IDR_GRAPH_MENU, this, QCursor::pos(), [this](CCmdUI& cmd) { return bOnUpdateCommand(cmd); },
        [this](UINT nId) { return bOnCommand(nId); },
        [](UINT nId) -> UINT
        {
            switch (nId)
            {
            case ID_COPY_GRAPH:
                return ID_EDIT_COPY;
            case ID_DELETE_TRACE:
                return ID_EDIT_DELETE;
            default:
                return 0;
            }
        });
}
