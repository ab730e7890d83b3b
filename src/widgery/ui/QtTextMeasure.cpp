/*
 * Measures a text's width in a character format with Qt font metrics on a one-pixel image set to
 * the twip resolution, so the advance comes back in twips, rounded and capped at the largest int.
 */
#include "widgery/ui/QtTextMeasure.h"

#include "widgery/ui/QtText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>

#include <cmath>

namespace
{
// Dots per metre of 1440 dots per inch.
constexpr int TWIP_DOTS_PER_METRE = 56693;
} // namespace

int CQtTextMeasure::nGetTextWidth(const CString& text, const CCharFormat& format) const
{
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(TWIP_DOTS_PER_METRE);
    device.setDotsPerMeterY(TWIP_DOTS_PER_METRE);
    QFont font(ToQString(format.sFaceName));
    // nHeight is in twips: 240 gives a 12-point font.
    font.setPointSizeF(format.nHeight / 20.0);
    font.setBold(format.bBold);
    font.setItalic(format.bItalic);
    font.setUnderline(format.bUnderline);
    const QFontMetricsF metrics(font, &device);
    const double width = metrics.horizontalAdvance(ToQString(text));
    return width >= 2147483647.0 ? 2147483647 : static_cast<int>(std::lround(width));
}
