#pragma once
// CSubsetPolyline: the screen path of one subset, as runs of connected pixel
// points. A point that is null, or that its axes cannot place, ends the run
// before it, so gaps in the data stay gaps on the screen.
//
// A subset with more points than twice the width of the plot is reduced to
// its pixel columns: each column holds the first, lowest, highest and last
// pixel of the consecutive points that fall into it, at a cost of four points
// a column. Set as pixels (CImagePolyline) the path covers exactly the pixels
// that the full path would; through the painter's stroker nearly so. Smaller subsets keep every point. Where the X values ascend (a
// trace's frequencies), a column's end is searched for outwards from where
// the column before would put it (neighbouring columns hold about as many
// points), and only the column's Y values are read; elsewhere point by
// point, with the same columns.
//
// A column's Y values are first taken in by one pass without branches (it
// vectorises) that finds their extremes as integers ordered as the floats
// are; only a column whose extremes show a value without a place is read
// point by point.
//
// Pixel coordinates are limited to +-PIXEL_LIMIT, far outside any plot, so
// that values far out of range draw as steep lines leaving the plot instead
// of overflowing the painter's fixed-point arithmetic.
//
// The buffers are kept between builds to spare allocations; one builder
// serves one thread at a time.

#include "graphkit/PlotAxis.h"

#include <cstddef>
#include <vector>

struct PLOTPOINT
{
    double dX = 0.0;
    double dY = 0.0;
};

class CSubsetPolyline
{
public:
    static constexpr double PIXEL_LIMIT = 1.0e5;

    // The path of n points (x[i], y[i]); points with x == dNullX or
    // y == fNullY are gaps. dPlotWidth is the plot's width in pixels.
    // bXAscends: the caller knows that the X values never descend, are not
    // null and are all placed by the X axis, so they are not checked again.
    void Build(const double* pX, const float* pY, std::size_t n, const CPlotAxis& xAxis,
               const CPlotAxis& yAxis, double dNullX, float fNullY, double dPlotWidth,
               bool bXAscends = false);

    // All points of all runs; run r ends before RunEnds()[r].
    const std::vector<PLOTPOINT>& Points() const { return m_points; }
    const std::vector<std::size_t>& RunEnds() const { return m_runEnds; }
    // True when the last build reduced the subset to pixel columns.
    bool bReduced() const { return m_bReduced; }

private:
    void EndRun();
    void BuildAll(const double* pX, const float* pY, std::size_t n, const CPlotAxis& xAxis,
                  const CPlotAxis& yAxis, double dNullX, float fNullY);
    void BuildColumns(const double* pX, const float* pY, std::size_t n, const CPlotAxis& xAxis,
                      const CPlotAxis& yAxis, double dNullX, float fNullY, bool bXAscends);
    // The end of the points from nFrom on whose X values the axis places
    // and do not descend; nFrom when the first has no place.
    static std::size_t AscendingEnd(const double* pX, std::size_t nFrom, std::size_t n,
                                    const CPlotAxis& xAxis, double dNullX);
    // The end of the points from nFrom on (before nStop, all placed, X not
    // descending) that lie in nColumn, the column of the first; searched
    // outwards from nFrom + nGuess.
    static std::size_t ColumnEnd(const double* pX, std::size_t nFrom, std::size_t nStop,
                                 long nColumn, const CPlotAxis& xAxis, std::size_t nGuess);
    // Adds the Y values of points nFrom to nEnd (all in column nColumn) to
    // the column, up to the first that has no place; where it stopped.
    std::size_t AddToColumn(long nColumn, const float* pY, std::size_t nFrom, std::size_t nEnd,
                            const CPlotAxis& yAxis, float fNullY);
    // Ends the open column: its first, lowest, highest and last points.
    void CloseColumn(const CPlotAxis& yAxis);

    // The column being collected: its pixel and its first, lowest, highest
    // and last Y, kept as data (the axis is monotonic) and converted once
    // when the column closes.
    struct Column
    {
        bool bOpen = false;
        long nColumn = 0;
        float fFirst = 0.0f;
        float fLow = 0.0f;
        float fHigh = 0.0f;
        float fLast = 0.0f;
    };
    Column m_column;

    std::vector<PLOTPOINT> m_points;
    std::vector<std::size_t> m_runEnds;
    bool m_bReduced = false;
};
