#pragma once
// unwinding_hook: the points a run's worker passes while a stop unwinds it,
// and one hook that a test program sets to act at those points (to make a
// stop's release land at a chosen moment of the unwinding). Nothing sets the
// hook outside tests; the worker then passes each point at the cost of a
// lock and a look.
//
// Threads: Set from any thread (a test sets it while no run is active);
// Reached on the run's worker, which calls the hook outside every lock of
// the run.

#include <functional>

namespace unwinding_hook
{
enum class Point
{
    // A pause has given the step's resources back and is about to mark the
    // run paused (a stop that comes first turns the pause into the stop).
    PAUSING,
    // The worker has taken a stop request (in its check for requests, or
    // ending the wait of a pause) and is about to unwind the step.
    STOP_TAKEN,
    // The steps have unwound to the sequence; the run still holds its
    // devices.
    STEPS_UNWOUND,
    // The run has given its devices back and is not yet declared over.
    DEVICES_GIVEN_BACK,
};

// Installs hook; an empty one removes it.
void Set(std::function<void(Point)> hook);
// Calls the installed hook, if any, with point.
void Reached(Point point);
} // namespace unwinding_hook
