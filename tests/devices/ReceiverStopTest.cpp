// A run's stop against the simulated receiver in real time: the receiver's
// calls that wait on the instrument (a measurement's dwell, a sweep with a
// long sweep time) end long before their minute is over, the instrument's
// operation is aborted by the commanding thread, the measured record keeps
// its values, later waits are refused until the receiver is released, and
// the receiver then works as before.

#include "DevicesFixture.h"
#include "devices/EMIReceiver.h"
#include "devices/ReceiverCommandHold.h"
#include "testsupport/ReceiverSignalText.h"
#include "units/NoValueMarks.h"

#include <chrono>
#include <functional>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

// The receiver's calls of one kind: a long one, and a short one that
// completes at once.
struct WaitingCall
{
    const char* operation;
    std::function<bool(CEMIReceiver&, bool longOne)> call;
};

class ReceiverStopTest : public DevicesFixture
{
protected:
    ReceiverStopTest() : DevicesFixture("[Simulator]\nTime Scale=1\n") {}

    void SetUp() override
    {
        DevicesFixture::SetUp();
        AddReceiverAsset("Rx");
    }

    // How often the driver was asked for an operation.
    static size_t nCalls(ISimulatorControl& control, const char* operation)
    {
        size_t n = 0;
        for (const SimulatorCall& call : control.GetRecordedCalls())
            n += call.sOperation == operation;
        return n;
    }
};
} // namespace

TEST_F(ReceiverStopTest, AStopEndsAWaitOnTheInstrumentAndItsOperation)
{
    __MIDL_IEMIReceiver_0001 signal{100e6, 1.0f, 2.0f, 3.0f, NOFREQ, 4.0f, 5.0f};
    const WaitingCall calls[] = {
        {"MeasureSignal",
         [&](CEMIReceiver& receiver, bool longOne)
         {
             __MIDL_IEMIReceiver_0004 peak;
             receiver.GetState(&peak);
             peak.dStartFreq = peak.dStopFreq = signal.dFreq;
             peak.fDwellTime = longOne ? 60.0f : 0.0f;
             return receiver.MeasureSignal(&signal, &peak, nullptr, nullptr);
         }},
        {"Sweep",
         [](CEMIReceiver& receiver, bool longOne)
         {
             __MIDL_IEMIReceiver_0004 state;
             receiver.GetState(&state);
             state.bAutoSweepTime = longOne ? 0 : 1;
             state.fSweepTime = 60.0f;
             receiver.SetState(&state, 1);
             return receiver.Sweep();
         }},
    };
    for (const WaitingCall& c : calls)
    {
        SCOPED_TRACE(c.operation);
        const __MIDL_IEMIReceiver_0001 before = signal;
        CEMIReceiver receiver;
        receiver.SetName("Rx");
        std::shared_ptr<IKorbelObject> held;
        ASSERT_EQ(m_setup.server->GetAssetByName("Rx", held), AS_S_OK);
        ISimulatorControl& control = *QueryKorbelInterface<ISimulatorControl>(*held);
        control.SetRecording(true);

        bool ended = true;
        __MIDL_IEMIReceiver_0001 afterStop{};
        bool refused = true;
        bool again = false;
        Clock::duration took{};
        // The receiver is commanded on a worker, as a run commands it: a
        // release lets go of the connection inside the band's hold.
        std::thread worker(
            [&]
            {
                CObject band;
                const CReceiverCommandHold hold(receiver, &band);
                ASSERT_TRUE(receiver.Connect(true));
                const Clock::time_point begin = Clock::now();
                ended = c.call(receiver, true);
                took = Clock::now() - begin;
                afterStop = signal;
                refused = c.call(receiver, false);
                receiver.Release();
                again = c.call(receiver, false);
                receiver.Release();
            });
        const Clock::time_point asked = Clock::now();
        while (nCalls(control, c.operation) == 0 && Clock::now() - asked < std::chrono::minutes(1))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        receiver.AbortOperation();
        worker.join();

        EXPECT_FALSE(ended);
        EXPECT_LT(took, std::chrono::seconds(20));
        EXPECT_EQ(ReceiverSignalText(afterStop), ReceiverSignalText(before));
        EXPECT_GE(nCalls(control, "Abort"), 1u);
        // The wait asked for after the stop never reached the instrument.
        EXPECT_FALSE(refused);
        EXPECT_EQ(nCalls(control, c.operation), 2u);
        EXPECT_TRUE(again);
        EXPECT_TRUE(Shown().empty());
        held.reset();
        m_setup.server->ReleaseAssetByName("Rx");
    }
    // The measurement after the release took its reading.
    EXPECT_NE(signal.fPeakAmp, 1.0f);
}
