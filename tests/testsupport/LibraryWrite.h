#pragma once
// A change of a resource library node made as the program's panes make it:
// the change and the node's save in its library's one write
// (CTreeNode::bWrite), outside which the library's file takes no write. The
// test fails where the write does not hold. Header-only.

#include "support/TreeNode.h"

#include <gtest/gtest.h>

template <class Change> void StoreInLibrary(CTreeNode& node, Change change)
{
    EXPECT_TRUE(node.bWrite(
        [&]
        {
            change();
            node.Save(nullptr, true, false);
        }))
        << "the library's write of " << node.sGetName().str() << " did not hold";
}

inline void StoreInLibrary(CTreeNode& node)
{
    StoreInLibrary(node, [] {});
}
