#pragma once
// CSignalLimitColumnListCtrl: the report list of the user limit columns on
// the list settings sheet: one row per defined user column, showing its
// header, its detector's text and its limit line (columns 461 "Column
// Header", 462 "Detectors", 348 "Limit Lines"), selected by whole rows.
//
// Each row keeps its record (header, limit line, detector text, detector,
// user column 23 to 38), from which UpdateListSettings writes the settings'
// user columns back. A click on a row hands its record to the click handler.
//
// Data: the records, in row order (owned), beside the tree widget's items.
// User-interface thread only.

#include "platform/String.h"

#include <QTreeWidget>

#include <functional>
#include <vector>

class CListSettings;

struct SLimitColumn
{
    CString strHeader;
    CString strLimitLine;
    CString strDetectorText;
    int nDetector = 0;
    int nColumn = 0;
};

class CSignalLimitColumnListCtrl : public QTreeWidget
{
public:
    explicit CSignalLimitColumnListCtrl(QWidget* pParent = nullptr);
    ~CSignalLimitColumnListCtrl() override;

    // Appends a row.
    void AddColumnItem(const SLimitColumn& record);
    // Removes the selected row and gives its column; false without one.
    bool bDeleteSelected(int& nColumn);
    // The selected row takes the four values and gives its column; false
    // without one.
    bool bReplaceSelected(const CString& header, const CString& detectorText,
                          const CString& limitLine, int nDetector, int& nColumn);
    // Empties every user column's header, then writes each row into its
    // column.
    void UpdateListSettings(CListSettings& settings) const;
    void RemoveAll();

    const std::vector<SLimitColumn>& GetRecords() const { return m_records; }
    void SetClickHandler(std::function<void(const SLimitColumn&)> handler)
    {
        m_onClick = std::move(handler);
    }

private:
    void ShowRow(int nRow);

    std::vector<SLimitColumn> m_records;
    std::function<void(const SLimitColumn&)> m_onClick;
};
