#pragma once
// RunReceiverHandler: the boundary of a form's handler that talks to the
// receiver (the sweep and measure sheets and their pages, the receiver
// settings panel, the composite sweep band view). A receiver that cannot be
// connected (CUserException) or a driver error (an int) has already been
// reported by the receiver layer: it ends the running handler there, and the
// form stays open with its values as typed. Any other failure passes.
//
// While a run of the program's test is active its worker may command the
// receiver: a handler's reads are then a visit (CDeviceVisit), which leaves
// no connection of this thread behind and never uses the worker's (the
// receiver refuses such a call without a message, and the handler ends as
// for a receiver that cannot be connected). Each of the handler's receiver
// calls is a CFormReceiverCall, which holds the receiver for the call.
//
// User-interface thread only.

#include "devices/DeviceVisit.h"
#include "persist/Exception.h"

// Whether a run of the program's test is active.
bool bRunMayHoldDevices();

template <class Handler> void RunReceiverHandler(Handler handler)
{
    CDeviceVisit visit(bRunMayHoldDevices());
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
