#include "mainapp/CloseOnSignal.h"

#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"

#include <QApplication>
#include <QDialog>

CCloseOnSignal::CCloseOnSignal(CMainAppApp& app) : m_app(app)
{
    QObject::connect(&m_canceller, &QTimer::timeout, &m_canceller,
                     [this] { CancelShownQuestion(); });
}

void CCloseOnSignal::CancelShownQuestion()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog)
        return;
    // At the end a dialog goes as it is: its own Cancel may check values
    // and stay open.
    if (m_bShuttingDown)
        dialog->done(QDialog::Rejected);
    else
        dialog->reject();
}

void CCloseOnSignal::OnSignal()
{
    if (!m_bStarted)
    {
        m_bRequested = true;
        m_canceller.start(CANCEL_POLL_MS);
        return;
    }
    m_bShuttingDown = true;
    m_canceller.start(CANCEL_POLL_MS);
    if (CMainFrame* frame = m_app.pGetMainFrame())
        frame->CloseForShutDown();
    else
        QApplication::quit();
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

bool CCloseOnSignal::bStartUpDone()
{
    m_bStarted = true;
    m_canceller.stop();
    return m_bRequested;
}
