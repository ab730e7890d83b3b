// The automated device: connecting through the in-process asset server to
// the simulated receiver, settings, error reports, the control lock, the
// completion wait, the asset-event thread and the asset written on save.
// The device is used inside a hold, as every user of it does
// (devices/ReceiverHold.h).

#include "DevicesFixture.h"
#include "devices/AssetEvent.h"
#include "devices/AssetEventThread.h"
#include "devices/ReceiverRequestHold.h"
#include "korbelhost/SimulatorDriver.h"
#include "persist/Exception.h"
#include "testsupport/HeadlessLoop.h"
#include "testsupport/TempDatabase.h"
#include "testsupport/UnansweringServer.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <optional>
#include <thread>

IMPLEMENT_DYNCREATE(CTestAutoDevice, CAutoDevice)

namespace
{
using Boxes = std::vector<std::pair<unsigned int, std::string>>;

// A driver object that only advises: every sink gets cookie 7.
class CAdviseOnlyObject : public IKorbelObject
{
public:
    void* QueryInterface(std::string_view) override { return nullptr; }
    KSTATUS Advise(std::shared_ptr<IKorbelEvent> sink, long& cookie) override
    {
        m_sink = std::move(sink);
        cookie = 7;
        return ASSET_S_OK;
    }
    KSTATUS Unadvise(long cookie) override
    {
        m_unadvised = cookie;
        m_sink.reset();
        return ASSET_S_OK;
    }
    std::shared_ptr<IKorbelEvent> m_sink;
    long m_unadvised = 0;
};

// A driver object whose Advise (or Unadvise) stays inside the call until
// the test releases it.
class CHeldAdviseObject : public CAdviseOnlyObject
{
public:
    explicit CHeldAdviseObject(bool bHoldAdvise) : m_bHoldAdvise(bHoldAdvise) {}
    KSTATUS Advise(std::shared_ptr<IKorbelEvent> sink, long& cookie) override
    {
        if (m_bHoldAdvise)
            Hold();
        return CAdviseOnlyObject::Advise(std::move(sink), cookie);
    }
    KSTATUS Unadvise(long cookie) override
    {
        if (!m_bHoldAdvise)
            Hold();
        return CAdviseOnlyObject::Unadvise(cookie);
    }
    bool bWaitEntered()
    {
        return m_entered.get_future().wait_for(std::chrono::seconds(60)) ==
               std::future_status::ready;
    }
    void Release() { m_release.set_value(); }

private:
    void Hold()
    {
        m_entered.set_value();
        m_release.get_future().wait_for(std::chrono::seconds(60));
    }
    const bool m_bHoldAdvise;
    std::promise<void> m_entered;
    std::promise<void> m_release;
};

// The operations of the recorded calls, with their arguments.
std::vector<std::string> Calls(ISimulatorControl& control)
{
    std::vector<std::string> calls;
    for (const SimulatorCall& call : control.GetRecordedCalls())
        calls.push_back((call.sOperation + " " + call.sArguments).str());
    return calls;
}
} // namespace

class AutoDeviceTest : public DevicesFixture
{
};

TEST_F(AutoDeviceTest, ConnectsThroughTheServerAndInitialisesTheSimulator)
{
    AddReceiverAsset("Rx");
    // A use of the pooled driver held by the test, so that its calls are
    // recorded from the start.
    std::shared_ptr<IKorbelObject> held;
    ASSERT_EQ(m_setup.server->GetAssetByName("Rx", held), AS_S_OK);
    ISimulatorControl* control = QueryKorbelInterface<ISimulatorControl>(*held);
    control->SetRecording(true);

    {
        CTestAutoDevice device("Rx");
        CObject owner;
        const CReceiverRequestHold hold(device, &owner);
        ASSERT_TRUE(device.Connect(true));
        std::shared_ptr<CAssetEvent> sink = device.pGetAssetEventTarget();
        ASSERT_TRUE(sink && sink->bIsAdvised());
        const long cookie = device.lGetCookie();
        EXPECT_NE(cookie, 0);
        EXPECT_EQ(Calls(*control), std::vector<std::string>{
                                       CString::Formatted("Initialize cookie=%ld", cookie).str()});

        // Connected: a second connect asks the server for nothing.
        ASSERT_EQ(m_setup.server->AMRemoveAsset("Rx"), AS_S_OK);
        EXPECT_TRUE(device.Connect(true));
        EXPECT_TRUE(device.Ping());
        EXPECT_EQ(device.sGetHardwareSerialNumber(), "ZRS-000001");
        EXPECT_EQ(Calls(*control)[1], "SystemControl Rx");

        device.Release();
        EXPECT_FALSE(device.IsConnected());
        EXPECT_FALSE(device.pGetAssetEventTarget());
        EXPECT_FALSE(sink->bIsAdvised());
    }
    EXPECT_TRUE(Shown().empty());
    // The device gave back its use of the pooled driver: only the test's is left.
    held.reset();
    EXPECT_EQ(m_setup.server->ReleaseAssetByName("Rx"), AS_S_OK);
    EXPECT_EQ(m_setup.server->ReleaseAssetByName("Rx"), AS_E_FAIL);
}

TEST_F(AutoDeviceTest, ChangedSettingsMarkDirtyAndDisconnectSameOnesDoNothing)
{
    AddReceiverAsset("Rx");
    const GUID otherId = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    struct Case
    {
        const char* what;
        std::function<void(CAutoDevice&)> set;
        bool changes;
    };
    const Case cases[] = {
        {"same Bus ID", [](CAutoDevice& d) { d.SetBusId("GPIB0"); }, false},
        {"other Bus ID", [](CAutoDevice& d) { d.SetBusId("GPIB1"); }, true},
        {"same Address", [](CAutoDevice& d) { d.SetAddress("18"); }, false},
        {"other Address", [](CAutoDevice& d) { d.SetAddress("19"); }, true},
        {"same library", [](CAutoDevice& d) { d.SetLibrary("pnzrvisa32.dll"); }, false},
        {"other library", [](CAutoDevice& d) { d.SetLibrary("nivisa32.dll"); }, true},
        {"other driver file", [](CAutoDevice& d) { d.SetDriverFileName("X.so"); }, true},
        {"same Driver ID", [](CAutoDevice& d) { d.SetDriverID(GUID()); }, false},
        {"other Driver ID", [&](CAutoDevice& d) { d.SetDriverID(otherId); }, true},
        {"delay", [](CAutoDevice& d) { d.SetDelay(5); }, false},
    };
    CObject owner;
    for (const Case& c : cases)
    {
        CTestAutoDevice device("Rx");
        const CReceiverRequestHold hold(device, &owner);
        ASSERT_TRUE(device.Connect(true)) << c.what;
        device.SetDirty(false, true);
        c.set(device);
        EXPECT_EQ(device.IsDirty(false), c.changes) << c.what;
        EXPECT_EQ(device.IsConnected(), !c.changes) << c.what;
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(AutoDeviceTest, FailingStatusIsReportedWithTheDeviceNameAndThrown)
{
    CTestAutoDevice device("Rx 1");
    device.CheckErrors(ASSET_S_OK);
    device.CheckErrors(RCV_S_OK);
    EXPECT_TRUE(Shown().empty());

    int thrown = 0;
    try
    {
        device.CheckErrors(RCV_E_MEASUNCAL);
    }
    catch (int value)
    {
        thrown = value;
    }
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(Shown(),
              (Boxes{{4816, "Device communication failure: Rx 1 returned code: 0xa010040f"}}));
}

TEST_F(AutoDeviceTest, UnconnectableDeviceReportsWhy)
{
    AddReceiverAsset("Rx");
    struct Case
    {
        const char* name;
        const char* roleId;
        bool server;
        bool report;
        Boxes shown;
    };
    const Case cases[] = {
        {"Ghost",
         "IEMIReceiver",
         true,
         true,
         {{4813, "Could not connect to the following device: Ghost;Unable to get IUnknown "
                 "Interface!."}}},
        {"Rx",
         "ICounter",
         true,
         true,
         {{4813, "Could not connect to the following device: Rx; Unable to get Role Interface!."}}},
        {"Rx",
         "IEMIReceiver",
         false,
         true,
         {{4813, "Could not connect to the following device: Rx;Unable to get IUnknown "
                 "Interface!."}}},
        {"Ghost", "IEMIReceiver", true, false, {}},
    };
    for (const Case& c : cases)
    {
        const size_t before = Shown().size();
        if (!c.server)
            CAssetServerConnection::SetServerSource({});
        CTestAutoDevice device(c.name);
        device.m_roleId = c.roleId;
        CObject owner;
        const CReceiverRequestHold hold(device, &owner);
        EXPECT_FALSE(device.Connect(c.report)) << c.name;
        EXPECT_FALSE(device.IsConnected());
        const Boxes shown = Shown();
        EXPECT_EQ(Boxes(shown.begin() + before, shown.end()), c.shown) << c.name << " " << c.roleId;
        InstallServer();
    }
    // The refused role gave back the driver it was handed.
    EXPECT_EQ(m_setup.server->ReleaseAssetByName("Rx"), AS_E_FAIL);

    CTestAutoDevice ghost("Ghost");
    CObject owner;
    const CReceiverRequestHold hold(ghost, &owner);
    EXPECT_FALSE(ghost.Ping());
    EXPECT_EQ(ghost.sGetHardwareSerialNumber(), "");
    EXPECT_THROW(ghost.Cleanup(), CUserException);
}

TEST_F(AutoDeviceTest, ControlLockAcrossTwoThreads)
{
    CObject a, b;
    enum Thread
    {
        T1,
        T2
    };
    struct Step
    {
        Thread thread;
        CObject* object;
        bool acquire;
        CObject* controller;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"another thread neither takes nor gives back",
         {{T1, &a, true, &a}, {T2, &b, true, &a}, {T2, &b, false, &a}, {T2, &a, true, &a}}},
        // The lock lets its thread in again, the controller does not let
        // another object in: the first owner keeps the device through its
        // own operation, and its give-back frees it.
        {"another object on the owner thread neither takes nor gives back",
         {{T1, &a, true, &a},
          {T1, &b, true, &a},
          {T1, &b, false, &a},
          {T2, &b, true, &a},
          {T1, &a, false, nullptr},
          {T2, &b, true, &b}}},
        {"given back by its owner it is free for the other thread",
         {{T1, &a, true, &a}, {T1, &a, false, nullptr}, {T2, &b, true, &b}, {T1, &a, true, &b}}},
        {"taken twice, it is held until both takes are given back",
         {{T1, &a, true, &a},
          {T1, &a, true, &a},
          {T1, &a, false, &a},
          {T2, &b, true, &a},
          {T1, &a, false, nullptr},
          {T2, &b, true, &b}}},
        {"the owner object on another thread does not take it",
         {{T1, &a, true, &a}, {T2, &a, false, &a}, {T1, &b, true, &a}, {T1, &a, false, nullptr}}},
    };
    CHeadlessLoop other;
    for (const Case& c : cases)
    {
        CTestAutoDevice device("Rx");
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const Step& s = c.steps[i];
            auto call = [&] { return device.pSetControllingObject(s.object, s.acquire, 0); };
            CObject* controller = s.thread == T1 ? call() : other.Invoke(call);
            EXPECT_EQ(controller, s.controller) << c.what << ", step " << i + 1;
        }
    }
}

TEST_F(AutoDeviceTest, OnlyTheAwaitedCompletionEndsTheWait)
{
    CTestAutoDevice device("Rx");
    device.lSetCallbackID(RCV_CB_SWEEP);
    EXPECT_FALSE(device.HandleCompletionCallback(RCV_CB_SETUP));
    EXPECT_THROW(device.Wait(RCV_S_OK, 20), CUserException);
    EXPECT_EQ(Shown(), (Boxes{{4908, "Rx: Device communication timed out."}}));
    // The time-out stopped the waiting for that completion.
    EXPECT_FALSE(device.HandleCompletionCallback(RCV_CB_SWEEP));

    device.lSetCallbackID(RCV_CB_SWEEP);
    EXPECT_TRUE(device.HandleCompletionCallback(RCV_CB_SWEEP));
    device.Wait(RCV_S_OK, CAutoDevice::WAIT_FOREVER);

    // A failing status is reported and never waited for.
    int thrown = 0;
    try
    {
        device.RunAsync(RCV_CB_SWEEP, CAutoDevice::WAIT_FOREVER, [](long) { return RCV_E_FAIL; });
    }
    catch (int value)
    {
        thrown = value;
    }
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(device.lSetCallbackID(CAutoDevice::NO_CALLBACK), CAutoDevice::NO_CALLBACK);
}

TEST_F(AutoDeviceTest, ALateReleaseNeverEndsTheNextWait)
{
    struct Case
    {
        const char* what;
        std::function<void(CTestAutoDevice&)> before;
    };
    const Case cases[] = {
        {"completion after an abort of a waiting worker",
         [](CTestAutoDevice& device)
         {
             std::promise<void> called;
             std::thread worker(
                 [&]
                 {
                     device.RunAsync(RCV_CB_SWEEP, CAutoDevice::WAIT_FOREVER,
                                     [&](long)
                                     {
                                         called.set_value();
                                         return RCV_S_OK;
                                     });
                 });
             called.get_future().wait();
             device.SignalAbort();
             worker.join();
             EXPECT_FALSE(device.HandleCompletionCallback(RCV_CB_SWEEP));
         }},
        {"abort while nothing waits",
         [](CTestAutoDevice& device)
         {
             device.lSetCallbackID(RCV_CB_SWEEP);
             device.SignalAbort();
         }},
        {"completion after a time-out",
         [](CTestAutoDevice& device)
         {
             device.lSetCallbackID(RCV_CB_SWEEP);
             EXPECT_THROW(device.Wait(RCV_S_OK, 10), CUserException);
             EXPECT_FALSE(device.HandleCompletionCallback(RCV_CB_SWEEP));
         }},
    };
    for (const Case& c : cases)
    {
        CTestAutoDevice device("Rx");
        c.before(device);
        EXPECT_THROW(device.RunAsync(RCV_CB_SWEEP, 20, [](long) { return RCV_S_OK; }),
                     CUserException)
            << c.what;
    }
}

// A wait whose awaited completion was lost (another call on the device took
// the awaited id from it) still ends on an abort, so a stop always ends a
// run.
TEST_F(AutoDeviceTest, AnAbortEndsAWaitWhoseCompletionWasLost)
{
    CTestAutoDevice device("Rx");
    std::promise<void> called, returned;
    std::thread worker(
        [&]
        {
            device.RunAsync(RCV_CB_SETUP, CAutoDevice::WAIT_FOREVER,
                            [&](long)
                            {
                                device.lSetCallbackID(CAutoDevice::NO_CALLBACK);
                                called.set_value();
                                return RCV_S_OK;
                            });
            returned.set_value();
        });
    called.get_future().wait();
    device.SignalAbort();
    const bool ended =
        returned.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!ended)
    {
        // Lets the stuck worker go, so that the test ends.
        device.lSetCallbackID(RCV_CB_SETUP);
        device.HandleCompletionCallback(RCV_CB_SETUP);
    }
    worker.join();
    EXPECT_TRUE(ended);
}

TEST_F(AutoDeviceTest, SinkActsOnlyOnItsOwnCookieForItsDevice)
{
    CTestAutoDevice device("Rx"), other("Other");
    CAdviseOnlyObject driver;
    auto sink = std::make_shared<CAssetEvent>();
    ASSERT_TRUE(sink->Advise(&device, driver));
    EXPECT_EQ(sink->lGetCookie(), 7);

    device.lSetCallbackID(RCV_CB_SWEEP);
    sink->AEvent(RCV_CB_SWEEP, "", "", 8);
    EXPECT_EQ(device.lSetCallbackID(RCV_CB_SWEEP), RCV_CB_SWEEP);
    // Another device's detach leaves the sink its own.
    sink->Detach(&other);
    sink->AEvent(RCV_CB_SWEEP, "", "", 7);
    EXPECT_EQ(device.lSetCallbackID(CAutoDevice::NO_CALLBACK), CAutoDevice::NO_CALLBACK);

    // Detached by its device, it reaches the device no more and is still
    // taken off the driver.
    sink->Detach(&device);
    device.lSetCallbackID(RCV_CB_SWEEP);
    sink->AEvent(RCV_CB_SWEEP, "", "", 7);
    EXPECT_EQ(device.lSetCallbackID(CAutoDevice::NO_CALLBACK), RCV_CB_SWEEP);
    EXPECT_TRUE(sink->bIsAdvised());
    EXPECT_EQ(sink->Unadvise(driver), ASSET_S_OK);
    EXPECT_EQ(driver.m_unadvised, 7);
    EXPECT_FALSE(sink->bIsAdvised());
    EXPECT_EQ(sink->Unadvise(driver), ASSET_E_FAIL);
}

TEST_F(AutoDeviceTest, ADeviceGoesAwayWhileTheDriverIsInsideAdviseOrUnadvise)
{
    for (const bool bAdvise : {true, false})
    {
        const char* what = bAdvise ? "Advise" : "Unadvise";
        auto device = std::make_unique<CTestAutoDevice>("Rx");
        auto link = std::make_shared<CAssetEventThread::DeviceLink>(device.get());
        auto driver = std::make_shared<CHeldAdviseObject>(bAdvise);
        // The sink of a connection of the device.
        auto sink = std::make_shared<CAssetEvent>();
        if (bAdvise)
            sink->Attach(device.get());
        else
            ASSERT_TRUE(sink->Advise(device.get(), *driver));
        CAssetEventThread thread;
        ASSERT_TRUE(thread.bPost(bAdvise ? WM_ACP_CONNECT : WM_ACP_DISCONNECT, link, driver, sink));
        ASSERT_TRUE(driver->bWaitEntered()) << what;

        // The device's destructor clears its link: that must not wait for
        // the driver's call to end. The driver is held until the clearing
        // is over, so a clearing that waited for it would not end at all.
        auto cleared = std::async(std::launch::async, [&] { link->Clear(); });
        const bool bPrompt =
            cleared.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        driver->Release();
        cleared.wait();
        EXPECT_TRUE(bPrompt) << what << ": clearing the link waited for the driver";
        // As the device's close of the connection does.
        sink->Detach(device.get());
        device.reset();
        EXPECT_TRUE(thread.bQuit(CAssetEventThread::QUIT_TIMEOUT)) << what;
    }
}

// A connect made while a run's stop is being made, over and over from
// another thread: it either connects or ends without a word (the stop ended
// its wait for the asset-event thread), never with a failure box, and the
// stop's refusal of later waits goes with the device's release.
TEST_F(AutoDeviceTest, AConnectMadeWhileAStopIsMadeConnectsOrEndsSilently)
{
    AddReceiverAsset("Rx");
    CTestAutoDevice device("Rx");
    CObject owner;
    const CReceiverRequestHold hold(device, &owner);
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        SCOPED_TRACE(attempt);
        std::atomic<bool> connecting{true};
        std::thread stopping(
            [&]
            {
                while (connecting.load())
                    device.AbortOperation();
            });
        const bool connected = device.Connect(true);
        connecting = false;
        stopping.join();
        // (An abandoned connect's request may still be at work on the
        // asset-event thread: the sink is looked at only after an answer.)
        if (connected)
        {
            const std::shared_ptr<CAssetEvent> sink = device.pGetAssetEventTarget();
            EXPECT_TRUE(sink && sink->bIsAdvised());
        }
        device.Release();
        EXPECT_FALSE(device.IsConnected());
        EXPECT_FALSE(device.bIsAborting());
        EXPECT_EQ(Shown(), Boxes{});
        if (HasFailure())
            return;
    }
    // The device connects as before once the stop is over.
    EXPECT_TRUE(device.Connect(true));
    EXPECT_TRUE(device.Ping());
    device.Release();
    EXPECT_EQ(Shown(), Boxes{});
}

// A run's stop while the device's connect waits for a server that does not
// answer: the connect ends at once and without a word (a time-out would
// take five seconds and report 4927), while the server still holds the
// request. When the server answers at last, the abandoned connect's sink is
// taken off the driver again, and its late answer does not end the wait of
// the connect made next, which connects whole (its sink advised and the
// instrument initialised).
TEST_F(AutoDeviceTest, AStopEndsAConnectThatTheServerDoesNotAnswer)
{
    AddReceiverAsset("Rx");
    CUnansweringServer server(*m_setup.server);
    CAssetServerConnection::SetServerSource(
        [&server](const CString&)
        { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), &server); });
    std::shared_ptr<IKorbelObject> held;
    ASSERT_EQ(m_setup.server->GetAssetByName("Rx", held), AS_S_OK);
    ISimulatorControl* control = QueryKorbelInterface<ISimulatorControl>(*held);
    control->SetRecording(true);
    {
        CTestAutoDevice device("Rx");
        std::promise<bool> first;
        std::thread connecting(
            [&]
            {
                CObject owner;
                const CReceiverRequestHold hold(device, &owner);
                first.set_value(device.Connect(true));
            });
        ASSERT_TRUE(server.m_entered.Wait(std::chrono::seconds(60)));
        device.AbortOperation();
        std::future<bool> stopped = first.get_future();
        const bool ended = stopped.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        // Still unanswered: the stop, not the server, ended the connect.
        EXPECT_EQ(server.m_nAdvised.load(), 0);
        if (ended)
        {
            EXPECT_FALSE(stopped.get());
        }
        connecting.join();
        EXPECT_FALSE(device.IsConnected());
        EXPECT_EQ(Shown(), Boxes{});

        // The next connect asks (its request is the third: connect, the
        // abandoned connect's detach, connect) while the abandoned one is
        // still unanswered; then the server answers.
        device.Release();
        CObject owner;
        std::optional<CReceiverRequestHold> hold(std::in_place, device, &owner);
        std::thread answering(
            [&]
            {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (device.nGetHandshakeRequests() < 3 && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                server.Answer();
            });
        EXPECT_TRUE(device.Connect(true));
        answering.join();
        const std::shared_ptr<CAssetEvent> sink = device.pGetAssetEventTarget();
        EXPECT_TRUE(sink && sink->bIsAdvised());
        // One sink on the driver: the abandoned one was taken off.
        EXPECT_EQ(server.m_nAdvised.load(), 1);
        const std::vector<std::string> calls = Calls(*control);
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& call)
                                { return call.rfind("Initialize", 0) == 0; }),
                  1);
        EXPECT_EQ(Shown(), Boxes{});
        // Another thread's release leaves the hold its connection.
        std::thread([&] { device.Release(); }).join();
        EXPECT_TRUE(device.IsConnected());
        EXPECT_TRUE(device.bConnectedHere());
        device.Release();
        EXPECT_FALSE(device.IsConnected());
        EXPECT_EQ(server.m_nAdvised.load(), 0);
        hold.reset();
    }
    InstallServer();
    held.reset();
    m_setup.server->ReleaseAssetByName("Rx");
}

TEST_F(AutoDeviceTest, DevicesShareOneAssetEventThreadUntilTheLastGoes)
{
    AddReceiverAsset("Rx1");
    AddReceiverAsset("Rx2");
    ASSERT_EQ(CAutoDevice::nGetInstances(), 0);
    auto first = std::make_unique<CTestAutoDevice>("Rx1");
    auto second = std::make_unique<CTestAutoDevice>("Rx2");
    EXPECT_EQ(CAutoDevice::GetAssetEventThreadId(), std::thread::id());

    // The holds put the connections back: the devices keep them.
    std::thread::id thread;
    {
        CObject owner;
        const CReceiverRequestHold firstHold(*first, &owner);
        const CReceiverRequestHold secondHold(*second, &owner);
        ASSERT_TRUE(first->Connect(true));
        thread = CAutoDevice::GetAssetEventThreadId();
        EXPECT_NE(thread, std::thread::id());
        EXPECT_NE(thread, std::this_thread::get_id());
        ASSERT_TRUE(second->Connect(true));
        EXPECT_EQ(CAutoDevice::GetAssetEventThreadId(), thread);
    }

    first.reset();
    EXPECT_EQ(CAutoDevice::GetAssetEventThreadId(), thread);
    EXPECT_TRUE(second->IsConnected());
    second.reset();
    EXPECT_EQ(CAutoDevice::nGetInstances(), 0);
    EXPECT_EQ(CAutoDevice::GetAssetEventThreadId(), std::thread::id());

    CTestAutoDevice again("Rx1");
    CObject owner;
    const CReceiverRequestHold hold(again, &owner);
    ASSERT_TRUE(again.Connect(true));
    EXPECT_NE(CAutoDevice::GetAssetEventThreadId(), std::thread::id());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(AutoDeviceTest, SaveAndRestoreWriteTheAsset)
{
    const GUID driverId = simulator_driver::CLSID;
    CTestAutoDevice device("Bench Rx");
    device.SetBusId("GPIB1");
    device.SetAddress("7");
    device.SetModel("Model 9");
    device.SetSerialNumber("SN 42");
    device.SetNotes("on the bench");
    device.SetDriverID(driverId);
    device.SetDriverFileName(simulator_driver::FILE_NAME);

    TempDatabase file;
    file.SaveNew(device, true, true);
    Asset asset;
    ASSERT_EQ(m_setup.server->ACMGetInfo("Bench Rx", asset), AS_S_OK);
    EXPECT_EQ(asset.role, ZELMA_AR_SWANALYZER);
    EXPECT_EQ(asset.Interface, "GPIB1");
    EXPECT_EQ(asset.Address, "7");
    EXPECT_EQ(asset.ModelNumber, "Model 9");
    EXPECT_EQ(asset.SerialNumber, "SN 42");
    EXPECT_EQ(asset.Comment, "on the bench");
    EXPECT_EQ(asset.DriverID, driverId);
    EXPECT_EQ(asset.DriverFileName, simulator_driver::FILE_NAME);
    EXPECT_EQ(asset.Library, "pnzrvisa32.dll");

    ASSERT_EQ(m_setup.server->AMRemoveAsset("Bench Rx"), AS_S_OK);
    CTestAutoDevice restored(false);
    file.Restore(restored);
    EXPECT_TRUE(restored == device);
    ASSERT_EQ(m_setup.server->ACMGetInfo("Bench Rx", asset), AS_S_OK);
    EXPECT_EQ(asset.Address, "7");

    // Restoring a device already in memory reads nothing, so writes nothing.
    ASSERT_EQ(m_setup.server->AMRemoveAsset("Bench Rx"), AS_S_OK);
    file.Restore(restored, COID(), true);
    EXPECT_NE(m_setup.server->ACMGetInfo("Bench Rx", asset), AS_S_OK);
}
