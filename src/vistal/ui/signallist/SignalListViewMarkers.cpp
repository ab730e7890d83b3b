// The signal list view's markers on the trace graph and the tuning of the
// receiver to the current row's signal.

#include "vistal/ui/signallist/SignalListView.h"

#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "support/TuneSettings.h"
#include "toolwell/AppAccess.h"
#include "units/NoValueMarks.h"
#include "vistal/ui/graph/CompositeTraceView.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>

#include <functional>

namespace
{
// Runs an action when the left button is released over the watched widget,
// before the widget handles the release.
class LeftReleaseWatch : public QObject
{
public:
    LeftReleaseWatch(QObject* pParent, std::function<void()> action)
        : QObject(pParent), m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton)
            m_action();
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    std::function<void()> m_action;
};

CCompositeTraceView* pGraph()
{
    return dynamic_cast<CCompositeTraceView*>(::pGetGraphView());
}

// The amplitude markers of one signal that has a frequency: one for each
// detector amplitude present and one for the A-B value.
void AddAmpMarkers(CCompositeTraceView& graph, const CSignal& signal)
{
    const double freq = signal.dGetFreq();
    if (freq == NOFREQ)
        return;
    if (signal.fGetPeakAmp() != NOVAL)
        graph.ShowPeakMarker(freq, signal.fGetPeakAmp());
    if (signal.fGetQPAmp() != NOVAL)
        graph.ShowQPMarker(freq, signal.fGetQPAmp());
    if (signal.fGetAvgAmp() != NOVAL)
        graph.ShowAvgMarker(freq, signal.fGetAvgAmp());
    if (signal.fGetABAmp() != NOVAL)
        graph.ShowdBMarker(freq, signal.fGetABAmp());
}
} // namespace

void CSignalListView::ConnectMarkersAndTuning()
{
    // Releases over the row headers; those over the cells come to
    // mouseReleaseEvent, after the grid has finished its selection.
    verticalHeader()->viewport()->installEventFilter(
        new LeftReleaseWatch(this, [this] { OnLButtonUp(); }));
    // The row-header press selects the row first (its current cell moves to
    // the first column), then says the current cell is in the row headers.
    QObject::connect(verticalHeader(), &QHeaderView::sectionPressed, this,
                     [this](int) { m_bCurrentInRowHeader = true; });
    QObject::connect(this, &QAbstractItemView::pressed, this,
                     [this](const QModelIndex&) { m_bCurrentInRowHeader = false; });
    QObject::connect(selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
                     [this](const QModelIndex&, const QModelIndex&)
                     { m_bCurrentInRowHeader = false; });
}

void CSignalListView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    CGridView::mouseReleaseEvent(pEvent);
    if (pEvent->button() == Qt::LeftButton)
        OnLButtonUp();
}

void CSignalListView::OnLButtonUp()
{
    // Cleared first also without a selection, so that repeated releases do
    // not add the same markers again.
    DoMarkers();
    TuneReceiver();
}

void CSignalListView::SetHighlightMarkers(bool bOn)
{
    if (CListSettings* settings = pGetListSettings())
        settings->m_bHighLightMarkers = bOn;
    DoMarkers();
}

void CSignalListView::SetAmplitudeMarkers(bool bOn)
{
    if (CListSettings* settings = pGetListSettings())
        settings->m_bAmpMarkers = bOn;
    DoMarkers();
}

void CSignalListView::DoMarkers()
{
    CCompositeTraceView* graph = pGraph();
    if (!graph)
        return;
    graph->ClearAllMarkers();
    const CListSettings* settings = pGetListSettings();
    if (!settings)
        return;
    if (settings->m_bAmpMarkers)
        DisplayAmpMarkers();
    if (settings->m_bHighLightMarkers)
        DisplayHighlightMarkers();
}

void CSignalListView::DisplayAmpMarkers()
{
    CCompositeTraceView* graph = pGraph();
    if (!graph)
        return;
    for (unsigned long row = 1; row <= Grid().GetRowCount(); ++row)
        if (const auto* signal = static_cast<const CSignal*>(Grid().GetItemDataPtr(row)))
            AddAmpMarkers(*graph, Snapshot(*signal));
    graph->RefreshMarkers();
}

void CSignalListView::ShowAmpMarker(CSignal* pSignal)
{
    CCompositeTraceView* graph = pGraph();
    if (!graph || !pSignal)
        return;
    const CSignal signal = Snapshot(*pSignal);
    if (signal.dGetFreq() == NOFREQ)
        return;
    AddAmpMarkers(*graph, signal);
    graph->RefreshMarkers();
}

void CSignalListView::DisplayHighlightMarkers()
{
    CCompositeTraceView* graph = pGraph();
    if (!graph)
        return;
    for (unsigned long row : GetSelectedRows())
    {
        const auto* pSignal = static_cast<const CSignal*>(Grid().GetItemDataPtr(row));
        if (!pSignal)
            continue;
        const CSignal signal = Snapshot(*pSignal);
        const double freq = signal.dGetFreq();
        if (freq == NOFREQ)
            continue;
        // The first detector amplitude present, else the A-B value.
        bool bShown = false;
        for (float amp : {signal.fGetPeakAmp(), signal.fGetQPAmp(), signal.fGetAvgAmp()})
            if (!bShown && amp != NOVAL)
            {
                graph->ShowHighlightMarker(freq, amp);
                bShown = true;
            }
        if (!bShown && signal.fGetABAmp() != NOVAL)
            graph->ShowdBHighlightMarker(freq, signal.fGetABAmp());
    }
    graph->RefreshMarkers();
}

void CSignalListView::TuneReceiver()
{
    CSession* session = ::pGetSession();
    if (!session || !m_bCurrentInRowHeader)
        return;
    if (session->GetTuneSettings().m_lTune == 0)
        return;
    const unsigned long row = GetCurrentRow();
    const auto* pSignal = row ? static_cast<const CSignal*>(Grid().GetItemDataPtr(row)) : nullptr;
    if (!pSignal)
        return;
    // The test tunes from a copy: the worker may write the signal meanwhile.
    const CSignal signal = Snapshot(*pSignal);
    session->TuneReceiver(&signal);
}
