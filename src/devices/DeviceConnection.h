#pragma once
// CDeviceConnection: one connection of an automated device to its
// instrument's driver: the driver object the asset server handed out under
// the asset's name (a use of the asset, given back when the connection is
// closed), its IKorbel and role interfaces, the completion sink advised on
// it, whether it initialised the instrument, what it told the driver of its
// event logging, and whether the driver's asset server has ended. The
// device's connect makes it and the device closes it; in between exactly
// one party owns it, as devices/ReceiverHold.h tells.
//
// Threads: used on its owner's thread; the server's end is also noted from
// the thread that hears of it (atomics).

#include "devices/AssetEvent.h"
#include "korbelhost/Korbel.h"
#include "korbelhost/KorbelObject.h"
#include "korbelhost/KorbelStatus.h"
#include "platform/String.h"

#include <atomic>
#include <memory>
#include <utility>

class CDeviceConnection
{
public:
    CDeviceConnection(CString asset, std::shared_ptr<IKorbelObject> object, IKorbel& korbel,
                      std::shared_ptr<void> role)
        : m_sAsset(std::move(asset)), m_pObject(std::move(object)), m_pKorbel(&korbel),
          m_pRole(std::move(role)), m_pSink(std::make_shared<CAssetEvent>())
    {
    }
    CDeviceConnection(const CDeviceConnection&) = delete;
    CDeviceConnection& operator=(const CDeviceConnection&) = delete;

    const CString& sGetAsset() const { return m_sAsset; }
    IKorbelObject& GetObject() const { return *m_pObject; }
    const std::shared_ptr<IKorbelObject>& pGetObject() const { return m_pObject; }
    IKorbel& GetKorbel() const { return *m_pKorbel; }
    // The role interface (a reference to the driver object, or what took
    // its place).
    void* pGetRole() const { return m_pRole.get(); }
    void SetRole(std::shared_ptr<void> role) { m_pRole = std::move(role); }
    const std::shared_ptr<CAssetEvent>& pGetSink() const { return m_pSink; }

    // Initialize has completed over this connection. A connect whose
    // Initialize another program's control refused leaves it false.
    bool bInitialised() const { return m_bInitialised; }
    void SetInitialised() { m_bInitialised = true; }
    // The event logging told to the driver over this connection (-1: none).
    int nGetLoggingSent() const { return m_nLoggingSent; }
    void SetLoggingSent(int on) { m_nLoggingSent = on; }

    // The asset server's end, as its bus told: its status (ASSET_S_OK while
    // the server is there) and whether a hold held the connection then (its
    // calls keep failing; a later hold replaces the connection).
    KSTATUS GetLostStatus() const { return m_lostStatus.load(); }
    bool bLost() const { return !bDriverSucceeded(m_lostStatus.load()); }
    bool bLostWhileHeld() const { return m_bLostWhileHeld.load(); }
    void MarkLost(KSTATUS status, bool held)
    {
        m_bLostWhileHeld = held;
        m_lostStatus = status;
    }
    // The hold that held it when the server ended has ended.
    void ForgetHolder() { m_bLostWhileHeld = false; }

private:
    const CString m_sAsset;
    const std::shared_ptr<IKorbelObject> m_pObject;
    IKorbel* const m_pKorbel; // valid while m_pObject is held
    std::shared_ptr<void> m_pRole;
    const std::shared_ptr<CAssetEvent> m_pSink;
    bool m_bInitialised = false;
    int m_nLoggingSent = -1;
    std::atomic<KSTATUS> m_lostStatus{ASSET_S_OK};
    std::atomic<bool> m_bLostWhileHeld{false};
};
