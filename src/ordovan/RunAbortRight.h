#pragma once
// CRunAbortRight: a run's right to abort the waits of its instruments. A stop
// of a working run exercises it on each device (the user-interface thread);
// the run's worker revokes it once it no longer waits on an instrument for
// the step: when it has taken the stop and is about to put the receiver back,
// when a stop met its pause, and when it gives its instruments back at its
// end. After the revocation no abort lands any more, so the worker's restore
// calls all reach the receiver and a device that the worker has given back
// (which the main window may be using) keeps no abort of the run.
//
// Data: the revoked flag under a mutex, which an abort being made holds, so
// that Revoke returns only once no abort is being made. The worker takes back
// (after Revoke) what aborts were made before it.
//
// Any thread; an abort made under the right calls into no other library and
// shows nothing (it sets flags and events of the device).

#include <functional>
#include <mutex>

class CRunAbortRight
{
public:
    CRunAbortRight() = default;
    CRunAbortRight(const CRunAbortRight&) = delete;
    CRunAbortRight& operator=(const CRunAbortRight&) = delete;

    // Runs abort while the right stands; false, without running it, once it
    // has been revoked.
    bool bExercise(const std::function<void()>& abort);
    // From now on no abort runs; returns once an abort being made is over.
    void Revoke();

private:
    std::mutex m_mutex;
    bool m_bRevoked = false;
};
