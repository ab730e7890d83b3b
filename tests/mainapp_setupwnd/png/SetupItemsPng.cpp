// setup_items_png <folder>
// Draws the main window offscreen on each of the seven items of the outlook
// bar's Setup folder into <folder>/setup_item_<n>.png (n = 0 Show Setup to
// 6 Test Sequence), to look at. The program starts over a new library in a
// temporary folder with the simulated receiver at an in-process asset
// server; before the pictures the setup window is given, as a user gives
// it, the receiver, a signal path with it, a limit line and a sweep step
// with one band, and each picture shows one of them selected.

#include "devices/AssetServerConnection.h"
#include "testsupport/AssetServerSetup.h"
#include "testsupport/CurrentFolder.h"
#include "testsupport/PngCommand.h"
#include "testsupport/SetupRoad.h"
#include "testsupport/TempFolder.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace
{

// Lets the window run for a while: the outlook bar animates a folder change.
void Settle()
{
    QEventLoop loop;
    QTimer::singleShot(1500, &loop, &QEventLoop::quit);
    loop.exec();
}

// The nodes the user makes, each a step of the setup window.
bool bFill(CMainAppApp& app)
{
    CMainFrame& frame = *app.pGetMainFrame();
    CTreeNodeCtrl& ctrl = setup_road::Tree(frame).GetTree();
    const auto command = [&](int item, const char* path, const char* text)
    {
        setup_road::SetupItem(frame, item);
        return setup_road::pClick(app, path) && setup_road::bMenuCommand(ctrl, text);
    };
    return setup_road::bMakePathWithReceiver(app, "ZR-Simulator") &&
           command(setup_road::LIMIT_LINES, "Limit Lines", "New Folder") &&
           command(setup_road::LIMIT_LINES, "Limit Lines^Untitled Folder", "New Limit Line") &&
           command(setup_road::TEST_SEQUENCE, "Test Sequence", "New Sweep") &&
           command(setup_road::TEST_SEQUENCE, "Test Sequence^Untitled Sweep", "New Band");
}

int Draw(const QString& folder)
{
    AssetServerSetup setup;
    IKorbelServer* server = setup.server.get();
    CAssetServerConnection::SetServerSource(
        [server](const CString&)
        { return std::shared_ptr<IKorbelServer>(std::shared_ptr<void>(), server); });
    TempFolder home;
    CurrentFolder current(home.Path());
    int result = 1;
    {
        setup_road::Steps steps;
        CMainAppApp app(&steps);
        if (app.InitInstance() && setup_road::pWindow(*app.pGetMainFrame()))
        {
            CMainFrame& frame = *app.pGetMainFrame();
            frame.resize(1200, 720);
            frame.show();
            result = bFill(app) ? 0 : 1;
            // The node each item shows selected (none for the first two).
            const char* const selected[setup_road::SETUP_ITEM_COUNT] = {
                nullptr,
                nullptr,
                "Limit Lines^Untitled Folder^Untitled Limit Line",
                "Equipment^Receivers^ZR-Simulator",
                "Signal Paths^Untitled Signal Path",
                "Ambient Lists",
                "Test Sequence^Untitled Sweep^Untitled Band"};
            for (int item = 0; result == 0 && item < setup_road::SETUP_ITEM_COUNT; ++item)
            {
                setup_road::SetupItem(frame, item);
                if (selected[item] && !setup_road::pClick(app, selected[item]))
                    result = 1;
                Settle();
                const QString file = QDir(folder).filePath(QString("setup_item_%1.png").arg(item));
                if (!png_command::bWrite(frame, file))
                    result = 1;
            }
            app.ExitInstance();
        }
    }
    CAssetServerConnection::SetServerSource({});
    if (result != 0)
        std::fprintf(stderr, "the setup window could not be filled or drawn\n");
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    return png_command::Run(argc, argv, {"<folder>", 1, 1},
                            [](int, char** args) { return Draw(QString::fromLocal8Bit(args[1])); });
}
