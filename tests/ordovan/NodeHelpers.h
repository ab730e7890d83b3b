#pragma once
// Small helpers shared by the ordovan tests: a numbered text, a named node
// added under a parent, and the names of a node's sub-nodes.

#include "platform/ResourceStrings.h"
#include "platform/String.h"
#include "support/TreeNode.h"

#include <string>
#include <vector>

// The numbered text id as the loader gives it, "" when there is none.
inline CString Text(unsigned int id)
{
    return resource_strings::Load(id).value_or(CString());
}

// node, named name, added as the last sub-node of parent.
template <class TNode> TNode* AddNamed(CTreeNode& parent, TNode* node, const char* name)
{
    node->SetName(name);
    parent.AddSubNode(node);
    return node;
}

// The names of the sub-nodes of a node (none when node is null), in order.
inline std::vector<std::string> SubNodeNames(CTreeNode* node)
{
    std::vector<std::string> names;
    if (!node)
        return names;
    NODEPOS pos;
    for (CTreeNode* sub = node->pGetFirstSubNode(pos); sub; sub = node->pGetNextSubNode(pos))
        names.push_back(sub->sGetName().str());
    return names;
}
