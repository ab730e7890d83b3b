#pragma once
// CPlotPainter: draws a plot model with QPainter by a layout: desk, shadow
// and plot background, grid, vertical lines, subsets, annotations, data
// cursor, frame, tick texts, axis labels and title rows, in that order.
//
// Subsets are drawn through CSubsetPolyline (gaps at null values; large
// subsets as the minimum and maximum of each pixel column), without
// antialiasing, with pens of one pixel at 96 dots per inch; line type 0 is
// solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot, any other solid;
// points carry no symbols (their point types are only kept by the model).
// Annotation symbols: 14 a triangle pointing down onto its point, 16 one
// pointing up from below it, 19 a diamond, 22 a circle, 23 a cross, any
// other kind a square, filled with the annotation's colour.
//
// Keeps its path buffers between paints. User-interface thread only.

#include "graphkit/PlotLayout.h"
#include "graphkit/PlotModel.h"
#include "graphkit/SubsetPolyline.h"

#include <QColor>
#include <QPointF>

#include <vector>

class QPainter;

class CPlotPainter
{
public:
    // The colour of a COLORREF (0x00BBGGRR).
    static QColor ToColor(COLORREF crColor);

    // bReadout: the data cursor carries its readout box (on screen; images
    // for print and copy show the mark alone).
    void Paint(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout,
               bool bReadout = false);

private:
    void PaintBackground(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout);
    void PaintGrid(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout);
    void PaintSubsets(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout);
    void PaintSubset(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout,
                     int nSubset);
    void PaintAnnotations(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout);
    void PaintCursor(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout,
                     bool bReadout);
    void PaintTicks(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout);
    void PaintTexts(QPainter& painter, const CPlotModel& model, const CPlotLayout& layout);

    CSubsetPolyline m_polyline;
    std::vector<QPointF> m_points;
};
