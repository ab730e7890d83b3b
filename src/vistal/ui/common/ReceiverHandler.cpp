/*
 * False without a session; otherwise the session's run-active state.
 */
#include "vistal/ui/common/ReceiverHandler.h"

#include "ordovan/Session.h"
#include "toolwell/AppAccess.h"

bool bRunMayHoldDevices()
{
    const CSession* session = pGetSession();
    return session && session->bRunActive();
}
