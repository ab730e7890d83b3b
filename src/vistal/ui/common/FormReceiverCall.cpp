/*
 * Picks the hold for a form's call: a visit when bRunMayHoldDevices() is true, otherwise a request
 * hold owned by one object that all forms share; the receiver is given out only when the hold took
 * it.
 */
#include "vistal/ui/common/FormReceiverCall.h"

#include "devices/EMIReceiver.h"
#include "devices/ReceiverRequestHold.h"
#include "devices/ReceiverVisit.h"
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

CFormReceiverCall::CFormReceiverCall(CEMIReceiver* receiver)
{
    if (!receiver)
        return;
    if (bRunMayHoldDevices())
        m_hold = std::make_unique<CReceiverVisit>(*receiver);
    else
        m_hold = std::make_unique<CReceiverRequestHold>(*receiver, &FormsOwner());
    if (m_hold->bHeld())
        m_pReceiver = receiver;
}
