// The EMI receiver's wrappers by kind against the simulated receiver, with
// the receiver unconnectable, with each driver operation failing, and sound;
// the covered range from the capabilities and the clean-up on destruction;
// the holds (devices/ReceiverHold.h): a call outside a hold, another
// thread's hold, visits, and what each kind of hold leaves of the
// connection.

#include "devices/EMIReceiver.h"
#include "DevicesFixture.h"
#include "devices/ReceiverCommandHold.h"
#include "devices/ReceiverRequestHold.h"
#include "devices/ReceiverVisit.h"
#include "persist/Exception.h"
#include "platform/MessageQueue.h"
#include "units/NoValueMarks.h"

#include <functional>
#include <future>
#include <optional>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
enum class Kind
{
    Reported,
    Asynchronous,
    YesNo,
    Status
};

struct Wrapper
{
    const char* operation; // the driver operation it calls
    Kind kind;
    // Calls the wrapper; the answer of a yes/no or status wrapper, else 0.
    std::function<long long(CEMIReceiver&)> call;
};

// Arguments the wrappers are called with.
struct Arguments
{
    __MIDL_IEMIReceiver_0003 capabilities;
    __MIDL_IEMIReceiver_0004 state;
    __MIDL_IEMIReceiver_0005 parameter = RCV_PARAM_NONE;
    __MIDL_IEMIReceiver_0001 signal{100e6, NOVAL, NOVAL, NOVAL, NOFREQ, 0, 0};
    FREQAMP points[2] = {{30e6, 1.0f}, {100e6, 2.0f}};
    FREQAMPSEGMENT segment{30e6, -40.0f, 100e6, -40.0f};
    float trace[2000] = {};
    unsigned int count = 2000;
    int number = 0;
    double a = 0, b = 0;
    CString text;
};

std::vector<Wrapper> Wrappers(Arguments& x)
{
    using R = CEMIReceiver;
    auto v = [](auto f)
    {
        return [f](R& r) -> long long
        {
            f(r);
            return 0;
        };
    };
    return {
        {"LogEventMsg", Kind::YesNo, [](R& r) -> long long { return r.LogEventMsg(1); }},
        {"VerifyHardwareModel", Kind::YesNo,
         [](R& r) -> long long { return r.bVerifyHardwareModel(); }},
        {"GetFrequencyRange", Kind::YesNo,
         [&x](R& r) -> long long { return r.bGetFrequencyRange("", x.a, x.b); }},
        {"SetCorrection", Kind::Reported, v([](R& r) { r.SetCorrection(1); })},
        {"SetMarker", Kind::Reported, v([](R& r) { r.SetMarker(1); })},
        {"GetCapabilities", Kind::Reported, v([&x](R& r) { r.GetCapabilities(&x.capabilities); })},
        {"GetAvailAmpCorrectionPoints", Kind::Reported,
         v([&x](R& r) { r.GetAvailAmpCorrectionPoints(x.number); })},
        {"SendAmpCorrection", Kind::Reported,
         v(
             [&x](R& r) {
                 r.SendAmpCorrection(x.points, 2, INTERPOLATION_LINEAR, AMP_DB,
                                     RCV_CORRECTION_DEVICES);
             })},
        {"ClearAmpCorrection", Kind::Reported, v([](R& r) { r.ClearAmpCorrection(); })},
        {"SendLimitLine", Kind::Reported,
         v([&x](R& r)
           { r.SendLimitLine(&x.segment, 1, 6, INTERPOLATION_LOG, INTERPOLATION_LINEAR, 1); })},
        {"SetUsePreamp", Kind::Reported, v([](R& r) { r.SetUsePreamp(0); })},
        {"SetMaxHold", Kind::Reported, v([](R& r) { r.SetMaxHold(0); })},
        {"SaveState", Kind::Reported, v([](R& r) { r.SaveState(); })},
        {"RestoreState", Kind::Reported, v([](R& r) { r.RestoreState(); })},
        {"GetState", Kind::Reported, v([&x](R& r) { r.GetState(&x.state); })},
        {"SetState", Kind::Reported, v([&x](R& r) { r.SetState(&x.state, 0); })},
        {"GetFreqUncertainty", Kind::Reported,
         v([&x](R& r) { r.GetFreqUncertainty(30e6, 100e6, 120e3f, x.a); })},
        {"GetSpanUncertainty", Kind::Reported,
         v([&x](R& r) { r.GetSpanUncertainty(1e6, 100e6, x.a); })},
        {"IncrementParameter", Kind::Reported,
         v([&x](R& r) { r.IncrementParameter(&x.state, RCV_PARAM_REF_LEVEL); })},
        {"DecrementParameter", Kind::Reported,
         v([&x](R& r) { r.DecrementParameter(&x.state, RCV_PARAM_REF_LEVEL); })},
        {"SetDemod", Kind::Reported, v([](R& r) { r.SetDemod(DEMOD_OFF, 0.1f); })},
        {"SetContinuousSweep", Kind::Reported, v([](R& r) { r.SetContinuousSweep(0); })},
        {"Tune", Kind::Reported, v([](R& r) { r.Tune(99e6, 101e6); })},
        {"Setup", Kind::Asynchronous, v([](R& r) { r.Setup(); })},
        {"Preset", Kind::Asynchronous, v([](R& r) { r.Preset(); })},
        {"Sweep", Kind::Asynchronous, v([](R& r) { r.Sweep(); })},
        {"GetTrace", Kind::Reported,
         v(
             [&x](R& r)
             {
                 x.count = 2000;
                 r.GetTrace(x.trace, x.count);
             })},
        {"PositionMarker", Kind::Reported, v([](R& r) { r.PositionMarker(100e6); })},
        {"GetSignalAtMarker", Kind::Reported, v([&x](R& r) { r.GetSignalAtMarker(&x.signal); })},
        {"MeasureSignal", Kind::Reported,
         v([&x](R& r) { r.MeasureSignal(&x.signal, &x.state, nullptr, nullptr); })},
        {"ValidateState", Kind::Status,
         [&x](R& r) -> long long { return r.ValidateState(&x.state, &x.parameter); }},
        {"ReceiverInputFromFreq", Kind::Status,
         [&x](R& r) -> long long { return r.ReceiverInputFromFreq(30e6, 100e6, x.text); }},
    };
}

// What a call did: its answer, or the exception it threw.
struct Outcome
{
    enum
    {
        Answered,
        User,
        Int
    } how = Answered;
    long long value = 0;
};

Outcome Call(const Wrapper& w, CEMIReceiver& receiver)
{
    Outcome outcome;
    try
    {
        outcome.value = w.call(receiver);
    }
    catch (const CUserException&)
    {
        outcome.how = Outcome::User;
    }
    catch (int value)
    {
        outcome.how = Outcome::Int;
        outcome.value = value;
    }
    return outcome;
}

// The outcome of a wrapper for a receiver this thread cannot connect: a
// yes/no wrapper answers no, any other throws CUserException; with a report,
// the connect's (4813) is the one box shown since before boxes were.
void ExpectNotConnectable(const Wrapper& w, const Outcome& outcome,
                          const std::vector<std::pair<unsigned int, std::string>>& shown,
                          size_t before, bool report)
{
    if (w.kind == Kind::YesNo)
    {
        EXPECT_EQ(outcome.how, Outcome::Answered) << w.operation;
        EXPECT_EQ(outcome.value, 0) << w.operation;
    }
    else
        EXPECT_EQ(outcome.how, Outcome::User) << w.operation;
    ASSERT_EQ(shown.size(), before + (report ? 1 : 0)) << w.operation;
    if (report)
    {
        EXPECT_EQ(shown.back().first, 4813u) << w.operation;
    }
}
} // namespace

class EMIReceiverTest : public DevicesFixture
{
protected:
    void SetUp() override
    {
        DevicesFixture::SetUp();
        AddReceiverAsset("Rx");
    }
    // The server's simulated receiver "Rx", held as the test's own asset,
    // and its control (null when the asset has none).
    struct HeldSimulator
    {
        std::shared_ptr<IKorbelObject> held;
        ISimulatorControl* control = nullptr;
    };
    HeldSimulator HoldSimulator()
    {
        HeldSimulator simulator;
        EXPECT_EQ(m_setup.server->GetAssetByName("Rx", simulator.held), AS_S_OK);
        if (simulator.held)
            simulator.control = QueryKorbelInterface<ISimulatorControl>(*simulator.held);
        return simulator;
    }
};

TEST_F(EMIReceiverTest, UnconnectableReceiverThrowsOrAnswersNoAfterTheConnectReport)
{
    Arguments x;
    CEMIReceiver receiver;
    receiver.SetName("Ghost");
    CObject owner;
    const CReceiverRequestHold hold(receiver, &owner);
    for (const Wrapper& w : Wrappers(x))
    {
        const size_t before = Shown().size();
        const Outcome outcome = Call(w, receiver);
        ExpectNotConnectable(w, outcome, Shown(), before, true);
    }
    double low = 0, high = 0;
    receiver.GetCoveredFreqRange(low, high);
    EXPECT_EQ(low, NOFREQ);
    EXPECT_EQ(high, NOFREQ);
}

TEST_F(EMIReceiverTest, FailingDriverStatusByWrapperKind)
{
    Arguments x;
    CEMIReceiver receiver;
    receiver.SetName("Rx");
    CObject owner;
    const CReceiverRequestHold hold(receiver, &owner);
    ASSERT_TRUE(receiver.Connect(true));
    receiver.GetState(&x.state);
    ISimulatorControl* control = Control("Rx");
    ASSERT_TRUE(control);
    const std::pair<unsigned int, std::string> failure{
        4816, "Device communication failure: Rx returned code: 0xa010040f"};
    for (const Wrapper& w : Wrappers(x))
    {
        control->ClearFaults();
        ASSERT_TRUE(control->SetFailure(w.operation, RCV_E_MEASUNCAL)) << w.operation;
        const size_t before = Shown().size();
        const Outcome outcome = Call(w, receiver);
        switch (w.kind)
        {
        case Kind::Reported:
        case Kind::Asynchronous:
            // An asynchronous call that failed is not waited for.
            EXPECT_EQ(outcome.how, Outcome::Int) << w.operation;
            EXPECT_EQ(outcome.value, 1) << w.operation;
            ASSERT_EQ(Shown().size(), before + 1) << w.operation;
            EXPECT_EQ(Shown().back(), failure) << w.operation;
            break;
        case Kind::YesNo:
            EXPECT_EQ(outcome.how, Outcome::Answered) << w.operation;
            EXPECT_EQ(outcome.value, 0) << w.operation;
            EXPECT_EQ(Shown().size(), before) << w.operation;
            break;
        case Kind::Status:
            EXPECT_EQ(outcome.how, Outcome::Answered) << w.operation;
            EXPECT_EQ(outcome.value, RCV_E_MEASUNCAL) << w.operation;
            EXPECT_EQ(Shown().size(), before) << w.operation;
            break;
        }
    }
    control->ClearFaults();
    // The receiver still works after every failure.
    for (const Wrapper& w : Wrappers(x))
    {
        const Outcome outcome = Call(w, receiver);
        EXPECT_EQ(outcome.how, Outcome::Answered) << w.operation;
        if (w.kind == Kind::YesNo)
        {
            EXPECT_EQ(outcome.value, 1) << w.operation;
        }
    }
}

TEST_F(EMIReceiverTest, CoveredRangeComesFromTheCapabilitiesAndTheReceiverIsCleanedUpWhenItGoes)
{
    auto [held, control] = HoldSimulator();
    {
        auto receiver = std::make_unique<CEMIReceiver>();
        receiver->SetName("Rx");
        {
            // The request's hold leaves the connection to the receiver.
            CObject owner;
            const CReceiverRequestHold hold(*receiver, &owner);
            __MIDL_IEMIReceiver_0003 capabilities;
            receiver->GetCapabilities(&capabilities);
            double low = 0, high = 0;
            receiver->GetCoveredFreqRange(low, high);
            EXPECT_EQ(low, capabilities.dLowFreq);
            EXPECT_EQ(high, capabilities.dHighFreq);
            EXPECT_LT(low, high);
        }

        std::unique_ptr<CTreeNode> copy(receiver->pClone());
        auto* copied = dynamic_cast<CEMIReceiver*>(copy.get());
        ASSERT_TRUE(copied);
        EXPECT_FALSE(copied->IsConnected());
        EXPECT_TRUE(copied->bIsEqual(*receiver));

        control->SetRecording(true);
        receiver.reset();
    }
    const std::vector<SimulatorCall> calls = control->GetRecordedCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].sOperation, "Cleanup");
    EXPECT_EQ(calls[0].sArguments, "cookie=0");
    // Released: only the test's use of the pooled driver is left.
    held.reset();
    EXPECT_EQ(m_setup.server->ReleaseAssetByName("Rx"), AS_S_OK);
    EXPECT_EQ(m_setup.server->ReleaseAssetByName("Rx"), AS_E_FAIL);
    EXPECT_TRUE(Shown().empty());
}

// A receiver call outside any hold is refused loudly and reaches nothing:
// every wrapper throws (std::logic_error, naming the receiver), no connect
// is made, and the receiver is not connected afterwards; the same calls
// inside a hold are answered.
TEST_F(EMIReceiverTest, ACallOutsideAnyHoldIsRefusedAndConnectsNothing)
{
    Arguments x;
    CEMIReceiver receiver;
    receiver.SetName("Rx");
    auto [held, control] = HoldSimulator();
    ASSERT_TRUE(control);
    control->SetRecording(true);
    for (const Wrapper& w : Wrappers(x))
    {
        try
        {
            w.call(receiver);
            ADD_FAILURE() << w.operation << " was not refused";
        }
        catch (const std::logic_error& refusal)
        {
            EXPECT_NE(std::string(refusal.what()).find("Rx"), std::string::npos) << w.operation;
        }
    }
    EXPECT_THROW(receiver.Connect(true), std::logic_error);
    EXPECT_THROW(receiver.SystemControl(-1, true), std::logic_error);
    EXPECT_FALSE(receiver.IsConnected());
    EXPECT_TRUE(control->GetRecordedCalls().empty());
    EXPECT_TRUE(Shown().empty());
    {
        CObject owner;
        const CReceiverCommandHold hold(receiver, &owner);
        EXPECT_TRUE(receiver.bVerifyHardwareModel());
    }
    EXPECT_FALSE(receiver.IsConnected());
    held.reset();
    EXPECT_EQ(m_setup.server->ReleaseAssetByName("Rx"), AS_S_OK);
}

// One thread's holds at a time. While another thread's operation holds the
// receiver (as a run's band does), no hold of this thread holds it, a visit
// nor an operation's, and nothing of this thread reaches the driver; the
// holder keeps its connection. A visit of this thread connects a free
// receiver and closes the connection at its end, sending the event logging
// asked for meanwhile; inside an operation's hold of this thread it uses
// that hold's connection and leaves it. A request's hold puts the
// connection back for the next hold, a command's closes it, and the next
// request's hold takes a connection put back without connecting again.
TEST_F(EMIReceiverTest, OneThreadsHoldsHaveTheReceiverAndEachKindEndsAsItsTypeSays)
{
    Arguments x;
    CEMIReceiver receiver;
    receiver.SetName("Rx");
    auto [held, control] = HoldSimulator();
    ASSERT_TRUE(control);
    const auto calls = [&control]
    {
        std::vector<std::string> made;
        for (const SimulatorCall& call : control->GetRecordedCalls())
            if (call.sOperation != "SystemControl")
                made.push_back(call.sOperation.str());
        control->ClearRecordedCalls();
        return made;
    };
    {
        std::binary_semaphore connected{0};
        std::binary_semaphore done{0};
        bool holds = false;
        std::thread holder(
            [&]
            {
                CObject band;
                const CReceiverCommandHold hold(receiver, &band);
                holds = hold.bHeld() && receiver.Connect(false);
                connected.release();
                done.acquire();
            });
        connected.acquire();
        ASSERT_TRUE(holds);
        control->SetRecording(true);
        CObject owner;
        EXPECT_FALSE(CReceiverVisit(receiver).bHeld());
        EXPECT_FALSE(CReceiverRequestHold(receiver, &owner).bHeld());
        EXPECT_FALSE(CReceiverCommandHold(receiver, &owner).bHeld());
        EXPECT_NE(receiver.pSetControllingObject(&owner, false, 0), &owner);
        receiver.Release();
        EXPECT_THROW(receiver.GetCapabilities(&x.capabilities), std::logic_error);
        EXPECT_TRUE(control->GetRecordedCalls().empty());
        EXPECT_TRUE(receiver.IsConnected());
        EXPECT_FALSE(receiver.bConnectedHere());
        done.release();
        holder.join();
        EXPECT_FALSE(receiver.IsConnected());
    }
    EXPECT_TRUE(Shown().empty());

    control->ClearRecordedCalls();
    {
        const CReceiverVisit visit(receiver);
        ASSERT_TRUE(visit.bHeld());
        receiver.SetEventLogging(true);
        EXPECT_FALSE(receiver.IsConnected());
        receiver.GetCapabilities(&x.capabilities);
        EXPECT_TRUE(receiver.bConnectedHere());
    }
    EXPECT_FALSE(receiver.IsConnected());
    EXPECT_EQ(calls(), (std::vector<std::string>{"Initialize", "LogEventMsg", "GetCapabilities"}));

    CObject owner;
    {
        const CReceiverCommandHold hold(receiver, &owner);
        receiver.GetCapabilities(&x.capabilities);
        {
            const CReceiverVisit visit(receiver);
            ASSERT_TRUE(visit.bHeld());
            receiver.GetCapabilities(&x.capabilities);
        }
        EXPECT_TRUE(receiver.bConnectedHere());
    }
    EXPECT_FALSE(receiver.IsConnected());
    EXPECT_EQ(calls(), (std::vector<std::string>{"Initialize", "LogEventMsg", "GetCapabilities",
                                                 "GetCapabilities"}));

    for (int request = 0; request < 2; ++request)
    {
        const CReceiverRequestHold hold(receiver, &owner);
        ASSERT_TRUE(hold.bHeld());
        receiver.GetCapabilities(&x.capabilities);
    }
    // Put back: no thread's, for the next hold of any thread.
    EXPECT_TRUE(receiver.IsConnected());
    EXPECT_FALSE(receiver.bConnectedHere());
    {
        const CReceiverCommandHold hold(receiver, &owner);
        receiver.GetCapabilities(&x.capabilities);
    }
    EXPECT_FALSE(receiver.IsConnected());
    EXPECT_EQ(calls(), (std::vector<std::string>{"Initialize", "LogEventMsg", "GetCapabilities",
                                                 "GetCapabilities", "GetCapabilities"}));
    held.reset();
    EXPECT_EQ(m_setup.server->ReleaseAssetByName("Rx"), AS_S_OK);
}

// A connect on another thread (a run's worker) that meets a connection made
// in a visit waits for the visit's end, delivering its messages, and then
// connects, without a box.
TEST_F(EMIReceiverTest, AConnectWaitsForAnotherThreadsVisitAndThenConnects)
{
    CEMIReceiver receiver;
    receiver.SetName("Rx");
    std::optional<CReceiverVisit> visit(std::in_place, receiver);
    ASSERT_TRUE(receiver.Connect(false));
    const std::shared_ptr<CMessageQueue> queue = CMessageQueue::Create();
    std::promise<bool> connected;
    std::thread other(
        [&]
        {
            CMessageQueue::AttachToCurrentThread(queue);
            CObject band;
            const CReceiverCommandHold hold(receiver, &band);
            connected.set_value(hold.bHeld() && receiver.Connect(true));
        });
    // Delivered while the other thread's connect waits: the visit's
    // connection still stands.
    bool visitStood = false;
    queue->Invoke(
        [&]
        {
            visitStood = receiver.IsConnected() && !receiver.bConnectedHere();
            return LRESULT(0);
        });
    EXPECT_TRUE(visitStood);
    visit.reset();
    EXPECT_TRUE(connected.get_future().get());
    other.join();
    EXPECT_FALSE(receiver.IsConnected());
    EXPECT_TRUE(Shown().empty());
}

// A request's hold outside a run (a tune) puts the connection back at its
// end: a hold of another thread (a run's worker) then holds the receiver and
// commands it over that connection, without a box and without connecting or
// initialising it anew. Its end puts it back too, and the first thread's
// next hold takes it again.
TEST_F(EMIReceiverTest, AHoldsEndLetsAnotherThreadsHoldUseTheReceiverAsItWasLeft)
{
    CEMIReceiver receiver;
    receiver.SetName("Rx");
    auto [held, control] = HoldSimulator();
    ASSERT_TRUE(control);
    CObject request;
    {
        const CReceiverRequestHold hold(receiver, &request);
        ASSERT_TRUE(hold.bHeld());
        receiver.SetMaxHold(1);
    }
    EXPECT_FALSE(receiver.bConnectedHere());
    control->SetRecording(true);
    const auto heldAndPinged = [&receiver]
    {
        CObject band;
        const CReceiverRequestHold hold(receiver, &band);
        return hold.bHeld() && receiver.Ping();
    };
    EXPECT_TRUE(std::async(std::launch::async, heldAndPinged).get());
    EXPECT_TRUE(heldAndPinged());
    EXPECT_TRUE(Shown().empty());
    std::vector<std::string> calls;
    for (const SimulatorCall& call : control->GetRecordedCalls())
        if (call.sOperation != "SystemControl")
            calls.push_back(call.sOperation.str());
    EXPECT_EQ(calls, (std::vector<std::string>{"Ping", "Ping"}));
    receiver.Release();
    EXPECT_FALSE(receiver.IsConnected());
    held.reset();
    EXPECT_EQ(m_setup.server->ReleaseAssetByName("Rx"), AS_S_OK);
}
