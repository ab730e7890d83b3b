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

CFormReceiverCall::CFormReceiverCall(CEMIReceiver* receiver)
{
    if (!receiver)
        return;
    if (bRunMayHoldDevices())
        m_hold.emplace(*receiver, CReceiverHold::GIVE_WAY);
    else
        m_hold.emplace(*receiver, &FormsOwner(), 0, CReceiverHold::CONNECTION::KEEP);
    if (m_hold->bHeld())
        m_pReceiver = receiver;
}
