/*
 * Tracks, per thread, which payload the running handler may see. CDelivery pushes and pops it like
 * a stack through m_previous, and a lookup gives the record only when both its address and its
 * type match.
 */
#include "platform/MessagePayload.h"

namespace
{
// The payload of the message the thread is handling now (null: none).
thread_local CMessagePayload* t_delivered = nullptr;
} // namespace

CMessagePayload::CDelivery::CDelivery(CMessagePayload* payload) : m_previous(t_delivered)
{
    t_delivered = payload;
}

CMessagePayload::CDelivery::~CDelivery()
{
    t_delivered = m_previous;
}

void* CMessagePayload::pDelivered(LPARAM lParam, const std::type_info& type)
{
    const CMessagePayload* payload = t_delivered;
    if (!payload || !payload->m_record || payload->GetAddress() != lParam ||
        *payload->m_type != type)
        return nullptr;
    return payload->m_record.get();
}

void* CMessagePayload::pTakeDelivered(LPARAM lParam, const std::type_info& type)
{
    if (!pDelivered(lParam, type))
        return nullptr;
    // release leaves m_record null, so a second take or peek for the same message gives null.
    return t_delivered->m_record.release();
}
