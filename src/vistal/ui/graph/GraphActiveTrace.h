#pragma once
// The trace and frequency range the application's graph view is on, for the
// dialogs that start from what the user sees. Kept apart from the dialogs
// because the graph view's header and the dialogs' colour type do not meet
// in one file.
//
// No data; user-interface thread only.

#include "platform/String.h"

namespace graph_view
{
// The name of the graph view's active trace; empty without a graph view.
CString sGetActiveTraceName();
// The graph view's visible range in hertz; false, leaving both untouched,
// when the application has no graph view.
bool bGetVisibleRange(double& dStart, double& dStop);
} // namespace graph_view
