/*
 * Both queries look up the application's graph view as a CCompositeTraceView and fall back to an
 * empty name or to false when there is none.
 */
#include "vistal/ui/graph/GraphActiveTrace.h"

#include "toolwell/AppAccess.h"
#include "vistal/ui/graph/CompositeTraceView.h"

namespace graph_view
{
namespace
{
const CCompositeTraceView* pGraph()
{
    // Null both when there is no graph view and when the view is of another type.
    return dynamic_cast<const CCompositeTraceView*>(::pGetGraphView());
}
} // namespace

CString sGetActiveTraceName()
{
    const CCompositeTraceView* graph = pGraph();
    return graph ? graph->sGetActiveTraceName() : CString();
}

bool bGetVisibleRange(double& dStart, double& dStop)
{
    const CCompositeTraceView* graph = pGraph();
    if (!graph)
        return false;
    graph->GetActiveRange(&dStart, &dStop);
    return true;
}
} // namespace graph_view
