// The signal list's copy: a two-line column header (names, units) before
// the selected cells, and the selected signals in the copy buffer.

#include "vistal/ui/signallist/SignalListView.h"

#include "lexicon/Lexicon.h"
#include "toolwell/AppAccess.h"
#include "units/Units.h"
#include "widgery/EMCString.h"
#include "widgery/ui/QtText.h"

#include <QItemSelectionModel>

#include <set>

void CSignalListView::StripReturn(CString& sText)
{
    const int at = sText.Find('\r');
    if (at >= 0)
        sText = sText.Left(at);
}

CString CSignalListView::CopyUserHeader(COLUMN_NAMES column)
{
    const CListSettings* settings = pGetListSettings();
    const CListUserData* data = settings ? settings->pGetUserData(column) : nullptr;
    return data ? data->sGetHeaderName() : CString();
}

void CSignalListView::CopyHeader(CString& sLine1, CString& sLine2)
{
    std::set<unsigned long> columns;
    if (selectionModel())
        for (const QModelIndex& index : selectionModel()->selectedIndexes())
            columns.insert(static_cast<unsigned long>(index.column()) + 1);
    if (columns.empty() && GetCurrentCol() != 0)
        columns.insert(GetCurrentCol());
    CopyHeader(columns, sLine1, sLine2);
}

void CSignalListView::CopyHeader(const std::set<unsigned long>& columns, CString& sLine1,
                                 CString& sLine2)
{
    sLine1 = CString();
    sLine2 = CString();
    const CListSettings* settings = pGetListSettings();
    if (!settings)
        return;
    const std::vector<COLUMN_NAMES>& order = settings->GetColumnNames();
    for (unsigned long col : columns)
    {
        if (col > order.size())
            continue;
        const COLUMN_NAMES k = order[col - 1];
        if (k >= COL_USER_FIRST && k <= COL_USER_LAST)
        {
            // Margins and limit values alike: the unit line says dB.
            sLine1 += CopyUserHeader(k) + "\t";
            sLine2 += LexLoadString(AMP_DB) + "\t";
            continue;
        }
        // A built-in column's header holds its name, a carriage return and
        // its unit in the list's units: the two lines of the copy.
        const CString header = FromQString(Grid().GetHeader(col));
        CString name = header;
        StripReturn(name);
        const int at = header.Find('\r');
        sLine1 += name + "\t";
        sLine2 += (at >= 0 ? header.Mid(at + 1) : CString()) + "\t";
    }
}

void CSignalListView::CopyToClipBoard()
{
    CString names;
    CString units;
    CopyHeader(names, units);
    CEMCString(names + "\r\n" + units + "\r\n" + FromQString(SelectedCellsText()))
        .SetClipboardData();
    ClearCopyBuffer();
    for (CSignal* signal : SelectedSignals())
        InsertInCopyBuffer(signal);
}
