/*
 * Wraps one plot window that bCreate makes and this object owns. Nearly every setter turns into a
 * numbered property written to the plot's model, as a single value, an element at an index or a
 * whole array. Labels and markers are annotations kept in slots by id, and pixel and data
 * coordinates are converted by the window. bCreate must run before any other call, since the other
 * methods use the window it makes without checking for one. Only some setters call ResetImage or
 * Refresh; the rest rely on a later redraw.
 */
#include "vistal/ui/graph/Graph.h"

#include "lexicon/Lexicon.h"
#include "widgery/ui/QtText.h"
#include "widgery/ui/WindowStyles.h"

#include <QString>

#include <cmath>

IMPLEMENT_DYNCREATE(CGraph, CObject)

CGraph::~CGraph()
{
    // data() gives the raw window pointer, and deleting a null pointer does nothing.
    delete m_pWindow.data();
}

bool CGraph::bCreate(const CString& sTitle, std::uint32_t dwStyle, const QRect& rect,
                     QWidget* pParent, int nId)
{
    // Calling bCreate again deletes the earlier window before making its replacement, so a graph
    // never holds two. It returns true on every path.
    delete m_pWindow.data();
    m_pWindow = new CPlotWidget(pParent);
    m_pWindow->setObjectName(QString::number(nId));
    m_pWindow->setGeometry(rect);
    // Only the WS_VISIBLE bit of the style is used here; any other bit has no effect.
    m_pWindow->setVisible((dwStyle & WS_VISIBLE) != 0);
    // The defaults go in before the title, because they write an empty sub title and end with a
    // redraw.
    SetCreationDefaults();
    SetString(GRAPH_PROP_MAIN_TITLE, sTitle);
    return true;
}

// The values every graph starts with, in this order: numbers the view's
// owner relies on (manual X and Y ranges, data cursor on, white background,
// light grey grid, linear axes) among others that the plot keeps unused.
void CGraph::SetCreationDefaults()
{
    // One property number and the value it gets.
    struct Default
    {
        int nProperty;
        int nValue;
    };
    // These entries are applied after the first property and the empty sub title. The "last" table
    // is applied only after the one-element selection array below.
    static const Default after[] = {
        {2240, 0},
        {3290, 1},
        {3009, 0},
        {2621, 1},
        {2620, 3},
        {GRAPH_PROP_X_SCALE_CONTROL, 3},
        {GRAPH_PROP_Y_SCALE_CONTROL, 3},
        {2180, 0},
        {2622, 1},
        {GRAPH_PROP_CURSOR_MODE, 3},
        {3247, 1},
        {3282, 1},
        {3229, 1},
        {3210, 1},
        {2600, 1},
        {2605, 1},
        {2165, 0},
    };
    static const Default last[] = {
        {2636, 1},
        {3090, 0},
        {GRAPH_PROP_SHADOW_COLOR, 0xFFFFFF},
        {GRAPH_PROP_DESK_COLOR, 0xFFFFFF},
        {GRAPH_PROP_GRAPH_BACK_COLOR, 0xFFFFFF},
        {GRAPH_PROP_GRID_COLOR, 0xC0C0C0},
        {2425, 2},
        {GRAPH_PROP_X_SCALE, 1},
        {GRAPH_PROP_Y_SCALE, 1},
        {3066, 1},
    };
    SetInt(2155, 1);
    SetString(GRAPH_PROP_SUB_TITLE, "");
    for (const Default& d : after)
        SetInt(d.nProperty, d.nValue);
    // A one-element array holding -1 means that nothing is selected.
    const int noneSelected = -1;
    SetArray(2624, &noneSelected, 1);
    for (const Default& d : last)
        SetInt(d.nProperty, d.nValue);
    m_pWindow->ResetImage();
}

// Sets one readout unit for each of the three axes (X, left Y and right Y), then redraws so the
// cursor readout shows the new units.
void CGraph::SetReadoutUnits(const CString& sFreq, const CString& sAmp, const CString& sRightAmp)
{
    CPlotModel& model = m_pWindow->Model();
    model.SetReadoutUnit(PlotAxisId::X, sFreq.str());
    model.SetReadoutUnit(PlotAxisId::Y, sAmp.str());
    model.SetReadoutUnit(PlotAxisId::RY, sRightAmp.str());
    m_pWindow->ResetImage();
}

CString CGraph::sGetCursorReadout() const
{
    return FromQString(m_pWindow->CursorReadout());
}

void CGraph::Refresh()
{
    // Reinitializes before resetting the image, so the new image is drawn from the current
    // properties.
    m_pWindow->Reinitialize();
    m_pWindow->ResetImage();
}

void CGraph::CopyToClipboard(int nWidth, int nHeight)
{
    m_pWindow->CopyToClipboard(nWidth, nHeight);
}

// --- Any property

void CGraph::SetInt(int nProperty, int nValue)
{
    // These pass-throughs write to the model and do not redraw by themselves; a later Refresh or
    // ResetImage shows the change.
    Model().SetInt(nProperty, nValue);
}

int CGraph::nGetInt(int nProperty) const
{
    return Model().nGetInt(nProperty);
}

void CGraph::SetDouble(int nProperty, double dValue)
{
    Model().SetDouble(nProperty, dValue);
}

double CGraph::dGetDouble(int nProperty) const
{
    return Model().dGetDouble(nProperty);
}

void CGraph::SetString(int nProperty, const CString& sText)
{
    Model().SetString(nProperty, sText.str());
}

void CGraph::SetElement(int nProperty, int nIndex, int nValue)
{
    Model().SetElement(nProperty, nIndex, nValue);
}

void CGraph::SetElement(int nProperty, int nIndex, double dValue)
{
    Model().SetElement(nProperty, nIndex, dValue);
}

void CGraph::SetElement(int nProperty, int nIndex, COLORREF crValue)
{
    Model().SetElement(nProperty, nIndex, crValue);
}

void CGraph::SetElement(int nProperty, int nIndex, const CString& sText)
{
    Model().SetElement(nProperty, nIndex, std::string_view(sText.str()));
}

void CGraph::SetArray(int nProperty, const int* pData, int nCount)
{
    Model().SetArray(nProperty, pData, nCount);
}

void CGraph::SetArray(int nProperty, const double* pData, int nCount)
{
    Model().SetArray(nProperty, pData, nCount);
}

void CGraph::SetArray(int nProperty, const float* pData, int nCount)
{
    Model().SetArray(nProperty, pData, nCount);
}

void CGraph::SetArray(int nProperty, const COLORREF* pData, int nCount)
{
    Model().SetArray(nProperty, pData, nCount);
}

// --- Ranges and axes

void CGraph::SetManualRange(double dMinX, double dMaxX, double dMinY, double dMaxY)
{
    // Sets X before Y, each as min then max, through the same setters the view uses one at a time.
    SetMinX(dMinX);
    SetMaxX(dMaxX);
    SetMinY(dMinY);
    SetMaxY(dMaxY);
}

void CGraph::SetRYAxis(double dMin, double dMax)
{
    SetInt(GRAPH_PROP_RY_AXIS_ON, 1);
    SetString(GRAPH_PROP_RY_LABEL, LexLoadString(RY_LABEL_STRING));
    // Writes the same scale-control value 3 that SetZoomWindow treats as a manual range in force,
    // so the right axis keeps dMin..dMax.
    SetInt(GRAPH_PROP_RY_SCALE_CONTROL, 3);
    SetDouble(GRAPH_PROP_MANUAL_MIN_RY, dMin);
    SetDouble(GRAPH_PROP_MANUAL_MAX_RY, dMax);
}

void CGraph::SetDivision(int nControl, int nTick, int nLine, double dSpacing)
{
    // Turns on manual division and writes one spacing to both ticks and grid lines. For example,
    // SetYAxisDivision(10) puts 10 into both the tick array and the line array of Y.
    SetInt(nControl, 1);
    SetArray(nTick, &dSpacing, 1);
    SetArray(nLine, &dSpacing, 1);
}

void CGraph::SetXAxisDivision(double dSpacing)
{
    SetDivision(GRAPH_PROP_X_GRID_CONTROL, GRAPH_PROP_X_GRID_TICK, GRAPH_PROP_X_GRID_LINE,
                dSpacing);
}

void CGraph::SetYAxisDivision(double dSpacing)
{
    SetDivision(GRAPH_PROP_Y_GRID_CONTROL, GRAPH_PROP_Y_GRID_TICK, GRAPH_PROP_Y_GRID_LINE,
                dSpacing);
}

void CGraph::SetRYAxisDivision(double dSpacing)
{
    SetDivision(GRAPH_PROP_RY_GRID_CONTROL, GRAPH_PROP_RY_GRID_TICK, GRAPH_PROP_RY_GRID_LINE,
                dSpacing);
}

// --- Data

void CGraph::SetXData(const double* pData, int nCount)
{
    // The flag picks which X array the plot reads. SetXData and SetXDataFloat each set the flag
    // for their own array, and SetYData and SetYDataDouble pair up the same way for Y.
    SetInt(GRAPH_PROP_XDATA_DOUBLE_ON, 1);
    SetArray(GRAPH_PROP_XDATA_DOUBLE, pData, nCount);
}

void CGraph::SetYData(const float* pData, int nCount)
{
    SetInt(GRAPH_PROP_YDATA_DOUBLE_ON, 0);
    SetArray(GRAPH_PROP_YDATA_FLOAT, pData, nCount);
}

void CGraph::SetXDataFloat(const float* pData, int nCount)
{
    SetInt(GRAPH_PROP_XDATA_DOUBLE_ON, 0);
    SetArray(GRAPH_PROP_XDATA_FLOAT, pData, nCount);
}

void CGraph::SetYDataDouble(const double* pData, int nCount)
{
    SetInt(GRAPH_PROP_YDATA_DOUBLE_ON, 1);
    SetArray(GRAPH_PROP_YDATA_DOUBLE, pData, nCount);
}

void CGraph::GetSubsetXData(double* pBuffer, int nSubset, int nCount) const
{
    // Reads the double X array, which is the one SetXData fills; X data given through
    // SetXDataFloat is not read here. The caller's buffer must hold nCount values.
    for (int p = 0; p < nCount; ++p)
        GetCell(nSubset, p, GRAPH_PROP_XDATA_DOUBLE, pBuffer + p);
}

void CGraph::GetSubsetYData(float* pBuffer, int nSubset, int nCount) const
{
    for (int p = 0; p < nCount; ++p)
        GetCell(nSubset, p, GRAPH_PROP_YDATA_FLOAT, pBuffer + p);
}

void CGraph::GetCell(int nSubset, int nPoint, int nProperty, double* pBuffer) const
{
    // The bool that bGetCell returns is dropped, so callers cannot tell a missing cell from a read
    // value.
    Model().bGetCell(nProperty, nSubset, nPoint, *pBuffer);
}

void CGraph::GetCell(int nSubset, int nPoint, int nProperty, float* pBuffer) const
{
    Model().bGetCell(nProperty, nSubset, nPoint, *pBuffer);
}

void CGraph::SetSubsetColor(int nSubset, COLORREF crColor)
{
    SetElement(GRAPH_PROP_SUBSET_COLORS, nSubset, crColor);
}

COLORREF CGraph::GetSubsetColor(int nSubset) const
{
    // Subset colours are stored as double elements and cast back to COLORREF here.
    return static_cast<COLORREF>(Model().dGetElement(GRAPH_PROP_SUBSET_COLORS, nSubset));
}

// --- Colours (passed as doubles, which hold every COLORREF)

void CGraph::SetBackgroundColor(COLORREF crColor)
{
    // Desk, graph background and shadow all get one colour so that they match; GetBackgroundColor
    // reads only the graph background.
    SetDouble(GRAPH_PROP_DESK_COLOR, crColor);
    SetDouble(GRAPH_PROP_GRAPH_BACK_COLOR, crColor);
    SetDouble(GRAPH_PROP_SHADOW_COLOR, crColor);
}

COLORREF CGraph::GetBackgroundColor() const
{
    return static_cast<COLORREF>(dGetDouble(GRAPH_PROP_GRAPH_BACK_COLOR));
}

void CGraph::SetGridColor(COLORREF crColor)
{
    SetDouble(GRAPH_PROP_GRID_COLOR, crColor);
}

COLORREF CGraph::GetGridColor() const
{
    return static_cast<COLORREF>(dGetDouble(GRAPH_PROP_GRID_COLOR));
}

void CGraph::SetTextColor(COLORREF crColor)
{
    SetDouble(GRAPH_PROP_TEXT_COLOR, crColor);
}

COLORREF CGraph::GetTextColor() const
{
    return static_cast<COLORREF>(dGetDouble(GRAPH_PROP_TEXT_COLOR));
}

// --- Cursor, hot spot, zoom, lines

void CGraph::GetHotSpot(HOTSPOTDATA* pHotSpot) const
{
    *pHotSpot = Model().GetHotSpot();
}

void CGraph::SetZoomWindow(double dMinX, double dMaxX)
{
    // Turns zoom mode on and writes the window to both the zoom X range and the manual X range, so
    // both give the same bounds afterwards.
    SetInt(GRAPH_PROP_ZOOM_MODE, 1);
    SetDouble(GRAPH_PROP_ZOOM_MIN_X, dMinX);
    SetDouble(GRAPH_PROP_ZOOM_MAX_X, dMaxX);
    SetDouble(GRAPH_PROP_MANUAL_MIN_X, dMinX);
    SetDouble(GRAPH_PROP_MANUAL_MAX_X, dMaxX);
    // The zoom's Y range follows the manual Y range only where that is in force.
    if (nGetInt(GRAPH_PROP_Y_SCALE_CONTROL) == 3)
    {
        // Copies the current manual Y range into the zoom's Y range; with any other scale control
        // the zoom Y range stays as it was.
        SetDouble(GRAPH_PROP_ZOOM_MIN_Y, dGetDouble(GRAPH_PROP_MANUAL_MIN_Y));
        SetDouble(GRAPH_PROP_ZOOM_MAX_Y, dGetDouble(GRAPH_PROP_MANUAL_MAX_Y));
    }
    m_pWindow->ResetImage();
}

double CGraph::SetVerticalLine(double dX, int nLine)
{
    SetElement(GRAPH_PROP_ZOOM_LINE_X, nLine, dX);
    SetElement(GRAPH_PROP_ZOOM_LINE_KIND, nLine, 0);
    return dX;
}

void CGraph::SetVerticalLineKind(int nLine, int nKind)
{
    SetElement(GRAPH_PROP_ANNOTATION_KIND, nLine, nKind);
}

void CGraph::SetVerticalLineAtPixel(int nPixelX, int nPixelY, int nLine)
{
    double dX = 0.0;
    double dY = 0.0;
    // Converts against the left Y axis (PixelToGraph, not PixelToGraphRY); only the x of the
    // result is used for the line.
    PixelToGraph(nPixelX, nPixelY, &dX, &dY);
    SetVerticalLine(dX, nLine);
}

// --- Annotations

void CGraph::WriteAnnotation(double dX, double dY, int nId, int nType)
{
    // nId selects the annotation slot, so writing an id again replaces that annotation's place and
    // type.
    SetElement(GRAPH_PROP_ANNOTATION_X, nId, dX);
    SetElement(GRAPH_PROP_ANNOTATION_Y, nId, dY);
    SetElement(GRAPH_PROP_ANNOTATION_TYPE, nId, nType);
}

void CGraph::SetLabel(double dX, double dY, int nId, const CString& sText, COLORREF crColor)
{
    // Writes the type as 0 (a left-axis label), then colour and text. The text size is one value
    // for the whole graph, not per id, and every label sets it again to 90.
    WriteAnnotation(dX, dY, nId, 0);
    SetElement(GRAPH_PROP_ANNOTATION_COLOR, nId, crColor);
    SetElement(GRAPH_PROP_ANNOTATION_TEXT, nId, sText);
    SetInt(GRAPH_PROP_ANNOTATION_TEXT_SIZE, 90);
}

void CGraph::SetRYLabel(double dX, double dY, int nId, const CString& sText, COLORREF crColor)
{
    // SetLabel writes type 0 first; this then overwrites the type so the label's y is read on the
    // right axis.
    SetLabel(dX, dY, nId, sText, crColor);
    SetElement(GRAPH_PROP_ANNOTATION_TYPE, nId, GRAPH_ANNOTATION_RIGHT_AXIS);
}

int CGraph::nFirstClearLabelPlace(const std::vector<std::pair<double, double>>& places,
                                  const CString& sText, bool bRightAxis,
                                  const std::vector<int>& obstacleIds) const
{
    // With no obstacles the first place is clear: this returns 0, or -1 when there are no places
    // at all. For three places and no obstacles it returns 0. PlaceLabel treats -1 as taking its
    // first candidate.
    if (obstacleIds.empty())
        return places.empty() ? -1 : 0;
    // Each candidate carries the same text and axis type, so the window can measure the label at
    // every place. The index it returns refers to this order.
    std::vector<PLOTANNOTATION> candidates(places.size());
    for (std::size_t i = 0; i < places.size(); ++i)
    {
        candidates[i].dX = places[i].first;
        candidates[i].dY = places[i].second;
        candidates[i].nType = bRightAxis ? GRAPH_ANNOTATION_RIGHT_AXIS : 0;
        candidates[i].sText = sText.str();
    }
    return m_pWindow->nFirstClearPlace(candidates, obstacleIds);
}

void CGraph::MoveLabel(double dX, double dY, int nId)
{
    // Rewrites only the place and type, so the colour and text set by SetLabel stay.
    WriteAnnotation(dX, dY, nId, 0);
}

void CGraph::MoveRYLabel(double dX, double dY, int nId)
{
    WriteAnnotation(dX, dY, nId, GRAPH_ANNOTATION_RIGHT_AXIS);
}

void CGraph::SetMarker(double dX, double dY, int nId, int nKind, COLORREF crColor)
{
    WriteAnnotation(dX, dY, nId, nKind);
    SetElement(GRAPH_PROP_ANNOTATION_COLOR, nId, crColor);
    // Empties the text so that a slot which held a label shows none as a marker.
    SetElement(GRAPH_PROP_ANNOTATION_TEXT, nId, CString());
}

void CGraph::RemoveMarker(int nId)
{
    Model().RemoveAnnotation(nId);
}

void CGraph::UpdateMarkers(const std::vector<int>& ids)
{
    m_pWindow->UpdateAnnotations(ids);
}

void CGraph::SetMarkerAtPixel(int nPixelX, int nPixelY, int nId, int nKind, COLORREF crColor)
{
    double dX = 0.0;
    double dY = 0.0;
    PixelToGraph(nPixelX, nPixelY, &dX, &dY);
    SetMarker(dX, dY, nId, nKind, crColor);
}

// --- Coordinates

void CGraph::PixelToGraph(int nPixelX, int nPixelY, double* pX, double* pY)
{
    // false converts against the left Y axis; PixelToGraphRY passes true for the right axis.
    m_pWindow->PixelToData(nPixelX, nPixelY, false, *pX, *pY);
}

void CGraph::PixelToGraphRY(int nPixelX, int nPixelY, double* pX, double* pY)
{
    m_pWindow->PixelToData(nPixelX, nPixelY, true, *pX, *pY);
}

void CGraph::GraphToPixel(double dX, double dY, int* pPixelX, int* pPixelY)
{
    double dPixelX = 0.0;
    double dPixelY = 0.0;
    // When the conversion fails, the outputs keep whatever the caller put in them. Otherwise each
    // is rounded to the nearest pixel, halves away from zero: 12.5 gives 13, and -2.5 gives -3.
    if (!m_pWindow->bDataToPixel(dX, dY, false, dPixelX, dPixelY))
        return;
    *pPixelX = static_cast<int>(std::lround(dPixelX));
    *pPixelY = static_cast<int>(std::lround(dPixelY));
}
