// tree_node_ctrl_png <file.png>
// Draws the default resource library in the tree-node control offscreen into
// a PNG file, every folder open. Two signal paths are added, "Path A"
// enabled and "Path B" disabled, and "LISNs" is marked invalid, so that both
// state pictures and the invalid overlay are in the picture.

#include "devices/MeasurementResources.h"
#include "devices/SignalPath.h"
#include "lexicon/Lexicon.h"
#include "testsupport/PngCommand.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ui/setup/TreeNodeCtrl.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: tree_node_ctrl_png <file.png>\n");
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
    CTreeNode* paths = library->pGetNodeFromPath("Signal Paths", 0, 0);
    for (const char* name : {"Path A", "Path B"})
    {
        auto* path = new CSignalPath;
        path->SetName(name);
        paths->AddSubNode(path);
        path->Enable(name[5] == 'A');
    }
    library->pGetNodeFromPath("Equipment^LISNs", 0, 0)->SetValid(false);
    CTreeNodeCtrl tree;
    tree.resize(260, 300);
    tree.Display(library.get(), 1);
    tree.ExpandNode(library.get(), true);
    tree.SelectNode(library->pGetNodeFromPath("Equipment^Receivers", 0, 0), false, false, false);
    tree.show();
    if (!png_command::bWrite(tree, QString::fromLocal8Bit(argv[1])))
        return 1;
    tree.Display(nullptr, 0);
    return 0;
}
