// main_window_png <file.png> [--all-toolbars]
// Draws the main window with its menu, tool bars and status bar over the
// default test offscreen into a PNG file; with --all-toolbars the run bar,
// which starts hidden, is shown too. Settings and data go to a fresh
// temporary folder; the start-up steps that open the library only record.

#include "../RecordingSteps.h"
#include "mainapp/MainAppApp.h"
#include "mainapp/MainFrame.h"
#include "testsupport/PngCommand.h"
#include "widgery/ui/ToolBarEx.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    const bool bAllToolBars = argc == 3 && std::string(argv[2]) == "--all-toolbars";
    if (argc != 2 && !bAllToolBars)
    {
        std::fprintf(stderr, "usage: main_window_png <file.png> [--all-toolbars]\n");
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string home = (std::filesystem::temp_directory_path() / "main_window_png.XXXXXX").string();
    if (!::mkdtemp(home.data()))
    {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        ::setenv(variable, home.c_str(), 1);
    int result = 1;
    {
        QApplication qt(argc, argv);
        RecordingSteps steps;
        CMainAppApp app(&steps);
        if (app.InitInstance())
        {
            CMainFrame& frame = *app.pGetMainFrame();
            frame.resize(1100, 500);
            if (bAllToolBars)
                for (unsigned int nBar : CMainFrame::TOOLBAR_IDS)
                    frame.pGetToolBar(nBar)->show();
            frame.show();
            result = png_command::bWrite(frame, QString::fromLocal8Bit(argv[1])) ? 0 : 1;
            app.ExitInstance();
        }
    }
    std::filesystem::remove_all(home);
    if (result != 0)
        std::fprintf(stderr, "the picture could not be made\n");
    return result;
}
