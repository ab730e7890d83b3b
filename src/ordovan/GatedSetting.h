// Stores a setting of a test node through the node's change gate.

#pragma once

#include "support/TreeNode.h"

// Stores value in field unless it is there already or the change gate of
// node refuses the change (CTreeNode::bChangeRefused); true when stored. The
// gate is asked only for a real change, so a view storing what it shows
// passes during a run.
template <class T, class U> bool bGatedChange(const CTreeNode& node, T& field, const U& value)
{
    if (field == static_cast<T>(value) || node.bChangeRefused())
        return false;
    field = static_cast<T>(value);
    return true;
}

// Stores value in a stored column of node as bGatedChange does and marks the
// node dirty when it was stored, so that the test counts as changed and the
// next save writes the column; true when stored.
template <class T, class U> bool bGatedStore(CTreeNode& node, T& field, const U& value)
{
    if (!bGatedChange(node, field, value))
        return false;
    node.SetDirty(true, false);
    return true;
}
