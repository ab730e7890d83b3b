#pragma once
// CGraph: one graph window of the trace graph view. It owns one CPlotWidget
// (null until bCreate succeeds) and offers the view the graph operations it
// uses, each one short fixed sequence of property writes and reads on the
// widget's CPlotModel by the kit's property numbers (GraphProperties.h).
// Title lines (properties 2630 and 2631) are "left|centre|right" elements.
//
// Ownership: the graph owns its window and deletes it when it is destroyed;
// a graph never created deletes nothing, and a window that its Qt parent
// already deleted is not deleted again (QPointer). The view holds its graphs
// by value and reaches the window through pGetWindow for its notifications
// (CPlotWidget::Notify), focus and placement.
//
// Every operation but bCreate and the destructor needs a created graph.
// User-interface thread only.

#include "graphkit/GraphProperties.h"
#include "graphkit/PlotWidget.h"
#include "platform/RuntimeClass.h"
#include "platform/String.h"

#include <QPointer>
#include <QRect>

#include <cstdint>
#include <utility>
#include <vector>

class QWidget;

class CGraph : public CObject
{
    DECLARE_DYNCREATE(CGraph)

public:
    // The right axis's label: the amplitude unit dB.
    static constexpr unsigned int RY_LABEL_STRING = 41;

    CGraph() = default;
    ~CGraph() override;
    CGraph(const CGraph&) = delete;
    CGraph& operator=(const CGraph&) = delete;

    // Creates the window as a child of pParent with objectName nId, placed at
    // rect and shown when dwStyle holds WS_VISIBLE; sets the creation
    // defaults, then the main title. False when no window was made.
    bool bCreate(const CString& sTitle, std::uint32_t dwStyle, const QRect& rect, QWidget* pParent,
                 int nId);
    CPlotWidget* pGetWindow() const { return m_pWindow.data(); }

    void Refresh();
    // The graph's image at a size in hundredths of a millimetre, on the clipboard.
    void CopyToClipboard(int nWidth, int nHeight);

    // Ranges (X, Y) and the right axis.
    void SetManualRange(double dMinX, double dMaxX, double dMinY, double dMaxY);
    void SetMinX(double d) { SetDouble(GRAPH_PROP_MANUAL_MIN_X, d); }
    void SetMaxX(double d) { SetDouble(GRAPH_PROP_MANUAL_MAX_X, d); }
    void SetMinY(double d) { SetDouble(GRAPH_PROP_MANUAL_MIN_Y, d); }
    void SetMaxY(double d) { SetDouble(GRAPH_PROP_MANUAL_MAX_Y, d); }
    double dGetMinX() const { return dGetDouble(GRAPH_PROP_MANUAL_MIN_X); }
    double dGetMaxX() const { return dGetDouble(GRAPH_PROP_MANUAL_MAX_X); }
    double dGetMinY() const { return dGetDouble(GRAPH_PROP_MANUAL_MIN_Y); }
    double dGetMaxY() const { return dGetDouble(GRAPH_PROP_MANUAL_MAX_Y); }
    double dGetMinRY() const { return dGetDouble(GRAPH_PROP_MANUAL_MIN_RY); }
    double dGetMaxRY() const { return dGetDouble(GRAPH_PROP_MANUAL_MAX_RY); }
    void SetRYAxis(double dMin, double dMax);
    void HideRYAxis() { SetInt(GRAPH_PROP_RY_AXIS_ON, 0); }
    void SetXAxisLabel(const CString& sText) { SetString(GRAPH_PROP_X_LABEL, sText); }
    void SetYAxisLabel(const CString& sText) { SetString(GRAPH_PROP_Y_LABEL, sText); }
    void SetXAxisScale(int nScale) { SetInt(GRAPH_PROP_X_SCALE, nScale); }
    void SetYAxisScale(int nScale) { SetInt(GRAPH_PROP_Y_SCALE, nScale); }
    void SetXAxisDivision(double dSpacing);
    void SetYAxisDivision(double dSpacing);
    void SetRYAxisDivision(double dSpacing);

    // Subsets and data.
    void SetSubsets(int nSubsets) { SetInt(GRAPH_PROP_SUBSETS, nSubsets); }
    void SetPoints(int nPoints) { SetInt(GRAPH_PROP_POINTS, nPoints); }
    void SetNullDataValueX(double d) { SetDouble(GRAPH_PROP_NULL_DATA_X, d); }
    void SetNullDataValueY(double d) { SetDouble(GRAPH_PROP_NULL_DATA_Y, d); }
    // X of all subsets in double precision, Y in single precision, one block each.
    void SetXData(const double* pData, int nCount);
    void SetYData(const float* pData, int nCount);
    void SetXDataFloat(const float* pData, int nCount);
    void SetYDataDouble(const double* pData, int nCount);
    // Points 0 .. nCount-1 of a subset, read one cell at a time; cells not
    // held by the graph leave their buffer entries as they were.
    void GetSubsetXData(double* pBuffer, int nSubset, int nCount) const;
    void GetSubsetYData(float* pBuffer, int nSubset, int nCount) const;
    void GetCell(int nSubset, int nPoint, int nProperty, double* pBuffer) const;
    void GetCell(int nSubset, int nPoint, int nProperty, float* pBuffer) const;
    void SetSubsetColor(int nSubset, COLORREF crColor);
    COLORREF GetSubsetColor(int nSubset) const;

    // Any property.
    void SetInt(int nProperty, int nValue);
    int nGetInt(int nProperty) const;
    void SetElement(int nProperty, int nIndex, int nValue);
    void SetElement(int nProperty, int nIndex, double dValue);
    void SetElement(int nProperty, int nIndex, COLORREF crValue);
    void SetElement(int nProperty, int nIndex, const CString& sText);
    void SetArray(int nProperty, const int* pData, int nCount);
    void SetArray(int nProperty, const double* pData, int nCount);
    void SetArray(int nProperty, const float* pData, int nCount);
    void SetArray(int nProperty, const COLORREF* pData, int nCount);

    // Colours and text.
    void SetBackgroundColor(COLORREF crColor);
    COLORREF GetBackgroundColor() const;
    void SetGridColor(COLORREF crColor);
    COLORREF GetGridColor() const;
    void SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const;
    void SetTextFontSize(int nSize) { SetInt(GRAPH_PROP_FONT_SIZE, nSize); }

    // Cursor, hot spot, zoom window, vertical lines.
    void SetDataCursor(bool bOn) { SetInt(GRAPH_PROP_CURSOR_MODE, bOn ? 3 : 0); }
    // The units the data cursor's readout names: frequency, amplitude (left
    // axis) and the right axis's unit.
    void SetReadoutUnits(const CString& sFreq, const CString& sAmp, const CString& sRightAmp);
    // The data cursor's readout as the graph shows it beside the cursor
    // ("48.02 MHz, 45.1 dBuV"); empty while the cursor shows nothing.
    CString sGetCursorReadout() const;
    void GetHotSpot(HOTSPOTDATA* pHotSpot) const;
    void SetZoomWindow(double dMinX, double dMaxX);
    double dGetZoomMinX() const { return dGetDouble(GRAPH_PROP_ZOOM_MIN_X); }
    double dGetZoomMaxX() const { return dGetDouble(GRAPH_PROP_ZOOM_MAX_X); }
    double SetVerticalLine(double dX, int nLine);
    void SetVerticalLineKind(int nLine, int nKind);
    void SetVerticalLineAtPixel(int nPixelX, int nPixelY, int nLine);

    // Annotations at the caller's ids: labels (text, no symbol) and markers
    // (symbol, no text); the RY forms stand against the right axis.
    void SetLabel(double dX, double dY, int nId, const CString& sText, COLORREF crColor);
    void SetRYLabel(double dX, double dY, int nId, const CString& sText, COLORREF crColor);
    void MoveLabel(double dX, double dY, int nId);
    void MoveRYLabel(double dX, double dY, int nId);
    void SetMarker(double dX, double dY, int nId, int nKind, COLORREF crColor);
    void SetMarkerAtPixel(int nPixelX, int nPixelY, int nId, int nKind, COLORREF crColor);
    // Takes the marker (any annotation) with this id off the graph.
    void RemoveMarker(int nId);
    // Draws the markers' places again at the next paint (before a marker
    // goes, after it is written); many of them draw the whole graph.
    void UpdateMarkers(const std::vector<int>& ids);
    // Of the places (graph units) tried in the order given, the first where a
    // label of that text would overlap none of the annotations with the given
    // ids as they are drawn now; -1 when there is none.
    int nFirstClearLabelPlace(const std::vector<std::pair<double, double>>& places,
                              const CString& sText, bool bRightAxis,
                              const std::vector<int>& obstacleIds) const;

    // Coordinates: client pixels to data against the left or the right Y
    // axis, and data to pixels (left axis).
    void PixelToGraph(int nPixelX, int nPixelY, double* pX, double* pY);
    void PixelToGraphRY(int nPixelX, int nPixelY, double* pX, double* pY);
    void GraphToPixel(double dX, double dY, int* pPixelX, int* pPixelY);

private:
    CPlotModel& Model() { return m_pWindow->Model(); }
    const CPlotModel& Model() const { return m_pWindow->Model(); }
    void SetDouble(int nProperty, double dValue);
    double dGetDouble(int nProperty) const;
    void SetString(int nProperty, const CString& sText);
    void SetDivision(int nControl, int nTick, int nLine, double dSpacing);
    void WriteAnnotation(double dX, double dY, int nId, int nType);
    void SetCreationDefaults();

    QPointer<CPlotWidget> m_pWindow;
};
