/*
 * Returns a composite trace view's capture, or an empty string for any other or null target.
 */
#include "vistal/ui/ViewCaptures.h"

#include "vistal/ui/CompositeTraceView.h"

CString sCaptureGraphView(CMessageTarget* pView)
{
    auto* view = dynamic_cast<CCompositeTraceView*>(pView);
    return view ? view->CaptureView() : CString();
}
