#pragma once
// CMessageTarget: an object that receives numbered messages on its owner
// thread, where the user interface would have a window.
//
// A target belongs to the thread that creates it (or to the queue given to
// its constructor). SendMessage runs the handler on the owner thread and
// returns its result: a direct call when the caller is the owner thread,
// otherwise the caller blocks until the owner has handled it. PostMessage
// queues the message and returns at once; messages posted to one target are
// handled in the order they were posted. A message that hands over an owned
// record takes it as a std::unique_ptr (the Send and Post templates) and its
// handler takes it out with TakeMessageRecord; see platform/MessagePayload.h.
//
// Destroy a target on its owner thread (or after that thread has stopped
// delivering): its queued messages are dropped and waiting senders get 0.
// A CTargetHandle stays safe to use after its target is gone.

#include "platform/MessageQueue.h"

#include <memory>

struct CTargetCore
{
    // Guarded by the owner queue's mutex; null once the target is gone.
    CMessageTarget* target = nullptr;
    std::weak_ptr<CMessageQueue> queue;
};

class CTargetHandle
{
public:
    CTargetHandle() = default;
    // 0 when the target is gone.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // False when the target is gone.
    bool PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const;
    // With an owned record, as CMessageTarget's.
    template <class T>
    LRESULT SendMessage(UINT message, WPARAM wParam, std::unique_ptr<T> record) const
    {
        return SendRecord(message, wParam, CMessagePayload(std::move(record)));
    }
    template <class T>
    bool PostMessage(UINT message, WPARAM wParam, std::unique_ptr<T> record) const
    {
        return PostRecord(message, wParam, CMessagePayload(std::move(record)));
    }
    bool bIsAlive() const;

private:
    friend class CMessageTarget;
    explicit CTargetHandle(std::weak_ptr<CTargetCore> core) : m_core(std::move(core)) {}
    LRESULT SendRecord(UINT message, WPARAM wParam, CMessagePayload payload) const;
    bool PostRecord(UINT message, WPARAM wParam, CMessagePayload payload) const;
    bool Post(UINT message, WPARAM wParam, LPARAM lParam, CMessagePayload payload) const;
    std::weak_ptr<CTargetCore> m_core;
};

class CMessageTarget
{
public:
    CMessageTarget();
    explicit CMessageTarget(std::shared_ptr<CMessageQueue> owner);
    CMessageTarget(const CMessageTarget&) = delete;
    CMessageTarget& operator=(const CMessageTarget&) = delete;
    virtual ~CMessageTarget();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // False when the owner thread has ended.
    bool PostMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Hand over an owned record; lParam is its address, and the handler takes
    // it with TakeMessageRecord<T>. One the handler leaves is freed by the
    // layer: when the send returns (also when the target was gone: 0), after a
    // posted message's handler, or when the post fails (false) or the posted
    // message is dropped.
    template <class T> LRESULT SendMessage(UINT message, WPARAM wParam, std::unique_ptr<T> record)
    {
        return SendRecord(message, wParam, CMessagePayload(std::move(record)));
    }
    template <class T> bool PostMessage(UINT message, WPARAM wParam, std::unique_ptr<T> record)
    {
        return PostRecord(message, wParam, CMessagePayload(std::move(record)));
    }

    CTargetHandle GetHandle() const { return CTargetHandle(m_core); }
    const std::shared_ptr<CMessageQueue>& GetOwnerQueue() const { return m_queue; }

protected:
    // The handler, run on the owner thread.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    friend class CMessageQueue;
    LRESULT SendRecord(UINT message, WPARAM wParam, CMessagePayload payload);
    bool PostRecord(UINT message, WPARAM wParam, CMessagePayload payload);

    std::shared_ptr<CMessageQueue> m_queue;
    std::shared_ptr<CTargetCore> m_core;
};
