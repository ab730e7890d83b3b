#pragma once
// CImagePolyline: polylines of one opaque colour, one pixel wide, set
// straight into the pixels of a 32-bit image. Traces are drawn this way where
// the painter allows it: the painter's stroker spends tens of nanoseconds on
// every segment before its first pixel, which is most of a redraw of a trace
// reduced to its pixel columns.
//
// The rule: a point is drawn at the pixel that holds it (its coordinates
// rounded down); a segment sets the pixels of the line between its two end
// pixels, both included, one pixel for each step along its longer axis, the
// other coordinate rounded to the nearest pixel (halves upwards). A segment
// draws the same pixels in either direction. Within one pixel column the
// segments of a path so set every row between its lowest and its highest
// point, and a trace reduced to each column's first, lowest, highest and last
// point (CSubsetPolyline) draws exactly the picture of all its points.
//
// Target() tells whether a painter, in its present state, would draw a solid
// line of one pixel into an image whose pixels can be set directly: the
// raster engine on an unshared image of 32-bit RGB or premultiplied ARGB
// pixels at a device pixel ratio of 1, no transformation, no system clip,
// source-over at full opacity, without antialiasing, and its pen solid,
// opaque and one pixel wide.

#include "graphkit/SubsetPolyline.h"

#include <QRect>
#include <QRgb>

#include <cstddef>

class QImage;
class QPainter;

class CImagePolyline
{
public:
    // The image the painter draws into when the rule above may stand in for
    // its pen; nullptr otherwise.
    static QImage* Target(QPainter& painter);

    // Draws into image in the colour rgb (made opaque), clipped to clip.
    CImagePolyline(QImage& image, const QRect& clip, QRgb rgb);

    // The polyline through n points; one point draws its pixel. The points'
    // coordinates lie within +-CSubsetPolyline::PIXEL_LIMIT.
    void Draw(const PLOTPOINT* pPoints, std::size_t n);

private:
    void Segment(int nX1, int nY1, int nX2, int nY2);
    // Walks the segment along its longer axis a (Y when bSteep), from the
    // lower end, over the part inside the clip; b is the other axis.
    void Walk(bool bSteep, int nA1, int nB1, int nA2, int nB2);

    QRgb* m_pBits;
    qsizetype m_nStride;
    QRect m_clip;
    QRgb m_rgb;
};
