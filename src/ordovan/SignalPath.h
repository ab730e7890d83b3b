#pragma once
// CSignalPath: a chain of equipment whose corrections apply to a measurement
// and whose receiver takes it. A resource folder whose sub-nodes, in order,
// are the devices of the path or links (CProxyNode) to them. No stored
// members of its own.
//
// This is the part of the path that the test's folders need (storing,
// cloning, the enable mark in the trees); the receiver and the corrections
// of a path come with the devices.

#include "ordovan/TestResourceFolder.h"

class CSignalPath : public CTestResourceFolder
{
    DECLARE_DYNCREATE(CSignalPath)

public:
    static constexpr WORD CLASS_ID = 16;

    explicit CSignalPath(bool basePart = false);
    // The path with a clone of every sub-node.
    CSignalPath(const CSignalPath& other, bool basePart = false);
    CSignalPath& operator=(const CSignalPath&) = delete;
    ~CSignalPath() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;
    // A path shows an enable mark in the trees.
    bool bShowEnabledState() const override { return true; }

protected:
    void CreateProps(bool force) override;
};
