#pragma once
// CTestResourceFolder: a folder of a test's resources (its paths, limit
// lines, ambient lists and equipment): links to library resources
// (CProxyNode) and nested folders. It finds a resource by name and passes
// embedding, un-embedding, re-embedding and validity requests down to every
// link in it and to every nested resource folder (signal paths included), in
// sub-node order. No stored members of its own; it owns its sub-nodes and is
// copied by cloning only. Not locked: used on the user-interface thread and
// by a run's worker.

#include "support/Folder.h"

class CMeasurementResources;

class CTestResourceFolder : public CFolder
{
    DECLARE_DYNCREATE(CTestResourceFolder)

public:
    static constexpr WORD CLASS_ID = 54;

    explicit CTestResourceFolder(bool basePart = false);
    // The folder with a clone of every sub-node.
    CTestResourceFolder(const CTestResourceFolder& other, bool basePart = false);
    CTestResourceFolder& operator=(const CTestResourceFolder&) = delete;
    ~CTestResourceFolder() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;

    // The sub-node of that name, else the first of that name one level
    // deeper; a link found is resolved (pGetResourceNode). Null when none.
    virtual CTreeNode* pGetResource(CString name, CMeasurementResources* resources);
    // EmbedResource (deep) on every link directly in the folder,
    // EmbedResources on every nested resource folder.
    virtual void EmbedResources(CMeasurementResources* resources);
    virtual void UnembedResources();
    virtual void ReembedResources();
    virtual void UpdateValidity(CMeasurementResources* resources);

protected:
    void CreateProps(bool force) override;
};
