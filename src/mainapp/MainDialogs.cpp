#include "mainapp/MainDialogs.h"

bool CMainDialogs::bSweepSheet(CMainFrame&, CSession&, CCompositeSweepProcess&)
{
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
