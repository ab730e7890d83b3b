#pragma once
// CSession: the test. The root object of one test database file, the
// document the main window shows and the owner of everything a test holds.
//
// Stored: the test header (names, notes, dates), the test's own folders of
// library resources (limit lines, equipment, signal paths, ambient lists),
// the test sequence, the six interactive processes that the dialogs run
// outside the sequence, the composite traces (newest first), the signal
// list, the snapshots, the active path name, the run selection, the tune
// settings and the percent of frequency uncertainty. Not stored: the link to
// the resource library, the views, the run events, the undo manager, the
// graph and list captures and a few flags.
//
// The test is the root of the test tree: every node below it passes
// AddView, RemoveView and MessageAllViews up to it. Its tree children are
// kept by key (1 limit lines, 2 equipment, 3 signal paths, 4 ambient lists,
// 5 sequence) and walked in key order.
//
// Run events (auto-reset, created not set): the first is set by the worker
// at every pause, stop, error and end and waited on by the test-in-progress
// dialog; the third is reset by the dialog's Continue and set by nothing;
// the second is not used.
//
// Data lock: one reader/writer lock per test guards its composite traces and
// its signal list (the test hands it to both). The worker takes it
// exclusively while it changes them; views and commands take it shared while
// they read. Nobody holds it across a synchronous send to another thread.
// A save does not take it (the traces lock themselves while they are
// written); it holds the sequence's run still instead: refused while a run
// works, a paused run kept in its pause until the save has ended
// (CSequence::HoldStill), or, under a save command's hold (CRunHold), until
// the command has marked the test. What a save embeds for the file and gives
// back is not told to the views: a save changes nothing of the test.
//
// Record lock: the open test keeps its root row locked in its database from
// the locking Restore on, and again after every Save (also into a new file),
// so that a second program cannot open it. A locking Restore of a test that
// another user holds reads nothing and leaves the test unlocked (IsLocked
// false), which the application reports.
//
// Destroying a test first ends a run that is still going (the sequence stops
// its worker and waits for it while messages are delivered), then frees what
// the test owns.

#include "ordovan/CompositeTrace.h"
#include "ordovan/UndoManager.h"
#include "persist/Persists.h"
#include "platform/Event.h"
#include "platform/MessageTarget.h"
#include "platform/OleDateTime.h"
#include "support/LimitMargin.h"
#include "support/PersistsList.h"
#include "support/PersistsObjMap.h"
#include "support/ReceiverStateRecord.h"
#include "support/ResourceClient.h"
#include "support/TreeNode.h"
#include "support/TreeViewSet.h"
#include "support/TuneSettings.h"
#include "toolwell/Separators.h"

#include <array>
#include <atomic>
#include <functional>
#include <istream>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <shared_mutex>
#include <thread>
#include <unordered_set>
#include <vector>

class CCompositeTrace;
class CEMIReceiver;
class CFreqRange;
class CLimitLine;
class CMeasurementResources;
class CProcess;
class CProxyNode;
class CSequence;
class CSignal;
class CSignalList;
class CSignalPath;
class CTestResourceFolder;
class CTestSetup;
class QWidget;

class CSession : public CTreeNode, public CResourceClient, public ISessionServices
{
    DECLARE_DYNCREATE(CSession)

public:
    static constexpr WORD CLASS_ID = 1;
    static constexpr unsigned long DEFAULT_RCV_TRACE_COLOR = 0xFF0000;
    static constexpr float DEFAULT_PERCENT_FREQ_UNCERT = 20.0f;

    // Texts compared as loaded in the current language.
    static constexpr unsigned int IDS_EQUIPMENT = 337;           // "Equipment"
    static constexpr unsigned int IDS_AMBIENT_LISTS = 347;       // "Ambient Lists"
    static constexpr unsigned int IDS_LIMIT_LINES = 348;         // "Limit Lines"
    static constexpr unsigned int IDS_UNTITLED = 359;            // "Untitled %1"
    static constexpr unsigned int IDS_AMBIENT_LIST = 361;        // "Ambient List"
    static constexpr unsigned int IDS_TEST = 366;                // "Test"
    static constexpr unsigned int IDS_SIGNAL_PATHS = 367;        // "Signal Paths"
    static constexpr unsigned int IDS_TEST_SEQUENCE = 369;       // "Test Sequence"
    static constexpr unsigned int IDS_SWEEP_PROCESS = 370;       // "Sweep"
    static constexpr unsigned int IDS_SIGNAL_MEASUREMENT = 372;  // "Signal Measurement"
    static constexpr unsigned int IDS_REPORT = 376;              // "Report"
    static constexpr unsigned int IDS_GRAPH_SETTINGS = 416;      // "Graph Settings"
    static constexpr unsigned int IDS_LIST_SETTINGS = 448;       // "List Settings"
    static constexpr unsigned int IDS_ADD_PEAKS_TO_LIST = 480;   // "Add Peaks to List"
    static constexpr unsigned int IDS_RUN_MEASURE = 851;         // "Measure"
    static constexpr unsigned int IDS_RUN_SWEEP = 1093;          // "Sweep" (set)
    static constexpr unsigned int IDS_RUN_SWEEP_RESTORED = 1106; // "Sweep" (restore)
    static constexpr unsigned int IDS_AB_TRACE_FAILED =
        10096; // "Failed while creating the A - B trace."
    static constexpr unsigned int IDS_TEST_RUNNING = 3526; // "The test is already running."
    static constexpr unsigned int IDS_ERROR = 4825;        // "Error:\n"
    static constexpr unsigned int IDS_EXECUTING = 4831;    // "Executing %1"
    // The margin of a limit line as GetLimitMargins gives it, in dB.
    static constexpr int DEFAULT_LIMIT_MARGIN = -6;

    // Keys of the tree children.
    enum CHILD_KEY
    {
        CHILD_LIMIT_LINES = 1,
        CHILD_EQUIPMENT = 2,
        CHILD_PATHS = 3,
        CHILD_AMBIENT_LISTS = 4,
        CHILD_SEQUENCE = 5
    };

    // The run events.
    enum RUN_EVENT
    {
        RUN_EVENT_HALTED = 0,  // set by the worker at every pause, stop, error and end
        RUN_EVENT_UNUSED = 1,  // not used
        RUN_EVENT_CONTINUE = 2 // reset by the dialog's Continue, set by nothing
    };

    // An empty test: run selection "Test Sequence", created and modified now,
    // an empty signal list and an undo manager. Unless basePart, the stored
    // members are registered.
    explicit CSession(bool basePart = false);
    // A test owns its parts and its views' set: it is not copied.
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;
    // Ends a run that is still going, then frees everything the test owns.
    // Never throws.
    ~CSession() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    // --- Links to the application -------------------------------------
    // A database to read composite traces from on demand; the test deletes it
    // unless it was set back to null. The application keeps the open test's
    // database itself and does not set it here.
    void SetDB(CDB* db) { m_pDB = db; }
    CDB* pGetDB() const override { return m_pDB; }
    // Stores the main window and takes the two result views from the
    // application.
    void SetMainFrame(CMessageTarget* mainFrame);
    CMessageTarget* pGetMainFrame() const { return m_pMainFrame; }
    // The pair of library and test shown in one tree (not owned).
    void SetResourcesAndSetup(CTreeNode* pair) { m_pResourcesAndSetup = pair; }
    CTreeNode* pGetResourcesAndSetup() const override { return m_pResourcesAndSetup; }
    // The resource library (not owned). SetResources leaves the clients of
    // the former library and joins those of the new one; with null the test
    // has no library afterwards.
    void SetResources(CMeasurementResources* resources);
    CMeasurementResources* pGetResources() const { return m_pResources; }

    // --- Header ---------------------------------------------------------
    // Each setter marks the test dirty when the value changes.
    void SetSetupName(const CString& name);
    CString sGetSetupName() const { return m_strSetupName; }
    void SetOperatorName(const CString& name);
    CString sGetOperatorName() const { return m_strOperatorName; }
    void SetTestName(const CString& name);
    CString sGetTestName() const { return m_strTestName; }
    void SetCustomerName(const CString& name);
    CString sGetCustomerName() const { return m_strCustomerName; }
    void SetEUTDescription(const CString& description);
    CString sGetEUTDescription() const { return m_strEUTDescription; }
    void SetProjectNumber(const CString& number);
    CString sGetProjectNumber() const { return m_strProjectNumber; }
    void SetNotes(const CString& notes);
    CString sGetNotes() const { return m_strNotes; }
    // A date-time differs when its status or its value differs.
    void SetCreatedDateTime(const COleDateTime& time);
    COleDateTime GetCreatedDateTime() const { return m_CreatedTime; }
    void SetModifiedDateTime(const COleDateTime& time);
    COleDateTime GetModifiedDateTime() const { return m_ModifiedTime; }
    void SetShowHeader(bool show);
    bool bGetShowHeader() const { return m_bShowHeader; }

    // --- Other fields -----------------------------------------------------
    // Takes the settings; settings equal to the test's own change nothing.
    void SetTuneSettings(const CTuneSettings& settings);
    const CTuneSettings& GetTuneSettings() const { return m_TuneSettings; }
    // Always marks the test dirty.
    void SetPercentFreqUncert(float percent);
    float fGetPercentFreqUncert() const override { return m_fPercentFreqUncert; }
    // What GetReceiverTrace uses; no dirty marking.
    void SetRcvTraceName(const CString& name) { m_strRcvTraceName = name; }
    CString sGetRcvTraceName() const { return m_strRcvTraceName; }
    void SetRcvTraceColor(unsigned long colour) { m_RcvTraceColor = colour; }
    unsigned long GetRcvTraceColor() const { return m_RcvTraceColor; }
    void SetTraceCreateStatus(int status) { m_nTraceCreateStatus = status; }
    int nGetTraceCreateStatus() const { return m_nTraceCreateStatus; }
    // Read by a measurement run between signals; cleared by Start.
    void SetProcessAborting(bool aborting) { m_bProcessAborting.store(aborting); }
    bool bGetProcessAborting() const { return m_bProcessAborting.load(); }
    // Set by the application while it writes the test.
    void SavingTest(bool saving) { m_bSavingTest = saving; }
    bool bSavingTest() const { return m_bSavingTest; }

    // Holds a run of the sequence still while it lives, for a save command
    // from before its write until it has marked the test (HoldRunStillForSave).
    class CRunHold
    {
    public:
        CRunHold(const CRunHold&) = delete;
        CRunHold& operator=(const CRunHold&) = delete;
        ~CRunHold();

    private:
        friend class CSession;
        CRunHold(const CSession& test, std::unique_lock<std::mutex> hold);
        const CSession& m_test;
        std::unique_lock<std::mutex> m_hold;
    };
    // A save command's hold: CEMCException "The test is already running."
    // while a run works; a paused run stays in its pause (also when its
    // prompt is answered meanwhile) until the hold goes. A save of the test
    // and further holds on the same thread while it lasts go under it.
    CRunHold HoldRunStillForSave() const;
    // Whether resources added to the library are added to the test too.
    void SetAutoAddResources(bool autoAdd) override { m_bAutoAddResources = autoAdd; }
    bool bGetAutoAddResources() const { return m_bAutoAddResources; }
    // The active signal path's name: the stored one, or when that is empty
    // the name of the first node of the signal-path folder.
    CString sGetActivePath() const;
    // Marks the test dirty when the name changes; with notify, sends
    // WM_ACTIVE_PATH_CHANGED to the main window. While a run is active a
    // change by anyone but the run's worker is refused (3526 told to the
    // user) and changes nothing.
    void SetActivePath(const CString& name, bool notify);

    // --- Signal paths and requests to the receiver ------------------------
    // The path a node of the signal-path folder of that name stands for (the
    // path itself, or the library path a link names); null when there is
    // none, and when the folder or the link cannot be read.
    CSignalPath* pGetPath(const CString& name) const;
    // The path of the active path name, else the one the folder's first node
    // stands for; null when there is none.
    CSignalPath* pGetActivePath() const;
    // Appends the name of every node of the signal-path folder, in order.
    void GetPathNames(std::vector<CString>& names) const;
    // The receiver of the active path; null, after saying why (11016 no
    // path, 11017 no receiver in the path), when there is none.
    CEMIReceiver* pGetActiveReceiver();
    // The requests below run on the GUI thread. Each claims the active
    // path's receiver for the test and gives it back on every way out; a
    // receiver held by another party (a run) is reported (11008), except by
    // the signal tune, which then ends silently. A failing receiver call has
    // reported itself and ends the request without effect; none throws.
    //
    // With tuning on: tunes around the signal (its frequency uncertainty,
    // else 5 MHz, either side with the automatic span; else half the span),
    // with the signal's RBW, VBW and attenuation where it has them, puts the
    // marker on it when the span is not 0, sets the demodulation, and hands
    // the receiver back to its front panel (WM_RECEIVER_LOCAL to the main
    // window). A receiver of another model than its driver's ends it silently.
    void TuneReceiver(const CSignal* signal);
    // With tuning on: tunes to start..stop (Hz) and sets the demodulation,
    // then as above.
    void TuneReceiver(double start, double stop);
    // Adds the signal at the receiver's marker to the signal list; false when
    // nothing was added (a receiver of another model is reported, 4897).
    bool GetReceiverMarker();
    // Reads the receiver's trace into the composite trace of the receiver
    // trace name (refined for the detector, created in the receiver-trace
    // colour when missing): replacing its points of the span with trace
    // create status 0, else merged into them. False when nothing was stored
    // (zero span: 11012; another model: 4897).
    bool GetReceiverTrace();
    // Sends the line to the receiver as its limit limitIndex: as many
    // segments as the receiver accepts (Hz and dBm; records past the line's
    // segments keep their missing-value marks), with the graph view's margin
    // for the line (asked of the main window with WM_GET_GRAPH_SETTINGS),
    // else the line's own. A receiver that accepts no segment is reported
    // (4816) and sent nothing.
    void SendLimitLine(CLimitLine* line, UINT limitIndex);
    // Has the path load its corrections between start and stop into its
    // receiver (the path reports its failures). Nothing for a null path.
    void SendAmpCorrection(CSignalPath* path, double start, double stop);
    // Makes name unique for a receiver trace of the detector: while a trace
    // of that name has another detector, a blank and the detector's suffix
    // ("- Peak", "- QP", "- Avg") are appended. True when the name changed;
    // any other detector leaves it unchanged.
    bool bRefineTraceName(CString& name, DETECTOR detector);

    CSignalList* pGetSignalList() { return m_pSignalList; }
    const CSignalList* pGetSignalList() const { return m_pSignalList; }
    CUndoManager* pGetUndoMgr() override { return m_pUndoMgr; }
    CSequence* pGetSequence() const { return m_pSequence; }
    // Whether a run of the test is active (working or paused): its worker
    // may command the devices of the test's paths.
    bool bRunActive() const;
    const CTreeNode* pGetPaths() const;
    CTestResourceFolder* pGetLimitLines() const { return m_pLimitLines; }
    CTestResourceFolder* pGetEquipment() const { return m_pEquipment; }
    CTestResourceFolder* pGetAmbientLists() const { return m_pAmbientLists; }
    CProcess* pGetInteractiveCompositeSweep() const { return m_pInteractiveCompositeSweep; }
    CProcess* pGetInteractiveMeasure() const { return m_pInteractiveMeasure; }
    CProcess* pGetInteractiveReport() const { return m_pInteractiveReport; }
    CProcess* pGetInteractiveTraceToList() const { return m_pInteractiveTraceToList; }
    CProcess* pGetInteractiveRosteless() const { return m_pInteractiveRosteless; }
    CProcess* pGetInteractiveGraphProcess() const { return m_pInteractiveGraphProcess; }

    // The lock that guards the composite traces and the signal list.
    std::shared_mutex& GetDataLock() const { return m_DataLock; }

    // --- Folders and processes -------------------------------------------
    // A null node or the one held changes nothing. Otherwise the test is
    // marked dirty, the node held under that key is deleted and the new one
    // becomes the tree child with the test as its parent.
    void SetLimitLines(CTestResourceFolder* folder);
    void SetEquipment(CTestResourceFolder* folder);
    void SetPaths(CTestResourceFolder* folder);
    void SetAmbientLists(CTestResourceFolder* folder);
    // As the folders; the held sequence's run is ended before it is deleted.
    void SetSequence(CSequence* sequence);
    // The test owns its six interactive processes. A null process or the one
    // held changes nothing; otherwise the new one is stored (no dirty
    // marking, no tree child) and the held one deleted. When the sequence
    // had the held one as its interactive process, it takes the new one. A
    // run that may still execute the held one (running or paused) keeps it
    // alive: the sequence frees it once the run's worker has been joined
    // (CSequence::DeleteAfterRun). A pointer from the getters is valid until
    // the next setter of that role, or the test's end.
    void SetInteractiveCompositeSweep(CProcess* process);
    void SetInteractiveMeasure(CProcess* process);
    void SetInteractiveReport(CProcess* process);
    void SetInteractiveTraceToList(CProcess* process);
    void SetInteractiveRosteless(CProcess* process);
    void SetInteractiveGraphProcess(CProcess* process);

    // --- Tree -------------------------------------------------------------
    // The test's folders cannot be renamed in the tree.
    bool bAllowSubNodeNameEdit() override;
    // The tree children in key order.
    CTreeNode* pGetFirstSubNode(NODEPOS& pos) override;
    CTreeNode* pGetNextSubNode(NODEPOS& pos) override;

    // The views of the whole test tree.
    void AddView(CMessageTarget* view) override;
    void RemoveView(CMessageTarget* view) override;
    // Sends synchronously to every view except sender, in the order they
    // were added; every exception is swallowed and ends the walk. While a
    // save embeds what the file needs and gives it back, the changes of the
    // tree it makes are its own and are not sent (WM_TREENODE_*): a save
    // changes nothing of the test that a view could take up.
    void MessageAllViews(const CMessageTarget* sender, UINT message, WPARAM wParam,
                         LPARAM lParam) const override;

    // --- Run control (a sequence is required) ----------------------------
    // Clears the process-aborting flag and starts (or resumes) the sequence.
    // Before a new run's worker starts, everything of the test that a run
    // reads lazily (its tree, traces, signals, and the library nodes its
    // links name) is read here, on the calling (main) thread, so that the
    // worker never restores objects while the main thread uses them. Throws
    // CEMCException when that reading fails; the run does not start then.
    void Start();
    void Stop();
    void Pause();
    // Hands the process to the sequence and makes the run selection match it
    // ("Sweep" for the interactive sweep, "Measure" for the interactive
    // measurement, else "Test Sequence").
    void SetInteractiveProcess(CProcess* process);
    CProcess* pGetInteractiveProcess() const;
    // Stores the selection (dirty when it changes) and sets the sequence's
    // interactive process from it: "Test Sequence" none, "Measure" the
    // interactive measurement, anything else the interactive sweep.
    void SetActiveRunSel(const CString& selection);
    CString sGetActiveRunSel() const { return m_strActiveRunSel; }

    CEvent& GetRunEvent(RUN_EVENT which) { return m_runEvents[which]; }

    // --- The gate between a run and the user's edits -----------------------
    // What an edit changes. A run (running or paused) walks the test's
    // sequence, steps and bands by position, reads its resources and keeps
    // pointers to its signals, so nothing of the test may change while a run
    // is active, except what the signal list allows while the run is
    // paused: signals added and signal cells edited, under the data lock.
    enum EDIT_KIND
    {
        EDIT_TEST,        // anything but the signal list's additions and cells
        EDIT_SIGNAL_CELLS // a signal added or a signal's cell edited
    };
    // Whether the test may be changed now by an edit of that kind: with no
    // run active, yes; while a run works, no; while it is paused, only an
    // edit of EDIT_SIGNAL_CELLS.
    bool bMayEdit(EDIT_KIND kind = EDIT_TEST) const;
    // As bMayEdit, but a refusal is told to the user (3526 "The test is
    // already running.", a warning over pParent): true when refused, and
    // the caller then changes nothing.
    bool bRefuseEdit(EDIT_KIND kind = EDIT_TEST, QWidget* pParent = nullptr) const;
    // The undo manager's question, answered by the run gate (RunGate.h):
    // signals go back as signals added, anything else as any other edit.
    bool bRefuseRestore(bool bOnlySignals) const override;
    // Whether an edit of node changes this test: the node is the test or its
    // signal list or lies below them, or lies in the tree of library and test that
    // SetResourcesAndSetup names (library changes reach the test's links,
    // devices and paths). A link's embedded copy lies below its link.
    bool bIsPartOfTest(const CTreeNode* node) const;
    // The test an edit of node changes: the test above it (a link's embedded
    // copy, which has no parent, is found through its link), else the
    // application's open test when node is part of it (bIsPartOfTest); null
    // for none (a library tree that no test shows, a stored setup).
    static const CSession* pGetTestOf(const CTreeNode* node);
    // Whether the run of this test reads node from the resource library
    // through a link of the test without an embedded copy: node is such a
    // linked library node, lies below one, or is a folder on the way from
    // the library root down to one (its name and sub-nodes find it). Taken
    // from the links as they were when the run started, which no one but
    // the run changes while it is active.
    bool bRunReadsLibraryNode(const CTreeNode& node) const;

    // --- Persistence -------------------------------------------------------
    // Embeds copies of the linked library resources and keeps in the
    // equipment folder exactly the devices the paths use, writes the test,
    // then goes back to linking. The root row stays locked afterwards.
    // Refused while a run works (CEMCException "The test is already
    // running.", nothing written, the test stays dirty); a paused run is
    // held in its pause until the save has ended.
    void Save(CDB* db, bool release, bool force) override;
    // Reads the test and rebuilds the tree children; applies the stored run
    // selection. A locking restore of a test that another user holds reads
    // nothing.
    void Restore(CDB* db, bool lock, bool shallow) override;
    // Copies the setup-related part of the test (not the equipment) into a
    // stored setup, writing it into the setup's database in one write of its
    // library; false when that write was refused or failed (told), the
    // setup then as stored before. Refused while a run is active, paused
    // included (it moves the run's own sequence and processes): CEMCException
    // "The test is already running.".
    bool SaveTestSetup(CTestSetup* setup);
    // Fills the test from a stored setup (fresh copies of its nodes).
    void RestoreTestSetup(CTestSetup* setup);

    // --- Following the library ------------------------------------------------
    // The test is a client of its library from SetResources on. With
    // auto-add, a node added to the library is added to the test.
    void ResourceAdded(CTreeNode* parent, CTreeNode* node) override;
    // The devices of the node that the test's paths link stay the test's own
    // (KeepLinkedDevices); then the test's node goes (RemoveResource).
    void ResourceDeleted(CTreeNode* node) override;
    // The test's node at the renamed node's former place takes its new name
    // (a device only when it carried the library's name: one the test kept
    // of its own after the library's of that number was deleted is another
    // device) and the links below it name the library's new paths (no link
    // is duplicated); the views (a limit line), the main window's setup summary
    // (a limit line or path) and the processes are told; the enabled lines of
    // a renamed limit-line folder are removed and added again.
    void ResourceRenamed(CTreeNode* node, CString oldName) override;
    // A limit line: the test's views are told. The library ambient list the
    // test links to: its removed, changed and added signals are applied to
    // the test's signal list. A failure leaves the test as it was.
    void ResourceModified(CTreeNode* node) override;
    // The numbers of the devices of the type that the test's equipment holds
    // (its own copies, one kept after the library's device was deleted among
    // them) and that the links of its paths name: a new library device takes
    // none of them.
    void NoteDeviceNumbersInUse(unsigned int type, std::set<int>& numbers) override;
    // Adds a library limit line or ambient list (as a link; an ambient list
    // replaces the one the test held), a signal path or a path's device
    // reference (as a clone) or a limit-line folder (an empty folder like
    // it) at the same place in the test, creating its folder first when
    // the test lacks it. Nothing for other nodes or one the test holds. The
    // processes and, for a line or a path, the main window's setup summary
    // are told.
    void AddResource(CTreeNode* node);
    // Removes and deletes the test's node at the library node's place (never
    // one of the test's own folders, never for a path's device reference,
    // never a device of the test's own that its paths link, nor a folder
    // holding one); the processes and the setup summary are told.
    void RemoveResource(CTreeNode* node);
    // For a library node that goes (a device, or a folder of devices; the
    // library's deletion, before RemoveResource): every device at or below
    // it that a signal path of the test links stays in the test as its own
    // copy, so that the path keeps measuring with it: the copy the test's
    // equipment holds already, else a clone of the library's device added
    // to the equipment at the link's place (as a save adds it; the test's
    // next open gives it back to the library as an orphan). Answers the
    // test's copies so kept.
    std::vector<CTreeNode*> KeepLinkedDevices(CTreeNode* node);
    // Makes a clone of node a prototype of node's parent unless the parent
    // has a prototype of that name.
    void AddToResource(CTreeNode* node);

    // --- Reconciliation with the library when a test is opened ---------------
    // Whether the test's node differs from the library: a link's copy from
    // its library node, a device or path from the library node at its place.
    bool bResourceMismatch(CTreeNode* node, CMeasurementResources* resources);
    // Empties the four lists, then walks the limit lines, equipment, paths
    // and ambient list: a copy equal to the library's node is dropped (the
    // link goes back to the library; an equal device is removed from the
    // equipment); a differing one is listed as a mismatch (a device whose
    // number the library holds under another name by both names, text
    // 11310); a limit line or device the library lacks is listed as an
    // orphan. Nothing without a library.
    void FindMismatchingResources(CMeasurementResources* resources,
                                  std::vector<CString>& mismatchNames,
                                  std::vector<CTreeNode*>& mismatchNodes,
                                  std::vector<CString>& orphanNames,
                                  std::vector<CTreeNode*>& orphanNodes);
    // Moves each listed resource into the library at its old place (a
    // link's copy, where the link named it, the link deleted; a device or
    // path of the test's own at its path; the test's ambients as a new list
    // made from the library folder's prototype). A resource whose library
    // folder is missing stays in the test. Handled nodes leave the lists.
    void CopyResourcesToLibrary(CMeasurementResources* resources, std::vector<CString>& names,
                                std::vector<CTreeNode*>& nodes);

    // Makes each listed node use the library again: embedded copies are
    // dropped, devices cloned for a save removed. Names and nodes are the
    // parallel lists of the nodes concerned; handled nodes leave the lists.
    // What leaves the tree is deleted, or handed to parked when given (a
    // save keeps what it wrote until its operation has ended).
    void DiscardEmbeddedResources(std::vector<CString>& names, std::vector<CTreeNode*>& nodes,
                                  std::vector<std::unique_ptr<CTreeNode>>* parked = nullptr);

    // --- Traces and signals --------------------------------------------------
    // The first trace of that name, newest first; null when none. With a
    // database the list and the traces are read on demand.
    CCompositeTrace* pGetCompositeTrace(const CString& name);
    void GetCompositeTraceNames(std::vector<CString>& names) override;
    // A trace of the same name is returned (the caller keeps its own);
    // otherwise the trace goes to the front of the list, is given the test's
    // lock and the test is marked dirty.
    CCompositeTrace* Insert(CCompositeTrace* trace) override;
    // The limit line of that name in the limit-line folder (one level down
    // too, links resolved); null when none.
    CLimitLine* pGetLimitLine(const CString& name) const override;
    // The colour of the trace of that name; false when there is none.
    bool GetColorForTraceName(const CString& name, unsigned long& colour);
    // Whether the trace is in the test's list, found by its address alone
    // (nothing is read from the database; a freed address is never read).
    bool bHoldsTrace(const CCompositeTrace* trace) const;
    // Takes the trace out of the list (not deleted) and marks the test dirty;
    // false when it is not in the list.
    bool bRemove(CCompositeTrace* trace);
    // As bRemove; a removed trace goes onto the undo stack as one item
    // "Undo Trace" (the undo manager owns it from then on).
    bool bDelete(CCompositeTrace* trace);
    // The first trace of that name through bDelete; false when there is none.
    bool bDeleteCompositeTrace(const CString& name);
    // A copy of the first named trace under the new name, with the colour,
    // the label at 0, 0 and the type, merged with every further named trace
    // that exists, inserted at the front. Nothing happens when the first
    // name names no trace or a trace of the new name exists.
    void CreateMaxMinHoldComposite(const std::vector<CString>& names, const CString& newName,
                                   unsigned long colour, TRACETYPE type);
    // A copy of a minus b under the new name (type A-B, the colour, label at
    // 0, 0), inserted at the front. Nothing happens when a trace of the new
    // name exists; running out of memory is reported (10096) and changes
    // nothing.
    void CreateAminusBComposite(CCompositeTrace& a, CCompositeTrace& b, const CString& newName,
                                unsigned long colour);
    // The signal (owned by the caller) that the named trace gives at that
    // frequency; null when there is no such trace or no point there.
    CSignal* pCreateSignalForFreq(double freq, const CString& traceName);

    // --- Limit lines ---------------------------------------------------------
    // Puts the line directly into the limit-line folder; a node of the same
    // name there is removed and deleted first. Without a limit-line folder
    // nothing changes (the caller keeps the line). Returns the line; null
    // when the run gate refused (nothing changed, the caller keeps the line).
    CLimitLine* Insert(CLimitLine* line);
    // Removes the line from the limit-line folder and deletes it; false (and
    // nothing deleted) when it is not a node directly in that folder, so that
    // a library line found through a link is never freed here, or when the
    // run gate refused.
    bool bDelete(CLimitLine* line);
    // Removes and deletes the node of that name directly in the folder;
    // false when there is none or the run gate refused.
    bool bDeleteLimitLine(const CString& name);
    // The names of the folder's nodes in order, a sub-folder giving the names
    // of its own nodes; nothing without a folder.
    void GetLimitLineNames(std::vector<CString>& names) const;
    // One margin (the name, used, -6 dB) for each of those names.
    void GetLimitMargins(std::vector<CLimitMargin>& margins) const;

    // --- Signals ---------------------------------------------------------------
    // Inserts the signal into the signal list (no sender); returns what the
    // list returns.
    CSignal* Insert(CSignal* signal);
    // Inserts the signals into the signal list and marks the test dirty.
    void Insert(std::vector<CSignal*>& signals) override;
    // Takes the signal out of the list; when it was there it goes onto the
    // undo stack as "Undo Signal". Marks the test dirty in every case.
    void Delete(CSignal* signal);
    // Takes the signals out of the list; those that were there go onto the
    // undo stack as one item "Undo Signals". No dirty marking.
    void Delete(const std::vector<CSignal*>& signals);
    // Deletes the ambient signals of the signal list and marks the test dirty.
    void DeleteAmbients();
    // Deletes the given ambients from the library's ambient list that the
    // test links to (saved there when it has a database) and marks the test
    // dirty. Nothing without such a link, with an embedded copy or without a
    // library.
    void DeleteAmbientsFromAmbientList(const std::vector<CSignal*>& signals);
    // Adds marked copies of the signals (ambient, potential ambient "No", no
    // user states, no trace name) to the library's ambient list that the
    // test links to; with an empty ambient-list folder a new library list is
    // made from the library's prototype first. The list is saved when it has
    // a database. The test is not marked dirty.
    void InsertAmbient(const std::vector<CSignal*>& signals);
    // Marks the signal against the signal list with the test's percentage.
    void UpdateDuplicateAndAmbient(CSignal* signal);
    // The signal-list text file of the test's signals, written or read with
    // the separator; false (with a text for the user) on failure. A read
    // that took unreadable dates as now says so in warning.
    bool ExportSignalList(std::ostream& file, SEPARATOR separator) const;
    bool ImportSignalList(std::istream& file, SEPARATOR separator, CString* error = nullptr,
                          CString* warning = nullptr);

    // --- Questions to the signal-list view ---------------------------------------
    // Sent synchronously to the list view taken by SetMainFrame (nothing
    // without one), which fills the vector: the signals it shows (35004), the
    // signals selected in it (35005), the signals it shows within the range
    // (35012, wParam the range).
    void GetViewedSignals(std::vector<CSignal*>& signals) const;
    // Whether SetMainFrame found a list view to ask.
    bool bHasListView() const { return m_pListView != nullptr; }
    void GetSelectedSignals(std::vector<CSignal*>& signals) const;
    void GetSignalsFromRange(std::vector<CSignal*>& signals, CFreqRange& range) const;

    // --- Captures and snapshots ----------------------------------------------
    // Three maps from a name to rich text; only the snapshots are stored.
    // Guarded by the data lock. Insert keeps the text of a name already
    // present and marks the test dirty. Get leaves text unchanged when the name
    // is absent. Rename does nothing when the old name is absent, equals the
    // new one, or the new name is present already (its text would be lost);
    // otherwise it moves the text and marks the test dirty.
    void InsertGraphCapture(const CString& name, const CString& text);
    void InsertListCapture(const CString& name, const CString& text);
    void InsertSnapshot(const CString& name, const CString& text);
    void GetGraphCaptureNames(std::vector<CString>& names) const;
    void GetListCaptureNames(std::vector<CString>& names) const;
    void GetSnapshotNames(std::vector<CString>& names) const;
    void GetGraphCapture(const CString& name, CString& text) const;
    void GetListCapture(const CString& name, CString& text) const;
    void GetSnapshot(const CString& name, CString& text) const;
    // False when the name is absent. Deleting a graph capture does not mark
    // the test dirty; the other two do.
    bool bDeleteGraphCapture(const CString& name);
    bool bDeleteListCapture(const CString& name);
    bool bDeleteSnapshot(const CString& name);
    void RenameGraphCapture(const CString& oldName, const CString& newName);
    void RenameListCapture(const CString& oldName, const CString& newName);
    void RenameSnapshot(const CString& oldName, const CString& newName);
    // Replaces the text of the snapshot of that name and marks the test dirty.
    void UpdateSnapshot(const CString& name, const CString& text);

protected:
    void CreateProps(bool force) override;

private:
    // Tells the add-peaks-to-list, list-settings and graph-settings
    // processes (when interactiveToo), then every process of the sequence.
    void TellProcesses(bool interactiveToo, const std::function<void(CProcess&)>& tell);
    // The links below mine (the test's node of the library node renamed from
    // oldName) that named a library path under the old name name the new one.
    static void RelinkBelow(CTreeNode* mine, CTreeNode* node, const CString& oldName);
    // Hands the nodes of the limit-line folder that are links (directly or
    // in a sub-folder), the devices of the equipment's categories and the
    // nodes of the path folder, in folder order, to the three calls; stops
    // as soon as the list of nodes to handle is empty.
    void WalkListedResources(const std::vector<CTreeNode*>& nodes,
                             const std::function<void(CTreeNode*)>& limitLineLink,
                             const std::function<void(CTreeNode*)>& device,
                             const std::function<void(CTreeNode*)>& path);
    // Whether node is one of the test's tree children.
    bool bIsOwnFolder(const CTreeNode* node) const;
    // Whether mine is, or holds, a device of the test's own that a link of
    // its paths names.
    bool bHoldsLinkedDevice(CTreeNode* mine);
    // The device that the path's link (whose resource path below the root
    // is relative) names at or below the library node that is going; null
    // when the link names none there.
    static CTreeNode* pGetLinkedBelow(const CProxyNode& link, const CString& relative,
                                      CTreeNode* node);
    // A clone of the library device (in memory) added to the test's folder
    // at the parent of relative (its place below the root); null, and
    // nothing added, when the test has no such folder or the folder refuses
    // it.
    CTreeNode* pAddDeviceCopy(CTreeNode& device, const CString& relative);
    // The library node at node's place, read in full; null when none.
    static CTreeNode* pGetLibraryCounterpart(CTreeNode* node, CMeasurementResources* resources);
    // Runs change (true: the list is to be saved) and saves the library's
    // ambient list in the library's one write; a refusal or a failure leaves
    // the list as stored, its views told.
    static void WriteLibraryList(CSignalList& list, const std::function<bool()>& change);
    // Moves a link's copy (the link deleted) or a node of the test's own into
    // the library folder of the parent of resourcePath; false, and nothing
    // changed, when the library has no such folder or its write was refused
    // or failed (told).
    bool bMoveToLibrary(CTreeNode* node, const CString& resourcePath,
                        CMeasurementResources* resources);
    // Embeds into the test what its file alone holds (copies of the library
    // resources its links name, clones of the devices its paths use) and
    // removes the devices no path uses; names and nodes list what is to be
    // given back (DiscardEmbeddedResources).
    void EmbedForSave(std::vector<CString>& names, std::vector<CTreeNode*>& nodes);
    // Reads, on the calling thread, what a run would otherwise read lazily.
    void ReadWhatARunReads();
    // Notes the library nodes that the run about to start reads through the
    // test's links (for bRunReadsLibraryNode).
    void NoteLibraryReads();
    // Puts node under key (replacing the map entry) with the test as parent.
    void SetChild(CHILD_KEY key, CTreeNode* node);
    // The common body of the folder and sequence setters: member becomes
    // node (nothing for null or the same node), the old child deleted.
    template <class T> void ReplaceChild(T*& member, CHILD_KEY key, T* node);
    void SetProcess(CProcess*& member, CProcess* process);
    // Holds a run of the sequence still for work on the test's data (a
    // save): an empty hold without a sequence; CEMCException "The test is
    // already running." while a run works, and with pausedRunToo false also
    // while a run is paused (a paused run is held otherwise).
    std::unique_lock<std::mutex> HoldRunStill(bool pausedRunToo) const;
    template <class T> void SetValue(T& member, const T& value);
    // The library's ambient list that the test's ambient link names; null
    // without a link, with an embedded copy or without a library.
    CSignalList* pGetLinkedAmbientList() const;
    // Sends a question to the signal-list view.
    void AskListView(UINT message, WPARAM wParam, std::vector<CSignal*>& signals) const;
    // The ambient-list folder's first node when it is a link.
    class CProxyNode* pGetAmbientLink() const;
    // The traces of the list, read shallowly on demand, in list order.
    std::vector<CCompositeTrace*> GetTraces();
    // Hands the test's lock to the signal list and every trace.
    void ShareDataLock();
    using CaptureMap = CPersistsObjMap<CString, CString, 42>;
    void InsertCapture(CaptureMap& map, const CString& name, const CString& text);
    void GetCaptureNames(const CaptureMap& map, std::vector<CString>& names) const;
    void GetCapture(const CaptureMap& map, const CString& name, CString& text) const;
    bool bDeleteCapture(CaptureMap& map, const CString& name, bool markDirty);
    bool RenameCapture(CaptureMap& map, const CString& oldName, const CString& newName);
    // Whether another user holds the root row of this test in db.
    bool bHeldElsewhere(CDB* db) const;

    // Stored.
    CString m_strSetupName;
    CString m_strOperatorName;
    CString m_strTestName;
    CString m_strCustomerName;
    CString m_strEUTDescription;
    CString m_strProjectNumber;
    CString m_strNotes;
    COleDateTime m_CreatedTime;
    COleDateTime m_ModifiedTime;
    CTestResourceFolder* m_pPaths = nullptr;
    CTestResourceFolder* m_pLimitLines = nullptr;
    CTestResourceFolder* m_pAmbientLists = nullptr;
    CSequence* m_pSequence = nullptr;
    CProcess* m_pInteractiveCompositeSweep = nullptr;
    CProcess* m_pInteractiveMeasure = nullptr;
    CProcess* m_pInteractiveReport = nullptr;
    CProcess* m_pInteractiveTraceToList = nullptr;
    CProcess* m_pInteractiveRosteless = nullptr;
    CProcess* m_pInteractiveGraphProcess = nullptr;
    CPersistsList<CCompositeTrace*, 35> m_CompositeTraces;
    CSignalList* m_pSignalList = nullptr;
    CString m_strActivePathName;
    CPersistsObjMap<CString, CString, 42> m_Snapshots;
    CString m_strActiveRunSel;
    CTestResourceFolder* m_pEquipment = nullptr;
    bool m_bShowHeader = false;
    CTuneSettings m_TuneSettings{false};
    float m_fPercentFreqUncert = DEFAULT_PERCENT_FREQ_UNCERT;

    // Not stored.
    CPersistsObjMap<CString, CString, 42> m_GraphCaptures;
    CPersistsObjMap<CString, CString, 42> m_ListCaptures;
    std::array<CEvent, 3> m_runEvents;
    std::map<int, CTreeNode*> m_children;
    CTreeViewSet m_views;
    CDB* m_pDB = nullptr;
    CMeasurementResources* m_pResources = nullptr;
    CTreeNode* m_pResourcesAndSetup = nullptr;
    CMessageTarget* m_pMainFrame = nullptr;
    CMessageTarget* m_pListView = nullptr;
    CMessageTarget* m_pGraphView = nullptr;
    bool m_bAutoAddResources = true;
    int m_nTraceCreateStatus = 0;
    CString m_strRcvTraceName;
    unsigned long m_RcvTraceColor = DEFAULT_RCV_TRACE_COLOR;
    CUndoManager* m_pUndoMgr = nullptr;
    std::atomic<bool> m_bProcessAborting{false};
    bool m_bSavingTest = false;
    // Set while a save embeds and gives back (MessageAllViews).
    bool m_bQuietTree = false;
    // The thread whose save command holds the run still (CRunHold).
    mutable std::thread::id m_runHolder;
    mutable std::shared_mutex m_DataLock;
    // The library nodes the run reads through the test's links, and the
    // folders above them (NoteLibraryReads); compared, never followed.
    mutable std::mutex m_libraryReadsMutex;
    std::unordered_set<const CTreeNode*> m_libraryReads;
    std::unordered_set<const CTreeNode*> m_libraryWays;
};

// CSession::bRefineTraceName on the application's open test; false without
// one. Exported as a plain function for the other libraries.
bool RefineTraceName(CString& name, DETECTOR detector);
