#pragma once
// CTraceToListDlg: the modal "Add Peaks to List" dialog (template 141) of
// the main window's add-peaks command. It embeds a CTraceToListView over the
// test's interactive add-peaks process, above its Add (OK), Done (Cancel)
// and Help (1491) buttons. Add writes the view back (a refused number keeps
// the dialog open), takes the range the graph view shows (the zoomed range
// when zoomed) as the search range, runs the process at once on this thread
// (the peaks of the ticked traces become signals of the test), writes the
// placement and ends the dialog; a run that fails ends it too and leaves
// the failure for the caller to report. Done and the close box write the placement
// and end it. However the dialog ends, the view writes its values back
// before it goes, so the process keeps the settings for the next time. The
// placement is kept under "TraceToListDlg".
//
// Data: the test and the process (neither owned; the test owns its
// interactive process) and the view (a Qt child, made when the dialog opens
// and deleted when it ends). User-interface thread only.

#include "vistal/ui/common/BaseDialog.h"
#include "widgery/ui/WindowPersistence.h"

#include <exception>

class CSession;
class CTraceToRosteless;
class CTraceToListView;

class CTraceToListDlg : public CBaseDialog, public CWindowPersistence
{
public:
    static constexpr unsigned int TEMPLATE = 141;
    static constexpr int ID_HELP = 1491;
    static constexpr unsigned int ID_HELP_CONTENTS = 32956;
    static constexpr const char* PLACEMENT_SECTION = "TraceToListDlg";

    // The caption is not used.
    CTraceToListDlg(CSession* pSession, CTraceToRosteless& process, QWidget* pParent,
                    const char* szCaption = "");
    ~CTraceToListDlg() override;

    void OnOK() override;
    void OnCancel() override;
    void OnButtonHelp();

    CTraceToListView* pGetView() const { return m_pView; }
    // A failure of the run inside Add, which ended the dialog; the caller
    // reports it once the dialog is gone (null: none).
    std::exception_ptr GetRunError() const { return m_runError; }

protected:
    bool OnInitDialog() override;

private:
    // The view writes its values back and goes.
    void OnDestroy();

    CTraceToListView* m_pView = nullptr;
    CTraceToRosteless* m_pProcess;
    CSession* m_pSession;
    std::exception_ptr m_runError;
};
