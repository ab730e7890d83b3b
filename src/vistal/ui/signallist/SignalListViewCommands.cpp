// The signal list's selection rule, column moves, keys, double click, pop-up
// menu and commands: deleting and inserting signals, the ambient list and a
// new measurement of the selected signals.

#include "vistal/ui/signallist/SignalListView.h"

#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "platform/FlagScope.h"
#include "processes/rostel/ListSettingsProcess.h"
#include "toolwell/AppAccess.h"
#include "toolwell/UserMessages.h"
#include "vistal/ui/common/CommandMenu.h"
#include "vistal/ui/settings/ListSettingsDlg.h"
#include "widgery/ui/WindowRecords.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QtGlobal>

#include <memory>
#include <stdexcept>

// Refuses a selection more than one column wide, unless it is of whole rows.
class CSignalListView::SelectionRule : public QItemSelectionModel
{
public:
    SelectionRule(QAbstractItemModel* pModel, QObject* pParent)
        : QItemSelectionModel(pModel, pParent)
    {
    }

    void select(const QItemSelection& selection,
                QItemSelectionModel::SelectionFlags command) override
    {
        if (command & (Select | Toggle))
        {
            const int lastColumn = model() ? model()->columnCount() - 1 : 0;
            for (const QItemSelectionRange& range : selection)
            {
                const bool bWholeRows =
                    (command & Rows) || (range.left() == 0 && range.right() == lastColumn);
                if (!CanChangeSelection(static_cast<unsigned long>(range.left()) + 1,
                                        static_cast<unsigned long>(range.right()) + 1, bWholeRows))
                    return;
            }
        }
        QItemSelectionModel::select(selection, command);
    }
    using QItemSelectionModel::select;
};

namespace
{
CMessageTarget* pMainWindow()
{
    IApplication* app = pGetApp();
    return app ? app->pGetMainWnd() : nullptr;
}

// A change of the test's ambient list made while the view ignores its list's
// notifications; a failure is only noted, the rows keep their marks.
template <class F> void ChangeAmbientList(CSignalListView& view, const char* szWhat, F&& change)
{
    CSignalListView::IgnoreNotifications ignoring(view);
    try
    {
        change();
    }
    catch (const std::exception& e)
    {
        qWarning("%s failed: %s", szWhat, e.what());
    }
}
} // namespace

void CSignalListView::ConnectEditing()
{
    // Typing or a click on the current cell edits it; a double click on a
    // data row opens the settings instead.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Whole rows from the row headers, single columns from the column
    // headers or the cells.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    QItemSelectionModel* previous = selectionModel();
    setSelectionModel(new SelectionRule(&Grid(), this));
    delete previous;
    horizontalHeader()->setSectionsMovable(true);
    QObject::connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
                     [this](int, int nOldVisual, int nNewVisual)
                     { OnHeaderSectionMoved(nOldVisual, nNewVisual); });
}

bool CSignalListView::CanChangeSelection(unsigned long nLeft, unsigned long nRight, bool bWholeRows)
{
    return bWholeRows || nRight < nLeft + 1;
}

bool CSignalListView::OnSelDragColsStart(unsigned long nFirst, unsigned long nLast)
{
    return nFirst == nLast;
}

bool CSignalListView::OnSelDragColsDrop(unsigned long nFirst, unsigned long /*nLast*/,
                                        unsigned long nDrop)
{
    CListSettings* settings = pGetListSettings();
    if (nDrop == nFirst || !settings || nFirst < 1 || nFirst > settings->GetColumnNames().size())
        return true;
    settings->MoveColumnNameTo(static_cast<unsigned int>(nDrop - 1),
                               settings->GetColumnNames()[nFirst - 1]);
    Grid().MoveCol(nFirst, nDrop);
    FitLastColumn();
    return true;
}

void CSignalListView::OnHeaderSectionMoved(int nOldVisual, int nNewVisual)
{
    if (m_bUndoingSectionMove)
        return;
    // The header keeps visual and logical order equal: Qt's move is undone
    // and the column itself is moved in the grid and in the column order.
    {
        const CFlagScope undoing(m_bUndoingSectionMove);
        horizontalHeader()->moveSection(nNewVisual, nOldVisual);
    }
    const auto first = static_cast<unsigned long>(nOldVisual) + 1;
    // Qt gives the final place; the drop is counted before the move.
    const auto drop = static_cast<unsigned long>(nNewVisual) + (nNewVisual > nOldVisual ? 2 : 1);
    if (OnSelDragColsStart(first, first))
        OnSelDragColsDrop(first, first, drop);
}

bool CSignalListView::bIdle() const
{
    CMessageTarget* main = pMainWindow();
    if (!main)
        return false;
    CCmdUI cmd;
    main->SendMessage(WM_UPDATE_CMDUI_IDLE, 0, reinterpret_cast<LPARAM>(&cmd));
    return cmd.bEnabled;
}

void CSignalListView::AskMainWindow(UINT nMessage, CCmdUI& cmd)
{
    if (CMessageTarget* main = pMainWindow())
        main->SendMessage(nMessage, 0, reinterpret_cast<LPARAM>(&cmd));
}

void CSignalListView::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Delete && bIdle())
    {
        CWaitCursor wait;
        DeleteSelectedSignals();
    }
    CGridView::keyPressEvent(pEvent);
}

void CSignalListView::keyReleaseEvent(QKeyEvent* pEvent)
{
    if (!pEvent->isAutoRepeat() && bIdle())
    {
        switch (pEvent->key())
        {
        case Qt::Key_Up:
        case Qt::Key_Down:
            DoMarkers();
            TuneReceiver();
            break;
        case Qt::Key_Insert:
            InsertNewSignal();
            break;
        case Qt::Key_C:
            if (pEvent->modifiers() & Qt::ControlModifier)
                CopyToClipBoard();
            break;
        default:
            break;
        }
    }
    CGridView::keyReleaseEvent(pEvent);
}

void CSignalListView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (indexAt(pEvent->position().toPoint()).isValid() && Grid().GetRowCount() > 0)
    {
        pEvent->accept();
        if (bIdle())
            OnDataRowDoubleClick();
        return;
    }
    CGridView::mouseDoubleClickEvent(pEvent);
}

void CSignalListView::OnDataRowDoubleClick()
{
    CSession* session = ::pGetSession();
    if (!session)
        return;
    // A process of its own, a copy of the settings in use, for the sheet's
    // lifetime; the sheet's Apply and OK hand its settings to the view.
    CListSettingsProcess process;
    CListSettingsDlg sheet(session, process, this, "", 0);
    sheet.DoModal();
}

void CSignalListView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    TrackContextMenu(pEvent->globalPos());
    pEvent->accept();
}

// Menu 172's first sub-menu with the commands' states; a command chosen runs
// here when it is the view's own, otherwise in the main window.
void CSignalListView::TrackContextMenu(const QPoint& globalPos)
{
    TrackCommandMenu(
        IDR_LIST_MENU, this, globalPos, [this](CCmdUI& cmd) { return bOnUpdateCommand(cmd); },
        [this](UINT nId) { return bOnCommand(nId); });
}

bool CSignalListView::bOnCommand(UINT nId)
{
    switch (nId)
    {
    case ID_LIST_REMEASURE:
        OnListRemeasure();
        return true;
    case ID_SAVE_TO_AMBIENT:
        OnSaveToAmbientList();
        return true;
    case ID_REMOVE_FROM_AMBIENT:
        OnRemoveFromAmbientList();
        return true;
    case ID_PRINT_LIST:
        DoPrint();
        return true;
    default:
        return false;
    }
}

bool CSignalListView::bOnUpdateCommand(CCmdUI& cmd)
{
    switch (cmd.nID)
    {
    case ID_PRINT_LIST:
        OnUpdatePrintList(cmd);
        return true;
    case ID_SAVE_TO_AMBIENT:
    case ID_REMOVE_FROM_AMBIENT:
        OnUpdateSaveToAmbientList(cmd);
        return true;
    case ID_LIST_REMEASURE:
        OnUpdateListRemeasure(cmd);
        return true;
    default:
        return false;
    }
}

void CSignalListView::OnUpdateSaveToAmbientList(CCmdUI& cmd)
{
    if (GetSelectedRows().empty())
        cmd.bEnabled = false;
    else
        AskMainWindow(WM_UPDATE_CMDUI_NOT_RUNNING, cmd);
}

void CSignalListView::OnUpdateListRemeasure(CCmdUI& cmd)
{
    if (Grid().GetRowCount() == 0)
        cmd.bEnabled = false;
    else
        AskMainWindow(WM_UPDATE_CMDUI_IDLE, cmd);
}

void CSignalListView::OnUpdatePrintList(CCmdUI& cmd)
{
    if (Grid().GetRowCount() == 0)
        cmd.bEnabled = false;
    else
        AskMainWindow(WM_UPDATE_CMDUI_NOT_RUNNING, cmd);
}

void CSignalListView::OnListRemeasure()
{
    if (CMessageTarget* main = pMainWindow())
        main->SendMessage(WM_COMMAND, ID_TEST_MEASURE, 0);
}

std::vector<CSignal*> CSignalListView::SelectedSignals() const
{
    std::vector<CSignal*> signals;
    for (unsigned long row : GetSelectedRows())
        if (CSignal* signal = pSignalAt(row))
            signals.push_back(signal);
    return signals;
}

void CSignalListView::DeleteSelectedSignals()
{
    const std::vector<unsigned long> rows = GetSelectedRows();
    if (rows.empty())
        return;
    // A run keeps pointers to the test's signals: none is taken from it then.
    if (const CSession* test = CSession::pGetTestOf(m_pSignalList);
        test && test->bRefuseEdit(CSession::EDIT_TEST, this))
        return;
    {
        RedrawLock lock(*this);
        std::vector<CSignal*> deleted;
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        {
            if (CSignal* signal = pSignalAt(*row))
                deleted.push_back(signal);
            DeleteSignal(*row);
        }
        if (m_pSignalList)
        {
            // The list keeps the signals in the undo record; this view has
            // removed its rows already and is not told. The signals left may
            // be selected now (a lower duplicate of one that went, the next
            // of the top N): every row is derived again.
            m_pSignalList->DeleteToUndo(deleted, CNodeSender(this));
            if (CSession* session = ::pGetSession())
                m_pSignalList->UpdateDuplicateState(session->fGetPercentFreqUncert());
            TakeWholeNotice();
        }
        // The copy buffer may hold signals that went.
        ClearCopyBuffer();
    }
    FollowNotices();
    DoMarkers();
}

void CSignalListView::InsertNewSignal()
{
    if (!m_pSignalList)
        return;
    // The list owns it once inserted; its views, this one included, add
    // its row, here at once: below the one row selected.
    auto signal = std::make_unique<CSignal>();
    signal->SetFreq(0.0);
    m_pSignalList->Insert(signal.release(), nullptr);
    FollowNotices();
}

void CSignalListView::OnSaveToAmbientList()
{
    std::vector<CSignal*> saved;
    for (unsigned long row : GetSelectedRows())
        if (CSignal* signal = pSignalAt(row))
            saved.push_back(signal);
    // The list marks them and tells its views, this one too: which rows the
    // settings select depends on the ambient states.
    if (saved.empty() || !m_pSignalList || !m_pSignalList->SetAmbient(saved, true))
        return;
    if (CSession* session = ::pGetSession())
        ChangeAmbientList(*this, "Saving signals to the ambient list",
                          [&] { session->InsertAmbient(saved); });
    FollowNotices();
}

void CSignalListView::OnRemoveFromAmbientList()
{
    std::vector<CSignal*> ambients;
    for (unsigned long row : GetSelectedRows())
    {
        CSignal* signal = pSignalAt(row);
        if (signal && Snapshot(*signal).bGetAmbient())
            ambients.push_back(signal);
    }
    // As on saving: the list clears the marks and tells its views.
    if (ambients.empty() || !m_pSignalList || !m_pSignalList->SetAmbient(ambients, false))
        return;
    if (CSession* session = ::pGetSession())
        ChangeAmbientList(*this, "Removing signals from the ambient list",
                          [&] { session->DeleteAmbientsFromAmbientList(ambients); });
    FollowNotices();
}
