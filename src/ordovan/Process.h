#pragma once
// CProcess: one step of a test sequence (sweep, signal measurement, add peaks
// to list, trace math, graph and list settings, capture, bus command, prompt,
// report). A process is a folder node of the test tree (it persists, has a
// name, an enable flag and sub-nodes) and a resource client of the test.
//
// The sequence (CSequence) calls Start on its worker thread. Inside, for each
// unit of work, a step takes its resources (bGetResources), does the work and
// gives them back (ReleaseResources); between units it calls CheckEvents
// (true, true), which honours the pause and stop requests that the user
// interface posts to the worker's thread queue; progress goes to the main
// window through ShowStatus. A stop unwinds the step by throwing
// CProcess::STATUS_EXCEPTION; a CUserException means that resources could not
// be had; any other exception is a failure.
//
// Stored members after those of CFolder: "Interactive" (bool). CProcess has
// no class id of its own (those of CFolder); only concrete steps are created
// by class name.

#include "platform/String.h"
#include "support/Folder.h"
#include "support/ResourceClient.h"
#include "toolwell/TestStatus.h"

class CSession;

class CProcess : public CFolder, public CResourceClient
{
    DECLARE_DYNAMIC(CProcess)

public:
    // Thrown by value (STATUS_STOPPED, 0) to unwind a process that the user stopped.
    enum STATUS_EXCEPTION
    {
        STATUS_STOPPED = 0
    };

    // Not interactive.
    explicit CProcess(bool basePart = false);
    // Node type, name and enable flag set; not interactive.
    CProcess(UINT type, const CString& name, bool enabled, bool basePart = false);
    // The folder with its sub-nodes (cloned) and the interactive flag.
    CProcess(const CProcess& other, bool basePart = false);
    // The tree-node part, the resource-client part and the interactive flag.
    // A folder owns its sub-nodes and is copied only by cloning, so the
    // sub-node lists stay as they are.
    CProcess& operator=(const CProcess& other);
    ~CProcess() override;

    // The node's own icon, open or not.
    unsigned int nGetIconRsrcID(bool open = false) const override;
    // Trees show a process with its enable check box.
    bool bShowEnabledState() const override;

    // Set for the duration of an interactive run (no dirty marking).
    void SetInteractive(bool interactive) { m_bInteractive = interactive; }
    bool bGetInteractive() const { return m_bInteractive; }

    // Runs the step (worker thread).
    virtual void Start() = 0;
    // Throws STATUS_EXCEPTION at once (worker thread, inside a running step).
    virtual void Stop();
    // Gives up the resources, marks the run paused (CSequence::bIsPaused),
    // sets the test's first run event, does the post-processing (which must
    // touch no data and no instrument), reports "Paused" and waits on the
    // thread queue for a resume (35030) or a stop
    // (35033, or WM_QUIT: thrown as a stop, without taking the resources
    // again); further pause requests are swallowed. From "Paused" until the
    // wait ends the test may hold the run still to save
    // (CSequence::HoldStill); the worker goes on only after that hold. On
    // resume the resources are taken again (CUserException when they cannot
    // be), "Resuming from pause" is reported and WM_CONTINUE_COMPLETE posted
    // to the main window. A stop asked for before the pause is marked turns
    // it into that stop: nothing is reported paused, and the step unwinds.
    virtual void Pause();
    // Checks that what the step needs exists.
    virtual void CheckResources() = 0;
    // Estimated execution time of the step (its unit is the step's).
    virtual long lGetExecutionTime() = 0;
    virtual bool bValidate();
    // Takes the step's resources; false when they cannot be had. True here.
    virtual bool bGetResources();
    // Gives the resources back; may be called more than once (a stop calls
    // it here and again while unwinding). Nothing here.
    virtual void ReleaseResources();
    // Puts instruments back into the state saved before the step. Nothing here.
    virtual void Restore();
    using CFolder::Restore;
    // The test the process belongs to: the first ancestor that is a test,
    // else the application's current test.
    virtual CSession* pGetSession();
    // Work that follows a pause or a stop; it only posts (a pause has marked
    // the run paused already). Nothing here.
    virtual void PostProcessing();
    // Polls the calling thread's queue for run requests. A stop (35033) or
    // WM_QUIT anywhere in the queue comes first: the stop's aborts of the
    // instruments are ended (CSequence::StopTaken), then Restore,
    // ReleaseResources, the run event set, PostProcessing, then
    // STATUS_EXCEPTION. Otherwise the
    // requests 35030 to 35032 are taken in order: a resume (35030) or 35032
    // that is pending while the step runs is stale and dropped; a pause
    // (35031) pauses when allowPause is true and otherwise stays queued (with
    // what follows it) for a later call. The second flag is not used here.
    virtual void CheckEvents(bool allowPause, bool second);
    // Posts WM_PROCESS_STATUS to the main window with a new status record
    // (a copy of the text, progress, state, no node) that the receiver takes
    // over. Nothing when the process has no test.
    virtual void ShowStatus(const CString* text, double progress, CTestStatus::RUN_STATE state);

protected:
    void CreateProps(bool force) override;

private:
    // The stop path of CheckEvents for the request found (35033 or WM_QUIT).
    [[noreturn]] void StopHere(UINT message);
    // The wait of a pause: the request that ends it (35030, 35033 or WM_QUIT).
    static UINT WaitWhilePaused();
    void SetRunEvent();

    bool m_bInteractive = false;
};
