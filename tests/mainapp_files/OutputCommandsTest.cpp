// The output commands and the command states of the file and output
// commands: the signal-list files, the graph as a rich-text file, the print
// on its paper, and the report and snapshot dialogs in the Output folder.

#include "FilesFixture.h"

#include "mainapp/CommandMap.h"
#include "mainapp/MainDialogs.h"
#include "mainapp/OutputCommands.h"
#include "mainapp/TestFile.h"
#include "mainapp/TestFileCommands.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/ProfileStore.h"
#include "processes/quillet/ReportProcess.h"
#include "testsupport/LockProbe.h"
#include "testsupport/ModalAnswers.h"
#include "testsupport/NonRegularFiles.h"
#include "testsupport/PrintMachine.h"
#include "units/NoValueMarks.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QStatusBar>

#include <algorithm>
#include <limits>
#include <regex>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
// The program's dialogs with the report and snapshot dialogs recorded.
class RecordingDialogs : public CMainDialogs
{
public:
    bool bReportDlg(CMainFrame&, CSession&, CReportProcess&) override
    {
        m_log.push_back("report");
        return true;
    }
    bool bSnapshotDlg(CMainFrame&, CSession&) override
    {
        m_log.push_back("snapshot");
        return true;
    }
    std::vector<std::string> m_log;
};

class OutputCommandsTest : public FilesFixture
{
protected:
    void SetUp() override
    {
        FilesFixture::SetUp();
        m_output = std::make_unique<COutputCommands>(Frame(), m_app);
    }
    size_t nSignals() { return Test().pGetSignalList()->size(); }

    std::unique_ptr<COutputCommands> m_output;
};

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
} // namespace

TEST_F(OutputCommandsTest, CommandStatesFollowTheRunState)
{
    CCommandMap map;
    m_output->AddCommands(map);
    CTestFileCommands files(Frame(), m_app);
    files.AddCommands(map);
    // Enabled in run states 0, 1 and 2.
    struct Case
    {
        UINT id;
        std::array<bool, 3> enabled;
    };
    constexpr std::array<bool, 3> idleOnly{true, false, false};
    constexpr std::array<bool, 3> notRunning{true, false, true};
    for (const Case& c : {Case{COutputCommands::ID_IMPORT_SIGNAL_LIST, idleOnly},
                          Case{COutputCommands::ID_EXPORT_SIGNAL_LIST, notRunning},
                          Case{COutputCommands::ID_OUTPUT_REPORT, notRunning},
                          Case{COutputCommands::ID_PRINT_GRAPH_AND_LIST, notRunning},
                          Case{COutputCommands::ID_EXPORT_GRAPH, notRunning},
                          Case{COutputCommands::ID_SNAPSHOT, {true, true, true}},
                          Case{CTestFileCommands::ID_TEST_OPEN, idleOnly},
                          Case{CTestFileCommands::ID_IMPORT_TRACES, idleOnly},
                          Case{CTestFileCommands::ID_TEST_SAVE, notRunning},
                          Case{CTestFileCommands::ID_TEST_SAVE_AS, notRunning},
                          Case{CTestFileCommands::ID_SAVE_SETUP, idleOnly},
                          Case{CTestFileCommands::ID_PAGE_SETUP, notRunning},
                          Case{CTestFileCommands::ID_MANAGE_SETUPS, idleOnly}})
        for (int state = 0; state < 3; ++state)
        {
            Frame().SetRunState(state);
            map.UpdateAll();
            EXPECT_EQ(map.bIsEnabled(c.id), c.enabled[size_t(state)])
                << "command " << c.id << " state " << state;
        }
}

TEST_F(OutputCommandsTest, SignalListFilesAreWholeOrReportedAndChangeNothing)
{
    // An empty list still gives a file.
    m_dialogs.m_files = {File("empty.txt")};
    m_output->OnExportSignalList();
    EXPECT_NE(Bytes(File("empty.txt")).find("[DATA]"), std::string::npos);
    ASSERT_FALSE(m_dialogs.m_asked.empty());
    EXPECT_EQ(m_dialogs.m_asked[0].sTitle, "Export Signal List");
    EXPECT_EQ(m_dialogs.m_asked[0].sFilter, "Signal List Files (*.txt)|*.txt||");

    Test().Insert(new CSignal(100e6, -40.0f));
    Test().Insert(new CSignal(200e6, -50.0f));
    m_dialogs.m_files = {File("two.txt")};
    m_output->OnExportSignalList();
    std::ofstream(File("bad.txt")) << "[DATA]\nnot,numbers,at,all\n";
    std::ofstream(File("date.txt"))
        << "[HEADER]\nColumn Order=Frequency\tDate/Time\n[DATA]\n300000000\tnonsense\n";

    struct Case
    {
        const char* what;
        bool bImport;
        std::string path;
        size_t nSignalsAfter;
        bool bReported;
        unsigned int nMessage = 4825;
    };
    for (const Case& c : {Case{"unreadable values", true, File("bad.txt"), 2, true},
                          Case{"missing file", true, File("none.txt"), 2, true},
                          Case{"folder missing", false, File("no/such.txt"), 2, true},
                          Case{"cancelled", true, std::string(), 2, false},
                          Case{"a list file", true, File("two.txt"), 4, false},
                          // Read, taken as now, and the user told which line.
                          Case{"an unreadable date", true, File("date.txt"), 5, true, 0}})
    {
        SCOPED_TRACE(c.what);
        const size_t shown = m_messages.GetIds().size();
        m_dialogs.m_files = {c.path.empty() ? std::nullopt : std::optional(c.path)};
        if (c.bImport)
            m_output->OnImportSignalList();
        else
            m_output->OnExportSignalList();
        EXPECT_EQ(nSignals(), c.nSignalsAfter);
        EXPECT_EQ(m_messages.GetIds().size(), shown + (c.bReported ? 1 : 0));
        if (c.bReported)
        {
            EXPECT_EQ(m_messages.GetIds().back(), c.nMessage);
        }
    }
    EXPECT_GE(m_messages.GetTexts().back().Find("Line 4: the Date/Time value \"nonsense\""), 0)
        << m_messages.GetTexts().back().str();
    EXPECT_FALSE(std::filesystem::exists(File("no")));
}

// What Export Signal List writes, Import Signal List reads: the largest
// levels typing takes come back as they were, and a value that is no finite
// number (one an older test may hold) is written as no value, never as
// "inf" or "nan" that the import refuses. A level beyond what every unit
// shows (the largest float in dBm is infinite in pW), which only an older
// test may hold, is written as it is and refused by the import as typing
// refuses it.
TEST_F(OutputCommandsTest, ImportReadsEveryListItsExportWrote)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float peak;
        float expected;
    } cases[] = {{-40.0f, -40.0f},
                 {280.0f, 280.0f},
                 {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()},
                 {inf, NOVAL},
                 {-inf, NOVAL},
                 {std::numeric_limits<float>::quiet_NaN(), NOVAL}};
    double hz = 100e6;
    for (const auto& c : cases)
    {
        auto* signal = new CSignal(hz, c.peak);
        signal->SetQPAmp(c.peak);
        Test().Insert(signal);
        hz += 1e6;
    }
    m_dialogs.m_files = {File("extremes.txt")};
    m_output->OnExportSignalList();
    const std::string written = Bytes(File("extremes.txt"));
    EXPECT_EQ(written.find("inf"), std::string::npos) << written;
    EXPECT_EQ(written.find("nan"), std::string::npos) << written;

    Test().pGetSignalList()->DeleteAll();
    const size_t shown = m_messages.GetIds().size();
    m_dialogs.m_files = {File("extremes.txt")};
    m_output->OnImportSignalList();
    EXPECT_EQ(m_messages.GetIds().size(), shown) << m_messages.GetTexts().back().str();
    std::vector<CSignal*> read;
    Test().pGetSignalList()->GetSignalList(nullptr, read);
    ASSERT_EQ(read.size(), std::size(cases));
    std::sort(read.begin(), read.end(),
              [](const CSignal* a, const CSignal* b) { return a->dGetFreq() < b->dGetFreq(); });
    for (size_t i = 0; i < read.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i]->fGetPeakAmp(), cases[i].expected);
        EXPECT_EQ(read[i]->fGetQPAmp(), cases[i].expected);
    }

    Test().Insert(new CSignal(hz, std::numeric_limits<float>::max()));
    m_dialogs.m_files = {File("beyond.txt")};
    m_output->OnExportSignalList();
    Test().pGetSignalList()->DeleteAll();
    m_dialogs.m_files = {File("beyond.txt")};
    m_output->OnImportSignalList();
    ASSERT_EQ(m_messages.GetIds().size(), shown + 1);
    EXPECT_EQ(m_messages.GetIds().back(), 4825u);
    EXPECT_GE(m_messages.GetTexts().back().Find(
                  "the Peak value \"340282346638528859811704183484516925440"),
              0)
        << m_messages.GetTexts().back().str();
    EXPECT_EQ(Test().pGetSignalList()->size(), 0u);
}

// Output > Import Signal List reads only a regular file: whatever else the
// user names (a folder, a FIFO nobody writes, a socket, a device) is refused
// at once with a message naming it, and the test is left as it was. A link
// to a list file is read as that file.
TEST_F(OutputCommandsTest, ImportSignalListReadsOnlyARegularFile)
{
    Test().Insert(new CSignal(100e6, -40.0f));
    m_dialogs.m_files = {File("one.txt")};
    m_output->OnExportSignalList();
    std::filesystem::create_symlink(File("one.txt"), File("link.txt"));
    Test().SetDirty(false, true);
    const NonRegularFiles special(m_folder.Path());
    for (const NonRegularFiles::Entry& entry : special.Entries())
    {
        SCOPED_TRACE(entry.what);
        const size_t shown = m_messages.GetIds().size();
        m_dialogs.m_files = {entry.path};
        EXPECT_FALSE(special.bWaitedOnAPipe(
            [this] { Frame().OnCommand(COutputCommands::ID_IMPORT_SIGNAL_LIST); }))
            << "the import waited on the pipe";
        EXPECT_EQ(nSignals(), 1u);
        EXPECT_FALSE(Test().IsDirty(true));
        ASSERT_EQ(m_messages.GetIds().size(), shown + 1);
        EXPECT_EQ(m_messages.GetIds().back(), 4825u);
        EXPECT_NE(
            m_messages.GetTexts().back().Find(("\"" + entry.path + "\" is not a file.").c_str()),
            -1)
            << m_messages.GetTexts().back().str();
    }

    m_dialogs.m_files = {File("link.txt")};
    Frame().OnCommand(COutputCommands::ID_IMPORT_SIGNAL_LIST);
    EXPECT_EQ(nSignals(), 2u);
}

// Output > Import Signal List of a file this program has open as a database
// (the resource library, the index beside its log, the test's own file) is
// refused at once as no text file, and the engine keeps its locks on the
// file: another process still finds them afterwards. A descriptor of the
// file opened and closed by the import would drop them, and another program
// could then write the library under the engine.
TEST_F(OutputCommandsTest, ImportSignalListRefusesAnOpenDatabaseAndKeepsItsLocks)
{
    m_dialogs.m_files = {File("test.tdb")};
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));
    ASSERT_TRUE(m_app.m_pTestFile && m_app.m_pTestFile->IsOpen());
    const size_t signals = nSignals();
    // The engine's shared lock on a file kept in a log, held while it is
    // connected, and its hold of the index (the index's byte that tells
    // whether anybody has it open). A test file in the rollback journal is
    // locked only while it is read.
    constexpr off_t SHARED_LOCK_FIRST = 0x40000000 + 2, SHARED_LOCK_BYTES = 510;
    constexpr off_t INDEX_IN_USE_BYTE = 128;
    struct Case
    {
        const char* what;
        std::string path;
        off_t lockStart; // -1: no lock held now
        off_t lockBytes;
    };
    for (const Case& c :
         {Case{"the library", File("Resources.rdb"), SHARED_LOCK_FIRST, SHARED_LOCK_BYTES},
          Case{"the index of its log", File("Resources.rdb-shm"), INDEX_IN_USE_BYTE, 1},
          Case{"the test's own file", File("test.tdb"), -1, 0}})
    {
        SCOPED_TRACE(c.what);
        const auto locked = [&c]
        { return bAnotherProcessSeesOurLock(c.path, F_RDLCK, c.lockStart, c.lockBytes); };
        if (c.lockStart >= 0)
        {
            ASSERT_TRUE(locked()) << "the engine holds the file";
        }
        const size_t shown = m_messages.GetIds().size();
        m_dialogs.m_files = {c.path};
        Frame().OnCommand(COutputCommands::ID_IMPORT_SIGNAL_LIST);
        EXPECT_EQ(nSignals(), signals);
        ASSERT_EQ(m_messages.GetIds().size(), shown + 1);
        EXPECT_EQ(m_messages.GetIds().back(), 4825u);
        EXPECT_NE(m_messages.GetTexts().back().Find(
                      ("\"" + c.path + "\" is a database open in this program, not a text file.")
                          .c_str()),
                  -1)
            << m_messages.GetTexts().back().str();
        if (c.lockStart >= 0)
        {
            EXPECT_TRUE(locked()) << "the engine's lock was dropped";
        }
    }
}

TEST_F(OutputCommandsTest, ExportGraphWritesOnePicture)
{
    m_dialogs.m_files = {File("graph.rtf")};
    m_output->OnExportGraph();
    const std::string rtf = Bytes(File("graph.rtf"));
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_EQ(Count(rtf, "\\pict"), 1u);
    EXPECT_EQ(m_dialogs.m_asked[0].sTitle, "Export Graph");
    EXPECT_EQ(m_dialogs.m_asked[0].sDefExt, "rtf");
}

TEST_F(OutputCommandsTest, PrintGoesOnTheApplicationsPaper)
{
    const PrintMachine machine(true);
    m_output->OnPrintGraphAndList(); // the print dialog cancelled
    EXPECT_FALSE(std::filesystem::exists(File("print.pdf")));

    m_dialogs.m_pdf = File("print.pdf");
    m_output->OnPrintGraphAndList();
    const std::string pdf = Bytes(File("print.pdf"));
    ASSERT_FALSE(pdf.empty());
    // 8.5 by 11 inches in points.
    const size_t box = pdf.find("/MediaBox");
    ASSERT_NE(box, std::string::npos);
    EXPECT_TRUE(std::regex_search(pdf.substr(box, 60),
                                  std::regex(R"(^/MediaBox \[0 0 612(\.0*)? 792(\.0*)?\])")))
        << pdf.substr(box, 60);
}

TEST_F(OutputCommandsTest, ReportAndSnapshotComeFromTheDialogInterface)
{
    RecordingDialogs dialogs;
    Frame().SetMainDialogs(&dialogs);
    if (!dynamic_cast<CReportProcess*>(Test().pGetInteractiveReport()))
        Test().SetInteractiveReport(new CReportProcess(false));
    m_output->OnOutputReport();
    m_output->OnSnapshot();
    Frame().SetMainDialogs(nullptr);
    EXPECT_EQ(dialogs.m_log, (std::vector<std::string>{"report", "snapshot"}));
}

TEST_F(OutputCommandsTest, WithoutAPrinterEveryPrintIsANewPdfInTheDocumentsFolder)
{
    PrintMachine machine(false);
    const std::filesystem::path docs = machine.Documents();
    Test().Insert(new CSignal(100e6, -40.0f));
    auto statusText = [this] { return Frame().statusBar()->currentMessage().toStdString(); };

    // The graph's print command, from its context menu: no dialog, the
    // documents folder made, the file named in the status bar.
    ASSERT_FALSE(std::filesystem::exists(docs));
    ASSERT_TRUE(Graph().bOnCommand(CCompositeTraceView::ID_PRINT_GRAPH));
    const std::string graph = Bytes((docs / "Graph.pdf").string());
    EXPECT_EQ(nPdfPageCount(graph), 1);
    const auto [width, height] = PdfPageSize(graph);
    EXPECT_GT(width, 500.0);
    EXPECT_GT(height, width); // a portrait page of the default paper
    EXPECT_GT(graph.size(), 10000u) << "the graph's picture";
    EXPECT_EQ(statusText(),
              "No printer is installed: the print was saved as " + (docs / "Graph.pdf").string());

    // Another print takes a new name and leaves the first file alone; the
    // graph with the list goes on the application's paper.
    ASSERT_TRUE(Graph().bOnCommand(CCompositeTraceView::ID_PRINT_GRAPH));
    EXPECT_EQ(Bytes((docs / "Graph.pdf").string()), graph);
    m_output->OnPrintGraphAndList(); // the scripted print dialog would cancel
    EXPECT_EQ(
        machine.DocumentNames(),
        (std::vector<std::string>{"Graph (2).pdf", "Graph and Signal List.pdf", "Graph.pdf"}));
    const std::string both = Bytes((docs / "Graph and Signal List.pdf").string());
    EXPECT_GE(nPdfPageCount(both), 1);
    EXPECT_EQ(PdfPageSize(both), std::make_pair(612.0, 792.0));
    EXPECT_TRUE(m_messages.GetIds().empty());

    // Only when not even the file can be written is the print reported.
    std::filesystem::remove_all(docs);
    std::ofstream(docs) << "a file where the folder should be";
    ASSERT_TRUE(Graph().bOnCommand(CCompositeTraceView::ID_PRINT_GRAPH));
    m_output->OnPrintGraphAndList();
    EXPECT_EQ(m_messages.GetIds(), (std::vector<unsigned int>{11067, 4825}));
    const std::string failed = "Nothing was printed: there is no printer, and the file " +
                               docs.string() + " could not be written.";
    for (const CString& text : m_messages.GetTexts())
        EXPECT_NE(text.str().find(failed), std::string::npos) << text.str();
}

TEST_F(OutputCommandsTest, UserFilesFollowTheUmaskAndAreNeverWritableByOthers)
{
    PrintMachine machine(false);
    if (!dynamic_cast<CReportProcess*>(Test().pGetInteractiveReport()))
        Test().SetInteractiveReport(new CReportProcess(false));
    auto& report = dynamic_cast<CReportProcess&>(*Test().pGetInteractiveReport());
    report.SetReportTarget(CReportProcess::REPORT_TO_FILE);
    report.SetSession(&Test());
    const std::string profile = CProfileStore(profile_keys::APPLICATION).sGetPath().str();
    auto mode = [](const std::string& path)
    { return std::filesystem::status(path).permissions() & std::filesystem::perms::mask; };
    using P = std::filesystem::perms;
    const P rw = P::owner_read | P::owner_write;

    struct Case
    {
        mode_t umask;
        P shared;           // a user file
        P replacedWritable; // one that was writable by all before
    };
    for (const Case& c : {Case{022, rw | P::group_read | P::others_read,
                               rw | P::group_read | P::group_write | P::others_read},
                          Case{077, rw, rw | P::group_read | P::group_write | P::others_read}})
    {
        SCOPED_TRACE(c.umask);
        const mode_t former = ::umask(c.umask);
        const std::string tag = std::to_string(c.umask);
        m_dialogs.m_files = {File(("list" + tag + ".txt").c_str()),
                             File(("graph" + tag + ".rtf").c_str()),
                             File(("test" + tag + ".tdb").c_str())};
        m_output->OnExportSignalList();
        m_output->OnExportGraph();
        ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));
        report.SetFileName(File(("report" + tag + ".rtf").c_str()));
        report.Start();
        ASSERT_TRUE(Graph().bOnCommand(CCompositeTraceView::ID_PRINT_GRAPH));
        std::filesystem::remove(profile);
        ASSERT_TRUE(m_app.m_options.bWriteToRegistry());
        // A report that replaces a file everybody could write.
        const std::string old = File(("old" + tag + ".rtf").c_str());
        std::ofstream(old) << "old";
        std::filesystem::permissions(old, P::owner_read | P::owner_write | P::group_read |
                                              P::group_write | P::others_read | P::others_write);
        report.SetFileName(old);
        CReportProcess::ChooseReportFile(old);
        report.Start();
        ::umask(former);

        for (const std::string& name : {"list" + tag + ".txt", "graph" + tag + ".rtf",
                                        "test" + tag + ".tdb", "report" + tag + ".rtf"})
            EXPECT_EQ(mode(File(name.c_str())), c.shared) << name;
        const std::string pdf = (machine.Documents() / ("Graph.pdf")).string();
        EXPECT_EQ(mode(pdf), c.shared) << pdf;
        std::filesystem::remove(pdf);
        EXPECT_EQ(mode(profile), rw) << "the profile is the user's alone";
        EXPECT_EQ(mode(old), c.replacedWritable);
        EXPECT_NE(Bytes(old), "old");
    }
    EXPECT_TRUE(m_messages.GetIds().empty());
}

TEST_F(OutputCommandsTest, FileDialogsStartInTheTestFilesFolderThenInTheFolderLastUsed)
{
    // "." of a new profile is the data folder the program runs in, shown whole.
    const std::filesystem::path data = std::filesystem::current_path();
    EXPECT_EQ(m_app.m_options.m_sTestFilesDirectory, data.string());

    // The program's own dialogs, each answered once as a user would: the
    // folder it started in noted, the file name typed (into the name box,
    // which keeps what the user typed while it has the focus) and taken, or
    // the dialog cancelled.
    InstallFileDialogs(nullptr);
    std::vector<std::string> startedIn;
    const auto answer = [&](const std::filesystem::path& file)
    {
        return [&startedIn, file](QDialog& dialog)
        {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            auto* name = files ? files->findChild<QLineEdit*>("fileNameEdit") : nullptr;
            if (!name)
                return false;
            startedIn.push_back(files->directory().absolutePath().toStdString());
            if (file.empty())
            {
                dialog.reject();
                return true;
            }
            name->setText(QString::fromStdString(file.string()));
            dialog.accept();
            // A dialog that refused the name would stay open; it is then
            // cancelled and recorded.
            return !dialog.isVisible();
        };
    };
    const std::filesystem::path site = data / "Site A";
    std::filesystem::create_directory(site);
    ModalAnswers answers;
    answers.Expect("list", answer(site / "list.txt"));
    answers.Expect("graph", answer(site / "graph.rtf"));
    answers.Expect("open", answer({}));
    m_output->OnExportSignalList();
    m_output->OnExportGraph();
    ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_OPEN)); // cancelled
    InstallFileDialogs(&m_dialogs);

    EXPECT_EQ(answers.GetGiven(), (std::vector<std::string>{"list", "graph", "open"}));
    EXPECT_TRUE(answers.GetUnexpected().empty());
    EXPECT_EQ(startedIn, (std::vector<std::string>{data.string(), site.string(), site.string()}));
    EXPECT_TRUE(std::filesystem::exists(site / "list.txt"));
    EXPECT_TRUE(std::filesystem::exists(site / "graph.rtf"));
}
