// outlook_bar_png <folder>
// Draws the main window's outlook bar offscreen with each of its folders
// open, into <folder>/outlook_bar_<n>.png: folder buttons, icons of bitmap
// 196 and labels, as the main window fills it.

#include "mainapp/EMCOutlookCtrl.h"
#include "mainapp/ImageList.h"
#include "mainapp/OutlookBarTable.h"

#include "lexicon/Lexicon.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: outlook_bar_png <folder>\n");
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qt(argc, argv);
    LexSetLanguage("ENU");
    CImageList images;
    if (!images.bLoad(IDB_OUTLOOK_ICONS, OUTLOOK_ICON_WIDTH, QColor(128, 0, 0)))
        std::fprintf(stderr, "bitmap %u not found; drawn without icons\n", IDB_OUTLOOK_ICONS);
    CEMCOutlookCtrl bar;
    bar.SetAnimationTickCount(-1);
    bar.resize(140, 480);
    bar.SetImageList(&images, CGfxOutBarCtrl::fLargeIconList);
    FillOutlookBar(bar, nullptr);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (int i = 0; i < bar.GetFolderCount(); ++i)
    {
        bar.SelectFolder(i);
        const QString file = folder.filePath(QStringLiteral("outlook_bar_%1.png").arg(i));
        if (!bar.grab().save(file, "PNG"))
        {
            std::fprintf(stderr, "%s could not be written\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
