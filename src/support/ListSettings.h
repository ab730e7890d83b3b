#pragma once
// CListSettings: the stored state of a signal-list view: which signals it
// shows (filter style, limit line, trace, top N, detectors, ambients and
// duplicates), in which units, which columns in which order, how each column
// is sorted, the user columns, the markers, the per-limit-line margins and
// the font.
//
// Stored columns, in this order: "Signal Filter Style" (int), "Limit Line",
// "Trace Name" (string), "Top N" (long), "Detector", "Limit Detector" (int),
// "Ambients", "Duplicates" (bool), "Freq Unit", "Amp Unit" (int), "Column
// Names" (vector of columns), "Sort Order" (map column -> sort order), "User
// Data" (map user column -> CListUserData), "No Change" (bool), "Sort Column"
// (int), "Amp Markers", "HighLight Markers" (bool), "Limit Margins" (set of
// CLimitMargin by name), "Font Size" (double), "Font Face" (string).
//
// The column order, the sort orders and the user columns live in plain
// working containers that every operation uses; the three persistent
// collections are filled from them only while the record is saved and read
// into them when it is restored. The record owns its CListUserData objects.
//
// Signal filter styles: 0 every signal; 1 the signals above the limit line
// named in "Limit Line"; 2 those above that limit line plus the margin these
// settings record for it (nGetMargin); 3 the top N signals.

#include "support/PersistsObjMap.h"
#include "persist/Persists.h"
#include "platform/String.h"
#include "support/LimitMargin.h"
#include "support/ListUserData.h"
#include "support/PersistsMap.h"
#include "support/PersistsObjSet.h"
#include "support/PersistsObjVector.h"

#include <map>
#include <memory>
#include <vector>

// The columns of a signal list: 0 to 22 built in, 23 to 38 user columns.
enum COLUMN_NAMES
{
    COL_FREQUENCY = 0,
    COL_FREQ_UNCERT = 1,
    COL_PEAK = 2,
    COL_PEAK_UNCORRECTED = 3,
    COL_QP = 4,
    COL_QP_UNCORRECTED = 5,
    COL_AVG = 6,
    COL_AVG_UNCORRECTED = 7,
    COL_A_MINUS_B = 8,
    COL_CORRECTION = 9,
    COL_CABLE_CORRECTION = 10,
    COL_TRANSDUCER_CORRECTION = 11,
    COL_RBW = 12,
    COL_VBW = 13,
    COL_TRACE_NAME = 14,
    COL_DATE_TIME = 15,
    COL_DUPLICATE = 16,
    COL_AMBIENT = 17,
    COL_POTENTIAL_AMBIENT = 18,
    COL_COMMENT = 19,
    COL_TOWER = 20,
    COL_TABLE = 21,
    COL_POLARITY = 22,
    COL_USER_FIRST = 23,
    COL_USER_LAST = 38
};

// Sort order of a column; the values 1 and 2 are text numbers
// ("Ascending", "Descending").
enum COLSORTORDER
{
    COLSORT_NONE = 0,
    COLSORT_ASCENDING = 1,
    COLSORT_DESCENDING = 2
};

class CListSettings : public CPersists
{
    DECLARE_DYNCREATE(CListSettings)

public:
    static constexpr WORD CLASS_ID = 29;

    // The defaults: every signal, peak detectors, ambients and duplicates
    // shown, MHz and dBuV, the columns Frequency, Peak, QP, Avg, Trace Name
    // and Comment, none sorted, an empty CListUserData for each user column,
    // 8-point "MS Sans Serif". A new record is dirty.
    explicit CListSettings(bool basePart = false);
    // Copies every member, the column order, the sort orders, new copies of
    // the user data and the limit margins; the new record is dirty.
    CListSettings(const CListSettings& other, bool basePart = false);
    ~CListSettings() override;

    // As the copy constructor; the record's own user data are freed first.
    CListSettings& operator=(const CListSettings& other);

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    // Appends the default columns (0, 2, 4, 6, 14, 19) to the column order
    // and enters each unsorted into the sort orders; nothing is removed.
    void SetDefaultHeaders();

    // Inserts the column before position pos (at the end when pos is past the
    // end) and marks the record dirty.
    void InsertColumnNameAt(unsigned int pos, COLUMN_NAMES column);
    // Removes the column at pos when there is one. Marks the record dirty,
    // unless pos is beyond the count.
    void RemoveColumnNameAt(unsigned int pos);
    // Moves a shown column to position pos, counted in the order before the
    // move (a column moved right lands before the column that was at pos);
    // nothing when the column is not shown. Marks the record dirty when the
    // order changed.
    void MoveColumnNameTo(unsigned int pos, COLUMN_NAMES column);
    // The column's position in the column order; false when it is not shown.
    bool bGetColumnNameIndex(COLUMN_NAMES column, int& index) const;
    // Appends every column, 0 to 38.
    static void GetAllColumns(std::vector<COLUMN_NAMES>& columns);
    // The shown columns, in order.
    const std::vector<COLUMN_NAMES>& GetColumnNames() const { return m_ColumnNames; }

    // Steps the sort order of a column that has an entry (none -> ascending
    // -> descending -> ascending), makes it the sort column and returns the
    // new order; 0 and no change for a column without an entry.
    COLSORTORDER SetSortOrder(COLUMN_NAMES column);
    // Sets or adds the column's sort order and makes it the sort column.
    void SetSortOrder(COLUMN_NAMES column, COLSORTORDER order);
    // The column's sort order; 0 when it has no entry.
    COLSORTORDER eGetSortOrder(COLUMN_NAMES column) const;

    // The user data of a user column; null for a column without one.
    CListUserData* pGetUserData(COLUMN_NAMES column) const;
    // The name of a column: for 0 to 22 its header text up to the first
    // carriage return (the whole text when it has none), for 23 to 38 the
    // header name of the column's user data; empty otherwise.
    CString sGetColumnName(COLUMN_NAMES column) const;
    // Cuts the text before its first carriage return; a text without one
    // becomes empty.
    static void StripUnits(CString& text);

    // Limit margins, by exact limit-line name.
    void SetLimitMargin(const std::vector<CLimitMargin>& margins);
    void GetLimitMargin(std::vector<CLimitMargin>& margins);
    // Inserted unless the name is present.
    void AddLimitMargin(const CLimitMargin& margin);
    // Removes the entry of that name.
    void RemoveLimitMargin(const CLimitMargin& margin);
    // Renames an entry, keeping its used flag and margin; nothing when absent.
    void ModifyLimitMargin(const CString& oldName, const CString& newName);
    // The margin of that name; 0 when absent.
    int nGetMargin(const CString& limitName) const;
    // True when a user column refers to that limit line (exact name).
    bool bLimitUsed(const CString& limitName) const;

    // The working containers are written through the persistent collections
    // and read back from them.
    void Save(CDB* db, bool release, bool force) override;
    void Restore(CDB* db, bool lock, bool shallow) override;
    // Also forgets the identifiers of the user data.
    void ClearOIDs() override;

    int m_nSignalFilterStyle = 0;
    CString m_strLimitLine;
    CString m_strTraceName;
    long m_lTopN = 10;
    int m_nDetector;      // DETECTOR
    int m_nLimitDetector; // DETECTOR
    bool m_bAmbients = true;
    bool m_bDuplicates = true;
    int m_nFreqUnit; // FREQUNITS
    int m_nAmpUnit;  // AMPUNITS
    bool m_bNoChange = true;
    // Not stored; cleared by the constructor, set and cleared by the pages
    // of the list settings sheet.
    bool m_bPageFlag1 = false;
    bool m_bPageFlag2 = false;
    bool m_bPageFlag3 = false;
    int m_nSortColumn = COL_FREQUENCY; // COLUMN_NAMES
    // Not stored: the colour of ambient signals (COLORREF 0x00BBGGRR, blue).
    unsigned long m_crAmbientColor = 0xFF0000;
    bool m_bAmpMarkers = false;
    bool m_bHighLightMarkers = false;
    CPersistsObjSet<CLimitMargin, 70> m_LimitMargins;
    double m_dFontSize = 8.0;
    CString m_strFontFace = "MS Sans Serif";

protected:
    void CreateProps(bool force) override;

private:
    void Init(bool basePart);
    void CopyFrom(const CListSettings& other);
    void FreeUserData();
    // Moves what a restore read into the persistent collections into the
    // working containers.
    void TakeColumnNames();
    void TakeSortOrders();
    void TakeUserData();

    // Working containers.
    std::vector<COLUMN_NAMES> m_ColumnNames;
    std::map<COLUMN_NAMES, COLSORTORDER> m_SortOrders;
    // By column id; the ids read from a file are kept as they are.
    std::map<int, std::unique_ptr<CListUserData>> m_UserData;

    // Stored through these while a save or restore runs; empty otherwise.
    CPersistsObjVector<int, 62> m_StoredColumnNames;
    CPersistsObjMap<int, int, 63> m_StoredSortOrders;
    CPersistsMap<int, CListUserData*, 65> m_StoredUserData;
};
