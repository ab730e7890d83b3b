#pragma once
// CThreadUserMessages: a layer of the user messages that only the thread
// which made it reaches. While it lives, user_messages::Get() answers it on
// that thread and, on every other thread, what it answered before, so that
// a worker's box or wait cursor never calls a layer that is ending on the
// user-interface thread. Every message passes on to what the thread had
// before the layer (Next): the thread's layer before it, or the
// implementation installed for the whole process at the time of the call.
// A derived class overrides what it looks at and passes the message on.
//
// Data: the thread's layer before it. Made and ended on one thread, the
// layers of a thread in the reverse order of their making (scoped).

#include "toolwell/UserMessages.h"

class CThreadUserMessages : public IUserMessages
{
public:
    CThreadUserMessages(const CThreadUserMessages&) = delete;
    CThreadUserMessages& operator=(const CThreadUserMessages&) = delete;

    int nMessageBox(const CMessageBoxRequest& request) override;
    bool bErrorDialog(QWidget* pParent, const CString& text) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // The calling thread's innermost layer; null when it has none.
    static CThreadUserMessages* pOfThisThread();

protected:
    CThreadUserMessages();
    ~CThreadUserMessages() override;

    // What the thread had before this layer.
    IUserMessages& Next() const;

private:
    CThreadUserMessages* const m_pOuter;
};
