// The output commands and the command states of the file and output
// commands: the signal-list files, the graph as a rich-text file, the print
// on its paper, and the report and snapshot dialogs in the Output folder.

#include "FilesFixture.h"

#include "mainapp/CommandMap.h"
#include "mainapp/MainDialogs.h"
#include "mainapp/OutputCommands.h"
#include "mainapp/TestFileCommands.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "processes/quillet/ReportProcess.h"

#include <regex>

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
    for (const Case& c :
         {Case{COutputCommands::ID_IMPORT_SIGNAL_LIST, idleOnly},
          Case{COutputCommands::ID_EXPORT_SIGNAL_LIST, notRunning},
          Case{COutputCommands::ID_OUTPUT_REPORT, notRunning},
          Case{COutputCommands::ID_PRINT_GRAPH_AND_LIST, notRunning},
          Case{COutputCommands::ID_EXPORT_GRAPH, notRunning},
          Case{COutputCommands::ID_SNAPSHOT, {true, true, true}},
          Case{CTestFileCommands::ID_TEST_OPEN, idleOnly},
          Case{CTestFileCommands::ID_IMPORT_TRACES, idleOnly},
          Case{CTestFileCommands::ID_TEST_SAVE, notRunning},
          Case{CTestFileCommands::ID_TEST_SAVE_AS, notRunning},
          Case{CTestFileCommands::ID_SAVE_SETUP, idleOnly}, Case{CMainFrame::ID_FILE_NEW, idleOnly},
          Case{CTestFileCommands::ID_PAGE_SETUP, notRunning},
          Case{CTestFileCommands::ID_MANAGE_SETUPS, notRunning}})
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

    struct Case
    {
        const char* what;
        bool bImport;
        std::string path;
        size_t nSignalsAfter;
        bool bReported;
    };
    for (const Case& c : {Case{"unreadable values", true, File("bad.txt"), 2, true},
                          Case{"missing file", true, File("none.txt"), 2, true},
                          Case{"folder missing", false, File("no/such.txt"), 2, true},
                          Case{"cancelled", true, std::string(), 2, false},
                          Case{"a list file", true, File("two.txt"), 4, false}})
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
            EXPECT_EQ(m_messages.GetIds().back(), 4825u);
    }
    EXPECT_FALSE(std::filesystem::exists(File("no")));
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
