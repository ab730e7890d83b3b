#pragma once
// IRunDevices: what a test run asks of the instruments of the test's signal
// paths. The devices library installs the implementation; until one is
// installed both operations do nothing.
//
// The implementation walks the test's signal paths (links resolved through
// the resource library) and their automated devices, and does nothing for a
// test without a resource library. It never throws.

class CSession;

class IRunDevices
{
public:
    virtual ~IRunDevices() = default;
    // Ends every wait of the worker for an asynchronous instrument call
    // (called on the user-interface thread while the worker may be blocked).
    virtual void SignalAbort(CSession& session) = 0;
    // Lets go of the instrument connections made on the calling thread, so
    // that the next thread to use a device connects anew.
    virtual void Release(CSession& session) = 0;
};

namespace run_devices
{
// Installs an implementation (the caller keeps it alive); null removes it.
void Install(IRunDevices* impl);
// The installed implementation, or null.
IRunDevices* pGet();
} // namespace run_devices
