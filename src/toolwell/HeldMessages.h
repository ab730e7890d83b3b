#pragma once
// CHeldMessages: a layer of the user messages that holds back the boxes
// which only tell (their one button OK) while it lives, so that none opens
// in the middle of something that must not wait for the user (a write that
// holds the resource library's write lock, which every other program waits
// for). Each such box is answered with OK at once and kept, each text once
// in the order it came; TakeHeld hands them over to be shown once that has
// ended. A box that asks (any other buttons) and the error dialog pass on at
// once, as the caller needs the answer now. The wait cursor passes on.
//
// Data: the boxes held, without their owner windows (a window may be gone
// by the time they are shown: they are shown over the active window).
// Made and ended on one thread, scoped (CThreadUserMessages).

#include "toolwell/ThreadUserMessages.h"

#include <vector>

class CHeldMessages : public CThreadUserMessages
{
public:
    CHeldMessages() = default;
    CHeldMessages(const CHeldMessages&) = delete;
    CHeldMessages& operator=(const CHeldMessages&) = delete;

    int nMessageBox(const CMessageBoxRequest& request) override;

    // The boxes held so far, in order; the layer holds none afterwards.
    std::vector<CMessageBoxRequest> TakeHeld();
    // Shows the boxes through the user messages of the calling thread.
    static void Show(const std::vector<CMessageBoxRequest>& boxes);

private:
    std::vector<CMessageBoxRequest> m_held;
};
