#pragma once
// CPlotLayout: where each part of a plot goes on a paint device of a given
// size: the fonts, the title rows above and below the plot, the plot area,
// the three axes with their grid lines and tick texts, the axis labels, and
// the place of each annotation. CPlotPainter draws by it and CPlotWidget hits
// by it, so what is hit is exactly what was drawn.
//
// Sizes are given at 96 dots per inch and scaled to the device's resolution
// (dScale), so that an image rendered for print has the proportions of the
// screen. Text sizes are in points: the font size property chooses large,
// medium or small (medium for values other than 0, 1 and 2); annotation text
// takes its percentage of that. Tick texts are formatted with QLocale.
//
// A value object made for one paint or one hit test; it keeps no pointer to
// the model or the device. User-interface thread only (fonts).

#include "graphkit/PlotAxis.h"
#include "graphkit/PlotModel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <vector>

class QPaintDevice;

// Where an annotation is drawn: its data point, its symbol and its text
// (empty rectangles for what it does not have).
struct ANNOTATIONGEOMETRY
{
    QPointF anchor;
    QRectF symbol;
    QRectF text;

    QRectF Bounds() const { return symbol.united(text); }
};

class CPlotLayout
{
public:
    // One title row: a line's left, centre and right parts.
    struct TitleRow
    {
        QRectF rect;
        QString sLeft;
        QString sCentre;
        QString sRight;
        bool bBold = false;
    };

    CPlotLayout(const CPlotModel& model, const QSize& size, const QPaintDevice& device);

    double dScale() const { return m_dScale; }
    const QSize& Size() const { return m_size; }
    const QFont& Font() const { return m_font; }
    const QFont& TitleFont() const { return m_titleFont; }
    const QFont& AnnotationFont() const { return m_annotationFont; }
    // The plot area: pixel columns Plot().left() to Plot().right() and rows
    // Plot().top() to Plot().bottom().
    const QRect& Plot() const { return m_plot; }
    PLOTAREA Area() const;

    const CPlotAxis& Axis(PlotAxisId id) const { return m_axes[static_cast<int>(id)]; }
    const std::vector<CPlotAxis::GridLine>& Grid(PlotAxisId id) const
    {
        return m_grids[static_cast<int>(id)];
    }
    bool bRightAxis() const { return m_bRightAxis; }
    // The text of a grid line's value.
    static QString TickText(const CPlotAxis::GridLine& line);
    // Distance between the plot's edge and its tick texts.
    double dTickGap() const { return 4.0 * m_dScale; }

    const std::vector<TitleRow>& TitleRows() const { return m_rows; }
    // The axis labels' rectangles (Y and RY read upwards, resp. downwards).
    const QRectF& LabelRect(PlotAxisId id) const { return m_labelRects[static_cast<int>(id)]; }

    // The geometry of an annotation; false when it draws nothing or its
    // point lies outside the plot area.
    bool bPlaceAnnotation(const PLOTANNOTATION& annotation, ANNOTATIONGEOMETRY& geometry) const;
    // The pixels an annotation placed so can touch: its symbol and text with
    // room for the pen and the antialiased edge.
    QRect AnnotationArea(const ANNOTATIONGEOMETRY& geometry) const;
    // How far, in pixels, an annotation without text draws from its point
    // at most, sideways.
    double dSymbolReach() const;

    // The data cursor's readout: its cell's X and Y, each with its axis's
    // readout unit, "X unit, Y unit"; X to a ten-thousandth and Y to a
    // thousandth of the range on view (at least whole numbers). Empty while
    // the cursor is off or not on data. Numbers as the user's locale writes
    // them.
    static QString CursorReadout(const CPlotModel& model);
    // Where the cursor's mark and its readout box go: the box beside the mark,
    // above and right of it unless that leaves the plot; false when the
    // cursor shows nothing.
    bool bPlaceCursor(const CPlotModel& model, QPointF& point, QRectF& readout) const;
    // Half the size of the cursor's mark.
    double dCursorHalf() const { return 4.0 * m_dScale; }

    // The left, centre and right parts of a title line "left|centre|right";
    // a line with fewer parts leaves the others empty, further "|" stay in
    // the right part.
    static void SplitTitleLine(const std::string& sLine, QString& sLeft, QString& sCentre,
                               QString& sRight);

private:
    // Lays out the title rows from dTop down (dTop ends below them) and from
    // dBottom up; returns the top of the rows below the plot.
    double dLayoutTitles(const CPlotModel& model, double& dTop, double dBottom);
    double dTickWidth(PlotAxisId id) const;
    void MakeAxis(const CPlotModel& model, PlotAxisId id, double dPixelsPerLine);

    QSize m_size;
    double m_dScale = 1.0;
    QFont m_font;
    QFont m_titleFont;
    QFont m_annotationFont;
    QFontMetricsF m_metrics;
    QFontMetricsF m_titleMetrics;
    QFontMetricsF m_annotationMetrics;
    QRect m_plot;
    CPlotAxis m_axes[3];
    std::vector<CPlotAxis::GridLine> m_grids[3];
    bool m_bRightAxis = false;
    std::vector<TitleRow> m_rows;
    QRectF m_labelRects[3];
};
