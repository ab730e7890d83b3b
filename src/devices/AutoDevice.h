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
// zeros). Not stored: the driver file name, the connection no hold holds
// (CDeviceConnection), the hold that holds the device, the run's hold, the
// controller.
//
// Threads. Commands run on the thread of the hold that holds the device. Driver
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
// through HandleServerLost, with the server's status as the wait's failure;
// devices/ReceiverHold.h tells when such a connection is replaced.
// The asset-event thread (one a process, started by the first connect and
// ended with the last automated device) advises and unadvises a
// connection's sink; a request to it is bounded by HANDSHAKE_TIMEOUT, and
// its answer comes through an event of its own that neither SignalAbort nor
// a lost server ends. A run's stop (AbortOperation) does end it: the
// connect then fails without a word, and its request is abandoned. Each
// request carries a number of its own and only the answer of the same
// number ends a wait, so the late answer of an abandoned or timed-out
// request never ends a later one; the sink an abandoned connect may still
// advise is taken off again by a request queued behind it, which the device
// does not wait for.
//
// Who may call the instrument: devices/ReceiverHold.h. The connection
// (CDeviceConnection) is owned by the hold that uses the device, or by the
// device while no hold does; only the thread of the hold that owns it calls
// over it, and a call outside a hold is refused. The control lock
// (pSetControllingObject) is recursive for its owner thread, taken with a
// time limit, and given back only by its owner; the controller is one
// object, whose takes are counted: another object's take fails on the owner
// thread too. One process-wide mutex guards the controller fields of all
// devices; the device's own mutex guards the connection it keeps and which
// hold has the device.
// A call refused by another program's control at the asset server
// (AS_E_INUSE) says that another program uses the receiver (11290).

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
class CDeviceConnection;
class CReceiverHold;
class CReceiverRunHold;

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
    // The longest wait of an operation for another thread's visit to end:
    // its connect, its instrument's initialisation and its close.
    static constexpr std::chrono::milliseconds VISIT_TIMEOUT =
        2 * HANDSHAKE_TIMEOUT + std::chrono::milliseconds(INITIALIZE_TIMEOUT);

    // The defaults of the table above; unconnected.
    explicit CAutoDevice(bool basePart);
    // The stored members and the driver file name; the copy starts
    // unconnected, without controller.
    CAutoDevice(const CAutoDevice& other, bool basePart);
    CAutoDevice& operator=(const CAutoDevice&) = delete;
    // Closes a connection; the last automated device ends the asset-event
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

    // The role: its asset role and the id of its interface, which a connect
    // asks the driver object for.
    virtual ZELMAAssetRole eGetRole() const = 0;
    virtual std::string_view GetRoleInterfaceID() const = 0;
    // Replaces the role interface of the open connection (held or not):
    // role is a reference to the driver object with the interface pointer
    // (an aliasing pointer), or another object put in its place; nothing
    // without a connection.
    void SetRolePointer(std::shared_ptr<void> role);
    // The calling thread's hold has a connection with a role interface.
    bool ValidInterface() const;

    // In a hold (see devices/ReceiverHold.h): connects to the asset named
    // like the device and initialises the instrument, unless the hold has a
    // connection; reports a failure (messages 4813, 4814) when report is
    // true. True when the hold has a connection afterwards. An exception of
    // Initialize (another program's control refuses it) leaves the
    // connection, uninitialised, and passes: what only reads the receiver is
    // still answered over it. Outside a hold: refused (std::logic_error).
    virtual bool Connect(bool report);
    // Initialises the instrument over the hold's connection and waits for
    // its completion (40 s).
    virtual void Initialize();
    // Closes the calling thread's hold's connection, or, outside a hold,
    // the connection no hold holds: the sink is unadvised on the
    // asset-event thread, the driver's interfaces are released and the
    // asset is given back to the server; a stop's abort ends here (not with
    // a visit's connection). A connection another thread's hold holds is
    // left to it, abort and all. Nothing is thrown.
    void Release();
    // In a hold: connects when the hold has no connection (or one whose
    // server ended that may be replaced: when no new one can be made, the
    // report is 4816 with the server's end, 11280, noted for CToldFailures);
    // initialises an instrument the connection did not initialise when the
    // hold has the control; otherwise tells the driver its asset. True when
    // the hold has a connection with a valid role interface. The long is
    // not used. Outside a hold: refused (std::logic_error).
    bool SystemControl(long unused, bool report);
    // A connection is open, held by a hold or by the device (any thread).
    bool IsConnected() const;
    // The calling thread's hold has a connection.
    bool bConnectedHere() const;
    // The calling thread's hold has the device's connection, and one of the
    // device's calls on it waits (a connect's handshake, an operation's
    // completion): that wait delivers this thread's messages, and a handler
    // that runs meanwhile leaves the device to the call.
    bool bCallWaitingHere() const;
    // The driver's IKorbel over the calling thread's hold's connection, else
    // null.
    IKorbel* GetIKorbel() const;
    // The completion sink of the open connection (held or not), else null.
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
    // and an operation's wait for a visit end too.
    void AbortOperation();
    // Takes back a stop's refusal of later waits without letting go of a
    // connection (a stop that reached the device after its run had released
    // it leaves nothing behind). Any thread.
    void EndAbortOperation();
    bool bIsAborting() const { return m_bAborting.load(); }
    // From the sink when the driver's server has gone: the wait for an
    // awaited completion ends at once, and it and every later wait over the
    // connection fail with status (message 4816, naming the server's end)
    // until it is closed or replaced (see devices/ReceiverHold.h).
    void HandleServerLost(KSTATUS status);
    // The calling thread's hold's connection has lost its server.
    bool bServerLostHere() const;
    // The open connection (held or not) has lost its server.
    bool bServerLost() const;

    // acquire: waits up to timeout ms for the control lock and, when it gets
    // it and the device has no controller or object is the controller,
    // makes object the controller, counting the take. A take by another
    // object while the device has a controller fails on every thread (the
    // lock's owner thread too, which the lock lets in again) and changes
    // nothing. Give back (acquire false): when object is the controller,
    // gives back one of its takes (the lock too, which only the owner thread
    // can); the controller goes with its last take. Returns the controller
    // after the call; a caller holds the device only when that is itself.
    // The control lock alone: code takes a receiver through a hold
    // (devices/ReceiverHold.h).
    CObject* pSetControllingObject(CObject* object, bool acquire, unsigned long timeout);
    // The device has a controller whose control lock the calling thread
    // holds: an operation of this thread has the device.
    bool bControlledHere() const;
    // The device has a controller (an operation of any thread has it).
    bool bControlled() const;
    // The driver object's count of changed settings (IStateCount) over the
    // calling thread's hold's connection; none when it does not count or
    // there is no such connection. A failing status is reported as by
    // CheckErrors.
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
    // The calling thread's hold's connection is ready for the role's calls
    // (SystemControl succeeded): what the role sends besides the
    // initialisation may be sent here.
    virtual void ConnectionReady(CDeviceConnection& /*connection*/) {}
    // The connection of the calling thread's hold, else null.
    CDeviceConnection* pConnectionHere() const;
    // The role interface of the calling thread's hold's connection; null
    // without one.
    void* pGetRole() const;
    // The device goes away: the open connection, held or not, is closed,
    // after IKorbel::Cleanup with cookie 0 when cleanup (status not asked).
    void CloseForGood(bool cleanup);

    // A call of the holding thread that changes the instrument's settings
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
    // When the calling thread's hold's connection has lost its server and
    // may be replaced (devices/ReceiverHold.h): closes it (nothing is given
    // back to the server that ended) and returns true; the hold's next
    // connect-if-needed reaches a new server.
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
    // hold's current connection; when no new connection can be made, that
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
    // The sink's advise cookie of the calling thread's hold's connection (0
    // without one).
    long lGetCookie() const;
    // How many requests the device has made of the asset-event thread (any thread).
    unsigned long nGetHandshakeRequests() const { return m_nLastRequest.load(); }
    // The device's asset record as the asset server keeps it.
    Asset GetAsset() const;

private:
    // The holds take the device and its connection (devices/ReceiverHold.h).
    friend class CReceiverHold;
    friend class CReceiverRunHold;

    // The hold of the calling thread that holds the device (its outermost);
    // refused (std::logic_error, naming the device) when there is none.
    CReceiverHold& HoldHere() const;
    // A visit takes the device's connection: false while another thread's
    // hold has it or another thread's operation controls the device.
    bool bTakeForVisit(CReceiverHold& visit);
    // An operation's outermost hold takes the device's connection before its
    // first use, waiting for another thread's visit to end (bounded by
    // VISIT_TIMEOUT, and ended by a run's stop). Claim: how that ended.
    enum class Claim
    {
        TAKEN,
        STOPPED, // a run's stop ended the wait
        HELD,    // the visit did not end in time
    };
    Claim ClaimForOperation(CReceiverHold& hold);
    // ClaimForOperation before the hold's calls: false, told with 4813 when
    // report and the visit did not end in time, unless taken.
    bool bClaimForCalls(CReceiverHold& hold, bool report);
    // The hold's connection, taken out of it.
    std::unique_ptr<CDeviceConnection> pTaken(CReceiverHold& hold);
    // The outermost hold ends: its connection is closed, or put back for the
    // next hold, and the device is free for another thread's holds.
    void EndHold(CReceiverHold& hold, bool close);
    // Closes the hold's connection now; clears a stop's refusal unless the
    // hold is a visit. Nothing without a connection.
    void CloseHeld(CReceiverHold& hold);
    // The connection the device or a hold has, under m_mutex.
    CDeviceConnection* pOpenLocked() const;
    // A run's hold begins (it is the device's from here on) or ends.
    void MarkRunHold(const CReceiverRunHold* hold, bool held);
    // A run's hold lives (the device counts as held for a run), has the
    // control at the asset server, and has the server watch its data calls:
    // this program's operations take nothing at the server again meanwhile.
    bool bHeldForRun() const;
    bool bRunHasControl() const;
    bool bRunWatched() const;

    // Stores value in member unless the change gate refuses; on a change
    // marks the device dirty and releases a connection.
    template <class T> void SetSetting(T& member, const T& value);
    // Connect's report 4813 with its separator and reason text.
    void ReportConnectFailure(bool report, const char* separator, unsigned int reasonId) const;
    // How a request to the asset-event thread ended.
    enum class Handshake
    {
        ANSWERED,
        UNPOSTED,   // no request went out: nothing will answer
        UNANSWERED, // posted, and not answered within HANDSHAKE_TIMEOUT (or not waited for)
        STOPPED,    // posted, and a run's stop ended the wait (AbortOperation)
    };
    // Advises the connection's sink on the asset-event thread (started when
    // there is none); ANSWERED only when the sink is advised.
    Handshake ConnectHandshake(const CDeviceConnection& connection);
    // Posts a request for this device; with wait, waits (bounded, and ended
    // by a run's stop) for its answer.
    Handshake AskAssetEventThread(UINT message, const std::shared_ptr<CAssetEventThread>& thread,
                                  const CDeviceConnection& connection, bool wait = true);
    // Closes a connection: its sink is unadvised on the asset-event thread
    // (with waitForThread false the request is only queued, behind an
    // abandoned connect), and its use is given back to the server unless
    // that server ended. Nothing is thrown.
    void Close(std::unique_ptr<CDeviceConnection> connection, bool waitForThread = true);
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

    // Who has the device (devices/ReceiverHold.h), under m_mutex: the
    // connection no hold holds, the outermost hold that has the device's
    // connection (its own, if any, is in the hold), and the run's hold.
    mutable std::mutex m_mutex;
    std::unique_ptr<CDeviceConnection> m_pIdle;
    CReceiverHold* m_pHolder = nullptr;
    const CReceiverRunHold* m_pRunHold = nullptr;
    // Set when a hold lets the device go, and by a run's stop.
    CEvent m_holdEnded{false, false};

    CObject* m_pController = nullptr;     // guarded by the process-wide controller mutex
    unsigned long m_nControllerTakes = 0; // the controller's takes not given back (likewise)
    CControlLock m_controlLock;
    CEvent m_completion{false, false};
    // Set by the asset-event thread's answer to a connect or disconnect
    // request and by a run's stop; the numbers tell which request was
    // answered last and which one is waited for.
    CEvent m_handshakeAnswered{false, false};
    std::atomic<unsigned long> m_nLastRequest{0};
    std::atomic<unsigned long> m_nAnsweredRequest{0};
    std::shared_ptr<CAssetEventThread::DeviceLink> m_pLink;
    // The calls of the holding thread waiting now (bCallWaitingHere).
    std::atomic<int> m_nWaits{0};
    std::atomic<long> m_lCallbackID{NO_CALLBACK};
    std::atomic<std::uint64_t> m_nOwnChanges{0};
    // A run's stop holds until Release.
    std::atomic<bool> m_bAborting{false};
};
