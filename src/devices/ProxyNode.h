#pragma once
// CProxyNode: a link from a test (or a test setup, or a signal path of the
// library) to a node of the resource library, or an embedded copy of that
// node. The link names the library node by its resource path (node names
// from the library root down, joined by '^'), its type and its number, so a
// link to a numbered device survives the device's renaming. While a copy is
// embedded, the link stands for the copy; a copy set aside by
// UnembedResource (the parked copy) comes back with ReembedResource.
//
// Stored members after those of CTreeNode: "Number" (int), "Actual Resource
// Path" (text), "Embedded Resource" (the copy, a referenced object). Not
// stored: the parked copy, and whether the link owns each copy (a copy the
// link made, cloned or read is owned; SetEmbeddedResource says for the copy
// it is given). An owned copy is deleted with the link, or when another copy
// is parked over it; a copy the link does not own is never deleted by it.
// The link is the copy's owner in the tree sense, so the copy's own changes
// (sub-nodes added or deleted, the copy modified or renamed) reach the link's
// views.
//
// Links are copied by cloning only (never assigned). Used on the
// user-interface thread and, during a run, by the worker resolving a path's
// devices; not locked.

#include "support/ResourceClient.h"
#include "support/TreeNode.h"

class CMeasurementResources;

class CProxyNode : public CTreeNode, public CResourceClient
{
    DECLARE_DYNCREATE(CProxyNode)

public:
    static constexpr WORD CLASS_ID = 55;

    // An empty link: number 0, empty path, no copies, not owning.
    explicit CProxyNode(bool basePart = false);
    // The tree-node part, number and path; the embedded and the parked copy
    // are cloned, owned by the new link, which is their owner.
    CProxyNode(const CProxyNode& other, bool basePart = false);
    // Links are copied by cloning only (two links never own one copy).
    CProxyNode& operator=(const CProxyNode&) = delete;
    // Deletes the copies it owns.
    ~CProxyNode() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;

    // Takes the node's name, type, flags, icon and number, and the path.
    virtual void SetResourceNode(CTreeNode* node, const CString& path);
    // The embedded copy when there is one, else pGetLinkedNode.
    virtual CTreeNode* pGetResourceNode(CMeasurementResources* resources);
    // The node that the path (first component dropped), type and number name
    // in the link's own tree, else in the library (read in full); null when
    // there is none.
    virtual CTreeNode* pGetLinkedNode(CMeasurementResources* resources);
    // Unless a copy is embedded, embeds a clone of the linked node (unless
    // the change gate refuses it); with deep also in the links below the
    // copy.
    virtual void EmbedResource(CMeasurementResources* resources, bool deep);
    // Sets the embedded copy aside (the links below it first); it is kept.
    virtual void UnembedResource();
    // Takes back the copy set aside (and the copies below it).
    virtual void ReembedResource();
    // Valid when the library names a node for the link and, with a copy
    // embedded, that node equals the copy; then the links below the copy.
    virtual void UpdateValidity(CMeasurementResources* resources);

    // Replaces the embedded copy without deleting the old one (the caller
    // keeps it): the link becomes the copy's owner and owns it as told; on a
    // change the link is marked dirty and its views hear that the old copy
    // was deleted and the link modified. The parked copy given back here is
    // no longer parked. False when the change gate refuses the change: the
    // link keeps its copy, which the caller must then not free.
    bool SetEmbeddedResource(CTreeNode* node, bool owning);
    CTreeNode* pGetEmbeddedResource() const { return m_pEmbedded; }
    CString sGetResourcePath() const { return m_strPath; }

    // Renames the link, the last path component when it was the old name, and
    // the embedded copy.
    void SetName(const CString& name) override;
    // No dirty marking.
    void SetNumber(int number) override { m_nNumber = number; }
    int nGetNumber() const override { return m_nNumber; }

    // Passed to the embedded copy; without one: no sub-nodes, and a node
    // offered to AddSubNode is destroyed.
    bool bCanAddSubNode(CTreeNode* node) override;
    bool AddSubNode(CTreeNode* node, CTreeNode* before = nullptr) override;
    bool RemoveSubNode(CTreeNode* node) override;
    CTreeNode* pGetFirstSubNode(NODEPOS& pos) override;
    CTreeNode* pGetNextSubNode(NODEPOS& pos) override;

    // A copy made by the restore is owned.
    void Restore(CDB* db, bool lock, bool shallow) override;

    // Changes of the embedded copy, passed to the link's views.
    void ResourceAdded(CTreeNode* parent, CTreeNode* node) override;
    void ResourceDeleted(CTreeNode* node) override;
    void ResourceModified(CTreeNode* node) override;
    void ResourceRenamed(CTreeNode* node, CString oldName) override;

protected:
    void CreateProps(bool force) override;

private:
    int m_nNumber = 0;
    CString m_strPath;
    CTreeNode* m_pEmbedded = nullptr;
    CTreeNode* m_pParked = nullptr;
    bool m_bOwning = false;       // the link owns the embedded copy
    bool m_bParkedOwning = false; // the link owns the parked copy
};
