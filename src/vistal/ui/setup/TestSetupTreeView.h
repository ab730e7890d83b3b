#pragma once
// CTestSetupTreeView: the left pane of the test-setup view. It shows one
// section ("Limit Lines", "Equipment", ...) of the node pair that joins the
// resource library with the test in a tree-node control (control 1000) and
// drives the property pane beside it: for the selected node it picks the
// view class from the registry of known views (an unknown or unbuilt one is
// CBlankView), swaps the pane only when that class changes and hands the
// view its node. When the user leaves the node shown, by a click on another
// node (whichever widget the window system gave the focus first), by the
// keyboard or by a command that selects another node, the view writes back
// what the user changed in it, once, before the next node is shown; a
// refusal, or an update still running, keeps the user in the view on that
// node. While a run holds the test (CSession::bMayEdit) the pane of a node of
// the test is read-only as a whole (its input is eaten and it is greyed) and
// stores nothing; edits made before a run began are dropped with 3526 when
// the view is left, or written as usual when the run ended first.
//
// Enabling and disabling in the tree add and remove the library node as a
// resource of the test (one ambient list at most is enabled); the context
// menu of a test copy offers command 13 "Use resource database version",
// which gives the test the library's version again. The pane is shown again
// before a removed node is deleted; an ambient list taken out of its link is
// the test's own list: its ambients are refreshed, it is never deleted.
//
// Data: the tree control (a Qt child), the test, the library root and the
// pair shown (not owned; null after construction), the node and the pair the
// pane shows (not owned; cleared when another test is shown), one remembered
// path a section (the last node selected in it; "Ambient Lists" and "Test
// Sequence" share one), and the class-wide first-selection flag (set at
// program start; the first selection is not remembered). The property pane
// is the second widget of the QSplitter that is this view's parent; without
// one the pane is left alone.
//
// User-interface thread only; unit changes (35081, 35082) reach it as a
// message target.

#include "platform/MessageTarget.h"
#include "platform/String.h"
#include "vistal/ui/setup/TreeNodeCtrlOwner.h"

#include <QWidget>

#include <array>
#include <memory>

class CRuntimeClass;
class CSession;
class CTreeNode;
class CTreeNodeCtrl;
class CTreeNodePair;
class CTreeNodeView;

class CTestSetupTreeView : public QWidget, public CMessageTarget, public ITreeNodeCtrlOwner
{
public:
    static constexpr unsigned int TEMPLATE = 203;
    static constexpr unsigned int IDC_TREE = 1000;
    // "Use resource database version".
    static constexpr UINT ID_USE_RESOURCE_VERSION = 13;

    explicit CTestSetupTreeView(QWidget* pParent = nullptr);
    ~CTestSetupTreeView() override;

    // Shows the test with the library root and the pair node (null: none);
    // nothing when all three are shown already.
    void Display(CSession* pSession, CTreeNode* pLibraryRoot, CTreeNode* pPairNode);
    // Shows a section and reselects the node last selected in it.
    void SelectNode(const CString& sSection, bool bCollapseOthers, bool bExpand,
                    bool bExpandSubNodes, UINT nType, int nNumber);
    void SelectNode(CTreeNode* pNode, bool bCollapseOthers, bool bExpand, bool bExpandSubNodes);
    void ExpandNode(CTreeNode* pNode, bool bExpandSubNodes);
    void ExpandNode(const CString& sPath, UINT nType, int nNumber, bool bExpandSubNodes);
    // Lets the property view write back what the user changed in it (once:
    // nothing when nothing changed since it was shown or last written, or
    // when its node is gone; neither saved nor told when the view undid the
    // edits); false when it refused.
    bool bUpdateObject();
    bool bUpdateInProgress() const;
    // The property view shows its node again as the node holds it, dropping
    // what the user typed and did not store.
    void DropEdits();
    // Chooses, fills and, when its class changes, swaps the property pane.
    void DisplayPropertyView(CTreeNode* pNode);
    // After a change of the run state: a pane greyed because a run held the
    // test is shown again, enabled, once the test allows edits.
    void UpdatePaneEditable();

    // Runs a command of the tree's context menu (lParam 0: from the menu);
    // true when handled.
    bool OnCommand(WPARAM wParam, LPARAM lParam);

    CTreeNodeCtrl& GetTree() const { return *m_pTree; }
    // The view in the property pane, or null.
    CTreeNodeView* pGetPropertyView() const;
    CTreeNode* pGetShownNode() const { return m_pShownNode; }
    CTreeNodePair* pGetShownPair() const { return m_pShownPair; }

    // The program starts with the flag set; tests set it again.
    static void SetFirstSelection(bool bFirst) { s_bFirstSelection = bFirst; }

    LRESULT OnTreeNodeMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTreeNodeSelChanged(CTreeNode* pNode) override;
    void OnTreeNodeLabelEdited(CTreeNode* pNode) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    // The slot of a section's remembered path; null for another section.
    CString* pRememberedPath(const CString& sSection);
    void Remember(CTreeNode* pNode);
    // Replaces the pane by a new view of the class (CBlankView when none is
    // built for it); the new view, or null without a pane.
    CTreeNodeView* pReplacePane(const CRuntimeClass* pClass);
    // The pane shows no node (a blank view).
    void ShowNoNode();
    void ForgetShownNode();
    void RestoreShownNode(CTreeNode* pNode);
    void OnTreeNodeAdded(CTreeNode* pParent, CTreeNode* pNode);
    bool bLinksNoDevice(const CTreeNodePair& pair) const;
    void OnTreeNodeModified(CTreeNode* pNode, CTreeNode* pNewNode);
    void OnEnableChanging(bool bEnable, CTreeNode* pNode);
    bool bUseResourceVersion();
    void ShowHoverCursor(const QPoint& pos);
    // Whether the test (if any) allows the node shown to be changed now: a
    // node of the resource library, whether the run gate lets it change.
    bool bShownNodeEditable() const;
    void FillPropertyView(CTreeNode* pNode);
    // Takes what another program wrote into the library since this program
    // last read it (the tree and the pane then show it).
    void TakeLibraryChanges();
    // How the pane's write back ended.
    enum class PANE_WRITE
    {
        NOTHING,           // nothing to write, or the node is gone
        WRITTEN,           // the node holds the pane's edits and is saved
        REFUSED,           // the pane refused its values
        FAILED,            // the write was refused or failed, and told
        CHANGED_ELSEWHERE, // another program changed the node: nothing written
        DELETED_ELSEWHERE, // another program deleted the node: nothing written
        RUN_HOLDS          // a run holds the test: nothing written
    };
    // The pane's edits written into the shown node and saved: its values are
    // checked first (a question is asked then), and written in the library's
    // one write, which takes what other programs stored; what is to be told
    // is told by the caller, after it.
    PANE_WRITE eWritePane(CTreeNodeView& pane);
    // The pane written back as the tree's node is left by a click or the
    // keyboard: false keeps the user on the node shown (a refusal, a failed
    // write, or the node now shown as another program stored it).
    bool bLeaveShownNode();
    // Whether the node shown (a node) hangs in the resource library now.
    bool bShownNodeInLibrary() const;
    bool bInLibrary(const CTreeNode* pNode) const;
    // Tells once that the pane's edits of a node another program deleted
    // were not kept.
    void TellDroppedEdits(CTreeNodeView& pane);

    CTreeNodeCtrl* m_pTree;
    CSession* m_pSession = nullptr;
    CTreeNode* m_pLibraryRoot = nullptr;
    CTreeNodePair* m_pPair = nullptr;
    CTreeNode* m_pShownNode = nullptr;
    CTreeNodePair* m_pShownPair = nullptr;
    // The tree's node the pane was filled for, and whether it and the node
    // shown still exist.
    CTreeNode* m_pDisplayed = nullptr;
    std::weak_ptr<const void> m_displayedLife;
    std::weak_ptr<const void> m_shownLife;
    // Set while a refused leave selects the node shown again.
    bool m_bRestoringSelection = false;
    // The pane was greyed by a run while it held the user's edits.
    bool m_bGreyedWithEdits = false;
    // The node shown hung in the resource library when the pane showed it.
    bool m_bShownInLibrary = false;
    // The last store showed the node as another program stored it.
    bool m_bShownAsStoredNow = false;
    // How often the node shown had been read again for another program's
    // change when its pane showed it: a pane whose node was read again since
    // holds edits of an older node, which are not written over the change.
    unsigned m_nShownReloads = 0;
    // Limit lines, equipment, signal paths, ambient lists and test sequence.
    std::array<CString, 4> m_remembered;

    static bool s_bFirstSelection;
};
