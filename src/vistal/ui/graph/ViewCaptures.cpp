/*
 * Captures a graph view's rich text; any other target yields an empty string.
 */
#include "vistal/ui/graph/ViewCaptures.h"

#include "vistal/ui/graph/CompositeTraceView.h"

CString sCaptureGraphView(CMessageTarget* pView)
{
    auto* view = dynamic_cast<CCompositeTraceView*>(pView);
    return view ? view->CaptureView() : CString();
}
