/*
 * Records each appended blob as its own byte copy, or returns false without recording while
 * refusal is on.
 */
#include "testsupport/FakeEventHost.h"

bool FakeEventHost::bAppendToLog(std::span<const std::uint8_t> blob)
{
    if (m_bRefuse)
        return false;
    std::lock_guard lock(m_mutex);
    m_appended.emplace_back(blob.begin(), blob.end());
    return true;
}

std::vector<std::vector<std::uint8_t>> FakeEventHost::Appended() const
{
    std::lock_guard lock(m_mutex);
    return m_appended;
}
