#pragma once
// The main program's run: the Qt application, the program's services, and
// the application object's start-up, event loop and shut-down. SIGTERM and
// SIGINT close the main window without the save question (a test is left as
// its file holds it; a save under way has ended before the signal is
// handled, as both run on the event loop), so the program shuts down in its
// usual order (a running test stopped first) and ends with exit code 0
// (CCloseOnSignal tells how questions shown meanwhile are cancelled). A
// signal during start-up (before the window exists, with a question up,
// while a file opens) cancels start-up's questions, and the window closes
// so once start-up is over.
// SIGXFSZ is ignored from the start (platform/FileSizeLimit.h): a write past
// a file-size limit fails and is reported, the program goes on.
//
// The command line: "Z3107K [options] [test file]". The toolkit takes its
// own options (-platform, -style ...); -h/--help prints the usage. A test
// file named opens at start as the window's Open opens it (a relative path
// names a file of the current directory). An option the program does not
// know, or a second file, is refused with a line on the standard error and
// exit code 1; "--" ends the options. The command line is read before
// anything starts, the toolkit's display included: the help and a refusal
// need no display.
//
// The shipped program Z3107K runs it without hooks. A program that tests
// build from the same libraries may pass start hooks: start-up's questions
// cancelled as a closing signal cancels them, and a function called once
// from the event loop when start-up is done.
//
// Functions only; call once, from the program's main.

#include <functional>

class CCloseOnSignal;
class CMainAppApp;

namespace program_main
{
struct StartHooks
{
    bool bCancelStartUpQuestions = false;
    // Called once the toolkit is up, before the program's services and the
    // start-up.
    std::function<void()> beforeStartUp;
    // Given the started application and the closer, whose questions
    // cancelling it may use; not called when start-up failed.
    std::function<void(CMainAppApp& app, CCloseOnSignal& closer)> afterStartUp;
};

// The program's exit code.
int nRun(int argc, char** argv, const StartHooks& hooks = {});
} // namespace program_main
