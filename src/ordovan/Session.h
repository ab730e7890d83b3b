#pragma once
// CSession: the test, root of the test tree and owner of the test sequence.
//
// This class holds the part of the test that a run needs: the set of views
// of the whole test tree (every node below passes AddView, RemoveView and
// MessageAllViews up to it), the sequence as tree child 5, run control
// forwarded to the sequence, the process-aborting flag and the three run
// events. The first run event is set by the worker at every pause, stop,
// error and end, and waited on by the test-in-progress dialog; the third is
// reset by the dialog's Continue; the second is not used.
//
// Tree children are kept by key (1 limit lines, 2 equipment, 3 signal paths,
// 4 ambient lists, 5 sequence) and walked in key order.
//
// Destroying a test first ends a run that is still going (the sequence stops
// its worker and waits for it while messages are delivered), then frees what
// the test owns.

#include "platform/Event.h"
#include "platform/MessageTarget.h"
#include "support/ResourceClient.h"
#include "support/TreeNode.h"
#include "support/TreeViewSet.h"

#include <array>
#include <atomic>
#include <map>

class CProcess;
class CSequence;

class CSession : public CTreeNode, public CResourceClient
{
    DECLARE_DYNCREATE(CSession)

public:
    static constexpr WORD CLASS_ID = 1;

    // Keys of the tree children.
    enum CHILD_KEY
    {
        CHILD_LIMIT_LINES = 1,
        CHILD_EQUIPMENT = 2,
        CHILD_PATHS = 3,
        CHILD_AMBIENT_LISTS = 4,
        CHILD_SEQUENCE = 5
    };

    // The run events (auto-reset, created not set).
    enum RUN_EVENT
    {
        RUN_EVENT_HALTED = 0,  // set by the worker at every pause, stop, error and end
        RUN_EVENT_UNUSED = 1,  // not used
        RUN_EVENT_CONTINUE = 2 // reset by the dialog's Continue, set by nothing
    };

    // Unless basePart, the stored members are registered.
    explicit CSession(bool basePart = false);
    // A test owns its sequence and its views' set: it is not copied.
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;
    // Ends a run that is still going, then frees the sequence.
    ~CSession() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    // The test's folders cannot be renamed in the tree.
    bool bAllowSubNodeNameEdit() override;
    // The tree children in key order.
    CTreeNode* pGetFirstSubNode(NODEPOS& pos) override;
    CTreeNode* pGetNextSubNode(NODEPOS& pos) override;

    // The views of the whole test tree.
    void AddView(CMessageTarget* view) override;
    void RemoveView(CMessageTarget* view) override;
    // Sends synchronously to every view except sender, in the order they
    // were added; every exception is swallowed and ends the walk.
    void MessageAllViews(const CMessageTarget* sender, UINT message, WPARAM wParam,
                         LPARAM lParam) const override;

    // A null sequence or the one held changes nothing. Otherwise the test is
    // marked dirty, the held sequence is deleted (its run ended first) and
    // the new one becomes tree child 5 with the test as its parent.
    void SetSequence(CSequence* sequence);
    CSequence* pGetSequence() const { return m_pSequence; }

    // Run control, forwarded to the sequence (nothing without one). Start
    // clears the process-aborting flag first.
    void Start();
    void Stop();
    void Pause();
    // The process to run alone instead of the sequence (null: the sequence).
    void SetInteractiveProcess(CProcess* process);
    CProcess* pGetInteractiveProcess() const;

    // Read by a measurement run between signals; cleared by Start.
    void SetProcessAborting(bool aborting) { m_bProcessAborting.store(aborting); }
    bool bGetProcessAborting() const { return m_bProcessAborting.load(); }

    CEvent& GetRunEvent(RUN_EVENT which) { return m_runEvents[which]; }

protected:
    void CreateProps(bool force) override;

private:
    // Puts node under key (replacing what was there) with the test as parent.
    void SetChild(CHILD_KEY key, CTreeNode* node);

    CTreeViewSet m_views;
    CSequence* m_pSequence = nullptr;
    std::map<int, CTreeNode*> m_children;
    std::atomic<bool> m_bProcessAborting{false};
    std::array<CEvent, 3> m_runEvents;
};
