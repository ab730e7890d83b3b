#pragma once
// CPlotWidget: the plot window. It owns its CPlotModel, draws it with
// CPlotPainter, and reports what the user does with it through Notify with
// the kit's notification codes (GraphProperties.h):
//   - focus in: 3956 (activate);
//   - left press: the hot spot of the press point is kept (model hot spot);
//     on a data point with the data cursor on, the cursor moves there (3953);
//     then 3954 (click);
//   - left double click: the hot spot is kept, then 3955;
//   - a drag of at least ZOOM_MIN_PIXELS across the plot that did not start
//     on an annotation draws a zoom box; at its release the X limits of the
//     box (cut to the plot) become the zoom X limits and 3966 is reported.
//     Nothing else changes: the owner decides what to show;
//   - any mouse move: 3969; any button release: 3971 (after 3966);
//   - context menu request: 3968;
//   - Left and Right keys: the data cursor moves one point within its
//     subset, then 3953 (nothing when it cannot move).
// LastMousePos gives the mouse position of the latest of these events in
// client pixels.
//
// Hot spots, nearest first: an annotation's symbol or text (kind 6, its id),
// then a data point within HIT_RADIUS pixels (kind 5, subset and point);
// otherwise kind 0.
//
// The model's plot area follows the widget's layout at every resize, paint
// and Reinitialize, so the model's conversions match what is on screen.
// RenderImage draws the same picture into an image of any size without
// touching the widget; CopyToClipboard is the one place that writes the
// clipboard.
//
// The widget keeps the picture it last showed; a paint of a part of it (the
// places of annotations that came, went or moved: UpdateAnnotations) draws
// that part again over the rest, which already shows the model.
//
// User-interface thread only.

#include "graphkit/PlotModel.h"
#include "graphkit/PlotPainter.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <vector>

class CPlotLayout;

class CPlotWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ZOOM_MIN_PIXELS = 4;
    static constexpr double HIT_RADIUS = 4.0;
    // Resolution of the images made for a size in hundredths of a millimetre.
    static constexpr int PRINT_DPI = 150;

    explicit CPlotWidget(QWidget* pParent = nullptr);
    ~CPlotWidget() override;

    CPlotModel& Model() { return m_model; }
    const CPlotModel& Model() const { return m_model; }

    // Lays the plot out again for the current size (the model's plot area).
    void Reinitialize();
    // Draws the plot anew at the next paint.
    void ResetImage();
    // Draws again, at the next paint, the places the annotations with these
    // ids have in the model now, laid out as the picture shown: called before
    // an annotation is removed or moved and after it is written. Many of
    // them, or a widget not drawn yet at its size, draw the whole plot.
    void UpdateAnnotations(const std::vector<int>& ids);
    static constexpr std::size_t MAX_ANNOTATION_UPDATES = 64;

    // Pixel and data conversions by the current layout; bDataToPixel is
    // false when a value has no place on its axis.
    void PixelToData(double dPixelX, double dPixelY, bool bRightAxis, double& dX, double& dY);
    bool bDataToPixel(double dX, double dY, bool bRightAxis, double& dPixelX, double& dPixelY);

    // The plot drawn into a new image of that size in pixels (96 dpi).
    QImage RenderImage(const QSize& size) const;
    // The plot drawn for a size in hundredths of a millimetre, at PRINT_DPI.
    QImage RenderPrintImage(int nWidth, int nHeight) const;
    // RenderPrintImage placed on the system clipboard.
    void CopyToClipboard(int nWidth, int nHeight) const;

    // The data cursor's readout as the widget shows it beside the cursor
    // (CPlotLayout::CursorReadout); empty while the cursor shows nothing.
    QString CursorReadout() const;

    // The size, in hundredths of a millimetre, at which the owner prints the
    // plot (RenderPrintImage); empty, as at construction, when it does not.
    void SetPrintSize(const QSize& size) { m_printSize = size; }

    // Of the candidate annotations, the first whose text and symbol, placed
    // as they would be drawn now, overlap those of none of the annotations
    // with the given ids (what is not drawn, for want of room or of a place
    // on the axes, overlaps nothing); -1 when every candidate overlaps one.
    // A candidate must be clear both in the widget and in a print of the
    // print size, where text takes a larger share of the plot.
    int nFirstClearPlace(const std::vector<PLOTANNOTATION>& candidates,
                         const std::vector<int>& obstacleIds) const;

    // The hot spot at a point of the widget.
    HOTSPOTDATA HitTest(const QPoint& pos) const;
    const QPoint& LastMousePos() const { return m_lastMousePos; }

Q_SIGNALS:
    void Notify(int nCode);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    QImage Render(const QSize& size, int nDpi) const;
    bool bHitDataPoint(const CPlotLayout& layout, const QPointF& pos, HOTSPOTDATA& hotSpot) const;
    void FinishZoomBox(const QPoint& pos);

    // The image of the widget's pixels that a paint draws into.
    QImage& Frame();

    CPlotModel m_model;
    mutable CPlotPainter m_painter;
    QImage m_frame;
    // Whether m_frame holds a whole picture (not since it was made anew).
    bool m_bFrameDrawn = false;
    // The layout of the picture shown; null before the first paint.
    std::unique_ptr<CPlotLayout> m_pShownLayout;
    QSize m_printSize;
    QPoint m_lastMousePos;
    // The zoom box: armed at a press in the plot, drawn once dragged far enough.
    bool m_bZoomArmed = false;
    bool m_bZooming = false;
    QPoint m_zoomStart;
    QPoint m_zoomEnd;
};
