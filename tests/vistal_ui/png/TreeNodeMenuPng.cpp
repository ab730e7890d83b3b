// tree_node_menu_png <menu.png> <view.png>
// Draws offscreen into two PNG files: the default resource library in the
// tree-node control with the context menu of a limit line open beside its
// item, and the resource selection view over the library's "Equipment"
// folder with "Receivers" selected.

#include "devices/MeasurementResources.h"
#include "lexicon/Lexicon.h"
#include "support/Folder.h"
#include "support/Menu.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/setup/ResourceSelectionView.h"
#include "vistal/ui/setup/TreeNodeCtrl.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
// Writes the picture as a PNG and reports a failed write on stderr, so main can end with exit code
// 1.
bool bSave(const QPixmap& picture, const char* file)
{
    if (picture.save(QString::fromLocal8Bit(file), "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", file);
    return false;
}

// The tree with the menu of the selected item drawn where it would open.
QPixmap DrawTreeWithMenu(CTreeNodeCtrl& tree)
{
    // The menu holds the commands the control offers for its current item, and a parentless QMenu
    // is built from it for drawing only.
    CMenu menu;
    tree.FillContextMenu(menu);
    std::unique_ptr<QMenu> shown(CTreeNodeCtrl::pCreateQMenu(menu, nullptr));
    // Polishing and sizing come before grab so the picture has the menu's styled size instead of a
    // default geometry.
    shown->ensurePolished();
    shown->adjustSize();
    const QPixmap popup = shown->grab();
    const QRect item = tree.visualItemRect(tree.currentItem());
    // The item rectangle is in viewport coordinates, and mapping it to the tree places the popup
    // at the item's centre in the tree's own picture.
    const QPoint at = tree.viewport()->mapTo(&tree, item.center());
    // The canvas grows where the popup runs past the tree: for a tree 280 wide and a popup 200
    // wide at x 140, it is 340 wide.
    QPixmap canvas(std::max(tree.width(), at.x() + popup.width()),
                   std::max(tree.height(), at.y() + popup.height()));
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawPixmap(0, 0, tree.grab());
    painter.drawPixmap(at, popup);
    painter.setPen(Qt::gray);
    // Shrinking the rectangle by one keeps the grey frame inside the popup's area.
    painter.drawRect(QRect(at, popup.size()).adjusted(0, 0, -1, -1));
    return canvas;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: tree_node_menu_png <menu.png> <view.png>\n");
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (!LexSetLanguage("ENU"))
    {
        std::fprintf(stderr, "the English texts cannot be read\n");
        return 1;
    }
    const std::unique_ptr<CMeasurementResources> library(pCreateDefaultSystemResources());
    CTreeNodeCtrl tree;
    tree.resize(280, 320);
    tree.Display(library.get(), 1);
    CTreeNode* limitLines = library->pGetNodeFromPath("Limit Lines", 0, 0);
    tree.SelectNode(limitLines, false, false, false);
    // The lookup below expects this command to have added "Untitled Folder" under "Limit Lines";
    // the two commands after it add two entries inside that folder.
    tree.OnCommand(CTreeNodeCtrl::ID_NEW_FIRST, 0);
    CTreeNode* folder = library->pGetNodeFromPath("Limit Lines^Untitled Folder", 0, 0);
    tree.SelectNode(folder, false, false, false);
    tree.OnCommand(CTreeNodeCtrl::ID_NEW_FIRST, 0);
    tree.OnCommand(CTreeNodeCtrl::ID_NEW_FIRST, 0);
    NODEPOS pos;
    tree.SelectNode(folder->pGetFirstSubNode(pos), false, false, false);
    tree.show();
    // Pending events run so the shown tree is laid out before it is grabbed.
    QApplication::processEvents();
    if (!bSave(DrawTreeWithMenu(tree), argv[1]))
        return 1;
    tree.Display(nullptr, 0);

    CFolder target;
    target.SetName("Path Equipment");
    CResourceSelectionView view;
    view.resize(320, 360);
    view.DisplayObject(&target, library->pGetNodeFromPath("Equipment", 0, 0), nullptr, false);
    view.GetTree().SelectNode(library->pGetNodeFromPath("Equipment^Receivers", 0, 0), false, false,
                              false);
    view.OnTreeNodeSelChanged(view.GetTree().pGetSelectedNode());
    view.show();
    QApplication::processEvents();
    // The result is kept so the view still lets go of its nodes when the write fails.
    const bool bWritten = bSave(view.grab(), argv[2]);
    view.DisplayObject(nullptr, nullptr, nullptr, false);
    return bWritten ? 0 : 1;
}
