#pragma once
// The test's active signal path, as a measurement process asks for it when
// it has no bands of its own (its default band is then measured on that
// path). The devices library installs the finder; until one is installed a
// test has no active path.

#include <functional>

class CSession;
class CTreeNode;

namespace active_path
{
// Gives the active signal path of a test (a tree node named after the path),
// or null.
using Finder = std::function<CTreeNode*(CSession&)>;

// Installs the finder (an empty one removes it).
void Install(Finder finder);
// The active path of session, or null (also for a null session).
CTreeNode* pGet(CSession* session);
} // namespace active_path
