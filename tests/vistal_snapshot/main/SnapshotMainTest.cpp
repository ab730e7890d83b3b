// The signal list's capture and the snapshot dialog reached from the main
// window, offscreen: the list's rich text for 35057 and 35055, the printed
// graph and list, and the snapshot command showing the snapshot dialog.

#include "lexicon/Lexicon.h"
#include "mainapp/GraphListView.h"
#include "mainapp/IFileDialogs.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/OutputCommands.h"
#include "mainapp/ShellSteps.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "processes/snapwell/CaptureProcess.h"
#include "testsupport/ConfigHome.h"
#include "testsupport/PrintMachine.h"
#include "testsupport/QuietShellSteps.h"
#include "testsupport/RecordingUserMessages.h"
#include "testsupport/SnapshotScene.h"
#include "testsupport/TempFolder.h"
#include "vistal/ui/signallist/SignalListView.h"
#include "vistal/ui/signallist/SnapshotDlg.h"

#include <QApplication>
#include <QListWidget>
#include <QPrinter>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

namespace
{
// Start-up steps for the app built in SetUp: opening the resource database and selecting an
// outlook folder do nothing here, and the rest comes from QuietShellSteps.
class QuietSteps : public QuietShellSteps
{
public:
    void OpenResourceDatabase(CMainAppApp&) override {}
    void SelectOutlookFolder(CMainAppApp&, int) override {}
};

// The print dialog prints into a PDF file; no other dialog is asked.
class PdfDialogs : public IFileDialogs
{
public:
    // Installing in the constructor and removing in the destructor ties the dialogs to this
    // object's life, so it must be declared before the commands that print and must outlive them.
    PdfDialogs() { InstallFileDialogs(this); }
    ~PdfDialogs() override { InstallFileDialogs(nullptr); }
    bool bAskFile(const FILE_DIALOG&, CString&) override { return false; }
    // Pointing the printer at m_pdf and answering true lets the print go ahead, so m_pdf must be
    // set before each print command.
    bool bAskPrinter(QPrinter& printer) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(m_pdf));
        return true;
    }
    bool bAskPageSetup(QPrinter&, QWidget*) override { return false; }
    bool bSelectStrings(QWidget*, const CString&, const CString&, std::vector<CString>&,
                        std::vector<bool>*) override
    {
        return false;
    }
    std::string m_pdf;
};

// Joins each paragraph's text with a trailing bar, so an empty paragraph shows as an extra bar:
// paragraphs A, empty, B give A||B|.
std::string Paragraphs(const CString& rtf)
{
    std::string all;
    for (const ReadParagraph& p : ReadBack(rtf))
        all += p.text + "|";
    return all;
}

class SnapshotMainTest : public ::testing::Test
{
protected:
    // Runs once for the suite. Every graph list view made afterwards builds a CSignalListView as
    // its list pane, which List() relies on, and TearDownTestSuite removes the maker.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(LexSetLanguage("ENU"));
        CGraphListView::SetListPaneMaker([](QWidget* pParent)
                                         { return new CSignalListView(pParent); });
    }
    static void TearDownTestSuite() { CGraphListView::SetListPaneMaker({}); }
    // Each test gets a new app built with m_steps. It is destroyed in TearDown after ExitInstance,
    // so no app state passes between tests.
    void SetUp() override
    {
        m_app.emplace(&m_steps);
        ASSERT_TRUE(m_app->InitInstance());
        List().AttachTest(&Test());
    }
    void TearDown() override
    {
        m_app->ExitInstance();
        m_app.reset();
    }

    CMainFrame& Frame() { return *m_app->pGetMainFrame(); }
    CSession& Test() { return *m_app->m_pSession; }
    CSignalListView& List()
    {
        return *dynamic_cast<CSignalListView*>(Frame().pGetGraphListView()->pGetListTarget());
    }
    // Signals lie 1 MHz apart from 30 MHz at -40, so two give 30 and 31 MHz. Calls add to what the
    // session already holds, and the list is attached again to show them.
    void AddSignals(int n)
    {
        for (int i = 0; i < n; ++i)
            Test().Insert(new CSignal(30e6 + i * 1e6, -40.0f));
        List().AttachTest(&Test());
    }

    ConfigHome m_config;
    CRecordingUserMessages m_messages;
    QuietSteps m_steps;
    std::optional<CMainAppApp> m_app;
};

TEST_F(SnapshotMainTest, ListRichTextAnswersTheMainWindowsCaptureMessages)
{
    AddSignals(2);
    // Starting from stale text checks that the answer replaces what the string held: the result
    // must begin with the list's header.
    CString rtf = "stale";
    Frame().SendMessage(WM_GET_LIST_RTF, 0, reinterpret_cast<LPARAM>(&rtf));
    EXPECT_EQ(Paragraphs(rtf).rfind("Frequency \t", 0), 0u) << Paragraphs(rtf);
    EXPECT_NE(Paragraphs(rtf).find("|30.000\t"), std::string::npos);

    // Asking for the list alone stores its capture in the session under the name List, read back
    // below. The stored text begins with two empty paragraphs before the header.
    CCaptureProcess step;
    step.SetSnapshotName("List");
    step.SetReportGraph(false);
    step.SetReportList(true);
    Frame().SendMessage(WM_CAPTURE_FOR_REPORT, 0, reinterpret_cast<LPARAM>(&step));
    CString stored;
    Test().GetSnapshot("List", stored);
    EXPECT_EQ(Paragraphs(stored).rfind("||Frequency \t", 0), 0u) << Paragraphs(stored);
}

TEST_F(SnapshotMainTest, PrintOfGraphAndListCarriesTheList)
{
    const PrintMachine machine(true);
    TempFolder folder;
    PdfDialogs dialogs;
    struct Case
    {
        int nSignals;
        size_t nMinPages;
    };
    // An empty list still prints at least one page and no more than two, while 150 signals must
    // spread over at least three.
    for (const Case& c : {Case{0, 1}, Case{150, 3}})
    {
        SCOPED_TRACE(c.nSignals);
        AddSignals(c.nSignals);
        dialogs.m_pdf = (folder.Path() / ("print" + std::to_string(c.nSignals) + ".pdf")).string();
        COutputCommands commands(Frame(), *m_app);
        commands.OnPrintGraphAndList();
        // ReadFile takes a name inside the folder, so the folder path and its separator are cut
        // from the front of m_pdf.
        const size_t pages = size_t(nPdfPageCount(
            folder.ReadFile(dialogs.m_pdf.substr(folder.Path().string().size() + 1))));
        EXPECT_GE(pages, c.nMinPages);
        if (c.nSignals == 0)
        {
            EXPECT_LE(pages, 2u);
        }
    }
    EXPECT_TRUE(m_messages.GetTexts().empty());
}

TEST_F(SnapshotMainTest, SnapshotCommandShowsTheSnapshotDialogOfTheTest)
{
    Test().InsertSnapshot("Scan", "{\\rtf1 scan\\par}");
    std::vector<std::string> listed;
    // Runs from the event loop once OnSnapshot has shown the modal dialog. It reads the dialog's
    // rows and closes it, which lets OnSnapshot return; a failed assertion here leaves only the
    // lambda.
    QTimer::singleShot(
        0,
        [&]
        {
            auto* dialog = dynamic_cast<CSnapshotDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (int row = 0; row < dialog->pGetList()->count(); ++row)
                listed.push_back(dialog->pGetList()->item(row)->text().toStdString());
            dialog->OnButtonClose();
        });
    COutputCommands commands(Frame(), *m_app);
    commands.OnSnapshot();
    EXPECT_EQ(listed, (std::vector<std::string>{"Scan"}));
}
} // namespace
