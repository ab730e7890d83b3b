// A client of the event service for the bus tests, in a process of its own,
// through a companion:
//   send <hr> <count> <label>  registers a source, sends count events made
//                              from the result hr (hexadecimal) described
//                              "<label> <n>" (n from 0), disconnects the
//                              source and ends once all is forwarded;
//   sink                       registers a sink that takes every event, says
//                              "ready" on its output and waits to be killed.
// The exit code is 0 when every call succeeded.

#include "ravlindll/RavlinDLL.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace
{
class QuietSink : public IVrexEventSinkEC
{
public:
    HRESULT OnEventCode(std::uint32_t, std::uint32_t, const std::string&) override { return S_OK; }
};

int Send(std::unique_ptr<CRavlinDLL> companion, HRESULT hr, long count, const std::string& label)
{
    std::uint32_t cookie = 0;
    if (companion->ConnectSource(nullptr, {"", 0, "Peer", label, ""}, {}, {}, cookie) != S_OK)
        return 2;
    for (long n = 0; n < count; ++n)
    {
        if (companion->SendEvent(hr, label + " " + std::to_string(n), FileTimeNow(), cookie) !=
            S_OK)
            return 3;
    }
    if (companion->DisconnectSource(cookie) != S_OK)
        return 4;
    companion.reset(); // forwards what is queued
    return 0;
}

int Sink(std::unique_ptr<CRavlinDLL> companion)
{
    std::uint32_t cookie = 0;
    if (companion->ConnectSink(std::make_shared<QuietSink>(), {"", 0, "Peer", "Sink", ""}, {},
                               cookie) != S_OK)
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    std::unique_ptr<CRavlinDLL> companion;
    if (CRavlinDLL::Create(companion) != S_OK)
        return 1;
    if (mode == "send" && argc == 5)
        return Send(std::move(companion), static_cast<HRESULT>(std::strtoul(argv[2], nullptr, 16)),
                    std::strtol(argv[3], nullptr, 10), argv[4]);
    if (mode == "sink")
        return Sink(std::move(companion));
    return 9;
}
