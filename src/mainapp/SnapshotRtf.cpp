/*
 * Builds a capture step's report snapshot from the graph and list views' rich text and stores it
 * in the test under the step's name.
 */
#include "mainapp/SnapshotRtf.h"

#include "ordovan/Session.h"
#include "processes/snapwell/CaptureProcess.h"
#include "vistal/ui/signallist/SnapshotDlg.h"

CString BuildSnapshotRtf(const CString& graphRtf, const CString& listRtf)
{
    return CSnapshotDlg::sGetCombinedSnapshot(graphRtf, listRtf);
}

void CaptureForReport(CSession* pTest, const CCaptureProcess* pStep, const ViewCaptureFn& graph,
                      const ViewCaptureFn& list)
{
    if (!pTest || !pStep || !(pStep->bGetReportGraph() || pStep->bGetReportList()))
        return;
    const CString name = pStep->sGetSnapshotName();
    if (name.IsEmpty())
        return;
    // A view the step does not ask for, or one with no capture function, gives empty text; a
    // list-only step, for example, passes an empty graph text to BuildSnapshotRtf.
    const CString graphRtf = pStep->bGetReportGraph() && graph ? graph() : CString();
    const CString listRtf = pStep->bGetReportList() && list ? list() : CString();
    pTest->InsertSnapshot(name, BuildSnapshotRtf(graphRtf, listRtf));
}
