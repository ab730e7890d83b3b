#pragma once
// IKorbelEvent: the sink through which a driver object reports the completion
// of an asynchronous call (Initialize, Setup, Preset, Sweep). A client advises
// its sink on the driver object (IKorbelObject::Advise) and passes the advise
// cookie it got with every asynchronous call; the driver then calls AEvent on
// every advised sink with the callback id of the call and that cookie, and
// each sink acts only on its own cookie.
//
// AEvent runs on the driver's own thread, after the call it completes has
// returned. It must return soon, throws nothing, and must not give up the
// last reference to the driver object (the driver cannot join the thread it
// is running on).
//
// A driver object reached in another process (over the bus) can be lost with
// its server: the object then calls ServerLost once on every advised sink,
// and no completion awaited through it will come any more. It runs on the
// object's event thread under the same rules as AEvent. A driver object in
// the process never calls it.

#include "korbelhost/KorbelStatus.h"
#include "platform/String.h"

#include <string_view>

class IKorbelEvent
{
public:
    static constexpr std::string_view IID = "IKorbelEvent";

    virtual ~IKorbelEvent() = default;
    // callbackId: ASSET_CB_INITIALIZE, RCV_CB_SETUP, ...; the two texts carry
    // nothing the system reads. Returns success.
    virtual KSTATUS AEvent(long callbackId, const CString& text1, const CString& text2,
                           long cookie) noexcept = 0;
    // The driver object's server has gone; status is the status the awaited
    // operations end with (AS_E_NOSERVER). Does nothing unless overridden.
    virtual void ServerLost(KSTATUS /*status*/) noexcept {}
};
