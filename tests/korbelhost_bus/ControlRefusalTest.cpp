// The control of a driver object shared by two clients on a private bus:
// while one client has it, every call of the other that changes the
// receiver or starts or ends an operation is refused with AS_E_INUSE and
// changes nothing, what reads the receiver's identity is answered; the
// control goes back when its client gives it back, lets go of its last use
// or leaves the bus, and the other's calls then go through. The control and
// the count are the instrument's, whatever asset name reaches it.

#include "korbelhost/KorbelControl.h"
#include "korbelhost/StateCount.h"
#include "korbelhost/bus/KorbelObjectProxy.h"
#include "korbelhost_bus/EMIReceiver1Proxy.h"
#include "korbelhost_bus/Korbel1Proxy.h"
#include "korbelhost_bus/KorbelHost1Proxy.h"
#include "korbelhost_bus/ProxyObjects.h"
#include "testsupport/KorbelHostBusFixture.h"

#include <chrono>
#include <functional>
#include <sstream>
#include <utility>

using namespace std::chrono_literals;

namespace control_refusal
{
constexpr const char* KORBEL_INTERFACE = com::vosbeck::Korbel1_proxy::INTERFACE_NAME;
constexpr const char* RECEIVER_INTERFACE = com::vosbeck::EMIReceiver1_proxy::INTERFACE_NAME;

using korbelhost_bus::BusCapabilities;
using korbelhost_bus::BusSignal;
using korbelhost_bus::BusState;

// One method of the driver object with arguments it accepts, and whether
// another client's control refuses it.
struct Method
{
    const char* interface;
    const char* method;
    std::function<void(sdbus::MethodCall&, const BusState&)> arguments;
    bool refused;
};

template <class... Args> auto With(Args... args)
{
    return [args...](sdbus::MethodCall& call, const BusState&) { (void)(call << ... << args); };
}
auto WithState(std::int32_t number)
{
    return [number](sdbus::MethodCall& call, const BusState& state) { call << state << number; };
}

std::vector<Method> Methods()
{
    const BusSignal signal{48e6, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const BusCapabilities capabilities{};
    const std::int64_t cookie = 0;
    return {
        // Identity and rules: answered.
        {KORBEL_INTERFACE, "GetProperty1", With(std::int16_t(0)), false},
        {KORBEL_INTERFACE, "GetProperty2", With(std::int16_t(0)), false},
        {KORBEL_INTERFACE, "GetString1", With(std::string()), false},
        {KORBEL_INTERFACE, "GetString2", With(std::string()), false},
        {KORBEL_INTERFACE, "GetSerialNumber", With(std::string()), false},
        {KORBEL_INTERFACE, "GetController", With(), false},
        {KORBEL_INTERFACE, "GetStateCount", With(), false},
        {RECEIVER_INTERFACE, "GetCapabilities", With(capabilities), false},
        {RECEIVER_INTERFACE, "VerifyHardwareModel", With(), false},
        {RECEIVER_INTERFACE, "GetAvailAmpCorrectionPoints", With(std::int32_t(0)), false},
        {RECEIVER_INTERFACE, "GetFreqUncertainty", With(30e6, 40e6, 1e5, 0.0), false},
        {RECEIVER_INTERFACE, "GetSpanUncertainty", With(1e6, 30e6, 0.0), false},
        {RECEIVER_INTERFACE, "ValidateState", WithState(0), false},
        {RECEIVER_INTERFACE, "IncrementParameter", WithState(1), false},
        {RECEIVER_INTERFACE, "DecrementParameter", WithState(1), false},
        {RECEIVER_INTERFACE, "GetFrequencyRange", With(std::string(), 0.0, 0.0), false},
        {RECEIVER_INTERFACE, "ReceiverInputFromFreq", With(30e6, 40e6, std::string()), false},
        // Changes and operations: refused.
        {KORBEL_INTERFACE, "SystemControl", With(std::string("Rx")), true},
        {KORBEL_INTERFACE, "SetProperty1", With(std::int64_t(0)), true},
        {KORBEL_INTERFACE, "Initialize", With(cookie), true},
        {KORBEL_INTERFACE, "Cleanup", With(cookie), true},
        {KORBEL_INTERFACE, "Ping", With(cookie), true},
        {KORBEL_INTERFACE, "Abort", With(), true},
        {KORBEL_INTERFACE, "TakeControl", With(std::string("other")), true},
        {RECEIVER_INTERFACE, "LogEventMsg", With(std::int32_t(0)), true},
        {RECEIVER_INTERFACE, "SetCorrection", With(std::int32_t(1)), true},
        {RECEIVER_INTERFACE, "SetMarker", With(std::int32_t(1)), true},
        {RECEIVER_INTERFACE, "Setup", With(cookie), true},
        {RECEIVER_INTERFACE, "Preset", With(cookie), true},
        {RECEIVER_INTERFACE, "SendAmpCorrection",
         With(std::vector<sdbus::Struct<double, double>>{{30e6, 1.0}}, std::int32_t(0),
              std::int32_t(0), std::int32_t(0)),
         true},
        {RECEIVER_INTERFACE, "ClearAmpCorrection", With(), true},
        {RECEIVER_INTERFACE, "SendLimitLine",
         With(std::vector<sdbus::Struct<double, double, double, double>>{{30e6, -40, 40e6, -40}},
              std::int32_t(0), std::int32_t(0), std::int32_t(0), std::int32_t(0)),
         true},
        {RECEIVER_INTERFACE, "SetUsePreamp", With(std::int32_t(1)), true},
        {RECEIVER_INTERFACE, "SetMaxHold", With(std::int32_t(1)), true},
        {RECEIVER_INTERFACE, "RestoreState", With(), true},
        {RECEIVER_INTERFACE, "SaveState", With(), true},
        {RECEIVER_INTERFACE, "SetState", WithState(0), true},
        {RECEIVER_INTERFACE, "GetState",
         [](sdbus::MethodCall& call, const BusState& s) { call << s; }, true},
        {RECEIVER_INTERFACE, "SetDemod", With(std::int32_t(0), 0.5), true},
        {RECEIVER_INTERFACE, "SetContinuousSweep", With(std::int32_t(1)), true},
        {RECEIVER_INTERFACE, "Tune", With(30e6, 40e6), true},
        {RECEIVER_INTERFACE, "Sweep", With(cookie), true},
        {RECEIVER_INTERFACE, "GetTrace", With(std::uint32_t(10)), true},
        {RECEIVER_INTERFACE, "PositionMarker", With(35e6), true},
        {RECEIVER_INTERFACE, "GetSignalAtMarker", With(signal), true},
        {RECEIVER_INTERFACE, "MeasureSignal",
         [signal](sdbus::MethodCall& call, const BusState& s)
         {
             call << signal << std::vector<BusState>{s} << std::vector<BusState>{}
                  << std::vector<BusState>{};
         },
         true},
    };
}

// A second client: a connection of its own that holds a use of the driver
// object of an asset name and calls it directly.
class UsingClient
{
public:
    UsingClient(const std::string& server, const std::string& name = "Rx")
        : m_connection(sdbus::createSessionBusConnection()),
          m_serverObject(sdbus::createProxy(*m_connection, server, korbelhost_bus::OBJECT_PATH))
    {
        sdbus::MethodCall call =
            m_serverObject->createMethodCall(SERVER_INTERFACE, "GetAssetByName");
        call << name;
        std::uint32_t status = 0;
        sdbus::ObjectPath path;
        m_serverObject->callMethod(call) >> status >> path;
        EXPECT_EQ(status, AS_S_OK);
        m_driver = sdbus::createProxy(*m_connection, server, path);
    }

    const std::string& Path() const { return m_driver->getObjectPath(); }

    std::uint32_t Call(const Method& method, const BusState& state)
    {
        sdbus::MethodCall call = m_driver->createMethodCall(method.interface, method.method);
        method.arguments(call, state);
        std::uint32_t status = 0;
        m_driver->callMethod(call) >> status;
        return status;
    }

    // A method of the server object that takes an asset name.
    std::uint32_t CallServer(const char* method, const std::string& name)
    {
        sdbus::MethodCall call = m_serverObject->createMethodCall(SERVER_INTERFACE, method);
        call << name;
        std::uint32_t status = 0;
        m_serverObject->callMethod(call) >> status;
        return status;
    }

private:
    static constexpr const char* SERVER_INTERFACE = com::vosbeck::KorbelHost1_proxy::INTERFACE_NAME;

    std::unique_ptr<sdbus::IConnection> m_connection;
    std::unique_ptr<sdbus::IProxy> m_serverObject;
    std::unique_ptr<sdbus::IProxy> m_driver;
};

// Every method of the table called by a client while another has the
// control: refused or answered as the table says.
void ExpectRefusedOrAnswered(UsingClient& other, const BusState& state)
{
    for (const Method& method : Methods())
    {
        const std::uint32_t status = other.Call(method, state);
        if (method.refused)
            EXPECT_EQ(status, AS_E_INUSE) << method.method;
        else
            EXPECT_TRUE(status != AS_E_INUSE && status != AS_E_NOTHELD && status != ASSET_E_FAIL)
                << method.method << " " << std::hex << status;
    }
}

IEMIReceiver* ReceiverOf(const std::shared_ptr<IKorbelObject>& object)
{
    return QueryKorbelInterface<IEMIReceiver>(*object);
}
IKorbelControl* ControlOf(const std::shared_ptr<IKorbelObject>& object)
{
    return QueryKorbelInterface<IKorbelControl>(*object);
}
std::uint64_t StateCountOf(const std::shared_ptr<IKorbelObject>& object)
{
    std::uint64_t count = 0;
    EXPECT_EQ(QueryKorbelInterface<IStateCount>(*object)->GetStateCount(count), ASSET_S_OK);
    return count;
}

TEST_F(KorbelHostBusTest, AnotherClientsControlRefusesWhatChangesTheReceiverAndAnswersItsIdentity)
{
    std::shared_ptr<CKorbelServerProxy> server = ServerWithReceiver();
    ASSERT_NE(server, nullptr);
    std::shared_ptr<IKorbelObject> mine;
    ASSERT_EQ(server->GetAssetByName("Rx", mine), AS_S_OK);
    ASSERT_NE(ControlOf(mine), nullptr);
    IEMIReceiver* receiver = ReceiverOf(mine);
    __MIDL_IEMIReceiver_0004 state;
    ASSERT_EQ(receiver->GetState(&state), RCV_S_OK);
    state.dStartFreq = 30e6;
    state.dStopFreq = 40e6;
    ASSERT_EQ(receiver->SetState(&state, 1), RCV_S_OK);
    ASSERT_EQ(ControlOf(mine)->TakeControl("first program"), ASSET_S_OK);
    ASSERT_EQ(ControlOf(mine)->TakeControl("first program"), ASSET_S_OK) << "taken twice";
    UsingClient other(server->ServerName());
    ASSERT_EQ(other.Path(), PathOf(mine));
    const BusState busState = korbelhost_bus::ToBus(state);
    const std::uint64_t countBefore = StateCountOf(mine);

    ExpectRefusedOrAnswered(other, busState);
    CString holder;
    EXPECT_EQ(ControlOf(mine)->GetController(holder), ASSET_S_OK);
    EXPECT_EQ(holder, CString("first program"));
    // Nothing was changed: the count and the settings are this client's.
    EXPECT_EQ(StateCountOf(mine), countBefore);
    __MIDL_IEMIReceiver_0004 after;
    ASSERT_EQ(receiver->GetState(&after), RCV_S_OK);
    EXPECT_EQ(after.dStartFreq, 30e6);
    EXPECT_EQ(after.dStopFreq, 40e6);
    // The holder itself is answered, and its changes are counted.
    EXPECT_EQ(receiver->Tune(31e6, 39e6), RCV_S_OK);
    EXPECT_EQ(StateCountOf(mine), countBefore + 1);

    // Given back as often as taken: the other client's calls go through.
    const Method setState{RECEIVER_INTERFACE, "SetState", WithState(0), true};
    EXPECT_EQ(ControlOf(mine)->GiveControl(), ASSET_S_OK);
    EXPECT_EQ(other.Call(setState, busState), AS_E_INUSE) << "still taken once";
    EXPECT_EQ(ControlOf(mine)->GiveControl(), ASSET_S_OK);
    EXPECT_EQ(ControlOf(mine)->GiveControl(), ASSET_E_FAIL) << "nothing left to give back";
    EXPECT_EQ(other.Call(setState, busState), RCV_S_OK);
    EXPECT_EQ(StateCountOf(mine), countBefore + 2);
    EXPECT_EQ(ControlOf(mine)->GetController(holder), ASSET_S_OK);
    EXPECT_TRUE(holder.IsEmpty());

    mine.reset();
    EXPECT_EQ(server->ReleaseAssetByName("Rx"), AS_S_OK);
}

TEST_F(KorbelHostBusTest, TheControlGoesWithItsClientsLastUseAndWhenTheClientLeavesTheBus)
{
    std::shared_ptr<CKorbelServerProxy> server = ServerWithReceiver();
    ASSERT_NE(server, nullptr);
    std::shared_ptr<IKorbelObject> mine;
    ASSERT_EQ(server->GetAssetByName("Rx", mine), AS_S_OK);

    // A client in a process of its own takes the control and is killed.
    ChildProcess peer(KORBELHOST_BUS_PEER, {"Rx", "control"});
    const std::optional<std::string> held = peer.ReadLine(60s);
    ASSERT_TRUE(held.has_value());
    ASSERT_EQ(held->rfind("held ", 0), 0u) << *held;
    EXPECT_EQ(ReceiverOf(mine)->Tune(30e6, 40e6), AS_E_INUSE);
    CString holder;
    EXPECT_EQ(ControlOf(mine)->GetController(holder), ASSET_S_OK);
    EXPECT_EQ(holder, CString("peer"));
    peer.Signal(SIGKILL);
    ASSERT_TRUE(peer.Wait(60s).has_value());
    EXPECT_TRUE(bEventually([&] { return ReceiverOf(mine)->Tune(30e6, 40e6) == RCV_S_OK; }, 60s));

    // This client's control goes with its last use: another client is
    // answered at once.
    ASSERT_EQ(ControlOf(mine)->TakeControl("first program"), ASSET_S_OK);
    UsingClient other(server->ServerName());
    __MIDL_IEMIReceiver_0004 state;
    ASSERT_EQ(ReceiverOf(mine)->GetState(&state), RCV_S_OK);
    const Method tune{RECEIVER_INTERFACE, "Tune", With(30e6, 40e6), true};
    EXPECT_EQ(other.Call(tune, korbelhost_bus::ToBus(state)), AS_E_INUSE);
    mine.reset();
    ASSERT_EQ(server->ReleaseAssetByName("Rx"), AS_S_OK);
    EXPECT_EQ(other.Call(tune, korbelhost_bus::ToBus(state)), RCV_S_OK);
}
// The control and the count are the instrument's: a client that reaches the
// receiver under another asset name of the same driver and resource (its
// bus interface and address written otherwise) is refused as under the same
// name, also by the server's own
// PingAsset and AMQuerySerialNumber, and its changes count in the one count;
// an asset at another address is another instrument.
TEST_F(KorbelHostBusTest, TwoAssetNamesOfOneInstrumentShareItsControlAndItsCount)
{
    std::shared_ptr<CKorbelServerProxy> server = ServerWithReceiver();
    ASSERT_NE(server, nullptr);
    Asset bench = AssetServerSetup::SimulatorAsset("Rx on the bench");
    bench.Interface = "gpib0 "; // the same resource, written otherwise
    ASSERT_EQ(server->AMAddNewAsset(bench), AS_S_OK);
    Asset second = AssetServerSetup::SimulatorAsset("Rx 2");
    second.Address = "19";
    ASSERT_EQ(server->AMAddNewAsset(second), AS_S_OK);
    // Other spellings of its resource, as the bus library reads it.
    const std::pair<const char*, const char*> spellings[] = {{"GPIB", "018"},
                                                             {"GPIB1", "GPIB0::18::INSTR"}};
    for (const auto& [bus, address] : spellings)
    {
        Asset alias = AssetServerSetup::SimulatorAsset(CString("Rx at ") + address);
        alias.Interface = bus;
        alias.Address = address;
        ASSERT_EQ(server->AMAddNewAsset(alias), AS_S_OK);
    }

    std::shared_ptr<IKorbelObject> mine;
    ASSERT_EQ(server->GetAssetByName("Rx", mine), AS_S_OK);
    __MIDL_IEMIReceiver_0004 state;
    ASSERT_EQ(ReceiverOf(mine)->GetState(&state), RCV_S_OK);
    const BusState busState = korbelhost_bus::ToBus(state);
    ASSERT_EQ(ControlOf(mine)->TakeControl("first program"), ASSET_S_OK);
    UsingClient other(server->ServerName(), "Rx on the bench");
    ASSERT_EQ(other.Path(), PathOf(mine));
    const std::uint64_t countBefore = StateCountOf(mine);

    ExpectRefusedOrAnswered(other, busState);
    EXPECT_EQ(StateCountOf(mine), countBefore);
    for (const char* name : {"Rx", "Rx on the bench"})
    {
        EXPECT_EQ(other.CallServer("PingAsset", name), AS_E_INUSE) << name;
        EXPECT_EQ(other.CallServer("AMQuerySerialNumber", name), AS_E_INUSE) << name;
    }
    const Method tune{RECEIVER_INTERFACE, "Tune", With(30e6, 40e6), true};
    for (const char* address : {spellings[0].second, spellings[1].second})
    {
        UsingClient alias(server->ServerName(), std::string("Rx at ") + address);
        EXPECT_EQ(alias.Path(), PathOf(mine)) << address;
        EXPECT_EQ(alias.Call(tune, busState), AS_E_INUSE) << address;
    }
    // The holder itself and another instrument are answered.
    EXPECT_EQ(server->PingAsset("Rx on the bench"), AS_S_OK);
    CString serial;
    EXPECT_EQ(server->AMQuerySerialNumber("Rx", serial), AS_S_OK);
    EXPECT_EQ(other.CallServer("PingAsset", "Rx 2"), AS_S_OK);
    UsingClient elsewhere(server->ServerName(), "Rx 2");
    EXPECT_NE(elsewhere.Path(), PathOf(mine));
    EXPECT_EQ(elsewhere.Call(tune, busState), RCV_S_OK);

    // Given back: the other name's changes go through, into the one count.
    ASSERT_EQ(ControlOf(mine)->GiveControl(), ASSET_S_OK);
    EXPECT_EQ(other.Call(tune, busState), RCV_S_OK);
    EXPECT_EQ(StateCountOf(mine), countBefore + 1);
    EXPECT_EQ(other.CallServer("PingAsset", "Rx"), AS_S_OK);

    mine.reset();
    EXPECT_EQ(server->ReleaseAssetByName("Rx"), AS_S_OK);
}
} // namespace control_refusal
