#pragma once
// IRunDevices: what a test run asks of the instruments of the test's signal
// paths. Until another implementation is installed (a test's recorder, for
// instance), the built-in one serves: it walks the test's signal paths (a
// path, or the path a link stands for, resolved through the test's resource
// library) and their automated devices (held directly or through a link), in
// order; in a test without a resource library, the paths and devices the test
// holds itself.
//
// The implementation never throws.

#include <functional>

class CAutoDevice;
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
    // Lets go of the instrument connections made on the calling thread, so
    // that the next thread to use a device connects anew; a connection
    // another thread made is left to it.
    virtual void Release(CSession& session) = 0;
    // Calls hold on each automated device, with which a run starting on the
    // calling thread (the worker) holds it at the asset server to its end
    // (CSequence). An implementation that keeps nothing at a server calls
    // nothing.
    virtual void HoldForRun(CSession& /*session*/,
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
