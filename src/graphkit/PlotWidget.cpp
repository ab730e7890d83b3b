/*
 * Each paint builds a fresh layout for the widget's size, keeps it as m_pShownLayout and copies
 * its plot area into the model. CPlotPainter then draws into a persistent frame image, which is
 * copied to the screen, with a dashed zoom box drawn over it while dragging. Mouse and key events
 * turn hit tests on a current layout into hot spots, cursor moves, zoom limits and Notify signals.
 * UpdateAnnotations repaints only the annotation rectangles worked out from the shown layout.
 * Off-screen renders lay the plot out on their own image, so the only widget state they touch is
 * the painter's buffers.
 */
#include "graphkit/PlotWidget.h"

#include "graphkit/PlotLayout.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSizeF>

#include <algorithm>
#include <cmath>

CPlotWidget::CPlotWidget(QWidget* pParent) : QWidget(pParent)
{
    // StrongFocus lets Left/Right reach keyPressEvent after a click or Tab. Mouse tracking makes
    // moves report without a button held. WA_OpaquePaintEvent holds because each paint covers the
    // whole widget with the frame image.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CPlotWidget::~CPlotWidget() = default;

void CPlotWidget::Reinitialize()
{
    // The layout is used only for its plot area, which the model keeps so that later conversions
    // and zoom limits use the pixels of the current size.
    m_model.SetPlotArea(CPlotLayout(m_model, size(), *this).Area());
}

void CPlotWidget::ResetImage()
{
    // update() with no rectangle gives a paint event covering the widget, so paintEvent passes a
    // null damage and everything is drawn again.
    update();
}

void CPlotWidget::UpdateAnnotations(const std::vector<int>& ids)
{
    if (!isVisible() || ids.empty())
        return;
    // Partial repaints need the layout the shown picture was drawn with, at the current size;
    // without it the rectangles would not match the pixels. Above MAX_ANNOTATION_UPDATES ids, one
    // full repaint replaces many small ones.
    if (ids.size() > MAX_ANNOTATION_UPDATES || !m_pShownLayout || m_pShownLayout->Size() != size())
    {
        update();
        return;
    }
    const CPlotLayout& layout = *m_pShownLayout;
    ANNOTATIONGEOMETRY geometry;
    for (int nId : ids)
        if (const PLOTANNOTATION* annotation = m_model.pFindAnnotation(nId))
            if (layout.bPlaceAnnotation(*annotation, geometry))
                update(layout.AnnotationArea(geometry));
}

void CPlotWidget::PixelToData(double dPixelX, double dPixelY, bool bRightAxis, double& dX,
                              double& dY)
{
    // The conversion must use the plot area of the current size, not the one set at the last paint
    // or resize.
    Reinitialize();
    m_model.PixelToData(dPixelX, dPixelY, bRightAxis, dX, dY);
}

bool CPlotWidget::bDataToPixel(double dX, double dY, bool bRightAxis, double& dPixelX,
                               double& dPixelY)
{
    Reinitialize();
    return m_model.bDataToPixel(dX, dY, bRightAxis, dPixelX, dPixelY);
}

namespace
{
// An image of that size with the resolution of nDpi.
QImage ImageAt(const QSize& size, int nDpi)
{
    // RGB32 has no alpha channel. The image is null for an empty size or a failed allocation, and
    // callers return it unpainted.
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // 0.0254 metres per inch: 96 dpi gives 3779.5, rounded to 3780 dots per metre. The layout
    // reads this resolution from the image.
    const int nDotsPerMetre = static_cast<int>(std::lround(nDpi / 0.0254));
    image.setDotsPerMeterX(nDotsPerMetre);
    image.setDotsPerMeterY(nDotsPerMetre);
    return image;
}

// Pixels at PRINT_DPI of a size in hundredths of a millimetre.
QSize PrintPixels(int nWidth, int nHeight)
{
    const auto pixels = [](int nHundredthsMm)
    { return static_cast<int>(std::lround(nHundredthsMm / 2540.0 * CPlotWidget::PRINT_DPI)); };
    return QSize(pixels(nWidth), pixels(nHeight));
}
} // namespace

QImage CPlotWidget::Render(const QSize& size, int nDpi) const
{
    QImage image = ImageAt(size, nDpi);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    // The layout is made on the image, so it takes the image's resolution. With no readout and no
    // damage, this is a full paint without the cursor's readout box.
    m_painter.Paint(painter, m_model, CPlotLayout(m_model, size, image));
    return image;
}

QImage CPlotWidget::RenderImage(const QSize& size) const
{
    return Render(size, 96);
}

QImage CPlotWidget::RenderPrintImage(int nWidth, int nHeight) const
{
    return Render(PrintPixels(nWidth, nHeight), PRINT_DPI);
}

void CPlotWidget::CopyToClipboard(int nWidth, int nHeight) const
{
    QGuiApplication::clipboard()->setImage(RenderPrintImage(nWidth, nHeight));
}

QString CPlotWidget::CursorReadout() const
{
    QPointF point;
    QRectF readout;
    const CPlotLayout layout(m_model, size(), *this);
    // The text is given only when the cursor has a place in a layout of the current size.
    return layout.bPlaceCursor(m_model, point, readout) ? CPlotLayout::CursorReadout(m_model)
                                                        : QString();
}

int CPlotWidget::nFirstClearPlace(const std::vector<PLOTANNOTATION>& candidates,
                                  const std::vector<int>& obstacleIds) const
{
    // The plot as the widget draws it and as a print draws it; a widget not
    // laid out yet has no room and draws nothing.
    std::vector<CPlotLayout> layouts{CPlotLayout(m_model, size(), *this)};
    // The 1×1 image serves only as a device carrying PRINT_DPI for the print layout; the print
    // size in pixels is passed separately.
    const QImage printDevice = ImageAt(QSize(1, 1), PRINT_DPI);
    if (!m_printSize.isEmpty() && !printDevice.isNull())
        layouts.emplace_back(m_model, PrintPixels(m_printSize.width(), m_printSize.height()),
                             printDevice);
    ANNOTATIONGEOMETRY geometry;
    // Obstacle bounds are computed once per layout rather than once per candidate.
    std::vector<std::vector<QRectF>> obstacles(layouts.size());
    for (std::size_t l = 0; l < layouts.size(); ++l)
        for (int nId : obstacleIds)
            if (const PLOTANNOTATION* annotation = m_model.pFindAnnotation(nId))
                if (layouts[l].bPlaceAnnotation(*annotation, geometry))
                    obstacles[l].push_back(geometry.Bounds());
    const auto clearIn = [&](std::size_t l, const PLOTANNOTATION& candidate)
    {
        // One that is not drawn overlaps nothing.
        ANNOTATIONGEOMETRY placed;
        if (!layouts[l].bPlaceAnnotation(candidate, placed))
            return true;
        const QRectF bounds = placed.Bounds();
        return std::none_of(obstacles[l].begin(), obstacles[l].end(),
                            [&](const QRectF& taken) { return taken.intersects(bounds); });
    };
    for (std::size_t i = 0; i < candidates.size(); ++i)
    {
        bool bClear = true;
        // A candidate must be clear in every layout. For example, one clear on screen but
        // overlapping in the print is rejected, and the next is tried.
        for (std::size_t l = 0; l < layouts.size() && bClear; ++l)
            bClear = clearIn(l, candidates[i]);
        if (bClear)
            return static_cast<int>(i);
    }
    return -1;
}

// --- Hit testing

HOTSPOTDATA CPlotWidget::HitTest(const QPoint& pos) const
{
    const CPlotLayout layout(m_model, size(), *this);
    const QPointF point(pos);
    HOTSPOTDATA hotSpot;
    // Annotations drawn last lie on top: search them from the last.
    const std::map<int, PLOTANNOTATION>& annotations = m_model.GetAnnotations();
    ANNOTATIONGEOMETRY geometry;
    // Map order is ascending by id, so walking it in reverse tests the highest id first.
    for (auto it = annotations.rbegin(); it != annotations.rend(); ++it)
    {
        if (!layout.bPlaceAnnotation(it->second, geometry))
            continue;
        const QRectF bounds = geometry.Bounds();
        if (!bounds.contains(point))
            continue;
        // toAlignedRect gives the smallest integer rectangle around the bounds. QRect's right()
        // and bottom() are inclusive (left + width − 1).
        const QRect rect = bounds.toAlignedRect();
        hotSpot = {rect.left(), rect.top(), rect.right(), rect.bottom(), GRAPH_HOTSPOT_ANNOTATION,
                   it->first,   0};
        return hotSpot;
    }
    // When no point is found the hot spot stays default-constructed, and the boolean result is not
    // needed here.
    bHitDataPoint(layout, point, hotSpot);
    return hotSpot;
}

bool CPlotWidget::bHitDataPoint(const CPlotLayout& layout, const QPointF& pos,
                                HOTSPOTDATA& hotSpot) const
{
    // This is a quick reject of points outside the plot grown by HIT_RADIUS pixels on each side.
    if (!QRectF(layout.Plot())
             .adjusted(-HIT_RADIUS, -HIT_RADIUS, HIT_RADIUS, HIT_RADIUS)
             .contains(pos))
        return false;
    const CPlotAxis& xAxis = layout.Axis(PlotAxisId::X);
    const double dRadius = HIT_RADIUS * layout.dScale();
    // Squared distances avoid square roots. Starting at the radius squared admits only points
    // strictly inside the circle, and on equal distance the earlier subset and point are kept.
    double dBest = dRadius * dRadius;
    bool bFound = false;
    for (int s = 0; s < m_model.nGetSubsets(); ++s)
    {
        const CPlotAxis& yAxis =
            layout.Axis(m_model.bOnRightAxis(s) ? PlotAxisId::RY : PlotAxisId::Y);
        for (int p = 0; p < m_model.nGetPoints(); ++p)
        {
            double dX = 0.0;
            float fY = 0.0f;
            // Scanning of this subset stops at the first point bGetCell cannot read.
            if (!m_model.bGetCell(s, p, dX, fY))
                break;
            if (m_model.bIsNull(dX, fY) || !xAxis.bCanPlace(dX) || !yAxis.bCanPlace(fY))
                continue;
            const double dx = xAxis.dToPixel(dX) - pos.x();
            // The X distance alone rejects most points before the Y pixel is computed.
            if (std::abs(dx) > dRadius)
                continue;
            const double dy = yAxis.dToPixel(fY) - pos.y();
            const double dDistance = dx * dx + dy * dy;
            if (dDistance < dBest)
            {
                dBest = dDistance;
                // pos + dx is the point's own pixel. A press at x 100 near a point at 102.6, with
                // radius 4, gives nX 103 and a box from 99 to 107.
                const int nX = static_cast<int>(std::lround(pos.x() + dx));
                const int nY = static_cast<int>(std::lround(pos.y() + dy));
                const int nR = static_cast<int>(std::ceil(dRadius));
                hotSpot = {nX - nR, nY - nR, nX + nR, nY + nR, GRAPH_HOTSPOT_DATA_POINT, s, p};
                bFound = true;
            }
        }
    }
    return bFound;
}

// --- Events

void CPlotWidget::paintEvent(QPaintEvent* pEvent)
{
    m_pShownLayout = std::make_unique<CPlotLayout>(m_model, size(), *this);
    const CPlotLayout& layout = *m_pShownLayout;
    m_model.SetPlotArea(layout.Area());
    // Drawn into an image of the widget's own, where traces set their pixels
    // directly, and shown in one copy.
    QImage& frame = Frame();
    if (frame.isNull())
        return;
    // A part of the widget is drawn again over the frame's last picture.
    QRect damage = pEvent->rect();
    // A partial paint is valid only over a frame that already holds a whole picture. A damage
    // covering the widget is treated as a full paint.
    if (!m_bFrameDrawn || damage.contains(rect()))
        damage = QRect();
    {
        QPainter framePainter(&frame);
        m_painter.Paint(framePainter, m_model, layout, true, damage);
    }
    m_bFrameDrawn = true;
    QPainter painter(this);
    // The finished frame is shown in one copy. The zoom box is drawn on the widget only, so the
    // frame keeps a picture of the model for later partial paints.
    painter.drawImage(QPoint(0, 0), frame);
    if (m_bZooming)
    {
        QPen pen(CPlotPainter::ToColor(m_model.GetTextColor()), 1.0, Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The clip keeps the box inside the plot even when the drag leaves it.
        painter.setClipRect(layout.Plot());
        painter.drawRect(QRect(m_zoomStart, m_zoomEnd).normalized());
    }
}

QImage& CPlotWidget::Frame()
{
    const qreal dRatio = devicePixelRatioF();
    // The size is in device pixels: 400×300 at a ratio of 1.5 gives 600×450.
    const QSize pixels = (QSizeF(size()) * dRatio).toSize();
    if (m_frame.size() != pixels || m_frame.devicePixelRatio() != dRatio)
    {
        m_frame = QImage(pixels, QImage::Format_RGB32);
        m_frame.setDevicePixelRatio(dRatio);
        // A new image's contents are undefined, so the next paint must draw all of it.
        m_bFrameDrawn = false;
    }
    // The widget's resolution, so that texts come out as on the widget.
    m_frame.setDotsPerMeterX(static_cast<int>(std::lround(logicalDpiX() / 0.0254)));
    m_frame.setDotsPerMeterY(static_cast<int>(std::lround(logicalDpiY() / 0.0254)));
    return m_frame;
}

void CPlotWidget::resizeEvent(QResizeEvent* pEvent)
{
    Reinitialize();
    QWidget::resizeEvent(pEvent);
}

void CPlotWidget::mousePressEvent(QMouseEvent* pEvent)
{
    // Stored for every button, so LastMousePos follows right presses too.
    m_lastMousePos = pEvent->position().toPoint();
    if (pEvent->button() != Qt::LeftButton)
        return;
    const HOTSPOTDATA hotSpot = HitTest(m_lastMousePos);
    m_model.SetHotSpot(hotSpot);
    if (hotSpot.nHotSpotType == GRAPH_HOTSPOT_DATA_POINT && m_model.bCursorOn())
    {
        m_model.SetCursor(hotSpot.nData0, hotSpot.nData1);
        update();
        emit Notify(GRAPH_NOTIFY_CURSOR_MOVE);
    }
    emit Notify(GRAPH_NOTIFY_CLICK);
    // The area is brought up to the current size before the press is tested against it. Its edges
    // count as inside.
    Reinitialize();
    const PLOTAREA& area = m_model.GetPlotArea();
    m_bZoomArmed = hotSpot.nHotSpotType != GRAPH_HOTSPOT_ANNOTATION &&
                   m_lastMousePos.x() >= area.nLeft && m_lastMousePos.x() <= area.nRight &&
                   m_lastMousePos.y() >= area.nTop && m_lastMousePos.y() <= area.nBottom;
    m_bZooming = false;
    m_zoomStart = m_zoomEnd = m_lastMousePos;
}

void CPlotWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    m_lastMousePos = pEvent->position().toPoint();
    if (m_bZoomArmed && (pEvent->buttons() & Qt::LeftButton))
    {
        m_zoomEnd = m_lastMousePos;
        // Once set, zooming stays on for this drag. Only horizontal distance counts, since only
        // the X limits change.
        m_bZooming = m_bZooming || std::abs(m_zoomEnd.x() - m_zoomStart.x()) >= ZOOM_MIN_PIXELS;
        if (m_bZooming)
            update();
    }
    emit Notify(GRAPH_NOTIFY_MOUSE_MOVE);
}

void CPlotWidget::FinishZoomBox(const QPoint& pos)
{
    // The distance is checked again at release: a drag from 100 back to 102 cancels the zoom.
    const bool bZoom = m_bZooming && std::abs(pos.x() - m_zoomStart.x()) >= ZOOM_MIN_PIXELS;
    m_bZoomArmed = false;
    m_bZooming = false;
    // This repaint removes the box whether or not the zoom happens.
    update();
    if (!bZoom)
        return;
    // The box's X limits, cut to the plot.
    Reinitialize();
    const PLOTAREA& area = m_model.GetPlotArea();
    // The limits are cut to the plot: with an area from 50 to 450, a drag from 400 to 500 gives
    // 400 to 450.
    const double dLeft = std::clamp(std::min(pos.x(), m_zoomStart.x()), area.nLeft, area.nRight);
    const double dRight = std::clamp(std::max(pos.x(), m_zoomStart.x()), area.nLeft, area.nRight);
    const CPlotAxis xAxis = m_model.MakeAxis(PlotAxisId::X, area);
    const double dFrom = xAxis.dToData(dLeft);
    const double dTo = xAxis.dToData(dRight);
    // min and max order the limits whichever way the axis maps pixels to data.
    m_model.SetZoomX(std::min(dFrom, dTo), std::max(dFrom, dTo));
    emit Notify(GRAPH_NOTIFY_ZOOMING_IN);
}

void CPlotWidget::mouseReleaseEvent(QMouseEvent* pEvent)
{
    m_lastMousePos = pEvent->position().toPoint();
    if (pEvent->button() == Qt::LeftButton)
        FinishZoomBox(m_lastMousePos);
    emit Notify(GRAPH_NOTIFY_BUTTON_UP);
}

void CPlotWidget::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    m_lastMousePos = pEvent->position().toPoint();
    if (pEvent->button() != Qt::LeftButton)
        return;
    m_model.SetHotSpot(HitTest(m_lastMousePos));
    emit Notify(GRAPH_NOTIFY_DBLCLICK);
}

void CPlotWidget::keyPressEvent(QKeyEvent* pEvent)
{
    const int nStep = pEvent->key() == Qt::Key_Left ? -1 : pEvent->key() == Qt::Key_Right ? 1 : 0;
    if (nStep == 0)
    {
        QWidget::keyPressEvent(pEvent);
        return;
    }
    // When the cursor cannot move, there is no repaint and no notification.
    if (m_model.bMoveCursor(nStep))
    {
        update();
        emit Notify(GRAPH_NOTIFY_CURSOR_MOVE);
    }
}

void CPlotWidget::focusInEvent(QFocusEvent* pEvent)
{
    QWidget::focusInEvent(pEvent);
    emit Notify(GRAPH_NOTIFY_ACTIVATE);
}

void CPlotWidget::contextMenuEvent(QContextMenuEvent* pEvent)
{
    m_lastMousePos = pEvent->pos();
    emit Notify(GRAPH_NOTIFY_POPUP_MENU);
}
