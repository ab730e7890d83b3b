#pragma once
// CCallbackTarget: a message target of the thread that makes it, whose
// messages go to a handler its owner gives: the way a window-less object of
// the user interface (a dialog's watcher, a dialog's request end) receives
// posted and sent messages. The handler runs on the owner thread; messages
// left when the target goes are dropped. Owner thread only.

#include "platform/MessageTarget.h"

#include <functional>
#include <utility>

class CCallbackTarget : public CMessageTarget
{
public:
    using Handler = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;

    explicit CCallbackTarget(Handler handler) : m_handler(std::move(handler)) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (m_handler)
            m_handler(message, wParam, lParam);
        return 0;
    }

private:
    Handler m_handler;
};
