#pragma once
// CPlotModel: everything a plot shows, without painting: the subsets and
// their data, the axes, titles, annotations, vertical lines, data cursor,
// zoom window, hot spot, colours and font size. CPlotWidget draws it; an
// owner sets and reads it through the typed members below or through the
// kit's property numbers (GraphProperties.h), which reach the same state.
//
// Data: S subsets of P points. X values are doubles and Y values floats,
// each kept as one flat array, subset after subset (cell s, p is index
// s * P + p), exactly as the owner handed them over (float X is widened,
// double Y narrowed); a cell past the end of either array is not drawn. A
// cell whose X equals the null X value or whose Y equals the null Y value
// (compared in float) is no data: it breaks the line and is never drawn or
// hit. The last N subsets (GRAPH_PROP_SHOWN_SUBSETS) are drawn against the
// right Y axis while it is on. Colour, line type and point type of each
// subset are kept by subset index; a subset without them is drawn black
// with a solid line.
//
// Annotations are kept by the owner's id (any int) in an ordered map, so
// ids may grow without bound and are never reused by the model; vertical
// lines likewise by their index. An annotation with no text and no symbol
// draws nothing and is never hit.
//
// The data cursor's readout names the unit of each axis (set by the owner;
// an empty unit is left out of the readout).
//
// Axes: a scale control of 3 takes the manual range; any other value takes
// the range of the data drawn against that axis (the manual range while
// there is none). The plot area (pixels, set by the widget at each layout)
// places the axes for the conversions between pixels and data.
//
// Numbers set by property: SetInt and SetDouble (the kit's single values),
// SetArray (a whole array; a count of 0 sets one value), SetElement (one
// entry of an indexed property), GetCell (one data cell). Numbers the model
// does not use are kept and read back unchanged. Title lines and the
// per-subset properties take indices below MAX_TITLE_LINES and below the
// subset count; other indices are ignored.
//
// Not locked: used by the user-interface thread that owns the widget.

#include "graphkit/GraphProperties.h"
#include "graphkit/PlotAxis.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One annotation: position, colour, symbol kind (+1000: right axis) and text.
struct PLOTANNOTATION
{
    double dX = 0.0;
    double dY = 0.0;
    COLORREF crColor = 0;
    int nType = 0;
    std::string sText;

    int nSymbol() const { return nType % GRAPH_ANNOTATION_RIGHT_AXIS; }
    bool bRightAxis() const { return nType >= GRAPH_ANNOTATION_RIGHT_AXIS; }
    bool bDrawsNothing() const { return sText.empty() && nSymbol() <= 0; }
};

// One vertical line across the plot at X.
struct PLOTVERTICALLINE
{
    double dX = 0.0;
    int nKind = 0;
    int nAnnotationKind = 0;
};

// The plot area in pixels; right and bottom are the last pixels inside.
struct PLOTAREA
{
    int nLeft = 0;
    int nTop = 0;
    int nRight = 0;
    int nBottom = 0;

    bool operator==(const PLOTAREA&) const = default;
};

// One axis's settings.
struct PLOTAXISSETTINGS
{
    double dManualMin = 0.0;
    double dManualMax = 1.0;
    int nScale = 1; // 1 linear, 2 logarithmic
    int nScaleControl = 0;
    int nGridControl = 0; // 1 manual spacing
    double dGridLine = 0.0;
    double dGridTick = 0.0;
};

enum class PlotAxisId
{
    X,
    Y,
    RY
};

class CPlotModel
{
public:
    static constexpr int MAX_TITLE_LINES = 32;

    CPlotModel();

    // --- Subsets and data
    void SetSubsets(int nSubsets);
    int nGetSubsets() const { return m_nSubsets; }
    void SetPoints(int nPoints);
    int nGetPoints() const { return m_nPoints; }
    void SetXData(const double* pData, std::size_t nCount);
    void SetYData(const float* pData, std::size_t nCount);
    const std::vector<double>& GetXData() const { return m_x; }
    const std::vector<float>& GetYData() const { return m_y; }
    // One cell; false (and the value unchanged) for a cell that was not given.
    bool bGetCell(int nSubset, int nPoint, double& dX, float& fY) const;
    // True for a cell that holds data (given, and neither value null).
    bool bHasData(int nSubset, int nPoint) const;
    void SetNullX(double dNull);
    void SetNullY(double dNull);
    double dGetNullX() const { return m_dNullX; }
    double dGetNullY() const { return m_dNullY; }
    bool bIsNull(double dX, float fY) const { return dX == m_dNullX || fY == m_fNullY; }
    // True when the X values of a subset's given cells never descend and are
    // all finite and not null, so that a drawing may skip checking them point
    // by point. Kept until the X data, the null X value or the split into
    // subsets changes.
    bool bXAscends(int nSubset) const;

    void SetSubsetColor(int nSubset, COLORREF crColor);
    COLORREF GetSubsetColor(int nSubset) const;
    void SetSubsetLineType(int nSubset, int nType);
    int nGetSubsetLineType(int nSubset) const;
    void SetSubsetPointType(int nSubset, int nType);
    int nGetSubsetPointType(int nSubset) const;
    void SetRightAxisSubsets(int nCount) { m_nRightSubsets = nCount; }
    int nGetRightAxisSubsets() const { return m_nRightSubsets; }
    bool bOnRightAxis(int nSubset) const;

    // --- Axes
    PLOTAXISSETTINGS& Axis(PlotAxisId id);
    const PLOTAXISSETTINGS& Axis(PlotAxisId id) const;
    void SetRightAxisOn(bool bOn) { m_bRightAxisOn = bOn; }
    bool bRightAxisOn() const { return m_bRightAxisOn; }
    // The range drawn (see the class comment), minimum then maximum.
    void GetRange(PlotAxisId id, double& dMin, double& dMax) const;
    // The axis placed over an area: X from left to right, Y and RY from
    // bottom to top.
    CPlotAxis MakeAxis(PlotAxisId id, const PLOTAREA& area) const;

    // --- Plot area and conversions (pixels of the area last laid out)
    void SetPlotArea(const PLOTAREA& area) { m_area = area; }
    const PLOTAREA& GetPlotArea() const { return m_area; }
    void PixelToData(double dPixelX, double dPixelY, bool bRightAxis, double& dX, double& dY) const;
    // False (outputs unchanged) when a value has no place on its axis.
    bool bDataToPixel(double dX, double dY, bool bRightAxis, double& dPixelX,
                      double& dPixelY) const;

    // --- Titles and labels
    void SetMainTitle(std::string_view sText) { m_sMainTitle = sText; }
    const std::string& GetMainTitle() const { return m_sMainTitle; }
    void SetSubTitle(std::string_view sText) { m_sSubTitle = sText; }
    const std::string& GetSubTitle() const { return m_sSubTitle; }
    void SetAxisLabel(PlotAxisId id, std::string_view sText);
    const std::string& GetAxisLabel(PlotAxisId id) const;
    // Title lines above (bBottom false) or below the plot.
    void SetTitleLine(bool bBottom, int nIndex, std::string_view sLine);
    void ClearTitleLines(bool bBottom);
    const std::vector<std::string>& GetTitleLines(bool bBottom) const;

    // --- Annotations, vertical lines
    // Writes the annotation with that id, made when there is none.
    void SetAnnotation(int nId, const PLOTANNOTATION& annotation);
    const PLOTANNOTATION* pFindAnnotation(int nId) const;
    // Takes the annotation away (nothing when there is none with that id).
    void RemoveAnnotation(int nId);
    const std::map<int, PLOTANNOTATION>& GetAnnotations() const { return m_annotations; }
    // The ids, ascending (the order annotations are drawn in), of the
    // annotations whose X lies from dLow to dHigh, and of those that carry a
    // text (which may reach anywhere) or whose X is no number: found through
    // an index by X, without passing over the others.
    std::vector<int> AnnotationsAround(double dLow, double dHigh) const;
    void SetAnnotationTextSize(int nPercent) { m_nAnnotationTextSize = nPercent; }
    int nGetAnnotationTextSize() const { return m_nAnnotationTextSize; }
    PLOTVERTICALLINE& VerticalLine(int nIndex) { return m_lines[nIndex]; }
    const std::map<int, PLOTVERTICALLINE>& GetVerticalLines() const { return m_lines; }

    // --- Data cursor, zoom window, hot spot
    void SetCursorMode(int nMode) { m_nCursorMode = nMode; }
    int nGetCursorMode() const { return m_nCursorMode; }
    bool bCursorOn() const { return m_nCursorMode != 0; }
    void SetCursor(int nSubset, int nPoint);
    int nGetCursorSubset() const { return m_nCursorSubset; }
    int nGetCursorPoint() const { return m_nCursorPoint; }
    // Moves the cursor by nStep points within its subset; false when it
    // cannot move (cursor off, subset outside the subsets, at an end).
    bool bMoveCursor(int nStep);
    // The cell under the data cursor: false while the cursor is off or not
    // on a cell that holds data; bRightAxis tells its subset's Y axis.
    bool bCursorCell(double& dX, float& fY, bool& bRightAxis) const;
    // The unit the readout gives for values of an axis.
    void SetReadoutUnit(PlotAxisId id, std::string_view sUnit);
    const std::string& GetReadoutUnit(PlotAxisId id) const;
    void SetZoomMode(int nMode) { m_nZoomMode = nMode; }
    int nGetZoomMode() const { return m_nZoomMode; }
    void SetZoomX(double dMin, double dMax);
    double dGetZoomMinX() const { return m_dZoomMinX; }
    double dGetZoomMaxX() const { return m_dZoomMaxX; }
    void SetZoomY(double dMin, double dMax);
    double dGetZoomMinY() const { return m_dZoomMinY; }
    double dGetZoomMaxY() const { return m_dZoomMaxY; }
    void SetHotSpot(const HOTSPOTDATA& hotSpot) { m_hotSpot = hotSpot; }
    const HOTSPOTDATA& GetHotSpot() const { return m_hotSpot; }

    // --- Colours and text size
    void SetDeskColor(COLORREF cr) { m_crDesk = cr; }
    COLORREF GetDeskColor() const { return m_crDesk; }
    void SetShadowColor(COLORREF cr) { m_crShadow = cr; }
    COLORREF GetShadowColor() const { return m_crShadow; }
    void SetGraphBackColor(COLORREF cr) { m_crGraphBack = cr; }
    COLORREF GetGraphBackColor() const { return m_crGraphBack; }
    void SetTextColor(COLORREF cr) { m_crText = cr; }
    COLORREF GetTextColor() const { return m_crText; }
    void SetGridColor(COLORREF cr) { m_crGrid = cr; }
    COLORREF GetGridColor() const { return m_crGrid; }
    void SetFontSize(int nSize) { m_nFontSize = nSize; }
    int nGetFontSize() const { return m_nFontSize; }

    // --- By property number (PlotModelProperties.cpp)
    void SetInt(int nProperty, int nValue);
    int nGetInt(int nProperty) const;
    void SetDouble(int nProperty, double dValue);
    double dGetDouble(int nProperty) const;
    void SetString(int nProperty, std::string_view sText);
    std::string sGetString(int nProperty) const;
    void SetArray(int nProperty, const double* pData, int nCount);
    void SetArray(int nProperty, const float* pData, int nCount);
    void SetArray(int nProperty, const int* pData, int nCount);
    void SetArray(int nProperty, const COLORREF* pData, int nCount);
    void SetElement(int nProperty, int nIndex, double dValue);
    void SetElement(int nProperty, int nIndex, int nValue);
    void SetElement(int nProperty, int nIndex, COLORREF crValue);
    void SetElement(int nProperty, int nIndex, std::string_view sText);
    double dGetElement(int nProperty, int nIndex) const;
    std::string sGetElement(int nProperty, int nIndex) const;
    // One data cell of the X (2135, 3013) or Y (2140, 3014) data; false and
    // the buffer unchanged for another property or a cell not given.
    bool bGetCell(int nProperty, int nSubset, int nPoint, double& dValue) const;
    bool bGetCell(int nProperty, int nSubset, int nPoint, float& fValue) const;

private:
    template <class T> void SetArrayOf(int nProperty, const T* pData, int nCount);
    void SetNumber(int nProperty, double dValue);
    double dGetNumber(int nProperty) const;
    void SetNumberElement(int nProperty, int nIndex, double dValue);
    // A number the model keeps without using it (0 when never set).
    double dGetOther(int nProperty, int nIndex) const;
    bool bSubsetIndex(int nSubset) const { return nSubset >= 0 && nSubset < m_nSubsets; }
    bool bCellIndex(int nSubset, int nPoint, std::size_t& nIndex) const;
    bool bComputeXAscends(int nSubset) const;
    void ForgetXOrder() { m_xAscends.clear(); }
    void DataRange(PlotAxisId id, double& dMin, double& dMax) const;

    int m_nSubsets = 0;
    int m_nPoints = 0;
    std::vector<double> m_x;
    std::vector<float> m_y;
    // bXAscends by subset: -1 not yet known, 0 no, 1 yes.
    mutable std::vector<signed char> m_xAscends;
    // No value is null until the owner says so.
    double m_dNullX = std::numeric_limits<double>::lowest();
    double m_dNullY = std::numeric_limits<double>::lowest();
    float m_fNullY = std::numeric_limits<float>::lowest();
    bool m_bXDoubleOn = true;
    bool m_bYDoubleOn = false;
    std::vector<COLORREF> m_subsetColors;
    std::vector<int> m_lineTypes;
    std::vector<int> m_pointTypes;
    int m_nRightSubsets = 0;

    PLOTAXISSETTINGS m_axes[3];
    bool m_bRightAxisOn = false;
    PLOTAREA m_area;

    std::string m_sMainTitle;
    std::string m_sSubTitle;
    std::string m_labels[3];
    std::vector<std::string> m_titleLines[2];

    // Changes the annotation with that id (made when there is none) and
    // keeps the index by X with it.
    void ChangeAnnotation(int nId, const std::function<void(PLOTANNOTATION&)>& change);

    std::map<int, PLOTANNOTATION> m_annotations;
    // The annotations by X, and the ids of those that carry a text or whose
    // X is no number, which are not in the index.
    std::set<std::pair<double, int>> m_annotationsByX;
    std::set<int> m_annotationsAnywhere;
    int m_nAnnotationTextSize = 100;
    std::map<int, PLOTVERTICALLINE> m_lines;

    int m_nCursorMode = 0;
    int m_nCursorSubset = 0;
    int m_nCursorPoint = 0;
    std::string m_readoutUnits[3];
    int m_nZoomMode = 0;
    double m_dZoomMinX = 0.0;
    double m_dZoomMaxX = 0.0;
    double m_dZoomMinY = 0.0;
    double m_dZoomMaxY = 0.0;
    HOTSPOTDATA m_hotSpot;

    COLORREF m_crDesk = 0xF0F0F0;
    COLORREF m_crShadow = 0x808080;
    COLORREF m_crGraphBack = 0xFFFFFF;
    COLORREF m_crText = 0x000000;
    COLORREF m_crGrid = 0xC0C0C0;
    int m_nFontSize = 1;

    // Numbers the model keeps without using them: property -> index -> value.
    std::map<int, std::map<int, double>> m_otherNumbers;
    std::map<int, std::string> m_otherStrings;
};
