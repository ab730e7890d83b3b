#pragma once
// DEFAULT_NODE: one row of the tables from which the default trees are built
// (vistal/DefaultTrees.h): the string id of the node's name, its class and
// the attributes the builder sets. A zero type, zero flags, zero icon or null
// class means "not set": the node keeps its constructor's value.
//
// pMakeDefaultNode creates the node as a new persistent object (constructor
// given false, through its runtime class) and sets, in this order, name (the
// text of the string id in the current language), type, flags, read-only
// mark, icon, view class and, for a prototype, object class.
// bAddDefaultProto marks a node as a default prototype (after its flags, so
// the mark is kept) and hangs it on a folder's prototype list.
//
// Plain data and functions, no database, any thread that may build a tree.

#include "platform/RuntimeClass.h"

#include <memory>

class CTreeNode;

struct DEFAULT_NODE
{
    unsigned int nName = 0;                      // string id of the name
    const CRuntimeClass* pClass = nullptr;       // the node's class
    unsigned int nType = 0;                      // 0: not set
    unsigned long lFlags = 0;                    // capability bits; 0: not set
    bool bReadOnly = false;                      // the stored read-only mark
    unsigned int nIcon = 0;                      // 0: not set
    const CRuntimeClass* pView = nullptr;        // property view; null: none
    const CRuntimeClass* pObjectClass = nullptr; // prototypes: what "New" makes
};

// Capability words of the default trees (support/TreeNode.h).
namespace default_flags
{
inline constexpr unsigned long NEW_MOVE_RENAME_DELETE = 0x2019;
inline constexpr unsigned long NEW_RENAME_DELETE = 0x2009;
inline constexpr unsigned long NEW_RENAME_DUPLICATE_DELETE = 0x200D;
inline constexpr unsigned long REPLACE_RENAME_DUPLICATE_DELETE = 0x400D;
// Replace, new, 0x0080, rename, duplicate, delete.
inline constexpr unsigned long DEVICE_FOLDER = 0x608D;
// New, paste, copy, move, rename, duplicate, delete.
inline constexpr unsigned long FOLDER_PROTOTYPE = 0x207D;
// New, enable and disable all, move, rename, duplicate, delete.
inline constexpr unsigned long SEQUENCE = 0x211D;
inline constexpr unsigned long REMOVE = 0x0002;
} // namespace default_flags

// The "Signal Path" prototype, the same in the library and in a test.
extern const DEFAULT_NODE SIGNAL_PATH_PROTO;

// A new node built from the row. Throws std::logic_error when the row's
// class does not make a tree node (a fault of the table, not of the user).
std::unique_ptr<CTreeNode> pMakeDefaultNode(const DEFAULT_NODE& row);

// Marks the prototype default and hands it to the folder, which owns it;
// false (the prototype freed) when the folder took none.
bool bAddDefaultProto(CTreeNode& folder, std::unique_ptr<CTreeNode> prototype);

// Builds the row as a default prototype of the folder; the prototype, now
// owned by the folder. Throws std::logic_error when the folder took none
// (a fault of the table).
CTreeNode* pAddDefaultProto(CTreeNode& folder, const DEFAULT_NODE& row);

// Builds the row and appends it to the folder's sub-nodes; the node, now
// owned by the folder.
CTreeNode* pAddDefaultSubNode(CTreeNode& folder, const DEFAULT_NODE& row);
