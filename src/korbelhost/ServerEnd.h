#pragma once
// IServerEnd: word of the end of the asset server a driver object lives in,
// given in this process from the bus's own notice of the server's departure,
// without asking the server anything. A client that keeps a use of the
// object and the control over it without calling it for a while (a run
// between its measurements, at a prompt or in a pause) learns so that the
// server, and with it the control it had there, is gone. A driver object
// reached over the bus answers IServerEnd::IID in QueryInterface, an object
// of an older server too; one in the process (which ends only with the
// process) does not.
//
// May be called from any thread that may call the object.

#include <functional>
#include <string_view>

class IServerEnd
{
public:
    static constexpr std::string_view IID = "IServerEnd";

    virtual ~IServerEnd() = default;

    // Calls onEnd once when the object's server ends: at once on the calling
    // thread when it has ended already, otherwise on the object's event
    // thread under the rules of IKorbelEvent::ServerLost (it returns soon,
    // throws nothing and never gives up the last reference to the object).
    // The number to take the watch back with (never 0).
    virtual long lWatchEnd(std::function<void()> onEnd) = 0;
    // Takes back the watch of that number: once this returns, its onEnd is
    // not called any more (nor running).
    virtual void UnwatchEnd(long watch) = 0;
};
