/*
 * Sets the pixels of opaque, one-pixel-wide polylines straight into a 32-bit image. Target()
 * checks that the painter's engine, device, image and pen all match the case that direct writes
 * can reproduce. The constructor keeps a pointer into the image's bits, the row stride in pixels,
 * the clip cut to the image and the colour. Draw() turns each point into its pixel and passes
 * consecutive pairs to Segment(). Segment() picks the longer axis and hands the segment to Walk(),
 * which clips it and steps the other coordinate with integer arithmetic.
 */
#include "graphkit/ImagePolyline.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace
{
// The pixel that holds a coordinate.
int PixelOf(double dValue)
{
    // Clamping before the cast keeps the int in range, and floor (not truncation) sends -0.5 to
    // pixel -1 rather than 0.
    return static_cast<int>(std::floor(
        std::clamp(dValue, -CSubsetPolyline::PIXEL_LIMIT, CSubsetPolyline::PIXEL_LIMIT)));
}

// nNum / nDen rounded down (nDen > 0).
std::int64_t FloorDiv(std::int64_t nNum, std::int64_t nDen)
{
    const std::int64_t nQuotient = nNum / nDen;
    // Integer division truncates toward zero, so a negative quotient is one too high: -3 / 2 gives
    // -1, -1 * 2 = -2 > -3, and the result becomes -2, the floor of -1.5.
    return nQuotient * nDen > nNum ? nQuotient - 1 : nQuotient;
}
} // namespace

QImage* CImagePolyline::Target(QPainter& painter)
{
    QPaintEngine* pEngine = painter.paintEngine();
    QPaintDevice* pDevice = painter.device();
    // Only the raster engine painting into this painter's own device, a QImage, with no system
    // clip, passes; the static_cast below relies on devType() being Image.
    if (!pEngine || !pDevice || pEngine->type() != QPaintEngine::Raster ||
        pEngine->paintDevice() != pDevice || pDevice->devType() != QInternal::Image ||
        !pEngine->systemClip().isEmpty())
        return nullptr;
    auto* pImage = static_cast<QImage*>(pDevice);
    // A shared image would deep-copy on bits(), so writes would miss the buffer the painter draws
    // into; hence the isDetached() test.
    const bool bImage = (pImage->format() == QImage::Format_RGB32 ||
                         pImage->format() == QImage::Format_ARGB32_Premultiplied) &&
                        pImage->devicePixelRatio() == 1.0 && pImage->isDetached();
    const bool bState = painter.combinedTransform().isIdentity() &&
                        !painter.testRenderHint(QPainter::Antialiasing) &&
                        painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                        painter.opacity() == 1.0;
    const QPen& pen = painter.pen();
    const bool bPen = pen.style() == Qt::SolidLine && pen.widthF() == 1.0 &&
                      pen.brush().style() == Qt::SolidPattern && pen.color().alpha() == 255;
    return bImage && bState && bPen ? pImage : nullptr;
}

// The stride is bytesPerLine in whole QRgb pixels; OR-ing in 0xFF000000 makes the colour opaque,
// which is also a valid premultiplied value.
CImagePolyline::CImagePolyline(QImage& image, const QRect& clip, QRgb rgb)
    : m_pBits(reinterpret_cast<QRgb*>(image.bits())),
      m_nStride(image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb))),
      m_clip(clip & image.rect()), m_rgb(rgb | 0xFF000000u)
{
}

void CImagePolyline::Draw(const PLOTPOINT* pPoints, std::size_t n)
{
    if (n == 0)
        return;
    int nX = PixelOf(pPoints[0].dX);
    int nY = PixelOf(pPoints[0].dY);
    // A single point becomes a zero-length segment, which Walk() draws as one pixel.
    if (n == 1)
        Segment(nX, nY, nX, nY);
    for (std::size_t i = 1; i < n; ++i)
    {
        const int nNextX = PixelOf(pPoints[i].dX);
        const int nNextY = PixelOf(pPoints[i].dY);
        // Each end pixel is computed once and reused as the next segment's start, so shared
        // vertices are set twice in the same colour.
        Segment(nX, nY, nNextX, nNextY);
        nX = nNextX;
        nY = nNextY;
    }
}

void CImagePolyline::Segment(int nX1, int nY1, int nX2, int nY2)
{
    // Ties, such as exact diagonals, walk along Y; either choice steps one pixel per step of the
    // walked axis.
    if (std::abs(nY2 - nY1) >= std::abs(nX2 - nX1))
        Walk(true, nY1, nX1, nY2, nX2);
    else
        Walk(false, nX1, nY1, nX2, nY2);
}

void CImagePolyline::Walk(bool bSteep, int nA1, int nB1, int nA2, int nB2)
{
    if (m_clip.isEmpty())
        return;
    // Starting always from the lower end makes both directions produce the same pixels.
    if (nA1 > nA2)
    {
        std::swap(nA1, nA2);
        std::swap(nB1, nB2);
    }
    const int nFrom = std::max(nA1, bSteep ? m_clip.top() : m_clip.left());
    const int nTo = std::min(nA2, bSteep ? m_clip.bottom() : m_clip.right());
    if (nFrom > nTo)
        return;
    const int nBLow = bSteep ? m_clip.left() : m_clip.top();
    const int nBHigh = bSteep ? m_clip.right() : m_clip.bottom();
    const qsizetype nAStep = bSteep ? m_nStride : 1;
    const qsizetype nBStep = bSteep ? 1 : m_nStride;
    // This also covers zero-length segments: with a1 == a2 the steep branch forces b1 == b2, so
    // the division below never sees d = 0.
    if (nB1 == nB2)
    {
        // Along a row or a column.
        if (nB1 < nBLow || nB1 > nBHigh)
            return;
        QRgb* p = m_pBits + nB1 * nBStep + nFrom * nAStep;
        for (int a = nFrom; a <= nTo; ++a, p += nAStep)
            *p = m_rgb;
        return;
    }
    // b(a) = b1 + floor((2 (a - a1) (b2 - b1) + d) / 2d) with d = a2 - a1,
    // kept as a quotient and a remainder in [0, 2d) that each step moves by
    // 2 (b2 - b1), at most 2d, so by at most one pixel.
    const std::int64_t nD = static_cast<std::int64_t>(nA2) - nA1;
    const std::int64_t nDen = 2 * nD;
    const std::int64_t nStep = 2 * (static_cast<std::int64_t>(nB2) - nB1);
    // The walk starts at nFrom, the clipped start, so clipped-off parts cost nothing; 64 bits keep
    // the products from overflowing int. Example: a 0..4, b 0..1 gives d 4, den 8, step 2, num 4,
    // quotient 0, remainder 4. The loop then sets b = 0, 0, 1, 1, 1; at a = 2 the exact 0.5 rounds
    // up.
    const std::int64_t nNum = nStep * (nFrom - nA1) + nD;
    const std::int64_t nQuotient = FloorDiv(nNum, nDen);
    std::int64_t nRemainder = nNum - nQuotient * nDen;
    auto nB = static_cast<int>(nB1 + nQuotient);
    for (int a = nFrom; a <= nTo; ++a)
    {
        // b can leave the clip's range while a stays inside it, so each pixel is checked on its
        // own.
        if (nB >= nBLow && nB <= nBHigh)
            m_pBits[a * nAStep + nB * nBStep] = m_rgb;
        nRemainder += nStep;
        if (nRemainder >= nDen)
        {
            nRemainder -= nDen;
            ++nB;
        }
        else if (nRemainder < 0)
        {
            nRemainder += nDen;
            --nB;
        }
    }
}
