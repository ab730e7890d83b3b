#pragma once
// Steps of a user in the main window's setup window, for the tests and the
// picture commands that walk it: the program's start-up steps without the
// wizard and the new-test offer, a click on an item of the outlook bar's
// Setup folder, a click on a node of the setup tree, a command of the tree's
// context menu, a receiver added from the receivers' list in the property
// pane and a device added to the selected signal path from the pane's
// equipment. Each answers whether the step could be made as the user makes
// it. Header-only; main thread only.

#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "mainapp/ShellSteps.h"
#include "ordovan/TreeNodePair.h"
#include "support/Menu.h"
#include "testsupport/QuietShellSteps.h"
#include "vistal/ui/setup/NameCollectionView.h"
#include "vistal/ui/setup/ResourceSelectionView.h"
#include "vistal/ui/setup/TestSetupTreeView.h"
#include "vistal/ui/setup/TestSetupView.h"
#include "vistal/ui/setup/TestSetupWHelpView.h"
#include "vistal/ui/setup/TreeNodeCtrl.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include <string>
#include <vector>

namespace setup_road
{
// The program's start-up steps without the wizard and the new-test offer:
// the test stays the default test.
using Steps = QuietShellSteps;

// The outlook bar's Setup items.
enum SETUP_ITEM
{
    SHOW_SETUP,
    HEADER,
    LIMIT_LINES,
    EQUIPMENT,
    SIGNAL_PATHS,
    AMBIENT_LISTS,
    TEST_SEQUENCE
};
inline constexpr int SETUP_ITEM_COUNT = 7;

// The setup window in the main window's setup pane; null without one.
inline CTestSetupWHelpView* pWindow(CMainFrame& frame)
{
    for (QWidget* w : frame.pGetSetupPane()->findChildren<QWidget*>())
        if (auto* window = dynamic_cast<CTestSetupWHelpView*>(w))
            return window;
    return nullptr;
}
inline CTestSetupTreeView& Tree(CMainFrame& frame)
{
    return *pWindow(frame)->GetTestSetupView().pGetTreeView();
}

// A click on an item of the Setup folder (the folder opened first).
inline void SetupItem(CMainFrame& frame, int nItem)
{
    frame.SelectOutlookFolder(CMainFrame::OUTLOOK_SETUP_FOLDER);
    frame.SelectOutlookItem(CMainFrame::OUTLOOK_SETUP_FOLDER, nItem);
}

// A click on the node's item, as the user makes it: its folders opened
// first (each opening rebuilds the items below), then the item clicked.
// False when the tree shows no item for it.
inline bool bClickNode(CTreeNodeCtrl& ctrl, CTreeNode* node)
{
    std::vector<CTreeNode*> folders;
    QTreeWidgetItem* item = node ? ctrl.hGetItemFromNode(node, true) : nullptr;
    for (QTreeWidgetItem* up = item ? item->parent() : nullptr; up; up = up->parent())
        folders.insert(folders.begin(), ctrl.pGetNodeFromItem(up));
    for (CTreeNode* folder : folders)
        if (QTreeWidgetItem* opened = ctrl.hGetItemFromNode(folder, true))
            opened->setExpanded(true);
    item = node ? ctrl.hGetItemFromNode(node, true) : nullptr;
    if (!item)
        return false;
    // A press on the item in the tree's viewport: the setup view first has
    // the property pane write back what the user typed there.
    ctrl.scrollToItem(item);
    const QPoint at = ctrl.visualItemRect(item).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    {
        QMouseEvent event(type, at, ctrl.viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(ctrl.viewport(), &event);
    }
    if (ctrl.currentItem() != item)
        ctrl.setCurrentItem(item);
    return true;
}

// A click on the setup tree's node of that path of the tree pair
// ("Equipment^Receivers"); the node, or null when the tree shows none.
inline CTreeNode* pClick(CMainAppApp& app, const char* path)
{
    CTreeNode* node = app.m_pTreeNodePair->pGetNodeFromPath(path, 0, 0);
    return bClickNode(Tree(*app.pGetMainFrame()).GetTree(), node) ? node : nullptr;
}

// The texts of the context menu of the selected node, sub-menus by name.
inline std::vector<std::string> MenuTexts(CTreeNodeCtrl& ctrl)
{
    CMenu menu;
    ctrl.FillContextMenu(menu);
    std::vector<std::string> texts;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        if (!menu.GetItem(i).bSeparator)
            texts.push_back(menu.GetItem(i).strText.str());
    return texts;
}

// The command of the enabled menu entry of that text (sub-menus too); 0
// when there is none.
inline UINT nMenuCommand(const CMenu& menu, const std::string& text)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
    {
        const CMenu::ITEM& item = menu.GetItem(i);
        if (item.pPopup)
        {
            if (const UINT id = nMenuCommand(*item.pPopup, text))
                return id;
        }
        else if (!item.bSeparator && item.bEnabled && item.strText.str() == text)
            return item.nID;
    }
    return 0;
}

// Chooses the entry of that text of the selected node's context menu.
inline bool bMenuCommand(CTreeNodeCtrl& ctrl, const std::string& text)
{
    CMenu menu;
    ctrl.FillContextMenu(menu);
    const UINT id = nMenuCommand(menu, text);
    if (id == 0)
        return false;
    ctrl.OnCommand(id, 0);
    return true;
}

// Equipment, Receivers, and the installed driver of that name added with
// the pane's Add.
inline bool bAddReceiver(CMainAppApp& app, const char* driver)
{
    CMainFrame& frame = *app.pGetMainFrame();
    SetupItem(frame, EQUIPMENT);
    if (!pClick(app, "Equipment^Receivers"))
        return false;
    auto* pane = dynamic_cast<CNameCollectionView*>(Tree(frame).pGetPropertyView());
    if (!pane)
        return false;
    const QList<QListWidgetItem*> found = pane->GetList().findItems(driver, Qt::MatchExactly);
    auto* add = pane->findChild<QPushButton*>(QString::number(CNameCollectionView::IDC_ADD));
    if (found.size() != 1 || !add)
        return false;
    pane->GetList().setCurrentItem(found.front());
    add->click();
    return true;
}

// The selected signal path takes the library's device of that path below
// Equipment ("Receivers^ZR-Simulator"), chosen in the pane and added.
inline bool bAddToSelectedPath(CMainFrame& frame, const char* device)
{
    auto* pane = dynamic_cast<CResourceSelectionView*>(Tree(frame).pGetPropertyView());
    CTreeNode* equipment = pane ? pane->GetTree().pGetTree() : nullptr;
    CTreeNode* node = equipment ? equipment->pGetNodeFromPath(device, 0, 0) : nullptr;
    if (!bClickNode(pane->GetTree(), node))
        return false;
    QPushButton& add = pane->GetButton();
    if (!add.isEnabled())
        return false;
    add.click();
    return true;
}
// The first road of a new user: the installed driver added to Receivers,
// then Signal Paths, New Signal Path ("Untitled Signal Path") and the
// receiver added to it.
inline bool bMakePathWithReceiver(CMainAppApp& app, const char* driver)
{
    CMainFrame& frame = *app.pGetMainFrame();
    if (!bAddReceiver(app, driver))
        return false;
    SetupItem(frame, SIGNAL_PATHS);
    return pClick(app, "Signal Paths") && bMenuCommand(Tree(frame).GetTree(), "New Signal Path") &&
           bAddToSelectedPath(frame, (std::string("Receivers^") + driver).c_str());
}
} // namespace setup_road
