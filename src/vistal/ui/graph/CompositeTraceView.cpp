#include "vistal/ui/graph/CompositeTraceView.h"

#include "ordovan/CompositeTrace.h"
#include "ordovan/RunGate.h"
#include "ordovan/Session.h"
#include "support/LimitLine.h"
#include "toolwell/AppAccess.h"
#include "toolwell/UserMessages.h"
#include "toolwell/ui/EMCToolTip.h"
#include "units/NoValueMarks.h"
#include "units/Units.h"
#include "widgery/ui/WindowStyles.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <random>

IMPLEMENT_DYNCREATE(CCompositeTraceView, CObject)

namespace
{
CCompositeTrace& traceOf(const CCompositeTraceView::SUBSET_INFO& record)
{
    return *static_cast<CCompositeTrace*>(record.pObject);
}

CLimitLine& lineOf(const CCompositeTraceView::SUBSET_INFO& record)
{
    return *static_cast<CLimitLine*>(record.pObject);
}

// A graph's place inside its area: inset for its frame, never negative.
QRect inset(const QRect& area, bool bFramed)
{
    if (!bFramed)
        return area;
    const int d = CCompositeTraceView::FRAME_INSET;
    return QRect(area.left() + d, area.top() + d, std::max(0, area.width() - 2 * d),
                 std::max(0, area.height() - 2 * d));
}
} // namespace

CCompositeTraceView::CCompositeTraceView(QWidget* pParent) : QWidget(pParent)
{
    // The placeholder: the graph always has a subset.
    m_SubsetInfo.push_back(SUBSET_INFO{});
    m_nSubsets = 1;
    CreateGraphs();
    SetDefaultGraphSettings();
    m_MainGraph.Refresh();
}

CCompositeTraceView::~CCompositeTraceView()
{
    delete m_pDragTip.data();
}

void CCompositeTraceView::CreateGraphs()
{
    for (auto [graph, nId] :
         {std::pair{&m_MainGraph, IDC_MAIN_GRAPH}, {&m_ZoomGraph, IDC_ZOOM_GRAPH}})
    {
        graph->bCreate(" ", WS_CHILD | WS_VISIBLE, QRect(), this, nId);
        CPlotWidget* pWindow = graph->pGetWindow();
        // Labels are placed clear of each other in the copies and prints too.
        pWindow->SetPrintSize(QSize(COPY_WIDTH, COPY_HEIGHT));
        connect(pWindow, &CPlotWidget::Notify, this,
                [this, pWindow](int nCode) { OnCommand(nCode, pWindow); });
        graph->SetManualRange(30.0, 1000.0, 0.0, 100.0);
    }
    SetSubsets(0);
    SetPoints(POINTS);
    SetXAxisLabel("");
    SetYAxisLabel("");
    SetNullDataValueX(NOFREQ);
    SetNullDataValueY(NOVAL);
    for (CGraph* graph : {&m_MainGraph, &m_ZoomGraph})
    {
        graph->SetVerticalLineKind(1, 0);
        graph->SetVerticalLineKind(2, 0);
    }
}

void CCompositeTraceView::SetDefaultGraphSettings()
{
    CGraphSettings settings(m_GraphSettings);
    GraphSettingsSynUnits(&settings);
    SetGraphSettings(settings);
}

// --- Layout and frame

CCompositeTraceView::Placement CCompositeTraceView::Layout() const
{
    const int w = width();
    const int h = height();
    QRect mainArea(0, 0, w, h);
    QRect zoomArea(0, h, w, 0);
    if (m_bZoomed)
    {
        mainArea = QRect(0, 0, w, h / 3);
        zoomArea = QRect(0, h / 3, w, h - h / 3);
    }
    Placement placement;
    placement.bFrameMain =
        m_bZoomed && (m_pActiveGraph == &m_MainGraph || m_pActiveGraph == nullptr);
    placement.bFrameZoom = m_pActiveGraph == &m_ZoomGraph;
    placement.main = inset(mainArea, placement.bFrameMain);
    placement.zoom = inset(zoomArea, placement.bFrameZoom);
    return placement;
}

void CCompositeTraceView::ApplyLayout()
{
    if (!m_MainGraph.pGetWindow() || !m_ZoomGraph.pGetWindow())
        return;
    const Placement placement = Layout();
    m_MainGraph.pGetWindow()->setGeometry(placement.main);
    m_ZoomGraph.pGetWindow()->setGeometry(placement.zoom);
    FollowGraphSize(m_MainGraph);
    if (m_bZoomed)
        FollowGraphSize(m_ZoomGraph);
    update();
}

void CCompositeTraceView::resizeEvent(QResizeEvent*)
{
    ApplyLayout();
}

// The frame: the framed graph's area in grey, the graph drawn over all of it
// but its FRAME_INSET border.
void CCompositeTraceView::paintEvent(QPaintEvent*)
{
    const Placement placement = Layout();
    const QColor grey(FRAME_COLOR & 0xFF, (FRAME_COLOR >> 8) & 0xFF, (FRAME_COLOR >> 16) & 0xFF);
    const int d = FRAME_INSET;
    QPainter painter(this);
    if (placement.bFrameMain)
        painter.fillRect(placement.main.adjusted(-d, -d, d, d), grey);
    if (placement.bFrameZoom && placement.zoom.height() > 0)
        painter.fillRect(placement.zoom.adjusted(-d, -d, d, d), grey);
}

// --- Records

void CCompositeTraceView::ShowTrace(CCompositeTrace* pTrace)
{
    if (!pTrace)
        return;
    // Shown again while shown: its points changed (a sweep into it).
    if (LocateSubsetInfo(pTrace, SUBSET_TRACE, nullptr))
    {
        m_bDataChanged = true;
        return;
    }
    m_SubsetInfo.push_back(SUBSET_INFO{pTrace, SUBSET_TRACE, false, NO_LABEL, true});
}

void CCompositeTraceView::ShowTrace(CLimitLine* pLine)
{
    if (!pLine)
        return;
    if (!LocateSubsetInfo(pLine, SUBSET_LIMIT, nullptr))
        m_SubsetInfo.push_back(SUBSET_INFO{pLine, SUBSET_LIMIT, false, NO_LABEL, true});
    else
        m_bDataChanged = true;
    const CString sName = pLine->sGetName();
    m_GraphSettings.SetMargin(sName, pLine->nGetMargin());
    if (m_GraphSettings.nGetMargin(sName) != 0 && !LocateSubsetInfo(pLine, SUBSET_MARGIN, nullptr))
        m_SubsetInfo.push_back(SUBSET_INFO{pLine, SUBSET_MARGIN, true, NO_LABEL, true});
}

void CCompositeTraceView::HideTrace(CObject* pObject)
{
    int nIndex = 0;
    if (dynamic_cast<CCompositeTrace*>(pObject))
    {
        if (LocateSubsetInfo(pObject, SUBSET_TRACE, &nIndex))
            m_SubsetInfo[nIndex].bVisible = false;
        return;
    }
    for (SUBSET_TYPE eType : {SUBSET_LIMIT, SUBSET_MARGIN})
        if (LocateSubsetInfo(pObject, eType, &nIndex))
            m_SubsetInfo[nIndex].bVisible = false;
}

void CCompositeTraceView::HideTrace(int nIndex)
{
    // The placeholder stays: the graph always keeps one subset.
    if (nIndex >= 0 && nIndex < static_cast<int>(m_SubsetInfo.size()) &&
        m_SubsetInfo[nIndex].eType != SUBSET_PLACEHOLDER)
        m_SubsetInfo[nIndex].bVisible = false;
}

void CCompositeTraceView::HideCurrentTrace()
{
    if (!m_pEventGraph)
        return;
    HideTrace(m_pEventGraph->nGetInt(GRAPH_PROP_CURSOR_SUBSET));
    RefreshTraces();
}

void CCompositeTraceView::HideAllSubsets()
{
    for (SUBSET_INFO& record : m_SubsetInfo)
        if (record.eType != SUBSET_PLACEHOLDER)
            record.bVisible = false;
}

void CCompositeTraceView::HideAllTraces()
{
    for (SUBSET_INFO& record : m_SubsetInfo)
        if (record.eType == SUBSET_TRACE)
            record.bVisible = false;
}

bool CCompositeTraceView::LocateSubsetInfo(const CObject* pObject, SUBSET_TYPE eType,
                                           int* pIndex) const
{
    for (size_t i = 0; i < m_SubsetInfo.size(); ++i)
    {
        const SUBSET_INFO& record = m_SubsetInfo[i];
        if (record.bVisible && record.pObject == pObject && record.eType == eType)
        {
            if (pIndex)
                *pIndex = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool CCompositeTraceView::LocateSubsetInfo(int nLabelId, CString& sName, int* pIndex) const
{
    for (size_t i = 0; i < m_SubsetInfo.size(); ++i)
    {
        const SUBSET_INFO& record = m_SubsetInfo[i];
        if (record.nLabelId != nLabelId)
            continue;
        if (record.pObject && (record.eType == SUBSET_TRACE || record.eType == SUBSET_LIMIT))
            sName = sRecordName(record);
        if (pIndex)
            *pIndex = static_cast<int>(i);
        return true;
    }
    return false;
}

bool CCompositeTraceView::bIsABTrace(const SUBSET_INFO& record) const
{
    return record.eType == SUBSET_TRACE && record.pObject &&
           traceOf(record).eGetTraceType() == TRACETYPE_AB;
}

// The trace's name, or the limit line's short name.
CString CCompositeTraceView::sRecordName(const SUBSET_INFO& record) const
{
    return record.eType == SUBSET_TRACE ? traceOf(record).sGetName()
                                        : lineOf(record).sGetShortName();
}

// --- Rebuild

void CCompositeTraceView::RefreshTraces()
{
    const CWaitCursor wait;
    RemoveHiddenRecords();
    OrderRecords();
    if (bShownDataChanged())
        m_bPlacesOwed = true;
    MakeSubsets(m_MainGraph);
    if (m_bZoomed)
        MakeSubsets(m_ZoomGraph);
    Refresh();
}

void CCompositeTraceView::RemoveHiddenRecords()
{
    for (size_t i = m_SubsetInfo.size(); i-- > 0;)
    {
        if (m_SubsetInfo[i].bVisible)
            continue;
        if (m_SubsetInfo[i].nLabelId != NO_LABEL)
            BlankLabel(m_SubsetInfo[i]);
        m_SubsetInfo.erase(m_SubsetInfo.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void CCompositeTraceView::BlankLabel(const SUBSET_INFO& record)
{
    const bool bRightAxis = bIsABTrace(record);
    for (CGraph* graph : {&m_MainGraph, &m_ZoomGraph})
    {
        if (bRightAxis)
            graph->SetRYLabel(0.0, 0.0, record.nLabelId, "", 0);
        else
            graph->SetLabel(0.0, 0.0, record.nLabelId, "", 0);
    }
}

// Four groups: traces other than A-B, limit and margin lines, the
// placeholder, A-B traces. Each group is taken from the last record to the
// first, so a group's order turns round at every rebuild.
void CCompositeTraceView::OrderRecords()
{
    std::vector<SUBSET_INFO> ordered;
    ordered.reserve(m_SubsetInfo.size());
    std::vector<bool> bAB(m_SubsetInfo.size());
    for (size_t i = 0; i < m_SubsetInfo.size(); ++i)
        bAB[i] = bIsABTrace(m_SubsetInfo[i]);
    auto take = [&](auto bInGroup)
    {
        for (size_t i = m_SubsetInfo.size(); i-- > 0;)
            if (bInGroup(m_SubsetInfo[i], bAB[i]))
                ordered.push_back(m_SubsetInfo[i]);
    };
    take([](const SUBSET_INFO& r, bool ab) { return r.eType == SUBSET_TRACE && !ab; });
    take([](const SUBSET_INFO& r, bool)
         { return r.eType == SUBSET_LIMIT || r.eType == SUBSET_MARGIN; });
    take([](const SUBSET_INFO& r, bool) { return r.eType == SUBSET_PLACEHOLDER; });
    const size_t nBefore = ordered.size();
    take([](const SUBSET_INFO& r, bool ab) { return r.eType == SUBSET_TRACE && ab; });
    m_nABSubsets = static_cast<int>(ordered.size() - nBefore);
    m_SubsetInfo = std::move(ordered);
}

void CCompositeTraceView::MakeSubsets(CGraph& graph)
{
    const int nRecords = static_cast<int>(m_SubsetInfo.size());
    SetSubsets(nRecords);
    const size_t nPoints = static_cast<size_t>(m_nPoints);
    // One block for all X values and one for all Y values; std::bad_alloc
    // leaves the graph as it was.
    std::vector<double> xAll(static_cast<size_t>(nRecords) * nPoints);
    std::vector<float> yAll(static_cast<size_t>(nRecords) * nPoints);
    std::vector<int> lineTypes(static_cast<size_t>(nRecords));
    std::vector<int> pointTypes(static_cast<size_t>(nRecords), POINT_TYPE);
    std::vector<COLORREF> colours(static_cast<size_t>(nRecords));

    m_NewestTraceTime = COleDateTime(0.0);
    LabelSources labels;
    if (m_nABSubsets > 0)
        ShowRYAxis(graph);
    else
        HideRYAxis(graph);

    for (int i = 0; i < nRecords; ++i)
    {
        SUBSET_INFO& record = m_SubsetInfo[static_cast<size_t>(i)];
        SubsetData data = GetFreqAmpTrace(record, graph);
        const size_t nFirst = static_cast<size_t>(i) * nPoints;
        std::copy(data.x.begin(), data.x.end(), xAll.begin() + static_cast<std::ptrdiff_t>(nFirst));
        std::copy(data.y.begin(), data.y.end(), yAll.begin() + static_cast<std::ptrdiff_t>(nFirst));
        lineTypes[static_cast<size_t>(i)] = record.bMargin ? 1 : 0;
        // A margin line's colour is its limit line's colour divided by 5 as
        // one number, not channel by channel.
        colours[static_cast<size_t>(i)] =
            record.eType == SUBSET_MARGIN
                ? static_cast<COLORREF>(static_cast<std::uint32_t>(data.crColor) / 5u)
                : data.crColor;
        if (record.nLabelId == NO_LABEL)
            continue;
        LabelSource label;
        label.pObject = record.pObject;
        label.eType = record.eType;
        label.nLabelId = record.nLabelId;
        label.nGroup = data.bRightAxis ? 2 : record.eType == SUBSET_TRACE ? 0 : 1;
        label.dKeptX = data.dLabelX;
        label.dKeptY = data.dLabelY;
        label.data = std::move(data);
        labels.push_back(std::move(label));
    }
    KeepLabelSources(graph, std::move(labels));
    PlaceLabels(graph);
    // Only the main graph's places are stored, and only after a change of
    // the graph's data, never during a run (the first rebuild after it
    // stores them).
    if (&graph == &m_MainGraph && m_bPlacesOwed)
        if (const CSession* pSession = pGetSession(); !pSession || !pSession->bRunActive())
        {
            StorePlacements();
            m_bPlacesOwed = false;
        }

    graph.SetXData(xAll.data(), static_cast<int>(xAll.size()));
    graph.SetYData(yAll.data(), static_cast<int>(yAll.size()));
    graph.SetInt(GRAPH_PROP_SHOWN_SUBSETS, m_nABSubsets);
    graph.SetArray(GRAPH_PROP_SUBSET_LINE_TYPES, lineTypes.data(), nRecords);
    graph.SetArray(GRAPH_PROP_SUBSET_POINT_TYPES, pointTypes.data(), nRecords);
    graph.SetArray(GRAPH_PROP_SUBSET_COLORS, colours.data(), nRecords);

    SetDateTime(m_NewestTraceTime == COleDateTime(0.0) ? COleDateTime::GetCurrentTime()
                                                       : m_NewestTraceTime);
    KeepCursorOnATrace(graph);
}

// The data cursor keeps its subset number through a rebuild, while the
// records change places at every rebuild: left alone it lands on a limit or
// margin line and draws its box there. A cursor that is not on a composite
// trace goes to the first one, or to the placeholder, which draws no
// cursor, when no trace is shown.
void CCompositeTraceView::KeepCursorOnATrace(CGraph& graph) const
{
    const auto bIsTrace = [this](size_t i)
    { return m_SubsetInfo[i].eType == SUBSET_TRACE && m_SubsetInfo[i].pObject; };
    const int nCursor = graph.nGetInt(GRAPH_PROP_CURSOR_SUBSET);
    if (nCursor >= 0 && static_cast<size_t>(nCursor) < m_SubsetInfo.size() &&
        bIsTrace(static_cast<size_t>(nCursor)))
        return;
    int nTarget = -1;
    for (size_t i = 0; i < m_SubsetInfo.size() && nTarget < 0; ++i)
        if (bIsTrace(i))
            nTarget = static_cast<int>(i);
    for (size_t i = 0; i < m_SubsetInfo.size() && nTarget < 0; ++i)
        if (m_SubsetInfo[i].eType == SUBSET_PLACEHOLDER)
            nTarget = static_cast<int>(i);
    if (nTarget >= 0)
        graph.SetInt(GRAPH_PROP_CURSOR_SUBSET, nTarget);
}

CCompositeTraceView::SubsetData CCompositeTraceView::GetFreqAmpTrace(SUBSET_INFO& record,
                                                                     CGraph& graph)
{
    SubsetData data;
    data.x.assign(static_cast<size_t>(m_nPoints), NOFREQ);
    data.y.assign(static_cast<size_t>(m_nPoints), NOVAL);
    if (!record.pObject)
        return data;
    switch (record.eType)
    {
    case SUBSET_TRACE:
        TracePoints(record, traceOf(record), graph, data);
        break;
    case SUBSET_LIMIT:
    case SUBSET_MARGIN:
        LimitPoints(record, lineOf(record), graph, data);
        break;
    case SUBSET_PLACEHOLDER:
        break;
    }
    return data;
}

// The trace resampled over the graph's window and converted to the graph's
// units, with the place the trace keeps for its label; an A-B trace stays in
// dB against the right axis. Each call on the trace holds the test's data
// lock shared while it reads.
void CCompositeTraceView::TracePoints(SUBSET_INFO& record, CCompositeTrace& trace, CGraph& graph,
                                      SubsetData& data)
{
    data.crColor = trace.GetColor();
    data.sLabel = trace.sGetName();
    const COleDateTime created = trace.GetDateTime();
    if (m_NewestTraceTime < created)
        m_NewestTraceTime = created;

    const TRACETYPE eType = trace.eGetTraceType();
    const bool bAB = eType == TRACETYPE_AB;
    const double dStart = GraphToSystemFreqUnit(graph.dGetMinX());
    const double dStop = GraphToSystemFreqUnit(graph.dGetMaxX());
    const auto eScale = static_cast<INTERPOLATION>(m_GraphSettings.m_nFreqScale);
    const auto nPoints = static_cast<unsigned int>(m_nPoints);
    if (eType == TRACETYPE_MIN)
        trace.GetMinTrace(dStart, dStop, data.x.data(), data.y.data(), nPoints, eScale, true);
    else if (bAB)
        trace.GetABTrace(dStart, dStop, data.x.data(), data.y.data(), nPoints, eScale);
    else
        trace.GetMaxTrace(dStart, dStop, data.x.data(), data.y.data(), nPoints, eScale, true);

    nNextLabelId(record);
    UnitsConvertFreqArray(data.x.data(), nPoints, FREQ_HZ,
                          static_cast<FREQUNITS>(m_GraphSettings.m_nFreqUnit));
    if (!bAB)
        UnitsConvertAmpArray(data.y.data(), nPoints, AMP_DBM,
                             static_cast<AMPUNITS>(m_GraphSettings.m_nAmpUnit));
    data.bRightAxis = bAB;
    const double dNameY = trace.dGetNameY();
    data.dLabelX = SystemToGraphFreqUnit(trace.dGetNameX());
    data.dLabelY = bAB ? dNameY : SystemToGraphAmpUnit(static_cast<float>(dNameY));
}

// A limit line or its margin line in the graph's units over its window; the
// limit line's label position is kept in Hz and dBm.
void CCompositeTraceView::LimitPoints(SUBSET_INFO& record, CLimitLine& line, CGraph& graph,
                                      SubsetData& data)
{
    data.crColor = line.GetColor();
    const double dMinX = graph.dGetMinX();
    const double dMaxX = graph.dGetMaxX();
    const auto eFreqUnit = static_cast<FREQUNITS>(m_GraphSettings.m_nFreqUnit);
    const auto eAmpUnit = static_cast<AMPUNITS>(m_GraphSettings.m_nAmpUnit);
    const auto nPoints = static_cast<unsigned int>(m_nPoints);
    if (record.eType == SUBSET_MARGIN)
    {
        line.GetMarginTrace(m_GraphSettings.nGetMargin(line.sGetName()), dMinX, dMaxX,
                            data.x.data(), data.y.data(), nPoints, INTERPOLATION_LINEAR,
                            INTERPOLATION_LOG, eFreqUnit, eAmpUnit);
        return;
    }
    data.sLabel = line.sGetShortName();
    line.GetLimitTrace(dMinX, dMaxX, data.x.data(), data.y.data(), nPoints, INTERPOLATION_LINEAR,
                       INTERPOLATION_LOG, eFreqUnit, eAmpUnit);

    nNextLabelId(record);
    data.dLabelX = SystemToGraphFreqUnit(line.dGetNameX());
    data.dLabelY = SystemToGraphAmpUnit(static_cast<float>(line.dGetNameY()));
}

int CCompositeTraceView::nNextLabelId(SUBSET_INFO& record)
{
    if (record.nLabelId == NO_LABEL)
        record.nLabelId = m_nAnnotationId++;
    return record.nLabelId;
}

// --- Labels after a change of their object

void CCompositeTraceView::WriteRecordLabel(CGraph& graph, const SUBSET_INFO& record, bool bSetColor)
{
    const int nIndex = static_cast<int>(&record - m_SubsetInfo.data());
    double dX = 0.0;
    double dY = 0.0;
    CString sText;
    COLORREF crColor = 0;
    const bool bAB = bIsABTrace(record);
    if (record.eType == SUBSET_TRACE)
    {
        const CCompositeTrace& trace = traceOf(record);
        dX = trace.dGetNameX();
        dY = trace.dGetNameY();
        sText = trace.sGetName();
        crColor = trace.GetColor();
    }
    else
    {
        const CLimitLine& line = lineOf(record);
        dX = line.dGetNameX();
        dY = line.dGetNameY();
        sText = line.sGetShortName();
        crColor = line.GetColor();
    }
    dX = SystemToGraphFreqUnit(dX);
    if (!bAB)
        dY = SystemToGraphAmpUnit(static_cast<float>(dY));
    // Where the label is drawn now, when the graph placed it.
    if (const LabelSource* pLabel = pFindLabelSource(graph, record.nLabelId))
    {
        dX = pLabel->dDrawnX;
        dY = pLabel->dDrawnY;
    }
    if (bAB)
        graph.SetRYLabel(dX, dY, record.nLabelId, sText, crColor);
    else
        graph.SetLabel(dX, dY, record.nLabelId, sText, crColor);
    if (bSetColor)
        graph.SetSubsetColor(nIndex, crColor);
}

void CCompositeTraceView::TraceColorOrNameChanged(CCompositeTrace* pTrace,
                                                  TRACE_PROPERTY_CHANGED eChange)
{
    int nIndex = 0;
    if (!LocateSubsetInfo(pTrace, SUBSET_TRACE, &nIndex) ||
        m_SubsetInfo[static_cast<size_t>(nIndex)].nLabelId == NO_LABEL)
        return;
    for (CGraph* graph : {&m_MainGraph, &m_ZoomGraph})
        WriteRecordLabel(*graph, m_SubsetInfo[static_cast<size_t>(nIndex)],
                         eChange == COLOR_CHANGED);
}

void CCompositeTraceView::LimitLineColorChanged(CLimitLine* pLine)
{
    for (CGraph* graph : {&m_MainGraph, &m_ZoomGraph})
        for (const SUBSET_INFO& record : m_SubsetInfo)
            if (pLine && record.pObject == pLine && record.nLabelId != NO_LABEL)
                WriteRecordLabel(*graph, record, true);
}

// --- Queries

CString CCompositeTraceView::sGetActiveTraceName() const
{
    if (!m_pActiveGraph)
        return "";
    const int nSubset = m_pActiveGraph->nGetInt(GRAPH_PROP_CURSOR_SUBSET);
    if (nSubset < 0 || nSubset >= static_cast<int>(m_SubsetInfo.size()))
        return "";
    const SUBSET_INFO& cursor = m_SubsetInfo[static_cast<size_t>(nSubset)];
    if (cursor.eType == SUBSET_TRACE && cursor.pObject)
        return traceOf(cursor).sGetName();
    for (const SUBSET_INFO& record : m_SubsetInfo)
        if (record.eType == SUBSET_TRACE && record.pObject)
            return traceOf(record).sGetName();
    return "";
}

void CCompositeTraceView::GetActiveRange(double* pStart, double* pStop) const
{
    const CGraph& graph = GraphOnView();
    *pStart = GraphToSystemFreqUnit(graph.dGetMinX());
    *pStop = GraphToSystemFreqUnit(graph.dGetMaxX());
}

bool CCompositeTraceView::InFocus() const
{
    return m_MainGraph.pGetWindow()->hasFocus() || m_ZoomGraph.pGetWindow()->hasFocus();
}

void CCompositeTraceView::SetFocus()
{
    (m_pActiveGraph ? m_pActiveGraph : &m_MainGraph)->pGetWindow()->setFocus();
}

void CCompositeTraceView::GenerateFakeTrace(double* pX, double* pY, int, int nStep, int nCount)
{
    std::minstd_rand random(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
    for (int i = 0; i < nCount; ++i)
    {
        pX[i] = 30.0 + i;
        pY[i] = 40.0 + static_cast<double>(random() % 9);
    }
    // A step below 1 would never end the walk.
    for (int i = 0; nStep > 0 && i < nCount; i += nStep)
        pY[i] = 20.0 + static_cast<double>(random() % 106);
}

// --- Kit notifications and label dragging

void CCompositeTraceView::OnCommand(int nCode, const CPlotWidget* pSender)
{
    m_pEventGraph = pSender == m_MainGraph.pGetWindow() ? &m_MainGraph : &m_ZoomGraph;
    CGraph& graph = *m_pEventGraph;
    switch (nCode)
    {
    case GRAPH_NOTIFY_CURSOR_MOVE:
        graph.pGetWindow()->setFocus();
        OnCursorMove();
        break;
    case GRAPH_NOTIFY_POPUP_MENU:
        graph.pGetWindow()->setFocus();
        TrackContextMenu();
        break;
    case GRAPH_NOTIFY_DBLCLICK:
        OnGraphDoubleClick(graph);
        break;
    case GRAPH_NOTIFY_ZOOMING_IN:
        GraphZoomingIn(graph.dGetZoomMinX(), graph.dGetZoomMaxX());
        m_bZoomBoxReleased = true;
        break;
    case GRAPH_NOTIFY_CLICK:
        StartLabelDrag(graph);
        break;
    case GRAPH_NOTIFY_ACTIVATE:
        m_pActiveGraph = m_pEventGraph;
        ApplyLayout();
        break;
    case GRAPH_NOTIFY_MOUSE_MOVE:
        MoveDragTip(graph);
        break;
    case GRAPH_NOTIFY_BUTTON_UP:
        // The release that ended a zoom box leaves the focus with the zoom
        // graph, which the zoom made active.
        if (!m_bZoomBoxReleased)
            graph.pGetWindow()->setFocus();
        m_bZoomBoxReleased = false;
        DropLabel(graph);
        break;
    default:
        break;
    }
}

// A click on a label of a record starts dragging it, with its name in a tip
// under the mouse. The mouse stays with the graph window until the button is
// released (the press grabs it).
void CCompositeTraceView::StartLabelDrag(CGraph& graph)
{
    graph.GetHotSpot(&m_HotSpot);
    if (m_HotSpot.nHotSpotType != GRAPH_HOTSPOT_ANNOTATION)
        return;
    CString sName;
    int nIndex = 0;
    if (!LocateSubsetInfo(m_HotSpot.nData0, sName, &nIndex))
        return;
    m_nDragLabelId = m_HotSpot.nData0;
    delete m_pDragTip.data();
    m_pDragTip = new CEMCToolTip(sName, graph.pGetWindow());
    m_pDragTip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bDragging = true;
    MoveDragTip(graph);
}

void CCompositeTraceView::MoveDragTip(CGraph& graph)
{
    if (!m_bDragging || !m_pDragTip)
        return;
    const QPoint pos = graph.pGetWindow()->LastMousePos();
    const int nHeight = m_pDragTip->GetLabelHeight();
    m_pDragTip->MoveTo(QPoint(pos.x(), pos.y() - nHeight));
}

// The label goes where the button was released, kept DRAG_EDGE inside the
// plot. Only a drop on the main graph is remembered by the object.
void CCompositeTraceView::DropLabel(CGraph& graph)
{
    if (!m_bDragging)
        return;
    m_bDragging = false;
    delete m_pDragTip.data();
    CString sName;
    int nIndex = 0;
    if (!LocateSubsetInfo(m_nDragLabelId, sName, &nIndex))
        return;
    const SUBSET_INFO& record = m_SubsetInfo[static_cast<size_t>(nIndex)];
    const bool bAB = bIsABTrace(record);
    const QPoint pos = graph.pGetWindow()->LastMousePos();
    double dX = 0.0;
    double dY = 0.0;
    if (bAB)
        graph.PixelToGraphRY(pos.x(), pos.y(), &dX, &dY);
    else
        graph.PixelToGraph(pos.x(), pos.y(), &dX, &dY);
    auto keepInside = [](double d, double dMin, double dMax)
    {
        if (d < dMin)
            return dMin + DRAG_EDGE;
        if (d > dMax)
            return dMax - DRAG_EDGE;
        return d;
    };
    dX = keepInside(dX, graph.dGetMinX(), graph.dGetMaxX());
    dY = bAB ? keepInside(dY, graph.dGetMinRY(), graph.dGetMaxRY())
             : keepInside(dY, graph.dGetMinY(), graph.dGetMaxY());
    if (bAB)
        graph.MoveRYLabel(dX, dY, m_nDragLabelId);
    else
        graph.MoveLabel(dX, dY, m_nDragLabelId);
    // The graph draws it there until its next rebuild; the main graph keeps
    // it there also when it is placed again for another size.
    for (LabelSource& label : SourcesOf(graph))
        if (label.nLabelId == m_nDragLabelId)
        {
            label.dDrawnX = dX;
            label.dDrawnY = dY;
            if (&graph == &m_MainGraph)
            {
                label.dKeptX = dX;
                label.dKeptY = dY;
            }
        }

    if (&graph == &m_MainGraph && record.pObject)
    {
        const double dFreq = GraphToSystemFreqUnit(dX);
        const double dAmp = bAB ? dY : GraphToSystemAmpUnit(static_cast<float>(dY));
        // The place is stored with the object, so the drop is an edit of
        // the test: the run gate may refuse it, and it leaves the test
        // modified (the limit line's setters ask the gate and mark it).
        if (record.eType != SUBSET_TRACE)
        {
            lineOf(record).SetNameX(dFreq);
            lineOf(record).SetNameY(dAmp);
        }
        else if (CSession* pSession = pGetSession())
            run_gate::bPlaceTraceLabel(*pSession, traceOf(record), dFreq, dAmp);
    }
    Refresh();
}
