#pragma once
// CReceiverCommandHold: a receiver command's hold (a command of the
// Receiver menu, Check Device, a run's band or its cutting): an operation's
// hold that closes the connection at its end. The rule:
// devices/ReceiverHold.h.

#include "devices/ReceiverHold.h"

class CReceiverCommandHold : public CReceiverHold
{
public:
    CReceiverCommandHold(CAutoDevice& device, CObject* owner)
        : CReceiverHold(device, owner, END::CLOSE)
    {
    }
};
