#pragma once
// Walks and small edits of the test's tree shared by the parts of CSession
// (saving, resources, receiver requests). Called on the thread that uses the
// test; nothing here locks.

#include "platform/Messages.h"
#include "platform/String.h"

#include <vector>

class CProxyNode;
class CTreeNode;

namespace session_tree
{
// The sub-nodes of a node, in order (a copy, so that the walk may change the
// node); empty for null.
std::vector<CTreeNode*> SubNodes(CTreeNode* node);
// The path without everything up to and including its first '^'.
CString sAfterFirstCaret(const CString& path);
// The text before the last '^' of a path; empty when there is none or it is
// the first character.
CString sParentPath(const CString& path);
// The sub-node that follows node in parent (null when it is the last).
CTreeNode* pNextSibling(CTreeNode* parent, CTreeNode* node);
// Takes node out of its folder and puts it back in its place, so that the
// views show it anew.
void ReinsertNode(CTreeNode* node);
// Removes node from the parallel lists; false when it is not listed.
bool bTakeListed(CTreeNode* node, std::vector<CString>& names, std::vector<CTreeNode*>& nodes);
// Drops a link's embedded copy and deletes it.
void DropEmbeddedCopy(CProxyNode* link);
// Sends the message (no arguments) synchronously to the application's main
// window; nothing without one.
void SendToMainWindow(UINT message);
} // namespace session_tree
