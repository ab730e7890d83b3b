#pragma once
// CPlotPainter: draws a plot model with QPainter by a layout: desk, shadow
// and plot background, grid, vertical lines, subsets, annotations, data
// cursor, frame, tick texts, axis labels and title rows, in that order.
//
// Subsets are drawn through CSubsetPolyline (gaps at null values; large
// subsets as the minimum and maximum of each pixel column), without
// antialiasing, with pens of one pixel at 96 dots per inch (a solid one onto
// an image sets its pixels through CImagePolyline); line type 0 is
// solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot, any other solid;
// points carry no symbols (their point types are only kept by the model).
// Annotation symbols: 14 a triangle pointing down onto its point, 16 one
// pointing up from below it, 19 a diamond, 22 a circle, 23 a cross, any
// other kind a square, filled with the annotation's colour.
//
// The static layer (desk, shadow, plot background, grid, vertical lines,
// frame, tick texts, labels and titles) is drawn once into an image and kept
// while everything it shows stays the same: size, resolution, plot area,
// axes and their grid lines, fonts, titles, labels, vertical lines and
// colours. A paint onto a raster device then copies that image and draws the
// subsets, annotations and data cursor over it, clipped to the plot (a frame
// of one pixel is left out of that clip, other frames drawn again), and the
// right axis's tick marks again, which reach into the plot; the picture is
// the same as a paint from scratch. Other devices are painted from scratch.
//
// A paint onto a raster device may be limited to a damaged rectangle of a
// picture that shows the model everywhere else (the widget's own frame after
// an annotation moved): only that rectangle is drawn again, and annotations
// that do not reach into it are skipped.
//
// Keeps its path buffers between paints. User-interface thread only.

#include "graphkit/PlotLayout.h"
#include "graphkit/PlotModel.h"
#include "graphkit/SubsetPolyline.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointF>

#include <vector>

class QPainter;

class CPlotPainter
{
public:
    // The colour of a COLORREF (0x00BBGGRR).
    static QColor ToColor(COLORREF crColor);

    // bReadout: the data cursor carries its readout box (on screen; images
    // for print and copy show the mark alone). damage: the rectangle drawn
    // again; a null one, or a device without the static layer, draws it all.
    void Paint(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout,
               bool bReadout = false, const QRect& damage = QRect());

private:
    // True when the painter's device allows the static layer to be copied.
    static bool bCanUseLayer(const QPainter& painter);
    // Draws the static layer into m_layer unless it shows this plot already.
    void UpdateLayer(const QPainter& painter, const CPlotModel& model, const CPlotLayout& layout);
    void PaintStatic(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout);
    void PaintFrame(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout);
    void PaintRightTickMarks(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout);
    void PaintBackground(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout);
    void PaintGrid(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout);
    // The plot's content, clipped to clip.
    void PaintSubsets(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout,
                      const QRect& clip);
    void PaintSubset(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout,
                     const QRect& clip, int nSubset);
    void PaintAnnotations(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout,
                          const QRect& clip);
    void PaintCursor(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout,
                     const QRect& clip, bool bReadout);
    void PaintTicks(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout);
    void PaintTexts(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout);

    // Clips to the whole picture, or to the damage of the paint running.
    void ClipToPicture(QPainter& painter, const CPlotLayout& layout) const;

    QImage m_layer;
    QRect m_damage;
    // What the static layer shows (see LayerKey in PlotPainter.cpp).
    QByteArray m_layerKey;
    CSubsetPolyline m_polyline;
    std::vector<QPointF> m_points;
};
