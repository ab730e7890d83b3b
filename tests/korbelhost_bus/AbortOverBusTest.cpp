// Abort through the asset server program on the bus ends the call that the
// same client is waiting in (a measurement's minute-long dwell in real time)
// instead of waiting behind it.

#include "korbelhost/bus/KorbelServerProxy.h"
#include "testsupport/KorbelHostBusFixture.h"
#include "testsupport/KorbelHostCopy.h"
#include "testsupport/ReceiverSignalText.h"
#include "units/NoValueMarks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST_F(KorbelHostBusTest, AbortEndsTheClientsMeasurementInProgress)
{
    using Clock = std::chrono::steady_clock;
    KorbelHostCopy host(KORBELHOST_PROGRAM, "[Simulator]\nTime Scale=1\n");
    ASSERT_TRUE(host.bStart(*m_bus));
    std::shared_ptr<CKorbelServerProxy> server = ServerWithReceiver();
    ASSERT_NE(server, nullptr);
    std::shared_ptr<IKorbelObject> object;
    ASSERT_EQ(server->GetAssetByName("Rx", object), AS_S_OK);
    auto* receiver = QueryKorbelInterface<IEMIReceiver>(*object);
    auto* korbel = QueryKorbelInterface<IKorbel>(*object);
    ASSERT_TRUE(receiver && korbel);

    __MIDL_IEMIReceiver_0004 peak;
    ASSERT_EQ(receiver->GetState(&peak), RCV_S_OK);
    peak.dStartFreq = peak.dStopFreq = 100e6;
    peak.fDwellTime = 60.0f;
    const __MIDL_IEMIReceiver_0001 before{100e6, 1.0f, 2.0f, 3.0f, NOFREQ, 4.0f, 5.0f};
    __MIDL_IEMIReceiver_0001 signal = before;
    KSTATUS status = 0;
    std::atomic<bool> returned{false};
    const Clock::time_point begin = Clock::now();
    std::thread measuring(
        [&]
        {
            status = receiver->MeasureSignal(&signal, &peak, nullptr, nullptr);
            returned = true;
        });
    // An abort that reaches the server before the measurement does has
    // nothing to end; each one answers at once, so repeating it ends the
    // measurement whenever it began.
    std::vector<KSTATUS> aborts;
    while (!returned && Clock::now() - begin < 2min)
    {
        aborts.push_back(korbel->Abort());
        std::this_thread::sleep_for(100ms);
    }
    measuring.join();
    EXPECT_LT(Clock::now() - begin, 20s);
    EXPECT_EQ(status, RCV_E_FAIL);
    EXPECT_EQ(ReceiverSignalText(signal), ReceiverSignalText(before));
    EXPECT_EQ(std::count(aborts.begin(), aborts.end(), ASSET_S_OK),
              static_cast<std::ptrdiff_t>(aborts.size()));

    // The receiver measures again.
    peak.fDwellTime = 0.0f;
    EXPECT_EQ(receiver->MeasureSignal(&signal, &peak, nullptr, nullptr), RCV_S_OK);
    object.reset();
    EXPECT_EQ(server->ReleaseAssetByName("Rx"), AS_S_OK);
}
