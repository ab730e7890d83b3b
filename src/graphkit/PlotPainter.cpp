/*
 * Draws a plot model with a QPainter, in the geometry that a CPlotLayout has worked out. Paint is
 * the entry point. On a raster painter with no world transform, the static parts (background,
 * grid, frame, tick texts and titles) are painted into a cached image that is rebuilt only when a
 * byte key of everything they show changes. Only traces, annotations and the cursor are then drawn
 * over the image, limited to a damage rectangle. Any other painter gets everything drawn from
 * scratch. m_damage is set by Paint, read by ClipToPicture during the paint and cleared at its
 * end.
 */
#include "graphkit/PlotPainter.h"

#include "graphkit/ImagePolyline.h"

#include <QDataStream>
#include <QIODevice>
#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace
{
// Line types 1 to 4 pick a dash pattern; 0, negatives and any other value draw solid.
Qt::PenStyle PenStyleOf(int nLineType)
{
    switch (nLineType)
    {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

// Lines are one pixel wide at 96 dots per inch, a whole number of pixels at
// other resolutions.
int nPenWidth(const CPlotLayout& layout)
{
    // The scale is rounded to nearest: 1.0 gives 1, 1.5 gives 2 and 2.4 gives 2. Anything under
    // 0.5 still gives 1, so lines never vanish.
    return std::max(1, static_cast<int>(std::lround(layout.dScale())));
}

QPen MakePen(const QColor& color, const CPlotLayout& layout, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(color, nPenWidth(layout), style);
    // Flat caps end a line at its end points instead of half a pen width past them.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Symbols 14, 16, 19, 22 and 23 draw, within rect, a triangle pointing down, a triangle pointing
// up, a diamond, a circle and a diagonal cross. Any other number draws a square. Shapes take the
// current pen and brush; the cross is lines only.
void PaintSymbol(QPainter& painter, int nSymbol, const QRectF& rect)
{
    const QPointF centre = rect.center();
    switch (nSymbol)
    {
    case 14:
        painter.drawPolygon(
            QPolygonF({rect.topLeft(), rect.topRight(), QPointF(centre.x(), rect.bottom())}));
        break;
    case 16:
        painter.drawPolygon(
            QPolygonF({rect.bottomLeft(), rect.bottomRight(), QPointF(centre.x(), rect.top())}));
        break;
    case 19:
        painter.drawPolygon(
            QPolygonF({QPointF(centre.x(), rect.top()), QPointF(rect.right(), centre.y()),
                       QPointF(centre.x(), rect.bottom()), QPointF(rect.left(), centre.y())}));
        break;
    case 22:
        painter.drawEllipse(rect);
        break;
    case 23:
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.topRight());
        break;
    default:
        painter.drawRect(rect);
        break;
    }
}
// The tick mark of the right axis at a grid line's pixel row.
QLineF RightTickMark(const CPlotLayout& layout, double dLineY)
{
    // Runs outward from the plot's right edge for half the tick gap, at an unrounded y.
    const QRect& plot = layout.Plot();
    return QLineF(QPointF(plot.right(), dLineY),
                  QPointF(plot.right() + layout.dTickGap() / 2.0, dLineY));
}

// Everything the static layer shows, as bytes: two layers with the same key
// are the same picture.
QByteArray LayerKey(const QPaintDevice& device, const CPlotModel& model, const CPlotLayout& layout)
{
    // Lists are preceded by their counts, so two different splits of the same values cannot
    // serialise to the same bytes. Inputs not written here (data, annotations, cursor) never
    // rebuild the layer, so any new static drawing must add its inputs to the key.
    QByteArray key;
    QDataStream stream(&key, QIODevice::WriteOnly);
    stream << layout.Size() << device.devicePixelRatio() << device.logicalDpiX()
           << device.logicalDpiY() << layout.Plot() << layout.bRightAxis() << layout.Font()
           << layout.TitleFont();
    // Colours are written as 32-bit values, so a change in any of the five redraws the layer.
    for (COLORREF crColor : {model.GetDeskColor(), model.GetShadowColor(),
                             model.GetGraphBackColor(), model.GetTextColor(), model.GetGridColor()})
        stream << static_cast<quint32>(crColor);
    for (PlotAxisId id : {PlotAxisId::X, PlotAxisId::Y, PlotAxisId::RY})
    {
        const CPlotAxis& axis = layout.Axis(id);
        stream << axis.dGetMin() << axis.dGetMax() << axis.bIsLog() << layout.LabelRect(id)
               << QString::fromStdString(model.GetAxisLabel(id))
               << static_cast<quint64>(layout.Grid(id).size());
        for (const CPlotAxis::GridLine& line : layout.Grid(id))
            stream << line.dValue << line.bLabelled << line.nDecimals;
    }
    stream << static_cast<quint64>(layout.TitleRows().size());
    for (const CPlotLayout::TitleRow& row : layout.TitleRows())
        stream << row.rect << row.sLeft << row.sCentre << row.sRight << row.bBold;
    stream << static_cast<quint64>(model.GetVerticalLines().size());
    // Only dX is written, because it is the only field of a vertical line that PaintGrid reads.
    for (const auto& [nIndex, line] : model.GetVerticalLines())
        stream << line.dX;
    return key;
}
} // namespace

// COLORREF keeps red in the low byte, then green, then blue. For example, 0x00FF8000 gives red
// 0x00, green 0x80 and blue 0xFF. The top byte is ignored.
QColor CPlotPainter::ToColor(COLORREF crColor)
{
    return QColor(static_cast<int>(crColor & 0xFF), static_cast<int>((crColor >> 8) & 0xFF),
                  static_cast<int>((crColor >> 16) & 0xFF));
}

void CPlotPainter::Paint(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout,
                         bool bReadout, const QRect& damage)
{
    // save and restore bracket the whole paint, so the caller's pen, brush, clip and hints come
    // back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const bool bLayer = bCanUseLayer(painter);
    // Damage is honoured only with the layer. A paint from scratch keeps m_damage null, so every
    // clip covers the whole picture or plot.
    m_damage = bLayer ? damage : QRect();
    if (bLayer)
    {
        UpdateLayer(painter, model, layout);
        // Clipping before the blit limits the copied image to the damage too.
        ClipToPicture(painter, layout);
        painter.drawImage(QPoint(0, 0), m_layer);
    }
    else
    {
        PaintBackground(painter, model, layout);
        PaintGrid(painter, model, layout);
    }
    // A frame of one pixel covers the plot's left column and top row (its
    // right and bottom edges lie outside the plot), and a paint from scratch
    // draws it over the plot's content. Over the layer, which holds it, the
    // content is kept off it and the picture is the same without drawing it
    // again. Other frames are drawn again.
    const bool bThinFrame =
        bLayer && nPenWidth(layout) == 1 && painter.device()->devicePixelRatio() == 1.0;
    // adjusted moves only the top-left corner. For example, a plot from 10,10 to 409,309 gets
    // content from 11,11 to 409,309.
    QRect content = bThinFrame ? layout.Plot().adjusted(1, 1, 0, 0) : layout.Plot();
    // A null damage means the whole plot; otherwise traces, annotations and cursor are clipped to
    // the damaged part.
    if (!m_damage.isNull())
        content = content.intersected(m_damage);
    PaintSubsets(painter, model, layout, content);
    PaintAnnotations(painter, model, layout, content);
    PaintCursor(painter, model, layout, content, bReadout);
    if (!bThinFrame)
        PaintFrame(painter, model, layout);
    // The layer holds the ticks and texts; of them only the right axis's tick
    // marks reach into the plot, over the traces.
    if (bLayer)
        PaintRightTickMarks(painter, model, layout);
    else
    {
        PaintTicks(painter, model, layout);
        PaintTexts(painter, model, layout);
    }
    painter.restore();
    // Cleared so that no damage rectangle outlives this call.
    m_damage = QRect();
}

// Clips to the whole picture where nothing needs clipping: under a
// rectangular clip the raster engine draws thin lines by its fast path;
// with clipping off it hands each pixel of a line drawn leftwards or upwards
// on as a span of its own, about ten times the work. The frame and the tick
// marks lie inside the picture, so nothing is cut.
void CPlotPainter::ClipToPicture(QPainter& painter, const CPlotLayout& layout) const
{
    const QRect picture(QPoint(0, 0), layout.Size());
    // With damage set, the clip is also cut to it, so nothing outside the damage is touched.
    painter.setClipRect(m_damage.isNull() ? picture : picture.intersected(m_damage));
}

// The layer is a pixel image copied at 0,0. It matches the device only with the raster engine and
// an identity world transform; any other painter paints from scratch.
bool CPlotPainter::bCanUseLayer(const QPainter& painter)
{
    return painter.device() && painter.paintEngine() &&
           painter.paintEngine()->type() == QPaintEngine::Raster &&
           painter.worldTransform().isIdentity();
}

void CPlotPainter::UpdateLayer(const QPainter& painter, const CPlotModel& model,
                               const CPlotLayout& layout)
{
    const QPaintDevice& device = *painter.device();
    QByteArray key = LayerKey(device, model, layout);
    // Skips the rebuild when nothing the layer shows has changed. A null image forces a build even
    // on a matching key.
    if (key == m_layerKey && !m_layer.isNull())
        return;
    // The device's format and resolution, so that texts come out as they
    // would on the device itself.
    const bool bImage = device.devType() == QInternal::Image;
    // An image device lends its own format; other devices get RGB32.
    const QImage::Format format =
        bImage ? static_cast<const QImage&>(device).format() : QImage::Format_RGB32;
    const qreal dRatio = device.devicePixelRatio();
    // Sized in device pixels. For example, a 400 by 300 picture at ratio 1.5 makes a 600 by 450
    // image, and setting the ratio maps it back to 400 by 300 logical units.
    m_layer = QImage((QSizeF(layout.Size()) * dRatio).toSize(), format);
    m_layer.setDevicePixelRatio(dRatio);
    // Converts logical dots per inch to dots per metre. For example, 96 / 0.0254 is about 3779.5,
    // which rounds to 3780. An image device's own values override these below.
    m_layer.setDotsPerMeterX(static_cast<int>(std::lround(device.logicalDpiX() / 0.0254)));
    m_layer.setDotsPerMeterY(static_cast<int>(std::lround(device.logicalDpiY() / 0.0254)));
    if (bImage)
    {
        m_layer.setDotsPerMeterX(static_cast<const QImage&>(device).dotsPerMeterX());
        m_layer.setDotsPerMeterY(static_cast<const QImage&>(device).dotsPerMeterY());
    }
    // The painter is a local, so it ends on the image before the key is stored.
    QPainter layerPainter(&m_layer);
    PaintStatic(layerPainter, model, layout);
    // The key is stored only after painting, so a key always matches the image it describes.
    m_layerKey = std::move(key);
}

void CPlotPainter::PaintStatic(QPainter& painter, const CPlotModel& model,
                               const CPlotLayout& layout)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    PaintBackground(painter, model, layout);
    PaintGrid(painter, model, layout);
    PaintFrame(painter, model, layout);
    PaintTicks(painter, model, layout);
    PaintTexts(painter, model, layout);
}

void CPlotPainter::PaintFrame(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout)
{
    // PaintGrid leaves the clip at the plot. That would cut the frame's right and bottom edges,
    // which lie one pixel outside it.
    ClipToPicture(painter, layout);
    painter.setPen(MakePen(ToColor(model.GetTextColor()), layout));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(layout.Plot());
}

void CPlotPainter::PaintRightTickMarks(QPainter& painter, const CPlotModel& model,
                                       const CPlotLayout& layout)
{
    if (!layout.bRightAxis())
        return;
    // Uses the picture clip, because the marks reach past the plot's right edge.
    ClipToPicture(painter, layout);
    painter.setPen(ToColor(model.GetTextColor()));
    const CPlotAxis& axis = layout.Axis(PlotAxisId::RY);
    for (const CPlotAxis::GridLine& line : layout.Grid(PlotAxisId::RY))
        painter.drawLine(RightTickMark(layout, axis.dToPixel(line.dValue)));
}

void CPlotPainter::PaintBackground(QPainter& painter, const CPlotModel& model,
                                   const CPlotLayout& layout)
{
    const QRect& plot = layout.Plot();
    painter.fillRect(QRect(QPoint(0, 0), layout.Size()), ToColor(model.GetDeskColor()));
    // The shadow offset scales with the layout. For example, a scale of 1.25 gives 3.75, which
    // rounds to 4. The plot fill drawn next covers all of the shadow but the offset strip.
    const int nShadow = static_cast<int>(std::round(3.0 * layout.dScale()));
    painter.fillRect(plot.translated(nShadow, nShadow), ToColor(model.GetShadowColor()));
    painter.fillRect(plot, ToColor(model.GetGraphBackColor()));
}

void CPlotPainter::PaintGrid(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout)
{
    const QRect& plot = layout.Plot();
    // Grid and vertical lines are clipped to the plot. Positions are rounded so each line falls on
    // one pixel column or row.
    painter.setClipRect(plot);
    painter.setPen(MakePen(ToColor(model.GetGridColor()), layout));
    const CPlotAxis& xAxis = layout.Axis(PlotAxisId::X);
    for (const CPlotAxis::GridLine& line : layout.Grid(PlotAxisId::X))
    {
        const double x = std::round(xAxis.dToPixel(line.dValue));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    const CPlotAxis& yAxis = layout.Axis(PlotAxisId::Y);
    for (const CPlotAxis::GridLine& line : layout.Grid(PlotAxisId::Y))
    {
        const double y = std::round(yAxis.dToPixel(line.dValue));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    // Vertical lines in the text colour.
    painter.setPen(MakePen(ToColor(model.GetTextColor()), layout));
    for (const auto& [nIndex, line] : model.GetVerticalLines())
    {
        // Values the X axis cannot place are skipped before mapping. The rest are drawn only if
        // they land within the plot's columns.
        if (!xAxis.bCanPlace(line.dX))
            continue;
        const double x = std::round(xAxis.dToPixel(line.dX));
        if (x >= plot.left() && x <= plot.right())
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
}

void CPlotPainter::PaintSubsets(QPainter& painter, const CPlotModel& model,
                                const CPlotLayout& layout, const QRect& clip)
{
    painter.setClipRect(clip);
    painter.setBrush(Qt::NoBrush);
    for (int s = 0; s < model.nGetSubsets(); ++s)
        PaintSubset(painter, model, layout, clip, s);
}

void CPlotPainter::PaintSubset(QPainter& painter, const CPlotModel& model,
                               const CPlotLayout& layout, const QRect& clip, int nSubset)
{
    // Subsets lie back to back, nPoints values each. For example, with 3 points per subset, subset
    // 2 starts at 6; if only 7 values exist, it draws min(3, 1) = 1 point.
    const std::size_t nPoints = static_cast<std::size_t>(model.nGetPoints());
    const std::size_t nFirst = static_cast<std::size_t>(nSubset) * nPoints;
    // X and Y may differ in length, so the shorter one limits every subset.
    const std::size_t nAvailable = std::min(model.GetXData().size(), model.GetYData().size());
    if (nFirst >= nAvailable)
        return;
    const std::size_t n = std::min(nPoints, nAvailable - nFirst);
    const CPlotAxis& yAxis =
        layout.Axis(model.bOnRightAxis(nSubset) ? PlotAxisId::RY : PlotAxisId::Y);
    const double* pX = model.GetXData().data() + nFirst;
    const CPlotAxis& xAxis = layout.Axis(PlotAxisId::X);
    // Ascending X values are all placed when the lowest, the first, is.
    const bool bXAscends = model.bXAscends(nSubset) && xAxis.bCanPlace(pX[0]);
    // The builder is a member reused across subsets. It yields points and the end index of each
    // run, which the loops below draw one run at a time.
    m_polyline.Build(pX, model.GetYData().data() + nFirst, n, xAxis, yAxis, model.dGetNullX(),
                     static_cast<float>(model.dGetNullY()), layout.Plot().width(), bXAscends);

    painter.setPen(MakePen(ToColor(model.GetSubsetColor(nSubset)), layout,
                           PenStyleOf(model.nGetSubsetLineType(nSubset))));
    const std::vector<PLOTPOINT>& points = m_polyline.Points();
    // A thin solid pen on an image sets the pixels directly.
    if (QImage* pImage = CImagePolyline::Target(painter))
    {
        // Each run is drawn on its own, so a gap between runs stays open.
        CImagePolyline line(*pImage, clip, painter.pen().color().rgb());
        std::size_t nStart = 0;
        for (std::size_t nEnd : m_polyline.RunEnds())
        {
            line.Draw(points.data() + nStart, nEnd - nStart);
            nStart = nEnd;
        }
        return;
    }
    // m_points is a member, so resizing it reuses the capacity of earlier paints.
    m_points.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        m_points[i] = QPointF(points[i].dX, points[i].dY);
    std::size_t nStart = 0;
    for (std::size_t nEnd : m_polyline.RunEnds())
    {
        // A one-point run is drawn as a point so that it still shows.
        if (nEnd - nStart == 1)
            painter.drawPoint(m_points[nStart]);
        else
            painter.drawPolyline(m_points.data() + nStart, static_cast<int>(nEnd - nStart));
        nStart = nEnd;
    }
}

void CPlotPainter::PaintAnnotations(QPainter& painter, const CPlotModel& model,
                                    const CPlotLayout& layout, const QRect& clip)
{
    painter.setClipRect(clip);
    painter.setFont(layout.AnnotationFont());
    // One geometry object serves every annotation and is refilled by each placement.
    ANNOTATIONGEOMETRY geometry;
    const auto paint = [&](const PLOTANNOTATION& annotation)
    {
        // An annotation that cannot be placed, or whose area misses the clip, is skipped.
        if (!layout.bPlaceAnnotation(annotation, geometry) ||
            !clip.intersects(layout.AnnotationArea(geometry)))
            return;
        const QColor color = ToColor(annotation.crColor);
        if (!geometry.symbol.isNull())
        {
            // Antialiasing is on only for symbols, then off again so later lines stay on whole
            // pixels.
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(MakePen(color, layout));
            painter.setBrush(color);
            PaintSymbol(painter, annotation.nSymbol(), geometry.symbol);
            painter.setBrush(Qt::NoBrush);
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
        if (!geometry.text.isNull())
        {
            painter.setPen(color);
            painter.drawText(geometry.text, Qt::AlignCenter,
                             QString::fromStdString(annotation.sText));
        }
    };
    // A paint of part of the plot (the places of a few markers) takes from
    // the model's index by X only the annotations whose symbols can reach
    // into the clip, and those with a text, in the order they are drawn;
    // the others are neither placed nor passed over.
    const CPlotAxis& xAxis = layout.Axis(PlotAxisId::X);
    const double dReach = layout.dSymbolReach();
    // The clip is widened by the symbol reach on both sides and mapped to X data. min and max put
    // the ends in order even when the axis maps right to left.
    const double dLeft = xAxis.dToData(clip.left() - dReach);
    const double dRight = xAxis.dToData(clip.right() + 1 + dReach);
    const double dLow = std::min(dLeft, dRight);
    const double dHigh = std::max(dLeft, dRight);
    // A NaN end or an empty range also fails dLow < dHigh and falls back to all annotations. So
    // does a clip that covers the whole plot.
    if (dLow < dHigh && !clip.contains(layout.Plot()))
    {
        for (const int nId : model.AnnotationsAround(dLow, dHigh))
            paint(*model.pFindAnnotation(nId));
        return;
    }
    for (const auto& [nId, annotation] : model.GetAnnotations())
        paint(annotation);
}

void CPlotPainter::PaintCursor(QPainter& painter, const CPlotModel& model,
                               const CPlotLayout& layout, const QRect& clip, bool bReadout)
{
    QPointF point;
    QRectF readout;
    // With no cursor placement, nothing of the cursor is drawn.
    if (!layout.bPlaceCursor(model, point, readout))
        return;
    const double dHalf = layout.dCursorHalf();
    const QColor text = ToColor(model.GetTextColor());
    painter.setClipRect(clip);
    painter.setPen(MakePen(text, layout));
    painter.setBrush(Qt::NoBrush);
    // Draws a square of side 2 * dHalf, with crosshair arms twice as long. For example, dHalf 4
    // gives an 8 pixel square and 16 pixel lines.
    painter.drawRect(QRectF(point.x() - dHalf, point.y() - dHalf, 2 * dHalf, 2 * dHalf));
    painter.drawLine(QPointF(point.x(), point.y() - 2 * dHalf),
                     QPointF(point.x(), point.y() + 2 * dHalf));
    painter.drawLine(QPointF(point.x() - 2 * dHalf, point.y()),
                     QPointF(point.x() + 2 * dHalf, point.y()));
    if (!bReadout)
        return;
    // The readout: the text in a box of the plot's background, framed in the
    // text colour, so that it reads over traces and grid.
    painter.fillRect(readout, ToColor(model.GetGraphBackColor()));
    painter.drawRect(readout);
    painter.setFont(layout.Font());
    painter.setPen(text);
    painter.drawText(readout, Qt::AlignCenter, CPlotLayout::CursorReadout(model));
}

void CPlotPainter::PaintTicks(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout)
{
    const QRect& plot = layout.Plot();
    const double dGap = layout.dTickGap();
    // Metrics are taken for the painter's device, so widths and heights match its resolution.
    const QFontMetricsF metrics(layout.Font(), painter.device());
    const double dLine = metrics.height();
    // Tick texts lie outside the plot, so any clip left by earlier steps is switched off.
    painter.setClipping(false);
    painter.setFont(layout.Font());
    painter.setPen(ToColor(model.GetTextColor()));

    // X: centred under their lines, leaving out texts that would overlap.
    const CPlotAxis& xAxis = layout.Axis(PlotAxisId::X);
    // Far to the left, so the first labelled X text always passes the overlap test.
    double dLastRight = -1e9;
    for (const CPlotAxis::GridLine& line : layout.Grid(PlotAxisId::X))
    {
        if (!line.bLabelled)
            continue;
        const QString sText = CPlotLayout::TickText(line);
        const double dWidth = metrics.horizontalAdvance(sText);
        const QRectF rect(xAxis.dToPixel(line.dValue) - dWidth / 2.0, plot.bottom() + dGap, dWidth,
                          dLine);
        // A text is skipped if it starts less than one gap after the last one drawn, or if it ends
        // past the picture. For example, with the last right edge at 100 and a gap of 4, a text
        // starting at 103 is skipped.
        if (rect.left() < dLastRight + dGap || rect.right() > layout.Size().width())
            continue;
        painter.drawText(rect, Qt::AlignCenter, sText);
        dLastRight = rect.right();
    }

    // Y at the left, RY at the right, centred on their lines.
    const auto paintY = [&](PlotAxisId id, bool bRight)
    {
        const CPlotAxis& axis = layout.Axis(id);
        double dLastY = -1e9;
        for (const CPlotAxis::GridLine& line : layout.Grid(id))
        {
            const double dLineY = axis.dToPixel(line.dValue);
            if (bRight)
                painter.drawLine(RightTickMark(layout, dLineY));
            // Leave out texts that would overlap the one before.
            if (!line.bLabelled || std::abs(dLineY - dLastY) < 0.9 * dLine)
                continue;
            dLastY = dLineY;
            const QString sText = CPlotLayout::TickText(line);
            const double dWidth = metrics.horizontalAdvance(sText);
            const double y = dLineY - dLine / 2.0;
            const QRectF rect = bRight ? QRectF(plot.right() + dGap, y, dWidth, dLine)
                                       : QRectF(plot.left() - dGap - dWidth, y, dWidth, dLine);
            painter.drawText(rect, (bRight ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                             sText);
        }
    };
    paintY(PlotAxisId::Y, false);
    if (layout.bRightAxis())
        paintY(PlotAxisId::RY, true);
}

void CPlotPainter::PaintTexts(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout)
{
    painter.setPen(ToColor(model.GetTextColor()));
    for (const CPlotLayout::TitleRow& row : layout.TitleRows())
    {
        painter.setFont(row.bBold ? layout.TitleFont() : layout.Font());
        // Left, centre and right texts share the row's rectangle and differ only in alignment.
        painter.drawText(row.rect, Qt::AlignLeft | Qt::AlignVCenter, row.sLeft);
        painter.drawText(row.rect, Qt::AlignHCenter | Qt::AlignVCenter, row.sCentre);
        painter.drawText(row.rect, Qt::AlignRight | Qt::AlignVCenter, row.sRight);
    }
    painter.setFont(layout.Font());
    painter.drawText(layout.LabelRect(PlotAxisId::X), Qt::AlignCenter,
                     QString::fromStdString(model.GetAxisLabel(PlotAxisId::X)));
    // The Y label reads upwards, the RY label downwards.
    const auto paintRotated = [&](PlotAxisId id, double dAngle)
    {
        const QRectF& rect = layout.LabelRect(id);
        // A null rectangle means this axis has no label place, so nothing is drawn.
        if (rect.isNull())
            return;
        painter.save();
        painter.translate(rect.center());
        painter.rotate(dAngle);
        // After rotation, the text box swaps width and height, centred on the origin, so the label
        // runs along the long side of its place.
        painter.drawText(
            QRectF(-rect.height() / 2.0, -rect.width() / 2.0, rect.height(), rect.width()),
            Qt::AlignCenter, QString::fromStdString(model.GetAxisLabel(id)));
        painter.restore();
    };
    paintRotated(PlotAxisId::Y, -90.0);
    if (layout.bRightAxis())
        paintRotated(PlotAxisId::RY, 90.0);
}
