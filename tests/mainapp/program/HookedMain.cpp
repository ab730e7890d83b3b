// The main program as tests start it: the shipped program's run with start
// hooks, built from the same libraries, with the program's drivers installed
// beside it under the program's own name. Arguments: a test file to open
// once start-up is done (its questions answered as a cancel would answer
// them), and optionally a command: "run" runs the test's sequence, "sweep"
// opens the sweep dialog, "save" runs the sequence to its end and then saves
// the test with the window's Save command, and saves it again the same way
// once the file-size limit the program was started with has been raised,
// then closes the window as the user closes it; "saveas" does the same, but
// its second save is the window's Save As into "Saved.tdb" beside the test
// file, right after the first; "print" prints, on a machine without a
// printer (so into PDF files in the documents folder), the graph and the
// signal list from their context menus' commands, the graph with the list
// from the window's command, and the report from the report dialog's Print
// (the test's header added to it), then writes "documents: <the names in the
// documents folder, joined by " | ">" and closes the window. The program
// writes "test command: <command>" on its standard output once the run's
// worker is in the sequence's first step (or just before the sweep dialog
// opens, or the prints start), and "status: <text>" for every text the
// status bar shows from then on, and "window: <title>" for every dialog
// shown after start-up; for "save", "saveas" and "print" also "message:
// <text>" for every message box (its lines joined by " | "), answered with
// its default button, and for "save" and "saveas" "modified: yes" or
// "modified: no" after each save (a line the full output pipe of a test that
// no longer reads cannot take is dropped, never waited for).
// Start-up's questions are cancelled as a closing signal would cancel them.
//
// Started with "--" first, the arguments after it are the program's own
// command line instead, and the program tells "window: <title>" for every
// dialog and "message: <text>" for every message box shown from before
// start-up on (each cancelled as above), then "test: <the current test's
// name>" and "title: <the window's title>" once start-up is done, and runs
// until it is closed.

#include "mainapp/CloseOnSignal.h"
#include "mainapp/FileDialogs.h"
#include "mainapp/GraphListView.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/OutputCommands.h"
#include "mainapp/ProgramMain.h"
#include "mainapp/TestFileCommands.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/report/ReportDlg.h"
#include "vistal/ui/report/ReportProcessView.h"
#include "vistal/ui/signallist/SignalListView.h"
#include "widgery/ui/PrintDestination.h"
#include "widgery/ui/QtText.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
void Tell(const char* what, const QString& text)
{
    const QByteArray line = QByteArray(what) + ": " + text.toUtf8() + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line.constData(), line.size());
}

// The test's header added to the report, the report printed, then the
// dialog closed with Done.
void PrintReport(CReportDlg& report)
{
    CReportProcessView& view = *report.pGetView();
    for (QListWidgetItem* item :
         view.GetReportableList().findItems(QStringLiteral("Test Header"), Qt::MatchExactly))
        item->setSelected(true);
    if (auto* add = view.findChild<QPushButton*>(QString::number(CReportProcessView::IDC_ADD)))
        add->click();
    for (int id : {CReportDlg::ID_PRINT, CReportDlg::ID_DONE})
        if (auto* button = report.findChild<QPushButton*>(QString::number(id)))
            button->click();
}

// Tells the title of every dialog as it is shown; with bAnswerBoxes also the
// text of every message box, which it then answers with its default button;
// with bPrintReport it prints the report from the report dialog.
class CDialogTeller : public QObject
{
public:
    CDialogTeller(QObject* pParent, bool bAnswerBoxes, bool bPrintReport, bool bTellBoxes = false)
        : QObject(pParent), m_bAnswerBoxes(bAnswerBoxes), m_bPrintReport(bPrintReport),
          m_bTellBoxes(bTellBoxes)
    {
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        auto* dialog = qobject_cast<QDialog*>(pWatched);
        if (pEvent->type() != QEvent::Show || !dialog || !dialog->isWindow())
            return false;
        Tell("window", dialog->windowTitle());
        if (auto* report = dynamic_cast<CReportDlg*>(dialog); report && m_bPrintReport)
        {
            QTimer::singleShot(0, report, [report] { PrintReport(*report); });
            return false;
        }
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (m_bTellBoxes && box)
            Tell("message", box->text().replace('\n', " | "));
        if (m_bAnswerBoxes && box)
        {
            Tell("message", box->text().replace('\n', " | "));
            QTimer::singleShot(0, box,
                               [box]
                               {
                                   if (QPushButton* button = box->defaultButton())
                                       button->click();
                                   else
                                       box->reject();
                               });
        }
        return false;
    }

private:
    bool m_bAnswerBoxes;
    bool m_bPrintReport;
    bool m_bTellBoxes;
};

void TellStatusTexts(CMainFrame& frame)
{
    QObject::connect(frame.statusBar(), &QStatusBar::messageChanged, &frame,
                     [](const QString& text) { Tell("status", text); });
}

// Tells "run" once the run's worker is in the sequence's first step.
void RunSequence(CMainAppApp& app, CMainFrame& frame)
{
    frame.OnRunTestSequence();
    auto* poll = new QTimer(&frame);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [&app, &frame, poll]
                     {
                         CSession* test = app.m_pSession;
                         CSequence* sequence = test ? test->pGetSequence() : nullptr;
                         if (sequence && sequence->bIsRunning() && !sequence->pGetCurrentProcess())
                             return;
                         poll->stop();
                         poll->deleteLater();
                         Tell("test command", "run");
                         TellStatusTexts(frame);
                     });
    poll->start(CCloseOnSignal::CANCEL_POLL_MS);
}

// The program's dialogs, but a file dialog answers with the file given.
class CFileAnswer : public CFileDialogs
{
public:
    explicit CFileAnswer(QString file) : m_file(std::move(file)) {}
    bool bAskFile(const FILE_DIALOG&, CString& path) override
    {
        path = CString(m_file.toStdString());
        return true;
    }

private:
    QString m_file;
};

// Saves with the window's command (Save or Save As) and tells whether the
// test is still modified.
void SaveAndTell(CMainAppApp& app, CMainFrame& frame,
                 UINT command = CTestFileCommands::ID_TEST_SAVE)
{
    frame.OnCommand(command);
    Tell("modified", app.m_pSession && app.m_pSession->IsDirty(true) ? "yes" : "no");
}

// Saves the test with Save As into "Saved.tdb" beside file.
void SaveAsBeside(CMainAppApp& app, CMainFrame& frame, const QString& file)
{
    CFileAnswer answer(QFileInfo(file).absoluteDir().filePath("Saved.tdb"));
    InstallFileDialogs(&answer);
    SaveAndTell(app, frame, CTestFileCommands::ID_TEST_SAVE_AS);
    InstallFileDialogs(nullptr);
}

// The file-size limit the process has now.
rlim_t FileSizeLimit()
{
    struct rlimit limit = {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    return limit.rlim_cur;
}

// Runs the sequence; once it has ended with the test changed, saves; once
// the file-size limit has been raised, saves again and closes the window;
// with a file to save as, saves beside it with Save As right after the first
// save instead. A save's message box runs ticks of its own, so each step
// moves on only once the one before has ended.
void RunAndSave(CMainAppApp& app, CMainFrame& frame, const QString& saveAs = QString())
{
    enum class WAIT
    {
        SWEPT,
        SAVED,
        LIMIT_RAISED,
        NOTHING
    };
    frame.OnRunTestSequence();
    auto* poll = new QTimer(&frame);
    QObject::connect(
        poll, &QTimer::timeout, poll,
        [&app, &frame, poll, saveAs, startLimit = FileSizeLimit(), waitsFor = WAIT::SWEPT]() mutable
        {
            // The run over and its messages answered.
            CSession* test = app.m_pSession;
            CSequence* sequence = test ? test->pGetSequence() : nullptr;
            if (waitsFor == WAIT::SWEPT && sequence && !sequence->bIsRunning() &&
                frame.nGetRunState() == CMainFrame::RUN_IDLE && test->IsDirty(true) &&
                !QApplication::activeModalWidget())
            {
                waitsFor = WAIT::SAVED;
                Tell("test command", "save");
                SaveAndTell(app, frame);
                waitsFor = WAIT::LIMIT_RAISED;
            }
            else if (waitsFor == WAIT::LIMIT_RAISED && !saveAs.isEmpty())
            {
                waitsFor = WAIT::NOTHING;
                poll->stop();
                SaveAsBeside(app, frame, saveAs);
                frame.close();
                poll->deleteLater();
            }
            else if (waitsFor == WAIT::LIMIT_RAISED && FileSizeLimit() != startLimit)
            {
                waitsFor = WAIT::NOTHING;
                poll->stop();
                SaveAndTell(app, frame);
                frame.close();
                poll->deleteLater();
            }
        });
    poll->start(CCloseOnSignal::CANCEL_POLL_MS);
}

// Prints every print of the window into the documents folder, tells what
// the folder holds and closes the window.
void PrintAll(CMainFrame& frame)
{
    CPrintDestination::SetPrinterCheck([] { return false; });
    Tell("test command", "print");
    TellStatusTexts(frame);
    frame.pGetGraphListView()->pGetGraphView()->bOnCommand(CCompositeTraceView::ID_PRINT_GRAPH);
    if (auto* list = dynamic_cast<CSignalListView*>(frame.pGetGraphListView()->pGetListTarget()))
        list->bOnCommand(CSignalListView::ID_PRINT_LIST);
    frame.OnCommand(COutputCommands::ID_PRINT_GRAPH_AND_LIST);
    frame.OnCommand(COutputCommands::ID_OUTPUT_REPORT);
    const QDir documents(CPrintDestination::sDocumentsFolder());
    Tell("documents", documents.entryList(QDir::Files, QDir::Name).join(QStringLiteral(" | ")));
    frame.close();
}

void OpenAndCommand(CMainAppApp& app, CCloseOnSignal& closer, const QString& file,
                    const QString& command)
{
    CMainFrame* frame = app.pGetMainFrame();
    if (!frame)
        return;
    const bool bPrint = command == QLatin1String("print");
    qApp->installEventFilter(new CDialogTeller(
        frame, command == QLatin1String("save") || command == QLatin1String("saveas") || bPrint,
        bPrint));
    // The questions of opening (a resource to take into the library) are
    // answered as a cancel would answer them.
    closer.CancelQuestions();
    if (!file.isEmpty() && app.OpenTestFile(CString(file.toStdString())))
        frame->SetTestFilePath(CString(file.toStdString()));
    closer.StopCancelling();
    if (command == QLatin1String("run"))
        RunSequence(app, *frame);
    else if (command == QLatin1String("sweep"))
    {
        Tell("test command", command);
        frame->OnTestSweep();
    }
    else if (command == QLatin1String("save"))
        RunAndSave(app, *frame);
    else if (command == QLatin1String("saveas"))
        RunAndSave(app, *frame, file);
    else if (command == QLatin1String("print"))
        QTimer::singleShot(0, frame, [frame] { PrintAll(*frame); });
}

// The program run on its own command line (the arguments after "--"),
// telling what start-up shows and where it ends.
int nRunAsStarted(int argc, char** argv)
{
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    int programArgc = static_cast<int>(arguments.size()) - 1;
    program_main::StartHooks hooks;
    hooks.bCancelStartUpQuestions = true;
    hooks.beforeStartUp = []
    { qApp->installEventFilter(new CDialogTeller(qApp, false, false, true)); };
    hooks.afterStartUp = [](CMainAppApp& app, CCloseOnSignal&)
    {
        Tell("test", app.m_pSession ? ToQString(app.m_pSession->sGetTestName()) : QString());
        if (CMainFrame* frame = app.pGetMainFrame())
            Tell("title", frame->windowTitle());
    };
    return program_main::nRun(programArgc, arguments.data(), hooks);
}
} // namespace

int main(int argc, char** argv)
{
    ::fcntl(STDOUT_FILENO, F_SETFL, ::fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    if (argc > 1 && QByteArray(argv[1]) == "--")
        return nRunAsStarted(argc, argv);
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString command = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    program_main::StartHooks hooks;
    hooks.bCancelStartUpQuestions = true;
    hooks.afterStartUp = [&file, &command](CMainAppApp& app, CCloseOnSignal& closer)
    { OpenAndCommand(app, closer, file, command); };
    // The arguments are the hooks'; the toolkit gets the program's name only.
    int qtArgc = 1;
    return program_main::nRun(qtArgc, argv, hooks);
}
