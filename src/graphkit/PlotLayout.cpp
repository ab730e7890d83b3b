/*
 * Lays out a plot from a CPlotModel for a size and paint device. Fonts and margins are scaled by
 * the device's logical DPI over 96. Title rows are stacked from the top and from the bottom, and
 * the plot rectangle fills the space between them, narrowed by the axis labels and tick text. The
 * constructor builds the Y axes on a provisional full-width rectangle, because their tick texts
 * decide the left and right edges, and builds X only after those are fixed. The same object then
 * places the data cursor with its readout box, and each annotation's symbol and text.
 */
#include "graphkit/PlotLayout.h"

#include <QLocale>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>

namespace
{
// Text sizes in points for the font size property (0 large, 1 medium, 2 small).
double dPointSize(int nFontSize)
{
    switch (nFontSize)
    {
    case 0:
        return 10.0;
    case 2:
        return 7.0;
    default:
        return 8.5;
    }
}

QFont MakeFont(double dPoints, bool bBold)
{
    QFont font;
    font.setPointSizeF(dPoints);
    font.setBold(bBold);
    return font;
}

bool bBlank(const std::string& sText)
{
    // Only spaces and tabs count as blank; an empty string is blank too.
    return sText.find_first_not_of(" \t") == std::string::npos;
}

// Symbol size and margins at 96 dots per inch.
constexpr double SYMBOL_SIZE = 9.0;
constexpr double MARGIN = 6.0;
// Pixels between automatic grid lines.
constexpr double X_PIXELS_PER_LINE = 90.0;
constexpr double Y_PIXELS_PER_LINE = 40.0;
} // namespace

CPlotLayout::CPlotLayout(const CPlotModel& model, const QSize& size, const QPaintDevice& device)
    : m_size(size), m_metrics(QFont()), m_titleMetrics(QFont()), m_annotationMetrics(QFont())
{
    // Example: 144 logical DPI gives a scale of 1.5, so the margin of 6 becomes 9 pixels; the max
    // guards against a DPI of 0.
    m_dScale = std::max(device.logicalDpiY(), 1) / 96.0;
    const double dPoints = dPointSize(model.nGetFontSize());
    // A size of 0 or less means 100 percent; e.g. 50 at the medium size gives 4.25 points.
    const int nPercent = std::clamp(
        model.nGetAnnotationTextSize() > 0 ? model.nGetAnnotationTextSize() : 100, 10, 400);
    m_font = MakeFont(dPoints, false);
    m_titleFont = MakeFont(dPoints * 1.25, true);
    m_annotationFont = MakeFont(dPoints * nPercent / 100.0, false);
    // Measuring against the device makes text widths match what is drawn there.
    m_metrics = QFontMetricsF(m_font, &device);
    m_titleMetrics = QFontMetricsF(m_titleFont, &device);
    m_annotationMetrics = QFontMetricsF(m_annotationFont, &device);

    const double dMargin = MARGIN * m_dScale;
    const double dLine = m_metrics.height();
    const double dWidth = size.width();
    const double dHeight = size.height();

    // Rows from the top and from the bottom, then the plot between them.
    double dTop = dMargin;
    // Advances dTop past the rows above and returns the top of the rows below.
    const double dBelowTop = dLayoutTitles(model, dTop, dHeight - dMargin);
    // Room for the upper half of the top tick texts, and a gap each side of
    // the X tick texts.
    dTop += dLine / 2.0 + dTickGap();
    const bool bXLabel = !model.GetAxisLabel(PlotAxisId::X).empty();
    // Working upward from the bottom rows: the X label row, then the X tick-text row, then the
    // plot's bottom.
    const double dXLabelTop = dBelowTop - dTickGap() - (bXLabel ? dLine : 0.0);
    const double dBottom = dXLabelTop - dLine - dTickGap();

    // The Y axes first: their tick texts decide the plot's left and right.
    m_bRightAxis = model.bRightAxisOn();
    // Ceil on the top and floor on the bottom keep the plot inside its space; the bottom stays at
    // least one pixel below the top.
    m_plot = QRect(
        QPoint(0, static_cast<int>(std::ceil(dTop))),
        QPoint(std::max(0, size.width() - 1), std::max(static_cast<int>(std::ceil(dTop)) + 1,
                                                       static_cast<int>(std::floor(dBottom)))));
    // The Y axes need only the plot's vertical extent here; their grids supply the tick texts
    // measured next.
    MakeAxis(model, PlotAxisId::Y, Y_PIXELS_PER_LINE);
    MakeAxis(model, PlotAxisId::RY, Y_PIXELS_PER_LINE);
    const bool bYLabel = !model.GetAxisLabel(PlotAxisId::Y).empty();
    const bool bRYLabel = !model.GetAxisLabel(PlotAxisId::RY).empty();
    const double dLeft =
        dMargin + (bYLabel ? dLine + dTickGap() : 0.0) + dTickWidth(PlotAxisId::Y) + dTickGap();
    double dRight = dWidth - 1.0 - dMargin;
    if (m_bRightAxis)
        dRight -= (bRYLabel ? dLine + dTickGap() : 0.0) + dTickWidth(PlotAxisId::RY) + dTickGap();
    else
        dRight -= m_metrics.horizontalAdvance(QStringLiteral("0000")) / 2.0;
    m_plot.setLeft(static_cast<int>(std::ceil(dLeft)));
    // The right edge stays at least one pixel right of the left edge.
    m_plot.setRight(std::max(m_plot.left() + 1, static_cast<int>(std::floor(dRight))));
    // X is built last because its pixel map depends on the final left and right.
    MakeAxis(model, PlotAxisId::X, X_PIXELS_PER_LINE);

    const double dPlotTop = m_plot.top();
    const double dPlotHeight = m_plot.height();
    m_labelRects[static_cast<int>(PlotAxisId::X)] =
        QRectF(m_plot.left(), dXLabelTop, m_plot.width(), dLine);
    m_labelRects[static_cast<int>(PlotAxisId::Y)] =
        bYLabel ? QRectF(dMargin, dPlotTop, dLine, dPlotHeight) : QRectF();
    m_labelRects[static_cast<int>(PlotAxisId::RY)] =
        m_bRightAxis && bRYLabel
            ? QRectF(dWidth - 1.0 - dMargin - dLine, dPlotTop, dLine, dPlotHeight)
            : QRectF();
}

PLOTAREA CPlotLayout::Area() const
{
    return {m_plot.left(), m_plot.top(), m_plot.right(), m_plot.bottom()};
}

void CPlotLayout::MakeAxis(const CPlotModel& model, PlotAxisId id, double dPixelsPerLine)
{
    const int n = static_cast<int>(id);
    m_axes[n] = model.MakeAxis(id, Area());
    const PLOTAXISSETTINGS& settings = model.Axis(id);
    const double dSpacing = settings.nGridControl == 1 ? settings.dGridLine : 0.0;
    // Scaling the pixels per line keeps the grid density the same per inch on any device.
    m_grids[n] = m_axes[n].Grid(dSpacing, dPixelsPerLine * m_dScale);
}

double CPlotLayout::dTickWidth(PlotAxisId id) const
{
    double dWidth = 0.0;
    // Only labelled lines are measured; an axis with no labelled lines takes no width.
    for (const CPlotAxis::GridLine& line : Grid(id))
        if (line.bLabelled)
            dWidth = std::max(dWidth, m_metrics.horizontalAdvance(TickText(line)));
    return dWidth;
}

namespace
{
// Decimals that resolve a part of a range (1e4: a ten-thousandth).
int nDecimalsFor(double dSpan, double dParts)
{
    if (!(dSpan > 0.0) || !std::isfinite(dSpan))
        return 0;
    // Example: a span of 2.5 in 1e4 parts gives ceil(log10 4000) = 4 decimals, clamped to 0..9.
    return std::clamp(static_cast<int>(std::ceil(std::log10(dParts / dSpan))), 0, 9);
}

QString ValueWithUnit(double dValue, int nDecimals, const std::string& sUnit)
{
    // The decimal separator follows the default locale, as in the tick texts.
    QString sText = QLocale().toString(dValue, 'f', nDecimals);
    if (!sUnit.empty())
        sText += QLatin1Char(' ') + QString::fromStdString(sUnit);
    return sText;
}
} // namespace

QString CPlotLayout::CursorReadout(const CPlotModel& model)
{
    double dX = 0.0;
    float fY = 0.0f;
    bool bRight = false;
    if (!model.bCursorCell(dX, fY, bRight))
        return QString();
    const PlotAxisId yId = bRight ? PlotAxisId::RY : PlotAxisId::Y;
    double dMinX = 0.0;
    double dMaxX = 0.0;
    double dMinY = 0.0;
    double dMaxY = 0.0;
    model.GetRange(PlotAxisId::X, dMinX, dMaxX);
    model.GetRange(yId, dMinY, dMaxY);
    // X resolves a ten-thousandth of its range and Y a thousandth; Y comes from the cell as a
    // float.
    return ValueWithUnit(dX, nDecimalsFor(dMaxX - dMinX, 1e4),
                         model.GetReadoutUnit(PlotAxisId::X)) +
           QStringLiteral(", ") +
           ValueWithUnit(fY, nDecimalsFor(dMaxY - dMinY, 1e3), model.GetReadoutUnit(yId));
}

bool CPlotLayout::bPlaceCursor(const CPlotModel& model, QPointF& point, QRectF& readout) const
{
    double dX = 0.0;
    float fY = 0.0f;
    bool bRight = false;
    if (!model.bCursorCell(dX, fY, bRight))
        return false;
    const CPlotAxis& xAxis = Axis(PlotAxisId::X);
    const CPlotAxis& yAxis = Axis(bRight ? PlotAxisId::RY : PlotAxisId::Y);
    if (!xAxis.bCanPlace(dX) || !yAxis.bCanPlace(fY))
        return false;
    point = QPointF(std::round(xAxis.dToPixel(dX)), std::round(yAxis.dToPixel(fY)));
    const QRectF plot(m_plot);
    // Rounded positions on the plot's edge pixels still pass thanks to the half-pixel margin.
    if (!plot.adjusted(-0.5, -0.5, 0.5, 0.5).contains(point))
        return false;
    const QString sText = CursorReadout(model);
    const double dPad = 3.0 * m_dScale;
    const QSizeF size(m_metrics.horizontalAdvance(sText) + 2.0 * dPad, m_metrics.height() + dPad);
    // Clear of the mark's cross, which reaches twice its half size.
    const double dOff = 2.0 * dCursorHalf() + dPad;
    QRectF box(QPointF(point.x() + dOff, point.y() - dOff - size.height()), size);
    // The box starts up and to the right of the mark, flips left or below when it crosses an edge,
    // then is pushed inside; on a plot smaller than the box, the left and bottom edges win.
    if (box.right() > plot.right())
        box.moveRight(point.x() - dOff);
    if (box.top() < plot.top())
        box.moveTop(point.y() + dOff);
    if (box.left() < plot.left())
        box.moveLeft(plot.left());
    if (box.bottom() > plot.bottom())
        box.moveBottom(plot.bottom());
    readout = box;
    return true;
}

// Shared with dTickWidth, so the width reserved for ticks matches the drawn text.
QString CPlotLayout::TickText(const CPlotAxis::GridLine& line)
{
    return QLocale().toString(line.dValue, 'f', line.nDecimals);
}

double CPlotLayout::dLayoutTitles(const CPlotModel& model, double& dTop, double dBottom)
{
    const double dLine = m_metrics.height();
    const double dLeft = MARGIN * m_dScale;
    const double dWidth = std::max(0.0, m_size.width() - 2.0 * dLeft);
    double& y = dTop;
    const auto addRow =
        [&](double dY, double dHeight, const std::string& sLine, bool bBold, bool bSplit)
    {
        TitleRow row;
        row.rect = QRectF(dLeft, dY, dWidth, dHeight);
        row.bBold = bBold;
        if (bSplit)
            SplitTitleLine(sLine, row.sLeft, row.sCentre, row.sRight);
        else
            row.sCentre = QString::fromStdString(sLine);
        m_rows.push_back(row);
    };
    if (!bBlank(model.GetMainTitle()))
    {
        const double dTitle = m_titleMetrics.height();
        addRow(y, dTitle, model.GetMainTitle(), true, false);
        y += dTitle;
    }
    if (!bBlank(model.GetSubTitle()))
    {
        addRow(y, dLine, model.GetSubTitle(), false, false);
        y += dLine;
    }
    for (const std::string& sLine : model.GetTitleLines(false))
    {
        addRow(y, dLine, sLine, false, true);
        y += dLine;
    }
    const std::vector<std::string>& below = model.GetTitleLines(true);
    // Rows below are laid so the last ends at dBottom; e.g. two lines of 14 above 400 start at
    // 372.
    const double dBelowTop = dBottom - dLine * static_cast<double>(below.size());
    for (std::size_t i = 0; i < below.size(); ++i)
        addRow(dBelowTop + dLine * static_cast<double>(i), dLine, below[i], false, true);
    return dBelowTop;
}

void CPlotLayout::SplitTitleLine(const std::string& sLine, QString& sLeft, QString& sCentre,
                                 QString& sRight)
{
    const QString sText = QString::fromStdString(sLine);
    // "a|b|c" splits into a, b and c; "a|b" leaves the right part empty; text without "|" is all
    // left. Any further "|" stays in the right part.
    const qsizetype nFirst = sText.indexOf(QLatin1Char('|'));
    const qsizetype nSecond = nFirst < 0 ? -1 : sText.indexOf(QLatin1Char('|'), nFirst + 1);
    sLeft = nFirst < 0 ? sText : sText.left(nFirst);
    sCentre =
        nFirst < 0 ? QString() : sText.mid(nFirst + 1, nSecond < 0 ? -1 : nSecond - nFirst - 1);
    sRight = nSecond < 0 ? QString() : sText.mid(nSecond + 1);
}

QRect CPlotLayout::AnnotationArea(const ANNOTATIONGEOMETRY& geometry) const
{
    // Example: at scale 1 the margin is 2 + 2 = 4 pixels on each side.
    const int nMargin = 2 + static_cast<int>(std::ceil(2.0 * m_dScale));
    return geometry.Bounds().toAlignedRect().adjusted(-nMargin, -nMargin, nMargin, nMargin);
}

double CPlotLayout::dSymbolReach() const
{
    // The symbol size plus the same margin AnnotationArea adds.
    return SYMBOL_SIZE * m_dScale + 2.0 + std::ceil(2.0 * m_dScale);
}

bool CPlotLayout::bPlaceAnnotation(const PLOTANNOTATION& annotation,
                                   ANNOTATIONGEOMETRY& geometry) const
{
    if (annotation.bDrawsNothing())
        return false;
    const CPlotAxis& xAxis = Axis(PlotAxisId::X);
    const CPlotAxis& yAxis = Axis(annotation.bRightAxis() ? PlotAxisId::RY : PlotAxisId::Y);
    if (!xAxis.bCanPlace(annotation.dX) || !yAxis.bCanPlace(annotation.dY))
        return false;
    const QPointF anchor(xAxis.dToPixel(annotation.dX), yAxis.dToPixel(annotation.dY));
    // The rectangle runs from the plot's first to its last pixel, so anchors outside it draw
    // nothing.
    const QRectF plot(m_plot.left(), m_plot.top(), m_plot.right() - m_plot.left(),
                      m_plot.bottom() - m_plot.top());
    if (!plot.contains(anchor))
        return false;
    geometry.anchor = anchor;

    // Symbols sit on their point; a peak marker hangs above it, an average
    // marker below it, so that neither hides the trace's extreme.
    const double dSize = SYMBOL_SIZE * m_dScale;
    geometry.symbol = QRectF();
    // Symbol 0 is a plain text label, so no symbol rectangle is set; others are centred on the
    // anchor before the peak and average shifts.
    if (annotation.nSymbol() > 0)
    {
        QRectF symbol(anchor.x() - dSize / 2.0, anchor.y() - dSize / 2.0, dSize, dSize);
        if (annotation.nSymbol() == 14)
            symbol.moveBottom(anchor.y());
        else if (annotation.nSymbol() == 16)
            symbol.moveTop(anchor.y());
        geometry.symbol = symbol;
    }

    // Text: centred above the symbol (or the point), kept inside the plot;
    // below the point when there is no room above.
    geometry.text = QRectF();
    if (!annotation.sText.empty())
    {
        const QString sText = QString::fromStdString(annotation.sText);
        const QSizeF size(m_annotationMetrics.horizontalAdvance(sText) + 2.0 * m_dScale,
                          m_annotationMetrics.height());
        const double dGap = 2.0 * m_dScale;
        const double dAbove =
            (geometry.symbol.isNull() ? anchor.y() : geometry.symbol.top()) - dGap;
        QRectF text(QPointF(anchor.x() - size.width() / 2.0, dAbove - size.height()), size);
        // The flip below the point comes first, then right and left are clamped in turn, so the
        // left edge wins when the text is wider than the plot.
        if (text.top() < plot.top())
            text.moveTop((geometry.symbol.isNull() ? anchor.y() : geometry.symbol.bottom()) + dGap);
        if (text.right() > plot.right())
            text.moveRight(plot.right());
        if (text.left() < plot.left())
            text.moveLeft(plot.left());
        geometry.text = text;
    }
    return true;
}
