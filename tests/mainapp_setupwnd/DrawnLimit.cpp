/*
 * Finds the limit line's subset in the main frame's graph, reads that subset's x and y arrays over
 * the graph's point count, and keeps only the pairs where both hold a value.
 */
#include "DrawnLimit.h"

#include "mainapp/GraphListView.h"
#include "mainapp/MainFrame.h"
#include "support/LimitLine.h"
#include "vistal/ui/graph/CompositeTraceView.h"

std::vector<std::pair<double, float>> DrawnLimitPoints(CMainFrame& frame, const CLimitLine& line)
{
    std::vector<std::pair<double, float>> drawn;
    CCompositeTraceView* graph = frame.pGetGraphListView()->pGetGraphView();
    int subset = -1;
    if (!graph || !graph->LocateSubsetInfo(&line, CCompositeTraceView::SUBSET_LIMIT, &subset))
        return drawn;
    const CGraph& main = graph->GetMainGraph();
    const int points = main.nGetInt(GRAPH_PROP_POINTS);
    // Both arrays start filled with NOFREQ and NOVAL, so any point the graph leaves unwritten is
    // dropped by the filter below.
    std::vector<double> x(static_cast<std::size_t>(points), NOFREQ);
    std::vector<float> y(static_cast<std::size_t>(points), NOVAL);
    main.GetSubsetXData(x.data(), subset, points);
    main.GetSubsetYData(y.data(), subset, points);
    for (std::size_t i = 0; i < x.size(); ++i)
        if (y[i] != NOVAL && x[i] != NOFREQ)
            drawn.emplace_back(x[i], y[i]);
    return drawn;
}
