#pragma once
// IRunDevices: what a test run asks of the instruments of the test's signal
// paths. Until another implementation is installed (a test's recorder, for
// instance), the built-in one serves: it walks the test's signal paths (a
// path, or the path a link stands for, resolved through the test's resource
// library) and their automated devices (held directly or through a link), in
// order; in a test without a resource library, the paths and devices the test
// holds itself. A run's hold reaches only the receivers of the paths its
// steps measure on.
//
// The implementation never throws.

#include <functional>
#include <vector>

class CAutoDevice;
class CProcess;
class CRunAbortRight;
class CSession;

class IRunDevices
{
public:
    virtual ~IRunDevices() = default;
    // A stop: ends every wait of the worker on an instrument, the one in
    // progress and those that would begin before the device is released,
    // after which the worker ends the instrument's operation (called on the
    // user-interface thread while the worker may be blocked). Each device is
    // aborted under the run's right, and not once it has been revoked.
    virtual void SignalAbort(CSession& session, CRunAbortRight& right) = 0;
    // Takes a stop's SignalAbort back: the devices no longer refuse later
    // waits. Nothing else changes (no connection is let go); any thread.
    virtual void EndAbort(CSession& session) = 0;
    // With unheld (a run's start), closes the instrument connections no
    // hold holds (which the main window's holds leave), so that the run's
    // worker connects anew; a connection another thread's hold holds is
    // left to it (devices/ReceiverHold.h). Without (a run's end), nothing is
    // left to close: the worker's holds closed what they used.
    virtual void Release(CSession& session, bool unheld) = 0;
    // Calls hold on the receiver of each signal path that the steps (the
    // processes a run starting on the calling thread, the worker, runs)
    // measure on, each receiver once, with which the run holds it at the
    // asset server to its end (CSequence): the paths their bands name, or
    // the test's active path for a measurement process without bands
    // (CMeasurementProcess::AddRunPaths). Every other device of the test's
    // paths stays free for other programs. An implementation that keeps
    // nothing at a server calls nothing.
    virtual void HoldForRun(CSession& /*session*/, const std::vector<CProcess*>& /*steps*/,
                            const std::function<void(CAutoDevice&)>& /*hold*/)
    {
    }
};

namespace run_devices
{
// Installs an implementation (the caller keeps it alive); null brings back
// the built-in one.
void Install(IRunDevices* impl);
// The implementation in use (never null).
IRunDevices* pGet();
} // namespace run_devices
