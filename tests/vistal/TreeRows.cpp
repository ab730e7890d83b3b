/*
 * Flattens a node tree into one formatted text row per node through a depth-first walk, so a test
 * can compare a whole tree with a single vector equality. TreeRows starts the recursion at depth
 * zero with an empty list. addRows writes the node's own row, then the prototypes its folder
 * stores (marked "P "), then its ordinary sub-nodes, each one level deeper. Every call appends to
 * the one shared vector, so the rows come out in walk order.
 */
#include "TreeRows.h"

#include "support/Folder.h"
#include "support/ProtoNode.h"

#include <cstdio>

namespace
{
const char* className(const CRuntimeClass* cls)
{
    // A node with no view class, or a prototype that makes no class, shows "-" in that column.
    return cls ? cls->m_lpszClassName : "-";
}

void addRows(CTreeNode& node, bool prototype, int depth, std::vector<std::string>& rows)
{
    const auto* proto = dynamic_cast<const CProtoNode*>(&node);
    // snprintf cuts a row longer than 511 characters instead of overflowing the buffer.
    char row[512];
    std::snprintf(
        row, sizeof row, "%*s%s%s|%s|%u|%#lx|%s|%u|%s|%s", depth * 2, "", prototype ? "P " : "",
        node.sGetName().c_str(), node.GetRuntimeClass()->m_lpszClassName, node.nGetType(),
        node.lGetFlags(), node.bIsReadOnly() ? "ro" : "rw", node.nGetIconRsrcID(false),
        className(node.pGetViewRTClass()), proto ? className(proto->pGetObjectRTClass()) : "-");
    rows.emplace_back(row);
    NODEPOS pos;
    if (auto* folder = dynamic_cast<CFolder*>(&node))
    {
        // The first step of a folder's own walk reads its stored prototypes;
        // a plain copy then lists them without asking the asset server.
        folder->CFolder::pGetFirstProtoSubNode(pos);
        // The same pos is reused for the sub-node walk below, which restarts it through
        // pGetFirstSubNode.
        CFolder stored(*folder);
        for (CTreeNode* p = stored.pGetFirstProtoSubNode(pos); p;
             p = stored.pGetNextProtoSubNode(pos))
            addRows(*p, true, depth + 1, rows);
    }
    // Sub-nodes come after all prototypes, so a folder's "P " rows always sit directly under the
    // folder's own row.
    for (CTreeNode* n = node.pGetFirstSubNode(pos); n; n = node.pGetNextSubNode(pos))
        addRows(*n, false, depth + 1, rows);
}
} // namespace

std::vector<std::string> TreeRows(CTreeNode& root)
{
    std::vector<std::string> rows;
    addRows(root, false, 0, rows);
    return rows;
}
