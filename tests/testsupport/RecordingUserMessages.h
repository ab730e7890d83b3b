#pragma once
// A user-message implementation for tests: it records every box and error
// dialog with the thread that asked, and answers from a script (the box's
// default button, or OK, when the script is empty). Installed while it lives.

#include "toolwell/UserMessages.h"

#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CRecordingUserMessages : public IUserMessages
{
public:
    struct Shown
    {
        bool bErrorDialog;
        CMessageBoxRequest request; // for the error dialog: text and parent only
        std::thread::id thread;
    };

    CRecordingUserMessages();
    ~CRecordingUserMessages() override;
    CRecordingUserMessages(const CRecordingUserMessages&) = delete;
    CRecordingUserMessages& operator=(const CRecordingUserMessages&) = delete;

    void AnswerBox(int answer);
    void AnswerErrorDialog(bool bOk);
    // Called on the asking thread as each box or dialog is shown, before it
    // is answered (to look at what else the screen shows then).
    void OnShown(std::function<void()> look);

    std::vector<Shown> GetShown() const;
    // The texts shown, in order.
    std::vector<CString> GetTexts() const;
    // The string ids of the boxes shown, in order (0 for a box without one).
    std::vector<unsigned int> GetIds() const;

    int nMessageBox(const CMessageBoxRequest& request) override;
    bool bErrorDialog(QWidget* pParent, const CString& text) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    // Begins less ends: > 0 while the wait cursor is shown.
    int nWaitCursorDepth() const;

private:
    std::function<void()> LookOnShown() const;

    mutable std::mutex m_mutex;
    std::vector<Shown> m_shown;
    std::deque<int> m_boxAnswers;
    std::deque<bool> m_dialogAnswers;
    std::function<void()> m_onShown;
    int m_nWaitCursor = 0;
};
