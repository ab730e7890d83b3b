/*
 * Implements the send and post calls of a target and of its handle, each forwarding to the owner
 * queue's Send or Post with the target's shared core. A target holds its queue and its core
 * strongly. A handle holds the core only weakly, and the core holds its queue weakly, so every
 * handle call locks both first and answers 0 or false when either is gone. A record travels as a
 * CMessagePayload whose address is passed as lParam.
 */
#include "platform/MessageTarget.h"

CMessageTarget::CMessageTarget() : CMessageTarget(CMessageQueue::Current()) {}

CMessageTarget::CMessageTarget(std::shared_ptr<CMessageQueue> owner)
    : m_queue(std::move(owner)), m_core(std::make_shared<CTargetCore>())
{
    m_core->target = this;
    // Weak, so a core reached through a handle never keeps a thread's queue alive.
    m_core->queue = m_queue;
}

CMessageTarget::~CMessageTarget()
{
    m_queue->Detach(*m_core);
}

LRESULT CMessageTarget::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_queue->Send(m_core, message, wParam, lParam);
}

bool CMessageTarget::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_queue->Post(m_core, message, wParam, lParam, CMessagePayload());
}

LRESULT CMessageTarget::SendRecord(UINT message, WPARAM wParam, CMessagePayload payload)
{
    // The payload is passed by address, not moved, so it lives on this frame until Send returns; a
    // record the handler leaves is freed on that return.
    return m_queue->Send(m_core, message, wParam, payload.GetAddress(), &payload);
}

bool CMessageTarget::PostRecord(UINT message, WPARAM wParam, CMessagePayload payload)
{
    // The address is read before the move, because the order in which call arguments are evaluated
    // is unspecified.
    const LPARAM lParam = payload.GetAddress();
    return m_queue->Post(m_core, message, wParam, lParam, std::move(payload));
}

LRESULT CMessageTarget::WindowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

LRESULT CTargetHandle::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    auto core = m_core.lock();
    if (!core)
        return 0;
    auto queue = core->queue.lock();
    return queue ? queue->Send(core, message, wParam, lParam) : 0;
}

LRESULT CTargetHandle::SendRecord(UINT message, WPARAM wParam, CMessagePayload payload) const
{
    auto core = m_core.lock();
    if (!core)
        return 0;
    auto queue = core->queue.lock();
    return queue ? queue->Send(core, message, wParam, payload.GetAddress(), &payload) : 0;
}

bool CTargetHandle::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return Post(message, wParam, lParam, CMessagePayload());
}

bool CTargetHandle::PostRecord(UINT message, WPARAM wParam, CMessagePayload payload) const
{
    const LPARAM lParam = payload.GetAddress();
    return Post(message, wParam, lParam, std::move(payload));
}

bool CTargetHandle::Post(UINT message, WPARAM wParam, LPARAM lParam, CMessagePayload payload) const
{
    auto core = m_core.lock();
    if (!core)
        return false;
    auto queue = core->queue.lock();
    return queue && queue->Post(core, message, wParam, lParam, std::move(payload));
}

bool CTargetHandle::bIsAlive() const
{
    auto core = m_core.lock();
    if (!core)
        return false;
    auto queue = core->queue.lock();
    if (!queue)
        return false;
    std::lock_guard lock(queue->m_mutex);
    return core->target != nullptr;
}
