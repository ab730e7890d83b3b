// The main window's parts: the about box's texts, the graph/list view's
// two-thirds split after every resize (also after a drag), and the panes of
// the main splitter below its top band.

#include "lexicon/Lexicon.h"
#include "mainapp/AboutDlg.h"
#include "mainapp/EMCOutlookCtrl.h"
#include "mainapp/GfxSplitterWnd.h"
#include "mainapp/GraphListView.h"
#include "mainapp/MainFrame.h"
#include "testsupport/QtTestSupport.h"
#include "vistal/ui/common/SwapView.h"
#include "vistal/ui/graph/CompositeTraceView.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSplitter>

namespace
{
class MainWindow : public ::testing::Test
{
protected:
    // The expected texts below are English, so the language is set once, before any test of the
    // suite builds a dialog; if it cannot be set, the whole suite fails at setup.
    static void SetUpTestSuite() { ASSERT_TRUE(LexSetLanguage("ENU")); }
};
} // namespace

TEST_F(MainWindow, AboutBoxTitleAndTexts)
{
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), "About Z3107K EMI Test Measurement Software");
    struct Row
    {
        int control;
        const char* text;
    };
    // Each row pairs a control ID with the exact text its label must show; a missing control stops
    // the loop with that ID in the message.
    for (const Row& row :
         {Row{1000, "Z3107K"}, Row{1001, "EMI Test Measurement Software"}, Row{1004, "A.01.50"}})
    {
        auto* label = ui_test::pFindControl<QLabel>(&about, row.control);
        ASSERT_NE(label, nullptr) << row.control;
        EXPECT_EQ(label->text(), row.text);
    }
    // These labels are only required to be non-empty, not to match a fixed text.
    for (int control : {1002, 1003, 1015})
    {
        auto* label = ui_test::pFindControl<QLabel>(&about, control);
        ASSERT_NE(label, nullptr) << control;
        EXPECT_FALSE(label->text().isEmpty()) << control;
    }
    auto* ok = ui_test::pFindControl<QPushButton>(&about, 1);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    ui_test::SavePng(about, "about");
}

TEST_F(MainWindow, GraphTakesTwoThirdsAfterEveryResizeAndDrag)
{
    CGraphListView view;
    view.show();
    struct Row
    {
        int width;
        int height;
        int dragTo; // the bar dragged to this graph height first (0: no drag)
    };
    // Rows with dragTo first move the bar away from two-thirds, so the following resize must
    // restore the split whatever the user dragged: 500x449 after a drag to 400 still expects 299.
    for (const Row& row :
         {Row{800, 600, 0}, Row{640, 301, 0}, Row{1000, 900, 100}, Row{500, 449, 400}})
    {
        SCOPED_TRACE(std::to_string(row.height) + " after drag to " + std::to_string(row.dragTo));
        if (row.dragTo)
        {
            QSplitter* splitter = view.pGetSplitter();
            // The second size is the splitter height less the graph and the handle, so both panes
            // and the handle fill the splitter exactly; the assertion confirms the drag took
            // before the resize.
            splitter->setSizes(
                {row.dragTo, splitter->height() - row.dragTo - splitter->handleWidth()});
            ASSERT_EQ(view.pGetGraphView()->height(), row.dragTo);
        }
        view.resize(row.width, row.height);
        // Integer division rounds down: 301 * 2 / 3 = 200, not 200.67.
        EXPECT_EQ(view.pGetGraphView()->height(), row.height * 2 / 3);
        EXPECT_EQ(view.pGetGraphView()->width(), row.width);
    }
}

TEST_F(MainWindow, PanesStartBelowTheTopBand)
{
    CMainFrame frame;
    frame.show();
    CGfxSplitterWnd* splitter = frame.pGetSplitter();
    EXPECT_EQ(splitter->handleWidth(), 4);
    // Both panes are cast to QWidget so that the initializer list has a single element type.
    for (QWidget* pane : {static_cast<QWidget*>(frame.pGetOutlookBar()),
                          static_cast<QWidget*>(frame.pGetSwapView())})
    {
        EXPECT_EQ(pane->geometry().top(), CGfxSplitterWnd::TOP_MARGIN);
        EXPECT_EQ(pane->height(), splitter->height() - CGfxSplitterWnd::TOP_MARGIN);
    }
    // The graph/list view must fill the swap view exactly.
    EXPECT_EQ(frame.pGetGraphListView()->size(), frame.pGetSwapView()->size());
    frame.resize(900, 500);
    EXPECT_EQ(frame.pGetSwapView()->geometry().top(), 8);
    ui_test::SavePng(frame, "main-window");
}
