#pragma once
// CCloseOnSignal: what a closing signal (SIGTERM, SIGINT) does to the main
// program. During start-up it cancels the modal questions as they show (and
// start-up's end then closes the window); afterwards it closes the main
// window without the save question, each question shown meanwhile
// cancelled as it shows (without the question's own checks), so that none
// holds the end up. Questions can also be cancelled without a close, for a
// while (CancelQuestions, StopCancelling).
//
// Data: the application (the caller's, outliving this), the timer that
// looks for a question to cancel, and where start-up and the close stand.
// User-interface thread only.

#include <QTimer>

class CMainAppApp;

class CCloseOnSignal
{
public:
    // How often a close looks for a question to cancel.
    static constexpr int CANCEL_POLL_MS = 10;

    explicit CCloseOnSignal(CMainAppApp& app);
    CCloseOnSignal(const CCloseOnSignal&) = delete;
    CCloseOnSignal& operator=(const CCloseOnSignal&) = delete;

    // A closing signal came.
    void OnSignal();
    // Questions are cancelled as they show, without a close, until
    // StopCancelling (or the end of start-up).
    void CancelQuestions();
    void StopCancelling();
    // Start-up is over; true when a close came meanwhile.
    bool bStartUpDone();

private:
    void CancelShownQuestion();

    CMainAppApp& m_app;
    QTimer m_canceller;
    bool m_bStarted = false;
    bool m_bRequested = false;
    bool m_bShuttingDown = false;
};
