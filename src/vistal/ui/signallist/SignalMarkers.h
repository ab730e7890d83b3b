#pragma once
// CSignalMarkers: the markers a signal list view keeps on the trace graph,
// by signal, so that a change of a few signals changes only their markers.
// A signal's amplitude markers are one for each detector amplitude present
// and one for the A-B value, at its frequency; the highlight markers one
// for each selected signal, at its first detector amplitude present, else
// at its A-B value. The highlight markers stay above the amplitude markers:
// they are drawn again after any amplitude marker was added.
//
// Each marker is added to the graph once and removed when its signal's
// values change, its signal goes or the kind is switched off; the graph is
// asked to draw once for all the changes made (Refresh). The markers of a
// signal removed from the list stay until the next Refresh (Retire). The markers are those of one
// graph: a change of graph, a graph whose markers were cleared meanwhile or one holding markers the
// view did not make (another list view's) is cleared and the markers forgotten (bAdopt); bKeeps
// tells whether the markers kept are still the graph's.
//
// Data: the graph (not owned), each signal's values and marker ids (the
// signals are compared only, never read), the highlight values and ids, the
// retired ids, and whether anything changed since the last Refresh.
// User-interface thread only.

#include <cstddef>
#include <unordered_map>
#include <vector>

class CCompositeTraceView;
class CSignal;

class CSignalMarkers
{
public:
    // The values a signal's markers are drawn from.
    struct Values
    {
        double freq = 0.0;
        float peak = 0.0f;
        float qp = 0.0f;
        float avg = 0.0f;
        float ab = 0.0f;
        bool operator==(const Values&) const = default;
    };
    static Values ValuesOf(const CSignal& signal);

    // Takes the graph the markers are on; unless bKeeps, the graph is
    // cleared and every marker forgotten. False for a null graph (everything
    // is forgotten).
    bool bAdopt(CCompositeTraceView* pGraph);
    // Whether the graph's markers are the ones kept here.
    bool bKeeps(const CCompositeTraceView* pGraph) const;

    // The signal's amplitude markers as its values ask (none without a
    // frequency); unchanged values change nothing.
    void ShowAmplitudes(const CSignal* pSignal, const Values& values);
    void HideAmplitudes(const CSignal* pSignal);
    // The amplitude markers of every signal not in shown removed.
    template <class Shown> void KeepAmplitudesOf(const Shown& bShown)
    {
        std::vector<const CSignal*> gone;
        for (const auto& [signal, marks] : m_amplitudes)
            if (!bShown(signal))
                gone.push_back(signal);
        for (const CSignal* signal : gone)
            HideAmplitudes(signal);
    }
    // The highlight markers of these values, in their order.
    void ShowHighlights(const std::vector<Values>& selected);
    // The signal's amplitude markers go at the next Refresh.
    void Retire(const CSignal* pSignal);
    // Removes the retired markers and lets the graph draw every change.
    void Refresh();

private:
    struct Marks
    {
        Values values;
        std::vector<unsigned int> ids;
    };
    void Remove(std::vector<unsigned int>& ids);
    // The signal's amplitude marker ids, no longer kept for it.
    std::vector<unsigned int> TakeAmplitudes(const CSignal* pSignal);

    CCompositeTraceView* m_pGraph = nullptr;
    // The graph's count of clears when the markers were last made.
    unsigned long m_nClears = 0;
    std::unordered_map<const CSignal*, Marks> m_amplitudes;
    std::size_t m_nAmplitudeIds = 0;
    std::vector<Values> m_highlightValues;
    std::vector<unsigned int> m_highlights;
    std::vector<unsigned int> m_retired;
    // Amplitude markers added after the highlight markers.
    bool m_bHighlightsUnder = false;
    bool m_bChanged = false;
};
