#pragma once
// CTreeNode: the base of every node of the two trees (the resource library
// and the test). A named persistent object with an icon, the runtime class
// of the property view that edits it, a word of flags, a parent, an owner and
// the virtual operations for sub-nodes, prototype sub-nodes, views and
// resource clients. In this class the sub-node operations are empty (CFolder
// gives them content); the operations that concern the whole tree (database,
// views, resource clients) are passed to the parent and answered by the root
// of the tree, which overrides them.
//
// Stored members after those of CNamedPersist, in this order: "Icon Resource
// ID" (unsigned int), "View Class" (runtime class, stored by class name),
// "Flags" (unsigned long). Parent, owner and expanded state are not stored.
//
// Change notifications. Each of UpdateViewsNodeAdded, -Deleted, -Modified and
// -Renamed sends its message synchronously to the views of the tree (through
// the root's MessageAllViews), then tells this node's owner and every
// resource client of the root; the sender (a view, a resource client or
// both) is left out. Records passed by address live on the sender's stack
// for the duration of the send: a view must not keep the pointers.
//
//   message                 wParam              lParam
//   WM_TREENODE_ADDED       0                   TREENODE_PAIR* {parent, node}
//   WM_TREENODE_DELETED     0                   the node
//   WM_TREENODE_MODIFIED    0                   TREENODE_PAIR* {node, second}
//   WM_TREENODE_RENAMED     const CString* old  the node whose operation sends it
//
// Sub-node walks: each walk keeps its own position (NODEPOS), so that walks
// over the same node, nested or on several threads, do not disturb each
// other:
//   NODEPOS pos;
//   for (CTreeNode* n = node->pGetFirstSubNode(pos); n; n = node->pGetNextSubNode(pos))

#include "persist/NamedPersist.h"
#include "platform/MessageTarget.h"
#include "platform/Messages.h"
#include "platform/String.h"
#include "support/ResourceClient.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class CDB;
class CMenu;
class CTreeNodeCtrl;
class CTreeNode;

// The record of WM_TREENODE_ADDED ({parent, node}) and WM_TREENODE_MODIFIED
// ({node, second}).
using TREENODE_PAIR = std::pair<CTreeNode*, CTreeNode*>;

// A walk's position among the sub-nodes (or prototypes) of one node.
struct NODEPOS
{
    std::size_t nNext = 0;
};

// The object that caused a change: it is not told about its own change. It
// may be a view (a message target), a resource client, both, or nothing.
class CNodeSender
{
public:
    CNodeSender() = default;
    CNodeSender(std::nullptr_t) {}
    template <class T>
    requires std::is_polymorphic_v<T> CNodeSender(const T* sender)
        : m_pView(pCast<CMessageTarget>(sender)), m_pClient(pCast<CResourceClient>(sender))
    {
    }

    const CMessageTarget* pGetView() const { return m_pView; }
    const CResourceClient* pGetClient() const { return m_pClient; }

private:
    template <class B, class T> static const B* pCast(const T* p)
    {
        if constexpr (std::is_base_of_v<B, T>)
            return p;
        else
            return dynamic_cast<const B*>(p);
    }

    const CMessageTarget* m_pView = nullptr;
    const CResourceClient* m_pClient = nullptr;
};

class CTreeNode : public CNamedPersist
{
    DECLARE_DYNCREATE(CTreeNode)

public:
    static constexpr WORD CLASS_ID = 43;

    // Flag bits.
    enum TREENODE_FLAGS : unsigned long
    {
        // Capability bits, set by whoever builds the tree and read by the tree
        // view's context menu (on the selected node's parent: the first seven;
        // on the node itself: the last three).
        CAP_DELETE = 0x0001,     // "Delete"
        CAP_REMOVE = 0x0002,     // "Remove"
        CAP_DUPLICATE = 0x0004,  // "Duplicate"
        CAP_RENAME = 0x0008,     // "Rename" (and bAllowSubNodeNameEdit of a folder)
        CAP_MOVE = 0x0010,       // "Move Up", "Move Down"
        CAP_COPY = 0x0020,       // "Copy"
        CAP_REPLACE = 0x4000,    // sub-menu "Replace with"
        CAP_PASTE = 0x0040,      // "Paste"
        CAP_ENABLE_ALL = 0x0100, // "Enable All", "Disable All"
        CAP_NEW = 0x2000,        // "New %1" for each default prototype sub-node
        FLAG_CAPABILITIES = 0x0000FFFF,
        // State bits.
        FLAG_DEFAULT_PROTO = 0x00010000, // a prototype offered under "New %1"
        FLAG_DISABLED = 0x00020000,      // set: the node is NOT enabled
        FLAG_INVALID = 0x00040000        // set: the node is NOT valid
    };

    // All members empty; unless basePart, the stored members are registered.
    explicit CTreeNode(bool basePart = false);
    // Copies the named part, icon id, flags and view class; the copy has no
    // parent, no owner and is not expanded.
    CTreeNode(const CTreeNode& other, bool basePart = false);
    // Copies what the copy constructor copies; parent, owner and expanded
    // state stay.
    CTreeNode& operator=(const CTreeNode& other);
    ~CTreeNode() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    // A new node copied from this one; null when that fails.
    virtual CTreeNode* pClone() const;
    // A copy for use as a prototype; here the same as pClone.
    virtual CTreeNode* pCloneAsProto() const;

    // Equal named parts, icon ids and view classes (flags are not compared).
    virtual bool operator==(const CTreeNode& other) const;
    bool operator!=(const CTreeNode& other) const { return !(*this == other); }
    using CNamedPersist::operator==;
    using CNamedPersist::operator!=;
    // False when other is no tree node.
    bool bIsEqual(const CPersists& other) const override;

    // Sets the name; when it changed (case-sensitive), notifies a rename. A
    // new name the change gate refuses leaves the old one.
    void SetName(const CString& name) override;

    // The property view's class; null: none. A class named in a file is
    // taken only when it is a loaded property view's class (derived from
    // CTreeNodeView's record, support/TreeNodeViewClass.h); otherwise the
    // view class stays null and the user interface shows its blank view.
    virtual void SetViewRTClass(const CRuntimeClass* viewClass);
    virtual const CRuntimeClass* pGetViewRTClass() const;
    // All flag bits (32 of them are stored).
    virtual void SetFlags(unsigned long flags);
    virtual unsigned long lGetFlags() const;
    // The icon id; open is ignored here.
    virtual void SetIconRsrcID(unsigned int id, bool open = false);
    virtual unsigned int nGetIconRsrcID(bool open = false) const;
    virtual bool bIsDefaultProto() const;
    // No notification.
    virtual void SetDefaultProto(bool defaultProto);
    // True when the tree shows an enable check for the node.
    virtual bool bShowEnabledState() const;
    virtual bool bIsEnabled() const;
    // On a change: marked dirty and a modification notified; nothing when
    // the change gate refuses.
    virtual void Enable(bool enable);
    virtual bool bIsValid() const;
    // On a change: marked dirty and a modification notified.
    virtual void SetValid(bool valid);

    // Context-menu hooks of a node: add nothing, handle nothing here.
    virtual void AddCommandsToMenu(CMenu& menu, CTreeNode* subNode, CTreeNode* heldNode, CDB* db);
    // True when the command was handled.
    virtual bool OnCommand(short id, CTreeNode* subNode, CTreeNodeCtrl* ctrl);

    // Sub-nodes (empty here). AddSubNode, RemoveSubNode and ReplaceSubNode
    // answer false when the change gate refused the change: then nothing
    // changed, a node offered stays the caller's and a node to be removed or
    // replaced stays where it was (the caller must not free it).
    virtual bool bCanAddSubNode(CTreeNode* node);
    virtual bool AddSubNode(CTreeNode* node, CTreeNode* before = nullptr);
    // Adds a node that is already whole (put back by Undo, copied by Paste
    // or Duplicate) as it is. Here the same as AddSubNode; a folder that
    // makes what it adds new (a measurement process's band) leaves that out.
    virtual bool AddSubNodeAsIs(CTreeNode* node, CTreeNode* before = nullptr);
    virtual bool RemoveSubNode(CTreeNode* node);
    virtual CTreeNode* pGetFirstSubNode(NODEPOS& pos);
    virtual CTreeNode* pGetNextSubNode(NODEPOS& pos);
    // With type not 0 and number above 0: the first sub-node of that type and
    // number; otherwise the first of exactly that name. Null when none.
    virtual CTreeNode* pGetSubNode(CString name, unsigned int type, int number);
    // node when it is a sub-node of this one, else null.
    virtual CTreeNode* pGetSubNode(const CTreeNode* node);
    // The node that path (names joined by '^') names below this node; the
    // first name may be this node's own. The last name is looked up with
    // type and number. A node found that is not in memory is restored
    // shallowly. Null when a name is not found.
    virtual CTreeNode* pGetNodeFromPath(CString path, unsigned int type, int number);
    virtual bool ReplaceSubNode(CTreeNode* oldNode, CTreeNode* replacement);
    virtual bool bCanMoveSubNodeUp(CTreeNode* node);
    virtual bool bCanMoveSubNodeDown(CTreeNode* node);
    virtual bool bMoveSubNodeUp(CTreeNode* node);
    virtual bool bMoveSubNodeDown(CTreeNode* node);
    virtual bool bAllowSubNodeNameEdit();
    // True when the name was accepted (here: without renaming).
    virtual bool bSetSubNodeName(CTreeNode* node, const CString& name);

    virtual void SetParent(CTreeNode* parent);
    virtual CTreeNode* pGetParent() const;
    // The names from the root down to this node, joined by '^'.
    virtual CString sGetPathFromRoot() const;

    // Prototype sub-nodes (empty here).
    // Both answer false when nothing changed (refused, failed and told, or
    // no prototypes here): a node offered stays the caller's, a node to be
    // removed stays where it was.
    virtual bool AddProtoSubNode(CTreeNode* node);
    virtual bool RemoveProtoSubNode(CTreeNode* node);
    virtual CTreeNode* pGetFirstProtoSubNode(NODEPOS& pos);
    virtual CTreeNode* pGetNextProtoSubNode(NODEPOS& pos);
    virtual CTreeNode* pGetProtoSubNode(const CString& name);
    virtual CTreeNode* pGetProtoSubNode(int index);
    virtual void RestoreProtoSubNodesShallow(CDB* db, bool lock);

    // The tree's database: the parent's; null without a parent.
    virtual CDB* pGetDB() const;
    virtual void RestoreSubNodesShallow(CDB* db, bool lock);

    // The tree's views and resource clients: passed to the parent (a root
    // answers them). Failures (std::exception) are swallowed; anything else
    // passes.
    virtual void AddView(CMessageTarget* view);
    virtual void RemoveView(CMessageTarget* view);
    virtual void MessageAllViews(const CMessageTarget* sender, UINT message, WPARAM wParam,
                                 LPARAM lParam) const;
    virtual void AddClient(CResourceClient* client);
    virtual void RemoveClient(CResourceClient* client);
    virtual void GetClients(std::vector<CResourceClient*>& clients) const;

    // Change notifications (see the top of this file). A view or client
    // that fails (std::exception) is passed over and the others are still
    // told; anything else thrown, such as a run's stop request, passes.
    virtual void UpdateViewsNodeRenamed(CNodeSender sender, CTreeNode* node,
                                        const CString& oldName) const;
    // A null second is sent as node.
    virtual void UpdateViewsNodeModified(CNodeSender sender, CTreeNode* node,
                                         CTreeNode* second) const;
    virtual void UpdateViewsNodeAdded(CNodeSender sender, CTreeNode* parent, CTreeNode* node) const;
    virtual void UpdateViewsNodeDeleted(CNodeSender sender, CTreeNode* node) const;

    // The object told first about changes of this node (not stored).
    virtual void SetOwner(CResourceClient* owner);
    virtual CResourceClient* pGetOwner() const;
    // Whether the tree shows the node expanded (memory only, never dirty).
    virtual void SetExpanded(int expanded);
    virtual int GetExpanded() const;

    // Marks the node (and with recurse its owned members); a node marked
    // changed is also reported to the change watch, when one is set.
    void SetDirty(bool dirty, bool recurse) override;
    // The function told of every node marked changed (null: none); for a
    // check that finds changes no one should make now. Set it before any
    // thread but the setting one changes nodes.
    using ChangeWatch = void (*)(const CTreeNode& node);
    static void SetChangeWatch(ChangeWatch watch);
    // The function asked before a node is changed: true when the change must
    // be refused now (with tell, the function has told the user why); null:
    // none, every change passes. Set it before any thread but the setting
    // one changes nodes.
    using ChangeGate = bool (*)(const CTreeNode& node, bool tell);
    static void SetChangeGate(ChangeGate gate);
    // Whether the change gate refuses a change of this node now; a refusal
    // has been told, and the caller then changes nothing. The mutators of
    // the nodes a test run reads ask it once they know that they would change
    // something.
    bool bChangeRefused() const;
    // Whether the change gate would refuse a change of this node now,
    // telling nobody: what another program stored is not taken into a node
    // that a run reads.
    bool bChangeHeld() const;

    // Takes into the tree what another program stored in the tree's
    // database since this program last read or wrote it, before this
    // program shows it: passed to the parent, and answered by the root of a
    // tree that other programs share (the resource library). At any other
    // root nothing happens.
    virtual void TakeOutsideChanges();
    // The one write of the node's tree: write changes this node, or what
    // hangs below it, and writes it into the tree's database. The root of a
    // tree that other programs share (the resource library) answers it:
    // the change gate is asked for this node first (a refusal is told, and
    // nothing is written), then the database's write lock is taken (one
    // transaction), what other programs stored is taken in, write runs, and
    // the transaction commits; a failure (the lock another program keeps
    // past the engine's wait, a read-only file, a full disk, a read of
    // another program's change that fails) undoes it and is told once, and
    // the program goes on. Boxes that only tell, opened meanwhile, wait
    // until the transaction has ended. A write made inside another one is
    // part of it: its failure passes to the outer write. The database takes
    // writes only this way (CDB::GuardWrites). At any other root write runs
    // once the gate let it, its failures passing to the caller.
    // pAsRead, when given, is a copy of this node as this program last read
    // it, while this node holds changes not written yet (a pane's values):
    // the node's stored rows are compared with it instead of the node, and
    // where another program changed them the node is read again as stored
    // (counted by nGetOutsideReloads) and nothing is written, without a word
    // (the caller tells it).
    // True when write ran and was kept.
    bool bWrite(const std::function<void()>& write, const CTreeNode* pAsRead = nullptr);
    // True on the thread while a tree takes what another program stored:
    // its change notifications tell no action of this program's user (a
    // view does not select a node added so).
    static bool bTakingOutsideChanges();
    // Reads the node again from db, whole, when its stored rows no longer
    // hold what it holds (another program changed it; with pAsRead: what
    // that copy holds, the node as this program last read it, while the node
    // holds changes not written yet), its views and clients told of the
    // change (a renaming too); true when it was read again. Nothing for a
    // node that is not in memory or has no OID. A folder takes its own row
    // (its name) only: its sub-nodes are its list's
    // (CFolder::TakeStoredSubNodes).
    virtual bool bTakeStoredCopy(CDB* db, const CTreeNode* pAsRead = nullptr);
    // Reads the node again from db as stored, whole, dropping what it holds
    // in memory (a write of it that failed), telling nobody.
    void ReadAgain(CDB* db);
    // How often the node was read again by bTakeStoredCopy (memory only):
    // a view that shows the node tells by it that what it shows is stale.
    unsigned nGetOutsideReloads() const { return m_nOutsideReloads; }

    // Without db the tree's database is used; without any, nothing happens.
    void Save(CDB* db, bool release, bool force) override;
    void Restore(CDB* db, bool lock, bool shallow) override;

    // A token that lives exactly as long as this node (a copy gets its own):
    // a std::weak_ptr taken from it expires when the node is destroyed,
    // whoever deletes it, so that a holder of a plain pointer to the node
    // can tell that it is gone.
    std::weak_ptr<const void> wGetLifeToken() const { return m_pLifeToken; }

protected:
    void CreateProps(bool force) override;

    // The one write, answered at the top of the node's tree (here: a tree
    // that shares nothing).
    virtual bool bWriteAtTop(CTreeNode& node, const std::function<void()>& write,
                             const CTreeNode* pAsRead);

    // While one lives, the thread takes what another program stored
    // (bTakingOutsideChanges); nested scopes allowed.
    class CTakingOutsideChanges
    {
    public:
        CTakingOutsideChanges();
        ~CTakingOutsideChanges();
        CTakingOutsideChanges(const CTakingOutsideChanges&) = delete;
        CTakingOutsideChanges& operator=(const CTakingOutsideChanges&) = delete;
    };

    // The node as db stores it now, read into an object of its own class
    // (ownRowOnly: its own row alone, CTreeNode's restore); null where this
    // node is not in memory, has no OID or db holds no row for it.
    std::unique_ptr<CTreeNode> pReadStoredCopy(CDB* db, bool ownRowOnly) const;
    // Whether the node holds what stored holds, reading first what it has
    // not read yet; a part it can no longer read counts as a difference.
    bool bHoldsAsStored(CDB* db, const CTreeNode& stored);

private:
    // Tells the owner, then every client of the tree, except the sender.
    template <class F> void TellClients(const CNodeSender& sender, F tell) const;

    unsigned int m_nIconID = 0;
    unsigned long m_lFlags = 0;
    const CRuntimeClass* m_pViewClass = nullptr;
    CTreeNode* m_pParent = nullptr;
    CResourceClient* m_pOwner = nullptr;
    int m_nExpanded = 0;
    unsigned m_nOutsideReloads = 0;
    std::shared_ptr<const void> m_pLifeToken = std::make_shared<const char>('\0');
};
