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

#include <memory>
#include <new>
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

bool bIsMarkerType(int nType)
{
    return nType >= CCompositeTraceView::PEAK_MARKER && nType <= CCompositeTraceView::DB_MARKER;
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

void CCompositeTraceView::AddMarker(double x, double y, ANNOTATION_TYPE eType)
{
    m_Markers.push_back(MARKER_INFO{x, y, static_cast<UINT>(m_nAnnotationId++), eType});
}

void CCompositeTraceView::RefreshMarkers()
{
    for (const MARKER_INFO& marker : m_Markers)
    {
        if (!bIsMarkerType(marker.type))
            continue;
        const MarkerLook look = lookOf(marker.type);
        const double dX = SystemToGraphFreqUnit(marker.x);
        const double dY =
            look.bAmplitude ? SystemToGraphAmpUnit(static_cast<float>(marker.y)) : marker.y;
        for (CGraph* graph : {&m_MainGraph, &m_ZoomGraph})
            graph->SetMarker(dX, dY, static_cast<int>(marker.id), look.nKind, look.crColor);
    }
    Refresh();
}

// The ids are not used again, so each marker is taken out of both graphs,
// which would otherwise keep one annotation more for every marker ever
// shown. The graphs are drawn again only when a marker went: the signal
// list clears and draws its markers after every change it follows, markers
// shown or not.
void CCompositeTraceView::ClearAllMarkers()
{
    bool bCleared = false;
    for (const MARKER_INFO& marker : m_Markers)
    {
        if (!bIsMarkerType(marker.type))
            continue;
        for (CGraph* graph : {&m_MainGraph, &m_ZoomGraph})
            graph->RemoveMarker(static_cast<int>(marker.id));
        bCleared = true;
    }
    if (!bCleared)
        return;
    std::erase_if(m_Markers, [](const MARKER_INFO& marker) { return bIsMarkerType(marker.type); });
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
        [this](UINT nId) { return bOnCommand(nId); });
}
