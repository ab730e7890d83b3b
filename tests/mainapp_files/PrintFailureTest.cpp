// A print on a machine without a printer goes into a PDF file in the
// documents folder; when that file cannot be written whole (the folder's
// disk full), the toolkit's PDF engine still reports success. On every road
// that prints from the main window (the graph's and the signal list's print
// commands, the graph with the list, the report dialog's Print) the user is
// told once, with the disk's reason, the status bar says nothing of a saved
// print and no file is left in the folder; with room on the disk each road
// writes its file whole.

#include "FilesFixture.h"

#include "mainapp/GraphListView.h"
#include "mainapp/OutputCommands.h"
#include "ordovan/Signal.h"
#include "processes/quillet/ReportPrinter.h"
#include "processes/quillet/ReportProcess.h"
#include "processes/quillet/ui/QtReportPrinter.h"
#include "testsupport/ModalAnswers.h"
#include "testsupport/PrintMachine.h"
#include "testsupport/SmallDisk.h"
#include "vistal/ui/graph/CompositeTraceView.h"
#include "vistal/ui/report/ReportDlg.h"
#include "vistal/ui/report/ReportProcessView.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

#include <functional>
#include <iostream>

namespace
{
namespace fs = std::filesystem;

class PrintFailureTest : public FilesFixture
{
protected:
    void SetUp() override
    {
        CGraphListView::SetListPaneMaker([](QWidget* pParent)
                                         { return new CSignalListView(pParent); });
        FilesFixture::SetUp();
        report_printer::Install(&m_reportPrinter);
        Test().Insert(new CSignal(100e6, -40.0f));
        Test().Insert(new CSignal(200e6, -35.0f));
        if (!dynamic_cast<CReportProcess*>(Test().pGetInteractiveReport()))
            Test().SetInteractiveReport(new CReportProcess(false));
    }
    void TearDown() override
    {
        report_printer::Install(nullptr);
        FilesFixture::TearDown();
        CGraphListView::SetListPaneMaker({});
    }

    CSignalListView& List()
    {
        return *dynamic_cast<CSignalListView*>(Frame().pGetGraphListView()->pGetListPane());
    }
    // The report dialog: the test's header added to the report, then
    // Print, then Done.
    void PrintReport()
    {
        ModalAnswers answers;
        answers.Expect(
            "report",
            [](QDialog& dialog)
            {
                auto* report = dynamic_cast<CReportDlg*>(&dialog);
                if (!report)
                    return false;
                CReportProcessView& view = *report->pGetView();
                for (QListWidgetItem* item : view.GetReportableList().findItems(
                         QStringLiteral("Test Header"), Qt::MatchExactly))
                    item->setSelected(true);
                if (auto* add =
                        view.findChild<QPushButton*>(QString::number(CReportProcessView::IDC_ADD)))
                    add->click();
                for (int id : {CReportDlg::ID_PRINT, CReportDlg::ID_DONE})
                    if (auto* button = dialog.findChild<QPushButton*>(QString::number(id)))
                        button->click();
                return true;
            });
        ASSERT_TRUE(Frame().OnCommand(COutputCommands::ID_OUTPUT_REPORT));
        EXPECT_EQ(answers.GetGiven(), std::vector<std::string>{"report"});
        EXPECT_TRUE(answers.GetUnexpected().empty());
    }

    CQtReportPrinter m_reportPrinter;
};
} // namespace

TEST_F(PrintFailureTest, APrintOntoAFullDiskIsToldWithTheDisksReasonAndLeavesNoFile)
{
    PrintMachine machine(false);
    const SmallDisk disk(machine.Documents().string(), 4 << 20);
    if (!disk.bMounted())
        GTEST_SKIP() << "no file system of its own can be mounted here";
    struct Road
    {
        const char* name;
        const char* file;
        std::function<void()> print;
    };
    const Road roads[] = {
        {"the graph", "Graph.pdf",
         [this] { ASSERT_TRUE(Graph().bOnCommand(CCompositeTraceView::ID_PRINT_GRAPH)); }},
        {"the signal list", "Signal List.pdf",
         [this] { ASSERT_TRUE(List().bOnCommand(CSignalListView::ID_PRINT_LIST)); }},
        {"the graph with the list", "Graph and Signal List.pdf",
         [this] { ASSERT_TRUE(Frame().OnCommand(COutputCommands::ID_PRINT_GRAPH_AND_LIST)); }},
        {"the report", "Report.pdf", [this] { PrintReport(); }},
    };
    const std::string status = "No printer is installed: the print was saved as ";
    const auto statusText = [this] { return Frame().statusBar()->currentMessage().toStdString(); };
    // The room a full disk leaves: less than any of the prints takes.
    constexpr std::uintmax_t ROOM = 4096;
    const std::string filler = (machine.Documents() / "filler").string();
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.name);
        // With room, the road writes its file whole.
        const fs::path file = machine.Documents() / road.file;
        const size_t toldBefore = m_messages.GetTexts().size();
        road.print();
        EXPECT_EQ(statusText(), status + file.string());
        EXPECT_GT(nPdfPageCount(Bytes(file.string())), 0);
        EXPECT_GT(fs::file_size(file), ROOM);
        EXPECT_EQ(m_messages.GetTexts().size(), toldBefore);
        fs::remove(file);

        Frame().statusBar()->clearMessage();
        disk.Fill(filler, ROOM);
        road.print();
        const std::vector<CString> all = m_messages.GetTexts();
        const std::vector<CString> told(all.begin() + static_cast<std::ptrdiff_t>(toldBefore),
                                        all.end());
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told.front().str().find(file.string() + " could not be written."),
                  std::string::npos)
            << told.front().str();
        EXPECT_NE(told.front().str().find("No space left on device"), std::string::npos)
            << told.front().str();
        EXPECT_EQ(statusText().find("saved"), std::string::npos) << statusText();
        EXPECT_EQ(machine.DocumentNames(), std::vector<std::string>{"filler"});
        fs::remove(filler);
    }
}
