#include "mainapp/CloseOnSignal.h"

#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"

#include <QApplication>
#include <QDialog>
#include <QThread>

namespace
{
// The loop level of the application's own event loop.
constexpr int OUTERMOST_LOOP = 1;
} // namespace

CCloseOnSignal::CCloseOnSignal(CMainAppApp& app) : m_app(app)
{
    QObject::connect(&m_canceller, &QTimer::timeout, &m_canceller,
                     [this] { CancelShownQuestion(); });
}

void CCloseOnSignal::CancelShownQuestion()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog)
    {
        if (m_bShuttingDown)
            CloseOnceUnwound();
        return;
    }
    // At the end a dialog goes as it is: its own Cancel may check values
    // and stay open.
    if (m_bShuttingDown)
        dialog->done(QDialog::Rejected);
    else
        dialog->reject();
}

bool CCloseOnSignal::bUnwound() const
{
    return QThread::currentThread()->loopLevel() <= OUTERMOST_LOOP ||
           std::chrono::steady_clock::now() >= m_unwindDeadline;
}

void CCloseOnSignal::CloseOnceUnwound()
{
    // A cancelled question's loop ends once the handler that runs now (this
    // one's caller) has returned; the close waits for that, on a later tick.
    if (m_bClosed || m_bClosePosted || !bUnwound())
        return;
    // Closed from the event loop, not from this tick: a timer does not fire
    // again while its own handler runs, and the close waits for the run,
    // whose end may show questions to cancel. A box that the run's worker
    // sent meanwhile may have started its loop, and the posted close then
    // runs inside it: it leaves the close to a later tick.
    m_bClosePosted = true;
    QTimer::singleShot(0, &m_canceller,
                       [this]
                       {
                           m_bClosePosted = false;
                           if (m_bClosed || !bUnwound())
                               return;
                           m_bClosed = true;
                           if (CMainFrame* frame = m_app.pGetMainFrame())
                               frame->CloseForShutDown();
                           else
                               QApplication::quit();
                       });
}

void CCloseOnSignal::OnSignal()
{
    if (!m_bStarted)
    {
        m_bRequested = true;
        m_canceller.start(CANCEL_POLL_MS);
        return;
    }
    if (m_bShuttingDown)
        return;
    m_bShuttingDown = true;
    m_unwindDeadline = std::chrono::steady_clock::now() + UNWIND_WAIT;
    // The run stops before its questions are cancelled, so that a step
    // whose box is cancelled ends the run instead of going on.
    CSession* test = m_app.pGetSession();
    if (CSequence* sequence = test ? test->pGetSequence() : nullptr)
        sequence->Stop();
    m_canceller.start(CANCEL_POLL_MS);
    CancelShownQuestion();
}

void CCloseOnSignal::CancelQuestions()
{
    m_canceller.start(CANCEL_POLL_MS);
}

void CCloseOnSignal::StopCancelling()
{
    if (!m_bShuttingDown)
        m_canceller.stop();
}

void CCloseOnSignal::StartUpDone()
{
    m_bStarted = true;
    m_canceller.stop();
    if (m_bRequested)
        OnSignal();
}
