// The context menu of CTreeNodeCtrl and the commands behind it: new nodes
// from prototypes, delete (undoable for a single node), duplicate, rename,
// move, enable and disable all, copy and paste, and replacing a node by one
// of its siblings.

#include "vistal/ui/setup/TreeNodeCtrl.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/TreeNodePair.h"
#include "ordovan/UndoManager.h"
#include "support/Menu.h"
#include "support/TreeNode.h"
#include "toolwell/AppAccess.h"
#include "toolwell/Application.h"
#include "toolwell/MessageFunctions.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/setup/SetupTexts.h"
#include "vistal/ui/setup/TreeNodeCtrlOwner.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/WindowRecords.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <array>
#include <memory>
#include <new>

namespace
{
constexpr unsigned int IDS_NEW = 365;
constexpr unsigned int IDS_UNTITLED = 359;
constexpr unsigned int IDS_CONFIRM_DELETE = 579;
constexpr unsigned int IDS_RENAME = 1446;
constexpr unsigned int IDS_COPY = 1447;
constexpr unsigned int IDS_PASTE = 1448;
constexpr unsigned int IDS_DUPLICATE = 1450;
constexpr unsigned int IDS_REMOVE = 1461;
constexpr unsigned int IDS_REPLACE_WITH = 1464;
constexpr unsigned int IDS_ENABLE_ALL = 1473;
constexpr unsigned int IDS_DISABLE_ALL = 1474;
constexpr unsigned int IDS_DELETE_FOLDER = 4807;

using NodePtr = std::unique_ptr<CTreeNode>;

// A copy of the node; null when copying fails or allocation runs out.
NodePtr Clone(const CTreeNode& node)
{
    try
    {
        return NodePtr(node.pClone());
    }
    catch (const std::bad_alloc&) // reported as a failed copy
    {
        return nullptr;
    }
}

} // namespace

// --- The menu ---

void CTreeNodeCtrl::AddCommandsToMenu(CMenu& menu)
{
    CTreeNode* node = pGetSelectedNode();
    CTreeNode* parent = pGetSelectedNodeParent();
    const unsigned long flags = node ? node->lGetFlags() : 0;
    if (flags & CTreeNode::CAP_NEW)
    {
        NODEPOS pos;
        UINT index = 0;
        for (CTreeNode* proto = node->pGetFirstProtoSubNode(pos); proto;
             proto = node->pGetNextProtoSubNode(pos), ++index)
            if (proto->bIsDefaultProto())
                menu.AppendMenu(ID_NEW_FIRST + index,
                                sGetMessageText(IDS_NEW, proto->sGetName().c_str()));
    }
    const int separator = menu.GetMenuItemCount();
    if (flags & CTreeNode::CAP_ENABLE_ALL)
    {
        menu.AppendMenu(ID_ENABLE_ALL, LexLoadString(IDS_ENABLE_ALL));
        menu.AppendMenu(ID_DISABLE_ALL, LexLoadString(IDS_DISABLE_ALL));
    }
    if (flags & CTreeNode::CAP_PASTE)
        menu.AppendMenu(ID_PASTE, LexLoadString(IDS_PASTE), pGetHeldNode() != nullptr);
    if (node && parent)
    {
        const unsigned long parentFlags = parent->lGetFlags();
        if (parentFlags & CTreeNode::CAP_DELETE)
            menu.AppendMenu(ID_DELETE, LexLoadString(setup_texts::IDS_DELETE));
        if (parentFlags & CTreeNode::CAP_REMOVE)
            menu.AppendMenu(ID_DELETE, LexLoadString(IDS_REMOVE));
        if (parentFlags & CTreeNode::CAP_REPLACE)
        {
            CMenu& replace = menu.AppendPopup(LexLoadString(IDS_REPLACE_WITH));
            UINT index = 0;
            for (CTreeNode* sub : SubNodes(parent))
            {
                if (sub->sGetName() != node->sGetName())
                    replace.AppendMenu(ID_REPLACE_FIRST + index, sub->sGetName());
                ++index;
            }
        }
        if (parentFlags & CTreeNode::CAP_COPY)
            menu.AppendMenu(ID_COPY, LexLoadString(IDS_COPY));
        if (parentFlags & CTreeNode::CAP_DUPLICATE)
            menu.AppendMenu(ID_DUPLICATE, LexLoadString(IDS_DUPLICATE));
        if (parentFlags & CTreeNode::CAP_RENAME)
            menu.AppendMenu(ID_RENAME, LexLoadString(IDS_RENAME));
        if (parentFlags & CTreeNode::CAP_MOVE)
        {
            menu.AppendMenu(ID_MOVE_UP, LexLoadString(setup_texts::IDS_MOVE_UP),
                            parent->bCanMoveSubNodeUp(node));
            menu.AppendMenu(ID_MOVE_DOWN, LexLoadString(setup_texts::IDS_MOVE_DOWN),
                            parent->bCanMoveSubNodeDown(node));
        }
    }
    if (separator > 0 && separator < menu.GetMenuItemCount())
        menu.InsertSeparator(separator);
}

void CTreeNodeCtrl::FillContextMenu(CMenu& menu)
{
    AddCommandsToMenu(menu);
    CTreeNode* node = pGetSelectedNode();
    QTreeWidgetItem* item = pSelectedItem();
    if (CTreeNode* parent = item ? pGetNodeFromItem(item->parent()) : nullptr)
        parent->AddCommandsToMenu(menu, node, pGetHeldNode(), nullptr);
    else if (node)
        node->AddCommandsToMenu(menu, nullptr, pGetHeldNode(), nullptr);
    Tell(WM_TREENODE_ADD_COMMANDS_TO_MENU, 0, reinterpret_cast<LPARAM>(&menu));
}

QMenu* CTreeNodeCtrl::pCreateQMenu(const CMenu& menu, QWidget* pParent)
{
    auto* shown = new QMenu(pParent);
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
    {
        const CMenu::ITEM& item = menu.GetItem(i);
        if (item.bSeparator)
            shown->addSeparator();
        else if (item.pPopup)
            shown->addMenu(pCreateQMenu(*item.pPopup, shown))->setText(ToQString(item.strText));
        else
        {
            QAction* action = shown->addAction(ToQString(item.strText));
            action->setData(item.nID);
            action->setEnabled(item.bEnabled);
        }
    }
    return shown;
}

void CTreeNodeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint at = event->globalPos();
    const bool bRightClick = event->reason() == QContextMenuEvent::Mouse;
    if (bRightClick)
    {
        if (QTreeWidgetItem* item = itemAt(event->pos()))
            SelectItem(item);
    }
    else if (QTreeWidgetItem* item = pSelectedItem())
        at = viewport()->mapToGlobal(visualItemRect(item).center());
    if (pGetSelectedNode() && m_bRightButtonMenu)
    {
        event->accept();
        ShowContextMenu(at);
    }
    // A right click goes on to the owner once the menu has closed, with the
    // node now under the cursor (the menu's command may have changed it).
    if (bRightClick && m_pOwner)
        m_pOwner->OnTreeNodeRightClick(pGetNodeFromItem(itemAt(event->pos())));
}

void CTreeNodeCtrl::ShowContextMenu(const QPoint& globalPos)
{
    CMenu menu;
    FillContextMenu(menu);
    std::unique_ptr<QMenu> shown(pCreateQMenu(menu, this));
    const QAction* chosen = shown->exec(globalPos);
    const UINT id = chosen ? chosen->data().toUInt() : 0;
    shown.reset();
    if (id != 0)
        OnCommand(id, 0);
}

// --- Routing ---

bool CTreeNodeCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0)
        return false; // a control's notice: the window's default handling
    const auto id = static_cast<UINT>(wParam & 0xFFFF);
    // Every command but Copy may change the test the selection belongs to;
    // New makes a node on the folder's library side where it has one.
    CTreeNode* selected = pGetSelectedNode();
    const bool bNew = id >= ID_FIRST_INDEXED && (id & ID_NEW_FIRST) != 0;
    if (id != ID_COPY && selected && bRefusedByRun(bNew ? &WrittenSide(*selected) : selected))
        return true;
    if (Tell(WM_COMMAND, wParam, 0) != 0)
        return true;
    CTreeNode* node = pGetSelectedNode();
    QTreeWidgetItem* item = pSelectedItem();
    if (CTreeNode* parent = item ? pGetNodeFromItem(item->parent()) : nullptr)
    {
        if (parent->OnCommand(static_cast<short>(id), node, this))
            return true;
    }
    if (node && node->OnCommand(static_cast<short>(id), nullptr, this))
        return true;
    return bRunOperation(id);
}

bool CTreeNodeCtrl::bRunOperation(UINT nID)
{
    if (nID >= ID_FIRST_INDEXED && (nID & ID_REPLACE_FIRST))
    {
        OnReplace(nID);
        return true;
    }
    if (nID >= ID_FIRST_INDEXED && (nID & ID_NEW_FIRST))
    {
        OnNew(nID);
        return true;
    }
    using Operation = void (CTreeNodeCtrl::*)();
    static constexpr std::array<Operation, ID_PASTE - ID_DELETE + 1> operations = {
        &CTreeNodeCtrl::OnDelete,      &CTreeNodeCtrl::OnDuplicate, &CTreeNodeCtrl::OnRename,
        &CTreeNodeCtrl::OnMoveUp,      &CTreeNodeCtrl::OnMoveDown,  &CTreeNodeCtrl::OnEnableNode,
        &CTreeNodeCtrl::OnDisableNode, &CTreeNodeCtrl::OnCopy,      &CTreeNodeCtrl::OnPaste};
    if (nID < ID_DELETE || nID > ID_PASTE)
        return false;
    (this->*operations[nID - ID_DELETE])();
    return true;
}

bool CTreeNodeCtrl::bRefusedByRun(const CTreeNode* pNode)
{
    // A node of the library alone takes changes during a run that does not
    // read it, as at any other time.
    const auto* pair = dynamic_cast<const CTreeNodePair*>(pNode);
    const CTreeNode* library = pair && !pair->pGetSecond() ? pair->pGetFirst() : nullptr;
    if (!library && !pair && pNode && !CSession::pGetTestOf(pNode))
        library = pNode;
    if (library)
        return library->bChangeRefused();
    const CSession* test = CSession::pGetTestOf(pNode);
    return test && test->bRefuseEdit(CSession::EDIT_TEST, this);
}

void CTreeNodeCtrl::ReportFailure(const std::exception& failure)
{
    ExceptionMessage(setup_texts::IDS_ERROR, &failure, this);
}

// --- Delete ---

void CTreeNodeCtrl::OnDelete()
{
    CTreeNode* node = pGetSelectedNode();
    CTreeNode* parent = pGetSelectedNodeParent();
    if (!node || !parent ||
        !(parent->lGetFlags() & (CTreeNode::CAP_DELETE | CTreeNode::CAP_REMOVE)))
        return;
    if (bHasChildren(node))
    {
        if (nShowBox(IDS_DELETE_FOLDER, MB_OKCANCEL | MB_ICONQUESTION, this,
                     setup_texts::IDS_DELETE) != IDOK)
            return;
        try
        {
            DeleteNodeRecursively(node);
        }
        catch (const std::exception& failure)
        {
            ReportFailure(failure);
        }
        return;
    }
    if (nShowBox(IDS_CONFIRM_DELETE, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, this) != IDOK)
        return;
    try
    {
        AddNodeToUndoStack(node, parent);
    }
    catch (const std::exception& failure)
    {
        ReportFailure(failure);
    }
}

void CTreeNodeCtrl::DeleteNodeRecursively(CTreeNode* pNode)
{
    // The walk is over a copy: each step removes a sub-node from pNode.
    for (CTreeNode* sub : SubNodes(pNode))
        DeleteNodeRecursively(sub);
    if (CTreeNode* parent = pNode->pGetParent(); parent && !parent->RemoveSubNode(pNode))
        return; // refused: the node stays in its tree
    CTreeNode* first = nullptr;
    CTreeNode* second = nullptr;
    if (auto* pair = dynamic_cast<CTreeNodePair*>(pNode))
    {
        first = pair->pGetFirst();
        second = pair->pGetSecond();
        pair->SetFirst(nullptr);
        pair->SetSecond(nullptr);
    }
    delete pNode;
    delete first;
    delete second;
}

// The node leaves the tree for the test's undo stack, which owns it from
// then on. Without an undo stack (no test open) the node is deleted.
void CTreeNodeCtrl::AddNodeToUndoStack(CTreeNode* pNode, CTreeNode* pParent)
{
    CSession* session = pGetSession();
    CUndoManager* undo = session ? session->pGetUndoMgr() : nullptr;
    if (!undo)
    {
        DeleteNodeRecursively(pNode);
        return;
    }
    pNode->Restore(nullptr, false, false);
    const CString path = pParent->sGetPathFromRoot();
    // The sub-node that followed, by its position counted from 1 (0: none).
    const std::vector<CTreeNode*> subs = SubNodes(pParent);
    const auto at = std::find(subs.begin(), subs.end(), pNode);
    const int next =
        at != subs.end() && at + 1 != subs.end() ? static_cast<int>(at - subs.begin()) + 2 : 0;
    if (!pParent->RemoveSubNode(pNode))
        return;
    pNode->ClearOIDs();
    undo->Push(UNDO_TREE_NODES, CUndoManager::sMakeTreeNodesInfo(path, next),
               std::vector<CPersists*>{pNode});
}

// --- Duplicate, rename, move, enable ---

void CTreeNodeCtrl::OnDuplicate()
{
    AddCopy(pGetSelectedNode(), pGetSelectedNodeParent());
}

// A copy of source goes into target, whole (a copied band keeps its range,
// path and receiver states); a failed copy shows 4808, a failure of the
// model 4825.
void CTreeNodeCtrl::AddCopy(CTreeNode* pSource, CTreeNode* pTarget)
{
    if (!pSource || !pTarget)
        return;
    try
    {
        NodePtr copy = Clone(*pSource);
        if (!copy)
        {
            ErrorMessage(setup_texts::IDS_OUT_OF_MEMORY, this);
            return;
        }
        if (pTarget->AddSubNodeAsIs(copy.get(), nullptr))
            copy.release(); // the target owns it now
    }
    catch (const std::exception& failure)
    {
        ReportFailure(failure);
    }
}

void CTreeNodeCtrl::OnRename()
{
    if (QTreeWidgetItem* item = pSelectedItem())
        editItem(item, 0);
}

void CTreeNodeCtrl::OnMoveUp()
{
    MoveSelected(-1);
}

void CTreeNodeCtrl::OnMoveDown()
{
    MoveSelected(1);
}

// The parent moves the node first; the items follow when it did.
void CTreeNodeCtrl::MoveSelected(int nStep)
{
    CTreeNode* node = pGetSelectedNode();
    CTreeNode* parent = pGetSelectedNodeParent();
    if (!node || !parent)
        return;
    const std::weak_ptr<const void> nodeLife = node->wGetLifeToken();
    const std::weak_ptr<const void> parentLife = parent->wGetLifeToken();
    // The node changes places with its neighbour as stored now, in the
    // library's one write with what other programs stored (their nodes are
    // shown first): no other program's commit comes between.
    // A failure of the library's file is told by the write; one of the
    // model here.
    bool bMoved = false;
    bool bWritten = false;
    try
    {
        bWritten = WrittenSide(*node).bWrite(
            [&]
            {
                if (nodeLife.expired() || parentLife.expired())
                    return;
                if (nStep < 0)
                    bMoved = parent->bMoveSubNodeUp(node);
                else if (nStep > 0)
                    bMoved = parent->bMoveSubNodeDown(node);
            });
    }
    catch (const std::exception& failure)
    {
        ReportFailure(failure);
        return;
    }
    if (bWritten && bMoved && nStep < 0)
        MoveNodeUp(node);
    else if (bWritten && bMoved)
        MoveNodeDown(node);
}

void CTreeNodeCtrl::OnEnableNode()
{
    if (QTreeWidgetItem* item = pSelectedItem())
        SetEnabledRecursively(item, true);
}

void CTreeNodeCtrl::OnDisableNode()
{
    if (QTreeWidgetItem* item = pSelectedItem())
        SetEnabledRecursively(item, false);
}

// --- Copy and paste ---

CTreeNode* CTreeNodeCtrl::pGetHeldNode() const
{
    return m_heldLife.expired() ? nullptr : m_pHeldNode;
}

void CTreeNodeCtrl::OnCopy()
{
    CTreeNode* node = pGetSelectedNode();
    m_pHeldNode = node;
    m_heldLife = node ? node->wGetLifeToken() : std::weak_ptr<const void>();
}

void CTreeNodeCtrl::OnPaste()
{
    AddCopy(pGetHeldNode(), pGetSelectedNode());
}

// --- New and replace ---

void CTreeNodeCtrl::OnNew(UINT nID)
{
    CTreeNode* node = pGetSelectedNode();
    if (!node)
        return;
    try
    {
        CTreeNode* proto = node->pGetProtoSubNode(static_cast<int>(nID & ~ID_NEW_FIRST));
        if (!proto)
            return;
        proto->Restore(nullptr, false, false);
        NodePtr created = Clone(*proto);
        if (!created)
        {
            ErrorMessage(setup_texts::IDS_OUT_OF_MEMORY, this);
            return;
        }
        created->SetReadOnly(false);
        if (proto->bIsDefaultProto())
        {
            created->SetName(sGetMessageText(IDS_UNTITLED, created->sGetName().c_str()));
            created->SetDefaultProto(false);
        }
        if (node->AddSubNode(created.get(), nullptr))
            created.release(); // the node owns it now
    }
    catch (const std::exception& failure)
    {
        ReportFailure(failure);
    }
}

void CTreeNodeCtrl::OnReplace(UINT nID)
{
    CTreeNode* selected = pGetSelectedNode();
    CTreeNode* parent = pGetSelectedNodeParent();
    if (!selected || !parent)
        return;
    try
    {
        const std::vector<CTreeNode*> subs = SubNodes(parent);
        const UINT index = nID & ~ID_REPLACE_FIRST;
        if (index >= subs.size())
            return;
        CTreeNode* source = subs[index];
        if (source == selected)
            return; // a node does not replace itself
        if (!(source->GetOID() == COID()))
            source->Restore(nullptr, false, false);
        NodePtr copy = Clone(*source);
        if (!copy)
        {
            ErrorMessage(setup_texts::IDS_OUT_OF_MEMORY, this);
            return;
        }
        if (!parent->RemoveSubNode(source))
            return;
        delete source;
        copy->SetReadOnly(false);
        CTreeNode* replacement = copy.get();
        parent->ReplaceSubNode(selected, replacement);
        copy.release(); // the parent owns it now
        selected->SetDirty(true, true);
        parent->AddSubNode(selected, nullptr);
        RenameSignalPathEntries(selected, replacement);
    }
    catch (const std::exception& failure)
    {
        ReportFailure(failure);
    }
}

// The entries of the signal paths that stand for the two nodes take their
// names again: first those of the selected node's number and type, then
// those of the copy's (which has taken over the selected node's number and
// type), each saved.
void CTreeNodeCtrl::RenameSignalPathEntries(CTreeNode* pSelected, CTreeNode* pCopy)
{
    IApplication* app = pGetApp();
    CTreeNode* pair = app ? app->pGetTreeNodePair() : nullptr;
    CTreeNode* paths =
        pair ? pair->pGetNodeFromPath(LexLoadString(setup_texts::IDS_SIGNAL_PATHS), 0, 0) : nullptr;
    if (!paths)
        return;
    const struct
    {
        CTreeNode* node;
        int number;
        unsigned int type;
    } renames[] = {{pSelected, pSelected->nGetNumber(), pSelected->nGetType()},
                   {pCopy, pCopy->nGetNumber(), pCopy->nGetType()}};
    for (CTreeNode* path : SubNodes(paths))
        for (CTreeNode* entry : SubNodes(path))
            for (const auto& rename : renames)
                if (entry->nGetNumber() == rename.number && entry->nGetType() == rename.type)
                    entry->bWrite(
                        [&]
                        {
                            entry->SetName(rename.node->sGetName());
                            entry->Save(nullptr, true, false);
                        });
}

void CTreeNodeCtrl::OnAddToLibrary()
{
    CTreeNode* node = pGetSelectedNode();
    CTreeNode* parent = pGetSelectedNodeParent();
    if (!node || !parent)
        return;
    try
    {
        if (parent->pGetProtoSubNode(node->sGetName()))
        {
            nShowBox(setup_texts::IDS_SAME_NAME, MB_OK | MB_ICONQUESTION, this);
            return;
        }
        NodePtr copy = Clone(*node);
        if (!copy)
        {
            ErrorMessage(setup_texts::IDS_OUT_OF_MEMORY, this);
            return;
        }
        copy->SetDefaultProto(false);
        if (parent->AddProtoSubNode(copy.get()))
            copy.release(); // the parent owns it now
    }
    catch (const std::exception& failure)
    {
        ReportFailure(failure);
    }
}
