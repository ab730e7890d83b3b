// CCompositeTraceView: where the labels of the traces and limit lines go, and
// when their places are stored with their objects (see the header).

#include "vistal/ui/graph/CompositeTraceView.h"

#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "support/LimitLine.h"
#include "toolwell/AppAccess.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{
bool bStrictlyInside(double d, double dMin, double dMax)
{
    return d > dMin && d < dMax;
}

// Whether a label placed at dTo has left dFrom on an axis from dMin to dMax.
// A millionth of the axis is far below a pixel; a stored place taken to the
// graph's units and back (through a float amplitude) strays less than that,
// and so does not count as a move.
bool bMovedOnAxis(double dFrom, double dTo, double dMin, double dMax)
{
    return !(std::fabs(dTo - dFrom) <= std::fabs(dMax - dMin) * 1e-6);
}
} // namespace

void CCompositeTraceView::RunEnded()
{
    if (m_bPlacesOwed || m_bDataChanged)
        RefreshTraces();
}

std::vector<std::pair<const CObject*, int>> CCompositeTraceView::ShownObjects() const
{
    std::vector<std::pair<const CObject*, int>> shown;
    for (const SUBSET_INFO& record : m_SubsetInfo)
        if (record.bVisible && record.pObject)
            shown.emplace_back(record.pObject, static_cast<int>(record.eType));
    std::sort(shown.begin(), shown.end());
    return shown;
}

bool CCompositeTraceView::bShownDataChanged()
{
    std::vector<std::pair<const CObject*, int>> shown = ShownObjects();
    const bool bChanged = std::exchange(m_bDataChanged, false) || shown != m_ShownObjects;
    m_ShownObjects = std::move(shown);
    return bChanged;
}

// The order labels are placed in, each keeping clear of those before it:
// traces, limit lines, A-B traces, each by name. It depends on nothing the
// records' order or the label ids follow (both change with every rebuild and
// every settings applied), so the same test is placed alike every time.
void CCompositeTraceView::KeepLabelSources(CGraph& graph, LabelSources sources)
{
    std::stable_sort(
        sources.begin(), sources.end(),
        [](const LabelSource& a, const LabelSource& b)
        { return std::tie(a.nGroup, a.data.sLabel) < std::tie(b.nGroup, b.data.sLabel); });
    SourcesOf(graph) = std::move(sources);
}

void CCompositeTraceView::PlaceLabels(CGraph& graph)
{
    std::vector<int> placed;
    for (LabelSource& label : SourcesOf(graph))
    {
        PlaceLabel(graph, label, placed);
        const SubsetData& data = label.data;
        if (data.bRightAxis)
            graph.SetRYLabel(label.dDrawnX, label.dDrawnY, label.nLabelId, data.sLabel,
                             data.crColor);
        else
            graph.SetLabel(label.dDrawnX, label.dDrawnY, label.nLabelId, data.sLabel, data.crColor);
        placed.push_back(label.nLabelId);
    }
    (&graph == &m_MainGraph ? m_MainLabelsSize : m_ZoomLabelsSize) = graph.pGetWindow()->size();
}

// A label stays where its object keeps it while that lies strictly inside
// the window and clear of the labels placed before it. Otherwise it goes to
// the highest point strictly inside the window (the lowest frequency among
// equals) where it is clear of them; when there is no such point, to the
// highest point inside; without any, to point 0.
void CCompositeTraceView::PlaceLabel(const CGraph& graph, LabelSource& label,
                                     const std::vector<int>& obstacles) const
{
    const SubsetData& data = label.data;
    const double dMinX = graph.dGetMinX();
    const double dMaxX = graph.dGetMaxX();
    const double dMinY = data.bRightAxis ? graph.dGetMinRY() : graph.dGetMinY();
    const double dMaxY = data.bRightAxis ? graph.dGetMaxRY() : graph.dGetMaxY();
    if (bStrictlyInside(label.dKeptX, dMinX, dMaxX) &&
        bStrictlyInside(label.dKeptY, dMinY, dMaxY) &&
        graph.nFirstClearLabelPlace({{label.dKeptX, label.dKeptY}}, data.sLabel, data.bRightAxis,
                                    obstacles) == 0)
    {
        label.dDrawnX = label.dKeptX;
        label.dDrawnY = label.dKeptY;
        return;
    }
    std::vector<size_t> inside;
    for (size_t i = 0; i < data.x.size(); ++i)
        if (bStrictlyInside(data.x[i], dMinX, dMaxX) && bStrictlyInside(data.y[i], dMinY, dMaxY))
            inside.push_back(i);
    std::stable_sort(inside.begin(), inside.end(),
                     [&](size_t a, size_t b) { return data.y[a] > data.y[b]; });
    size_t k = 0;
    if (!inside.empty())
    {
        std::vector<std::pair<double, double>> places;
        places.reserve(inside.size());
        for (size_t i : inside)
            places.emplace_back(data.x[i], data.y[i]);
        const int nClear =
            graph.nFirstClearLabelPlace(places, data.sLabel, data.bRightAxis, obstacles);
        k = inside[nClear < 0 ? 0 : static_cast<size_t>(nClear)];
    }
    label.dDrawnX = k < data.x.size() ? data.x[k] : 0.0;
    label.dDrawnY = k < data.y.size() ? data.y[k] : 0.0;
}

// Each label of the main graph drawn away from the place its object keeps is
// stored there: a trace's in Hz and dBm (dB for an A-B trace), a limit line's
// too (its setters mark the test changed).
void CCompositeTraceView::StorePlacements()
{
    const CGraph& graph = m_MainGraph;
    for (LabelSource& label : m_MainLabels)
    {
        const bool bAB = label.data.bRightAxis;
        const double dMinY = bAB ? graph.dGetMinRY() : graph.dGetMinY();
        const double dMaxY = bAB ? graph.dGetMaxRY() : graph.dGetMaxY();
        if (!label.pObject ||
            !(bMovedOnAxis(label.dKeptX, label.dDrawnX, graph.dGetMinX(), graph.dGetMaxX()) ||
              bMovedOnAxis(label.dKeptY, label.dDrawnY, dMinY, dMaxY)))
            continue;
        const double dFreq = GraphToSystemFreqUnit(label.dDrawnX);
        const double dAmp =
            bAB ? label.dDrawnY : GraphToSystemAmpUnit(static_cast<float>(label.dDrawnY));
        if (label.eType == SUBSET_TRACE)
        {
            auto* pTrace = static_cast<CCompositeTrace*>(label.pObject);
            pTrace->SetNameX(dFreq);
            pTrace->SetNameY(dAmp);
        }
        else
        {
            auto* pLine = static_cast<CLimitLine*>(label.pObject);
            pLine->SetNameX(dFreq);
            pLine->SetNameY(dAmp);
        }
        label.dKeptX = label.dDrawnX;
        label.dKeptY = label.dDrawnY;
    }
}

const CCompositeTraceView::LabelSource* CCompositeTraceView::pFindLabelSource(const CGraph& graph,
                                                                              int nLabelId) const
{
    const LabelSources& sources = &graph == &m_MainGraph ? m_MainLabels : m_ZoomLabels;
    const auto it =
        std::find_if(sources.begin(), sources.end(),
                     [nLabelId](const LabelSource& l) { return l.nLabelId == nLabelId; });
    return it == sources.end() ? nullptr : &*it;
}

// The labels are placed clear of each other in pixels: another size of the
// graph's window places them again, from the places their objects keep, and
// stores nothing.
void CCompositeTraceView::FollowGraphSize(CGraph& graph)
{
    const QSize& placedAt = &graph == &m_MainGraph ? m_MainLabelsSize : m_ZoomLabelsSize;
    if (!graph.pGetWindow() || graph.pGetWindow()->size() == placedAt)
        return;
    PlaceLabels(graph);
    graph.Refresh();
}
