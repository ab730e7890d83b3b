#include "devices/AutoDevice.h"

#include "devices/AssetEvent.h"
#include "devices/AssetServerConnection.h"
#include "devices/ServerControl.h"
#include "devices/ToldFailures.h"
#include "persist/Exception.h"
#include "platform/MessageQueue.h"
#include "platform/ResourceStrings.h"
#include "toolwell/MessageFunctions.h"

#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

IMPLEMENT_DYNAMIC(CAutoDevice, CDevice)

namespace
{
// Message texts.
constexpr unsigned int IDS_CANNOT_CONNECT =
    4813;                                        // "Could not connect to the following device: %1."
constexpr unsigned int IDS_NAME_AND_TEXT = 4814; // "%1: %2"
constexpr unsigned int IDS_COMMUNICATION_FAILURE = 4816; // "Device communication failure: %1"
constexpr unsigned int IDS_TIMED_OUT = 4908;             // "%1: Device communication timed out."
constexpr unsigned int IDS_NO_IUNKNOWN = 4924;
constexpr unsigned int IDS_NO_IKORBEL = 4925;
constexpr unsigned int IDS_NO_ROLE_INTERFACE = 4926;
constexpr unsigned int IDS_NO_CONNECTION_POINT = 4927;
constexpr unsigned int IDS_IN_USE_BY_OTHER_PROGRAM = 11290;
constexpr unsigned int IDS_SETTINGS_CHANGED = 11291;
constexpr unsigned int IDS_SERVER_ENDED = 11280; // "%1: the asset server has ended. ..."

CString Text(unsigned int id)
{
    return resource_strings::Load(id).value_or(CString());
}

// The live automated devices and the asset-event thread they share.
std::mutex s_threadMutex;
int s_nInstances = 0;
std::shared_ptr<CAssetEventThread> s_pAssetEventThread;

// Guards the controller fields of all devices.
std::mutex s_controllerMutex;

void AddInstance()
{
    std::lock_guard lock(s_threadMutex);
    ++s_nInstances;
}

// The asset-event thread, started when there is none.
std::shared_ptr<CAssetEventThread> StartedAssetEventThread()
{
    std::lock_guard lock(s_threadMutex);
    if (!s_pAssetEventThread)
        s_pAssetEventThread = std::make_shared<CAssetEventThread>();
    return s_pAssetEventThread;
}

// Waits for event until deadline, delivering the calling thread's messages;
// false, without a wait, once the deadline has passed.
bool bWaitDeliveringUntil(CEvent& event, std::chrono::steady_clock::time_point deadline)
{
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= CMessageQueue::Duration::zero())
        return false;
    CMessageQueue::Current()->WaitDelivering(event,
                                             std::chrono::ceil<CMessageQueue::Duration>(left));
    return true;
}

// Counts a wait of one of the device's calls for its scope.
class CWaitMark
{
public:
    explicit CWaitMark(std::atomic<int>& waits) : m_waits(waits) { ++m_waits; }
    ~CWaitMark() { --m_waits; }
    CWaitMark(const CWaitMark&) = delete;
    CWaitMark& operator=(const CWaitMark&) = delete;

private:
    std::atomic<int>& m_waits;
};

std::shared_ptr<CAssetEventThread> RunningAssetEventThread()
{
    std::lock_guard lock(s_threadMutex);
    return s_pAssetEventThread;
}
} // namespace

CAutoDevice::CAutoDevice(bool basePart)
    : CDevice(true), m_pLink(std::make_shared<CAssetEventThread::DeviceLink>(this))
{
    AddInstance();
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CAutoDevice::CAutoDevice(const CAutoDevice& other, bool basePart)
    : CDevice(other, true), m_sBusId(other.m_sBusId), m_sAddress(other.m_sAddress),
      m_lDelay(other.m_lDelay), m_sLibrary(other.m_sLibrary), m_driverId(other.m_driverId),
      m_sDriverFileName(other.m_sDriverFileName),
      m_pLink(std::make_shared<CAssetEventThread::DeviceLink>(this))
{
    AddInstance();
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CAutoDevice::~CAutoDevice()
{
    // The role part of a derived device is gone by now; a derived
    // destructor releases the role itself.
    ReleaseConnection(false);
    // No request to the asset-event thread, and no completion, reaches the
    // device any more.
    m_pLink->Clear();
    if (std::shared_ptr<CAssetEvent> sink = m_pSink.exchange(nullptr))
        sink->Detach(this);

    std::shared_ptr<CAssetEventThread> ending;
    {
        std::lock_guard lock(s_threadMutex);
        if (--s_nInstances <= 0)
            ending = std::move(s_pAssetEventThread);
    }
    if (ending)
        ending->bQuit(CAssetEventThread::QUIT_TIMEOUT);
}

void CAutoDevice::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    CDevice::CreateProps(true);
    AddProp("Bus ID", &m_sBusId);
    AddProp("Address", &m_sAddress);
    AddProp("Delay Time", &m_lDelay);
    AddProp("Communication Library", &m_sLibrary);
    AddProp("Driver ID", &m_driverId, static_cast<long>(sizeof(GUID)));
}

int CAutoDevice::nGetInstances()
{
    std::lock_guard lock(s_threadMutex);
    return s_nInstances;
}

std::thread::id CAutoDevice::GetAssetEventThreadId()
{
    std::lock_guard lock(s_threadMutex);
    return s_pAssetEventThread ? s_pAssetEventThread->GetThreadId() : std::thread::id();
}

// Settings

template <class T> void CAutoDevice::SetSetting(T& member, const T& value)
{
    // A device that a run uses refuses the change before its connection is
    // let go: the run's worker commands it through that connection.
    if (member == value || bChangeRefused())
        return;
    SetDirty(true, false);
    if (IsConnected())
        Release();
    member = value;
}

void CAutoDevice::SetBusId(const CString& busId)
{
    SetSetting(m_sBusId, busId);
}

void CAutoDevice::SetAddress(const CString& address)
{
    SetSetting(m_sAddress, address);
}

void CAutoDevice::SetLibrary(const CString& library)
{
    SetSetting(m_sLibrary, library);
}

void CAutoDevice::SetDriverFileName(const CString& fileName)
{
    SetSetting(m_sDriverFileName, fileName);
}

void CAutoDevice::SetDriverID(const GUID& driverId)
{
    SetSetting(m_driverId, driverId);
}

bool CAutoDevice::operator==(const CAutoDevice& other) const
{
    return CDevice::operator==(other) && m_sBusId == other.m_sBusId &&
           m_sAddress == other.m_sAddress && m_sLibrary == other.m_sLibrary &&
           m_driverId == other.m_driverId && m_lDelay == other.m_lDelay;
}

bool CAutoDevice::bIsEqual(const CPersists& other) const
{
    const auto* device = dynamic_cast<const CAutoDevice*>(&other);
    return device && *this == *device;
}

// Connection

void CAutoDevice::ReportConnectFailure(bool report, const char* separator,
                                       unsigned int reasonId) const
{
    if (!report)
        return;
    const CString what = sGetName() + separator + Text(reasonId);
    WarningMessage(IDS_CANNOT_CONNECT, nullptr, what);
}

CAutoDevice::Claim CAutoDevice::ClaimConnection()
{
    std::lock_guard lock(m_claimMutex);
    const std::thread::id holder = m_connectedBy.load();
    if (holder == std::this_thread::get_id())
        return Claim::HERE;
    if (holder != std::thread::id())
        return m_bVisitConnection ? Claim::VISITED : Claim::HELD;
    m_bVisitConnection = m_nVisits > 0 && m_visitor == std::this_thread::get_id();
    m_connectedBy = std::this_thread::get_id();
    // A connection let go by its thread is taken over as it stands.
    return m_bParked.exchange(false) ? Claim::TAKEN_OVER : Claim::CLAIMED;
}

bool CAutoDevice::bTakeOverParked()
{
    {
        std::lock_guard lock(m_claimMutex);
        if (!m_bParked.load() || m_connectedBy.load() != std::thread::id())
            return false;
        m_bVisitConnection = m_nVisits > 0 && m_visitor == std::this_thread::get_id();
        m_connectedBy = std::this_thread::get_id();
        m_bParked = false;
    }
    TakenOver();
    return true;
}

void CAutoDevice::Park()
{
    {
        std::lock_guard lock(m_claimMutex);
        if (m_connectedBy.load() != std::this_thread::get_id())
            return;
        // Parked first: the connection counts as open throughout.
        m_bParked = true;
        m_connectedBy = std::thread::id();
        m_bVisitConnection = false;
    }
    // A connect waiting for another thread's visit takes it over.
    m_connectionFree.Set();
}

void CAutoDevice::Unclaim()
{
    {
        std::lock_guard lock(m_claimMutex);
        m_connectedBy = std::thread::id();
        m_bVisitConnection = false;
        m_bParked = false;
    }
    m_connectionFree.Set();
}

CAutoDevice::Claim CAutoDevice::ClaimAfterVisits()
{
    // A visit's connection goes at the visit's end: its reads are short and
    // the device is claimed once it has gone (bounded, and ended by a stop).
    const auto deadline = std::chrono::steady_clock::now() + VISIT_TIMEOUT;
    for (;;)
    {
        m_connectionFree.Reset();
        const Claim claim = ClaimConnection();
        if (claim != Claim::VISITED)
            return claim;
        if (m_bAborting.load())
            return Claim::STOPPED;
        if (!bWaitDeliveringUntil(m_connectionFree, deadline))
            return Claim::HELD;
    }
}

bool CAutoDevice::Connect(bool report)
{
    // A connection no thread holds is taken over first: one whose server
    // ended is then let go here and made anew.
    bTakeOverParked();
    bDropLostConnection();
    switch (ClaimAfterVisits())
    {
    case Claim::HERE:
        return true;
    case Claim::TAKEN_OVER:
        TakenOver();
        return true;
    case Claim::CLAIMED:
        break;
    case Claim::STOPPED:
        return false;
    case Claim::VISITED:
    case Claim::HELD:
        // Another thread's connection: the device is commanded only on the
        // thread that holds it. A visit takes its fallback without a word.
        if (report && !bVisitingHere())
            WarningMessage(IDS_CANNOT_CONNECT, nullptr, sGetName());
        return false;
    }
    // From here the connection is this thread's: a failure below gives the
    // claim back.

    const CString name = sGetName();
    std::shared_ptr<IKorbelObject> object;
    IKorbel* korbel = nullptr;
    void* role = nullptr;
    {
        CAssetServerConnection server;
        if (server.pGetServer())
            server->GetAssetByName(name, object);
        if (!object)
        {
            Unclaim();
            ReportConnectFailure(report, ";", IDS_NO_IUNKNOWN);
            return false;
        }
        korbel = QueryKorbelInterface<IKorbel>(*object);
        role = korbel ? object->QueryInterface(GetRoleInterfaceID()) : nullptr;
        if (!role)
        {
            // The use of the pooled driver handed out above is given back,
            // or the server would keep the driver for a device that never
            // releases it.
            object.reset();
            server->ReleaseAssetByName(name);
            Unclaim();
            ReportConnectFailure(report, korbel ? "; " : ";",
                                 korbel ? IDS_NO_ROLE_INTERFACE : IDS_NO_IKORBEL);
            return false;
        }
    }

    m_pObject = object;
    m_pKorbel = korbel;
    m_sConnectedName = name;
    SetRolePointer(std::shared_ptr<void>(object, role));

    switch (ConnectHandshake())
    {
    case Handshake::ANSWERED:
        break;
    case Handshake::STOPPED:
        // The user's stop: no failure to tell. The request is abandoned; the
        // detach queued behind it takes off the sink it may still attach.
        ReleaseConnection(true, false);
        return false;
    case Handshake::UNPOSTED:
    case Handshake::UNANSWERED:
        if (report)
            WarningMessage(IDS_NAME_AND_TEXT, nullptr, name, Text(IDS_NO_CONNECTION_POINT));
        m_bAborting = false;
        ReleaseConnection(true, false);
        return false;
    }
    Initialize();
    return bConnectedHere();
}

void CAutoDevice::Initialize()
{
    if (!m_pKorbel)
        throw CUserException();
    RunAsync(ASSET_CB_INITIALIZE, INITIALIZE_TIMEOUT,
             [this](long cookie) { return m_pKorbel->Initialize(cookie); });
    CountOwnChange();
}

CAutoDevice::Handshake
CAutoDevice::AskAssetEventThread(UINT message, const std::shared_ptr<CAssetEventThread>& thread,
                                 bool wait)
{
    // The answer has an event of its own: SignalAbort and a lost server end
    // the waits of instrument operations, never this one; a run's stop ends
    // it, and the answer of another request leaves it waiting.
    const unsigned long request = ++m_nLastRequest;
    m_handshakeAnswered.Reset();
    if (!thread->bPost(message, m_pLink, m_pObject, request))
        return Handshake::UNPOSTED;
    if (!wait)
        return Handshake::UNANSWERED;
    const auto deadline = std::chrono::steady_clock::now() + HANDSHAKE_TIMEOUT;
    const CWaitMark mark(m_nWaitsHere);
    for (;;)
    {
        // Answered in the order asked: a later number answered means this
        // one was too.
        if (m_nAnsweredRequest.load() >= request)
            return Handshake::ANSWERED;
        if (m_bAborting.load())
            return Handshake::STOPPED;
        if (!bWaitDeliveringUntil(m_handshakeAnswered, deadline))
            return Handshake::UNANSWERED;
    }
}

void CAutoDevice::HandshakeAnswered(unsigned long request)
{
    // The thread answers in the order it was asked, so the request waited
    // for is answered last; the number only grows all the same.
    unsigned long answered = m_nAnsweredRequest.load();
    while (answered < request && !m_nAnsweredRequest.compare_exchange_weak(answered, request))
    {
    }
    m_handshakeAnswered.Set();
}

CAutoDevice::Handshake CAutoDevice::ConnectHandshake()
{
    // A request that cannot be posted or is not answered in time leaves the
    // device without an advised sink, which Connect reports.
    const Handshake answer = AskAssetEventThread(WM_ACP_CONNECT, StartedAssetEventThread());
    if (answer != Handshake::ANSWERED)
        return answer;
    std::shared_ptr<CAssetEvent> sink = pGetAssetEventTarget();
    return sink && sink->bIsAdvised() ? Handshake::ANSWERED : Handshake::UNANSWERED;
}

void CAutoDevice::ReleaseHandshake(bool wait)
{
    std::shared_ptr<CAssetEventThread> thread = RunningAssetEventThread();
    if (thread && m_pObject &&
        AskAssetEventThread(WM_ACP_DISCONNECT, thread, wait) != Handshake::UNPOSTED)
    {
        // The thread takes the sink off when it gets to the request (it
        // answered already, or a connect it is still making comes first).
        return;
    }
    // A sink the thread cannot detach gets no device to call any more.
    if (std::shared_ptr<CAssetEvent> sink = m_pSink.exchange(nullptr))
        sink->Detach(this);
}

void CAutoDevice::Release()
{
    // A connection no thread holds is the program's: any thread lets it go.
    bTakeOverParked();
    // Another thread's connection (and the stop of that thread's run) is
    // left to that thread.
    const std::thread::id connectedBy = m_connectedBy.load();
    if (connectedBy != std::thread::id() && connectedBy != std::this_thread::get_id())
        return;
    if (connectedBy == std::thread::id())
    {
        // Nothing to let go; a connection another thread claims meanwhile is
        // that thread's.
        m_bAborting = false;
        return;
    }
    // The abort flag is the run's: a stop may have set it while the window
    // read the device in a visit, and the worker's next wait must still end
    // on it. So only the release of a connection that is not a visit's
    // clears it.
    if (!m_bVisitConnection)
        m_bAborting = false;
    ReleaseConnection(true);
}

void CAutoDevice::ReleaseConnection(bool releaseRole, bool waitForThread)
{
    if (!IsConnected())
        return;
    // The connection is let go whatever happens on the way; nothing is
    // thrown to the caller (a destructor among them).
    try
    {
        ReleaseHandshake(waitForThread);
    }
    catch (const std::exception&) // see above
    {
        if (std::shared_ptr<CAssetEvent> sink = m_pSink.exchange(nullptr))
            sink->Detach(this);
    }
    if (releaseRole)
        ReleaseRolePointer();
    ReleaseIKorbelPointer();
    // The asset goes back under the name it was taken with, unless the
    // server that handed it out has ended (reaching for a server then would
    // only start a new one, which holds nothing of this connection).
    try
    {
        if (bDriverSucceeded(m_lostStatus))
        {
            CAssetServerConnection server;
            if (server.pGetServer())
                server->ReleaseAssetByName(m_sConnectedName);
        }
    }
    catch (const std::exception&) // the connection is let go whatever the server says
    {
    }
    m_sConnectedName.Empty();
    m_lostStatus = ASSET_S_OK; // the next connection reaches a server anew
    Unclaim();
}

bool CAutoDevice::bDropLostConnection()
{
    if (!bServerLostHere())
        return false;
    {
        // The operation that held the device when the server went holds it
        // still: its calls keep failing.
        std::lock_guard lock(s_controllerMutex);
        if (m_nLostUnderGrant != 0 && m_pController && m_nControlGrants == m_nLostUnderGrant)
            return false;
    }
    ReleaseConnection(true);
    m_lostDroppedBy = std::this_thread::get_id();
    return true;
}

bool CAutoDevice::SystemControl(long, bool report)
{
    bool result = true;
    bTakeOverParked();
    // A connection whose server ended (let go here or by the failed call
    // before) that cannot be made anew is told by the server's end, the
    // reason the device was reached for again.
    bDropLostConnection();
    std::thread::id dropper = std::this_thread::get_id();
    const bool replaced = m_lostDroppedBy.compare_exchange_strong(dropper, std::thread::id());
    if (!bConnectedHere())
    {
        result = Connect(report && !replaced);
        if (!result && replaced && report)
            TellServerEnded(sGetName());
    }
    else if (m_pKorbel)
        m_pKorbel->SystemControl(sGetName());
    return result && ValidInterface();
}

void CAutoDevice::TellServerEnded(const CString& deviceName)
{
    CToldFailures::Told(AS_E_NOSERVER);
    WarningMessage(IDS_COMMUNICATION_FAILURE, nullptr,
                   sGetMessageText(IDS_SERVER_ENDED, deviceName.c_str()));
}

void CAutoDevice::ReleaseIKorbelPointer()
{
    m_pKorbel = nullptr;
    m_pObject.reset();
}

void CAutoDevice::SetAssetEventTarget(std::shared_ptr<CAssetEvent> sink)
{
    m_pSink.store(std::move(sink));
}

std::shared_ptr<CAssetEvent> CAutoDevice::pGetAssetEventTarget() const
{
    return m_pSink.load();
}

long CAutoDevice::lGetCookie() const
{
    std::shared_ptr<CAssetEvent> sink = m_pSink.load();
    return sink ? sink->lGetCookie() : 0;
}

// Driver calls

bool CAutoDevice::Ping()
{
    if (!SystemControl(-1, true))
        return false;
    KSTATUS status = m_pKorbel->Ping(lGetCookie());
    if (status == AS_E_NOSERVER && bDropLostConnection())
    {
        // Once more over a new connection; one that cannot be made was told.
        if (!SystemControl(-1, true))
            return false;
        status = m_pKorbel->Ping(lGetCookie());
    }
    // Another program's control, or no server: the instrument was not asked.
    if (status == AS_E_INUSE || status == AS_E_NOSERVER)
        CheckErrors(status);
    return bDriverSucceeded(status);
}

CString CAutoDevice::sGetHardwareSerialNumber()
{
    CString serialNumber;
    if (SystemControl(-1, true))
        m_pKorbel->GetSerialNumber(serialNumber);
    return serialNumber;
}

void CAutoDevice::Abort()
{
    if (SystemControl(-1, true))
        m_pKorbel->Abort();
}

void CAutoDevice::Cleanup()
{
    if (!SystemControl(-1, true))
        throw CUserException();
    m_pKorbel->Cleanup(lGetCookie());
}

// Completion and errors

long CAutoDevice::lSetCallbackID(long id)
{
    return m_lCallbackID.exchange(id);
}

bool CAutoDevice::HandleCompletionCallback(long id)
{
    long awaited = id;
    if (id == NO_CALLBACK || !m_lCallbackID.compare_exchange_strong(awaited, NO_CALLBACK))
        return false;
    m_completion.Set();
    return true;
}

void CAutoDevice::SignalAbort()
{
    // Released even when no completion is awaited any more, so that a wait
    // whose completion was lost still ends; the next call drains the
    // semaphore before it waits.
    m_lCallbackID.exchange(NO_CALLBACK);
    m_completion.Set();
}

void CAutoDevice::AbortOperation()
{
    // The flag first: a wait that begins after the releases below finds it.
    m_bAborting = true;
    SignalAbort();
    m_handshakeAnswered.Set();
    m_connectionFree.Set();
}

void CAutoDevice::EndAbortOperation()
{
    m_bAborting = false;
}

bool CAutoDevice::bAbortedInstrument()
{
    if (!m_bAborting.load())
        return false;
    if (m_pKorbel)
        m_pKorbel->Abort();
    return true;
}

std::optional<KSTATUS> CAutoDevice::RunInterruptible(const std::function<KSTATUS()>& call)
{
    m_completion.Reset();
    if (m_bAborting.load())
        return std::nullopt;
    // No driver completion ends this wait: only the call's end or an abort.
    lSetCallbackID(NO_CALLBACK);
    std::promise<KSTATUS> result;
    std::future<KSTATUS> done = result.get_future();
    // Joined on every way out, before what the call uses goes.
    std::jthread helper(
        [&]
        {
            try
            {
                result.set_value(call());
            }
            catch (...) // handed to this thread through the future
            {
                result.set_exception(std::current_exception());
            }
            m_completion.Set();
        });
    const auto returned = [&done]
    { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    // A release that is neither the call's end nor a stop (a server lost, a
    // plain SignalAbort) waits again: the call answers for itself.
    while (!m_bAborting.load() && !returned())
        bWaitForCompletion(WAIT_FOREVER);
    if (!m_bAborting.load())
        return done.get();
    // The call's results are not taken.
    do
    {
        if (m_pKorbel)
            m_pKorbel->Abort();
    } while (done.wait_for(ABORT_REPEAT) != std::future_status::ready);
    // A failure the aborted call threw is still reported; only its results
    // are dropped.
    done.get();
    return std::nullopt;
}

void CAutoDevice::CheckErrors(KSTATUS status)
{
    if (bDriverSucceeded(status))
        return;
    if (status == AS_E_STATECHANGED)
    {
        WarningMessage(IDS_SETTINGS_CHANGED, nullptr, sGetName());
        throw CUserException();
    }
    CToldFailures::Told(status);
    if (status == AS_E_INUSE)
    {
        CString holder = CServerControl::sController(m_pObject.get());
        if (holder.IsEmpty())
            holder = "name unknown";
        WarningMessage(IDS_IN_USE_BY_OTHER_PROGRAM, nullptr, sGetName(), holder);
        throw 1;
    }
    const CString what = status == AS_E_NOSERVER && !bDriverSucceeded(m_lostStatus)
                             ? sGetMessageText(IDS_SERVER_ENDED, sGetName().c_str())
                             : sGetName() + CString::Formatted(" returned code: 0x%x",
                                                               static_cast<unsigned>(status));
    WarningMessage(IDS_COMMUNICATION_FAILURE, nullptr, what);
    throw 1;
}

void CAutoDevice::HandleServerLost(KSTATUS status)
{
    {
        std::lock_guard lock(s_controllerMutex);
        m_nLostUnderGrant = m_pController ? m_nControlGrants : 0;
    }
    // The status first: a wait released here, or one that begins after it,
    // finds it.
    m_lostStatus = status;
    SignalAbort();
}

void CAutoDevice::Wait(KSTATUS status, long timeout)
{
    // A call that failed sends no completion.
    if (!bDriverSucceeded(status))
        lSetCallbackID(NO_CALLBACK);
    CheckErrors(status);
    const auto failIfLost = [this]
    {
        if (const KSTATUS lost = m_lostStatus; !bDriverSucceeded(lost))
        {
            lSetCallbackID(NO_CALLBACK);
            CheckErrors(lost);
        }
    };
    failIfLost();
    const bool completed = bWaitForCompletion(timeout);
    failIfLost();
    if (completed)
        return;
    lSetCallbackID(NO_CALLBACK);
    WarningMessage(IDS_TIMED_OUT, nullptr, sGetName());
    throw CUserException();
}

bool CAutoDevice::bWaitForCompletion(long timeout)
{
    std::optional<CMessageQueue::Duration> limit;
    if (timeout != WAIT_FOREVER)
        limit = CMessageQueue::Duration(timeout < 0 ? 0 : timeout);
    const CWaitMark mark(m_nWaitsHere);
    return CMessageQueue::Current()->WaitDelivering(m_completion, limit);
}

// Control

CObject* CAutoDevice::pSetControllingObject(CObject* object, bool acquire, unsigned long timeout)
{
    if (acquire)
    {
        // The lock keeps other threads off; the controller keeps other
        // objects off, on the thread that holds the lock too (which the lock
        // lets in again): a take by another object gives its take of the
        // lock back at once and leaves the controller as it was.
        if (m_controlLock.bAcquire(std::chrono::milliseconds(timeout)))
        {
            std::lock_guard lock(s_controllerMutex);
            if (!m_pController)
            {
                ++m_nControlGrants;
                m_pController = object;
            }
            if (m_pController == object)
                ++m_nControllerTakes;
            else
                m_controlLock.bRelease();
        }
    }
    else
    {
        // One take of the controller given back, by the thread that holds
        // the lock; the controller goes with its last take.
        std::lock_guard lock(s_controllerMutex);
        if (object == m_pController && m_nControllerTakes > 0 && m_controlLock.bRelease() &&
            --m_nControllerTakes == 0)
            m_pController = nullptr;
    }
    std::lock_guard lock(s_controllerMutex);
    return m_pController;
}

bool CAutoDevice::bControlledHere() const
{
    std::lock_guard lock(s_controllerMutex);
    return m_pController && m_controlLock.bIsHeldByCaller();
}

bool CAutoDevice::bControlled() const
{
    std::lock_guard lock(s_controllerMutex);
    return m_pController != nullptr;
}

bool CAutoDevice::bLastTakeHere() const
{
    std::lock_guard lock(s_controllerMutex);
    return m_pController && m_nControllerTakes == 1 && m_controlLock.bIsHeldByCaller();
}

bool CAutoDevice::bHeldElsewhere() const
{
    std::lock_guard lock(m_claimMutex);
    const std::thread::id holder = m_connectedBy.load();
    return holder != std::thread::id() && holder != std::this_thread::get_id() &&
           !m_bVisitConnection;
}

bool CAutoDevice::bBeginVisit()
{
    std::lock_guard lock(m_claimMutex);
    if (m_nVisits > 0 && m_visitor != std::this_thread::get_id())
        return false;
    m_visitor = std::this_thread::get_id();
    ++m_nVisits;
    return true;
}

void CAutoDevice::EndVisit()
{
    bool visitConnection = false;
    {
        std::lock_guard lock(m_claimMutex);
        if (m_nVisits == 0 || m_visitor != std::this_thread::get_id() || --m_nVisits > 0)
            return;
        m_visitor = std::thread::id();
        visitConnection = m_bVisitConnection && m_connectedBy.load() == std::this_thread::get_id();
    }
    if (visitConnection)
        Release();
}

bool CAutoDevice::bVisitingHere() const
{
    std::lock_guard lock(m_claimMutex);
    return m_nVisits > 0 && m_visitor == std::this_thread::get_id();
}

std::optional<std::uint64_t> CAutoDevice::GetStateCount()
{
    if (!bConnectedHere() || !m_pObject)
        return std::nullopt;
    std::uint32_t status = ASSET_S_OK;
    std::optional<std::uint64_t> count = CServerControl::StateCount(*m_pObject, status);
    CheckErrors(status);
    return count;
}

// Persistence

Asset CAutoDevice::GetAsset() const
{
    Asset asset;
    asset.Name = sGetName();
    asset.role = eGetRole();
    asset.Interface = m_sBusId;
    asset.Address = m_sAddress;
    asset.ModelNumber = GetModel();
    asset.SerialNumber = GetSerialNumber();
    asset.Comment = GetNotes();
    asset.DriverID = m_driverId;
    asset.DriverFileName = m_sDriverFileName;
    asset.Library = m_sLibrary;
    return asset;
}

void CAutoDevice::WriteAsset() const
{
    CAssetServerConnection server;
    if (server.pGetServer())
        server->AMSetAsset(GetAsset(), sGetName());
}

void CAutoDevice::Save(CDB* db, bool release, bool force)
{
    CDevice::Save(db, release, force);
    WriteAsset();
}

void CAutoDevice::Restore(CDB* db, bool lock, bool shallow)
{
    // The asset follows what a restore reads from the file; a device already
    // in memory reads nothing (path walks restore every device of a path on
    // every segment of a sweep, and each asset write replaces the store file).
    const bool reads = !bInMemory();
    CDevice::Restore(db, lock, shallow);
    if (reads && bInMemory())
        WriteAsset();
}
