/*
 * Turns a DEFAULT_NODE row into a tree node and hangs it on a folder, either as a default
 * prototype or as a sub-node. pMakeDefaultNode does the building for both. The two adders take the
 * pointer out of its unique_ptr only after the folder has it, so the caller gets back a pointer
 * that the folder owns.
 */
#include "vistal/DefaultNode.h"

#include "lexicon/Lexicon.h"
#include "support/ProtoNode.h"
#include "support/TreeNode.h"

#include <stdexcept>

std::unique_ptr<CTreeNode> pMakeDefaultNode(const DEFAULT_NODE& row)
{
    // The object stays owned while its class is checked, so a row of the wrong class throws
    // without leaking it.
    std::unique_ptr<CObject> object(row.pClass ? row.pClass->CreateObject() : nullptr);
    auto* node = dynamic_cast<CTreeNode*>(object.get());
    if (!node)
        throw std::logic_error("default tree: the row's class makes no tree node");
    object.release();
    std::unique_ptr<CTreeNode> result(node);

    result->SetName(LexLoadString(row.nName));
    if (row.nType)
        result->SetType(row.nType);
    if (row.lFlags)
        result->SetFlags(row.lFlags);
    result->SetReadOnly(row.bReadOnly);
    if (row.nIcon)
        result->SetIconRsrcID(row.nIcon, false);
    if (row.pView)
        result->SetViewRTClass(row.pView);
    if (row.pObjectClass)
    {
        // Rows that name no object class, such as the whole-process step prototypes, never reach
        // this check.
        auto* prototype = dynamic_cast<CProtoNode*>(result.get());
        if (!prototype)
            throw std::logic_error("default tree: an object class on a node that is no prototype");
        prototype->SetObjectRTClass(row.pObjectClass);
    }
    return result;
}

bool bAddDefaultProto(CTreeNode& folder, std::unique_ptr<CTreeNode> prototype)
{
    // SetFlags replaces the whole word, so the mark comes after the flags.
    prototype->SetDefaultProto(true);
    if (!folder.AddProtoSubNode(prototype.get()))
        return false;
    prototype.release();
    return true;
}

CTreeNode* pAddDefaultProto(CTreeNode& folder, const DEFAULT_NODE& row)
{
    std::unique_ptr<CTreeNode> prototype = pMakeDefaultNode(row);
    // Taken before the move, which empties prototype; it stays valid because the folder then owns
    // the node.
    CTreeNode* result = prototype.get();
    if (!bAddDefaultProto(folder, std::move(prototype)))
        throw std::logic_error("default tree: a folder took no prototype");
    return result;
}

CTreeNode* pAddDefaultSubNode(CTreeNode& folder, const DEFAULT_NODE& row)
{
    std::unique_ptr<CTreeNode> node = pMakeDefaultNode(row);
    CTreeNode* result = node.get();
    folder.AddSubNode(result);
    node.release();
    return result;
}
