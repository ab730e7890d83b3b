#pragma once
// CTraceMathDlg: the modal "Trace Operations" dialog (template 183) of the
// main window's trace math command. It embeds a CTraceMathView over the
// given process of the application's current test, above its OK, Cancel
// and Help (3) buttons. OK writes the placement, then asks the view to
// write the process back: a refused value keeps the dialog open, otherwise
// the process runs at once on this thread (making the ticked traces) and
// the dialog ends with OK. Cancel and the close box write the placement and
// end it without writing the process. Help sends the main window its help
// command. The placement is kept under "TraceMathDlg".
//
// Data: the process (not owned; the caller's, alive while the dialog is
// shown) and the view (a Qt child, made when the dialog opens and deleted
// when it ends). User-interface thread only.

#include "vistal/ui/common/BaseDialog.h"
#include "widgery/ui/WindowPersistence.h"

class CSession;
class CTraceMathProcess;
class CTraceMathView;

class CTraceMathDlg : public CBaseDialog, public CWindowPersistence
{
public:
    static constexpr unsigned int TEMPLATE = 183;
    static constexpr int ID_HELP = 3;
    static constexpr unsigned int ID_HELP_CONTENTS = 32956;
    static constexpr const char* PLACEMENT_SECTION = "TraceMathDlg";

    // The test argument is not kept: the view shows the current test.
    CTraceMathDlg(CSession* pSession, CTraceMathProcess& process, QWidget* pParent);

    void OnOK() override;
    void OnCancel() override;
    void OnHelp();

    CTraceMathView* pGetView() const { return m_pView; }

protected:
    bool OnInitDialog() override;

private:
    void DropView();

    CTraceMathProcess* m_pProcess;
    CTraceMathView* m_pView = nullptr;
};
