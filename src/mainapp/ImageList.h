#pragma once
// CImageList: a row of equally wide pictures cut from one bitmap, the icons
// of the outlook bar. The pixels of the bitmap's mask colour become
// transparent. Bitmaps are PNG files of the language data folder,
// "bitmaps/<number>.png"; a file that is missing, not a picture or larger
// than MAX_BITMAP_BYTES gives an empty list.
//
// Data: the pictures in order (QPixmap, shared by copy). User-interface
// thread only.

#include <QColor>
#include <QPixmap>

#include <vector>

class QImage;
class QPainter;

class CImageList
{
public:
    static constexpr long long MAX_BITMAP_BYTES = 4 * 1024 * 1024;

    // Cuts the bitmap into pictures nWidth wide (a narrower rest is dropped),
    // the mask colour made transparent. False, and the list emptied, for a
    // null bitmap or a width below 1 or above the bitmap's.
    bool bCreate(const QImage& bitmap, int nWidth, QColor mask);
    // Bitmap nBitmap of the language data folder, as bCreate cuts it.
    bool bLoad(unsigned int nBitmap, int nWidth, QColor mask);

    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    // The size of one picture; empty for an empty list.
    QSize GetImageSize() const;
    // Draws picture nImage with its top left at pt; nothing for an index
    // outside the list.
    void Draw(QPainter& painter, int nImage, QPoint pt) const;

private:
    std::vector<QPixmap> m_images;
};
