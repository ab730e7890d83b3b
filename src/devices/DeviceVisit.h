#pragma once
// CDeviceVisit: a read of automated devices that leaves no connection behind.
// While a visit is open on a thread, every automated device that thread
// connects is noted, and the outermost visit's end releases each of them
// (when the thread still holds it). A connection the thread held before the
// visit is used as it is and kept. The main window reads the receiver this
// way while a run may command it: the run's worker never meets a connection
// of the window's thread, and a worker's connect that finds one made in a
// visit waits for its end instead of failing (CAutoDevice::Connect). A
// connection another thread holds is not used in a visit: the device refuses
// the call without a message, and the reader takes its fallback.
//
// Data: per thread, the depth of open visits and the devices connected in
// them. Each thread sees only its own visits, so nothing is locked; a visit
// is opened, ended and used on one thread.

#include <vector>

class CAutoDevice;

class CDeviceVisit
{
public:
    // With open false the object does nothing (a read outside any run may
    // keep its connection, as the window does for local control).
    explicit CDeviceVisit(bool open = true);
    // The outermost visit releases the connections made in it.
    ~CDeviceVisit();
    CDeviceVisit(const CDeviceVisit&) = delete;
    CDeviceVisit& operator=(const CDeviceVisit&) = delete;

    // Whether a visit is open on the calling thread.
    static bool bOpenHere();
    // The calling thread connected device in its open visit.
    static void Noted(CAutoDevice& device);
    // The device goes away: no visit of the calling thread releases it.
    static void Forget(const CAutoDevice& device);

private:
    bool m_bOpen;
};
