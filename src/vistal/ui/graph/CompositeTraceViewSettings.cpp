// CCompositeTraceView: the graph settings it applies and reports, the title
// lines, the axes, colours, unit conversions and the zoom window.

#include "vistal/ui/graph/CompositeTraceView.h"

#include "lexicon/Lexicon.h"
#include "ordovan/CompositeTrace.h"
#include "ordovan/Session.h"
#include "ordovan/SignalList.h"
#include "platform/DateForm.h"
#include "platform/Messages.h"
#include "support/LimitLine.h"
#include "support/LimitMargin.h"
#include "toolwell/AppAccess.h"
#include "units/Units.h"
#include "widgery/ui/QtText.h"

#include <algorithm>

namespace
{
// Where the zoom lines go when the view is not zoomed: off any frequency axis.
constexpr double ZOOM_LINE_OFF = -10000.0;

FREQUNITS freqUnit(int nUnit)
{
    return static_cast<FREQUNITS>(nUnit);
}

AMPUNITS ampUnit(int nUnit)
{
    return static_cast<AMPUNITS>(nUnit);
}

// The date and time in the program's date form; empty when it has no
// calendar date a clock can show.
QString dateTimeText(const COleDateTime& when)
{
    if (when.GetStatus() != COleDateTime::valid || when.GetYear() < 1601)
        return QString();
    return ToQString(date_form::sDateTime(when));
}
} // namespace

// --- Apply and report

void CCompositeTraceView::SetGraphSettings(CGraphSettings& settings)
{
    m_MainGraph.SetMinX(settings.m_dStartFreq);
    m_MainGraph.SetMaxX(settings.m_dStopFreq);

    // In double: the product of two stored counts may pass 32 bits.
    const double dSpan = static_cast<double>(settings.m_nAmpDivs) * settings.m_nDBPerDiv;
    SetMaxY(settings.m_dRefLevel);
    SetMinY(settings.m_dRefLevel - dSpan);
    SetYAxisDivision(settings.m_nDBPerDiv);

    const FREQUNITS eFrom = freqUnit(m_GraphSettings.m_nFreqUnit);
    const FREQUNITS eTo = freqUnit(settings.m_nFreqUnit);
    m_ZoomGraph.SetMinX(UnitsConvertFreq(m_ZoomGraph.dGetMinX(), eFrom, eTo));
    m_ZoomGraph.SetMaxX(UnitsConvertFreq(m_ZoomGraph.dGetMaxX(), eFrom, eTo));

    HideAllSubsets();
    ShowSettingsTraces(settings);
    ShowSettingsLimitLines(settings);
    // Settings applied (a test opened, other units, the settings sheet)
    // change no data of the graph: the labels they place are drawn only.
    m_ShownObjects = ShownObjects();

    CString sFreqUnit = LexLoadString(static_cast<unsigned int>(settings.m_nFreqUnit));
    SetFreqUnitText(sFreqUnit);
    const CString sAmpUnit = LexLoadString(static_cast<unsigned int>(settings.m_nAmpUnit));
    SetAmpUnitText(sAmpUnit);
    SetNotes(settings.m_strNotes);
    // The cursor's readout names the units the graph shows; A-B traces on
    // the right axis are differences in dB.
    for (CGraph* graph : {&m_MainGraph, &m_ZoomGraph})
        graph->SetReadoutUnits(LexLoadString(static_cast<unsigned int>(settings.m_nFreqUnit)),
                               sAmpUnit, LexLoadString(CGraph::RY_LABEL_STRING));

    SetXAxisScale(settings.m_nFreqScale == INTERPOLATION_LINEAR ? 1 : 2);

    // The margins the view knows go into the settings, so a limit line shown
    // above draws its own margin; only those of the test's own limit lines:
    // the view keeps the margins of the test shown before, which a new test
    // neither has nor may be marked changed by.
    std::vector<CLimitMargin> margins;
    m_GraphSettings.GetLimitMargin(margins);
    const CSession* pSession = pGetSession();
    for (const CLimitMargin& margin : margins)
        if (pSession && pSession->pGetLimitLine(margin.sGetName()))
            settings.SetMargin(margin.sGetName(), margin.nGetMargin());

    if (&settings != &m_GraphSettings)
        m_GraphSettings = settings;
    m_bZoomed = settings.m_bZoomedIn;

    if (m_bZoomed)
        GraphZoomingIn(SystemToGraphFreqUnit(m_GraphSettings.m_dZoomInStartFreq),
                       SystemToGraphFreqUnit(m_GraphSettings.m_dZoomInStopFreq));
    else
        OnZoomOut();

    SetEnvColors(m_GraphSettings);
    RefreshTraces();
    // Markers written in other units are written again.
    RefreshMarkers();
}

// Each named trace the test holds; a name it does not hold is skipped. A
// trace given another colour tells the signal list's views, whose trace
// cells show the trace's colour.
void CCompositeTraceView::ShowSettingsTraces(const CGraphSettings& settings)
{
    CSession* pSession = pGetSession();
    if (!pSession)
        return;
    bool bRecoloured = false;
    for (const CString& sName : settings.m_CompositeTraces)
    {
        CCompositeTrace* pTrace = pSession->pGetCompositeTrace(sName);
        if (!pTrace)
            continue;
        ShowTrace(pTrace);
        if (sName == settings.m_strTraceColorName && pTrace->GetColor() != settings.m_crTraceColor)
        {
            pTrace->SetColor(settings.m_crTraceColor);
            bRecoloured = true;
        }
    }
    if (CSignalList* pList = pSession->pGetSignalList(); bRecoloured && pList)
        pList->MessageAllViews(nullptr, WM_REDISPLAY_SIGNALS, 0, 0);
}

// Each named limit line the test holds; the one given the settings' limit
// colour is saved with it at once.
void CCompositeTraceView::ShowSettingsLimitLines(const CGraphSettings& settings)
{
    CSession* pSession = pGetSession();
    if (!pSession)
        return;
    for (const CString& sName : settings.m_LimitLines)
    {
        CLimitLine* pLine = pSession->pGetLimitLine(sName);
        if (!pLine)
            continue;
        ShowTrace(pLine);
        // A line of the resource library is written in its one write.
        if (sName == settings.m_strLimitColorName)
            pLine->bWrite(
                [&]
                {
                    pLine->SetColor(settings.m_crLimitColor);
                    pLine->Save(pLine->pGetDB(), true, false);
                });
    }
}

void CCompositeTraceView::GetGraphSettings(CGraphSettings& out)
{
    m_GraphSettings.m_strNotes = m_sNote1 + "\r\n" + m_sNote2;
    if (&out != &m_GraphSettings)
        out = m_GraphSettings;
    out.m_bZoomedIn = m_bZoomed;
    out.m_dZoomInStartFreq = GraphToSystemFreqUnit(m_ZoomGraph.dGetMinX());
    out.m_dZoomInStopFreq = GraphToSystemFreqUnit(m_ZoomGraph.dGetMaxX());
    out.m_CompositeTraces.clear();
    out.m_LimitLines.clear();
    for (const SUBSET_INFO& record : m_SubsetInfo)
    {
        if (!record.bVisible || !record.pObject)
            continue;
        if (record.eType == SUBSET_TRACE)
            out.m_CompositeTraces.push_back(
                static_cast<CCompositeTrace*>(record.pObject)->sGetName());
        else if (record.eType == SUBSET_LIMIT)
            out.m_LimitLines.push_back(static_cast<CLimitLine*>(record.pObject)->sGetName());
    }
}

// --- Titles

// Note 1 is the text up to the first line break, note 2 the rest without
// its line breaks.
void CCompositeTraceView::SetNotes(const CString& sNotes)
{
    const int nBreak = sNotes.Find("\r\n");
    if (nBreak < 0)
    {
        SetGraphNote1(sNotes);
        SetGraphNote2("");
        return;
    }
    CString sRest = sNotes.Mid(nBreak + 2);
    sRest.Replace("\r\n", "");
    SetGraphNote1(sNotes.Left(nBreak));
    SetGraphNote2(sRest);
}

void CCompositeTraceView::SetTitlePart(std::array<CString, 3>& line, int nPart,
                                       const CString& sText)
{
    line[static_cast<size_t>(nPart)] = utf8::Left(sText, TITLE_PART_CHARS);
}

void CCompositeTraceView::SetGraphNote1(const CString& sNote)
{
    m_sNote1 = sNote;
    SetTitlePart(m_TopTitles[0], 2, sNote);
}

void CCompositeTraceView::SetGraphNote2(const CString& sNote)
{
    m_sNote2 = sNote;
    SetTitlePart(m_TopTitles[1], 2, sNote);
}

void CCompositeTraceView::SetAmpUnitText(const CString& sText)
{
    SetTitlePart(m_TopTitles[0], 0, sText);
}

void CCompositeTraceView::SetFreqUnitText(CString& sUnitName)
{
    const CGraph& graph = GraphOnView();
    CString sStart;
    CString sStop;
    sStart.Format("%.2lf", graph.dGetMinX());
    sStop.Format("%.2lf", graph.dGetMaxX());
    CString sText = LexLoadString(IDS_FREQ_RANGE);
    sText.Replace("%1", sStart.c_str());
    sText.Replace("%2", sStop.c_str());
    sText += " ";
    sText += sUnitName;
    SetTitlePart(m_BottomTitle, 2, sText);
    sUnitName = sText;
}

void CCompositeTraceView::SetDateTime(const COleDateTime& dateTime)
{
    const QString sText = dateTimeText(dateTime);
    if (!sText.isEmpty())
        SetTitlePart(m_BottomTitle, 0, CString(sText.toUtf8().constData()));
}

CString CCompositeTraceView::sGetTitleLine(bool bBottom, int nLine) const
{
    const std::array<CString, 3>& line =
        bBottom ? m_BottomTitle : m_TopTitles[static_cast<size_t>(nLine)];
    return line[0] + "|" + line[1] + "|" + line[2];
}

void CCompositeTraceView::Refresh()
{
    CGraph& onView = GraphOnView();
    CGraph& other = OtherGraph(onView);
    onView.SetElement(GRAPH_PROP_MULTI_SUB_TITLES, 0, sGetTitleLine(false, 0));
    onView.SetElement(GRAPH_PROP_MULTI_SUB_TITLES, 1, sGetTitleLine(false, 1));
    onView.SetElement(GRAPH_PROP_MULTI_BOTTOM_TITLES, 0, sGetTitleLine(true, 0));
    const int nClear = -1;
    other.SetArray(GRAPH_PROP_MULTI_SUB_TITLES, &nClear, 0);
    other.SetArray(GRAPH_PROP_MULTI_BOTTOM_TITLES, &nClear, 0);
    m_MainGraph.Refresh();
    if (m_bZoomed)
        m_ZoomGraph.Refresh();
}

// --- Axes and colours

void CCompositeTraceView::SetSubsets(int nSubsets)
{
    m_nSubsets = nSubsets;
    OnBothGraphs(&CGraph::SetSubsets, nSubsets);
}

void CCompositeTraceView::SetPoints(int nPoints)
{
    m_nPoints = nPoints;
    OnBothGraphs(&CGraph::SetPoints, nPoints);
}

// Symmetric about 0 dB: half the divisions below (9 divisions give 4.5).
void CCompositeTraceView::ShowRYAxis(CGraph& graph)
{
    const double dPerDiv = m_GraphSettings.m_nDBPerDiv;
    const double dMin = -(m_GraphSettings.m_nAmpDivs / 2.0) * dPerDiv;
    graph.SetRYAxis(dMin, dMin + m_GraphSettings.m_nAmpDivs * dPerDiv);
    graph.SetRYAxisDivision(dPerDiv);
}

void CCompositeTraceView::SetEnvColors(const CGraphSettings& settings)
{
    SetBackgroundColor(settings.m_crBackgroundColor);
    SetGridColor(settings.m_crGridColor);
    SetTextColor(settings.m_crTextColor);
    SetTextFontSize(settings.m_nFontSize);
}

// --- Units

double CCompositeTraceView::SystemToGraphFreqUnit(double d) const
{
    return UnitsConvertFreq(d, FREQ_HZ, freqUnit(m_GraphSettings.m_nFreqUnit));
}

double CCompositeTraceView::GraphToSystemFreqUnit(double d) const
{
    return UnitsConvertFreq(d, freqUnit(m_GraphSettings.m_nFreqUnit), FREQ_HZ);
}

float CCompositeTraceView::SystemToGraphAmpUnit(float f) const
{
    return UnitsConvertAmp(f, AMP_DBM, ampUnit(m_GraphSettings.m_nAmpUnit));
}

float CCompositeTraceView::GraphToSystemAmpUnit(float f) const
{
    return UnitsConvertAmp(f, ampUnit(m_GraphSettings.m_nAmpUnit), AMP_DBM);
}

double CCompositeTraceView::ConvertGraphFreqUnit(double d, int eToUnit) const
{
    return UnitsConvertFreq(d, freqUnit(m_GraphSettings.m_nFreqUnit), freqUnit(eToUnit));
}

float CCompositeTraceView::ConvertGraphAmpUnit(float f, int eToUnit) const
{
    return UnitsConvertAmp(f, ampUnit(m_GraphSettings.m_nAmpUnit), ampUnit(eToUnit));
}

double CCompositeTraceView::ConvertToSystemFreqUnit(double d, int eFromUnit) const
{
    return UnitsConvertFreq(d, freqUnit(eFromUnit), FREQ_HZ);
}

float CCompositeTraceView::ConvertToSystemAmpUnit(float f, int eFromUnit) const
{
    return UnitsConvertAmp(f, ampUnit(eFromUnit), AMP_DBM);
}

// --- Zoom window

void CCompositeTraceView::GraphZoomingIn(double dStart, double dStop)
{
    // Before any notification the main graph counts as the event graph.
    CGraph& event = m_pEventGraph ? *m_pEventGraph : m_MainGraph;
    m_dZoomStart = std::max(dStart, event.dGetMinX());
    m_dZoomStop = std::min(dStop, event.dGetMaxX());
    if (&event == &m_MainGraph)
    {
        m_bZoomed = true;
        ApplyLayout();
    }
    m_ZoomGraph.SetZoomWindow(m_dZoomStart, m_dZoomStop);
    MakeSubsets(m_ZoomGraph);

    CString sFreqUnit = LexLoadString(static_cast<unsigned int>(m_GraphSettings.m_nFreqUnit));
    SetFreqUnitText(sFreqUnit);
    m_ZoomGraph.SetElement(GRAPH_PROP_MULTI_BOTTOM_TITLES, 0, sGetTitleLine(true, 0));
    if (&event == &m_ZoomGraph)
    {
        m_MainGraph.SetVerticalLine(m_dZoomStart, 1);
        m_MainGraph.SetVerticalLine(m_dZoomStop, 2);
    }
    Refresh();
    // The zoom graph is the one the commands act on from here, also while
    // its window cannot take the focus yet (a sheet open, the window not
    // active); its focus-in says the same again.
    m_pActiveGraph = &m_ZoomGraph;
    ApplyLayout();
    m_ZoomGraph.pGetWindow()->setFocus();
    TuneToWindow(m_dZoomStart, m_dZoomStop);
}

void CCompositeTraceView::OnZoomOut()
{
    m_bZoomed = false;
    m_MainGraph.SetVerticalLine(ZOOM_LINE_OFF, 1);
    m_MainGraph.SetVerticalLine(ZOOM_LINE_OFF, 2);
    CString sFreqUnit = LexLoadString(static_cast<unsigned int>(m_GraphSettings.m_nFreqUnit));
    SetFreqUnitText(sFreqUnit);
    m_ZoomGraph.SetElement(GRAPH_PROP_MULTI_BOTTOM_TITLES, 0, sGetTitleLine(true, 0));
    Refresh();
    // Only the main graph is on view.
    if (m_pActiveGraph)
        m_pActiveGraph = &m_MainGraph;
    ApplyLayout();
    m_MainGraph.pGetWindow()->setFocus();
    TuneToWindow(m_MainGraph.dGetMinX(), m_MainGraph.dGetMaxX());
}
