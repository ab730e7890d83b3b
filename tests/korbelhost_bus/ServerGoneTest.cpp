// A receiver device whose asset server program is killed (SIGKILL) while
// the device waits for its sweep's completion: the wait ends at once with
// the device-communication message naming the unreachable-server status,
// later calls of the lost connection fail at once too, and once the device
// is let go its next use reaches a new server through activation.

#include "devices/AssetServerConnection.h"
#include "devices/EMIReceiver.h"
#include "lexicon/Lexicon.h"
#include "testsupport/KorbelHostBusFixture.h"
#include "testsupport/RecordingUserMessages.h"

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

TEST_F(KorbelHostBusTest, AReceiverWaitingForItsSweepFailsAtOnceWhenTheServerIsKilled)
{
    ASSERT_TRUE(LexSetLanguage("ENU"));
    std::shared_ptr<CKorbelServerProxy> server = ServerWithReceiver();
    ASSERT_NE(server, nullptr);
    CAssetServerConnection::SetServerSource([server](const CString&) { return server; });
    CRecordingUserMessages messages;
    {
        CEMIReceiver receiver;
        receiver.SetName("Rx");
        receiver.SetDriverID(simulator_driver::CLSID);
        receiver.SetDriverFileName(simulator_driver::FILE_NAME);
        // A sweep of 30 simulated seconds, which the shipped settings run in
        // real time.
        __MIDL_IEMIReceiver_0004 state;
        receiver.GetState(&state);
        state.bAutoSweepTime = 0;
        state.fSweepTime = 30;
        receiver.SetState(&state, 0);
        ASSERT_TRUE(messages.GetTexts().empty());

        const std::uint32_t first = ServerPid();
        ASSERT_NE(first, 0u);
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
        EXPECT_EQ(
            messages.GetTexts(),
            std::vector<CString>{"Device communication failure: Rx returned code: 0xa0080214"});

        // The lost connection answers at once and is not waited on.
        const auto before = std::chrono::steady_clock::now();
        EXPECT_THROW(receiver.Sweep(), int);
        EXPECT_LE(std::chrono::steady_clock::now() - before, 10s);

        // Let go, the device connects anew: a new server answers.
        receiver.Release();
        EXPECT_TRUE(receiver.Ping());
        const std::uint32_t second = ServerPid();
        EXPECT_NE(second, 0u);
        EXPECT_NE(second, first);
    }
    CAssetServerConnection::SetServerSource({});
}
