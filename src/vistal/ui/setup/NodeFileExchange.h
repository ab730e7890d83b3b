#pragma once
// What the property views share when they exchange a node with a text file:
// the name an imported node takes, its immediate save, and the report of a
// file that could not be read or written. User-interface thread only.

#include "platform/String.h"

#include <functional>

class CTreeNode;
class QWidget;

// The node's own name when wanted is empty or that name; otherwise wanted
// made unique among the nodes of the node's folder (the node's own name
// counting as free), or wanted as it is when the node has no folder (there
// is no sibling to clash with).
CString sImportedName(const CTreeNode& node, const CString& wanted);

// Changes the node by change and saves it into its tree's database at once
// (nothing without one), in the tree's one write (CTreeNode::bWrite), with
// the take of what other programs stored there: change runs after the take,
// on the node as stored now, and no other program's commit comes between. A
// refusal or a failure is told once the write has ended, and the node is
// then read again as stored; false then.
bool bSaveImportedNode(CTreeNode& node, const std::function<void()>& change);

// "<path>: <error>" (4814) in an error box over pParent; a failure to read
// or write the file that names the file itself (11218, 11219, 11244, 11245,
// 11247) alone, in the box of that text's number.
void ReportFileError(QWidget* pParent, const CString& path, const CString& error);
