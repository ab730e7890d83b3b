#include "mainapp/ProgramMain.h"

#include "mainapp/CloseOnSignal.h"
#include "mainapp/GraphListView.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/ProgramServices.h"
#include "platform/FileSizeLimit.h"
#include "toolwell/AppAccess.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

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

// The program's services for as long as it lives; installing them may show
// the start-up warning about the asset server.
class InstalledServices
{
public:
    InstalledServices() { program_services::Install(GetAppPath()); }
    ~InstalledServices() { program_services::Uninstall(); }
    InstalledServices(const InstalledServices&) = delete;
    InstalledServices& operator=(const InstalledServices&) = delete;
};

// Start-up, the event loop and shut-down of the application object. The
// closing signals are handled before the services are installed, so that a
// signal during the first message of start-up closes the program too.
int nRunApplication(const program_main::StartHooks& hooks, const CString& startFile)
{
    std::optional<InstalledServices> services;
    CMainAppApp app;
    app.SetStartFile(startFile);
    QObject context;
    CCloseOnSignal closer(app);
    InstallCloseSignals(closer, context);
    if (hooks.bCancelStartUpQuestions)
        closer.CancelQuestions();
    services.emplace();
    int exitCode = 1;
    if (app.InitInstance())
    {
        if (hooks.afterStartUp)
            QTimer::singleShot(0, &context,
                               [&app, &closer, &hooks] { hooks.afterStartUp(app, closer); });
        // A closing signal that came during start-up closes the window from
        // the event loop now.
        closer.StartUpDone();
        exitCode = QApplication::exec();
    }
    return app.ExitInstance(exitCode);
}

// The program's command line.
struct CommandLine
{
    std::optional<int> exitCode; // set: the program ends at once with it
    CString file;                // the test file named, as an absolute path
};

void WriteLine(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = (text + '\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// The toolkit's own options, which its application object takes from the
// command line (with one dash or two): those followed by a value, then
// those that stand alone. The window system's (display, name, visual, the
// grabs) count among them.
constexpr const char* TOOLKIT_VALUE_OPTIONS[] = {"platform",        "platformpluginpath",
                                                 "platformtheme",   "plugin",
                                                 "qwindowgeometry", "geometry",
                                                 "qwindowtitle",    "title",
                                                 "qwindowicon",     "icon",
                                                 "session",         "style",
                                                 "stylesheet",      "qmljsdebugger",
                                                 "display",         "name",
                                                 "visual"};
constexpr const char* TOOLKIT_FLAG_OPTIONS[] = {"reverse", "widgetcount", "testability", "nograb",
                                                "dograb"};

// The toolkit's options, known to parser so that it passes them over, and
// left out of the help.
void AddToolkitOptions(QCommandLineParser& parser)
{
    const auto add = [&parser](const char* name, const QString& value)
    {
        QCommandLineOption option(QLatin1String(name), QString(), value);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    };
    for (const char* name : TOOLKIT_VALUE_OPTIONS)
        add(name, QStringLiteral("value"));
    for (const char* name : TOOLKIT_FLAG_OPTIONS)
        add(name, QString());
}

// Reads the command line before anything needs the display: the help and a
// refusal need none.
CommandLine ParseCommandLine(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QString program = arguments.isEmpty() ? QString() : arguments.front();
    const QString name = QFileInfo(program).fileName();
    QCommandLineParser parser;
    // "-platform" is one option, as the toolkit reads it, not eight letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    parser.addOption(help);
    AddToolkitOptions(parser);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The test file to open."),
                                 QStringLiteral("[file]"));
    CommandLine line;
    if (!parser.parse(arguments))
    {
        WriteLine(stderr, name + QStringLiteral(": ") + parser.errorText());
        line.exitCode = EXIT_FAILURE;
        return line;
    }
    if (parser.isSet(help))
    {
        // Without an application object the usage names no program.
        WriteLine(
            stdout,
            parser.helpText().replace(QStringLiteral("<executable_name>"), program).trimmed());
        line.exitCode = EXIT_SUCCESS;
        return line;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
    {
        WriteLine(stderr, name + QStringLiteral(": only one test file can be opened, not ") +
                              QString::number(files.size()) + QLatin1Char('.'));
        line.exitCode = EXIT_FAILURE;
    }
    else if (!files.isEmpty())
        line.file =
            CString(QFile::encodeName(QFileInfo(files.front()).absoluteFilePath()).toStdString());
    return line;
}
} // namespace

namespace program_main
{
int nRun(int argc, char** argv, const StartHooks& hooks)
{
    file_size_limit::IgnoreSignal();
    const CommandLine line = ParseCommandLine(argc, argv);
    if (line.exitCode)
        return *line.exitCode;
    QApplication qtApp(argc, argv);
    if (hooks.beforeStartUp)
        hooks.beforeStartUp();
    // The lower pane of every graph/list view shows the signal list.
    CGraphListView::SetListPaneMaker([](QWidget* pParent) { return new CSignalListView(pParent); });
    return nRunApplication(hooks, line.file);
}
} // namespace program_main
