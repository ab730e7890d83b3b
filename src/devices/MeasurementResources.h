#pragma once
// CMeasurementResources: the root of the resource library (limit lines,
// equipment, signal paths, ambient lists and the stored test setups). It
// answers for the whole library tree what every node passes up to its root:
// the database the library lives in, the windows that show the library, and
// the resource clients (the open test) that hear about its changes. It also
// resolves a link's path to a library node.
//
// Stored members after those of CFolder (whose sub-node list holds the
// library folders): "Test Setups" (an owned CFolder named by text 349, whose
// parent is the root; it is not one of the root's sub-nodes). Not stored: the
// attached database (set by every Save and Restore), the views and the
// resource clients (vectors in the order they were added; an entry may stand
// more than once).
//
// Writes: once attached to its database, the library is written only
// through its one write (bWriteAtTop), which the database enforces
// (CDB::GuardWrites): a write that goes around it fails at once.
//
// The root owns its folders and is never copied. It is used on the
// user-interface thread and, during a run, read by the worker that resolves
// links; the lists are not locked. MessageAllViews sends synchronously, so a
// notification raised on the worker runs the window's handler on the
// window's thread before the worker goes on.

#include "support/Folder.h"

#include <cstdint>
#include <memory>
#include <vector>

class CProxyNode;

class CMeasurementResources : public CFolder
{
    DECLARE_DYNCREATE(CMeasurementResources)

public:
    static constexpr WORD CLASS_ID = 53;
    static constexpr unsigned int IDS_TEST_SETUPS = 349; // "Test Setups"

    // An empty library with its "Test Setups" folder; no database.
    explicit CMeasurementResources(bool basePart = false);
    CMeasurementResources(const CMeasurementResources&) = delete;
    CMeasurementResources& operator=(const CMeasurementResources&) = delete;
    ~CMeasurementResources() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    // Saved or restored as a folder, then the database is attached (a first
    // save into a file without a root makes the library its root).
    void Save(CDB* db, bool release, bool force) override;
    void Restore(CDB* db, bool lock, bool shallow) override;
    // The attached database: the database of the whole library tree.
    CDB* pGetDB() const override;

    // The "Test Setups" folder; restored shallowly first when a database is
    // attached.
    CFolder* pGetTestSetups();

    // The library's windows; a window may stand in the list more than once.
    void AddView(CMessageTarget* view) override;
    // Removes every entry of the window.
    void RemoveView(CMessageTarget* view) override;
    // Sends to every listed window except sender, in list order. A window
    // whose handler fails (std::exception) is passed over and the others are
    // still told; anything else thrown passes.
    void MessageAllViews(const CMessageTarget* sender, UINT message, WPARAM wParam,
                         LPARAM lParam) const override;

    // The clients told about changes of library nodes (duplicates allowed).
    // (The tree node's own AddClient and RemoveClient keep their behaviour
    // when called through a CTreeNode.)
    virtual void AddClient(const CResourceClient* client);
    // Removes every entry of the client.
    virtual void RemoveClient(const CResourceClient* client);
    void GetClients(std::vector<CResourceClient*>& clients) const override;

    // Another program that shares the library file may have written into it
    // since this program last read or wrote it: when the engine says so, the
    // tree takes the file's folders, their lists and every node in memory as
    // stored now (CFolder::TakeStoredTree), telling the views and the
    // clients (the open test) of each change. Nodes that left the library so
    // are kept until the library goes, since a window or a client may still
    // hold them. While a run of this program reads library nodes through its
    // links, those nodes and the folders on the way down to them are passed
    // over (the run keeps what it started with) and take the change at the
    // first call after the run. A node that cannot be read is told once
    // (11302) for each commit of the other programs. Nothing while it takes
    // them already, or inside a write or an operation of the database.
    void TakeOutsideChanges() override;

    // The library node that the link's path, type and number name, read in
    // full from the attached database; null when there is none.
    using CTreeNode::pGetNodeFromPath;
    virtual CTreeNode* pGetNodeFromPath(const CProxyNode* link);

protected:
    void CreateProps(bool force) override;
    // The library's one write (CTreeNode::bWrite): the gate, the write lock,
    // the take of what other programs stored, the write, the commit; a
    // failure undone and told once, boxes held until the transaction ended.
    bool bWriteAtTop(CTreeNode& node, const std::function<void()>& write,
                     const CTreeNode* pAsRead) override;

private:
    // Takes what other programs committed since the tree last agreed with
    // the file into take; false when there was nothing new.
    bool bTakeCommits(CTake& take);
    // Attaches the database the library lives in: from then on it is
    // written only through the one write.
    void Attach(CDB* db);

    CFolder* m_pTestSetups = nullptr;
    CDB* m_pDB = nullptr;
    // The engine's count of other programs' commits when the tree last
    // agreed with the file (-1: not known yet).
    std::int64_t m_nOthersCommits = -1;
    // The commit count at which a node that could not be read was told.
    std::int64_t m_nToldUnreadAt = -1;
    bool m_bTakingChanges = false;
    // A write of the library is under way (nested writes are part of it).
    bool m_bWriting = false;
    // Nodes another program took out of the library while this one held them.
    std::vector<std::unique_ptr<CTreeNode>> m_left;
    std::vector<CMessageTarget*> m_views;
    std::vector<const CResourceClient*> m_clients;
};
