/*
 * Cuts a bitmap into equally wide pixmaps with a key colour made transparent. bLoad reads a PNG
 * from the language data folder into bCreate, and Draw and GetImageSize read the stored pixmaps.
 */
#include "mainapp/ImageList.h"

#include "lexicon/Lexicon.h"

#include <QFile>
#include <QImage>
#include <QPainter>

bool CImageList::bCreate(const QImage& bitmap, int nWidth, QColor mask)
{
    m_images.clear();
    if (bitmap.isNull() || nWidth < 1 || nWidth > bitmap.width())
        return false;
    // ARGB32 makes each scan line an array of QRgb words, so pixels can be rewritten in place.
    QImage source = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = mask.rgb();
    for (int y = 0; y < source.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(source.scanLine(y));
        // OR-ing in full alpha compares colour only, so a key pixel matches whatever its alpha,
        // and it becomes fully transparent zero.
        for (int x = 0; x < source.width(); ++x)
            if ((line[x] | 0xff000000u) == key)
                line[x] = 0;
    }
    // Example: width 50 with nWidth 16 cuts pictures at x 0, 16 and 32; columns 48 and 49 are
    // dropped.
    for (int x = 0; x + nWidth <= source.width(); x += nWidth)
        m_images.push_back(QPixmap::fromImage(source.copy(x, 0, nWidth, source.height())));
    return true;
}

bool CImageList::bLoad(unsigned int nBitmap, int nWidth, QColor mask)
{
    const std::filesystem::path file =
        LexGetDataFolder() / "bitmaps" / (std::to_string(nBitmap) + ".png");
    QFile input(QString::fromStdString(file.string()));
    // The size is checked before reading, so an oversized file is never read; the list is cleared
    // here because bCreate is not reached.
    if (!input.open(QIODevice::ReadOnly) || input.size() > MAX_BITMAP_BYTES)
    {
        m_images.clear();
        return false;
    }
    return bCreate(QImage::fromData(input.readAll(), "PNG"), nWidth, mask);
}

QSize CImageList::GetImageSize() const
{
    return m_images.empty() ? QSize() : m_images.front().size();
}

void CImageList::Draw(QPainter& painter, int nImage, QPoint pt) const
{
    // A negative or too large index draws nothing.
    if (nImage >= 0 && nImage < GetImageCount())
        painter.drawPixmap(pt, m_images[static_cast<std::size_t>(nImage)]);
}
