/*
 * Implements the bounded undo stack. Push trims the oldest items to fit the capacity. Undo pops
 * the top item and, choosing a path by its class indicator, hands the objects back to the current
 * test through ISessionServices. Items sit in a deque, oldest at the front, and own their objects
 * until RemoveUndoItem or ClearUndoContents takes the pointers out. Each undo path first moves the
 * objects into local owners and frees the emptied item; it then gives each object to the test or
 * lets its local owner delete it. Tree-node items may hold merged-tree pairs, which
 * DeleteTreeNodes takes apart together with their two nodes.
 */
#include "ordovan/UndoManager.h"

#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/TreeNodePair.h"
#include "platform/ResourceStrings.h"
#include "support/TreeNode.h"
#include "toolwell/AppAccess.h"

#include <algorithm>
#include <memory>

namespace
{
// Outlook-bar folders the undo switches to.
constexpr int OUTLOOK_FOLDER_SETUP = 0;
constexpr int OUTLOOK_FOLDER_TEST = 1;

// Lets a unique_ptr free a held tree node the way DeleteTreeNodes does: a merged-tree pair goes
// together with both of its nodes.
struct TreeNodeDeleter
{
    void operator()(CTreeNode* node) const { CUndoManager::DeleteTreeNodes(node); }
};

// Turns the test's automatic adding of resources off for its lifetime.
class AutoAddOff
{
public:
    // The destructor sets auto-add to true, not to whatever it was before, and it does so even
    // when the add in between throws.
    explicit AutoAddOff(ISessionServices& session) : m_session(session)
    {
        m_session.SetAutoAddResources(false);
    }
    ~AutoAddOff() { m_session.SetAutoAddResources(true); }
    AutoAddOff(const AutoAddOff&) = delete;
    AutoAddOff& operator=(const AutoAddOff&) = delete;

private:
    ISessionServices& m_session;
};
} // namespace

ISessionServices* pGetSessionServices()
{
    // Null without a session, or when the session does not derive from ISessionServices; every
    // caller in this file checks for that.
    return dynamic_cast<ISessionServices*>(pGetSession());
}

CUndoManager::CUndoManager() = default;

CUndoManager::~CUndoManager()
{
    try
    {
        // Tree-node items go first so that their pairs are taken apart by DeleteTreeNodes.
        // Deleting an item alone deletes each pair, and a pair's destructor deletes only those of
        // its nodes that are pairs.
        ClearTreeNodesUndo();
        ClearStack();
    }
    catch (const std::exception&) // out of memory while the stack is taken apart: a destructor
                                  // cannot report
    {
    }
}

void CUndoManager::Push(long classIndicator, const CEMCString& info,
                        const std::vector<CPersists*>& contents)
{
    // No empty item reaches the stack this way, though Push(CUndoItem*) does accept an empty item.
    if (contents.empty())
        return;
    Push(new CUndoItem(classIndicator, info, contents));
}

void CUndoManager::Push(long classIndicator, const std::vector<CPersists*>& contents)
{
    Push(classIndicator, CEMCString(), contents);
}

void CUndoManager::Push(CUndoItem* item)
{
    if (!item)
        return;
    // Room for the new item: at most capacity - 1 items stay.
    DropOldestBeyond(static_cast<std::size_t>(m_nCapacity - 1));
    m_stack.push_back(item);
}

void CUndoManager::DropOldestBeyond(std::size_t count)
{
    // Deletes from the front (the oldest items) until at most count remain; each item's destructor
    // deletes its objects.
    while (m_stack.size() > count)
    {
        CUndoItem* oldest = m_stack.front();
        m_stack.pop_front();
        delete oldest;
    }
}

CUndoItem* CUndoManager::pPeekUndoItem() const
{
    return m_stack.empty() ? nullptr : m_stack.back();
}

CUndoItem* CUndoManager::Pop()
{
    if (m_stack.empty())
        return nullptr;
    CUndoItem* item = m_stack.back();
    m_stack.pop_back();
    return item;
}

CUndoItem* CUndoManager::pGetOldestUndoItem()
{
    if (m_stack.empty())
        return nullptr;
    CUndoItem* item = m_stack.front();
    m_stack.pop_front();
    return item;
}

CEMCString CUndoManager::sGetNextUndoItemName() const
{
    const CUndoItem* top = pPeekUndoItem();
    if (!top)
        return CEMCString();
    switch (top->lGetClassIndicator())
    {
    case UNDO_SIGNAL:
    case UNDO_SIGNALS:
    case UNDO_TRACE:
    case UNDO_TRACES:
    case UNDO_TREE_NODES:
        // A resource string that is missing gives an empty text, the same as an unknown indicator
        // does.
        return CEMCString(
            resource_strings::Load(static_cast<unsigned int>(top->lGetClassIndicator()))
                .value_or(CString()));
    default:
        return CEMCString();
    }
}

bool CUndoManager::Undo()
{
    const CUndoItem* top = pPeekUndoItem();
    // An empty stack counts as success; only a refusal returns false.
    if (!top)
        return true;
    const long kind = top->lGetClassIndicator();
    // The test is asked before the pop, so a refusal leaves the item on top. Signal items are
    // judged only as signals being added.
    if (const ISessionServices* session = pGetSessionServices();
        session && session->bRefuseRestore(kind == UNDO_SIGNAL || kind == UNDO_SIGNALS))
        return false;
    CUndoItem* item = Pop();
    switch (item->lGetClassIndicator())
    {
    case UNDO_SIGNAL:
    case UNDO_SIGNALS:
        UndoSignals(item);
        break;
    case UNDO_TRACE:
        UndoTraces(item);
        break;
    case UNDO_TREE_NODES:
        UndoTreeNodes(item);
        break;
    default:
        // Dropped; its objects go with it.
        delete item;
        break;
    }
    return true;
}

void CUndoManager::UndoSignals(CUndoItem* item)
{
    ISessionServices* session = pGetSessionServices();
    if (!session)
    {
        // Without a session the signals cannot go back, so they are deleted along with the item.
        delete item;
        return;
    }
    ChangeOutlookFolder(OUTLOOK_FOLDER_TEST);
    std::vector<CSignal*> signals;
    item->GetUndoContents(signals);
    // From here the list owns the signals.
    item->ClearUndoContents();
    // The item was emptied first, so only the item itself is freed; from here Insert hands the
    // signals to the test's list.
    RemoveUndoItem(item);
    session->Insert(signals);
}

void CUndoManager::UndoTraces(CUndoItem* item)
{
    std::vector<CCompositeTrace*> held;
    item->GetUndoContents(held);
    // Each trace is either handed to the test or deleted.
    std::vector<std::unique_ptr<CCompositeTrace>> traces(held.begin(), held.end());
    // RemoveUndoItem clears the item's pointers before deleting it, so from here only the
    // unique_ptrs own the traces.
    RemoveUndoItem(item);

    ISessionServices* session = pGetSessionServices();
    if (!session)
        return;
    std::vector<CString> names;
    // The names are read only once. If two undone traces share the name X, both pass the search,
    // and then Insert returns the first one for the second, so the second is deleted.
    session->GetCompositeTraceNames(names);
    ChangeOutlookFolder(OUTLOOK_FOLDER_TEST);
    for (auto& trace : traces)
    {
        // A trace whose name already exists in the test is skipped, and it is deleted when traces
        // goes out of scope.
        if (!trace || nSearchTrace(trace->sGetName(), names) != -1)
            continue;
        CCompositeTrace* inserted = session->Insert(trace.get());
        if (inserted != trace.get())
            continue;    // a trace of that name came in meanwhile: ours goes
        trace.release(); // the test owns it now
        ShowTrace(inserted);
    }
}

void CUndoManager::UndoTreeNodes(CUndoItem* item)
{
    std::vector<CTreeNode*> held;
    item->GetUndoContents(held);
    // The information holds the path and the number; for "A|3" the folder path is "A".
    const CString folderPath = sGetTreeNodesFolderPath(item->sGetUndoItemInfo());
    // Each node is either put back (as a clone) or deleted, also when adding
    // one fails.
    std::vector<std::unique_ptr<CTreeNode, TreeNodeDeleter>> nodes;
    nodes.reserve(held.size());
    // Each node gets its owner at once, so any node that is not used, a pair with its two nodes
    // included, is deleted on every way out.
    for (CTreeNode* node : held)
        nodes.emplace_back(node);
    RemoveUndoItem(item);

    ISessionServices* session = pGetSessionServices();
    CTreeNode* folder = nullptr;
    // With no session, no root, or a path that no longer resolves, folder stays null, and the loop
    // then skips and deletes every node.
    if (session)
        if (CTreeNode* root = session->pGetResourcesAndSetup())
            folder = root->pGetNodeFromPath(folderPath, 0, 0);
    // Switches to the setup folder even when nothing can be put back.
    ChangeOutlookFolder(OUTLOOK_FOLDER_SETUP);

    for (auto& node : nodes)
    {
        // A node whose name, type and number are already in the folder stays out, so undo never
        // adds a second such node.
        if (!node || !folder ||
            folder->pGetSubNode(node->sGetName(), node->nGetType(), node->nGetNumber()))
            continue;
        // A clone is added, not the held node. The held node, as a pair with its two nodes, is
        // deleted when nodes goes out of scope.
        std::unique_ptr<CTreeNode> clone(node->pClone());
        if (!clone)
            continue;
        clone->SetReadOnly(false);
        // Auto-add is off only for this one add; it is turned off and back on again for each node.
        AutoAddOff autoAddOff(*session);
        // Put back as it was: a band keeps its range, path and states.
        if (folder->AddSubNodeAsIs(clone.get(), nullptr))
            clone.release(); // the folder owns it now
    }
}

void CUndoManager::GetUndoContents(std::vector<CPersists*>& contents)
{
    // The objects are appended after whatever contents already holds, and the caller owns them
    // from here; RemoveUndoItem then frees only the item.
    CUndoItem* item = Pop();
    if (!item)
        return;
    std::vector<CPersists*> held;
    item->GetUndoContents(held);
    contents.insert(contents.end(), held.begin(), held.end());
    RemoveUndoItem(item);
}

void CUndoManager::RemoveUndoItem(CUndoItem* item)
{
    if (!item)
        return;
    item->ClearUndoContents();
    delete item;
}

void CUndoManager::ClearStack()
{
    // Deleting each popped item deletes its objects too.
    while (CUndoItem* item = Pop())
        delete item;
}

void CUndoManager::EmptyStack()
{
    // Each item is emptied before it is deleted, so its objects survive for whoever took them.
    while (CUndoItem* item = Pop())
        RemoveUndoItem(item);
}

void CUndoManager::ClearTreeNodesUndo()
{
    // Items of other kinds are collected in their old order and swapped in at the end, so nothing
    // is erased from m_stack while it is being iterated.
    std::deque<CUndoItem*> kept;
    for (CUndoItem* item : m_stack)
    {
        if (item->lGetClassIndicator() != UNDO_TREE_NODES)
        {
            kept.push_back(item);
            continue;
        }
        std::vector<CTreeNode*> nodes;
        item->GetUndoContents(nodes);
        // The pointers are cleared before the item is deleted, so each node is freed only once, by
        // DeleteTreeNodes.
        item->ClearUndoContents();
        delete item;
        for (CTreeNode* node : nodes)
            DeleteTreeNodes(node);
    }
    m_stack.swap(kept);
}

void CUndoManager::SetStackCapacity(int capacity)
{
    // A capacity of 0 or -5 is stored as 1, and every item but the newest is deleted.
    m_nCapacity = std::max(capacity, 1);
    DropOldestBeyond(static_cast<std::size_t>(m_nCapacity));
}

int CUndoManager::nSearchTrace(const CString& name, const std::vector<CString>& names)
{
    auto it = std::find(names.begin(), names.end(), name);
    // For the names {"A","B"}, the name "B" gives 1.
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

void CUndoManager::ListToVector(const std::vector<CPersists*>& contents,
                                std::vector<CSignal*>& signals)
{
    signals.clear();
    CUndoItem::CopyList(contents, signals);
}

void CUndoManager::DeleteTreeNodes(CTreeNode* node)
{
    // A node of the merged tree stands for a library node and a test node
    // that left their trees with it: all three go.
    auto* pair = dynamic_cast<CTreeNodePair*>(node);
    if (!pair)
    {
        delete node;
        return;
    }
    CTreeNode* first = pair->pGetFirst();
    CTreeNode* second = pair->pGetSecond();
    // Clearing the sides stops the pair's destructor from deleting a side that is itself a pair,
    // so the deletes below free each of the three objects once. Each clear also notifies the
    // pair's views.
    pair->SetFirst(nullptr);
    pair->SetSecond(nullptr);
    delete pair;
    delete first;
    delete second;
}

// The folder path "A" with the number 3 gives "A|3".
CEMCString CUndoManager::sMakeTreeNodesInfo(const CString& folderPath, int number)
{
    CEMCString info(folderPath);
    info += UNDO_INFO_SEPARATOR;
    info += CString::Formatted("%d", number);
    return info;
}

CString CUndoManager::sGetTreeNodesFolderPath(const CEMCString& info)
{
    // The number never holds the separator, so the path is everything before
    // the last one (a path that itself holds the character stays whole).
    int last = info.ReverseFind(UNDO_INFO_SEPARATOR);
    return last < 0 ? CString(info) : info.Left(last);
}
