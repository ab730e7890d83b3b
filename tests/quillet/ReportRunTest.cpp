// Report steps in a test sequence, run on the sequence's worker thread while
// a user-interface thread (a headless loop) owns the main window.

#include "ReportFixture.h"

#include "platform/Event.h"
#include "testsupport/FakeMainWindow.h"
#include "testsupport/HeadlessLoop.h"

#include <chrono>
#include <fstream>
#include <thread>

using report_test::Lines;

class ReportRunTest : public ReportFixture
{
protected:
    ReportRunTest()
    {
        m_pMainWnd =
            m_loop.Invoke([this] { return std::make_unique<CFakeMainWindow>(m_loop.Queue()); });
        m_pMainWnd->SetHandler(
            [this](UINT message, WPARAM, LPARAM lParam)
            {
                if (message == WM_GET_GRAPH_RTF)
                {
                    m_graphThread = std::this_thread::get_id();
                    *reinterpret_cast<CString*>(lParam) = Piece("Graph view");
                }
                if (message == WM_RECEIVER_LOCAL)
                    m_runEnded.Set();
                return LRESULT(0);
            });
        m_pMainWnd->SetViews({m_pMainWnd.get()});
        m_app.m_pMainWnd = m_pMainWnd.get();
    }

    ~ReportRunTest() override
    {
        m_pSession->pGetSequence()->StopAndWait();
        m_app.m_pMainWnd = nullptr;
        m_loop.Invoke([this] { m_pMainWnd.reset(); });
    }

    // A report step writing the graph view to the file.
    void AddFileReport(const std::filesystem::path& file)
    {
        CReportProcess* report = AddReport({{"Graph", Item(REPORT_GRAPH)}});
        report->SetReportTarget(CReportProcess::REPORT_TO_FILE);
        report->SetFileName(file.string().c_str());
    }

    // Runs the sequence to its end; true when it ended in time.
    bool bRun()
    {
        m_pSession->Start();
        const bool ended = m_runEnded.Wait(std::chrono::seconds(60));
        m_pSession->pGetSequence()->StopAndWait();
        return ended;
    }

    CHeadlessLoop m_loop;
    std::unique_ptr<CFakeMainWindow> m_pMainWnd;
    CEvent m_runEnded;
    std::thread::id m_graphThread;
    TempFolder m_folder;
};

// The first step cannot write its file: it says why, and the second step
// still writes its own.
TEST_F(ReportRunTest, FailedReportIsReportedAndTheRunGoesOn)
{
    const std::filesystem::path missing = m_folder.Path() / "missing" / "first.rtf";
    const std::filesystem::path second = m_folder.Path() / "second.rtf";
    AddFileReport(missing);
    AddFileReport(second);

    ASSERT_TRUE(bRun());
    const std::vector<CRecordingUserMessages::Shown> shown = m_messages.GetShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.nId, 11021u);
    EXPECT_NE(shown[0].request.sText.Find(missing.string().c_str()), -1);
    EXPECT_NE(shown[0].thread, std::this_thread::get_id());

    std::ifstream in(second, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string> lines = Lines(CString(bytes));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Graph view"), lines.end());
    // The graph's rich text came from the main window's own thread.
    EXPECT_EQ(m_graphThread, m_loop.ThreadId());
    EXPECT_FALSE(m_pMainWnd->bGetLastRunFailed());
}
