#pragma once
// The rich text of the results views, reached through their message targets
// (pGetGraphView, pGetListView), for callers that keep the views' own headers
// out (the graph view's colour type clashes with the dialogs' one).
// User-interface thread only.

#include "platform/String.h"

class CMessageTarget;

// The graph view's capture (CCompositeTraceView::CaptureView); empty when
// the target is not a graph view.
CString sCaptureGraphView(CMessageTarget* pView);
