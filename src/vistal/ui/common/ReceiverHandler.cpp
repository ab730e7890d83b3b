#include "vistal/ui/common/ReceiverHandler.h"

#include "devices/EMIReceiver.h"
#include "ordovan/Session.h"
#include "toolwell/AppAccess.h"

bool bRunMayHoldDevices()
{
    const CSession* session = pGetSession();
    return session && session->bRunActive();
}

CEMIReceiver* pReadableReceiver(CEMIReceiver* receiver)
{
    return receiver && !receiver->bHeldElsewhere() ? receiver : nullptr;
}
