#pragma once
// A thread that plays the user-interface thread in tests: it owns message
// targets created through Invoke and delivers their messages until the loop
// is destroyed.

#include "platform/MessageQueue.h"

#include <memory>
#include <optional>
#include <thread>
#include <type_traits>

class CHeadlessLoop
{
public:
    CHeadlessLoop();
    // Ends the loop (after the messages posted before) and joins its thread.
    ~CHeadlessLoop();
    CHeadlessLoop(const CHeadlessLoop&) = delete;
    CHeadlessLoop& operator=(const CHeadlessLoop&) = delete;

    const std::shared_ptr<CMessageQueue>& Queue() const { return m_queue; }
    std::thread::id ThreadId() const { return m_thread.get_id(); }

    // Runs fn on the loop's thread and returns its result.
    template <class F> auto Invoke(F fn) -> decltype(fn())
    {
        using R = decltype(fn());
        if constexpr (std::is_void_v<R>)
        {
            m_queue->Invoke(
                [&]
                {
                    fn();
                    return LRESULT(0);
                });
        }
        else
        {
            std::optional<R> result;
            m_queue->Invoke(
                [&]
                {
                    result.emplace(fn());
                    return LRESULT(0);
                });
            return std::move(*result);
        }
    }

private:
    std::shared_ptr<CMessageQueue> m_queue;
    std::thread m_thread;
};
