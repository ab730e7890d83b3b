#pragma once
// CToldFailures: notes, while it lives, the failures of automated-device
// calls that the calling thread told the user of and that are no fault of
// the instrument: a call that another program's control of the instrument
// refused (AS_E_INUSE, told with 11290) and a call that met an asset server
// that had ended or could not be reached (AS_E_NOSERVER, told with 11280 or
// the driver's status). An operation that tells its own outcome (Check
// Device) reads them, so that such a failure is told once, as the device
// told it, and is not taken for a broken instrument. The devices report
// each failing status they tell through Told.
//
// Data: the scope before it on its thread (scopes nest; the innermost
// notes) and what it noted. Made, read and ended on one thread, scoped.

#include "korbelhost/KorbelStatus.h"

class CToldFailures
{
public:
    CToldFailures();
    ~CToldFailures();
    CToldFailures(const CToldFailures&) = delete;
    CToldFailures& operator=(const CToldFailures&) = delete;

    // Another program's control refused a call.
    bool bRefused() const { return m_bRefused; }
    // A call met no asset server.
    bool bServerEnded() const { return m_bServerEnded; }

    // From a device that told the user of the failing status on the calling
    // thread: noted by the thread's innermost scope, if any.
    static void Told(KSTATUS status);

private:
    CToldFailures* const m_pOuter;
    bool m_bRefused = false;
    bool m_bServerEnded = false;
};
