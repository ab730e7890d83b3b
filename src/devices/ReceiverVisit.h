#pragma once
// CReceiverVisit: a reading of a receiver that gives way (the main window's
// forms and requests while a run of this program is active): a hold that
// holds only while no operation of another thread holds the device, takes
// neither the control lock nor anything at the asset server, and closes the
// connection at its end. The rule: devices/ReceiverHold.h.

#include "devices/ReceiverHold.h"

class CReceiverVisit : public CReceiverHold
{
public:
    explicit CReceiverVisit(CAutoDevice& device) : CReceiverHold(device) {}
};
