#pragma once
// CSessionHeaderDlg: the modal "Test Header" dialog (template 182, OK and
// Cancel) that the main window shows before a test sequence runs when the
// test asks for its header. It holds a CSessionHeaderView over its client
// area above the buttons: OK writes the fields into the test, Cancel leaves
// the test as it was.
//
// Data: the test (not owned; null for the parent-only constructor) and the
// view, a Qt child made when the dialog opens and deleted when it ends.
// User-interface thread only.

#include "vistal/ui/common/BaseDialog.h"

class CSession;
class CSessionHeaderView;

class CSessionHeaderDlg : public CBaseDialog
{
public:
    static constexpr unsigned int TEMPLATE = 182;

    CSessionHeaderDlg(CSession* pSession, QWidget* pParent);
    explicit CSessionHeaderDlg(QWidget* pParent);

    void OnOK() override;
    void OnCancel() override;

    CSessionHeaderView* pGetView() const { return m_pView; }

protected:
    bool OnInitDialog() override;

private:
    void DropView();

    CSession* m_pSession = nullptr;
    CSessionHeaderView* m_pView = nullptr;
};
