// CPlotModel by the kit's property numbers: each number reaches the typed
// state of PlotModel.cpp. Single numbers (ints, doubles, colours) travel as
// doubles, which hold every int and every COLORREF exactly.

#include "graphkit/PlotModel.h"

#include <cmath>
#include <limits>

namespace
{
int nToInt(double dValue)
{
    // Only NaN compares unequal to itself. It would fail both range tests below and reach the
    // cast, so it is caught here first.
    if (!(dValue == dValue))
        return 0;
    if (dValue >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (dValue <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(dValue);
}

// Negative values, values above the 32-bit maximum and NaN (which fails both comparisons) all give
// 0. Values in range truncate, so 255.7 gives 255.
COLORREF crToColor(double dValue)
{
    return dValue >= 0.0 && dValue <= 4294967295.0 ? static_cast<COLORREF>(dValue) : 0;
}

// The axis and the member of its settings that a number names.
struct AxisProperty
{
    PlotAxisId id;
    // Each table entry sets exactly one of pDouble and pInt. SetNumber and dGetNumber test pDouble
    // first and use pInt otherwise.
    double PLOTAXISSETTINGS::*pDouble;
    int PLOTAXISSETTINGS::*pInt;
};

// Searches the 20 fixed entries in order. On a match it copies the axis and member pointer into
// out and returns true; otherwise out is left untouched and the result is false. RY has no scale
// entry, so its scale number falls through to the caller's switch.
bool bFindAxisProperty(int nProperty, AxisProperty& out)
{
    using S = PLOTAXISSETTINGS;
    struct Entry
    {
        int nProperty;
        AxisProperty property;
    };
    // Function-local static, so the table is built once and shared by every lookup.
    static const Entry entries[] = {
        {GRAPH_PROP_MANUAL_MIN_X, {PlotAxisId::X, &S::dManualMin, nullptr}},
        {GRAPH_PROP_MANUAL_MAX_X, {PlotAxisId::X, &S::dManualMax, nullptr}},
        {GRAPH_PROP_MANUAL_MIN_Y, {PlotAxisId::Y, &S::dManualMin, nullptr}},
        {GRAPH_PROP_MANUAL_MAX_Y, {PlotAxisId::Y, &S::dManualMax, nullptr}},
        {GRAPH_PROP_MANUAL_MIN_RY, {PlotAxisId::RY, &S::dManualMin, nullptr}},
        {GRAPH_PROP_MANUAL_MAX_RY, {PlotAxisId::RY, &S::dManualMax, nullptr}},
        {GRAPH_PROP_X_GRID_LINE, {PlotAxisId::X, &S::dGridLine, nullptr}},
        {GRAPH_PROP_X_GRID_TICK, {PlotAxisId::X, &S::dGridTick, nullptr}},
        {GRAPH_PROP_Y_GRID_LINE, {PlotAxisId::Y, &S::dGridLine, nullptr}},
        {GRAPH_PROP_Y_GRID_TICK, {PlotAxisId::Y, &S::dGridTick, nullptr}},
        {GRAPH_PROP_RY_GRID_LINE, {PlotAxisId::RY, &S::dGridLine, nullptr}},
        {GRAPH_PROP_RY_GRID_TICK, {PlotAxisId::RY, &S::dGridTick, nullptr}},
        {GRAPH_PROP_X_SCALE, {PlotAxisId::X, nullptr, &S::nScale}},
        {GRAPH_PROP_Y_SCALE, {PlotAxisId::Y, nullptr, &S::nScale}},
        {GRAPH_PROP_X_SCALE_CONTROL, {PlotAxisId::X, nullptr, &S::nScaleControl}},
        {GRAPH_PROP_Y_SCALE_CONTROL, {PlotAxisId::Y, nullptr, &S::nScaleControl}},
        {GRAPH_PROP_RY_SCALE_CONTROL, {PlotAxisId::RY, nullptr, &S::nScaleControl}},
        {GRAPH_PROP_X_GRID_CONTROL, {PlotAxisId::X, nullptr, &S::nGridControl}},
        {GRAPH_PROP_Y_GRID_CONTROL, {PlotAxisId::Y, nullptr, &S::nGridControl}},
        {GRAPH_PROP_RY_GRID_CONTROL, {PlotAxisId::RY, nullptr, &S::nGridControl}},
    };
    for (const Entry& entry : entries)
        if (entry.nProperty == nProperty)
        {
            out = entry.property;
            return true;
        }
    return false;
}

// Tells whether the number names one of the two title-line lists. bBottom is written on every call
// and is true only for the bottom list.
bool bTitleLines(int nProperty, bool& bBottom)
{
    bBottom = nProperty == GRAPH_PROP_MULTI_BOTTOM_TITLES;
    return bBottom || nProperty == GRAPH_PROP_MULTI_SUB_TITLES;
}
} // namespace

// --- Single numbers

void CPlotModel::SetNumber(int nProperty, double dValue)
{
    AxisProperty axis{};
    // Axis settings take precedence over the switch below. A double member takes the value as it
    // is; an int member goes through nToInt, so 3.7 sent for a scale control stores 3.
    if (bFindAxisProperty(nProperty, axis))
    {
        if (axis.pDouble)
            Axis(axis.id).*axis.pDouble = dValue;
        else
            Axis(axis.id).*axis.pInt = nToInt(dValue);
        return;
    }
    switch (nProperty)
    {
    case GRAPH_PROP_SUBSETS:
        SetSubsets(nToInt(dValue));
        break;
    case GRAPH_PROP_POINTS:
        SetPoints(nToInt(dValue));
        break;
    case GRAPH_PROP_XDATA_DOUBLE_ON:
        // Any nonzero value turns the flag on, NaN included, because NaN != 0.0 is true.
        m_bXDoubleOn = dValue != 0.0;
        break;
    case GRAPH_PROP_YDATA_DOUBLE_ON:
        m_bYDoubleOn = dValue != 0.0;
        break;
    case GRAPH_PROP_SHOWN_SUBSETS:
        SetRightAxisSubsets(nToInt(dValue));
        break;
    case GRAPH_PROP_NULL_DATA_X:
        SetNullX(dValue);
        break;
    case GRAPH_PROP_NULL_DATA_Y:
        SetNullY(dValue);
        break;
    case GRAPH_PROP_DESK_COLOR:
        SetDeskColor(crToColor(dValue));
        break;
    case GRAPH_PROP_SHADOW_COLOR:
        SetShadowColor(crToColor(dValue));
        break;
    case GRAPH_PROP_GRAPH_BACK_COLOR:
        SetGraphBackColor(crToColor(dValue));
        break;
    case GRAPH_PROP_TEXT_COLOR:
        SetTextColor(crToColor(dValue));
        break;
    case GRAPH_PROP_GRID_COLOR:
        SetGridColor(crToColor(dValue));
        break;
    case GRAPH_PROP_FONT_SIZE:
        SetFontSize(nToInt(dValue));
        break;
    case GRAPH_PROP_CURSOR_MODE:
        SetCursorMode(nToInt(dValue));
        break;
    case GRAPH_PROP_CURSOR_SUBSET:
        m_nCursorSubset = nToInt(dValue);
        break;
    case GRAPH_PROP_CURSOR_POINT:
        m_nCursorPoint = nToInt(dValue);
        break;
    case GRAPH_PROP_RY_AXIS_ON:
        SetRightAxisOn(dValue != 0.0);
        break;
    case GRAPH_PROP_ZOOM_MODE:
        SetZoomMode(nToInt(dValue));
        break;
    case GRAPH_PROP_ZOOM_MIN_X:
        m_dZoomMinX = dValue;
        break;
    case GRAPH_PROP_ZOOM_MAX_X:
        m_dZoomMaxX = dValue;
        break;
    case GRAPH_PROP_ZOOM_MIN_Y:
        m_dZoomMinY = dValue;
        break;
    case GRAPH_PROP_ZOOM_MAX_Y:
        m_dZoomMaxY = dValue;
        break;
    case GRAPH_PROP_ANNOTATION_TEXT_SIZE:
        SetAnnotationTextSize(nToInt(dValue));
        break;
    default:
        // Unknown numbers are kept as element 0 in a per-property map that operator[] creates on
        // first write. dGetNumber reads them back through dGetOther, and SetNumberElement stores
        // other indexes in the same map.
        m_otherNumbers[nProperty][0] = dValue;
        break;
    }
}

// Mirrors SetNumber case by case. Ints and COLORREFs widen to double exactly, flags come back as 1
// or 0, and an unknown number gives its stored element 0, or 0.0 if it was never set.
double CPlotModel::dGetNumber(int nProperty) const
{
    AxisProperty axis{};
    if (bFindAxisProperty(nProperty, axis))
        return axis.pDouble ? Axis(axis.id).*axis.pDouble : Axis(axis.id).*axis.pInt;
    switch (nProperty)
    {
    case GRAPH_PROP_SUBSETS:
        return m_nSubsets;
    case GRAPH_PROP_POINTS:
        return m_nPoints;
    case GRAPH_PROP_XDATA_DOUBLE_ON:
        return m_bXDoubleOn ? 1 : 0;
    case GRAPH_PROP_YDATA_DOUBLE_ON:
        return m_bYDoubleOn ? 1 : 0;
    case GRAPH_PROP_SHOWN_SUBSETS:
        return m_nRightSubsets;
    case GRAPH_PROP_NULL_DATA_X:
        return m_dNullX;
    case GRAPH_PROP_NULL_DATA_Y:
        return m_dNullY;
    case GRAPH_PROP_DESK_COLOR:
        return m_crDesk;
    case GRAPH_PROP_SHADOW_COLOR:
        return m_crShadow;
    case GRAPH_PROP_GRAPH_BACK_COLOR:
        return m_crGraphBack;
    case GRAPH_PROP_TEXT_COLOR:
        return m_crText;
    case GRAPH_PROP_GRID_COLOR:
        return m_crGrid;
    case GRAPH_PROP_FONT_SIZE:
        return m_nFontSize;
    case GRAPH_PROP_CURSOR_MODE:
        return m_nCursorMode;
    case GRAPH_PROP_CURSOR_SUBSET:
        return m_nCursorSubset;
    case GRAPH_PROP_CURSOR_POINT:
        return m_nCursorPoint;
    case GRAPH_PROP_RY_AXIS_ON:
        return m_bRightAxisOn ? 1 : 0;
    case GRAPH_PROP_ZOOM_MODE:
        return m_nZoomMode;
    case GRAPH_PROP_ZOOM_MIN_X:
        return m_dZoomMinX;
    case GRAPH_PROP_ZOOM_MAX_X:
        return m_dZoomMaxX;
    case GRAPH_PROP_ZOOM_MIN_Y:
        return m_dZoomMinY;
    case GRAPH_PROP_ZOOM_MAX_Y:
        return m_dZoomMaxY;
    case GRAPH_PROP_ANNOTATION_TEXT_SIZE:
        return m_nAnnotationTextSize;
    default:
        break;
    }
    return dGetOther(nProperty, 0);
}

// The int widens to double exactly, so every int reaches SetNumber unchanged.
void CPlotModel::SetInt(int nProperty, int nValue)
{
    SetNumber(nProperty, nValue);
}

int CPlotModel::nGetInt(int nProperty) const
{
    // Reads through the double getter, so a stored 2.5 comes back as 2 and values past the int
    // range clamp.
    return nToInt(dGetNumber(nProperty));
}

void CPlotModel::SetDouble(int nProperty, double dValue)
{
    SetNumber(nProperty, dValue);
}

double CPlotModel::dGetDouble(int nProperty) const
{
    return dGetNumber(nProperty);
}

// --- Strings

void CPlotModel::SetString(int nProperty, std::string_view sText)
{
    // Titles and axis labels go to their setters. Any other number is stored in a string map, and
    // a later value overwrites an earlier one.
    switch (nProperty)
    {
    case GRAPH_PROP_MAIN_TITLE:
        SetMainTitle(sText);
        break;
    case GRAPH_PROP_SUB_TITLE:
        SetSubTitle(sText);
        break;
    case GRAPH_PROP_X_LABEL:
        SetAxisLabel(PlotAxisId::X, sText);
        break;
    case GRAPH_PROP_Y_LABEL:
        SetAxisLabel(PlotAxisId::Y, sText);
        break;
    case GRAPH_PROP_RY_LABEL:
        SetAxisLabel(PlotAxisId::RY, sText);
        break;
    default:
        m_otherStrings[nProperty] = sText;
        break;
    }
}

// A number that is neither named here nor ever set gives an empty string, because find does not
// insert.
std::string CPlotModel::sGetString(int nProperty) const
{
    switch (nProperty)
    {
    case GRAPH_PROP_MAIN_TITLE:
        return m_sMainTitle;
    case GRAPH_PROP_SUB_TITLE:
        return m_sSubTitle;
    case GRAPH_PROP_X_LABEL:
        return GetAxisLabel(PlotAxisId::X);
    case GRAPH_PROP_Y_LABEL:
        return GetAxisLabel(PlotAxisId::Y);
    case GRAPH_PROP_RY_LABEL:
        return GetAxisLabel(PlotAxisId::RY);
    default:
        break;
    }
    const auto it = m_otherStrings.find(nProperty);
    return it == m_otherStrings.end() ? std::string() : it->second;
}

// --- Arrays

template <class T> void CPlotModel::SetArrayOf(int nProperty, const T* pData, int nCount)
{
    // Null data leaves all state as it is. A count of zero or less still reads pData[0], so a
    // non-null pointer must reach at least one element.
    if (!pData)
        return;
    // A count of 0 passes one value.
    const std::size_t n = nCount > 0 ? static_cast<std::size_t>(nCount) : 1;
    switch (nProperty)
    {
    case GRAPH_PROP_XDATA_DOUBLE:
    case GRAPH_PROP_XDATA_FLOAT:
        // X data of either flavour replaces m_x whole. ForgetXOrder runs afterwards because the
        // stored values have changed.
        m_x.assign(pData, pData + n);
        ForgetXOrder();
        return;
    case GRAPH_PROP_YDATA_DOUBLE:
    case GRAPH_PROP_YDATA_FLOAT:
        // Y values are narrowed to float one by one whatever T is, so double input loses precision
        // here. The resize makes m_y exactly n long.
        m_y.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            m_y[i] = static_cast<float>(pData[i]);
        return;
    case GRAPH_PROP_SUBSET_COLORS:
        // Per-subset lists are emptied before the loop below refills them from index 0, so a
        // shorter array leaves no old entries behind.
        m_subsetColors.clear();
        break;
    case GRAPH_PROP_SUBSET_LINE_TYPES:
        m_lineTypes.clear();
        break;
    case GRAPH_PROP_SUBSET_POINT_TYPES:
        m_pointTypes.clear();
        break;
    case GRAPH_PROP_MULTI_SUB_TITLES:
    case GRAPH_PROP_MULTI_BOTTOM_TITLES:
        // Titles are strings; the only number they take is -1, which clears them.
        if (pData[0] == static_cast<T>(-1))
            ClearTitleLines(nProperty == GRAPH_PROP_MULTI_BOTTOM_TITLES);
        return;
    default:
        // Stored elements of other numbers are dropped first. The loop then sends element 0
        // through SetNumber, so for a named single number the first array value sets that number.
        if (const auto it = m_otherNumbers.find(nProperty); it != m_otherNumbers.end())
            it->second.clear();
        break;
    }
    // Each value is handed on as a double, and SetNumberElement decides per property where it
    // goes. The bound on i keeps the cast to int in range.
    for (std::size_t i = 0; i < n && i <= static_cast<std::size_t>(std::numeric_limits<int>::max());
         ++i)
        SetNumberElement(nProperty, static_cast<int>(i), static_cast<double>(pData[i]));
}

// The four overloads share one template, instantiated for double, float, int and COLORREF
// elements.
void CPlotModel::SetArray(int nProperty, const double* pData, int nCount)
{
    SetArrayOf(nProperty, pData, nCount);
}

void CPlotModel::SetArray(int nProperty, const float* pData, int nCount)
{
    SetArrayOf(nProperty, pData, nCount);
}

void CPlotModel::SetArray(int nProperty, const int* pData, int nCount)
{
    SetArrayOf(nProperty, pData, nCount);
}

void CPlotModel::SetArray(int nProperty, const COLORREF* pData, int nCount)
{
    SetArrayOf(nProperty, pData, nCount);
}

// --- Elements

void CPlotModel::SetNumberElement(int nProperty, int nIndex, double dValue)
{
    // Routes an indexed value to subset settings, to the annotation with id nIndex, or to the
    // vertical line at nIndex. Conversions match SetNumber: nToInt for types and kinds, crToColor
    // for colours.
    switch (nProperty)
    {
    case GRAPH_PROP_SUBSET_COLORS:
        SetSubsetColor(nIndex, crToColor(dValue));
        break;
    case GRAPH_PROP_SUBSET_LINE_TYPES:
        SetSubsetLineType(nIndex, nToInt(dValue));
        break;
    case GRAPH_PROP_SUBSET_POINT_TYPES:
        SetSubsetPointType(nIndex, nToInt(dValue));
        break;
    case GRAPH_PROP_ANNOTATION_X:
        ChangeAnnotation(nIndex, [&](PLOTANNOTATION& annotation) { annotation.dX = dValue; });
        break;
    case GRAPH_PROP_ANNOTATION_Y:
        ChangeAnnotation(nIndex, [&](PLOTANNOTATION& annotation) { annotation.dY = dValue; });
        break;
    case GRAPH_PROP_ANNOTATION_COLOR:
        ChangeAnnotation(nIndex, [&](PLOTANNOTATION& annotation)
                         { annotation.crColor = crToColor(dValue); });
        break;
    case GRAPH_PROP_ANNOTATION_TYPE:
        ChangeAnnotation(nIndex,
                         [&](PLOTANNOTATION& annotation) { annotation.nType = nToInt(dValue); });
        break;
    case GRAPH_PROP_ZOOM_LINE_X:
        VerticalLine(nIndex).dX = dValue;
        break;
    case GRAPH_PROP_ZOOM_LINE_KIND:
        VerticalLine(nIndex).nKind = nToInt(dValue);
        break;
    case GRAPH_PROP_ANNOTATION_KIND:
        VerticalLine(nIndex).nAnnotationKind = nToInt(dValue);
        break;
    // For a named single number, a nonzero index is stored aside and never reaches the typed
    // field. For example, SetElement(GRAPH_PROP_FONT_SIZE, 1, 12) leaves the font size unchanged.
    default:
        // Element 0 of a single number is that number.
        if (nIndex == 0)
            SetNumber(nProperty, dValue);
        else
            m_otherNumbers[nProperty][nIndex] = dValue;
        break;
    }
}

void CPlotModel::SetElement(int nProperty, int nIndex, double dValue)
{
    SetNumberElement(nProperty, nIndex, dValue);
}

void CPlotModel::SetElement(int nProperty, int nIndex, int nValue)
{
    SetNumberElement(nProperty, nIndex, nValue);
}

// A COLORREF fits in a double exactly, so crToColor later gets back the same 32-bit value.
void CPlotModel::SetElement(int nProperty, int nIndex, COLORREF crValue)
{
    SetNumberElement(nProperty, nIndex, static_cast<double>(crValue));
}

// Only the two title lists and annotation text take strings. A string for any other number is
// dropped without effect.
void CPlotModel::SetElement(int nProperty, int nIndex, std::string_view sText)
{
    bool bBottom = false;
    if (bTitleLines(nProperty, bBottom))
        SetTitleLine(bBottom, nIndex, sText);
    else if (nProperty == GRAPH_PROP_ANNOTATION_TEXT)
        ChangeAnnotation(nIndex, [&](PLOTANNOTATION& annotation) { annotation.sText = sText; });
}

double CPlotModel::dGetElement(int nProperty, int nIndex) const
{
    // The annotation and the vertical line are both looked up before the switch, whatever the
    // property. A missing one makes the matching cases read 0.
    const PLOTANNOTATION* pAnnotation = pFindAnnotation(nIndex);
    // find rather than operator[] keeps this const and adds no line for an unknown index.
    const auto line = m_lines.find(nIndex);
    const PLOTVERTICALLINE* pLine = line == m_lines.end() ? nullptr : &line->second;
    switch (nProperty)
    {
    case GRAPH_PROP_SUBSET_COLORS:
        return GetSubsetColor(nIndex);
    case GRAPH_PROP_SUBSET_LINE_TYPES:
        return nGetSubsetLineType(nIndex);
    case GRAPH_PROP_SUBSET_POINT_TYPES:
        return nGetSubsetPointType(nIndex);
    case GRAPH_PROP_ANNOTATION_X:
        return pAnnotation ? pAnnotation->dX : 0.0;
    case GRAPH_PROP_ANNOTATION_Y:
        return pAnnotation ? pAnnotation->dY : 0.0;
    case GRAPH_PROP_ANNOTATION_COLOR:
        return pAnnotation ? pAnnotation->crColor : 0;
    case GRAPH_PROP_ANNOTATION_TYPE:
        return pAnnotation ? pAnnotation->nType : 0;
    case GRAPH_PROP_ZOOM_LINE_X:
        return pLine ? pLine->dX : 0.0;
    case GRAPH_PROP_ZOOM_LINE_KIND:
        return pLine ? pLine->nKind : 0;
    case GRAPH_PROP_ANNOTATION_KIND:
        return pLine ? pLine->nAnnotationKind : 0;
    default:
        break;
    }
    // Element 0 of a single number is that number.
    return nIndex == 0 ? dGetNumber(nProperty) : dGetOther(nProperty, nIndex);
}

// Two-level lookup that never inserts. A missing property or index gives 0.0, so unset elements
// read as zero.
double CPlotModel::dGetOther(int nProperty, int nIndex) const
{
    const auto it = m_otherNumbers.find(nProperty);
    if (it == m_otherNumbers.end())
        return 0.0;
    const auto value = it->second.find(nIndex);
    return value == it->second.end() ? 0.0 : value->second;
}

std::string CPlotModel::sGetElement(int nProperty, int nIndex) const
{
    bool bBottom = false;
    if (bTitleLines(nProperty, bBottom))
    {
        const std::vector<std::string>& lines = GetTitleLines(bBottom);
        // Indexes below 0 or past the end give an empty string rather than reading out of range.
        return nIndex >= 0 && static_cast<std::size_t>(nIndex) < lines.size()
                   ? lines[static_cast<std::size_t>(nIndex)]
                   : std::string();
    }
    // Looked up whatever the property. The result is used only for annotation text; other numbers
    // give an empty string.
    const PLOTANNOTATION* pAnnotation = pFindAnnotation(nIndex);
    return nProperty == GRAPH_PROP_ANNOTATION_TEXT && pAnnotation ? pAnnotation->sText
                                                                  : std::string();
}

// --- Cells

bool CPlotModel::bGetCell(int nProperty, int nSubset, int nPoint, double& dValue) const
{
    double dX = 0.0;
    float fY = 0.0f;
    // Only the X and Y data properties, in either flavour, name cells. Any other property returns
    // false and leaves dValue untouched.
    const bool bX = nProperty == GRAPH_PROP_XDATA_DOUBLE || nProperty == GRAPH_PROP_XDATA_FLOAT;
    const bool bY = nProperty == GRAPH_PROP_YDATA_DOUBLE || nProperty == GRAPH_PROP_YDATA_FLOAT;
    // The cell lookup fetches X and Y together; the property then picks one. X comes back as
    // stored, and Y is widened from float.
    if (!(bX || bY) || !bGetCell(nSubset, nPoint, dX, fY))
        return false;
    dValue = bX ? dX : fY;
    return true;
}

// Reads through the double overload and narrows, so X data loses precision here. On false, fValue
// keeps its old value.
bool CPlotModel::bGetCell(int nProperty, int nSubset, int nPoint, float& fValue) const
{
    double dValue = 0.0;
    if (!bGetCell(nProperty, nSubset, nPoint, dValue))
        return false;
    fValue = static_cast<float>(dValue);
    return true;
}
