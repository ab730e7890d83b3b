// setup_window_png <folder>: the setup window over the default library (with
// a limit line and a signal path) and the default test, drawn offscreen for
// each key into <folder>/setup_349.png, setup_383.png and setup_904.png, the
// test sequence's help in a narrower window into setup_sequence.png, and the
// test header dialog into <folder>/header_dialog.png, to look at.

#include "devices/MeasurementResources.h"
#include "devices/SignalPath.h"
#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/TreeNodePair.h"
#include "support/LimitLine.h"
#include "testsupport/FakeApplication.h"
#include "testsupport/PngCommand.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ViewClasses.h"
#include "vistal/ui/setup/SessionHeaderDlg.h"
#include "vistal/ui/setup/TestSetupTreeView.h"
#include "vistal/ui/setup/TestSetupView.h"
#include "vistal/ui/setup/TestSetupWHelpView.h"
#include "vistal/ui/setup/TreeNodeCtrl.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace
{
// Writes the widget's image as <name>.png inside the folder and returns whether bWrite succeeded;
// main folds that into its exit code.
bool Save(QWidget& widget, const QString& folder, const char* name)
{
    return png_command::bWrite(widget, QDir(folder).filePath(QString::fromLatin1(name) + ".png"));
}

// Names and types the node, sets the view class that shows it, then adds it under the given folder
// node; the pointer from new is not deleted here.
void Add(CTreeNode* folder, CTreeNode* node, const char* name, unsigned int type,
         const CRuntimeClass* view)
{
    node->SetName(name);
    node->SetType(type);
    node->SetViewRTClass(view);
    folder->AddSubNode(node);
}
} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform has to be set before QApplication is constructed, because Qt picks
    // the platform at construction; this lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: setup_window_png <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // If the lexicon language cannot be set, the tool exits with 1 before anything is drawn.
    if (!LexSetLanguage("ENU"))
        return 1;
    CFakeApplication app;
    std::unique_ptr<CMeasurementResources> library(pCreateDefaultSystemResources());
    std::unique_ptr<CSession> session(pCreateDefaultTestSetup());
    // One entry each under Limit Lines and Signal Paths, so the trees drawn have content in both
    // folders.
    Add(library->pGetNodeFromPath("Limit Lines", 0, 0), new CLimitLine(), "FCC Class B", 360,
        VIEW_CLASS(CLimitLineView));
    Add(library->pGetNodeFromPath("Signal Paths", 0, 0), new CSignalPath(), "Radiated", 368,
        VIEW_CLASS(CResourceSelectionView));
    session->SetResources(library.get());
    session->SetCustomerName("Acme Corporation");
    session->SetEUTDescription("Router R-7");
    // The pair holds the library first and the session second; the fake application gets the
    // session and the pair so that views asking it for them find these.
    auto pair = std::make_unique<CTreeNodePair>(true);
    pair->SetFirst(library.get());
    pair->SetSecond(session.get());
    app.m_pSession = session.get();
    app.m_pTreeNodePair = pair.get();

    // Each Save is &-folded into bOk, so one failed write still lets every later PNG be attempted.
    bool bOk = true;
    {
        CTestSetupWHelpView window;
        window.resize(900, 560);
        window.show();
        window.Display(session.get(), library.get(), pair.get(), 349);
        window.SetHelpView(348, 3507);
        CTestSetupTreeView& tree = *window.GetTestSetupView().pGetTreeView();
        // Selects the Signal Paths folder first, then the Radiated node found through the pair by
        // its "^"-separated path, so the first capture shows that node selected.
        tree.SelectNode("Signal Paths", false, true, false, 0, 0);
        tree.SelectNode(pair->pGetNodeFromPath("Signal Paths^Radiated", 0, 0), false, true, false);
        bOk &= Save(window, folder, "setup_349");
        // Each later key gets Display followed by SetMainView before its capture.
        window.Display(session.get(), library.get(), pair.get(), 383);
        window.SetMainView(383);
        bOk &= Save(window, folder, "setup_383");
        window.Display(session.get(), library.get(), pair.get(), 904);
        window.SetMainView(904);
        bOk &= Save(window, folder, "setup_904");
        // The longest help, of the test sequence, in a narrower window.
        window.resize(640, 560);
        window.Display(session.get(), library.get(), pair.get(), 349);
        window.SetHelpView(369, 63014);
        bOk &= Save(window, folder, "setup_sequence");
    }
    {
        CSessionHeaderDlg dialog(session.get(), nullptr);
        // DoModal blocks, so the capture and OnCancel are queued on a zero timer; they run once
        // the dialog's modal loop is going, and OnCancel ends DoModal.
        QTimer::singleShot(0, &dialog,
                           [&]
                           {
                               bOk &= Save(dialog, folder, "header_dialog");
                               dialog.OnCancel();
                           });
        dialog.DoModal();
    }
    // The session's resources are cleared and the pair released explicitly before the unique_ptrs
    // destroy the session and the library on return.
    session->SetResources(nullptr);
    pair.reset();
    // Exits with 0 when every PNG was written and 1 otherwise; 2 is reserved for a missing folder
    // argument.
    return bOk ? 0 : 1;
}
