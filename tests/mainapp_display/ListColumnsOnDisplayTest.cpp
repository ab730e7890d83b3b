// The signal list's columns on a real X display through File > Open of
// tests of growing size, one after another in one program: a small test,
// one of about 9,700 signals, one of about 19,400, and the small one again.
// After each the list shows every column of its settings side by side in
// its window, the last one reaching the window's right edge, as a test
// opened first in a new program shows them. The number of rows changes the
// width of the row headers, so the list's window changes size while the
// columns are being put in again.

#include "mainapp/GraphListView.h"
#include "mainapp/TestFileCommands.h"
#include "mainapp_files/FilesFixture.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "persist/DB.h"
#include "testsupport/QtTestSupport.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int EXPOSE_WAIT_MS = 60000;

// A test file of the default test with n signals from 30 MHz in steps of
// 0.1 MHz; past 9,701 signals the steps start again 50 kHz higher (as a
// list imported over signals inserted from 30 to 1000 MHz).
void WriteTest(const std::string& path, int n)
{
    std::unique_ptr<CSession> test(pCreateDefaultTestSetup());
    std::vector<CSignal*> signals;
    for (int i = 0; i < n; ++i)
        signals.push_back(new CSignal(30e6 + 0.1e6 * (i % 9701) + 50e3 * (i / 9701), -50.0f));
    test->pGetSignalList()->Insert(signals, nullptr);
    CDB db;
    db.Create(path, true);
    test->Save(&db, true, true);
    db.SetRootOID(test->GetOID());
    db.Close();
}

// The application on the display in a fresh folder with scripted file
// dialogs; the list pane is the signal list view.
class ListColumnsOnDisplayTest : public FilesFixture
{
protected:
    void SetUp() override
    {
        if (!ui_test::pRealDisplay())
            GTEST_SKIP() << "no X display for real input (scripts/test starts one)";
        CGraphListView::SetListPaneMaker([](QWidget* pParent)
                                         { return new CSignalListView(pParent); });
        FilesFixture::SetUp();
    }
    void TearDown() override
    {
        if (!ui_test::pRealDisplay())
            return;
        FilesFixture::TearDown();
        CGraphListView::SetListPaneMaker({});
    }

    CSignalListView& List()
    {
        return *dynamic_cast<CSignalListView*>(Frame().pGetGraphListView()->pGetListPane());
    }
    void Open(const std::string& path)
    {
        m_messages.AnswerBox(IDNO);
        m_dialogs.m_files = {path};
        Frame().OnCommand(CTestFileCommands::ID_TEST_OPEN);
        QApplication::processEvents();
    }

    // The columns as the user sees them: header text (on one line) and where
    // each lies in the list's window; "off" for one not wholly inside it.
    std::string Columns()
    {
        CSignalListView& list = List();
        const QHeaderView* header = list.horizontalHeader();
        const int width = list.viewport()->width();
        std::string text;
        for (int c = 0; c < header->count(); ++c)
        {
            const int left = header->sectionViewportPosition(c);
            const int right = left + header->sectionSize(c);
            const bool inside = left >= 0 && right <= width;
            const bool last = c == header->count() - 1;
            text +=
                list.Grid().GetHeader(static_cast<unsigned long>(c) + 1).simplified().toStdString();
            text += inside ? (last && right == width - 1 ? " [to the edge]" : "") : " [off]";
            text += last ? "" : " | ";
        }
        return text;
    }
};

TEST_F(ListColumnsOnDisplayTest, EveryColumnShowsAfterOpeningLargerTests)
{
    WriteTest(File("Small.tdb"), 3);
    WriteTest(File("Inserted.tdb"), 9701);
    WriteTest(File("Imported.tdb"), 19409);
    // Wide enough for the six columns of the default settings side by side.
    Frame().resize(1100, 850);
    Frame().show();
    Frame().SelectOutlookFolder(CMainFrame::OUTLOOK_TEST_FOLDER);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame(), EXPOSE_WAIT_MS));
    const std::string all = "Frequency MHz | Peak dBuV | QP dBuV | Avg dBuV | Trace Name | "
                            "Comment [to the edge]";
    for (const char* name : {"Small.tdb", "Inserted.tdb", "Imported.tdb", "Small.tdb"})
    {
        SCOPED_TRACE(name);
        Open(File(name));
        ASSERT_EQ(Frame().sGetTestFilePath(), File(name));
        EXPECT_EQ(Columns(), all);
    }
    EXPECT_TRUE(ui_test::SavePng(Frame(), "list_columns_after_larger_tests"));
}
} // namespace
