#pragma once
// A message target that records every message it gets (number, parameters,
// the thread that handled it) and answers with a settable result.

#include "platform/MessageTarget.h"

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CRecordingTarget : public CMessageTarget
{
public:
    struct Received
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::thread::id thread;
    };

    CRecordingTarget() = default;
    explicit CRecordingTarget(std::shared_ptr<CMessageQueue> owner)
        : CMessageTarget(std::move(owner))
    {
    }

    // The answer to every message (0 by default), or a handler that gives it.
    void SetResult(LRESULT result);
    void SetHandler(std::function<LRESULT(UINT, WPARAM, LPARAM)> handler);

    std::vector<Received> GetReceived() const;
    std::vector<UINT> GetMessages() const;
    size_t nCount(UINT message) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    mutable std::mutex m_mutex;
    std::vector<Received> m_received;
    LRESULT m_result = 0;
    std::function<LRESULT(UINT, WPARAM, LPARAM)> m_handler;
};
