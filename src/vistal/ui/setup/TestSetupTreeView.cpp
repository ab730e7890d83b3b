#include "vistal/ui/setup/TestSetupTreeView.h"

#include "devices/Device.h"
#include "devices/MeasurementResources.h"
#include "devices/ProxyNode.h"
#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Band.h"
#include "ordovan/Process.h"
#include "ordovan/Session.h"
#include "ordovan/SignalList.h"
#include "ordovan/TreeNodePair.h"
#include "persist/Exception.h"
#include "support/LimitLine.h"
#include "support/Menu.h"
#include "toolwell/AppAccess.h"
#include "toolwell/Application.h"
#include "toolwell/MessageFunctions.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/common/ProcessView.h"
#include "vistal/ui/common/ViewFactory.h"
#include "vistal/ui/setup/ResourceSelectionView.h"
#include "vistal/ui/setup/SetupTexts.h"
#include "vistal/ui/setup/TreeNodeCtrl.h"
#include "widgery/ui/WindowRecords.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSplitter>
#include <QVBoxLayout>

#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr unsigned int IDS_AMBIENT_LISTS = 347;
constexpr unsigned int IDS_LIMIT_LINES = 348;
constexpr unsigned int IDS_TEST_SEQUENCE = 369;
constexpr unsigned int IDS_RECEIVER = 350;
constexpr unsigned int IDS_AMBIENT_LIST = 361;
constexpr unsigned int IDS_SIGNAL_PATH = 368;
constexpr unsigned int IDS_LIMIT_LINES_HELP = 3507;
constexpr unsigned int IDS_USE_RESOURCE_VERSION = 3549;

template <class T> bool bIs(const CTreeNode* node)
{
    return dynamic_cast<const T*>(node) != nullptr;
}

// The text of a path after its first element ("" when it has one only).
CString WithoutFirstElement(const CString& path)
{
    const std::string& text = path.str();
    const auto caret = text.find('^');
    return caret == std::string::npos ? CString() : CString(text.substr(caret + 1).c_str());
}

// The second element of a path: the section of a node below the root.
CString SectionOf(const CString& path)
{
    const std::string rest = WithoutFirstElement(path).str();
    return CString(rest.substr(0, rest.find('^')).c_str());
}

CMessageTarget* pMainWindow()
{
    IApplication* app = pGetApp();
    return app ? app->pGetMainWnd() : nullptr;
}
} // namespace

bool CTestSetupTreeView::s_bFirstSelection = true;

CTestSetupTreeView::CTestSetupTreeView(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QString::number(TEMPLATE));
    m_pTree = new CTreeNodeCtrl(this);
    m_pTree->setObjectName(QString::number(IDC_TREE));
    m_pTree->SetOwner(this);
    m_pTree->installEventFilter(this);
    m_pTree->viewport()->installEventFilter(this);
    m_pTree->viewport()->setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTree);
}

CTestSetupTreeView::~CTestSetupTreeView()
{
    // The control stops being a view of the pair.
    m_pTree->Display(nullptr, 0);
}

// --- Showing a test and its sections ---

void CTestSetupTreeView::Display(CSession* pSession, CTreeNode* pLibraryRoot, CTreeNode* pPairNode)
{
    if (pSession == m_pSession && pLibraryRoot == m_pLibraryRoot && pPairNode == m_pPair)
        return;
    m_pSession = pSession;
    m_pLibraryRoot = pLibraryRoot;
    if (m_pPair)
    {
        m_pTree->Display(nullptr, 0);
        pReplacePane(VIEW_CLASS(CBlankView));
        // What the pane showed belongs to the test shown before.
        ForgetShownNode();
    }
    m_pPair = dynamic_cast<CTreeNodePair*>(pPairNode);
    if (CMessageTarget* main = pMainWindow())
        main->SendMessage(WM_SET_HELP_VIEW, IDS_LIMIT_LINES, IDS_LIMIT_LINES_HELP);
    SelectNode(LexLoadString(IDS_LIMIT_LINES), false, false, false, 0, 0);
}

CString* CTestSetupTreeView::pRememberedPath(const CString& sSection)
{
    const std::pair<unsigned int, std::size_t> slots[] = {{IDS_LIMIT_LINES, 0},
                                                          {setup_texts::IDS_EQUIPMENT, 1},
                                                          {setup_texts::IDS_SIGNAL_PATHS, 2},
                                                          {IDS_AMBIENT_LISTS, 3},
                                                          {IDS_TEST_SEQUENCE, 3}};
    for (const auto& [id, slot] : slots)
        if (sSection == LexLoadString(id))
            return &m_remembered[slot];
    return nullptr;
}

void CTestSetupTreeView::SelectNode(const CString& sSection, bool bCollapseOthers, bool bExpand,
                                    bool bExpandSubNodes, UINT nType, int nNumber)
{
    if (!m_pPair)
        return;
    const CString* remembered = pRememberedPath(sSection);
    CTreeNode* section = m_pPair->pGetNodeFromPath(sSection, nType, nNumber);
    CTreeNode* node = remembered && !remembered->IsEmpty()
                          ? m_pPair->pGetNodeFromPath(*remembered, nType, nNumber)
                          : nullptr;
    if (!section)
        return;
    m_pTree->Display(section, 1);
    if (node)
        SelectNode(node, bCollapseOthers, bExpand, bExpandSubNodes);
    // The tree shows another section now; without a node selected in it the
    // pane shows none, not the one of the section shown before.
    if (!m_pTree->pGetSelectedNode())
        ShowNoNode();
}

void CTestSetupTreeView::ForgetShownNode()
{
    m_pShownNode = nullptr;
    m_pShownPair = nullptr;
    m_pDisplayed = nullptr;
    m_displayedLife.reset();
    m_shownLife.reset();
}

void CTestSetupTreeView::ShowNoNode()
{
    ForgetShownNode();
    CTreeNodeView* pane = pGetPropertyView();
    if (pane && pane->GetRuntimeClass() != VIEW_CLASS(CBlankView))
        pReplacePane(VIEW_CLASS(CBlankView));
}

void CTestSetupTreeView::SelectNode(CTreeNode* pNode, bool bCollapseOthers, bool bExpand,
                                    bool bExpandSubNodes)
{
    CTreeNode* before = m_pTree->pGetSelectedNode();
    m_pTree->SelectNode(pNode, bCollapseOthers, bExpand, bExpandSubNodes);
    // The control tells only of the user's selections; this one changes the
    // pane as well.
    if (CTreeNode* now = m_pTree->pGetSelectedNode(); now != before)
        OnTreeNodeSelChanged(now);
}

void CTestSetupTreeView::ExpandNode(CTreeNode* pNode, bool bExpandSubNodes)
{
    m_pTree->ExpandNode(pNode, bExpandSubNodes);
}

void CTestSetupTreeView::ExpandNode(const CString& sPath, UINT nType, int nNumber,
                                    bool bExpandSubNodes)
{
    if (m_pPair)
        if (CTreeNode* node = m_pPair->pGetNodeFromPath(sPath, nType, nNumber))
            m_pTree->ExpandNode(node, bExpandSubNodes);
}

void CTestSetupTreeView::OnTreeNodeSelChanged(CTreeNode* pNode)
{
    if (m_bRestoringSelection)
        return;
    // The node shown is left: what the user changed in its pane is written
    // back before the next node's view replaces it (not when its item left
    // the tree with it). A refusal keeps the user in the pane, on the node
    // shown.
    const bool bStillInTree =
        !m_displayedLife.expired() && m_pTree->hGetItemFromNode(m_pDisplayed, false);
    if (bStillInTree && !bLeaveShownNode())
    {
        m_bRestoringSelection = true;
        m_pTree->SelectNode(m_pDisplayed, false, false, false);
        m_bRestoringSelection = false;
        if (CTreeNodeView* pane = pGetPropertyView())
            pane->setFocus(Qt::OtherFocusReason);
        return;
    }
    DisplayPropertyView(pNode);
    Remember(pNode);
}

void CTestSetupTreeView::Remember(CTreeNode* pNode)
{
    const bool bFirst = s_bFirstSelection;
    s_bFirstSelection = false;
    if (!pNode || bFirst)
        return;
    const CString path = pNode->sGetPathFromRoot();
    if (CString* slot = pRememberedPath(SectionOf(path)))
        *slot = path;
}

// --- The property pane ---

CTreeNodeView* CTestSetupTreeView::pGetPropertyView() const
{
    auto* splitter = qobject_cast<QSplitter*>(parentWidget());
    return splitter && splitter->count() > 1 ? dynamic_cast<CTreeNodeView*>(splitter->widget(1))
                                             : nullptr;
}

CTreeNodeView* CTestSetupTreeView::pReplacePane(const CRuntimeClass* pClass)
{
    auto* splitter = qobject_cast<QSplitter*>(parentWidget());
    if (!splitter || splitter->count() < 2)
        return nullptr;
    CTreeNodeView* view = view_factory::pCreateView(pClass, nullptr);
    view->resize(0, 0);
    std::unique_ptr<QWidget> old(splitter->replaceWidget(1, view));
    return view;
}

void CTestSetupTreeView::RestoreShownNode(CTreeNode* pNode)
{
    CDB* db = pNode->pGetDB();
    if (!db)
        return;
    NODEPOS subs;
    NODEPOS protos;
    const bool bInMemory =
        pNode->pGetFirstSubNode(subs) != nullptr || pNode->pGetFirstProtoSubNode(protos) != nullptr;
    try
    {
        pNode->Restore(db, false, bInMemory);
    }
    catch (const std::exception& failure)
    {
        // Reported; the pane shows what is in memory.
        ExceptionMessage(setup_texts::IDS_ERROR, &failure, this);
    }
}

void CTestSetupTreeView::TakeLibraryChanges()
{
    if (auto* library = dynamic_cast<CMeasurementResources*>(m_pLibraryRoot))
        library->TakeOutsideChanges();
}

void CTestSetupTreeView::DisplayPropertyView(CTreeNode* pNode)
{
    // The pane opens on the node as stored now.
    TakeLibraryChanges();
    // Edits of a library node another program deleted are not kept: the
    // pane that held them says so as it goes on to another node.
    if (CTreeNodeView* pane = pGetPropertyView(); pane && m_bShownInLibrary &&
                                                  !m_shownLife.expired() &&
                                                  !bShownNodeInLibrary() && pane->bChangedByUser())
        TellDroppedEdits(*pane);
    m_bGreyedWithEdits = false;
    m_pDisplayed = pNode;
    m_displayedLife = pNode ? pNode->wGetLifeToken() : std::weak_ptr<const void>();
    FillPropertyView(pNode);
    m_shownLife = m_pShownNode ? m_pShownNode->wGetLifeToken() : std::weak_ptr<const void>();
    m_bShownInLibrary = bShownNodeInLibrary();
    m_nShownReloads = m_pShownNode ? m_pShownNode->nGetOutsideReloads() : 0;
    if (CTreeNodeView* pane = pGetPropertyView())
    {
        // Input reaches the pane only while the test allows the node to be
        // changed; the pane greyed says so.
        pane->SetEditGate([tree = QPointer<CTestSetupTreeView>(this)]
                          { return !tree || tree->bShownNodeEditable(); });
        pane->SetHostStore([tree = QPointer<CTestSetupTreeView>(this)]
                           { return tree && tree->bLeaveShownNode(); });
        pane->MarkShown();
    }
}

void CTestSetupTreeView::FillPropertyView(CTreeNode* pNode)
{
    m_pShownNode = pNode;
    m_pShownPair = nullptr;
    if (!pNode)
        return;
    bool bLimitLinePair = false;
    if (auto* pair = dynamic_cast<CTreeNodePair*>(pNode))
    {
        m_pShownPair = pair;
        CTreeNode* first = pair->pGetFirst();
        CTreeNode* second = pair->pGetSecond();
        m_pShownNode = first ? first : second;
        // Resources the test holds a copy of show the test's copy.
        if (first && second &&
            (bIs<CLimitLine>(first) || bIs<CDevice>(first) || bIs<CSignalList>(first) ||
             bIs<CProxyNode>(first)))
            m_pShownNode = second;
        bLimitLinePair = first && second && bIs<CLimitLine>(first);
    }
    auto* resources = dynamic_cast<CMeasurementResources*>(m_pLibraryRoot);
    if (auto* link = dynamic_cast<CProxyNode*>(m_pShownNode))
    {
        if (CTreeNode* copy = link->pGetEmbeddedResource())
            m_pShownNode = copy;
        else
        {
            const CString path = WithoutFirstElement(bLimitLinePair ? link->sGetPathFromRoot()
                                                                    : link->sGetResourcePath());
            CTreeNode* found = m_pSession ? m_pSession->pGetNodeFromPath(path, link->nGetType(),
                                                                         link->nGetNumber())
                                          : nullptr;
            m_pShownNode = found && found != link ? found : link->pGetResourceNode(resources);
        }
    }
    if (!m_pShownNode)
        return;

    const CRuntimeClass* viewClass = VIEW_CLASS(CBlankView);
    if (const CRuntimeClass* own = m_pShownNode->pGetViewRTClass())
        viewClass = own;
    if (m_pSession && m_pShownNode == m_pSession->pGetSignalList())
        viewClass = VIEW_CLASS(CAmbientListView);
    if (!view_factory::bIsBound(viewClass))
        viewClass = VIEW_CLASS(CBlankView);

    RestoreShownNode(m_pShownNode);

    CTreeNodeView* pane = pGetPropertyView();
    if (pane && pane->GetRuntimeClass() != viewClass)
        pane = pReplacePane(viewClass);
    if (!pane)
        return;
    pane->setEnabled(bShownNodeEditable());

    if (auto* folder = dynamic_cast<CTestResourceFolder*>(m_pShownNode);
        folder && folder->nGetType() == IDS_SIGNAL_PATH)
    {
        CTreeNode* equipment =
            m_pLibraryRoot
                ? m_pLibraryRoot->pGetSubNode(LexLoadString(setup_texts::IDS_EQUIPMENT), 0, 0)
                : nullptr;
        if (auto* selection = dynamic_cast<CResourceSelectionView*>(pane); selection && equipment)
        {
            selection->DisplayObject(m_pShownPair ? static_cast<CTreeNode*>(m_pShownPair) : folder,
                                     equipment, m_pTree, false);
            m_pTree->setFocus();
            return;
        }
    }
    if (bIs<CProcess>(m_pShownNode) || bIs<CBand>(m_pShownNode))
        if (auto* process = dynamic_cast<CProcessView*>(pane))
        {
            process->DisplayObject(m_pShownNode, m_pSession);
            m_pTree->setFocus();
            return;
        }
    if (m_pShownPair && (pane->GetRuntimeClass() == VIEW_CLASS(CLimitCollectionView) ||
                         pane->GetRuntimeClass() == VIEW_CLASS(CNameCollectionView)))
        pane->DisplayObject(m_pShownPair);
    else
        pane->DisplayObject(m_pShownNode);
    m_pTree->setFocus();
}

bool CTestSetupTreeView::bUpdateInProgress() const
{
    const CTreeNodeView* pane = pGetPropertyView();
    return pane && pane->bUpdateInProgress();
}

bool CTestSetupTreeView::bShownNodeEditable() const
{
    // A node of the resource library takes the user's edits during a run
    // that does not read it, as at any other time.
    if (bInLibrary(m_pShownNode))
        return !m_pShownNode->bChangeHeld();
    const CSession* test = m_displayedLife.expired() ? nullptr : CSession::pGetTestOf(m_pDisplayed);
    if (!test)
        test = CSession::pGetTestOf(m_pShownNode);
    if (!test)
        return true;
    // The test's own signal list takes cell edits while a run is paused.
    const bool bSignalList =
        m_pShownNode && m_pShownNode == static_cast<const CTreeNode*>(test->pGetSignalList());
    return test->bMayEdit(bSignalList ? CSession::EDIT_SIGNAL_CELLS : CSession::EDIT_TEST);
}

void CTestSetupTreeView::UpdatePaneEditable()
{
    CTreeNodeView* pane = pGetPropertyView();
    if (!pane || !m_pShownNode)
        return;
    const bool bEditable = bShownNodeEditable();
    if (bEditable == !pane->testAttribute(Qt::WA_ForceDisabled))
        return;
    // A run holds the test: the whole pane is read-only, what the user typed
    // before stays shown, greyed. When the run has ended the pane comes back:
    // with those edits, to be written when the node is left, or else with
    // the values the node holds now.
    m_bGreyedWithEdits = !bEditable && pane->bChangedByUser();
    pane->setEnabled(bEditable);
    if (bEditable && !pane->bChangedByUser())
        DisplayPropertyView(m_pDisplayed);
}

void CTestSetupTreeView::DropEdits()
{
    if (pGetPropertyView() && m_pDisplayed && !m_displayedLife.expired())
        DisplayPropertyView(m_pDisplayed);
}

bool CTestSetupTreeView::bUpdateObject()
{
    // The write may take the pane's node out of the tree, the pane with it.
    const QPointer<CTreeNodeView> pane = pGetPropertyView();
    // A node deleted meanwhile takes nothing.
    if (!pane || !m_pDisplayed || m_displayedLife.expired() || !m_pShownNode ||
        m_shownLife.expired())
        return true;
    if (pane->bUpdateInProgress())
        return false;
    const PANE_WRITE written = eWritePane(*pane);
    switch (written)
    {
    case PANE_WRITE::CHANGED_ELSEWHERE:
    {
        // The pane shows the node as the other program stored it, and a
        // click in the tree leaves the user there to see it.
        const CString name = m_pShownNode->sGetName();
        DisplayPropertyView(m_pDisplayed);
        m_bShownAsStoredNow = true;
        WarningMessage(setup_texts::IDS_CHANGED_ELSEWHERE, this, name.c_str());
        return true;
    }
    case PANE_WRITE::DELETED_ELSEWHERE:
        if (pane)
            TellDroppedEdits(*pane);
        return true;
    case PANE_WRITE::RUN_HOLDS:
    {
        // A run holds the test: nothing is written. Edits typed before it
        // began are dropped, and the user is told why; a pane greyed before
        // anything was typed holds none.
        const bool bTyped =
            !pane || !pane->testAttribute(Qt::WA_ForceDisabled) || m_bGreyedWithEdits;
        if (pane)
            pane->setEnabled(false);
        if (bTyped)
            WarningMessage(CSession::IDS_TEST_RUNNING, this);
        DisplayPropertyView(m_pDisplayed);
        return true;
    }
    case PANE_WRITE::REFUSED:
    case PANE_WRITE::FAILED:
        return false;
    case PANE_WRITE::WRITTEN:
        if (!m_shownLife.expired())
            m_pShownNode->UpdateViewsNodeModified(CNodeSender(), m_pShownNode, nullptr);
        if (CTreeNodeView* shown = pGetPropertyView())
            shown->MarkShown();
        return true;
    case PANE_WRITE::NOTHING:
        break;
    }
    return true;
}

bool CTestSetupTreeView::bLeaveShownNode()
{
    m_bShownAsStoredNow = false;
    const bool bStored = bUpdateObject();
    return bStored && !std::exchange(m_bShownAsStoredNow, false);
}

bool CTestSetupTreeView::bShownNodeInLibrary() const
{
    return !m_shownLife.expired() && bInLibrary(m_pShownNode);
}

bool CTestSetupTreeView::bInLibrary(const CTreeNode* pNode) const
{
    if (!pNode || !m_pLibraryRoot)
        return false;
    // A node another program deleted has left its folder's list, though it
    // may still name the folder while its deletion is told.
    const CTreeNode* node = pNode;
    while (CTreeNode* parent = node->pGetParent())
    {
        if (parent != m_pLibraryRoot && parent->pGetSubNode(node) != node)
            return false;
        node = parent;
    }
    return node == m_pLibraryRoot;
}

void CTestSetupTreeView::TellDroppedEdits(CTreeNodeView& pane)
{
    // Told once: the pane's values count as shown from now on.
    const CString name = m_shownLife.expired() ? CString() : m_pShownNode->sGetName();
    pane.MarkShown();
    WarningMessage(setup_texts::IDS_DELETED_ELSEWHERE, this, name.c_str());
}

CTestSetupTreeView::PANE_WRITE CTestSetupTreeView::eWritePane(CTreeNodeView& pane)
{
    // Only what the user changed is written, and only once; what another
    // program changed meanwhile is taken in any case, first. The take may
    // take the node shown out of the tree, which then goes on to another
    // node, its pane replaced (the dropped edits told there): nothing more
    // of this pane then.
    const QPointer<CTreeNodeView> alive(&pane);
    const CTreeNode* shown = m_pShownNode;
    TakeLibraryChanges();
    if (!alive || pGetPropertyView() != &pane || m_pShownNode != shown)
        return PANE_WRITE::NOTHING;
    if (m_displayedLife.expired() || m_shownLife.expired() || !pane.bChangedByUser())
        return PANE_WRITE::NOTHING;
    // A library node that another program deleted is not brought back.
    if (m_bShownInLibrary && !bShownNodeInLibrary())
        return PANE_WRITE::DELETED_ELSEWHERE;
    // The pane's values are of the copy it last showed: the tree's, or the
    // one the pane itself showed again since (an import does).
    const unsigned reloads = m_pShownNode->nGetOutsideReloads();
    const bool bPaneShowsReload =
        pane.pGetNode() == m_pShownNode && pane.nGetShownReloads() == reloads;
    if (reloads != m_nShownReloads && !bPaneShowsReload)
        return PANE_WRITE::CHANGED_ELSEWHERE;
    if (!bShownNodeEditable())
        return PANE_WRITE::RUN_HOLDS;
    // The library node as read, before the pane's values go into it: the
    // write compares the stored rows with it, as the node then holds the
    // values the user typed.
    CDB* db = m_bShownInLibrary ? m_pShownNode->pGetDB() : nullptr;
    std::unique_ptr<CTreeNode> asRead;
    if (db)
    {
        try
        {
            m_pShownNode->RestoreNotInMemory(db);
        }
        catch (const CException& failure)
        {
            ExceptionMessage(setup_texts::IDS_ERROR, &failure, this);
            return PANE_WRITE::FAILED;
        }
        asRead.reset(m_pShownNode->pClone());
        if (!asRead)
        {
            ErrorMessage(setup_texts::IDS_OUT_OF_MEMORY, this);
            return PANE_WRITE::FAILED;
        }
    }
    // A question about a value is asked now, before the write locks the
    // library for every other program.
    if (!pane.bUpdateObject())
        return PANE_WRITE::REFUSED;
    // Edits the pane undid (its error dialog's Undo Edit shows the stored
    // values again) wrote nothing: nothing to save or tell.
    if (!pane.bChangedByUser() || m_shownLife.expired())
        return PANE_WRITE::NOTHING;
    const bool bWritten =
        m_pShownNode->bWrite([this] { m_pShownNode->Save(nullptr, true, false); }, asRead.get());
    if (!alive || m_shownLife.expired())
        return PANE_WRITE::NOTHING;
    if (bWritten)
        return PANE_WRITE::WRITTEN;
    if (m_pShownNode->nGetOutsideReloads() != reloads)
        return PANE_WRITE::CHANGED_ELSEWHERE;
    // Refused or failed, and told: the node is as stored again, and the
    // pane keeps the user's values for the next write.
    if (db)
    {
        try
        {
            m_pShownNode->ReadAgain(db);
        }
        catch (const CException&) // told by the write; the pane still holds the values
        {
        }
    }
    return PANE_WRITE::FAILED;
}

bool CTestSetupTreeView::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const bool bViewport = pWatched == m_pTree->viewport();
    switch (pEvent->type())
    {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A click into the tree, wherever the window system has put the
        // focus by then: the pane writes back what was changed in it first;
        // a refusal eats the click.
        if (bViewport && !bLeaveShownNode())
            return true;
        break;
    case QEvent::FocusIn:
        // The keyboard takes the user from the pane into the tree: what was
        // changed there is written back, as on a click.
        if (pWatched == m_pTree)
        {
            const auto reason = static_cast<QFocusEvent*>(pEvent)->reason();
            const bool bFromUser = reason == Qt::TabFocusReason ||
                                   reason == Qt::BacktabFocusReason ||
                                   reason == Qt::ShortcutFocusReason;
            if (bFromUser && !bLeaveShownNode())
            {
                // The focus goes back to the view that refused.
                if (CTreeNodeView* pane = pGetPropertyView())
                    pane->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
        break;
    case QEvent::MouseMove:
        if (bViewport)
            ShowHoverCursor(static_cast<QMouseEvent*>(pEvent)->position().toPoint());
        break;
    default:
        break;
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

// The hover cursor over a label of any node but the equipment folder and
// the receivers.
void CTestSetupTreeView::ShowHoverCursor(const QPoint& pos)
{
    QTreeWidgetItem* item = m_pTree->itemAt(pos);
    const CTreeNode* node = m_pTree->pGetNodeFromItem(item);
    if (node && node->nGetType() != setup_texts::IDS_EQUIPMENT && node->nGetType() != IDS_RECEIVER)
        m_pTree->viewport()->setCursor(Qt::PointingHandCursor);
    else
        m_pTree->viewport()->unsetCursor();
}

void CTestSetupTreeView::OnTreeNodeLabelEdited(CTreeNode* pNode)
{
    if (!pNode)
        return;
    pNode->Save(nullptr, true, false);
    DisplayPropertyView(pNode);
}

// --- Messages of the tree control ---

LRESULT CTestSetupTreeView::OnTreeNodeMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_TREENODE_ADDED:
        if (const auto* record = reinterpret_cast<const TREENODE_PAIR*>(lParam))
            OnTreeNodeAdded(record->first, record->second);
        return 0;
    case WM_TREENODE_MODIFIED:
        if (const auto* record = reinterpret_cast<const TREENODE_PAIR*>(lParam))
            OnTreeNodeModified(record->first, record->second);
        return 0;
    case WM_TREENODE_GET_ENABLE:
        // Nodes of the test sequence are shown as they are, not as pairs.
        if (const auto* pair = dynamic_cast<CTreeNodePair*>(reinterpret_cast<CTreeNode*>(lParam));
            pair && !pair->pGetSecond() && bIs<CProxyNode>(pair->pGetFirst()))
            *reinterpret_cast<bool*>(wParam) = pair->pGetFirst()->bIsEnabled();
        return 0;
    case WM_TREENODE_GET_VALID:
        if (auto* pair = dynamic_cast<CTreeNodePair*>(reinterpret_cast<CTreeNode*>(lParam));
            pair &&
            (bLinksNoDevice(*pair) ||
             (pair->pGetSecond() && m_pSession &&
              m_pSession->bResourceMismatch(pair->pGetSecond(),
                                            dynamic_cast<CMeasurementResources*>(m_pLibraryRoot)))))
            *reinterpret_cast<bool*>(wParam) = false;
        return 0;
    case WM_TREENODE_ENABLE_CHANGING:
        OnEnableChanging(wParam != 0, reinterpret_cast<CTreeNode*>(lParam));
        return 0;
    case WM_TREENODE_ADD_COMMANDS_TO_MENU:
        if (auto* pair = dynamic_cast<CTreeNodePair*>(m_pTree->pGetSelectedNode());
            pair && pair->pGetFirst() && pair->pGetSecond())
        {
            CTreeNode* second = pair->pGetSecond();
            const auto* link = dynamic_cast<CProxyNode*>(second);
            if (bIs<CDevice>(second) || bIs<CSignalPath>(second) ||
                (link && link->pGetEmbeddedResource()))
                reinterpret_cast<CMenu*>(lParam)->AppendMenu(
                    ID_USE_RESOURCE_VERSION, LexLoadString(IDS_USE_RESOURCE_VERSION));
        }
        return 0;
    case WM_COMMAND:
        return OnCommand(wParam, lParam) ? 1 : 0;
    default:
        return 0; // the name never is refused; other notices need nothing
    }
}

// A device of a signal path (the test's when the pair holds one) that is a
// link whose device is found nowhere: the path is never measured with.
bool CTestSetupTreeView::bLinksNoDevice(const CTreeNodePair& pair) const
{
    auto* resources = dynamic_cast<CMeasurementResources*>(m_pLibraryRoot);
    CTreeNode* shown = pair.pGetSecond() ? pair.pGetSecond() : pair.pGetFirst();
    auto* link = dynamic_cast<CProxyNode*>(shown);
    return resources && link && bIs<CSignalPath>(link->pGetParent()) &&
           !CSignalPath::bFindsDevice(*link, resources);
}

void CTestSetupTreeView::OnTreeNodeAdded(CTreeNode* pParent, CTreeNode* pNode)
{
    // A node another program added is shown where it stands, not selected.
    if (CTreeNode::bTakingOutsideChanges())
        return;
    CTreeNode* parent = pParent;
    if (auto* pair = dynamic_cast<CTreeNodePair*>(pParent))
        parent = pair->pGetFirst() ? pair->pGetFirst() : pair->pGetSecond();
    // Equipment added to a signal path keeps the path selected.
    if (!bIs<CSignalPath>(parent))
        SelectNode(pNode, false, false, false);
}

void CTestSetupTreeView::OnTreeNodeModified(CTreeNode* pNode, CTreeNode* pNewNode)
{
    CTreeNodeView* pane = pGetPropertyView();
    // Another program's change of the node shown: the user's edits in the
    // pane stay until the pane is left, which tells and drops them.
    if (pNode && pNode == m_pShownNode && CTreeNode::bTakingOutsideChanges() && pane &&
        pane->bChangedByUser())
        return;
    if (pNode && pNode == m_pShownNode)
    {
        m_pShownNode = pNewNode;
        m_shownLife = pNewNode ? pNewNode->wGetLifeToken() : std::weak_ptr<const void>();
        m_nShownReloads = pNewNode ? pNewNode->nGetOutsideReloads() : 0;
        if (pane)
        {
            pane->DisplayObject(pNewNode);
            pane->MarkShown();
        }
        return;
    }
    if (!m_pShownNode || !m_pShownPair || pNode != m_pShownPair)
        return;
    for (CTreeNode* side : {m_pShownPair->pGetFirst(), m_pShownPair->pGetSecond()})
    {
        const auto* link = dynamic_cast<CProxyNode*>(side);
        if (side &&
            (m_pShownNode == side || (link && m_pShownNode == link->pGetEmbeddedResource())))
            return;
    }
    DisplayPropertyView(m_pShownPair);
}

void CTestSetupTreeView::OnEnableChanging(bool bEnable, CTreeNode* pNode)
{
    auto* pair = dynamic_cast<CTreeNodePair*>(pNode);
    if (!pair)
        return;
    CTreeNode* first = pair->pGetFirst();
    const bool bAmbientList = bIs<CSignalList>(first) ||
                              (bIs<CProxyNode>(first) && first->nGetType() == IDS_AMBIENT_LIST);
    if (bEnable && bAmbientList)
        if (CTreeNode* parent = pair->pGetParent())
        {
            // One ambient list at most is enabled.
            std::vector<CTreeNode*> others;
            NODEPOS pos;
            for (CTreeNode* sub = parent->pGetFirstSubNode(pos); sub;
                 sub = parent->pGetNextSubNode(pos))
                if (sub != pair && sub->bIsEnabled())
                    others.push_back(sub);
            for (CTreeNode* other : others)
                other->Enable(false);
        }
    if (first && m_pSession)
    {
        if (bEnable)
            m_pSession->AddResource(first);
        else
            m_pSession->RemoveResource(first);
    }
}

// --- Commands ---

bool CTestSetupTreeView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0 || (wParam & 0xFFFF) != ID_USE_RESOURCE_VERSION)
        return false;
    return bUseResourceVersion();
}

bool CTestSetupTreeView::bUseResourceVersion()
{
    auto* pair = dynamic_cast<CTreeNodePair*>(m_pTree->pGetSelectedNode());
    CTreeNode* second = pair ? pair->pGetSecond() : nullptr;
    if (!second)
        return false;
    // The test's copy is replaced only while no run holds the test.
    if (m_pSession && m_pSession->bRefuseEdit(CSession::EDIT_TEST, this))
        return true;
    auto* resources = dynamic_cast<CMeasurementResources*>(m_pLibraryRoot);
    if (auto* link = dynamic_cast<CProxyNode*>(second))
    {
        CTreeNode* copy = link->pGetEmbeddedResource();
        if (!copy)
            return true;
        const std::weak_ptr<const void> pairLife = pair->wGetLifeToken();
        if (!link->SetEmbeddedResource(nullptr, false))
            return true;
        CTreeNode* library = link->pGetLinkedNode(resources);
        auto* list = dynamic_cast<CSignalList*>(copy);
        const bool bTestsOwnList = m_pSession && copy == m_pSession->pGetSignalList();
        if (auto* libraryList = dynamic_cast<CSignalList*>(library); list && libraryList)
        {
            // The copy's ambients are replaced by the library list's.
            list->DeleteAmbients();
            std::vector<CSignal*> signals;
            libraryList->GetSignalListCopy(signals);
            list->Insert(signals, CNodeSender());
        }
        else
        {
            // The test's own signal list is never deleted here.
            if (!bTestsOwnList)
                delete copy;
            if (CTreeNode* parent = link->pGetParent(); parent && parent->RemoveSubNode(link))
                parent->AddSubNode(link, nullptr);
        }
        // Adding the link again may have rebuilt the pair.
        DisplayPropertyView(pairLife.expired() ? m_pTree->pGetSelectedNode() : pair);
        return true;
    }
    const bool bPath = bIs<CSignalPath>(second);
    if (!bPath && !bIs<CDevice>(second))
        return false;
    const CString path = bPath ? second->sGetPathFromRoot() : CString();
    const std::weak_ptr<const void> pairLife = pair->wGetLifeToken();
    if (CTreeNode* parent = second->pGetParent(); parent && !parent->RemoveSubNode(second))
        return true;
    std::unique_ptr<CTreeNode> removed(second);
    if (!pairLife.expired())
        pair->SetSecond(nullptr);
    if (bPath && m_pLibraryRoot && m_pSession)
        if (CTreeNode* libraryPath = m_pLibraryRoot->pGetNodeFromPath(
                WithoutFirstElement(path), removed->nGetType(), removed->nGetNumber()))
            m_pSession->AddResource(libraryPath);
    // The pane shows the pair's remaining side before the removed node goes.
    DisplayPropertyView(pairLife.expired() ? m_pTree->pGetSelectedNode() : pair);
    return true;
}

// --- Unit changes ---

LRESULT CTestSetupTreeView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_UPDATE_FREQ_UNITS || message == WM_UPDATE_AMP_UNITS)
    {
        if (m_pTree->pGetSelectedNode())
            if (CTreeNodeView* pane = pGetPropertyView())
                pane->SendMessage(message, 0, 0);
        return 0;
    }
    return CMessageTarget::WindowProc(message, wParam, lParam);
}
