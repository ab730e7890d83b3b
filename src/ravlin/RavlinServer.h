#pragma once
// CRavlinServer: the event server program's run. It connects to the session
// bus, sets up the one event server object (CRavlin), exports it with the
// client references (com.vosbeck.Lifetime1) at /Ravlin, runs the bus's event
// loop on a thread of its own and takes the name com.vosbeck.Ravlin. A
// server whose object cannot be set up refuses every hold with its set-up
// error, so no client can use it, and ends when idle.
//
// It ends when the lifetime's monitor finds it idle - no client reference
// for one idle step of IDLE_STEP, counted from when it took its name or from
// the last release - or when the bus goes away: the name is
// released (a new call then starts a new server, whose log waits for this
// one's), calls are still answered for CLOSING_GRACE, then the service
// refuses calls, the server object is torn down while the loop still serves
// its sinks' last calls, and the loop ends. Run returns the exit code: 0, or
// 1 when there is no bus or the name is taken.
//
// Threads: Run on the program's main thread.

#include <chrono>

class CRavlinServer
{
public:
    static constexpr std::chrono::milliseconds IDLE_STEP{5000};
    static constexpr std::chrono::milliseconds CLOSING_GRACE{1000};

    int Run();
};
