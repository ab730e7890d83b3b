#pragma once
// RunReceiverHandler: the boundary of a form's handler that talks to the
// receiver (the sweep and measure sheets and their pages, the receiver
// settings panel, the composite sweep band view). A receiver that cannot be
// connected (CUserException) or a driver error (an int) has already been
// reported by the receiver layer: it ends the running handler there, and the
// form stays open with its values as typed. Any other failure passes.
//
// Each of the handler's receiver calls is a CFormReceiverCall, which holds
// the receiver for the call (while a run of the program's test is active,
// as a visit that gives way to the run).
//
// User-interface thread only.

#include "persist/Exception.h"

// Whether a run of the program's test is active.
bool bRunMayHoldDevices();

template <class Handler> void RunReceiverHandler(Handler handler)
{
    try
    {
        handler();
    }
    catch (const CUserException&)
    {
        // The receiver could not be connected; the receiver layer said so.
    }
    catch (int)
    {
        // A driver error the receiver layer has reported.
    }
}
