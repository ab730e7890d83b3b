#pragma once
// CProtoNode: a prototype: a tree node that remembers the class of the
// objects it stands for and makes a fresh object of that class when cloned.
// Stored member after those of CTreeNode: "New Object Class" (runtime class,
// stored by class name; null by default). A class named by a file is taken
// only when it is a loaded tree-node class.

#include "support/TreeNode.h"

class CProtoNode : public CTreeNode
{
    DECLARE_DYNCREATE(CProtoNode)

public:
    static constexpr WORD CLASS_ID = 51;

    explicit CProtoNode(bool basePart = false);
    // Copies the tree-node part and the object class.
    CProtoNode(const CProtoNode& other, bool basePart = false);
    CProtoNode& operator=(const CProtoNode& other);
    ~CProtoNode() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    // A new object of the object class, when that is a tree-node class, with
    // this prototype's name, type, number, read-only mark, flags, icon id
    // and view class; it is added nowhere. Null without an object class or
    // when the object cannot be made.
    CTreeNode* pClone() const override;
    // A copy of this prototype itself.
    CTreeNode* pCloneAsProto() const override;

    // Marks the prototype dirty when the class changes.
    virtual void SetObjectRTClass(const CRuntimeClass* objectClass);
    virtual const CRuntimeClass* pGetObjectRTClass() const;

protected:
    void CreateProps(bool force) override;

private:
    const CRuntimeClass* m_pObjectClass = nullptr;
};
