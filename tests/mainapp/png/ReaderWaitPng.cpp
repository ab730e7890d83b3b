// reader_wait_png <file.png>
// Draws the wait of a Save for another program that reads the test file,
// as it shows once the wait has lasted a moment, offscreen into a PNG file.

#include "mainapp/ReaderWait.h"
#include "testsupport/PngCommand.h"

#include <QApplication>
#include <QProgressDialog>
#include <QWidget>

#include <thread>

namespace
{
int Draw(int, char** argv)
{
    QWidget window;
    window.resize(700, 400);
    window.show();
    CReaderWait wait(&window, "/home/lab/Tests/Conducted EN 55032.tdb");
    wait(0);
    std::this_thread::sleep_for(CReaderWait::SHOWN_AFTER);
    wait(1);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog && dialog->isVisible())
            return png_command::bWrite(*dialog, QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    return png_command::Run(argc, argv, {"<file.png>", 1, 1}, Draw);
}
