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
#include <mutex>
#include <shared_mutex>
#include <unordered_set>
#include <utility>
#include <vector>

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
    const CListSettings* settings = pGetListSettings();
    if (!m_markers.bAdopt(pGraph()))
        return;
    const bool bAmp = settings && settings->m_bAmpMarkers;
    std::unordered_set<const CSignal*> shown;
    if (bAmp)
    {
        std::vector<std::pair<const CSignal*, CSignalMarkers::Values>> values;
        values.reserve(Grid().GetRowCount());
        {
            std::shared_lock<std::shared_mutex> lock;
            if (m_pSignalList)
                lock = std::shared_lock(*m_pSignalList->pGetLock());
            for (unsigned long row = 1; row <= Grid().GetRowCount(); ++row)
                if (const auto* signal = static_cast<const CSignal*>(Grid().GetItemDataPtr(row)))
                    values.emplace_back(signal, CSignalMarkers::ValuesOf(*signal));
        }
        shown.reserve(values.size());
        for (const auto& [signal, value] : values)
        {
            shown.insert(signal);
            m_markers.ShowAmplitudes(signal, value);
        }
    }
    m_markers.KeepAmplitudesOf([&shown](const CSignal* signal)
                               { return shown.count(signal) != 0; });
    ShowHighlightMarkers();
    m_markers.Refresh();
}

void CSignalListView::FollowMarkersOf(const std::vector<const CSignal*>& signals)
{
    // Markers another view or a clear took away are all drawn again.
    if (!m_markers.bKeeps(pGraph()))
    {
        DoMarkers();
        return;
    }
    const CListSettings* settings = pGetListSettings();
    if (settings && settings->m_bAmpMarkers)
        for (const CSignal* signal : signals)
        {
            if (Grid().FindRow(signal) == 0)
                m_markers.HideAmplitudes(signal);
            else
                m_markers.ShowAmplitudes(signal, CSignalMarkers::ValuesOf(Snapshot(*signal)));
        }
    ShowHighlightMarkers();
    m_markers.Refresh();
}

void CSignalListView::ShowAmpMarker(CSignal* pSignal)
{
    if (!pSignal)
        return;
    FollowMarkersOf({pSignal});
}

void CSignalListView::ShowHighlightMarkers()
{
    const CListSettings* settings = pGetListSettings();
    std::vector<CSignalMarkers::Values> selected;
    if (settings && settings->m_bHighLightMarkers)
        for (unsigned long row : GetSelectedRows())
            if (const auto* signal = static_cast<const CSignal*>(Grid().GetItemDataPtr(row)))
                selected.push_back(CSignalMarkers::ValuesOf(Snapshot(*signal)));
    m_markers.ShowHighlights(selected);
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
