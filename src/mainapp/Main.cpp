// The main program Z3107K: the Qt application, the program's services, and
// the application object's start-up, event loop and shut-down. SIGTERM and
// SIGINT close the main window without the save question (a test is left as
// its file holds it; a save under way has ended before the signal is
// handled, as both run on the event loop), so the program shuts down in its
// usual order (a running test stopped first) and ends with exit code 0.
// From the signal on every question the program would ask is cancelled as
// it shows (without the question's own checks), so that none holds the end
// up. A signal that comes while start-up still asks its questions (the
// receiver setup wizard, the choice of a test setup) cancels each of them
// as it shows, and the window is closed once start-up is done.
//
// For tests of the program itself only: Z3107K_TEST_FILE names a test file
// to open once start-up is done, and Z3107K_TEST_COMMAND "run" runs the
// test's sequence, "sweep" opens the sweep dialog; the program then writes
// "test command: <command>" on its standard output. While either is set,
// start-up's questions are cancelled as a signal would cancel them.

#include "mainapp/GraphListView.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/ProgramServices.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "toolwell/AppAccess.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>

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
                         [this]
                         {
                             auto* dialog =
                                 qobject_cast<QDialog*>(QApplication::activeModalWidget());
                             if (!dialog)
                                 return;
                             // At the end a dialog goes as it is: its own
                             // Cancel may check values and stay open.
                             if (m_bShuttingDown)
                                 dialog->done(QDialog::Rejected);
                             else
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
        m_bShuttingDown = true;
        m_canceller.start(CANCEL_POLL_MS);
        if (CMainFrame* frame = m_app.pGetMainFrame())
            frame->CloseForShutDown();
        else
            QApplication::quit();
    }
    // Questions are cancelled as they show, without a close, until
    // StopCancelling (or the end of start-up).
    void CancelQuestions() { m_canceller.start(CANCEL_POLL_MS); }
    void StopCancelling()
    {
        if (!m_bShuttingDown)
            m_canceller.stop();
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
    bool m_bShuttingDown = false;
};

// The test commands (see the top of this file), once the event loop runs.
void RunTestCommands(CMainAppApp& app, CCloseOnSignal& closer)
{
    const QString file = qEnvironmentVariable("Z3107K_TEST_FILE");
    const QString command = qEnvironmentVariable("Z3107K_TEST_COMMAND");
    CMainFrame* frame = app.pGetMainFrame();
    if (!frame)
        return;
    // The questions of opening (a resource to take into the library) are
    // answered as a cancel would answer them.
    closer.CancelQuestions();
    if (!file.isEmpty() && app.OpenTestFile(CString(file.toStdString())))
        frame->SetTestFilePath(CString(file.toStdString()));
    closer.StopCancelling();
    if (command.isEmpty())
        return;
    const auto tell = [command]
    {
        std::printf("test command: %s\n", command.toUtf8().constData());
        std::fflush(stdout);
    };
    if (command == QLatin1String("run"))
    {
        frame->OnRunTestSequence();
        // Told once the run's worker is in the sequence's first step.
        auto* poll = new QTimer(frame);
        QObject::connect(poll, &QTimer::timeout, poll,
                         [&app, poll, tell]
                         {
                             CSession* test = app.m_pSession;
                             CSequence* sequence = test ? test->pGetSequence() : nullptr;
                             if (sequence && sequence->bIsRunning() &&
                                 !sequence->pGetCurrentProcess())
                                 return;
                             poll->stop();
                             poll->deleteLater();
                             tell();
                         });
        poll->start(CANCEL_POLL_MS);
    }
    else if (command == QLatin1String("sweep"))
    {
        tell();
        frame->OnTestSweep();
    }
}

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
        const bool testCommands = qEnvironmentVariableIsSet("Z3107K_TEST_FILE") ||
                                  qEnvironmentVariableIsSet("Z3107K_TEST_COMMAND");
        if (testCommands)
            closer.CancelQuestions();
        if (app.InitInstance())
        {
            if (testCommands)
                QTimer::singleShot(0, &context, [&app, &closer] { RunTestCommands(app, closer); });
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
