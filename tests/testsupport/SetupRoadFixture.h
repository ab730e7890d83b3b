#pragma once
// The program as a user starts it on a new machine, for the tests that walk
// the setup window through the main window: an empty profile and current
// folder (the library is made anew there), the simulated receiver installed
// at the in-process asset server of SimulatedMainWindowFixture, and the
// start-up steps of the program except the wizard and the new-test offer
// (setup_road::Steps), so the setup window is there, and the signal list
// below the graph. The user's steps are those of testsupport/SetupRoad.h on
// this program. Header-only; main thread only.

#include "devices/MeasurementResources.h"
#include "mainapp/GraphListView.h"
#include "mainapp/TestFileCommands.h"
#include "testsupport/CurrentFolder.h"
#include "testsupport/ScriptedFileDialogs.h"
#include "testsupport/SetupRoad.h"
#include "testsupport/SimulatedMainWindowFixture.h"
#include "testsupport/TempFolder.h"
#include "vistal/ui/signallist/SignalListView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <string>
#include <vector>

class SetupRoadFixture : public SimulatedMainWindowFixture<setup_road::Steps>
{
protected:
    void SetUp() override
    {
        // The test folder's signal list, as the program makes it.
        CGraphListView::SetListPaneMaker([](QWidget* pParent)
                                         { return new CSignalListView(pParent); });
        SimulatedMainWindowFixture::SetUp();
        ASSERT_NE(m_app->m_pTreeNodePair, nullptr);
        ASSERT_NE(setup_road::pWindow(Frame()), nullptr);
        Frame().resize(1100, 700);
        Frame().show();
    }

    void TearDown() override
    {
        SimulatedMainWindowFixture::TearDown();
        CGraphListView::SetListPaneMaker({});
    }

    CTreeNodePair& Pair() { return *m_app->m_pTreeNodePair; }
    CMeasurementResources& Library() { return *m_app->m_pResources; }
    CTestSetupWHelpView& Window() { return *setup_road::pWindow(Frame()); }
    CTestSetupTreeView& Tree() { return setup_road::Tree(Frame()); }
    CTreeNodeCtrl& Ctrl() { return Tree().GetTree(); }
    // The property pane as the view class wanted; null when it is another.
    template <class View> View* Pane() { return dynamic_cast<View*>(Tree().pGetPropertyView()); }

    void SetupItem(setup_road::SETUP_ITEM item) { setup_road::SetupItem(Frame(), item); }
    CTreeNode* Click(const char* path)
    {
        CTreeNode* node = setup_road::pClick(*m_app, path);
        EXPECT_NE(node, nullptr) << path;
        return node;
    }
    std::vector<std::string> MenuTexts() { return setup_road::MenuTexts(Ctrl()); }
    bool bMenuCommand(const std::string& text) { return setup_road::bMenuCommand(Ctrl(), text); }
    // Limit Lines > New Folder, then New Limit Line in it ("Limit Lines^Untitled
    // Folder^Untitled Limit Line"), through the tree's menu.
    void NewLimitLineInNewFolder()
    {
        SetupItem(setup_road::LIMIT_LINES);
        ASSERT_NE(Click("Limit Lines"), nullptr);
        ASSERT_TRUE(bMenuCommand("New Folder"));
        ASSERT_NE(Click("Limit Lines^Untitled Folder"), nullptr);
        ASSERT_TRUE(bMenuCommand("New Limit Line"));
    }
    void AddReceiver(const char* driver)
    {
        ASSERT_TRUE(setup_road::bAddReceiver(*m_app, driver)) << driver;
    }
    void AddToSelectedPath(const char* device)
    {
        ASSERT_TRUE(setup_road::bAddToSelectedPath(Frame(), device)) << device;
    }
    // The selected node renamed in the tree as the user renames it: its
    // label edited, Return.
    void RenameSelected(const char* name)
    {
        QTreeWidgetItem* item = Ctrl().currentItem();
        ASSERT_NE(item, nullptr);
        Ctrl().editItem(item);
        auto* editor = Ctrl().viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(name);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        QApplication::processEvents(); // the editor commits on the next turn
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The test saved with Save As under name in the current folder, then
    // that file opened with Open: the test as a user holds it the next day.
    void SaveAsAndOpen(const char* name)
    {
        ScriptedFileDialogs files;
        const std::string path = (m_folder.Path() / name).string();
        files.m_files.push_back(path);
        ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_SAVE_AS));
        const CSession* saved = &Test();
        files.m_files.push_back(path);
        ASSERT_TRUE(Frame().OnCommand(CTestFileCommands::ID_TEST_OPEN));
        ASSERT_NE(&Test(), saved);
    }

    // The library's folder, the current one while the program runs.
    TempFolder m_folder;
    CurrentFolder m_current{m_folder.Path()};
};
