#include "mainapp/MainDialogs.h"

#include "mainapp/MainFrame.h"
#include "persist/Exception.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/SweepDlg2.h"

bool CMainDialogs::bSweepSheet(CMainFrame& frame, CSession& test, CCompositeSweepProcess& process)
{
    try
    {
        CSweepDlg2 sheet(&test, process, &frame, "", 0);
        return sheet.DoModal() == IDOK;
    }
    catch (const CUserException&)
    {
        // The sheet could not load the process because the receiver could not
        // be connected; the receiver layer has told the user.
    }
    catch (int)
    {
        // A driver error while loading, which the receiver layer has reported.
    }
    return false;
}

bool CMainDialogs::bMeasureSheet(CMainFrame&, CSession&, const CString&)
{
    return false;
}

bool CMainDialogs::bTraceToList(CMainFrame&, CSession&, CTraceToRosteless&)
{
    return false;
}

bool CMainDialogs::bTraceMath(CMainFrame&, CSession&, CTraceMathProcess&)
{
    return false;
}

bool CMainDialogs::bTestHeader(CMainFrame&, CSession&)
{
    return false;
}

ITestInProgressDlg* CMainDialogs::pCreateTestInProgress(const PROGRESS_TEXTS&)
{
    return nullptr;
}
