// The main program Z3107K: the Qt application, the program's services, and
// the application object's start-up, event loop and shut-down. SIGTERM and
// SIGINT close the main window as the user would, so the program shuts down
// in its usual order and ends with exit code 0. A signal that comes while
// start-up still asks its questions (the receiver setup wizard, the choice
// of a test setup) cancels each of them as it shows, and the window is
// closed once start-up is done.

#include "mainapp/GraphListView.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/ProgramServices.h"
#include "toolwell/AppAccess.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace
{
int g_closePipe[2] = {-1, -1};
// How often a close during start-up looks for a question to cancel.
constexpr int CANCEL_POLL_MS = 10;

void OnCloseSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_closePipe[1], &byte, 1);
}

// What a close signal does: during start-up it cancels the modal questions
// (and start-up's end then closes the window); afterwards it closes the
// window.
class CCloseOnSignal
{
public:
    explicit CCloseOnSignal(CMainAppApp& app) : m_app(app)
    {
        QObject::connect(&m_canceller, &QTimer::timeout, &m_canceller,
                         []
                         {
                             if (auto* dialog =
                                     qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                                 dialog->reject();
                         });
    }
    void OnSignal()
    {
        if (!m_bStarted)
        {
            m_bRequested = true;
            m_canceller.start(CANCEL_POLL_MS);
            return;
        }
        if (CMainFrame* frame = m_app.pGetMainFrame())
            frame->close();
        else
            QApplication::quit();
    }
    // Start-up is over; true when a close came meanwhile.
    bool bStartUpDone()
    {
        m_bStarted = true;
        m_canceller.stop();
        return m_bRequested;
    }

private:
    CMainAppApp& m_app;
    QTimer m_canceller;
    bool m_bStarted = false;
    bool m_bRequested = false;
};

// Turns SIGTERM and SIGINT into calls of closer, from the event loop (a
// signal handler may only write to the pipe).
void InstallCloseSignals(CCloseOnSignal& closer, QObject& context)
{
    if (::pipe2(g_closePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_closePipe[0], QSocketNotifier::Read, &context);
    QObject::connect(notifier, &QSocketNotifier::activated, &context,
                     [&closer]
                     {
                         char byte = 0;
                         while (::read(g_closePipe[0], &byte, 1) > 0)
                         {
                         }
                         closer.OnSignal();
                     });
    struct sigaction action = {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}
} // namespace

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    program_services::Install(GetAppPath());
    // The lower pane of every graph/list view shows the signal list.
    CGraphListView::SetListPaneMaker([](QWidget* pParent) { return new CSignalListView(pParent); });
    int exitCode = 1;
    {
        CMainAppApp app;
        QObject context;
        CCloseOnSignal closer(app);
        InstallCloseSignals(closer, context);
        if (app.InitInstance())
        {
            // A close asked for during start-up: the window closes as the
            // user would close it, and stays when that close is refused.
            CMainFrame* frame = app.pGetMainFrame();
            if (closer.bStartUpDone() && frame && frame->close())
                exitCode = 0;
            else
                exitCode = QApplication::exec();
        }
        exitCode = app.ExitInstance(exitCode);
    }
    program_services::Uninstall();
    return exitCode;
}
