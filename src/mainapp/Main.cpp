// The main program Z3107K: the Qt application, the program's services, and
// the application object's start-up, event loop and shut-down. SIGTERM and
// SIGINT close the main window as the user would, so the program shuts down
// in its usual order and ends with exit code 0.

#include "mainapp/GraphListView.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/ProgramServices.h"
#include "toolwell/AppAccess.h"
#include "vistal/ui/SignalListView.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace
{
int g_closePipe[2] = {-1, -1};

void OnCloseSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_closePipe[1], &byte, 1);
}

// Turns SIGTERM and SIGINT into a close of the main window, from the event
// loop (a signal handler may only write to the pipe).
void InstallCloseSignals(CMainAppApp& app, QObject& context)
{
    if (::pipe2(g_closePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_closePipe[0], QSocketNotifier::Read, &context);
    QObject::connect(notifier, &QSocketNotifier::activated, &context,
                     [&app]
                     {
                         char byte = 0;
                         while (::read(g_closePipe[0], &byte, 1) > 0)
                         {
                         }
                         if (CMainFrame* frame = app.pGetMainFrame())
                             frame->close();
                         else
                             QApplication::quit();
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
        InstallCloseSignals(app, context);
        if (app.InitInstance())
            exitCode = QApplication::exec();
        exitCode = app.ExitInstance(exitCode);
    }
    program_services::Uninstall();
    return exitCode;
}
