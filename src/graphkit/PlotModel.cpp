/*
 * Implements the model's stored state and the queries built on it. Data cells live in two flat
 * arrays reached through bCellIndex, and bGetCell feeds DataRange, bHasData and bCursorCell.
 * Whether each subset's X values ascend is cached lazily in m_xAscends; ForgetXOrder clears that
 * cache whenever the subset count, point count, X data or null X changes. Annotations are kept in
 * m_annotations and also in one of two indexes: textless ones with a numeric X go in
 * m_annotationsByX, the rest in m_annotationsAnywhere. ChangeAnnotation and RemoveAnnotation keep
 * both indexes in step, so AnnotationsAround can search by range. The conversions rebuild their
 * CPlotAxis objects from GetRange and the stored plot area on every call.
 */
#include "graphkit/PlotModel.h"

#include <algorithm>
#include <cmath>

CPlotModel::CPlotModel() = default;

// --- Subsets and data

void CPlotModel::SetSubsets(int nSubsets)
{
    // Negative counts become 0. Changing the split moves the subset boundaries, so the cached X
    // order is dropped.
    m_nSubsets = std::max(0, nSubsets);
    ForgetXOrder();
}

void CPlotModel::SetPoints(int nPoints)
{
    m_nPoints = std::max(0, nPoints);
    ForgetXOrder();
}

void CPlotModel::SetXData(const double* pData, std::size_t nCount)
{
    // A null pointer gives an empty array whatever nCount is, because the range collapses to
    // (nullptr, nullptr).
    m_x.assign(pData, pData + (pData ? nCount : 0));
    ForgetXOrder();
}

void CPlotModel::SetYData(const float* pData, std::size_t nCount)
{
    // The X-order cache is left alone here, since bXAscends reads only X values and the null X.
    m_y.assign(pData, pData + (pData ? nCount : 0));
}

void CPlotModel::SetNullX(double dNull)
{
    m_dNullX = dNull;
    ForgetXOrder();
}

bool CPlotModel::bXAscends(int nSubset) const
{
    if (!bSubsetIndex(nSubset))
        return false;
    // Resizing keeps entries already known and marks new subsets -1. After ForgetXOrder, every
    // subset is -1 again. The cache is mutable, so filling it is allowed in a const method.
    m_xAscends.resize(static_cast<std::size_t>(m_nSubsets), -1);
    signed char& nKnown = m_xAscends[static_cast<std::size_t>(nSubset)];
    if (nKnown < 0)
        nKnown = bComputeXAscends(nSubset) ? 1 : 0;
    return nKnown == 1;
}

bool CPlotModel::bComputeXAscends(int nSubset) const
{
    const std::size_t nFirst =
        static_cast<std::size_t>(nSubset) * static_cast<std::size_t>(m_nPoints);
    // A subset starting past the end of the X array has no given cells, so it counts as ascending.
    if (nFirst >= m_x.size())
        return true;
    const auto begin = m_x.begin() + static_cast<std::ptrdiff_t>(nFirst);
    // The last subset may be partial. For example, with P = 10 and 25 X values, subset 2 starts at
    // 20 and takes min(10, 5) = 5 values.
    const auto end = begin + std::min<std::ptrdiff_t>(m_nPoints, m_x.end() - begin);
    const bool bPlain =
        std::all_of(begin, end, [this](double dX) { return std::isfinite(dX) && dX != m_dNullX; });
    // The finiteness test runs first: is_sorted alone would not reject a NaN, because comparisons
    // with NaN are false.
    return bPlain && std::is_sorted(begin, end);
}

void CPlotModel::SetNullY(double dNull)
{
    m_dNullY = dNull;
    // A float copy is kept so that bIsNull compares Y in float. A null such as 0.1, narrowed here,
    // then equals a float cell that was narrowed from 0.1.
    m_fNullY = static_cast<float>(dNull);
}

bool CPlotModel::bCellIndex(int nSubset, int nPoint, std::size_t& nIndex) const
{
    if (!bSubsetIndex(nSubset) || nPoint < 0 || nPoint >= m_nPoints)
        return false;
    nIndex = static_cast<std::size_t>(nSubset) * static_cast<std::size_t>(m_nPoints) +
             static_cast<std::size_t>(nPoint);
    // A cell counts as given only when both arrays reach its index. A cell that has an X but no Y
    // is not given.
    return nIndex < m_x.size() && nIndex < m_y.size();
}

bool CPlotModel::bGetCell(int nSubset, int nPoint, double& dX, float& fY) const
{
    std::size_t nIndex = 0;
    if (!bCellIndex(nSubset, nPoint, nIndex))
        return false;
    dX = m_x[nIndex];
    fY = m_y[nIndex];
    return true;
}

bool CPlotModel::bHasData(int nSubset, int nPoint) const
{
    double dX = 0.0;
    float fY = 0.0f;
    return bGetCell(nSubset, nPoint, dX, fY) && !bIsNull(dX, fY);
}

namespace
{
template <class T> void SetAt(std::vector<T>& values, int nIndex, T value)
{
    // Growing the vector fills the gap with T{}, so skipped subsets get colour 0 and type 0.
    if (values.size() <= static_cast<std::size_t>(nIndex))
        values.resize(static_cast<std::size_t>(nIndex) + 1, T{});
    values[static_cast<std::size_t>(nIndex)] = value;
}

template <class T> T GetAt(const std::vector<T>& values, int nIndex)
{
    // Any index outside the vector, negative ones included, reads as T{}.
    return nIndex >= 0 && static_cast<std::size_t>(nIndex) < values.size()
               ? values[static_cast<std::size_t>(nIndex)]
               : T{};
}
} // namespace

void CPlotModel::SetSubsetColor(int nSubset, COLORREF crColor)
{
    if (bSubsetIndex(nSubset))
        SetAt(m_subsetColors, nSubset, crColor);
}

COLORREF CPlotModel::GetSubsetColor(int nSubset) const
{
    return GetAt(m_subsetColors, nSubset);
}

void CPlotModel::SetSubsetLineType(int nSubset, int nType)
{
    if (bSubsetIndex(nSubset))
        SetAt(m_lineTypes, nSubset, nType);
}

int CPlotModel::nGetSubsetLineType(int nSubset) const
{
    return GetAt(m_lineTypes, nSubset);
}

void CPlotModel::SetSubsetPointType(int nSubset, int nType)
{
    if (bSubsetIndex(nSubset))
        SetAt(m_pointTypes, nSubset, nType);
}

int CPlotModel::nGetSubsetPointType(int nSubset) const
{
    return GetAt(m_pointTypes, nSubset);
}

bool CPlotModel::bOnRightAxis(int nSubset) const
{
    // With 5 subsets and 2 on the right, subsets 3 and 4 use the right axis. While the right axis
    // is off, none do.
    return m_bRightAxisOn && m_nRightSubsets > 0 && nSubset >= m_nSubsets - m_nRightSubsets;
}

// --- Axes

PLOTAXISSETTINGS& CPlotModel::Axis(PlotAxisId id)
{
    return m_axes[static_cast<int>(id)];
}

const PLOTAXISSETTINGS& CPlotModel::Axis(PlotAxisId id) const
{
    return m_axes[static_cast<int>(id)];
}

void CPlotModel::DataRange(PlotAxisId id, double& dMin, double& dMax) const
{
    bool bAny = false;
    double dLow = 0.0;
    double dHigh = 0.0;
    const bool bLog = Axis(id).nScale == 2;
    for (int s = 0; s < m_nSubsets; ++s)
    {
        // The X axis takes every subset. Y takes only the left subsets and RY only the right ones.
        if (id != PlotAxisId::X && bOnRightAxis(s) != (id == PlotAxisId::RY))
            continue;
        for (int p = 0; p < m_nPoints; ++p)
        {
            double dX = 0.0;
            float fY = 0.0f;
            // The index grows with p, so once a cell falls past the end of either array, every
            // later point of this subset does too.
            if (!bGetCell(s, p, dX, fY))
                break;
            if (bIsNull(dX, fY))
                continue;
            const double dValue = id == PlotAxisId::X ? dX : fY;
            // A log axis skips values of zero or below, since they have no place on it.
            if (!std::isfinite(dValue) || (bLog && dValue <= 0.0))
                continue;
            dLow = bAny ? std::min(dLow, dValue) : dValue;
            dHigh = bAny ? std::max(dHigh, dValue) : dValue;
            bAny = true;
        }
    }
    // When no value counted, the outputs stay as passed. GetRange passes the manual range, which
    // then stands.
    if (bAny)
    {
        dMin = dLow;
        dMax = dHigh;
    }
}

void CPlotModel::GetRange(PlotAxisId id, double& dMin, double& dMax) const
{
    const PLOTAXISSETTINGS& axis = Axis(id);
    dMin = axis.dManualMin;
    dMax = axis.dManualMax;
    // A scale control of 3 keeps the manual range. Any other value scans the data.
    if (axis.nScaleControl != 3)
        DataRange(id, dMin, dMax);
}

CPlotAxis CPlotModel::MakeAxis(PlotAxisId id, const PLOTAREA& area) const
{
    double dMin = 0.0;
    double dMax = 0.0;
    GetRange(id, dMin, dMax);
    const bool bLog = Axis(id).nScale == 2;
    if (id == PlotAxisId::X)
        return CPlotAxis(dMin, dMax, bLog, area.nLeft, area.nRight);
    // The Y axes map the bottom pixel to the minimum, so values grow upward while pixel rows grow
    // downward.
    return CPlotAxis(dMin, dMax, bLog, area.nBottom, area.nTop);
}

// --- Conversions

void CPlotModel::PixelToData(double dPixelX, double dPixelY, bool bRightAxis, double& dX,
                             double& dY) const
{
    // Each call rebuilds the axes, and unless the scale control is 3 that scans every cell through
    // DataRange.
    dX = MakeAxis(PlotAxisId::X, m_area).dToData(dPixelX);
    dY = MakeAxis(bRightAxis ? PlotAxisId::RY : PlotAxisId::Y, m_area).dToData(dPixelY);
}

bool CPlotModel::bDataToPixel(double dX, double dY, bool bRightAxis, double& dPixelX,
                              double& dPixelY) const
{
    const CPlotAxis xAxis = MakeAxis(PlotAxisId::X, m_area);
    const CPlotAxis yAxis = MakeAxis(bRightAxis ? PlotAxisId::RY : PlotAxisId::Y, m_area);
    if (!xAxis.bCanPlace(dX) || !yAxis.bCanPlace(dY))
        return false;
    dPixelX = xAxis.dToPixel(dX);
    dPixelY = yAxis.dToPixel(dY);
    return true;
}

// --- Titles and labels

void CPlotModel::SetAxisLabel(PlotAxisId id, std::string_view sText)
{
    m_labels[static_cast<int>(id)] = sText;
}

const std::string& CPlotModel::GetAxisLabel(PlotAxisId id) const
{
    return m_labels[static_cast<int>(id)];
}

void CPlotModel::SetTitleLine(bool bBottom, int nIndex, std::string_view sLine)
{
    // Indices outside 0 to MAX_TITLE_LINES - 1 are ignored. Skipped lines below nIndex become
    // empty strings.
    if (nIndex < 0 || nIndex >= MAX_TITLE_LINES)
        return;
    std::vector<std::string>& lines = m_titleLines[bBottom ? 1 : 0];
    SetAt(lines, nIndex, std::string(sLine));
}

void CPlotModel::ClearTitleLines(bool bBottom)
{
    m_titleLines[bBottom ? 1 : 0].clear();
}

const std::vector<std::string>& CPlotModel::GetTitleLines(bool bBottom) const
{
    return m_titleLines[bBottom ? 1 : 0];
}

// --- Annotations, cursor, zoom

namespace
{
// Whether an annotation is found by its X, or with those that may reach
// anywhere (a text, an X that is no number, which has no place in an order).
bool bIndexedByX(const PLOTANNOTATION& annotation)
{
    return annotation.sText.empty() && !std::isnan(annotation.dX);
}
} // namespace

void CPlotModel::SetAnnotation(int nId, const PLOTANNOTATION& annotation)
{
    ChangeAnnotation(nId, [&annotation](PLOTANNOTATION& kept) { kept = annotation; });
}

void CPlotModel::ChangeAnnotation(int nId, const std::function<void(PLOTANNOTATION&)>& change)
{
    // try_emplace default-constructs the annotation when the id is new, and bNew reports that.
    const auto [it, bNew] = m_annotations.try_emplace(nId);
    PLOTANNOTATION& annotation = it->second;
    const bool bWasByX = !bNew && bIndexedByX(annotation);
    const double dWasX = annotation.dX;
    change(annotation);
    const bool bByX = bIndexedByX(annotation);
    // Most writes (a Y, a colour, a kind) leave the annotation where the
    // index has it.
    if (!bNew && bWasByX == bByX && (!bByX || dWasX == annotation.dX))
        return;
    // The old index entry is erased with the X from before the change, because that X was its key.
    if (bWasByX)
        m_annotationsByX.erase({dWasX, nId});
    else if (!bNew)
        m_annotationsAnywhere.erase(nId);
    if (bByX)
        m_annotationsByX.emplace(annotation.dX, nId);
    else
        m_annotationsAnywhere.insert(nId);
}

const PLOTANNOTATION* CPlotModel::pFindAnnotation(int nId) const
{
    const auto it = m_annotations.find(nId);
    return it == m_annotations.end() ? nullptr : &it->second;
}

void CPlotModel::RemoveAnnotation(int nId)
{
    const auto it = m_annotations.find(nId);
    if (it == m_annotations.end())
        return;
    // The annotation is removed from whichever index bIndexedByX places it in, then from the map.
    // Erasing the map entry first would leave a stale index entry.
    if (bIndexedByX(it->second))
        m_annotationsByX.erase({it->second.dX, nId});
    else
        m_annotationsAnywhere.erase(nId);
    m_annotations.erase(it);
}

std::vector<int> CPlotModel::AnnotationsAround(double dLow, double dHigh) const
{
    std::vector<int> ids(m_annotationsAnywhere.begin(), m_annotationsAnywhere.end());
    // Pairs compare by X, then by id. Bounding with the int minimum and maximum takes in every id
    // at exactly dLow and dHigh; for example, (1, -5) and (2, 7) are both included for the range 1
    // to 2.
    const auto end = m_annotationsByX.upper_bound({dHigh, std::numeric_limits<int>::max()});
    for (auto it = m_annotationsByX.lower_bound({dLow, std::numeric_limits<int>::min()}); it != end;
         ++it)
        ids.push_back(it->second);
    // Each id sits in only one index, so merging the two sources and sorting gives ascending ids
    // with no duplicates.
    std::sort(ids.begin(), ids.end());
    return ids;
}

void CPlotModel::SetCursor(int nSubset, int nPoint)
{
    m_nCursorSubset = nSubset;
    m_nCursorPoint = nPoint;
}

bool CPlotModel::bMoveCursor(int nStep)
{
    if (!bCursorOn() || !bSubsetIndex(m_nCursorSubset))
        return false;
    // The target point is clamped to the subset. For example, with P = 10 at point 8, a step of 5
    // lands on 9; a further step then returns false. With P = 0 the range is 0 to 0.
    const int nPoint = std::clamp(m_nCursorPoint + nStep, 0, std::max(0, m_nPoints - 1));
    if (nPoint == m_nCursorPoint)
        return false;
    m_nCursorPoint = nPoint;
    return true;
}

bool CPlotModel::bCursorCell(double& dX, float& fY, bool& bRightAxis) const
{
    // Null cells are refused here as well, so the readout and the cursor mark appear only on real
    // data.
    if (!bCursorOn() || !bGetCell(m_nCursorSubset, m_nCursorPoint, dX, fY) || bIsNull(dX, fY))
        return false;
    bRightAxis = bOnRightAxis(m_nCursorSubset);
    return true;
}

void CPlotModel::SetReadoutUnit(PlotAxisId id, std::string_view sUnit)
{
    m_readoutUnits[static_cast<int>(id)] = sUnit;
}

const std::string& CPlotModel::GetReadoutUnit(PlotAxisId id) const
{
    return m_readoutUnits[static_cast<int>(id)];
}

void CPlotModel::SetZoomX(double dMin, double dMax)
{
    m_dZoomMinX = dMin;
    m_dZoomMaxX = dMax;
}

void CPlotModel::SetZoomY(double dMin, double dMax)
{
    m_dZoomMinY = dMin;
    m_dZoomMaxY = dMax;
}
