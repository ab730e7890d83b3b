#pragma once
// CReceiverRequestHold: a request's or a form's hold on a receiver (a
// request of the test, a form's call, the signal path's correction, the
// hand-back's steps): an operation's hold that puts the connection back at
// its end for the next hold of any thread, unless a run holds the device
// (then it closes it). The rule: devices/ReceiverHold.h.

#include "devices/ReceiverHold.h"

class CReceiverRequestHold : public CReceiverHold
{
public:
    CReceiverRequestHold(CAutoDevice& device, CObject* owner)
        : CReceiverHold(device, owner, END::PUT_BACK)
    {
    }
};
