/*
 * Keeps, under one mutex, the settings-change count that the watched client's data calls should
 * meet. Begin resets the watch, the first readable BeforeChange of a set-up notes the count, and
 * each AfterChange adds one. bKept compares the count read at a data call, and DataTaken makes the
 * next change start a new set-up.
 */
#include "korbelhost/bus/SettingsWatch.h"

void CSettingsWatch::Begin(const std::string& client)
{
    std::lock_guard lock(m_mutex);
    m_sClient = client;
    m_bNoted = false;
    m_bSetUpDue = true;
}

void CSettingsWatch::BeforeChange(const std::string& client, std::optional<std::uint64_t> count)
{
    std::lock_guard lock(m_mutex);
    // A missing count leaves the set-up due, so the next readable change notes the count instead.
    if (!bWatches(client) || !m_bSetUpDue || !count)
        return;
    m_nExpected = *count;
    m_bNoted = true;
    m_bSetUpDue = false;
}

void CSettingsWatch::AfterChange(const std::string& client)
{
    std::lock_guard lock(m_mutex);
    if (bWatches(client) && m_bNoted)
        ++m_nExpected;
}

bool CSettingsWatch::bKept(const std::string& client, std::optional<std::uint64_t> count)
{
    std::lock_guard lock(m_mutex);
    if (!bWatches(client) || !count)
        return true;
    if (!m_bNoted)
    {
        // No set-up since the watch began: nothing to compare yet.
        m_nExpected = *count;
        m_bNoted = true;
        return true;
    }
    return *count == m_nExpected;
}

void CSettingsWatch::DataTaken(const std::string& client)
{
    std::lock_guard lock(m_mutex);
    if (bWatches(client))
        m_bSetUpDue = true;
}
