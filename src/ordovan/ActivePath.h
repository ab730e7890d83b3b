#pragma once
// The test's active signal path, as a measurement process asks for it when
// it has no bands of its own (its default band is then measured on that
// path). Until another finder is installed (a test's, for instance), the
// built-in one serves: the path of the test's active path name in the
// test's signal-path folder, else the folder's first node; a node counts as
// a path when it is a CSignalPath or a link that stands for one (resolved
// through the test's resource library). Null when there is none or reading
// the folder fails.

#include <functional>

class CSession;
class CTreeNode;

namespace active_path
{
// Gives the active signal path of a test (a tree node named after the path),
// or null.
using Finder = std::function<CTreeNode*(CSession&)>;

// Installs the finder (an empty one brings back the built-in one).
void Install(Finder finder);
// The active path of session, or null (also for a null session).
CTreeNode* pGet(CSession* session);
} // namespace active_path
