#pragma once
// CTreeViewSet: the views of one tree, kept by the root of the tree (the
// test, the resource library, the top tree-node pair). Every node of the tree
// passes AddView, RemoveView and MessageAllViews up to its root, which answers
// them with a set like this one.
//
// Views are message targets. A message is sent synchronously to each view in
// turn (across threads the sender waits until the view's thread has handled
// it); a view that is already gone is skipped. The set may be changed and
// used from several threads; no lock is held while a message is sent, so a
// view may add or remove views from its handler.

#include "platform/MessageTarget.h"

#include <mutex>
#include <utility>
#include <vector>

class CTreeViewSet
{
public:
    CTreeViewSet() = default;
    CTreeViewSet(const CTreeViewSet&) = delete;
    CTreeViewSet& operator=(const CTreeViewSet&) = delete;

    // Adds the view once (a second call for the same view changes nothing).
    void AddView(CMessageTarget* view);
    void RemoveView(CMessageTarget* view);
    // Sends the message to every view except sender, in the order they were
    // added. A view that throws a failure (a std::exception) is passed over
    // and the others are still sent to; anything else thrown passes and ends
    // the walk.
    void MessageAllViews(const CMessageTarget* sender, UINT message, WPARAM wParam,
                         LPARAM lParam) const;
    std::size_t nGetCount() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<const CMessageTarget*, CTargetHandle>> m_views;
};
