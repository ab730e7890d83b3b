/*
 * Checks CListSettings, the layout and display options of a result list: which columns are shown
 * and in what order, per-column sort orders, user columns with their own header, detector and
 * limit line, and named limit margins. Column ids are integers in the order of the built-in
 * headers, so the default order 0, 2, 4, 6, 14, 19 is Frequency, Peak, QP, Avg, Trace Name and
 * Comment. KeyedDBFixture saves and loads the settings, counts rows per table and edits them with
 * SQL before they are read back.
 */
#include "testsupport/KeyedDBFixture.h"

#include "support/ListSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Copies the column order into ints so that expectations can be written as plain lists of ids.
std::vector<int> Order(const CListSettings& s)
{
    return std::vector<int>(s.GetColumnNames().begin(), s.GetColumnNames().end());
}
} // namespace

class ListSettingsTest : public KeyedDBFixture
{
};

TEST_F(ListSettingsTest, NewRecordShowsTheDefaultColumnsUnsorted)
{
    CListSettings s;
    EXPECT_EQ(Order(s), (std::vector<int>{0, 2, 4, 6, 14, 19}));
    for (int c : Order(s))
        EXPECT_EQ(s.eGetSortOrder(static_cast<COLUMN_NAMES>(c)), COLSORT_NONE);
    // Each user column has user data from the start, with an empty header and no detector, while a
    // built-in column such as COL_POLARITY has none.
    for (int c = COL_USER_FIRST; c <= COL_USER_LAST; ++c)
    {
        const CListUserData* data = s.pGetUserData(static_cast<COLUMN_NAMES>(c));
        ASSERT_NE(data, nullptr) << c;
        EXPECT_TRUE(data->sGetHeaderName().IsEmpty());
        EXPECT_EQ(data->eGetDetector(), DETECTOR_NONE);
    }
    EXPECT_EQ(s.pGetUserData(COL_POLARITY), nullptr);
    EXPECT_EQ(s.m_nDetector, DETECTOR_PEAK);
    EXPECT_EQ(s.m_lTopN, 10);
    EXPECT_EQ(s.m_strFontFace, CString("MS Sans Serif"));
    EXPECT_EQ(s.m_dFontSize, 8.0);
    EXPECT_EQ(s.m_crAmbientColor, 0xFF0000u);

    std::vector<COLUMN_NAMES> all;
    // The full list of columns has 39 entries, with the user columns last.
    CListSettings::GetAllColumns(all);
    ASSERT_EQ(all.size(), 39u);
    EXPECT_EQ(all.back(), COL_USER_LAST);
}

// Built-in columns are named by their header text up to the unit line; a
// header without a unit line is the name as a whole.
TEST_F(ListSettingsTest, ColumnNamesAreTheHeadersWithoutTheirUnitLine)
{
    const char* expected[] = {"Frequency ",
                              "Freq Uncert ",
                              "Peak ",
                              "Peak Uncorrected ",
                              "QP ",
                              "QP Uncorrected ",
                              "Avg ",
                              "Avg Uncorrected ",
                              "A - B ",
                              "Correction ",
                              "Cable Correction ",
                              "Transducer Correction ",
                              "RBW ",
                              "VBW ",
                              "Trace Name",
                              "Date/Time",
                              "Duplicate",
                              "Ambient",
                              "Potential Ambient",
                              "Comment",
                              "Tower ",
                              "Table",
                              "Polarity"};
    CListSettings s;
    // Built-in ids index the expected table directly.
    for (int c = 0; c < COL_USER_FIRST; ++c)
        EXPECT_EQ(s.sGetColumnName(static_cast<COLUMN_NAMES>(c)), CString(expected[c])) << c;
    // Id 24 is a user column, so its name is whatever header was set; a user column without a
    // header has an empty name.
    s.pGetUserData(static_cast<COLUMN_NAMES>(24))->SetHeaderName("My Limit");
    EXPECT_EQ(s.sGetColumnName(static_cast<COLUMN_NAMES>(24)), CString("My Limit"));
    EXPECT_TRUE(s.sGetColumnName(COL_USER_FIRST).IsEmpty());

    // StripUnits keeps only a text before a carriage return.
    CString text = "Peak \rdBuV";
    CListSettings::StripUnits(text);
    EXPECT_EQ(text, CString("Peak "));
    // Without a carriage return StripUnits empties the text, even though sGetColumnName above
    // returned such headers whole.
    text = "Date/Time";
    CListSettings::StripUnits(text);
    EXPECT_TRUE(text.IsEmpty());
}

TEST_F(ListSettingsTest, SortOrdersStepOnlyForColumnsWithAnEntry)
{
    CListSettings s;
    // Cleared first, so the check at the end shows that sort changes don't mark the settings
    // dirty.
    s.SetDirty(false, false);
    // Without a given order, repeated calls on a column that has an entry alternate between
    // ascending and descending and make it the sort column.
    EXPECT_EQ(s.SetSortOrder(COL_PEAK), COLSORT_ASCENDING);
    EXPECT_EQ(s.SetSortOrder(COL_PEAK), COLSORT_DESCENDING);
    EXPECT_EQ(s.SetSortOrder(COL_PEAK), COLSORT_ASCENDING);
    EXPECT_EQ(s.m_nSortColumn, COL_PEAK);
    // COL_PEAK_UNCORRECTED has no entry, so COLSORT_NONE comes back and the sort column stays
    // Peak.
    EXPECT_EQ(s.SetSortOrder(COL_PEAK_UNCORRECTED), COLSORT_NONE);
    EXPECT_EQ(s.m_nSortColumn, COL_PEAK);
    EXPECT_EQ(s.eGetSortOrder(COL_PEAK_UNCORRECTED), COLSORT_NONE);
    // Given an explicit order, RBW takes it and becomes the sort column even though it isn't among
    // the shown columns.
    s.SetSortOrder(COL_RBW, COLSORT_DESCENDING);
    EXPECT_EQ(s.eGetSortOrder(COL_RBW), COLSORT_DESCENDING);
    EXPECT_EQ(s.m_nSortColumn, COL_RBW);
    EXPECT_FALSE(s.IsDirty(false));
}

TEST_F(ListSettingsTest, ColumnsMoveInsertAndRemove)
{
    // Each case starts from the default order. pos counts positions in the list before the move,
    // and the column lands ahead of the element that stood there: moving Frequency (0) to 5 puts
    // it before Comment (19), giving 2, 4, 6, 14, 0, 19. A position past the end appends, moving
    // Peak to 2 leaves it where it was, and a column that isn't shown (RBW) changes nothing.
    struct
    {
        unsigned pos;
        COLUMN_NAMES column;
        std::vector<int> order;
    } moves[] = {
        {0, COL_TRACE_NAME, {14, 0, 2, 4, 6, 19}}, {5, COL_FREQUENCY, {2, 4, 6, 14, 0, 19}},
        {6, COL_FREQUENCY, {2, 4, 6, 14, 19, 0}},  {99, COL_PEAK, {0, 4, 6, 14, 19, 2}},
        {2, COL_PEAK, {0, 2, 4, 6, 14, 19}},       {0, COL_RBW, {0, 2, 4, 6, 14, 19}},
    };
    for (const auto& m : moves)
    {
        CListSettings s;
        s.MoveColumnNameTo(m.pos, m.column);
        EXPECT_EQ(Order(s), m.order) << m.pos << " " << m.column;
    }

    CListSettings s;
    // A position past the end appends, so VBW (13) ends up last, at index 7.
    s.InsertColumnNameAt(1, COL_RBW);
    s.InsertColumnNameAt(100, COL_VBW);
    EXPECT_EQ(Order(s), (std::vector<int>{0, 12, 2, 4, 6, 14, 19, 13}));
    int index = -1;
    EXPECT_TRUE(s.bGetColumnNameIndex(COL_VBW, index));
    EXPECT_EQ(index, 7);
    // A column that isn't shown gives false.
    EXPECT_FALSE(s.bGetColumnNameIndex(COL_TABLE, index));
    s.SetDirty(false, false);
    s.RemoveColumnNameAt(9);
    EXPECT_FALSE(s.IsDirty(false));
    s.RemoveColumnNameAt(8);
    EXPECT_TRUE(s.IsDirty(false));
    // Index 0 removes Frequency, leaving RBW first.
    s.RemoveColumnNameAt(0);
    EXPECT_EQ(Order(s), (std::vector<int>{12, 2, 4, 6, 14, 19, 13}));
}

TEST_F(ListSettingsTest, MarginsAndLimitUse)
{
    CListSettings s;
    // Of the two margins named A only the first one added counts, and names are matched by case,
    // so "a" gives 0.
    s.AddLimitMargin(CLimitMargin("B", true, -6));
    s.AddLimitMargin(CLimitMargin("A", false, -3));
    s.AddLimitMargin(CLimitMargin("A", true, -9));
    EXPECT_EQ(s.nGetMargin("A"), -3);
    EXPECT_EQ(s.nGetMargin("a"), 0);
    s.ModifyLimitMargin("A", "C");
    // Renaming a name that isn't there changes nothing.
    s.ModifyLimitMargin("none", "D");
    // Removal goes by name; the used flag and the value passed don't have to match the stored B.
    s.RemoveLimitMargin(CLimitMargin("B", true, 0));
    std::vector<CLimitMargin> margins;
    s.GetLimitMargin(margins);
    ASSERT_EQ(margins.size(), 1u);
    EXPECT_EQ(margins[0].sGetName(), CString("C"));
    EXPECT_FALSE(margins[0].bGetUsed());
    EXPECT_EQ(margins[0].nGetMargin(), -3);

    // bLimitUsed finds a limit that a user column names as its limit line, and only when the whole
    // name matches.
    s.pGetUserData(COL_USER_LAST)->SetLimitLine("EN 55022 B");
    EXPECT_TRUE(s.bLimitUsed("EN 55022 B"));
    EXPECT_FALSE(s.bLimitUsed("EN 55022"));
}

TEST_F(ListSettingsTest, SaveAndRestoreKeepColumnsSortOrdersAndUserColumns)
{
    CListSettings s;
    // Comment (19) moves to the front and user column 25 goes in at index 2, giving seven shown
    // columns.
    s.MoveColumnNameTo(0, COL_COMMENT);
    s.InsertColumnNameAt(2, static_cast<COLUMN_NAMES>(25));
    s.SetSortOrder(COL_QP, COLSORT_DESCENDING);
    CListUserData* user = s.pGetUserData(static_cast<COLUMN_NAMES>(25));
    user->SetHeaderName("QP Margin");
    user->SetLimitLine("EN 55022 B");
    user->SetDetector(DETECTOR_QUASI_PEAK);
    s.AddLimitMargin(CLimitMargin("EN 55022 B", true, -4));
    s.m_nSignalFilterStyle = 2;
    s.m_strLimitLine = "EN 55022 B";
    s.m_strFontFace = "Arial";
    SaveNew(s);
    // The sort map holds the six default columns only, and user data is saved as 16 rows although
    // only one user column is shown.
    EXPECT_EQ(Count("VECTORCOLUMNNAMES"), "7");
    EXPECT_EQ(Count("MAPCOLSORTORDER"), "6");
    EXPECT_EQ(Count("MAPLISTUSERDATA"), "16");
    EXPECT_EQ(Count("CListUserData"), "16");
    // The collections were emptied after the save: a second save writes the
    // same rows again, not more.
    SaveAgain(s);
    EXPECT_EQ(Count("MAPLISTUSERDATA"), "16");
    EXPECT_EQ(Count("VECTORCOLUMNNAMES"), "7");

    CListSettings read;
    // Load returns an empty text on success.
    EXPECT_EQ(Load(read), "");
    EXPECT_EQ(Order(read), (std::vector<int>{19, 0, 25, 2, 4, 6, 14}));
    EXPECT_EQ(read.eGetSortOrder(COL_QP), COLSORT_DESCENDING);
    EXPECT_EQ(read.m_nSortColumn, COL_QP);
    EXPECT_EQ(read.sGetColumnName(static_cast<COLUMN_NAMES>(25)), CString("QP Margin"));
    EXPECT_EQ(read.pGetUserData(static_cast<COLUMN_NAMES>(25))->eGetDetector(),
              DETECTOR_QUASI_PEAK);
    EXPECT_NE(read.pGetUserData(COL_USER_LAST), nullptr);
    EXPECT_EQ(read.nGetMargin("EN 55022 B"), -4);
    EXPECT_EQ(read.m_nSignalFilterStyle, 2);
    EXPECT_EQ(read.m_strFontFace, CString("Arial"));

    // A restore of settings in memory reads nothing and keeps them.
    EXPECT_EQ(Load(read, true), "");
    EXPECT_EQ(Order(read), (std::vector<int>{19, 0, 25, 2, 4, 6, 14}));
    EXPECT_NE(read.pGetUserData(static_cast<COLUMN_NAMES>(25)), nullptr);

    // Rewritten and read again; the copy holds user data of its own.
    read.RemoveColumnNameAt(2);
    SaveAgain(read);
    CListSettings again;
    Load(again);
    EXPECT_EQ(Order(again), (std::vector<int>{19, 0, 2, 4, 6, 14}));
    // The copy constructor gives the copy its own user data, so a change through the copy leaves
    // the source alone; assignment carries the margins too.
    CListSettings copy(again);
    copy.pGetUserData(static_cast<COLUMN_NAMES>(25))->SetHeaderName("changed");
    EXPECT_EQ(again.sGetColumnName(static_cast<COLUMN_NAMES>(25)), CString("QP Margin"));
    copy = again;
    EXPECT_EQ(copy.sGetColumnName(static_cast<COLUMN_NAMES>(25)), CString("QP Margin"));
    EXPECT_EQ(copy.nGetMargin("EN 55022 B"), -4);
}

TEST_F(ListSettingsTest, UnknownColumnIdsFromAFileAreDropped)
{
    CListSettings s;
    SaveNew(s);
    // The column saved at sort position 2, Peak, gets the unknown id 77.
    Sql("UPDATE \"VECTORCOLUMNNAMES\" SET \"Collected integer\" = 77 WHERE "
        "\"Sort Order Collected DWORD\" = 2");
    // The sort entry of Frequency gets a value that isn't a known sort order.
    Sql("UPDATE \"MAPCOLSORTORDER\" SET \"Collected integer\" = 9 WHERE "
        "\"Key Collected integer\" = 0");
    CListSettings read;
    EXPECT_EQ(Load(read), "");
    // The unknown column is dropped rather than kept, and the bad sort order reads back as none.
    EXPECT_EQ(Order(read), (std::vector<int>{0, 4, 6, 14, 19}));
    EXPECT_EQ(read.eGetSortOrder(COL_FREQUENCY), COLSORT_NONE);
}
