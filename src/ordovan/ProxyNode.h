#pragma once
// CProxyNode: a link from a test (or a test setup) to a node of the resource
// library, or an embedded copy of that node. The link names the library node
// by its resource path (node names from the library root down, joined by
// '^'), its type and its number; while a copy is embedded, the link stands
// for the copy. The link owns its copies when its owning flag is set (always
// after a restore) and is the copy's owner in the tree sense, so the copy's
// changes reach the link's views.
//
// Stored members after those of CTreeNode: "Number", "Actual Resource Path",
// "Embedded Resource" (the copy).
//
// This is the part of the link that the test needs: linking, resolution,
// embedding, un-embedding and re-embedding, and sub-node operations passed to
// the copy.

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
    // The tree-node part, number, path and owning flag; the embedded and the
    // parked copy are cloned, with the new link as their owner.
    CProxyNode(const CProxyNode& other, bool basePart = false);
    // Links are copied by cloning only (two links never own one copy).
    CProxyNode& operator=(const CProxyNode&) = delete;
    // Deletes the copies when owning.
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
    // Unless a copy is embedded, embeds a clone of the linked node; with deep
    // also in the links below the copy.
    virtual void EmbedResource(CMeasurementResources* resources, bool deep);
    // Sets the embedded copy aside (the links below it first); it is kept.
    virtual void UnembedResource();
    // Takes back the copy set aside (and the copies below it).
    virtual void ReembedResource();

    // Replaces the embedded copy without deleting the old one: the link
    // becomes the copy's owner and owns it as told; on a change the link is
    // marked dirty and its views hear that the old copy was deleted and the
    // link modified.
    void SetEmbeddedResource(CTreeNode* node, bool owning);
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
    void AddSubNode(CTreeNode* node, CTreeNode* before = nullptr) override;
    void RemoveSubNode(CTreeNode* node) override;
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
    bool m_bOwning = false;
};
