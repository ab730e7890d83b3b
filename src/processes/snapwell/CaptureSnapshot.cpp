// The main window's side of a capture: the views asked for, joined into one
// snapshot of the test. Joined in memory, so the clipboard stays the user's.

#include "ordovan/Session.h"
#include "processes/snapwell/CaptureProcess.h"
#include "richtext/RichText.h"

bool CCaptureProcess::bMakeSnapshot(CSession* test, const ViewCapture& graph,
                                    const ViewCapture& list) const
{
    if (!test || m_strListName.IsEmpty() || !(m_bReportGraph || m_bReportList))
        return false;
    CRichText snapshot;
    if (m_bReportGraph && graph && !snapshot.SetTextRTF(graph()))
        return false;
    if (m_bReportList && list)
    {
        if (m_bReportGraph)
            snapshot.PutReturn(2);
        if (!snapshot.AppendTextRTF(list()))
            return false;
    }
    test->InsertSnapshot(m_strListName, snapshot.GetTextRTF());
    return true;
}
