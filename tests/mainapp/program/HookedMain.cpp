// The main program as tests start it: the shipped program's run with start
// hooks, built from the same libraries, with the program's drivers installed
// beside it under the program's own name. Arguments: a test file to open
// once start-up is done (its questions answered as a cancel would answer
// them), and optionally a command: "run" runs the test's sequence, "sweep"
// opens the sweep dialog, "save" runs the sequence to its end and then saves
// the test with the window's Save command, and saves it again the same way
// once the file-size limit the program was started with has been raised,
// then closes the window as the user closes it; "prompted" does the same as
// "save", but answers a prompt step's box (captioned "Prompt") only once a
// file "answer" is beside the test file; "saveas" does the same as "save", but
// its second save is the window's Save As into "Saved.tdb" beside the test
// file, right after the first; "print" prints, on a machine without a
// printer (so into PDF files in the documents folder), the graph and the
// signal list from their context menus' commands, the graph with the list
// from the window's command, and the report from the report dialog's Print
// (the test's header added to it), then writes "documents: <the names in the
// documents folder, joined by " | ">" and closes the window; "share" uses
// the receiver as a second program on it would: the Receiver menu's Remote
// command, then Test > Sweep with the start typed as 40 MHz and Run clicked
// in its dialog, then Test > Measure of all signals shown with Run, and
// once that run is over it writes "share: waiting"; once a file "again" is
// beside the test file, Test > Sweep again with Run clicked as the dialog
// stands, Test > Measure again, and after that run the Remote command
// again, then it writes "share: done". It writes "sheet: start <the start
// shown>" whenever the sweep dialog shows ("sheet: measure" for the measure
// dialog), and before each command "command: <remote|sweep|measure>";
// "receiver" gives each entry of the Receiver menu but Get Receiver Trace
// (which asks for a trace's name first) once, writing "command: <its id>"
// before each, then "receiver: done". The
// program writes "test command: <command>" on its
// standard output once the run's worker is in the sequence's first step
// (for "save" and "saveas" too, before "test command: save"; or just before
// the sweep dialog opens, the prints or "share" start), and "status: <text>"
// for every text the status bar shows from then on, and "window: <title>"
// for every dialog shown after start-up; for "save", "prompted", "saveas",
// "print", "share" and "receiver" also "message:
// <text>" for every message box (its lines joined by " | "), answered with
// its default button, and for "save", "prompted" and "saveas" "modified: yes" or
// "modified: no" after each save (a line the full output pipe of a test that
// no longer reads cannot take is dropped, never waited for).
// "library" works on the resource library as a user of it would, one step
// at a time: once start-up is done it writes "test command: library", then
// each time a file "step" appears in the current folder it reads the step
// from it, removes it and does it: "add <folder path> <name>" makes a new
// node in the library folder (the path below the library's root, joined by
// '^') from the folder's first prototype, as the folder's New command does,
// under that name, and writes "library: added <name>"; "show <folder path>"
// clicks the outlook bar's Setup folder, as the user does to look at the
// library (and its Equipment item for a folder below Equipment), and writes
// "library: <the folder's node names, joined by " | ">";
// "run" runs the test's
// sequence and writes "library: running" once its worker is in its first
// step; "pause" pauses the run and writes "library: paused" once it is;
// "stop" stops it and writes "library: stopped" once it has ended; message
// boxes are told and answered as for "save", a prompt step's box only once
// a file "answer" is beside the test file.
// Start-up's questions are cancelled as a closing signal would cancel them.
//
// Started with "--" first, the arguments after it are the program's own
// command line instead, and the program tells "window: <title>" for every
// dialog and "message: <text>" for every message box shown from before
// start-up on (each cancelled as above), then "test: <the current test's
// name>" and "title: <the window's title>" once start-up is done, and runs
// until it is closed. Started with "--asking" first, it does the same but
// cancels nothing: start-up's questions stay up, as the shipped program
// leaves them, until a closing signal comes.

#include "devices/MeasurementResources.h"
#include "mainapp/CloseOnSignal.h"
#include "mainapp/EMCOutlookCtrl.h"
#include "mainapp/FileDialogs.h"
#include "mainapp/GraphListView.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/OutputCommands.h"
#include "mainapp/ProgramMain.h"
#include "mainapp/TestFileCommands.h"
#include "ordovan/Sequence.h"
#include "ordovan/Session.h"
#include "testsupport/SetupRoad.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/measure/MeasureDlg.h"
#include "vistal/ui/measure/MeasureSelectPage.h"
#include "vistal/ui/report/ReportDlg.h"
#include "vistal/ui/report/ReportProcessView.h"
#include "vistal/ui/signallist/SignalListView.h"
#include "vistal/ui/sweep/SweepDlg2.h"
#include "vistal/ui/sweep/SweepPageRange.h"
#include "widgery/ui/PrintDestination.h"
#include "widgery/ui/QtText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <functional>
#include <memory>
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
// text of every message box, which it then answers with its default button
// (a prompt step's box only once the file answerPrompt names exists, when
// one is named); with bPrintReport it prints the report from the report
// dialog.
class CDialogTeller : public QObject
{
public:
    CDialogTeller(QObject* pParent, bool bAnswerBoxes, bool bPrintReport, bool bTellBoxes = false,
                  QString answerPrompt = QString())
        : QObject(pParent), m_bAnswerBoxes(bAnswerBoxes), m_bPrintReport(bPrintReport),
          m_bTellBoxes(bTellBoxes), m_answerPrompt(std::move(answerPrompt))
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
            if (!m_answerPrompt.isEmpty() && box->windowTitle() == QLatin1String("Prompt"))
                AnswerOnceThere(box);
            else
                QTimer::singleShot(0, box, [box] { Answer(*box); });
        }
        return false;
    }

private:
    static void Answer(QMessageBox& box)
    {
        if (QPushButton* button = box.defaultButton())
            button->click();
        else
            box.reject();
    }
    // Answers the box once the file m_answerPrompt names exists.
    void AnswerOnceThere(QMessageBox* box)
    {
        auto* poll = new QTimer(box);
        QObject::connect(poll, &QTimer::timeout, box,
                         [box, poll, file = m_answerPrompt]
                         {
                             if (!QFileInfo::exists(file))
                                 return;
                             poll->stop();
                             Answer(*box);
                         });
        poll->start(CCloseOnSignal::CANCEL_POLL_MS);
    }

    bool m_bAnswerBoxes;
    bool m_bPrintReport;
    bool m_bTellBoxes;
    QString m_answerPrompt;
};

void TellStatusTexts(CMainFrame& frame)
{
    QObject::connect(frame.statusBar(), &QStatusBar::messageChanged, &frame,
                     [](const QString& text) { Tell("status", text); });
}

// Tells "run" once the run's worker is in the sequence's first step, and
// the status texts from then on.
void TellRunStarted(CMainAppApp& app, CMainFrame& frame)
{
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

void RunSequence(CMainAppApp& app, CMainFrame& frame)
{
    frame.OnRunTestSequence();
    TellRunStarted(app, frame);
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
    TellRunStarted(app, frame);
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

// A second program's use of the receiver (see "share" above). The steps move
// on from a poll, which also ticks inside the dialogs and boxes the steps
// open: the sweep and measure dialogs are answered there.
class CShareSteps : public QObject
{
public:
    CShareSteps(CMainAppApp& app, CMainFrame& frame, QString again)
        : QObject(&frame), m_app(app), m_frame(frame), m_again(std::move(again))
    {
    }

    void Start()
    {
        Tell("test command", "share");
        TellStatusTexts(m_frame);
        auto* poll = new QTimer(this);
        QObject::connect(poll, &QTimer::timeout, this, [this, poll] { Step(*poll); });
        poll->start(CCloseOnSignal::CANCEL_POLL_MS);
    }

private:
    // The next step: each moves on once no run works and no dialog or box
    // is open.
    enum class STATE
    {
        REMOTE,
        SWEEP,
        MEASURE,
        TELL_WAITING,
        WAIT,
        SWEEP_AGAIN,
        MEASURE_AGAIN,
        REMOTE_AGAIN,
        DONE
    };

    void Remote()
    {
        Tell("command", "remote");
        m_frame.OnCommand(CMainFrame::ID_RECEIVER_REMOTE);
    }
    // Test > Sweep; returns once the dialog has closed.
    void Sweep()
    {
        Tell("command", "sweep");
        m_frame.OnTestSweep();
    }

    // Test > Measure; returns once the dialog has closed.
    void Measure()
    {
        Tell("command", "measure");
        m_frame.OnCommand(CMainFrame::ID_TEST_MEASURE);
    }

    // Tells the start the dialog shows, types 40 MHz into it the first
    // time, and clicks Run.
    void AnswerSheet(CSweepDlg2& sheet)
    {
        m_bInSheet = true;
        auto* start =
            sheet.GetRangePage().findChild<QLineEdit*>(QString::number(CSweepPageRange::IDC_START));
        if (start)
        {
            Tell("sheet", "start " + start->text());
            if (m_nSheets++ == 0)
                start->setText(QStringLiteral("40"));
        }
        if (auto* run = sheet.findChild<QPushButton*>(QString::number(IDOK)))
            run->click();
        m_bInSheet = false;
    }

    // Measures all signals shown, the receiver page visited, with Run.
    void AnswerSheet(CMeasureDlg& sheet)
    {
        m_bInSheet = true;
        Tell("sheet", "measure");
        if (auto* all = sheet.GetSelectPage().findChild<QAbstractButton*>(
                QString::number(CMeasureSelectPage::IDC_ALL_SHOWN)))
            all->click();
        sheet.SetActivePage(2);
        if (auto* run = sheet.findChild<QPushButton*>(QString::number(IDOK)))
            run->click();
        m_bInSheet = false;
    }

    void Step(QTimer& poll)
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* sheet = dynamic_cast<CSweepDlg2*>(modal); sheet && sheet->isVisible())
        {
            if (!m_bInSheet)
                AnswerSheet(*sheet);
            return;
        }
        if (auto* sheet = dynamic_cast<CMeasureDlg*>(modal); sheet && sheet->isVisible())
        {
            if (!m_bInSheet)
                AnswerSheet(*sheet);
            return;
        }
        if (m_bBusy || modal || !bRunOver())
            return;
        // The step's dialogs and boxes run their own loops, in which this
        // poll (a timer in its own slot) would not tick: each step runs
        // from the loop itself.
        m_bBusy = true;
        QTimer::singleShot(0, this,
                           [this, &poll]
                           {
                               NextStep(poll);
                               m_bBusy = false;
                           });
    }

    void NextStep(QTimer& poll)
    {
        switch (m_state)
        {
        case STATE::REMOTE:
            m_state = STATE::SWEEP;
            Remote();
            break;
        case STATE::SWEEP:
            m_state = STATE::MEASURE;
            Sweep();
            break;
        case STATE::MEASURE:
            m_state = STATE::TELL_WAITING;
            Measure();
            break;
        case STATE::TELL_WAITING:
            m_state = STATE::WAIT;
            Tell("share", "waiting");
            break;
        case STATE::WAIT:
            if (QFileInfo::exists(m_again))
                m_state = STATE::SWEEP_AGAIN;
            break;
        case STATE::SWEEP_AGAIN:
            m_state = STATE::MEASURE_AGAIN;
            Sweep();
            break;
        case STATE::MEASURE_AGAIN:
            m_state = STATE::REMOTE_AGAIN;
            Measure();
            break;
        case STATE::REMOTE_AGAIN:
            m_state = STATE::DONE;
            poll.stop();
            Remote();
            Tell("share", "done");
            break;
        case STATE::DONE:
            break;
        }
    }

    bool bRunOver() const
    {
        const CSession* test = m_app.m_pSession;
        const CSequence* sequence = test ? test->pGetSequence() : nullptr;
        return !(sequence && sequence->bIsRunning()) &&
               m_frame.nGetRunState() == CMainFrame::RUN_IDLE;
    }

    CMainAppApp& m_app;
    CMainFrame& m_frame;
    QString m_again;
    STATE m_state = STATE::REMOTE;
    int m_nSheets = 0;
    bool m_bBusy = false;
    bool m_bInSheet = false;
};

// Gives each entry of the Receiver menu but Get Receiver Trace once (see
// "receiver" above).
void GiveReceiverCommands(CMainFrame& frame)
{
    Tell("test command", "receiver");
    for (unsigned int id : {CMainFrame::ID_RECEIVER_REMOTE, CMainFrame::ID_RECEIVER_LOCAL, 32856u,
                            32961u, 32959u, 32972u, 32974u})
    {
        Tell("command", QString::number(id));
        frame.OnCommand(id);
    }
    Tell("receiver", "done");
}

// The library steps of "library" (see above), read from the file "step" in
// the current folder.
class CLibrarySteps : public QObject
{
public:
    CLibrarySteps(CMainAppApp& app, CMainFrame& frame) : QObject(&frame), m_app(app), m_frame(frame)
    {
    }

    void Start()
    {
        Tell("test command", "library");
        auto* poll = new QTimer(this);
        QObject::connect(poll, &QTimer::timeout, this, [this] { Step(); });
        poll->start(CCloseOnSignal::CANCEL_POLL_MS);
    }

private:
    void Step()
    {
        QFile file(QDir::current().filePath(QStringLiteral("step")));
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            return;
        const QStringList words = QString::fromUtf8(file.readAll()).trimmed().split(' ');
        file.close();
        file.remove();
        if (RunStep(words[0]))
            return;
        CMeasurementResources* library = m_app.m_pResources;
        CTreeNode* node =
            library && words.size() >= 2
                ? library->CTreeNode::pGetNodeFromPath(CString(words[1].toStdString()), 0, 0)
                : nullptr;
        if (!node)
            Tell("library", "no folder");
        else if (words[0] == QLatin1String("add") && words.size() == 3)
            Add(*node, words[2]);
        else if (words[0] == QLatin1String("show"))
            Show(*node);
    }

    // The steps of the test's run; false for another step.
    bool RunStep(const QString& step)
    {
        CSession* test = m_app.m_pSession;
        CSequence* sequence = test ? test->pGetSequence() : nullptr;
        if (step == QLatin1String("run"))
        {
            m_frame.OnRunTestSequence();
            TellOnce("running",
                     [sequence] { return !sequence || sequence->pGetCurrentProcess() != nullptr; });
        }
        else if (step == QLatin1String("pause"))
        {
            m_frame.OnCommand(CMainFrame::ID_TEST_PAUSE);
            TellOnce("paused", [sequence] { return !sequence || sequence->bIsPaused(); });
        }
        else if (step == QLatin1String("stop"))
        {
            m_frame.OnCommand(CMainFrame::ID_TEST_STOP);
            TellOnce("stopped", [sequence] { return !sequence || !sequence->bIsRunning(); });
        }
        else
            return false;
        return true;
    }

    // Tells "library: <what>" once bReached answers true.
    void TellOnce(const char* what, std::function<bool()> bReached)
    {
        auto* poll = new QTimer(this);
        QObject::connect(poll, &QTimer::timeout, poll,
                         [poll, what, bReached = std::move(bReached)]
                         {
                             if (!bReached())
                                 return;
                             poll->stop();
                             poll->deleteLater();
                             Tell("library", what);
                         });
        poll->start(CCloseOnSignal::CANCEL_POLL_MS);
    }

    // A node made from the folder's first prototype, as New makes it.
    void Add(CTreeNode& folder, const QString& name)
    {
        CTreeNode* proto = folder.pGetProtoSubNode(0);
        if (!proto)
        {
            Tell("library", "no prototype");
            return;
        }
        proto->Restore(nullptr, false, false);
        std::unique_ptr<CTreeNode> made(proto->pClone());
        made->SetReadOnly(false);
        made->SetDefaultProto(false);
        made->SetName(CString(name.toStdString()));
        if (folder.AddSubNode(made.get(), nullptr))
            made.release();
        Tell("library", "added " + name);
    }

    // Whether the setup window's tree shows the node of that path (from the
    // library's root, or below it).
    bool bShown(const CString& path)
    {
        CTreeNodePair* pair = m_app.m_pTreeNodePair;
        if (!pair || !setup_road::pWindow(m_frame))
            return false;
        CTreeNode* node = pair->pGetNodeFromPath(path, 0, 0);
        if (const int below = path.Find('^'); !node && below >= 0)
            node = pair->pGetNodeFromPath(path.Mid(below + 1), 0, 0);
        return node && setup_road::Tree(m_frame).GetTree().hGetItemFromNode(node, true);
    }

    // The Setup folder clicked in the outlook bar, then the folder's nodes.
    void Show(CTreeNode& folder)
    {
        // A window that shows the folder already stays (a run keeps the
        // user from choosing another item meanwhile).
        if (!bShown(folder.sGetPathFromRoot()))
        {
            m_frame.SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
            m_frame.pGetOutlookBar()->SelectFolder(CMainFrame::OUTLOOK_SETUP_FOLDER);
            m_frame.OnOutbarNotify(CGfxOutBarCtrl::NM_FOLDERCHANGE,
                                   CMainFrame::OUTLOOK_SETUP_FOLDER);
            if (folder.sGetPathFromRoot().Find("^Equipment") >= 0)
                setup_road::SetupItem(m_frame, setup_road::EQUIPMENT);
        }
        else
            m_app.m_pResources->TakeOutsideChanges();
        QStringList names;
        NODEPOS pos;
        for (CTreeNode* node = folder.pGetFirstSubNode(pos); node;
             node = folder.pGetNextSubNode(pos))
            names.push_back(ToQString(node->sGetName()));
        Tell("library", names.join(QStringLiteral(" | ")));
    }

    CMainAppApp& m_app;
    CMainFrame& m_frame;
};

void OpenAndCommand(CMainAppApp& app, CCloseOnSignal& closer, const QString& file,
                    const QString& command)
{
    CMainFrame* frame = app.pGetMainFrame();
    if (!frame)
        return;
    const bool bPrint = command == QLatin1String("print");
    const bool bShare = command == QLatin1String("share");
    const bool bPrompted = command == QLatin1String("prompted");
    const bool bReceiver = command == QLatin1String("receiver");
    const bool bLibrary = command == QLatin1String("library");
    qApp->installEventFilter(
        new CDialogTeller(frame,
                          command == QLatin1String("save") || command == QLatin1String("saveas") ||
                              bPrint || bShare || bPrompted || bReceiver || bLibrary,
                          bPrint, false,
                          (bPrompted || bLibrary) && !file.isEmpty()
                              ? QFileInfo(file).absoluteDir().filePath("answer")
                              : QString()));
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
    else if (command == QLatin1String("save") || bPrompted)
        RunAndSave(app, *frame);
    else if (command == QLatin1String("saveas"))
        RunAndSave(app, *frame, file);
    else if (command == QLatin1String("print"))
        QTimer::singleShot(0, frame, [frame] { PrintAll(*frame); });
    else if (bReceiver)
        QTimer::singleShot(0, frame, [frame] { GiveReceiverCommands(*frame); });
    else if (bLibrary)
    {
        auto* steps = new CLibrarySteps(app, *frame);
        QTimer::singleShot(0, steps, [steps] { steps->Start(); });
    }
    else if (bShare)
    {
        auto* steps = new CShareSteps(app, *frame, QFileInfo(file).absoluteDir().filePath("again"));
        QTimer::singleShot(0, steps, [steps] { steps->Start(); });
    }
}

// The program run on its own command line (the arguments after the first),
// telling what start-up shows and where it ends; with bCancel, start-up's
// questions cancelled.
int nRunAsStarted(int argc, char** argv, bool bCancel)
{
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    int programArgc = static_cast<int>(arguments.size()) - 1;
    program_main::StartHooks hooks;
    hooks.bCancelStartUpQuestions = bCancel;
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
    if (argc > 1 && (QByteArray(argv[1]) == "--" || QByteArray(argv[1]) == "--asking"))
        return nRunAsStarted(argc, argv, QByteArray(argv[1]) == "--");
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
