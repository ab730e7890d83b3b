#pragma once
// CMessagePayload: the owned record of one message, and how its handler gets it.
//
// A message that hands a record over carries it as a std::unique_ptr of its
// type, never as an integer cast of a raw pointer:
//
//     target.PostMessage(WM_PROMPT_CONTINUE, 0, std::make_unique<CString>(text));
//     target.SendMessage(WM_PROMPT_CONTINUE, 0, std::make_unique<CString>(text));
//
// and its handler (WindowProc, while it runs) takes it out of the message:
//
//     if (auto text = TakeMessageRecord<CString>(lParam)) ... // now the handler's
//
// or only reads it in place with PeekMessageRecord, leaving it to the layer.
// The record's type is the T of the unique_ptr that was sent (send a derived
// record as a unique_ptr of the type the handler takes). Both functions check
// that lParam is the record of the message being handled on this thread and
// that T is its type, and give null otherwise: for a message without a record,
// a record of another type, or the record of an outer message while a nested
// message is handled (a handler lends a record to a synchronous send as a plain
// lParam, and the receiver of that send only borrows it).
//
// The record is freed exactly once: by the handler that took it, or else by
// the layer (CMessageTarget and CMessageQueue) - a posted record after its
// handler ran or when its message is dropped (the target or its thread gone,
// the post refused), a sent record when the send returns, whether or not it
// was delivered. lParam is the record's address; the message's wParam is free.
//
// CMessagePayload holds the record with its type for the layer; senders and
// handlers do not use it directly. All of it is used on one thread at a time:
// a sent record is touched by the owner thread only while the sender waits.

#include "platform/Messages.h"

#include <memory>
#include <typeinfo>

class CMessagePayload
{
public:
    CMessagePayload() = default;
    template <class T>
    explicit CMessagePayload(std::unique_ptr<T> record)
        : m_record(record.release(), &Free<T>), m_type(&typeid(T))
    {
    }

    bool bHasRecord() const { return m_record != nullptr; }
    // The record's address, which its message carries as lParam (0 without one).
    LPARAM GetAddress() const { return reinterpret_cast<LPARAM>(m_record.get()); }

    // Makes a payload (null: none) the record of the message the calling thread
    // handles until this scope ends; the layer puts one around every handler it
    // calls, so a nested message hides the outer message's record.
    class CDelivery
    {
    public:
        explicit CDelivery(CMessagePayload* payload);
        CDelivery(const CDelivery&) = delete;
        CDelivery& operator=(const CDelivery&) = delete;
        ~CDelivery();

    private:
        CMessagePayload* m_previous;
    };

    // The record of the message being handled on this thread when it is at
    // lParam and of the given type; null otherwise.
    static void* pDelivered(LPARAM lParam, const std::type_info& type);
    // As pDelivered, and the layer no longer frees it.
    static void* pTakeDelivered(LPARAM lParam, const std::type_info& type);

private:
    template <class T> static void Free(void* p) { delete static_cast<T*>(p); }

    std::unique_ptr<void, void (*)(void*)> m_record{nullptr, nullptr};
    const std::type_info* m_type = nullptr;
};

// The record of the message being handled, now owned by the caller; null when
// the message has no record of type T at lParam (see above).
template <class T> std::unique_ptr<T> TakeMessageRecord(LPARAM lParam)
{
    return std::unique_ptr<T>(static_cast<T*>(CMessagePayload::pTakeDelivered(lParam, typeid(T))));
}

// The record of the message being handled, read in place: the layer still
// frees it, so the pointer is valid only until the handler returns.
template <class T> T* PeekMessageRecord(LPARAM lParam)
{
    return static_cast<T*>(CMessagePayload::pDelivered(lParam, typeid(T)));
}
