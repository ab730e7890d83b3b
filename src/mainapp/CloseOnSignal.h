#pragma once
// CCloseOnSignal: what a closing signal (SIGTERM, SIGINT) does to the main
// program. During start-up it cancels the modal questions as they show, and
// start-up's end then goes on as a signal after it (a test that a cancelled
// question changed is not saved either); afterwards it stops a running test
// at once, cancels each question shown (without the question's own checks),
// and closes the main window without the save question once every event
// loop that a question ran has ended, so that no box, and no worker waiting
// on one, holds the end up. Questions can also be cancelled without a close,
// for a while (CancelQuestions, StopCancelling).
//
// The close waits for the nested loops because the window's close waits for
// the run's worker: waited for inside a box that the worker shows (or that
// a step of the run holds open), that box could not return before the wait
// is over, and the worker would wait for it. A loop that is not a question's
// ends by itself; the close waits for it at most UNWIND_WAIT.
//
// Data: the application (the caller's, outliving this), the timer that
// looks for a question to cancel, and where start-up and the close stand.
// User-interface thread only.

#include <QTimer>

#include <chrono>

class CMainAppApp;

class CCloseOnSignal
{
public:
    // How often a close looks for a question to cancel.
    static constexpr int CANCEL_POLL_MS = 10;
    // How long a close waits for nested event loops to end.
    static constexpr std::chrono::seconds UNWIND_WAIT{2};

    explicit CCloseOnSignal(CMainAppApp& app);
    CCloseOnSignal(const CCloseOnSignal&) = delete;
    CCloseOnSignal& operator=(const CCloseOnSignal&) = delete;

    // A closing signal came.
    void OnSignal();
    // Questions are cancelled as they show, without a close, until
    // StopCancelling (or the end of start-up).
    void CancelQuestions();
    void StopCancelling();
    // Start-up is over: a close that came meanwhile goes on now, from the
    // event loop that follows.
    void StartUpDone();

private:
    // Cancels the question shown, if any; at the end, closes the main window
    // once no question is left and the event loop is the outermost one.
    void CancelShownQuestion();
    void CloseOnceUnwound();
    // True in the outermost event loop, or once the close has waited long
    // enough for the nested ones.
    bool bUnwound() const;

    CMainAppApp& m_app;
    QTimer m_canceller;
    bool m_bStarted = false;
    bool m_bRequested = false;
    bool m_bShuttingDown = false;
    bool m_bClosePosted = false;
    bool m_bClosed = false;
    std::chrono::steady_clock::time_point m_unwindDeadline;
};
