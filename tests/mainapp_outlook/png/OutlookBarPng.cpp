// outlook_bar_png <folder>
// Draws the main window offscreen into <folder>/main_window_layout.png, then
// its outlook bar with each folder open into <folder>/outlook_bar_<n>.png:
// folder buttons, the icons of bitmap 196 and the labels. Settings go to a
// fresh temporary folder.

#include "lexicon/Lexicon.h"
#include "mainapp/EMCOutlookCtrl.h"
#include "mainapp/MainFrame.h"
#include "testsupport/PngCommand.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
bool Save(QWidget& widget, const QDir& folder, const QString& name)
{
    // Adds .png to name inside folder and returns what png_command::bWrite reports.
    return png_command::bWrite(widget, folder.filePath(name + QStringLiteral(".png")));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: outlook_bar_png <folder>\n");
        // Exit code 2 for wrong usage; every other failure gives 1.
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // mkdtemp replaces the trailing XXXXXX in place, so the path must sit in a writable string;
    // settings are then pointed there through XDG_CONFIG_HOME.
    std::string home = (std::filesystem::temp_directory_path() / "outlook_bar_png.XXXXXX").string();
    if (!::mkdtemp(home.data()))
    {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    // Stays 1 unless the window is created and every picture is written.
    int result = 1;
    {
        // The inner block ends the application and the frame before the temporary folder is
        // removed.
        QApplication qt(argc, argv);
        LexSetLanguage("ENU");
        const QDir folder(QString::fromLocal8Bit(argv[1]));
        CMainFrame frame;
        // A return of 0 is taken as success.
        if (frame.OnCreate() == 0)
        {
            frame.resize(1100, 600);
            frame.show();
            QApplication::processEvents();
            bool bWritten = Save(frame, folder, QStringLiteral("main_window_layout"));
            CEMCOutlookCtrl& bar = *frame.pGetOutlookBar();
            for (int i = 0; i < bar.GetFolderCount(); ++i)
            {
                frame.SelectOutlookFolder(i);
                QElapsedTimer slide;
                slide.start();
                // Waits up to 3 seconds for the slide to end, handling events in slices of up to
                // 20 ms.
                while (bar.bIsSliding() && slide.elapsed() < 3000)
                    QApplication::processEvents(QEventLoop::AllEvents, 20);
                // Saving comes before the &&, so one failed picture does not stop the later ones
                // being written.
                bWritten = Save(bar, folder, QStringLiteral("outlook_bar_%1").arg(i)) && bWritten;
            }
            result = bWritten ? 0 : 1;
        }
    }
    std::filesystem::remove_all(home);
    return result;
}
