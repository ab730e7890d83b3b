/*
 * Each abort runs while the mutex is held, so Revoke blocks until a running abort returns.
 */
#include "ordovan/RunAbortRight.h"

bool CRunAbortRight::bExercise(const std::function<void()>& abort)
{
    std::lock_guard lock(m_mutex);
    if (m_bRevoked)
        return false;
    // If abort throws, the exception propagates and lock_guard still releases the mutex.
    abort();
    return true;
}

void CRunAbortRight::Revoke()
{
    std::lock_guard lock(m_mutex);
    m_bRevoked = true;
}
