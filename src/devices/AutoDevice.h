#pragma once
// CAutoDevice: a piece of equipment the system commands: a device bound by
// its name to an asset of the asset server and reached through that asset's
// instrument driver. It keeps the instrument's communication settings,
// connects on demand, runs every command as connect-if-needed, call, check
// the status, turns the driver's asynchronous completions into a blocking
// wait, guards the instrument against two users at once, and writes its
// asset into the asset server's list whenever it is saved or restored. It is
// abstract: each instrument role derives from it and supplies the role's
// interface (CEMIReceiver).
//
// Stored members after those of CDevice, in this order: "Bus ID" (text,
// "GPIB0"), "Address" (text, "18"), "Delay Time" (long, 0), "Communication
// Library" (text, "pnzrvisa32.dll"), "Driver ID" (16-byte class id, all
// zeros). Not stored: the driver file name, the connection (the driver
// object with its IKorbel interface, the connected flag, the asset name it
// was connected under), the completion sink, the controller.
//
// Threads. Commands run on the thread that connected the device. Driver
// completions arrive on the driver's thread and reach the commanding thread
// only through the completion semaphore (an auto-reset event: a release
// beyond one is ignored) and the awaited callback id (atomic). The awaited id
// is cleared by an abort, a time-out and a failing status, and the semaphore
// is drained before every asynchronous call, so a completion that comes late
// never ends the next wait. SignalAbort may be called from any thread.
// A run's stop (AbortOperation, any thread) goes further: it ends the wait in
// progress and refuses every wait that would begin later, until the device
// is released (the run gives its devices back when it ends, and the next run
// starts with them released) or the stop is taken back (EndAbortOperation).
// The commanding thread itself then ends the instrument's operation with
// IKorbel::Abort. A synchronous call that waits on
// the instrument (a measurement's dwell) runs on a helper thread while the
// commanding thread waits as for a completion; after a stop it repeats the
// instrument's abort until the call has returned, so an abort that reached the
// instrument just before the operation began still ends it.
// A driver whose server has gone (over the bus) ends the wait at once
// through HandleServerLost, with the server's status as the wait's failure.
// Such a connection is replaced at its thread's next connect-if-needed (a
// new driver object from a new server), unless an operation that controlled
// the device when the server went still controls it: that operation's calls
// keep failing at once, so that nothing it set on the lost server is taken
// for set on the new one, and the next operation connects anew.
// The asset-event thread (one a process, started by the first connect and
// ended with the last automated device) attaches and detaches the sink; a
// request to it is bounded by HANDSHAKE_TIMEOUT, and its answer comes
// through an event of its own that neither SignalAbort nor a lost server
// ends. A run's stop (AbortOperation) does end it: the connect then fails
// without a word, and its request is abandoned. Each request carries a
// number of its own and only the answer of the same number ends a wait, so
// the late answer of an abandoned or timed-out request never ends a later
// one; the sink an abandoned connect may still attach is taken off again by
// a detach request queued behind it, which the device does not wait for.
//
// One thread at a time: the connection belongs to the thread that holds it
// (claimed under a mutex before the connect begins, so two threads never
// connect at once). Code uses a device only inside a hold (CReceiverHold),
// which connects through the device's calls and lets go of the connection
// at its end: altogether (Release), or for the next thread that uses the
// device (Park): the driver object, its sink and the instrument's
// initialisation stay, held by no thread, and the next connect of any thread
// takes the connection over as it stands, without Initialize (TakenOver).
// Release lets go of the calling thread's connection or of one no thread
// holds; one another thread holds it leaves alone (a run's end never lets go
// of what the main window holds, nor the window of what a run holds); only
// the destructor lets go of a connection whichever thread holds it (nothing
// else uses a device that goes away). Connect, and so every driver call, on
// another thread fails while that thread holds the connection, as a failed
// connect does (message 4813 when reporting; none in a visit, a hold's
// reading that gives way, whose reader takes its fallback). A connection
// made in a visit is the exception for a thread that connects: it waits for
// the visit's end (bounded by VISIT_TIMEOUT, and ended by a run's stop) and
// then connects.
// The control lock (pSetControllingObject) is recursive for its owner
// thread, taken with a time limit, and given back only by its owner; the
// controller is one object, whose takes are counted: another object's take
// fails on the owner thread too. One process-wide mutex guards the
// controller fields of all devices.
// Other programs: the hold that takes the device (CReceiverHold) also has
// the control of its driver object at the asset server while it lives;
// another program's calls that change the instrument are refused meanwhile.
// A call of this device refused so (AS_E_INUSE) says that another program
// uses the receiver (11290).

#include "devices/AssetEventThread.h"
#include "devices/ControlLock.h"
#include "devices/Device.h"
#include "korbelhost/AssetRecords.h"
#include "korbelhost/Guid.h"
#include "korbelhost/Korbel.h"
#include "korbelhost/KorbelObject.h"
#include "korbelhost/KorbelStatus.h"
#include "platform/Event.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

class CAssetEvent;

class CAutoDevice : public CDevice
{
    DECLARE_DYNAMIC(CAutoDevice)

public:
    static constexpr WORD CLASS_ID = 13;
    // No callback awaited.
    static constexpr long NO_CALLBACK = -1;
    // Time limits of Wait, in ms: none, and that of Initialize.
    static constexpr long WAIT_FOREVER = -1;
    static constexpr long INITIALIZE_TIMEOUT = 40000;
    // The longest wait for the asset-event thread's answer.
    static constexpr std::chrono::milliseconds HANDSHAKE_TIMEOUT{5000};
    // The longest wait of a connect for another thread's visit to end: its
    // connect, its instrument's initialisation and its release.
    static constexpr std::chrono::milliseconds VISIT_TIMEOUT =
        2 * HANDSHAKE_TIMEOUT + std::chrono::milliseconds(INITIALIZE_TIMEOUT);

    // The defaults of the table above; unconnected.
    explicit CAutoDevice(bool basePart);
    // The stored members and the driver file name; the copy starts
    // unconnected, without sink or controller.
    CAutoDevice(const CAutoDevice& other, bool basePart);
    CAutoDevice& operator=(const CAutoDevice&) = delete;
    // Releases a connection; the last automated device ends the asset-event
    // thread.
    ~CAutoDevice() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    // Settings. These setters mark the device dirty and release a connection
    // when the value changes; a change the change gate refuses
    // (CTreeNode::bChangeRefused) is not stored and keeps the connection.
    void SetBusId(const CString& busId);
    void SetAddress(const CString& address);
    void SetLibrary(const CString& library);
    void SetDriverFileName(const CString& fileName);
    void SetDriverID(const GUID& driverId);
    CString GetBusId() const { return m_sBusId; }
    CString GetAddress() const { return m_sAddress; }
    CString sGetLibrary() const { return m_sLibrary; }
    CString sGetDriverFileName() const { return m_sDriverFileName; }
    GUID GetDriverID() const { return m_driverId; }
    // A plain store (no dirty mark); the device itself does not use it.
    void SetDelay(long delay) { m_lDelay = delay; }
    long GetDelay() const { return m_lDelay; }

    // Equal device parts, Bus ID, Address, Communication Library, Driver ID
    // and Delay Time (the driver file name is not compared).
    virtual bool operator==(const CAutoDevice& other) const;
    virtual bool operator!=(const CAutoDevice& other) const { return !(*this == other); }
    using CDevice::operator==;
    using CDevice::operator!=;
    // False when other is no automated device.
    bool bIsEqual(const CPersists& other) const override;

    // The role: its asset role, the id of its interface, and the interface
    // of a connected driver object. SetRolePointer takes a reference to the
    // driver object with the interface pointer (an aliasing pointer).
    virtual ZELMAAssetRole eGetRole() const = 0;
    virtual std::string_view GetRoleInterfaceID() const = 0;
    virtual void SetRolePointer(std::shared_ptr<void> role) = 0;
    virtual void ReleaseRolePointer() = 0;
    virtual bool ValidInterface() const = 0;

    // Connects to the asset named like the device and initialises the
    // instrument, or takes over the connection no thread holds (see Threads
    // above); reports a failure (messages 4813, 4814) when report is true.
    // True when connected by the calling thread. Fails while another thread
    // holds the connection. An exception of Initialize (another program's
    // control refuses it) leaves the device connected and passes: what only
    // reads the receiver is still answered over that connection.
    virtual bool Connect(bool report);
    // Initialises the instrument and waits for its completion (40 s).
    virtual void Initialize();
    // Lets go of the calling thread's connection, or of one no thread holds:
    // the sink is detached on the asset-event thread, the driver's
    // interfaces are released and the asset is given back to the server; a
    // stop's abort ends here (not with a visit's connection). A connection
    // another thread holds is left to it, abort and all. Nothing is thrown.
    void Release();
    // Connects when the calling thread has no connection (or one whose
    // server ended that may be replaced: when no new one can be made, the
    // report is 4816 with the server's end, 11280, noted for
    // CToldFailures); otherwise tells the
    // driver its asset. True when connected here with a valid role
    // interface. The long is not used.
    bool SystemControl(long unused, bool report);
    // Connected, by a thread or let go by its thread (any thread may ask).
    bool IsConnected() const
    {
        return m_connectedBy.load() != std::thread::id() || m_bParked.load();
    }
    // A connection stands that no thread holds (see Threads above).
    bool bParked() const { return m_bParked.load(); }
    // Connected by the calling thread.
    bool bConnectedHere() const { return m_connectedBy.load() == std::this_thread::get_id(); }
    // Connected by another thread, not in a visit: the calling thread can
    // command nothing, and no hold of it holds.
    bool bHeldElsewhere() const;
    // Connected by the calling thread, and one of the device's calls on it
    // waits (a connect's handshake, an operation's completion): that wait
    // delivers this thread's messages, and a handler that runs meanwhile
    // leaves the device to the call.
    bool bCallWaitingHere() const { return bConnectedHere() && m_nWaitsHere.load() > 0; }
    // The driver's IKorbel while connected, else null.
    IKorbel* GetIKorbel() const { return m_pKorbel; }
    void ReleaseIKorbelPointer();
    // The completion sink (set by the asset-event thread); may be read and
    // set from any thread.
    void SetAssetEventTarget(std::shared_ptr<CAssetEvent> sink);
    std::shared_ptr<CAssetEvent> pGetAssetEventTarget() const;

    // Driver calls, each after SystemControl(-1, true).
    // True when the instrument answers; false when it does not or is not
    // connectable. A ping that found the connection's server ended is made
    // once more over a new connection (when that may replace the lost one).
    // One that another program's control refuses, or that reaches no
    // server, never asked the instrument: reported as by CheckErrors.
    bool Ping();
    // Empty when not connectable.
    CString sGetHardwareSerialNumber();
    void Abort();
    // Throws CUserException when not connectable.
    void Cleanup();

    // From the driver's completion: when id is the awaited one, clears it,
    // releases the waiting thread and returns true.
    bool HandleCompletionCallback(long id);
    // From the asset-event thread: it has handled the connect or disconnect
    // request of that number (any thread). Only the request being waited
    // for ends the wait.
    void HandshakeAnswered(unsigned long request);
    // Ends the wait in progress, if any, whether or not its completion is
    // still awaited (the awaited id is cleared).
    void SignalAbort();
    // A run's stop (see Threads above): SignalAbort, and every later wait is
    // refused until Release; a connect's wait for the asset-event thread
    // ends too.
    void AbortOperation();
    // Takes back a stop's refusal of later waits without letting go of a
    // connection (a stop that reached the device after its run had released
    // it leaves nothing behind). Any thread.
    void EndAbortOperation();
    bool bIsAborting() const { return m_bAborting.load(); }
    // From the sink when the driver's server has gone: the wait for an
    // awaited completion ends at once, and it and every later wait of this
    // connection fail with status (message 4816, naming the server's end)
    // until the connection is let go or replaced (see Threads above).
    void HandleServerLost(KSTATUS status);
    // The calling thread's connection has lost its server.
    bool bServerLostHere() const { return bConnectedHere() && !bDriverSucceeded(m_lostStatus); }
    // The connection, whichever thread holds it (or none), has lost its server.
    bool bServerLost() const { return IsConnected() && !bDriverSucceeded(m_lostStatus); }

    // acquire: waits up to timeout ms for the control lock and, when it gets
    // it and the device has no controller or object is the controller,
    // makes object the controller, counting the take. A take by another
    // object while the device has a controller fails on every thread (the
    // lock's owner thread too, which the lock lets in again) and changes
    // nothing. Give back (acquire false): when object is the controller,
    // gives back one of its takes (the lock too, which only the owner thread
    // can); the controller goes with its last take. Returns the controller
    // after the call; a caller holds the device only when that is itself.
    // The control lock alone: code takes a receiver through CReceiverHold,
    // which also takes the control at the asset server and gives back
    // exactly what it took.
    CObject* pSetControllingObject(CObject* object, bool acquire, unsigned long timeout);
    // The device has a controller whose control lock the calling thread
    // holds: an operation of this thread has the device.
    bool bControlledHere() const;
    // The device has a controller (an operation of any thread has it).
    bool bControlled() const;
    // A run holds the device from its start to its end (a run's hold,
    // CReceiverHold::AT_SERVER, lives): a connection another thread keeps
    // would keep the run's worker from it.
    bool bHeldForRun() const { return m_nRunHolds.load() > 0; }
    // A run's hold has the control of the device at the asset server, and
    // the server watches the run's data calls: this program's operations on
    // the device take nothing at the server again meanwhile.
    bool bRunHasControl() const { return m_nRunControls.load() > 0; }
    bool bRunWatched() const { return m_nRunWatches.load() > 0; }
    // The driver object's count of changed settings (IStateCount) over the
    // calling thread's connection; none when it does not count or there is
    // no such connection. A failing status is reported as by CheckErrors.
    std::optional<std::uint64_t> GetStateCount();
    // How many calls changing the instrument's settings this device has made
    // so far, on any connection (the role counts its own, CountOwnChange):
    // between two readings of the driver object's count over one connection,
    // the changes beyond these are another program's.
    std::uint64_t nGetOwnChanges() const { return m_nOwnChanges.load(); }

    // An automated device has no correction table of its own.
    CAmpCorrection* pGetAmpCorrection() override { return nullptr; }

    // The tree-node operation, then the device's asset is written to the
    // asset server (AMSetAsset under the device's name; status ignored,
    // nothing written without a server).
    void Save(CDB* db, bool release, bool force) override;
    // The device's asset written to the asset server as the save writes it,
    // without a write of the library (Check Device connects with the
    // settings shown).
    void WriteAsset() const;
    void Restore(CDB* db, bool lock, bool shallow) override;

    // Tells the user that the asset server of the device of that name has
    // ended (4816 with 11280), as a call that meets the server's end does,
    // and notes it for CToldFailures.
    static void TellServerEnded(const CString& deviceName);

    // The number of live automated devices, and the asset-event thread's id
    // (a default id when there is none).
    static int nGetInstances();
    static std::thread::id GetAssetEventThreadId();

protected:
    void CreateProps(bool force) override;
    // The calling thread has taken over a connection that another thread
    // (or itself) let go for the next one (Park): what a connect sends
    // besides the initialisation may be sent here.
    virtual void TakenOver() {}

    // A call of the connected thread that changes the instrument's settings
    // has run (nGetOwnChanges).
    void CountOwnChange() { ++m_nOwnChanges; }
    // The awaited callback id becomes id; returns the former one.
    long lSetCallbackID(long id);
    // Returns for ASSET_S_OK and RCV_S_OK; otherwise message 4816 with
    // "<name> returned code: 0x<status>" (with 11280, the server's end, when
    // the connection's server has gone; 11290 alone when another program's
    // control refused the call), noted for CToldFailures, and throws int 1.
    // A data call that the server refused because somebody else changed the
    // instrument's settings since this device's set-up (AS_E_STATECHANGED,
    // which only a run's data calls get: the run asked the server) is told as a run's stop for
    // changed settings (11291) and throws CUserException, as the run's own check of the count does:
    // the run stops and keeps what it measured before.
    void CheckErrors(KSTATUS status);
    // When the calling thread's connection has lost its server and no
    // operation that controlled the device then controls it still: lets the
    // connection go (nothing is given back to the server that ended) and
    // returns true; the next connect-if-needed reaches a new server.
    bool bDropLostConnection();
    // CheckErrors (a failing status also clears the awaited id), then waits
    // for the completion: without limit for WAIT_FOREVER, else up to timeout
    // ms; a time-out clears the awaited id, shows message 4908 and throws
    // CUserException. A server lost before or during the wait ends it with
    // CheckErrors on the lost status.
    void Wait(KSTATUS status, long timeout);
    // The asynchronous command pattern: drain the semaphore, await
    // callbackId, call(cookie) with the sink's cookie, Wait on its status.
    // A call that found the connection's server ended is made once more
    // over a new connection when the lost one may be replaced
    // (bDropLostConnection), so call reaches the driver through the
    // device's current interfaces; when no new connection can be made, that
    // is told once (SystemControl's report) and CUserException thrown.
    // False, without a call or after the instrument's abort, when a stop
    // aborted it; true otherwise.
    template <class Call> bool RunAsync(long callbackId, long timeout, Call call)
    {
        for (bool again = true;; again = false)
        {
            m_completion.Reset();
            if (m_bAborting.load())
                return false;
            lSetCallbackID(callbackId);
            const KSTATUS status = call(lGetCookie());
            if (again && status == AS_E_NOSERVER && bDropLostConnection())
            {
                // A new connection that cannot be made has been told, by
                // the server's end; the failed try is not told again.
                if (!SystemControl(-1, true))
                {
                    lSetCallbackID(NO_CALLBACK);
                    throw CUserException();
                }
                continue;
            }
            Wait(status, timeout);
            return !bAbortedInstrument();
        }
    }
    // A synchronous driver call that waits on the instrument, run on a helper
    // thread while this thread waits delivering its messages: its status, or
    // none when a stop aborted it (the instrument's abort is repeated every
    // ABORT_REPEAT until the call has returned; its results are not taken).
    std::optional<KSTATUS> RunInterruptible(const std::function<KSTATUS()>& call);
    static constexpr std::chrono::milliseconds ABORT_REPEAT{100};
    // The sink's advise cookie (0 without a sink).
    long lGetCookie() const;
    // How many requests the device has made of the asset-event thread (any thread).
    unsigned long nGetHandshakeRequests() const { return m_nLastRequest.load(); }
    // The device's asset record as the asset server keeps it.
    Asset GetAsset() const;

private:
    // The hold is the one way code takes the device: it marks its visits
    // and the run's hold, and asks whether its take is the only one.
    friend class CReceiverHold;
    // A visit of the calling thread begins: the connection the thread makes
    // while one is open is a visit's. False, with nothing begun, while
    // another thread visits the device.
    bool bBeginVisit();
    // The calling thread's visit ends; its last one lets go of the
    // connection made in its visits.
    void EndVisit();
    // A visit of the calling thread is open.
    bool bVisitingHere() const;
    // A run's hold begins or ends.
    void MarkRunHold(bool held) { held ? ++m_nRunHolds : --m_nRunHolds; }
    // A run's hold took or gave back the control at the server, or had its
    // data calls watched there, or no longer.
    void MarkRunControl(bool held) { held ? ++m_nRunControls : --m_nRunControls; }
    void MarkRunWatch(bool watched) { watched ? ++m_nRunWatches : --m_nRunWatches; }
    // The calling thread's controller has one take left: the hold that
    // gives it back is the outermost.
    bool bLastTakeHere() const;

    // Stores value in member unless the change gate refuses; on a change
    // marks the device dirty and releases a connection.
    template <class T> void SetSetting(T& member, const T& value);
    // Connect's report 4813 with its separator and reason text.
    void ReportConnectFailure(bool report, const char* separator, unsigned int reasonId) const;
    // How a claim of the connection ended.
    enum class Claim
    {
        CLAIMED,    // the calling thread connects now
        HERE,       // the calling thread holds the connection already
        TAKEN_OVER, // the calling thread took over the connection no thread held
        VISITED,    // another thread holds it in a visit
        HELD,       // another thread holds it
        STOPPED,    // a run's stop ended the wait for a visit
    };
    // Makes the calling thread the connection's holder when there is none.
    Claim ClaimConnection();
    // The calling thread takes over the connection no thread holds (see
    // Park); false when there is none.
    bool bTakeOverParked();
    // The calling thread lets go of its connection for the next thread that
    // uses the device: the driver object, its sink and the instrument's
    // initialisation stay; nothing when the thread holds no connection.
    void Park();
    // ClaimConnection, waiting for another thread's visit to end.
    Claim ClaimAfterVisits();
    // Nobody holds the connection any more; a connect waiting for it goes on.
    void Unclaim();
    // How a request to the asset-event thread ended.
    enum class Handshake
    {
        ANSWERED,
        UNPOSTED,   // no request went out: nothing will answer
        UNANSWERED, // posted, and not answered within HANDSHAKE_TIMEOUT (or not waited for)
        STOPPED,    // posted, and a run's stop ended the wait (AbortOperation)
    };
    // Attaches the sink on the asset-event thread (started when there is
    // none); ANSWERED only when the sink is advised.
    Handshake ConnectHandshake();
    // Detaches the sink on the asset-event thread and forgets it; with
    // wait false the request is only queued (behind an abandoned connect).
    void ReleaseHandshake(bool wait);
    // Posts a request for this device; with wait, waits (bounded, and ended
    // by a run's stop) for its answer.
    Handshake AskAssetEventThread(UINT message, const std::shared_ptr<CAssetEventThread>& thread,
                                  bool wait = true);
    // Lets go of the connection, whichever thread made it; without the role
    // interface when releaseRole is false (the derived part may be gone).
    // With waitForThread false the sink's detach is only queued.
    void ReleaseConnection(bool releaseRole, bool waitForThread = true);
    // Waits for the semaphore (WAIT_FOREVER: no limit), delivering the
    // calling thread's messages; true when released.
    bool bWaitForCompletion(long timeout);
    // After a wait: when a stop aborted it, the instrument's operation is
    // ended (IKorbel::Abort, status ignored) and true returned.
    bool bAbortedInstrument();

    CString m_sBusId = "GPIB0";
    CString m_sAddress = "18";
    long m_lDelay = 0;
    CString m_sLibrary = "pnzrvisa32.dll";
    GUID m_driverId;
    CString m_sDriverFileName;

    // The thread that made the connection (from its claim on); none while
    // not connected. Written under m_claimMutex, with m_bVisitConnection
    // (the connection was made in a visit) and the visiting thread with its
    // open visits; read anywhere.
    mutable std::mutex m_claimMutex;
    std::atomic<std::thread::id> m_connectedBy{};
    bool m_bVisitConnection = false;
    std::thread::id m_visitor;
    int m_nVisits = 0;
    // The connection stands, let go by its thread (Park): none holds it.
    std::atomic<bool> m_bParked{false};
    // The run holds that live (bHeldForRun), those with the control at the
    // server and those the server watches.
    std::atomic<int> m_nRunHolds{0};
    std::atomic<int> m_nRunControls{0};
    std::atomic<int> m_nRunWatches{0};
    // Set when the connection is let go and by a run's stop.
    CEvent m_connectionFree{false, false};
    CString m_sConnectedName;                 // the asset the connection was made for
    std::shared_ptr<IKorbelObject> m_pObject; // the driver object, kept while connected
    IKorbel* m_pKorbel = nullptr;             // its IKorbel, valid while m_pObject is held
    std::atomic<std::shared_ptr<CAssetEvent>> m_pSink;
    std::shared_ptr<CAssetEventThread::DeviceLink> m_pLink;

    CObject* m_pController = nullptr;     // guarded by the process-wide controller mutex
    unsigned long m_nControllerTakes = 0; // the controller's takes not given back (likewise)
    // How often a controller took the device from none (guarded likewise),
    // and the count of the controller that held it when its server went (0:
    // none held it).
    unsigned long m_nControlGrants = 0;
    unsigned long m_nLostUnderGrant = 0;
    // The thread that let go of a connection whose server ended, until its
    // next SystemControl: a connect that then fails tells the server's end.
    std::atomic<std::thread::id> m_lostDroppedBy{};
    CControlLock m_controlLock;
    CEvent m_completion{false, false};
    // Set by the asset-event thread's answer to a connect or disconnect
    // request and by a run's stop; the numbers tell which request was
    // answered last and which one is waited for.
    CEvent m_handshakeAnswered{false, false};
    std::atomic<unsigned long> m_nLastRequest{0};
    std::atomic<unsigned long> m_nAnsweredRequest{0};
    // The calls of the connection's thread waiting now (bCallWaitingHere).
    std::atomic<int> m_nWaitsHere{0};
    std::atomic<long> m_lCallbackID{NO_CALLBACK};
    std::atomic<std::uint64_t> m_nOwnChanges{0};
    // A run's stop holds until Release.
    std::atomic<bool> m_bAborting{false};
    // The status the driver's lost server left (ASSET_S_OK while it is not
    // lost); cleared when the connection is let go.
    std::atomic<KSTATUS> m_lostStatus{ASSET_S_OK};
};
