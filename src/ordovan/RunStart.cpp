#include "ordovan/RunStart.h"

#include "ordovan/Session.h"
#include "persist/EMCException.h"
#include "toolwell/UserMessages.h"

namespace run_start
{
bool bStartNewRun(CSession& session, QWidget* pParent)
{
    session.GetRunEvent(CSession::RUN_EVENT_HALTED).Reset();
    try
    {
        session.Start();
        return true;
    }
    catch (const CEMCException& e)
    {
        // The test could not be read for the run; it did not start.
        CMessageBoxRequest box;
        box.sText = CString(e.what());
        box.nType = MB_OK | MB_ICONSTOP;
        box.pParent = pParent;
        user_messages::Get().nMessageBox(box);
        return false;
    }
}
} // namespace run_start
