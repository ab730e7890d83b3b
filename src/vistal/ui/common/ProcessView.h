#pragma once
// CProcessView: the base of the property views that edit one step of a test
// sequence or one band of a measurement process. Beyond the tree-node view it
// keeps the test the shown object belongs to, which the concrete views read
// to list the test's traces, signal paths and limit lines.
//
// The hosts (the test-setup tree's property pane, and the run dialogs that
// embed a view) show a process or a band through the two-argument
// DisplayObject; the one-argument form of the tree-node view shows nothing
// here. bUpdateObject stays the concrete view's: true when the view's values
// were accepted and written into the process, false when refused (the host
// then keeps the view or the dialog open). A concrete view whose update can
// show a message or move the focus holds an UpdateScope over its update, so
// that an update started meanwhile is refused at once.
//
// Data: the test (not owned; null after construction), set by the concrete
// view's DisplayObject or its embedding constructor. The runtime record is
// CProcessView's (vistal/ViewClasses.h); nothing is made from it by name.
//
// User-interface thread only.

#include "vistal/ui/common/TreeNodeView.h"

class CSession;

class CProcessView : public CTreeNodeView
{
public:
    const CRuntimeClass* GetRuntimeClass() const override;

    // A process view shown through the one-argument path shows nothing and
    // keeps what it shows.
    void DisplayObject(CTreeNode* pNode) override;
    // Shows the node (a process or band of the view's own class) of the
    // test: keeps both, copies every setting into the view (rebuilding every
    // list, as the view is shown again for the next node of its class) and
    // shows the values.
    virtual void DisplayObject(CTreeNode* pNode, CSession* pSession) = 0;

    CSession* pGetSession() const { return m_pSession; }

protected:
    // The form template of the concrete view.
    explicit CProcessView(unsigned int nTemplate, QWidget* pParent = nullptr);

    // Embeds the view in a run dialog as a visible child over the dialog's
    // full width, from the top down to 5 pixels above the dialog's button
    // nReferenceButton (the whole height without that button). A dialog laid
    // out in a vertical box takes the view as its first, stretching item.
    void PlaceInDialog(QWidget& dialog, int nReferenceButton);

    CSession* m_pSession = nullptr;
};
