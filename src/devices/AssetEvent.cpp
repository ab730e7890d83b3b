/*
 * Keeps the device pointer, advised flag and cookie under one mutex. Attach and Advise set them
 * up, AEvent and ServerLost reach the device only while they match, and Unadvise and Detach clear
 * them.
 */
#include "devices/AssetEvent.h"

#include "devices/AutoDevice.h"

void CAssetEvent::Attach(CAutoDevice* device)
{
    std::lock_guard lock(m_mutex);
    if (!m_bAdvised)
        m_pDevice = device;
}

bool CAssetEvent::Advise(IKorbelObject& driver)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_bAdvised || !m_pDevice)
            return m_bAdvised;
    }
    long cookie = 0;
    const KSTATUS status = driver.Advise(shared_from_this(), cookie);
    std::lock_guard lock(m_mutex);
    if (bDriverSucceeded(status))
    {
        m_bAdvised = true;
        m_lCookie = cookie;
    }
    return m_bAdvised;
}

bool CAssetEvent::Advise(CAutoDevice* device, IKorbelObject& driver)
{
    Attach(device);
    return Advise(driver);
}

KSTATUS CAssetEvent::Unadvise(IKorbelObject& driver)
{
    long cookie = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_bAdvised)
            return ASSET_E_FAIL;
        // The cookie is copied and the state cleared before the driver call. An event arriving
        // during Unadvise then finds the flag false and is dropped.
        cookie = m_lCookie;
        m_lCookie = 0;
        m_bAdvised = false;
        m_pDevice = nullptr;
    }
    return driver.Unadvise(cookie);
}

long CAssetEvent::lGetCookie() const
{
    std::lock_guard lock(m_mutex);
    return m_lCookie;
}

bool CAssetEvent::bIsAdvised() const
{
    std::lock_guard lock(m_mutex);
    return m_bAdvised;
}

void CAssetEvent::Detach(const CAutoDevice* device)
{
    std::lock_guard lock(m_mutex);
    if (m_pDevice == device)
        m_pDevice = nullptr;
}

KSTATUS CAssetEvent::AEvent(long callbackId, const CString&, const CString&, long cookie) noexcept
{
    std::lock_guard lock(m_mutex);
    // Example: a sink advised with cookie 7 ignores an event carrying cookie 3, yet still returns
    // ASSET_S_OK.
    if (m_pDevice && m_bAdvised && cookie == m_lCookie)
        m_pDevice->HandleCompletionCallback(callbackId);
    return ASSET_S_OK;
}

void CAssetEvent::ServerLost(KSTATUS status) noexcept
{
    std::lock_guard lock(m_mutex);
    if (m_pDevice && m_bAdvised)
        m_pDevice->HandleServerLost(status);
}
