#include "testsupport/PngCommand.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdio>

namespace png_command
{
bool bWrite(QWidget& widget, const QString& file)
{
    QApplication::processEvents();
    const QImage image = widget.grab().toImage();
    if (!image.isNull() && image.save(file, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", file.toLocal8Bit().constData());
    return false;
}
} // namespace png_command
