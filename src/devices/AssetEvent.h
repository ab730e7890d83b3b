#pragma once
// CAssetEvent: the completion-event sink of one connection of an automated
// device (CDeviceConnection). The connection is made with it, the device
// attaches it to itself, and the asset-event thread advises it on the driver
// object's connection point; the driver then calls AEvent (on the driver's
// own thread) after every asynchronous call, and the sink hands the callback
// id to its device when the event carries the sink's own cookie. A driver
// whose server has gone tells the device so through the sink.
//
// Members: the device (null when not advised or detached), the advised flag
// and the advise cookie, all under one mutex. AEvent holds that mutex while
// it hands an id to the device, so Detach, which clears the device, returns
// only when no event is reaching the device any more: a device that goes
// away detaches its sink first. The lock is never held across a call into
// the driver (Unadvise waits for events being delivered).
//
// Ownership: shared; the driver's connection point holds it from Advise to
// Unadvise, and its connection holds it while it lives. Every
// operation may be called from any thread.

#include "korbelhost/KorbelEvent.h"
#include "korbelhost/KorbelObject.h"

#include <memory>
#include <mutex>

class CAutoDevice;

class CAssetEvent : public IKorbelEvent, public std::enable_shared_from_this<CAssetEvent>
{
public:
    CAssetEvent() = default;
    CAssetEvent(const CAssetEvent&) = delete;
    CAssetEvent& operator=(const CAssetEvent&) = delete;

    // When not advised yet: keeps the device (the asset-event thread does
    // this while the device cannot go away).
    void Attach(CAutoDevice* device);
    // When not advised yet and a device is kept: advises the sink on the
    // driver object; the flag is set only when that succeeds. Returns the
    // advised flag. A device detached meanwhile is never reached.
    bool Advise(IKorbelObject& driver);
    // Attach, then Advise.
    bool Advise(CAutoDevice* device, IKorbelObject& driver);
    // Only when advised (a sink its device let go of too): clears cookie,
    // flag and device, then unadvises with the former cookie and returns the
    // driver's status; ASSET_E_FAIL when nothing was advised.
    KSTATUS Unadvise(IKorbelObject& driver);
    long lGetCookie() const;
    bool bIsAdvised() const;
    // Forgets device when it is the kept one: no event reaches it after this
    // returns.
    void Detach(const CAutoDevice* device);

    // Hands callbackId to the device when cookie is the sink's own and a
    // device is kept; always succeeds.
    KSTATUS AEvent(long callbackId, const CString& text1, const CString& text2,
                   long cookie) noexcept override;
    // Tells the device, when one is kept and the sink is advised, that its
    // driver's server has gone (CAutoDevice::HandleServerLost).
    void ServerLost(KSTATUS status) noexcept override;

private:
    mutable std::mutex m_mutex;
    CAutoDevice* m_pDevice = nullptr;
    bool m_bAdvised = false;
    long m_lCookie = 0;
};
