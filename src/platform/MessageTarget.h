#pragma once
// CMessageTarget: an object that receives numbered messages on its owner
// thread, where the user interface would have a window.
//
// A target belongs to the thread that creates it (or to the queue given to
// its constructor). SendMessage runs the handler on the owner thread and
// returns its result: a direct call when the caller is the owner thread,
// otherwise the caller blocks until the owner has handled it. PostMessage
// queues the message and returns at once; messages posted to one target are
// handled in the order they were posted. A posted record (CMessagePayload) is
// freed by the layer after the handler ran, or when the message is dropped.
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
    // False (the record freed) when the target is gone.
    bool PostMessage(UINT message, WPARAM wParam, LPARAM lParam,
                     CMessagePayload payload = CMessagePayload()) const;
    bool bIsAlive() const;

private:
    friend class CMessageTarget;
    explicit CTargetHandle(std::weak_ptr<CTargetCore> core) : m_core(std::move(core)) {}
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
    // False (the record freed) when the owner thread has ended.
    bool PostMessage(UINT message, WPARAM wParam, LPARAM lParam,
                     CMessagePayload payload = CMessagePayload());
    // Posts a record that the layer frees; lParam is its address.
    template <class T> bool PostMessage(UINT message, WPARAM wParam, std::unique_ptr<T> record)
    {
        LPARAM lParam = reinterpret_cast<LPARAM>(record.get());
        return PostMessage(message, wParam, lParam, CMessagePayload(std::move(record)));
    }

    CTargetHandle GetHandle() const { return CTargetHandle(m_core); }
    const std::shared_ptr<CMessageQueue>& GetOwnerQueue() const { return m_queue; }

protected:
    // The handler, run on the owner thread.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    friend class CMessageQueue;
    std::shared_ptr<CMessageQueue> m_queue;
    std::shared_ptr<CTargetCore> m_core;
};
