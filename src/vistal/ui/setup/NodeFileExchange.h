#pragma once
// What the property views share when they exchange a node with a text file:
// the name an imported node takes, its immediate save, and the report of a
// file that could not be read or written. User-interface thread only.

#include "platform/String.h"

class CTreeNode;
class QWidget;

// The node's own name when wanted is empty or that name; otherwise wanted
// made unique among the nodes of the node's folder (the node's own name
// counting as free), or wanted as it is when the node has no folder (there
// is no sibling to clash with).
CString sImportedName(const CTreeNode& node, const CString& wanted);

// Saves the node into its tree's database at once (nothing without one); a
// failure is reported (4825) over pParent.
void SaveImportedNode(CTreeNode& node, QWidget* pParent);

// "<path>: <error>" (4814) in an error box over pParent; a failure to read
// or write the file that names the file itself (11218, 11219, 11244, 11245,
// 11247) alone, in the box of that text's number.
void ReportFileError(QWidget* pParent, const CString& path, const CString& error);
