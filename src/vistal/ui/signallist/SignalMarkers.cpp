/*
 * Keeps the graph's marker ids per signal, plus the highlight ids and the retired ids, and counts
 * them so that bKeeps can compare the total with the graph's own count. Every removal goes through
 * Remove, which marks a change. Refresh then removes the retired ids and asks the graph to redraw
 * once. Every call except bAdopt and Refresh uses the graph directly, so it needs a graph taken by
 * bAdopt first.
 */
#include "vistal/ui/signallist/SignalMarkers.h"

#include "ordovan/Signal.h"
#include "units/NoValueMarks.h"
#include "vistal/ui/graph/CompositeTraceView.h"

#include <utility>

CSignalMarkers::Values CSignalMarkers::ValuesOf(const CSignal& signal)
{
    return Values{signal.dGetFreq(), signal.fGetPeakAmp(), signal.fGetQPAmp(), signal.fGetAvgAmp(),
                  signal.fGetABAmp()};
}

bool CSignalMarkers::bKeeps(const CCompositeTraceView* pGraph) const
{
    // Every id held here. For example, two signals with four and three amplitude markers, two
    // highlights and one retired id give ten; a graph reporting eleven is not kept.
    const std::size_t nOwn = m_nAmplitudeIds + m_highlights.size() + m_retired.size();
    return pGraph && pGraph == m_pGraph && pGraph->nGetMarkerClearCount() == m_nClears &&
           pGraph->nGetMarkerCount() == nOwn;
}

bool CSignalMarkers::bAdopt(CCompositeTraceView* pGraph)
{
    if (bKeeps(pGraph))
        return true;
    m_amplitudes.clear();
    m_nAmplitudeIds = 0;
    m_highlightValues.clear();
    m_highlights.clear();
    m_retired.clear();
    m_bHighlightsUnder = false;
    m_pGraph = pGraph;
    if (!pGraph)
        return false;
    // Cleared first, so the clear count recorded includes this clear and bKeeps holds until the
    // graph is cleared again elsewhere.
    pGraph->ClearAllMarkers();
    m_nClears = pGraph->nGetMarkerClearCount();
    return true;
}

void CSignalMarkers::Remove(std::vector<unsigned int>& ids)
{
    if (ids.empty())
        return;
    m_pGraph->RemoveMarkers(ids);
    ids.clear();
    m_bChanged = true;
}

void CSignalMarkers::ShowAmplitudes(const CSignal* pSignal, const Values& values)
{
    if (values.freq == NOFREQ)
    {
        HideAmplitudes(pSignal);
        return;
    }
    // Creates an empty entry for a new signal; it is erased below if no marker is made.
    Marks& marks = m_amplitudes[pSignal];
    if (!marks.ids.empty() && marks.values == values)
        return;
    // The count is lowered before Remove empties the ids.
    m_nAmplitudeIds -= marks.ids.size();
    Remove(marks.ids);
    marks.values = values;
    // One marker per value present, in the order peak, QP, average, A-B; a signal with only peak
    // and average gets two ids.
    if (values.peak != NOVAL)
        marks.ids.push_back(m_pGraph->ShowPeakMarker(values.freq, values.peak));
    if (values.qp != NOVAL)
        marks.ids.push_back(m_pGraph->ShowQPMarker(values.freq, values.qp));
    if (values.avg != NOVAL)
        marks.ids.push_back(m_pGraph->ShowAvgMarker(values.freq, values.avg));
    if (values.ab != NOVAL)
        marks.ids.push_back(m_pGraph->ShowdBMarker(values.freq, values.ab));
    m_nAmplitudeIds += marks.ids.size();
    if (marks.ids.empty())
    {
        m_amplitudes.erase(pSignal);
        return;
    }
    m_bChanged = true;
    // New amplitude markers lie over any highlights, so the next ShowHighlights draws them again
    // even for the same values.
    m_bHighlightsUnder = m_bHighlightsUnder || !m_highlights.empty();
}

std::vector<unsigned int> CSignalMarkers::TakeAmplitudes(const CSignal* pSignal)
{
    const auto it = m_amplitudes.find(pSignal);
    if (it == m_amplitudes.end())
        return {};
    std::vector<unsigned int> ids = std::move(it->second.ids);
    m_nAmplitudeIds -= ids.size();
    m_amplitudes.erase(it);
    return ids;
}

void CSignalMarkers::HideAmplitudes(const CSignal* pSignal)
{
    std::vector<unsigned int> ids = TakeAmplitudes(pSignal);
    Remove(ids);
}

void CSignalMarkers::Retire(const CSignal* pSignal)
{
    const std::vector<unsigned int> ids = TakeAmplitudes(pSignal);
    // The ids stay on the graph and in bKeeps' count until Refresh removes them.
    m_retired.insert(m_retired.end(), ids.begin(), ids.end());
}

void CSignalMarkers::ShowHighlights(const std::vector<Values>& selected)
{
    if (selected == m_highlightValues && !m_bHighlightsUnder)
        return;
    Remove(m_highlights);
    m_highlightValues = selected;
    m_bHighlightsUnder = false;
    for (const Values& values : selected)
    {
        if (values.freq == NOFREQ)
            continue;
        // The first detector amplitude present, else the A-B value.
        bool bShown = false;
        // For example, peak absent, QP 40 and average 35 give one highlight at 40.
        for (float amp : {values.peak, values.qp, values.avg})
            if (!bShown && amp != NOVAL)
            {
                m_highlights.push_back(m_pGraph->ShowHighlightMarker(values.freq, amp));
                bShown = true;
            }
        if (!bShown && values.ab != NOVAL)
            m_highlights.push_back(m_pGraph->ShowdBHighlightMarker(values.freq, values.ab));
    }
    m_bChanged = m_bChanged || !m_highlights.empty();
}

void CSignalMarkers::Refresh()
{
    if (!m_pGraph)
        return;
    Remove(m_retired);
    // The flag is reset, and its old value decides whether the single redraw happens.
    if (std::exchange(m_bChanged, false))
        m_pGraph->RefreshMarkers();
}
