#pragma once
// The main window's capture of its views into a snapshot of the test, for a
// capture step of a sequence. The graph view's and the signal-list view's
// rich texts are joined in memory with the rich-text library, so nothing
// touches the clipboard the user may hold.
//
// User-interface thread (the views are read there; the test locks its
// snapshots itself).

#include "platform/String.h"

#include <functional>

class CCaptureProcess;
class CSession;

// The graph text, two paragraph ends (so an empty paragraph follows the
// graph), then the list text when it is not empty. A text that is not
// readable rich text contributes nothing.
CString BuildSnapshotRtf(const CString& graphRtf, const CString& listRtf);

// The rich text of one view's capture; empty when there is no such view.
using ViewCaptureFn = std::function<CString()>;

// Nothing without a test or a step, when the step asks for neither view or
// names no snapshot. Otherwise the views asked for are captured, joined by
// BuildSnapshotRtf and inserted into the test under the step's snapshot name
// (an existing snapshot of that name keeps its text).
void CaptureForReport(CSession* pTest, const CCaptureProcess* pStep, const ViewCaptureFn& graph,
                      const ViewCaptureFn& list);
