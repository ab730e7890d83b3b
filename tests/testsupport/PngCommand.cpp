/*
 * Checks a picture command's argument count, starts an offscreen Qt application with the English
 * texts and hands control to the command's draw step. bWrite then turns a widget and its visible
 * tool tips into a PNG file, so it needs the QApplication that Run makes.
 */
#include "testsupport/PngCommand.h"

#include "lexicon/Lexicon.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace png_command
{
int Run(int argc, char** argv, const Usage& usage,
        const std::function<int(int argc, char** argv)>& draw)
{
    const int args = argc - 1;
    // With fewest 1 and most 3, two arguments after the program name pass and four fail; most 0
    // drops the upper bound.
    if (args < usage.fewest || (usage.most > 0 && args > usage.most))
    {
        std::fprintf(stderr, "usage: %s %s\n", argv[0], usage.args);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (!LexSetLanguage("ENU"))
    {
        std::fprintf(stderr, "the English texts cannot be read\n");
        return 1;
    }
    return draw(argc, argv);
}

QSize SizeArgs(int argc, char** argv, QSize fallback)
{
    // Width and height must both be given: with argc 3 (program, file, width) the fallback is
    // used.
    if (argc > 3)
        return QSize(std::atoi(argv[2]), std::atoi(argv[3]));
    return fallback;
}

bool bWrite(QWidget& widget, const QString& file)
{
    QApplication::processEvents();
    QImage image = widget.grab().toImage();
    // Tool tips float in windows of their own: drawn over the picture where
    // they show.
    QPainter painter(&image);
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != &widget && window->isVisible() && window->windowType() == Qt::ToolTip)
            painter.drawPixmap(window->mapToGlobal(QPoint(0, 0)) - origin, window->grab());
    painter.end();
    if (!image.isNull() && image.save(file, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", file.toLocal8Bit().constData());
    return false;
}
} // namespace png_command
