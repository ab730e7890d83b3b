/*
 * Records each message that reaches WindowProc under a mutex and answers through the handler when
 * one is set, otherwise with the fixed result. The getters return copies, so tests can read while
 * messages arrive on other threads.
 */
#include "testsupport/RecordingTarget.h"

void CRecordingTarget::SetResult(LRESULT result)
{
    std::lock_guard lock(m_mutex);
    m_result = result;
}

void CRecordingTarget::SetHandler(std::function<LRESULT(UINT, WPARAM, LPARAM)> handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

std::vector<CRecordingTarget::Received> CRecordingTarget::GetReceived() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<UINT> CRecordingTarget::GetMessages() const
{
    std::lock_guard lock(m_mutex);
    std::vector<UINT> messages;
    for (const auto& r : m_received)
        messages.push_back(r.message);
    return messages;
}

size_t CRecordingTarget::nCount(UINT message) const
{
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (const auto& r : m_received)
        n += r.message == message;
    return n;
}

LRESULT CRecordingTarget::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::function<LRESULT(UINT, WPARAM, LPARAM)> handler;
    LRESULT result;
    {
        std::lock_guard lock(m_mutex);
        m_received.push_back(Received{message, wParam, lParam, std::this_thread::get_id()});
        handler = m_handler;
        result = m_result;
    }
    // The handler runs on a copy after the lock is released, so a handler that calls SetResult or
    // the getters does not deadlock on the non-recursive mutex.
    return handler ? handler(message, wParam, lParam) : result;
}
