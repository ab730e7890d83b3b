/*
 * Shows the user limit columns as a flat list with single selection. Each row has an SLimitColumn
 * in m_records at the same index. Add, replace and delete work on the rows and the records
 * together. UpdateListSettings writes the records back into the user columns of CListSettings.
 */
#include "vistal/ui/settings/SignalLimitColumnListCtrl.h"

#include "lexicon/Lexicon.h"
#include "support/ListSettings.h"
#include "widgery/ui/QtText.h"

namespace
{
// Header texts and widths of the three columns.
constexpr std::pair<unsigned int, int> COLUMNS[] = {{461, 100}, {462, 100}, {348, 300}};
} // namespace

// A click passes the clicked row's record to m_onClick, but only when a callback is set.
CSignalLimitColumnListCtrl::CSignalLimitColumnListCtrl(QWidget* pParent) : QTreeWidget(pParent)
{
    setRootIsDecorated(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList headers;
    for (const auto& [nText, nWidth] : COLUMNS)
        headers.push_back(ToQString(LexLoadString(nText)));
    setHeaderLabels(headers);
    for (int n = 0; n < static_cast<int>(std::size(COLUMNS)); ++n)
        setColumnWidth(n, COLUMNS[n].second);
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item)
            {
                // The record lookup depends on m_records and the top-level rows staying in the
                // same order.
                const int nRow = indexOfTopLevelItem(item);
                if (nRow >= 0 && m_onClick)
                    m_onClick(m_records[static_cast<size_t>(nRow)]);
            });
}

CSignalLimitColumnListCtrl::~CSignalLimitColumnListCtrl() = default;

// Appends the record and its row together, so their indices stay aligned.
void CSignalLimitColumnListCtrl::AddColumnItem(const SLimitColumn& record)
{
    m_records.push_back(record);
    addTopLevelItem(new QTreeWidgetItem);
    ShowRow(topLevelItemCount() - 1);
}

void CSignalLimitColumnListCtrl::ShowRow(int nRow)
{
    const SLimitColumn& record = m_records[static_cast<size_t>(nRow)];
    QTreeWidgetItem* item = topLevelItem(nRow);
    item->setText(0, ToQString(record.strHeader));
    item->setText(1, ToQString(record.strDetectorText));
    item->setText(2, ToQString(record.strLimitLine));
}

// Only the first selected row counts. nColumn receives its settings column before the record and
// row are removed. When nothing is selected, the result is false and nColumn is not touched.
bool CSignalLimitColumnListCtrl::bDeleteSelected(int& nColumn)
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return false;
    const int nRow = indexOfTopLevelItem(selected.front());
    nColumn = m_records[static_cast<size_t>(nRow)].nColumn;
    m_records.erase(m_records.begin() + nRow);
    delete takeTopLevelItem(nRow);
    return true;
}

// Updates the first selected row's record and its shown texts. The record keeps its column, which
// is returned in nColumn.
bool CSignalLimitColumnListCtrl::bReplaceSelected(const CString& header,
                                                  const CString& detectorText,
                                                  const CString& limitLine, int nDetector,
                                                  int& nColumn)
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return false;
    const int nRow = indexOfTopLevelItem(selected.front());
    SLimitColumn& record = m_records[static_cast<size_t>(nRow)];
    record.strHeader = header;
    record.strDetectorText = detectorText;
    record.strLimitLine = limitLine;
    record.nDetector = nDetector;
    nColumn = record.nColumn;
    ShowRow(nRow);
    return true;
}

// First clears the header of every user column from COL_USER_FIRST to COL_USER_LAST, then writes
// the header, limit line and detector of each record. User columns with no record therefore end
// with an empty header.
void CSignalLimitColumnListCtrl::UpdateListSettings(CListSettings& settings) const
{
    for (int column = COL_USER_FIRST; column <= COL_USER_LAST; ++column)
        if (CListUserData* data = settings.pGetUserData(static_cast<COLUMN_NAMES>(column)))
            data->SetHeaderName(CString());
    for (const SLimitColumn& record : m_records)
        if (CListUserData* data = settings.pGetUserData(static_cast<COLUMN_NAMES>(record.nColumn)))
        {
            data->SetHeaderName(record.strHeader);
            data->SetLimitLine(record.strLimitLine);
            data->SetDetector(static_cast<DETECTOR>(record.nDetector));
        }
}

// Clears the records and the rows together so they stay aligned.
void CSignalLimitColumnListCtrl::RemoveAll()
{
    m_records.clear();
    clear();
}
