// The dialogs of the main window's edit, view and receiver commands as the
// program shows them.

#include "lexicon/Lexicon.h"
#include "mainapp/MainDialogs.h"
#include "mainapp/MainFrame.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/graph/TracePropsDlg.h"
#include "vistal/ui/options/OptionsDlg.h"
#include "vistal/ui/settings/GraphSettingsDlg.h"
#include "vistal/ui/settings/ListSettingsDlg.h"
#include "vistal/ui/signallist/InsertSignalsDlg.h"

int CMainDialogs::nOptionsSheet(CMainFrame& frame, CAppOptions& options,
                                CMessageTarget* pSetupWindow)
{
    // Passes the sheet's own result through as is, unlike the sheets below, which report only
    // whether they ended with OK; the setup window may be null.
    COptionsDlg sheet("Options", &frame, 0);
    sheet.SetSetupWindow(pSetupWindow);
    return sheet.DisplayObject(&options);
}

bool CMainDialogs::bGraphSettingsSheet(CMainFrame& frame, CSession& test,
                                       CGraphSettingsProcess& process)
{
    // The sheet works on the test and the process it is handed, with the frame as parent and an
    // empty caption.
    CGraphSettingsDlg sheet(&test, process, &frame, "", 0);
    return sheet.DoModal() == IDOK;
}

bool CMainDialogs::bListSettingsSheet(CMainFrame& frame, CSession& test,
                                      CListSettingsProcess& process)
{
    CListSettingsDlg sheet(&test, process, &frame, "", 0);
    return sheet.DoModal() == IDOK;
}

bool CMainDialogs::bTraceProps(CString& name, unsigned long& colour, int& createStatus)
{
    // Unlike the other dialogs here, this one gets no parent window.
    CTracePropsDlg dialog(nullptr);
    dialog.m_strName = name;
    dialog.m_crColor = colour;
    dialog.m_nCreateStatus = createStatus;
    // On Cancel the caller's name, colour and status stay exactly as passed in; they are written
    // back only after OK.
    if (dialog.DoModal() != IDOK)
        return false;
    name = dialog.m_strName;
    colour = dialog.m_crColor;
    createStatus = dialog.m_nCreateStatus;
    return true;
}

void CMainDialogs::InsertSignals(CMainFrame& frame)
{
    CInsertSignalsDlg dialog(&frame);
    // The result is dropped, so any work happens inside the dialog itself.
    dialog.DoModal();
}
