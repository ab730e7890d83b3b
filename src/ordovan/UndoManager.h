#pragma once
// CUndoManager: the bounded undo stack of a test. Deleted signals, composite
// traces and tree nodes are not destroyed but moved into an undo item
// (CUndoItem) that is pushed here; Undo puts the objects of the top item back
// into the current test. When the stack is full, a push first deletes the
// oldest item together with its objects. The capacity comes from the option
// "Undo Stack Size"; a capacity below 1 counts as 1.
//
// Used on the user-interface thread only.
//
// Tree-node items carry, as information, the path of the folder that held
// the nodes and a number, joined by UNDO_INFO_SEPARATOR (see
// sMakeTreeNodesInfo). The separator is fixed, not the thread's current
// element separator, so the text is read back the same way whatever an
// export did to that separator meanwhile.

#include "ordovan/UndoItem.h"
#include "platform/String.h"
#include "widgery/EMCString.h"

#include <deque>
#include <vector>

class CCompositeTrace;
class CLimitLine;
class CSignal;
class CTreeNode;
class CUndoManager;

// What the signal list and the undo manager ask of the current test
// (pGetSession). The test offers them by deriving from this interface; with
// no test, or a test that does not offer them, the signal list marks nothing
// and the undo manager restores nothing.
class ISessionServices
{
public:
    virtual ~ISessionServices() = default;

    // The tolerance of the duplicate marking, in percent of a signal's
    // frequency uncertainty.
    virtual float fGetPercentFreqUncert() const = 0;
    // The test's undo manager; null when it has none.
    virtual CUndoManager* pGetUndoMgr() = 0;
    // The test's limit line of that name; null when there is none.
    virtual CLimitLine* pGetLimitLine(const CString& name) const = 0;
    // Inserts the signals into the test's signal list (which takes them over)
    // and marks the test dirty.
    virtual void Insert(std::vector<CSignal*>& signals) = 0;
    // Inserts the trace into the test; when a trace of that name exists, that
    // one is returned and the test is unchanged (the caller keeps its trace).
    virtual CCompositeTrace* Insert(CCompositeTrace* trace) = 0;
    // The names of the test's composite traces, newest first.
    virtual void GetCompositeTraceNames(std::vector<CString>& names) = 0;
    // The root of the pair of resource library and test shown in one tree.
    virtual CTreeNode* pGetResourcesAndSetup() const = 0;
    // Whether resources added to the library are added to the test too.
    virtual void SetAutoAddResources(bool autoAdd) = 0;
    // Whether putting deleted objects back into the test must be refused now
    // (only signals: as signals added; anything else: as any other edit of
    // the test); a refusal has been told to the user.
    virtual bool bRefuseRestore(bool bOnlySignals) const = 0;
};

// The current test's services; null without a test or when it offers none.
ISessionServices* pGetSessionServices();

class CUndoManager : public CObject
{
public:
    static constexpr int DEFAULT_CAPACITY = 10;
    // Joins the elements of a tree-node item's information text.
    static constexpr char UNDO_INFO_SEPARATOR = '|';

    // Empty stack, capacity 10.
    CUndoManager();
    CUndoManager(const CUndoManager&) = delete;
    CUndoManager& operator=(const CUndoManager&) = delete;
    // Deletes the tree nodes of the tree-node items, then every item with its
    // objects.
    ~CUndoManager() override;

    // Nothing when contents is empty; otherwise a new item holding the
    // objects is pushed (the oldest item deleted first when the stack is
    // full). The manager takes the objects over.
    void Push(long classIndicator, const CEMCString& info, const std::vector<CPersists*>& contents);
    void Push(long classIndicator, const std::vector<CPersists*>& contents);
    // Pushes a ready item (also an empty one) under the same capacity rule;
    // a null item is ignored.
    void Push(CUndoItem* item);

    // The top item (the manager keeps it), or null.
    CUndoItem* pPeekUndoItem() const;
    // Removes the top (bottom) item and hands it to the caller, or null.
    CUndoItem* Pop();
    CUndoItem* pGetOldestUndoItem();
    std::size_t nGetStackSize() const { return m_stack.size(); }

    // The menu text of the top item's indicator ("Undo Signals", ...); empty
    // for an empty stack or an indicator of no undo kind.
    CEMCString sGetNextUndoItemName() const;

    // Pops the top item and puts its objects back into the current test:
    // signals into the signal list (last deleted first), traces whose name is
    // still free into the test, tree nodes into the folder they came from.
    // Objects that cannot go back are deleted. An item of another kind is
    // dropped. False when the test refuses to take the objects back now
    // (bRefuseRestore): the item stays on top, nothing changes.
    bool Undo();

    // Pops the top item and hands its objects to the caller (appended to
    // contents), who then owns them; nothing when the stack is empty.
    void GetUndoContents(std::vector<CPersists*>& contents);
    // Deletes the item, not its objects.
    void RemoveUndoItem(CUndoItem* item);
    // Deletes every item with its objects.
    void ClearStack();
    // Deletes every item, not its objects (their owner is whoever took them).
    void EmptyStack();
    // Removes every tree-node item and deletes it with its nodes; other items
    // keep their order.
    void ClearTreeNodesUndo();

    // Stores the capacity (below 1 counts as 1) and deletes the oldest items,
    // with their objects, beyond it.
    void SetStackCapacity(int capacity);
    int nGetStackCapacity() const { return m_nCapacity; }

    // Index of the first name equal to name (case-sensitive), -1 when none.
    static int nSearchTrace(const CString& name, const std::vector<CString>& names);
    // The pointers of contents in stored order (signals is cleared first).
    static void ListToVector(const std::vector<CPersists*>& contents,
                             std::vector<CSignal*>& signals);
    // Deletes the node; a node of the merged tree goes with the library node
    // and the test node it stands for.
    static void DeleteTreeNodes(CTreeNode* node);

    // The information text of a tree-node item: the path (from the root of
    // the resources-and-setup pair) of the folder that held the nodes, and a
    // number.
    static CEMCString sMakeTreeNodesInfo(const CString& folderPath, int number);
    // The folder path of such a text.
    static CString sGetTreeNodesFolderPath(const CEMCString& info);

private:
    void DropOldestBeyond(std::size_t count);
    void UndoSignals(CUndoItem* item);
    void UndoTraces(CUndoItem* item);
    void UndoTreeNodes(CUndoItem* item);

    // Bottom (oldest) at the front, top at the back.
    std::deque<CUndoItem*> m_stack;
    int m_nCapacity = DEFAULT_CAPACITY;
};
