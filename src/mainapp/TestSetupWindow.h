#pragma once
// CTestSetupWindow: the main window's setup view (ISetupHelpView) over the
// setup window of the user-interface library (CTestSetupWHelpView). It makes
// the setup window without a parent; the main window then puts that window
// into its setup pane, which from then on owns it as a Qt child. The object
// follows the window with a guarded pointer: once the window is gone (its
// pane destroyed with the main window) every call does nothing, and a window
// never placed in a pane goes with this object. The application keeps it for
// as long as the main window lives and hands it to the window.
//
// Display passes the library and the tree pair on as the setup tree's
// library root and pair node.
//
// User-interface thread only.

#include "mainapp/ISetupHelpView.h"
#include "vistal/ui/setup/TestSetupWHelpView.h"

#include <QPointer>

class CTestSetupWindow : public ISetupHelpView
{
public:
    CTestSetupWindow();
    ~CTestSetupWindow() override;
    CTestSetupWindow(const CTestSetupWindow&) = delete;
    CTestSetupWindow& operator=(const CTestSetupWindow&) = delete;

    void Display(CSession* pSession, CMeasurementResources* pResources,
                 CTreeNodePair* pTreeNodePair, unsigned int nHelpKey) override;
    void SetHelpView(unsigned int nTitleId, unsigned int nTextId) override;
    void SetMainView(unsigned int nKey) override;
    bool bUpdateObject() override;
    void DropEdits() override;
    void RunStateChanged() override;
    void SelectNode(const CString& section, bool bCollapseOthers, bool bExpand,
                    bool bExpandSubNodes, unsigned int nType, int nNumber) override;
    QWidget* pGetWindow() override;

    // The setup window; null once it is gone.
    CTestSetupWHelpView* pGetView() const { return m_pView; }

private:
    QPointer<CTestSetupWHelpView> m_pView;
};
