// A receiver device whose asset server program is killed (SIGKILL) while
// the device waits for its sweep's completion: the wait ends at once with
// the device-communication message naming the server's end, later calls of
// the hold that held the receiver fail at once too, and once that hold has
// put the connection back, the device's next use reaches a new server
// through activation, without the device being let go. A connection a
// dialog's calls left (each a request's hold) reaches a new server at its
// next call of every kind, and tells the server's end once when the bus can
// start no new one; a call fails for the server's end only once its driver
// object has been told of it.

#include "devices/AssetServerConnection.h"
#include "devices/EMIReceiver.h"
#include "devices/ReceiverRequestHold.h"
#include "korbelhost/ServerEnd.h"
#include "korbelhost_bus/ProxyObjects.h"
#include "lexicon/Lexicon.h"
#include "platform/Event.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/KorbelHostBusFixture.h"
#include "testsupport/RecordingUserMessages.h"
#include "testsupport/UnstartableServices.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>

using namespace std::chrono_literals;

namespace
{
// The simulated receiver the bus fixture's asset list names "Rx".
void NameServerGoneRx(CEMIReceiver& receiver)
{
    receiver.SetName("Rx");
    receiver.SetDriverID(simulator_driver::CLSID);
    receiver.SetDriverFileName(simulator_driver::FILE_NAME);
}

// One call of a dialog that reads the receiver and stays open: a request's
// hold for the call, which leaves the connection to the device.
template <class Call> auto DialogCall(CEMIReceiver& receiver, Call call)
{
    CObject dialog;
    const CReceiverRequestHold hold(receiver, &dialog);
    return call();
}
} // namespace

TEST_F(KorbelHostBusTest, AReceiverWaitingForItsSweepFailsAtOnceWhenTheServerIsKilled)
{
    ASSERT_TRUE(LexSetLanguage("ENU"));
    std::shared_ptr<CKorbelServerProxy> server = ServerWithReceiver();
    ASSERT_NE(server, nullptr);
    CAssetServerConnection::SetServerSource([server](const CString&) { return server; });
    CRecordingUserMessages messages;
    {
        CEMIReceiver receiver;
        NameServerGoneRx(receiver);
        // A sweep of 30 simulated seconds, which the shipped settings run in
        // real time.
        __MIDL_IEMIReceiver_0004 state;
        DialogCall(receiver,
                   [&]
                   {
                       receiver.GetState(&state);
                       state.bAutoSweepTime = 0;
                       state.fSweepTime = 30;
                       receiver.SetState(&state, 0);
                   });
        ASSERT_TRUE(messages.GetTexts().empty());

        const std::uint32_t first = ServerPid();
        ASSERT_NE(first, 0u);
        // The sweep is an operation that holds the receiver, as a run's is.
        CObject operation;
        std::optional<CReceiverRequestHold> hold(std::in_place, receiver, &operation);
        ASSERT_TRUE(hold->bHeld());
        std::chrono::steady_clock::time_point killed;
        std::thread killer(
            [&]
            {
                std::this_thread::sleep_for(500ms);
                killed = std::chrono::steady_clock::now();
                ::kill(static_cast<pid_t>(first), SIGKILL);
            });
        int thrown = 0;
        try
        {
            receiver.Sweep();
        }
        catch (int code)
        {
            thrown = code;
        }
        const auto ended = std::chrono::steady_clock::now();
        killer.join();
        EXPECT_EQ(thrown, 1);
        // Far less than the 30 s sweep or a call's time-out on the bus (25 s),
        // with room for a loaded machine.
        EXPECT_LE(ended - killed, 10s);
        const CString endedText =
            "Device communication failure: Rx: the asset server has ended. The "
            "next use of the device starts it again.";
        EXPECT_EQ(messages.GetTexts(), std::vector<CString>{endedText});

        // The operation's lost connection answers at once and is not waited
        // on, nor replaced under it.
        const auto before = std::chrono::steady_clock::now();
        EXPECT_THROW(receiver.Sweep(), int);
        EXPECT_LE(std::chrono::steady_clock::now() - before, 10s);
        EXPECT_EQ(messages.GetTexts(), (std::vector<CString>{endedText, endedText}));
        EXPECT_EQ(ServerPid(), 0u) << "nothing reached for a new server";

        // Once the operation has let go, the next use reaches a new server.
        hold.reset();
        EXPECT_TRUE(receiver.IsConnected());
        EXPECT_TRUE(DialogCall(receiver, [&] { return receiver.Ping(); }));
        const std::uint32_t second = ServerPid();
        EXPECT_NE(second, 0u);
        EXPECT_NE(second, first);
    }
    CAssetServerConnection::SetServerSource({});
}

// A receiver connected outside an operation (a dialog that read it and
// stays open) whose server is killed: the next call of each kind reaches a
// newly started server and answers as the receiver does, without a message
// and without the device being let go; when the new server cannot hand the
// receiver out, the next call says the server ended.
TEST_F(KorbelHostBusTest, AConnectedReceiverReachesANewServerAtItsNextCallAfterAKill)
{
    ASSERT_TRUE(LexSetLanguage("ENU"));
    std::shared_ptr<CKorbelServerProxy> server = ServerWithReceiver();
    ASSERT_NE(server, nullptr);
    CAssetServerConnection::SetServerSource([server](const CString&) { return server; });
    CRecordingUserMessages messages;
    {
        CEMIReceiver receiver;
        NameServerGoneRx(receiver);
        __MIDL_IEMIReceiver_0004 state;
        DialogCall(receiver,
                   [&]
                   {
                       receiver.GetState(&state);
                       state.dStartFreq = 30e6;
                       state.dStopFreq = 40e6;
                       receiver.SetState(&state, 0);
                   });
        // What each call answers; the same before and after a kill.
        struct Case
        {
            const char* kind;
            std::function<KSTATUS()> call;
        };
        __MIDL_IEMIReceiver_0005 parameter{};
        const Case cases[] = {
            {"reported",
             [&]
             {
                 return DialogCall(receiver,
                                   [&]
                                   {
                                       receiver.GetState(&state);
                                       return state.dStopFreq == 40e6 ? RCV_S_OK : RCV_E_BADPARAM;
                                   });
             }},
            {"yes/no",
             [&]
             {
                 return DialogCall(
                     receiver,
                     [&] { return receiver.bVerifyHardwareModel() ? RCV_S_OK : RCV_E_BADPARAM; });
             }},
            {"status",
             [&] {
                 return DialogCall(receiver,
                                   [&] { return receiver.ValidateState(&state, &parameter); });
             }},
            {"asynchronous",
             [&] {
                 return DialogCall(receiver,
                                   [&] { return receiver.Sweep() ? RCV_S_OK : RCV_E_BADPARAM; });
             }},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.kind);
            const KSTATUS answer = c.call();
            ASSERT_NE(answer, AS_E_NOSERVER);
            if (std::string_view(c.kind) != "status")
            {
                ASSERT_EQ(answer, RCV_S_OK);
            }
            const std::uint32_t before = ServerPid();
            ASSERT_NE(before, 0u);
            ASSERT_TRUE(receiver.IsConnected());
            ASSERT_EQ(::kill(static_cast<pid_t>(before), SIGKILL), 0);
            // The bus has seen the server go; the device may not have yet.
            ASSERT_TRUE(bEventually([&] { return ServerPid() != before; }, 10s));
            // The new server's receiver takes the state first, as a dialog's
            // next validation sets its own.
            if (std::string_view(c.kind) == "reported")
                DialogCall(receiver, [&] { receiver.SetState(&state, 0); });
            EXPECT_EQ(c.call(), answer);
            EXPECT_TRUE(messages.GetTexts().empty()) << messages.GetTexts().front();
            const std::uint32_t after = ServerPid();
            EXPECT_NE(after, 0u);
            EXPECT_NE(after, before);
            EXPECT_TRUE(receiver.IsConnected());
        }

        // A new server that cannot hand the receiver out (it keeps the asset
        // list of another folder, without the receiver's asset): the next
        // call fails once, told by the server's end.
        const TempFolder elsewhere;
        ASSERT_TRUE(
            m_daemon.bSetActivationEnvironment({{"XDG_CONFIG_HOME", elsewhere.Path().string()}}));
        const std::uint32_t last = ServerPid();
        ASSERT_EQ(::kill(static_cast<pid_t>(last), SIGKILL), 0);
        ASSERT_TRUE(bEventually([&] { return ServerPid() != last; }, 10s));
        EXPECT_THROW(DialogCall(receiver, [&] { receiver.GetState(&state); }), CUserException);
        EXPECT_EQ(messages.GetTexts(),
                  std::vector<CString>{"Device communication failure: Rx: the asset server has "
                                       "ended. The next use of the device starts it again."});
        EXPECT_FALSE(receiver.IsConnected());
    }
    CAssetServerConnection::SetServerSource({});
}

// A receiver connected outside an operation whose server is killed while
// the bus can start no new one (the server program fails to start): the
// next call of each kind tells the server's end once and nothing more,
// whether or not the device had noticed the end before the call; once the
// bus can start the server again, the call after reaches a new one.
TEST_F(KorbelHostBusTest, AReceiverWhoseServerCannotBeStartedAgainTellsItsEndOnce)
{
    ASSERT_TRUE(LexSetLanguage("ENU"));
    std::shared_ptr<CKorbelServerProxy> server = ServerWithReceiver();
    ASSERT_NE(server, nullptr);
    CAssetServerConnection::SetServerSource([server](const CString&) { return server; });
    CRecordingUserMessages messages;
    {
        CEMIReceiver receiver;
        NameServerGoneRx(receiver);
        __MIDL_IEMIReceiver_0004 state;
        DialogCall(receiver, [&] { receiver.GetState(&state); });
        __MIDL_IEMIReceiver_0005 parameter{};
        // Each kind of call, and whether it failed (a throw or a false).
        struct Case
        {
            const char* kind;
            std::function<bool()> bFails;
        };
        const auto fails = [&receiver](auto call)
        {
            try
            {
                return !DialogCall(receiver, call);
            }
            catch (const CUserException&)
            {
                return true;
            }
            catch (int)
            {
                return true;
            }
        };
        const Case cases[] = {
            {"reported",
             [&]
             {
                 return fails(
                     [&]
                     {
                         receiver.GetState(&state);
                         return true;
                     });
             }},
            {"yes/no", [&] { return fails([&] { return receiver.bVerifyHardwareModel(); }); }},
            {"status",
             [&] {
                 return fails(
                     [&] { return receiver.ValidateState(&state, &parameter) != AS_E_NOSERVER; });
             }},
            {"asynchronous", [&] { return fails([&] { return receiver.Sweep(); }); }},
        };
        const std::vector<CString> endedOnce{"Device communication failure: Rx: the asset server "
                                             "has ended. The next use of the device starts it "
                                             "again."};
        for (const bool bNoticed : {false, true})
            for (const Case& c : cases)
            {
                SCOPED_TRACE(std::string(c.kind) + (bNoticed ? ", noticed" : ", not yet noticed"));
                ASSERT_FALSE(c.bFails()) << "the call fails with the server there";
                const std::uint32_t before = ServerPid();
                ASSERT_NE(before, 0u);
                ASSERT_TRUE(receiver.IsConnected());
                const std::size_t told = messages.GetTexts().size();
                {
                    UnstartableServices unstartable(m_daemon);
                    ASSERT_TRUE(unstartable.bSet());
                    ASSERT_EQ(::kill(static_cast<pid_t>(before), SIGKILL), 0);
                    if (bNoticed)
                    {
                        ASSERT_TRUE(bEventually([&] { return receiver.bServerLost(); }, 10s));
                    }
                    EXPECT_TRUE(c.bFails());
                    const std::vector<CString> texts = messages.GetTexts();
                    EXPECT_EQ(std::vector<CString>(texts.begin() + told, texts.end()), endedOnce);
                    EXPECT_EQ(ServerPid(), 0u) << "no new server";
                }
                // The bus starts the server again: the next call reaches it
                // without a word.
                EXPECT_FALSE(c.bFails());
                EXPECT_EQ(messages.GetTexts().size(), told + 1);
                EXPECT_NE(ServerPid(), 0u);
            }
    }
    CAssetServerConnection::SetServerSource({});
}

namespace
{
// A driver object's sink that notes the server's end, and, when asked to,
// holds the link's hand-over of that notice until released.
class ServerEndSink : public IKorbelEvent
{
public:
    explicit ServerEndSink(bool bHolds) : m_bHolds(bHolds) {}
    KSTATUS AEvent(long, const CString&, const CString&, long) noexcept override
    {
        return ASSET_S_OK;
    }
    void ServerLost(KSTATUS) noexcept override
    {
        m_bTold = true;
        m_entered.Set();
        if (m_bHolds)
            m_release.Wait();
    }

    std::atomic<bool> m_bTold{false};
    CEvent m_entered{true};
    CEvent m_release{true};

private:
    const bool m_bHolds;
};
} // namespace

// The server's end handed over to a link's driver objects one after
// another: a call of a later object made meanwhile on another thread fails
// only once that object has been told, so that its device knows the
// failure for the server's end (and reaches a new server) at once.
TEST_F(KorbelHostBusTest, ACallThatFindsTheServerGoneFailsOnlyOnceItsObjectWasTold)
{
    std::shared_ptr<CKorbelServerProxy> server = ServerWithReceiver();
    ASSERT_NE(server, nullptr);
    // A second instrument, so a second driver object on the same link.
    Asset other = AssetServerSetup::SimulatorAsset("Rx 2");
    other.Address = "19";
    ASSERT_EQ(server->AMAddNewAsset(other), AS_S_OK);
    std::shared_ptr<IKorbelObject> first;
    std::shared_ptr<IKorbelObject> second;
    ASSERT_EQ(server->GetAssetByName("Rx", first), AS_S_OK);
    ASSERT_EQ(server->GetAssetByName("Rx 2", second), AS_S_OK);
    // The link tells its objects in the order of their paths.
    ASSERT_LT(PathOf(first), PathOf(second));
    auto held = std::make_shared<ServerEndSink>(true);
    auto told = std::make_shared<ServerEndSink>(false);
    long cookie = 0;
    ASSERT_EQ(first->Advise(held, cookie), ASSET_S_OK);
    ASSERT_EQ(second->Advise(told, cookie), ASSET_S_OK);

    const std::uint32_t pid = ServerPid();
    ASSERT_NE(pid, 0u);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    // The first object is being told, the second not yet.
    ASSERT_TRUE(held->m_entered.Wait(60s));
    ASSERT_FALSE(told->m_bTold);
    CEvent calling(true);
    std::thread releaser(
        [&]
        {
            calling.Wait();
            held->m_release.Set();
        });
    calling.Set();
    const KSTATUS status = Korbel(second)->Ping(cookie);
    const bool bToldAtFailure = told->m_bTold;
    releaser.join();
    EXPECT_EQ(status, AS_E_NOSERVER);
    EXPECT_TRUE(bToldAtFailure) << "the call failed before its object heard of the server's end";
}

// A watch of a driver object's server end (IServerEnd), which a run holding
// the receiver between its measurements keeps: told once when the server
// is killed; one taken back is not told, and one taken after the end is
// told at once.
TEST_F(KorbelHostBusTest, AWatchOfTheServerEndIsToldOnceAndAtOnceAfterTheEnd)
{
    std::shared_ptr<CKorbelServerProxy> server = ServerWithReceiver();
    ASSERT_NE(server, nullptr);
    std::shared_ptr<IKorbelObject> object;
    ASSERT_EQ(server->GetAssetByName("Rx", object), AS_S_OK);
    auto* end = QueryKorbelInterface<IServerEnd>(*object);
    ASSERT_NE(end, nullptr);
    std::atomic<int> told{0};
    std::atomic<int> takenBack{0};
    CEvent ended(true);
    end->lWatchEnd(
        [&]
        {
            ++told;
            ended.Set();
        });
    end->UnwatchEnd(end->lWatchEnd([&] { ++takenBack; }));

    const std::uint32_t pid = ServerPid();
    ASSERT_NE(pid, 0u);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(ended.Wait(60s));
    int after = 0;
    end->lWatchEnd([&] { ++after; });
    EXPECT_EQ(after, 1);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(takenBack, 0);
}
