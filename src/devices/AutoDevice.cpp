#include "devices/AutoDevice.h"

#include "devices/AssetEvent.h"
#include "devices/AssetServerConnection.h"
#include "devices/DeviceConnection.h"
#include "devices/ReceiverHold.h"
#include "devices/ReceiverRunHold.h"
#include "devices/ReceiverVisit.h"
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
#include <stdexcept>
#include <thread>
#include <utility>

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
    // The role part of a derived device is gone by now; its interface goes
    // with the connection, unasked.
    CloseForGood(false);
    // No request to the asset-event thread, and no completion, reaches the
    // device any more.
    m_pLink->Clear();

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

// Who has the device (devices/ReceiverHold.h)

CReceiverHold& CAutoDevice::HoldHere() const
{
    if (CReceiverHold* hold = CReceiverHold::pHoldingHere(*this))
        return *hold;
    throw std::logic_error((sGetName() + ": a receiver call made outside a hold").str());
}

CDeviceConnection* CAutoDevice::pConnectionHere() const
{
    CReceiverHold* hold = CReceiverHold::pHoldingHere(*this);
    return hold ? hold->m_pConnection.get() : nullptr;
}

CDeviceConnection* CAutoDevice::pOpenLocked() const
{
    if (m_pHolder && m_pHolder->m_pConnection)
        return m_pHolder->m_pConnection.get();
    return m_pIdle.get();
}

bool CAutoDevice::bTakeForVisit(CReceiverHold& visit)
{
    // An operation of another thread has the device: the reader gives way.
    if (bControlled() && !bControlledHere())
        return false;
    std::lock_guard lock(m_mutex);
    if (m_pHolder)
        return false;
    m_pHolder = &visit;
    visit.m_pConnection = std::move(m_pIdle);
    return true;
}

CAutoDevice::Claim CAutoDevice::ClaimForOperation(CReceiverHold& hold)
{
    // A visit's reads are short and it closes its connection at its end:
    // the device is claimed once it has gone (bounded, and ended by a stop).
    const auto deadline = std::chrono::steady_clock::now() + VISIT_TIMEOUT;
    for (;;)
    {
        m_holdEnded.Reset();
        {
            std::lock_guard lock(m_mutex);
            if (!m_pHolder)
            {
                m_pHolder = &hold;
                hold.m_pConnection = std::move(m_pIdle);
            }
            if (m_pHolder == &hold)
                return Claim::TAKEN;
        }
        if (m_bAborting.load())
            return Claim::STOPPED;
        if (!bWaitDeliveringUntil(m_holdEnded, deadline))
            return Claim::HELD;
    }
}

void CAutoDevice::EndHold(CReceiverHold& hold, bool close)
{
    if (close)
        CloseHeld(hold);
    std::unique_ptr<CDeviceConnection> displaced;
    {
        std::lock_guard lock(m_mutex);
        if (hold.m_pConnection)
        {
            // Put back: a later hold's first call replaces it when its server
            // ended meanwhile.
            hold.m_pConnection->ForgetHolder();
            displaced = std::exchange(m_pIdle, std::move(hold.m_pConnection));
        }
        if (m_pHolder == &hold)
            m_pHolder = nullptr;
    }
    m_holdEnded.Set();
    Close(std::move(displaced));
}

std::unique_ptr<CDeviceConnection> CAutoDevice::pTaken(CReceiverHold& hold)
{
    std::lock_guard lock(m_mutex);
    return std::move(hold.m_pConnection);
}

bool CAutoDevice::bClaimForCalls(CReceiverHold& hold, bool report)
{
    switch (ClaimForOperation(hold))
    {
    case Claim::TAKEN:
        return true;
    case Claim::STOPPED:
        return false;
    case Claim::HELD:
        // Another thread's visit kept the device longer than a visit takes.
        if (report)
            WarningMessage(IDS_CANNOT_CONNECT, nullptr, sGetName());
        return false;
    }
    return false;
}

void CAutoDevice::CloseHeld(CReceiverHold& hold)
{
    std::unique_ptr<CDeviceConnection> connection = pTaken(hold);
    // The abort flag is the run's: a stop may have set it while the window
    // read the device in a visit, and the worker's next wait must still end
    // on it. So only an operation's close clears it.
    if (connection && hold.m_pOwner)
        m_bAborting = false;
    Close(std::move(connection));
}

void CAutoDevice::MarkRunHold(const CReceiverRunHold* hold, bool held)
{
    // A run's hold that replaced this one keeps the device.
    std::lock_guard lock(m_mutex);
    if (held)
        m_pRunHold = hold;
    else if (m_pRunHold == hold)
        m_pRunHold = nullptr;
}

bool CAutoDevice::bHeldForRun() const
{
    std::lock_guard lock(m_mutex);
    return m_pRunHold != nullptr;
}

bool CAutoDevice::bRunHasControl() const
{
    std::lock_guard lock(m_mutex);
    return m_pRunHold && m_pRunHold->bHeld();
}

bool CAutoDevice::bRunWatched() const
{
    std::lock_guard lock(m_mutex);
    return m_pRunHold && m_pRunHold->bWatched();
}

// Connection

bool CAutoDevice::Connect(bool report)
{
    CReceiverHold& hold = HoldHere();
    if (!bClaimForCalls(hold, report))
        return false;
    // A connection whose server ended is let go here and made anew.
    bDropLostConnection();
    if (hold.m_pConnection)
        return true;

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
            ReportConnectFailure(report, korbel ? "; " : ";",
                                 korbel ? IDS_NO_ROLE_INTERFACE : IDS_NO_IKORBEL);
            return false;
        }
    }

    auto connection = std::make_unique<CDeviceConnection>(name, object, *korbel,
                                                          std::shared_ptr<void>(object, role));
    connection->pGetSink()->Attach(this);
    {
        std::lock_guard lock(m_mutex);
        hold.m_pConnection = std::move(connection);
    }
    switch (ConnectHandshake(*hold.m_pConnection))
    {
    case Handshake::ANSWERED:
        break;
    case Handshake::STOPPED:
        // The user's stop: no failure to tell. The request is abandoned; the
        // request queued behind it takes off the sink it may still advise.
        Close(pTaken(hold), false);
        return false;
    case Handshake::UNPOSTED:
    case Handshake::UNANSWERED:
        if (report)
            WarningMessage(IDS_NAME_AND_TEXT, nullptr, name, Text(IDS_NO_CONNECTION_POINT));
        m_bAborting = false;
        Close(pTaken(hold), false);
        return false;
    }
    Initialize();
    return hold.m_pConnection != nullptr;
}

void CAutoDevice::Initialize()
{
    if (!pConnectionHere())
        throw CUserException();
    // The connection is asked for at each try: one that found its server
    // ended is replaced.
    const bool done =
        RunAsync(ASSET_CB_INITIALIZE, INITIALIZE_TIMEOUT,
                 [this](long cookie) { return pConnectionHere()->GetKorbel().Initialize(cookie); });
    CountOwnChange();
    if (CDeviceConnection* connection = pConnectionHere(); connection && done)
        connection->SetInitialised();
}

CAutoDevice::Handshake
CAutoDevice::AskAssetEventThread(UINT message, const std::shared_ptr<CAssetEventThread>& thread,
                                 const CDeviceConnection& connection, bool wait)
{
    // The answer has an event of its own: SignalAbort and a lost server end
    // the waits of instrument operations, never this one; a run's stop ends
    // it, and the answer of another request leaves it waiting.
    const unsigned long request = ++m_nLastRequest;
    m_handshakeAnswered.Reset();
    if (!thread->bPost(message, m_pLink, connection.pGetObject(), connection.pGetSink(), request))
        return Handshake::UNPOSTED;
    if (!wait)
        return Handshake::UNANSWERED;
    const auto deadline = std::chrono::steady_clock::now() + HANDSHAKE_TIMEOUT;
    const CWaitMark mark(m_nWaits);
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

CAutoDevice::Handshake CAutoDevice::ConnectHandshake(const CDeviceConnection& connection)
{
    // A request that cannot be posted or is not answered in time leaves the
    // connection without an advised sink, which Connect reports.
    const Handshake answer =
        AskAssetEventThread(WM_ACP_CONNECT, StartedAssetEventThread(), connection);
    if (answer != Handshake::ANSWERED)
        return answer;
    return connection.pGetSink()->bIsAdvised() ? Handshake::ANSWERED : Handshake::UNANSWERED;
}

void CAutoDevice::Release()
{
    // A stop's refusal of waits goes with the release, unless the release
    // closes a visit's connection (see CloseHeld).
    if (CReceiverHold* hold = CReceiverHold::pHoldingHere(*this))
    {
        if (ClaimForOperation(*hold) != Claim::TAKEN)
            return;
        if (!hold->m_pConnection && hold->m_pOwner)
            m_bAborting = false;
        CloseHeld(*hold);
        return;
    }
    // The connection no hold holds is the program's: any thread closes it,
    // as a reading that gives way (another thread's hold keeps its own, and
    // the stop of that thread's run).
    CReceiverVisit closing(*this);
    if (!closing.bHeld())
        return;
    CloseHeld(closing);
    m_bAborting = false;
}

void CAutoDevice::Close(std::unique_ptr<CDeviceConnection> connection, bool waitForThread)
{
    if (!connection)
        return;
    const std::shared_ptr<CAssetEvent> sink = connection->pGetSink();
    // The connection is closed whatever happens on the way; nothing is
    // thrown to the caller (a destructor among them).
    try
    {
        // An abandoned connect's request may still advise the sink: no
        // event reaches the device from it any more, and the request
        // queued behind it takes it off the driver.
        if (!waitForThread)
            sink->Detach(this);
        if (std::shared_ptr<CAssetEventThread> thread = RunningAssetEventThread())
            AskAssetEventThread(WM_ACP_DISCONNECT, thread, *connection, waitForThread);
    }
    catch (const std::exception&) // see above
    {
    }
    // A sink the thread did not take off in time calls the device no more.
    sink->Detach(this);
    // The asset goes back under the name it was taken with, unless the
    // server that handed it out has ended (reaching for a server then would
    // only start a new one, which holds nothing of this connection).
    const bool lost = connection->bLost();
    const CString asset = connection->sGetAsset();
    connection.reset();
    if (lost)
        return;
    try
    {
        CAssetServerConnection server;
        if (server.pGetServer())
            server->ReleaseAssetByName(asset);
    }
    catch (const std::exception&) // the connection is closed whatever the server says
    {
    }
}

void CAutoDevice::CloseForGood(bool cleanup)
{
    std::unique_ptr<CDeviceConnection> connection;
    {
        std::lock_guard lock(m_mutex);
        connection = m_pHolder && m_pHolder->m_pConnection ? std::move(m_pHolder->m_pConnection)
                                                           : std::move(m_pIdle);
    }
    if (connection && cleanup)
        connection->GetKorbel().Cleanup(0);
    Close(std::move(connection));
}

bool CAutoDevice::bDropLostConnection()
{
    CReceiverHold* hold = CReceiverHold::pHoldingHere(*this);
    CDeviceConnection* connection = hold ? hold->m_pConnection.get() : nullptr;
    // The hold that held the connection when the server went holds it
    // still: its calls keep failing.
    if (!connection || !connection->bLost() || connection->bLostWhileHeld())
        return false;
    Close(pTaken(*hold));
    hold->m_bReplacing = true;
    return true;
}

bool CAutoDevice::SystemControl(long, bool report)
{
    CReceiverHold& hold = HoldHere();
    if (!bClaimForCalls(hold, report))
        return false;
    // A connection whose server ended (let go here or by the failed call
    // before) that cannot be made anew is told by the server's end, the
    // reason the device was reached for again.
    bDropLostConnection();
    const bool replaced = std::exchange(hold.m_bReplacing, false);
    if (!hold.m_pConnection)
    {
        const bool connected = Connect(report && !replaced);
        if (!connected && replaced && report)
            TellServerEnded(sGetName());
        if (!connected)
            return false;
    }
    else
    {
        // A connection another program's control kept from initialising
        // the instrument is initialised by the first hold that has the
        // control, before any other call.
        if (!hold.m_pConnection->bInitialised() && !hold.bRefused())
            Initialize();
        hold.m_pConnection->GetKorbel().SystemControl(sGetName());
    }
    if (!ValidInterface())
        return false;
    ConnectionReady(*hold.m_pConnection);
    return true;
}

void CAutoDevice::TellServerEnded(const CString& deviceName)
{
    CToldFailures::Told(AS_E_NOSERVER);
    WarningMessage(IDS_COMMUNICATION_FAILURE, nullptr,
                   sGetMessageText(IDS_SERVER_ENDED, deviceName.c_str()));
}

bool CAutoDevice::IsConnected() const
{
    std::lock_guard lock(m_mutex);
    return pOpenLocked() != nullptr;
}

bool CAutoDevice::bConnectedHere() const
{
    return pConnectionHere() != nullptr;
}

bool CAutoDevice::bCallWaitingHere() const
{
    CReceiverHold* hold = CReceiverHold::pHoldingHere(*this);
    std::lock_guard lock(m_mutex);
    return hold && m_pHolder == hold && m_nWaits.load() > 0;
}

IKorbel* CAutoDevice::GetIKorbel() const
{
    CDeviceConnection* connection = pConnectionHere();
    return connection ? &connection->GetKorbel() : nullptr;
}

void* CAutoDevice::pGetRole() const
{
    CDeviceConnection* connection = pConnectionHere();
    return connection ? connection->pGetRole() : nullptr;
}

bool CAutoDevice::ValidInterface() const
{
    return pGetRole() != nullptr;
}

void CAutoDevice::SetRolePointer(std::shared_ptr<void> role)
{
    std::lock_guard lock(m_mutex);
    if (CDeviceConnection* connection = pOpenLocked())
        connection->SetRole(std::move(role));
}

std::shared_ptr<CAssetEvent> CAutoDevice::pGetAssetEventTarget() const
{
    std::lock_guard lock(m_mutex);
    CDeviceConnection* connection = pOpenLocked();
    return connection ? connection->pGetSink() : nullptr;
}

long CAutoDevice::lGetCookie() const
{
    CDeviceConnection* connection = pConnectionHere();
    return connection ? connection->pGetSink()->lGetCookie() : 0;
}

bool CAutoDevice::bServerLostHere() const
{
    CDeviceConnection* connection = pConnectionHere();
    return connection && connection->bLost();
}

bool CAutoDevice::bServerLost() const
{
    std::lock_guard lock(m_mutex);
    CDeviceConnection* connection = pOpenLocked();
    return connection && connection->bLost();
}

// Driver calls

bool CAutoDevice::Ping()
{
    if (!SystemControl(-1, true))
        return false;
    KSTATUS status = GetIKorbel()->Ping(lGetCookie());
    if (status == AS_E_NOSERVER && bDropLostConnection())
    {
        // Once more over a new connection; one that cannot be made was told.
        if (!SystemControl(-1, true))
            return false;
        status = GetIKorbel()->Ping(lGetCookie());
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
        GetIKorbel()->GetSerialNumber(serialNumber);
    return serialNumber;
}

void CAutoDevice::Abort()
{
    if (SystemControl(-1, true))
        GetIKorbel()->Abort();
}

void CAutoDevice::Cleanup()
{
    if (!SystemControl(-1, true))
        throw CUserException();
    GetIKorbel()->Cleanup(lGetCookie());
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
    m_holdEnded.Set();
}

void CAutoDevice::EndAbortOperation()
{
    m_bAborting = false;
}

bool CAutoDevice::bAbortedInstrument()
{
    if (!m_bAborting.load())
        return false;
    if (IKorbel* korbel = GetIKorbel())
        korbel->Abort();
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
    IKorbel* korbel = GetIKorbel();
    do
    {
        if (korbel)
            korbel->Abort();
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
        const CDeviceConnection* connection = pConnectionHere();
        CString holder =
            CServerControl::sController(connection ? connection->pGetObject().get() : nullptr);
        if (holder.IsEmpty())
            holder = "name unknown";
        WarningMessage(IDS_IN_USE_BY_OTHER_PROGRAM, nullptr, sGetName(), holder);
        throw 1;
    }
    const CString what = status == AS_E_NOSERVER && bServerLostHere()
                             ? sGetMessageText(IDS_SERVER_ENDED, sGetName().c_str())
                             : sGetName() + CString::Formatted(" returned code: 0x%x",
                                                               static_cast<unsigned>(status));
    WarningMessage(IDS_COMMUNICATION_FAILURE, nullptr, what);
    throw 1;
}

void CAutoDevice::HandleServerLost(KSTATUS status)
{
    // The status first: a wait released here, or one that begins after it,
    // finds it.
    {
        std::lock_guard lock(m_mutex);
        if (CDeviceConnection* connection = pOpenLocked())
            connection->MarkLost(status, m_pHolder != nullptr);
    }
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
        if (const CDeviceConnection* connection = pConnectionHere();
            connection && connection->bLost())
        {
            lSetCallbackID(NO_CALLBACK);
            CheckErrors(connection->GetLostStatus());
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
    const CWaitMark mark(m_nWaits);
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
                m_pController = object;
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

std::optional<std::uint64_t> CAutoDevice::GetStateCount()
{
    CDeviceConnection* connection = pConnectionHere();
    if (!connection)
        return std::nullopt;
    std::uint32_t status = ASSET_S_OK;
    std::optional<std::uint64_t> count =
        CServerControl::StateCount(connection->GetObject(), status);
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
