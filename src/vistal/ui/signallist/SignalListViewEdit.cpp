// The signal list's cell edits: each edited column writes its value back
// into the row's signal.

#include "vistal/ui/signallist/SignalListView.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Session.h"
#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "toolwell/AppAccess.h"
#include "toolwell/MessageFunctions.h"
#include "units/Units.h"
#include "units/UnitsChecked.h"
#include "widgery/ui/QtText.h"

#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>

namespace
{
// The decimal number that the text starts with; 0 when it starts with none.
double dLeadingDecimal(const CString& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// The whole number (optional sign and digits) that the text starts with; 0
// when it starts with none.
long nLeadingWhole(const CString& text)
{
    return std::strtol(text.c_str(), nullptr, 10);
}

bool bIsText(const CString& text, unsigned int nId)
{
    return text == LexLoadString(nId);
}

// "%1 must be a number": a cell's value that is no finite number in its
// column's range once converted to the unit it is kept in.
constexpr unsigned int IDS_CELL_NOT_A_NUMBER = 4819;

// The name of grid column nCol (1-based) as the message names it: the
// header up to its unit line.
CString cellColumnName(const CListSettings& settings, unsigned long nCol)
{
    const std::vector<COLUMN_NAMES>& columns = settings.GetColumnNames();
    if (nCol < 1 || nCol > columns.size())
        return CString();
    CString name = settings.sGetColumnName(columns[nCol - 1]);
    name.TrimLeft();
    name.TrimRight();
    return name;
}
} // namespace

CSignal* CSignalListView::pSignalAt(unsigned long nRow) const
{
    return static_cast<CSignal*>(Grid().GetItemDataPtr(nRow));
}

std::shared_mutex* CSignalListView::pDataLock() const
{
    if (m_pSignalList)
        return m_pSignalList->pGetLock();
    CSession* session = ::pGetSession();
    return session ? &session->GetDataLock() : nullptr;
}

void CSignalListView::EditSignal(CSignal& signal, const std::function<void(CSignal&)>& write)
{
    // The view's own edits reach none of its notices: the next pass derives
    // every row again.
    TakeWholeNotice();
    std::shared_mutex* lock = pDataLock();
    if (!lock)
    {
        write(signal);
        return;
    }
    std::unique_lock hold(*lock);
    write(signal);
}

void CSignalListView::commitData(QWidget* pEditor)
{
    // An edit that changed the cell's text is acted on once its editor has
    // closed, so that a message box of the update cannot end the edit again.
    const unsigned long row = GetEditRow();
    const unsigned long col = GetEditCol();
    const bool bOwnEditor = pEditor == pGetEditor() && row != 0;
    const QString before = Grid().GetValue(row, col);
    CGridView::commitData(pEditor);
    if (bOwnEditor && Grid().GetValue(row, col) != before)
        m_pendingEdit = std::make_pair(row, col);
}

void CSignalListView::closeEditor(QWidget* pEditor, QAbstractItemDelegate::EndEditHint hint)
{
    CGridView::closeEditor(pEditor, hint);
    // Notices taken while the editor was open are followed now.
    if (m_pending.bFollow && !pGetEditor())
        ScheduleFollow(std::chrono::steady_clock::now());
    if (!m_pendingEdit || pGetEditor())
        return;
    const auto [row, col] = *m_pendingEdit;
    m_pendingEdit.reset();
    OnEndEditing(row, col);
}

void CSignalListView::OnTextRefused(unsigned long nRow, unsigned long nCol)
{
    if (const CListSettings* settings = pGetListSettings())
        WarningMessage(IDS_CELL_NOT_A_NUMBER, this, cellColumnName(*settings, nCol).c_str());
    if (CSignal* signal = pSignalAt(nRow))
        ShowSignal(nRow, signal);
}

bool CSignalListView::OnEndEditing(unsigned long nRow, unsigned long nCol)
{
    using Update = void (CSignalListView::*)(unsigned long, unsigned long);
    static const std::pair<COLUMN_NAMES, Update> UPDATES[] = {
        {COL_FREQUENCY, &CSignalListView::UpdateFrequency},
        {COL_FREQ_UNCERT, &CSignalListView::UpdateFreqUncert},
        {COL_PEAK, &CSignalListView::UpdatePeakAmp},
        {COL_QP, &CSignalListView::UpdateQPAmp},
        {COL_AVG, &CSignalListView::UpdateAvgAmp},
        {COL_CORRECTION, &CSignalListView::UpdateTotalCorrection},
        {COL_RBW, &CSignalListView::UpdateRBW},
        {COL_VBW, &CSignalListView::UpdateVBW},
        {COL_TRACE_NAME, &CSignalListView::UpdateTraceName},
        {COL_DUPLICATE, &CSignalListView::UpdateDuplicate},
        {COL_POTENTIAL_AMBIENT, &CSignalListView::UpdatePotentialAmbient},
        {COL_COMMENT, &CSignalListView::UpdateComment},
        {COL_TOWER, &CSignalListView::UpdateTower},
        {COL_TABLE, &CSignalListView::UpdateTable},
        {COL_POLARITY, &CSignalListView::UpdatePolarity},
    };
    const CListSettings* settings = pGetListSettings();
    if (!settings || nCol < 1 || nCol > settings->GetColumnNames().size())
        return true;
    // While a run works its signals are the run's: a cell edit is refused
    // and the row shows the signal's values again (a paused run allows it).
    if (const CSession* test = CSession::pGetTestOf(m_pSignalList);
        test && test->bRefuseEdit(CSession::EDIT_SIGNAL_CELLS, this))
    {
        if (CSignal* signal = pSignalAt(nRow))
            ShowSignal(nRow, signal);
        return true;
    }
    const COLUMN_NAMES column = settings->GetColumnNames()[nCol - 1];
    for (const auto& [k, update] : UPDATES)
        if (k == column)
            (this->*update)(nRow, nCol);
    return true;
}

void CSignalListView::UpdateFrequency(unsigned long nRow, unsigned long nCol)
{
    CSignal* signal = pSignalAt(nRow);
    if (!signal)
        return;
    const double value = dLeadingDecimal(FromQString(Grid().GetValue(nRow, nCol)));
    const auto unit = static_cast<FREQUNITS>(ListSettings().m_nFreqUnit);
    const std::optional<double> hz = UnitsConvertFreqChecked(value, unit, FREQ_HZ);
    if (!hz)
    {
        WarningMessage(IDS_CELL_NOT_A_NUMBER, this, cellColumnName(ListSettings(), nCol).c_str());
        ShowSignal(nRow, signal);
        return;
    }
    if (value >= 0)
    {
        EditSignal(*signal, [hz = *hz](CSignal& s) { s.SetFreq(hz); });
        if (m_pSignalList)
        {
            m_pSignalList->UpdateFrequency(signal);
            if (CSession* session = ::pGetSession())
                m_pSignalList->UpdateDuplicateState(session->fGetPercentFreqUncert());
        }
    }
    else
        WarningMessage(IDS_NO_NEGATIVE, this);
    // Shows the old value again after a refusal.
    ShowSignal(nRow, signal);
    DoMarkers();
}

void CSignalListView::UpdateFreqUncert(unsigned long nRow, unsigned long nCol)
{
    CSignal* signal = pSignalAt(nRow);
    if (!signal)
        return;
    const double value = dLeadingDecimal(FromQString(Grid().GetValue(nRow, nCol)));
    const auto unit = static_cast<FREQUNITS>(ListSettings().m_nFreqUnit);
    // The uncertainty is kept as a float of Hz.
    const std::optional<float> hz = UnitsConvertFreqToFloat(value, unit, FREQ_HZ);
    if (!hz)
    {
        WarningMessage(IDS_CELL_NOT_A_NUMBER, this, cellColumnName(ListSettings(), nCol).c_str());
        ShowSignal(nRow, signal);
        return;
    }
    if (value >= 0)
    {
        EditSignal(*signal, [hz = *hz](CSignal& s) { s.SetFreqUncertainty(hz); });
        CSession* session = ::pGetSession();
        if (m_pSignalList && session)
            m_pSignalList->UpdateDuplicateState(session->fGetPercentFreqUncert());
    }
    else
    {
        WarningMessage(IDS_NO_NEGATIVE, this);
        Grid().SetValue(nRow, nCol, QString());
    }
    ShowSignal(nRow, signal);
}

void CSignalListView::UpdateAmp(unsigned long nRow, unsigned long nCol, void (CSignal::*set)(float))
{
    CSignal* signal = pSignalAt(nRow);
    if (!signal)
        return;
    const double value = dLeadingDecimal(FromQString(Grid().GetValue(nRow, nCol)));
    // Only a level the list can show in every unit is kept.
    const std::optional<float> dBm =
        UnitsConvertAmpChecked(value, static_cast<AMPUNITS>(ListSettings().m_nAmpUnit), AMP_DBM);
    if (!dBm)
    {
        WarningMessage(IDS_CELL_NOT_A_NUMBER, this, cellColumnName(ListSettings(), nCol).c_str());
        ShowSignal(nRow, signal);
        return;
    }
    EditSignal(*signal, [set, dBm = *dBm](CSignal& s) { (s.*set)(dBm); });
    // The row is not shown again: its limit columns keep their values.
    DoMarkers();
}

void CSignalListView::UpdatePeakAmp(unsigned long nRow, unsigned long nCol)
{
    UpdateAmp(nRow, nCol, &CSignal::SetPeakAmp);
}

void CSignalListView::UpdateQPAmp(unsigned long nRow, unsigned long nCol)
{
    UpdateAmp(nRow, nCol, &CSignal::SetQPAmp);
}

void CSignalListView::UpdateAvgAmp(unsigned long nRow, unsigned long nCol)
{
    UpdateAmp(nRow, nCol, &CSignal::SetAvgAmp);
}

void CSignalListView::UpdateTotalCorrection(unsigned long /*nRow*/, unsigned long /*nCol*/)
{
    // The total correction is computed from its parts; an edit keeps none.
}

void CSignalListView::UpdateBandwidth(unsigned long nRow, unsigned long nCol,
                                      void (CSignal::*set)(float))
{
    CSignal* signal = pSignalAt(nRow);
    if (!signal)
        return;
    // A whole number of kilohertz: "9.5" reads as 9.
    const long kHz = nLeadingWhole(FromQString(Grid().GetValue(nRow, nCol)));
    const auto hz =
        static_cast<float>(UnitsConvertFreq(static_cast<double>(kHz), FREQ_KHZ, FREQ_HZ));
    EditSignal(*signal, [set, hz](CSignal& s) { (s.*set)(hz); });
}

void CSignalListView::UpdateRBW(unsigned long nRow, unsigned long nCol)
{
    UpdateBandwidth(nRow, nCol, &CSignal::SetRBW);
}

void CSignalListView::UpdateVBW(unsigned long nRow, unsigned long nCol)
{
    UpdateBandwidth(nRow, nCol, &CSignal::SetVBW);
}

void CSignalListView::UpdateTraceName(unsigned long nRow, unsigned long nCol)
{
    if (CSignal* signal = pSignalAt(nRow))
    {
        const CString name = FromQString(Grid().GetValue(nRow, nCol));
        EditSignal(*signal, [&name](CSignal& s) { s.SetTraceName(name); });
    }
}

void CSignalListView::UpdateComment(unsigned long nRow, unsigned long nCol)
{
    if (CSignal* signal = pSignalAt(nRow))
    {
        const CString comment = FromQString(Grid().GetValue(nRow, nCol));
        EditSignal(*signal, [&comment](CSignal& s) { s.SetComment(comment); });
    }
}

void CSignalListView::UpdateStatus(unsigned long nRow, unsigned long nCol, bool bPotentialAmbient)
{
    CSignal* signal = pSignalAt(nRow);
    if (!signal)
        return;
    const CString text = FromQString(Grid().GetValue(nRow, nCol));
    if (bIsText(text, IDS_AUTO))
    {
        // Automatic again: the test marks the signal anew, whatever it was.
        EditSignal(*signal,
                   [bPotentialAmbient](CSignal& s)
                   {
                       if (bPotentialAmbient)
                           s.SetUserUpdatedPotentialAmbient(false);
                       else
                           s.SetUserUpdatedDuplicate(false);
                   });
        if (CSession* session = ::pGetSession())
            session->UpdateDuplicateAndAmbient(signal);
        ShowSignal(nRow, signal);
        return;
    }
    const SIGSTATUS state =
        bIsText(text, SIGSTATUS_USER_SET_YES) ? SIGSTATUS_USER_SET_YES : SIGSTATUS_USER_SET_NO;
    EditSignal(*signal,
               [bPotentialAmbient, state](CSignal& s)
               {
                   if (bPotentialAmbient)
                   {
                       s.SetPotentialAmbient(state);
                       s.SetUserUpdatedPotentialAmbient(true);
                   }
                   else
                   {
                       s.SetDuplicate(state);
                       s.SetUserUpdatedDuplicate(true);
                   }
               });
}

void CSignalListView::UpdateDuplicate(unsigned long nRow, unsigned long nCol)
{
    UpdateStatus(nRow, nCol, false);
}

void CSignalListView::UpdatePotentialAmbient(unsigned long nRow, unsigned long nCol)
{
    UpdateStatus(nRow, nCol, true);
}

void CSignalListView::UpdatePosition(unsigned long nRow, unsigned long nCol,
                                     void (CSignal::*set)(unsigned short))
{
    CSignal* signal = pSignalAt(nRow);
    if (!signal)
        return;
    // A position is stored in 16 bits: a value outside 0 to 65535 is
    // refused, and the row shows the stored one again.
    const long value = nLeadingWhole(FromQString(Grid().GetValue(nRow, nCol)));
    if (value < 0 || value > std::numeric_limits<unsigned short>::max())
    {
        WarningMessage(value < 0 ? IDS_NO_NEGATIVE : IDS_POSITION_RANGE, this);
        ShowSignal(nRow, signal);
        return;
    }
    const auto position = static_cast<unsigned short>(value);
    EditSignal(*signal, [set, position](CSignal& s) { (s.*set)(position); });
}

void CSignalListView::UpdateTower(unsigned long nRow, unsigned long nCol)
{
    UpdatePosition(nRow, nCol, &CSignal::SetTower);
}

void CSignalListView::UpdateTable(unsigned long nRow, unsigned long nCol)
{
    UpdatePosition(nRow, nCol, &CSignal::SetTable);
}

void CSignalListView::UpdatePolarity(unsigned long nRow, unsigned long nCol)
{
    CSignal* signal = pSignalAt(nRow);
    if (!signal)
        return;
    const CString text = FromQString(Grid().GetValue(nRow, nCol));
    for (const POLARITY polarity : {POLARITY_HORZ, POLARITY_VERT, POLARITY_NONE})
        if (bIsText(text, polarity))
            EditSignal(*signal, [polarity](CSignal& s) { s.SetPolarity(polarity); });
}
