#include "vistal/ui/common/FormReceiverCall.h"

#include "devices/EMIReceiver.h"
#include "vistal/ui/common/ReceiverHandler.h"

namespace
{
// The owner of the forms' holds.
CObject& FormsOwner()
{
    static CObject owner;
    return owner;
}
} // namespace

CFormReceiverCall::CFormReceiverCall(CEMIReceiver* receiver) : m_visit(bRunMayHoldDevices())
{
    if (!receiver || receiver->bHeldElsewhere())
        return;
    // Outside a visit, that is outside a run (see the header).
    if (!CDeviceVisit::bOpenHere())
    {
        m_hold.emplace(*receiver, &FormsOwner());
        if (!m_hold->bHeld())
            return;
    }
    m_pReceiver = receiver;
}
