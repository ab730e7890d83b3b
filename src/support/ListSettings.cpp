/*
 * Implements the stored settings of a signal list. Column order, sort orders and user columns live
 * in plain working containers. The three persistent collections are filled only for the length of
 * Save, and at the end of Restore they are read back into the working containers. Both steps use
 * guard objects whose destructors run however the base call ends. Copying rebuilds the working
 * containers with new CListUserData copies. The persistent user-data map only borrows pointers
 * owned by m_UserData, so it is always emptied before the owning map. Limit margins form a set
 * ordered by name and are found through a probe entry.
 */
#include "support/ListSettings.h"

#include "platform/ResourceStrings.h"
#include "support/ReceiverStateRecord.h"
#include "units/Units.h"

#include <algorithm>
#include <iterator>

IMPLEMENT_DYNCREATE(CListSettings, CPersists)

namespace
{
// Header texts of the built-in columns 0 to 22, by text number. "\r%1" in a
// header is where the view puts the unit, on a second line.
constexpr unsigned COLUMN_HEADER_IDS[] = {
    688, 692, 689, 922, 690, 923, 691,  924, 704, 693, 926, 925,
    697, 698, 695, 694, 699, 700, 1247, 696, 701, 702, 703,
};
// Keeps one header text per built-in column, so sGetColumnName may index the table with any value
// below COL_USER_FIRST.
static_assert(std::size(COLUMN_HEADER_IDS) == COL_USER_FIRST);

// The order here becomes the initial column order of a new record.
constexpr COLUMN_NAMES DEFAULT_COLUMNS[] = {COL_FREQUENCY, COL_PEAK,       COL_QP,
                                            COL_AVG,       COL_TRACE_NAME, COL_COMMENT};

// Accepts 0 to 38; restored ids outside that range are dropped.
bool bIsColumn(int value)
{
    return value >= COL_FREQUENCY && value <= COL_USER_LAST;
}

// Accepts 0 to 2.
bool bIsSortOrder(int value)
{
    return value >= COLSORT_NONE && value <= COLSORT_DESCENDING;
}

// The margin set's entry of that name, or its end.
auto FindMargin(const CPersistsObjSet<CLimitMargin, 70>& set, const CString& name)
{
    // The set compares names only, so a probe with the wanted name and any used flag and margin
    // finds the stored entry.
    return set.find(CLimitMargin(name, false, 0));
}
} // namespace

// Sets the detector and unit defaults; only a full object, not a base part, starts persistence and
// registers its stored members.
void CListSettings::Init(bool basePart)
{
    m_nDetector = DETECTOR_PEAK;
    m_nLimitDetector = DETECTOR_PEAK;
    m_nFreqUnit = FREQ_MHZ;
    m_nAmpUnit = AMP_DBUV;
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CListSettings::CListSettings(bool basePart) : CPersists(true)
{
    Init(basePart);
    SetDefaultHeaders();
    // One empty definition for each user column 23 to 38, sixteen in all, so pGetUserData finds
    // every user column in a new record.
    for (int column = COL_USER_FIRST; column <= COL_USER_LAST; ++column)
        m_UserData.emplace(column, std::make_unique<CListUserData>());
    SetDirty(true, false);
}

CListSettings::CListSettings(const CListSettings& other, bool basePart) : CPersists(true)
{
    Init(basePart);
    // Init sets defaults that CopyFrom then overwrites with the other record's values.
    CopyFrom(other);
}

CListSettings::~CListSettings()
{
    // The persistent map only ever borrows the user data.
    m_StoredUserData.clear();
}

CListSettings& CListSettings::operator=(const CListSettings& other)
{
    // CopyFrom frees this record's user data and margins before reading the other's, so copying a
    // record onto itself would leave it empty.
    if (this != &other)
    {
        CPersists::operator=(other);
        CopyFrom(other);
    }
    return *this;
}

void CListSettings::CopyFrom(const CListSettings& other)
{
    m_nSignalFilterStyle = other.m_nSignalFilterStyle;
    m_strLimitLine = other.m_strLimitLine;
    m_strTraceName = other.m_strTraceName;
    m_lTopN = other.m_lTopN;
    m_nDetector = other.m_nDetector;
    m_nLimitDetector = other.m_nLimitDetector;
    m_bAmbients = other.m_bAmbients;
    m_bDuplicates = other.m_bDuplicates;
    m_nFreqUnit = other.m_nFreqUnit;
    m_nAmpUnit = other.m_nAmpUnit;
    m_bNoChange = other.m_bNoChange;
    m_bPageFlag1 = other.m_bPageFlag1;
    m_bPageFlag2 = other.m_bPageFlag2;
    m_bPageFlag3 = other.m_bPageFlag3;
    m_nSortColumn = other.m_nSortColumn;
    m_crAmbientColor = other.m_crAmbientColor;
    m_bAmpMarkers = other.m_bAmpMarkers;
    m_bHighLightMarkers = other.m_bHighLightMarkers;
    m_dFontSize = other.m_dFontSize;
    m_strFontFace = other.m_strFontFace;

    m_ColumnNames = other.m_ColumnNames;
    m_SortOrders = other.m_SortOrders;
    // The old user data are freed first, and each user column then gets its own copy, so the two
    // records never share a CListUserData.
    FreeUserData();
    for (const auto& [column, data] : other.m_UserData)
        m_UserData.emplace(column, std::make_unique<CListUserData>(*data));
    m_LimitMargins.clear();
    // Each copy carries only the name, used flag and margin of the other entry.
    for (const CLimitMargin& margin : other.m_LimitMargins)
        m_LimitMargins.insert(CLimitMargin(margin));
    SetDirty(true, false);
}

void CListSettings::FreeUserData()
{
    // The borrowing map is emptied before the owning map deletes the objects, so it never holds
    // freed pointers.
    m_StoredUserData.clear();
    m_UserData.clear();
}

void CListSettings::CreateProps(bool force)
{
    // Registration order is the stored column order. The working containers are not registered;
    // the persistent collections filled from them during Save are.
    if (!force && iGetNumProps() != 0)
        return;
    CPersists::CreateProps(true);
    AddProp("Signal Filter Style", &m_nSignalFilterStyle);
    AddProp("Limit Line", &m_strLimitLine);
    AddProp("Trace Name", &m_strTraceName);
    AddProp("Top N", &m_lTopN);
    AddProp("Detector", &m_nDetector);
    AddProp("Limit Detector", &m_nLimitDetector);
    AddProp("Ambients", &m_bAmbients);
    AddProp("Duplicates", &m_bDuplicates);
    AddProp("Freq Unit", &m_nFreqUnit);
    AddProp("Amp Unit", &m_nAmpUnit);
    AddProp("Column Names", static_cast<CPersists*>(&m_StoredColumnNames));
    AddProp("Sort Order", static_cast<CPersists*>(&m_StoredSortOrders));
    AddProp("User Data", static_cast<CPersists*>(&m_StoredUserData));
    AddProp("No Change", &m_bNoChange);
    AddProp("Sort Column", &m_nSortColumn);
    AddProp("Amp Markers", &m_bAmpMarkers);
    AddProp("HighLight Markers", &m_bHighLightMarkers);
    AddProp("Limit Margins", static_cast<CPersists*>(&m_LimitMargins));
    AddProp("Font Size", &m_dFontSize);
    AddProp("Font Face", &m_strFontFace);
}

// ---------------------------------------------------------------------------
// Columns

void CListSettings::SetDefaultHeaders()
{
    // Each default column also gets an unsorted entry, so the one-argument SetSortOrder can step
    // it later.
    for (COLUMN_NAMES column : DEFAULT_COLUMNS)
    {
        m_ColumnNames.push_back(column);
        m_SortOrders[column] = COLSORT_NONE;
    }
}

void CListSettings::InsertColumnNameAt(unsigned int pos, COLUMN_NAMES column)
{
    // Example: with 6 columns, pos 9 is clamped to 6 and the column is appended, while pos 0 puts
    // it first.
    const std::size_t at = std::min<std::size_t>(pos, m_ColumnNames.size());
    m_ColumnNames.insert(m_ColumnNames.begin() + static_cast<std::ptrdiff_t>(at), column);
    SetDirty(true, false);
}

void CListSettings::RemoveColumnNameAt(unsigned int pos)
{
    if (pos > m_ColumnNames.size())
        return;
    if (pos < m_ColumnNames.size())
        m_ColumnNames.erase(m_ColumnNames.begin() + static_cast<std::ptrdiff_t>(pos));
    SetDirty(true, false);
}

void CListSettings::MoveColumnNameTo(unsigned int pos, COLUMN_NAMES column)
{
    auto it = std::find(m_ColumnNames.begin(), m_ColumnNames.end(), column);
    if (it == m_ColumnNames.end())
        return;
    const std::size_t from = static_cast<std::size_t>(it - m_ColumnNames.begin());
    m_ColumnNames.erase(it);
    // Example: with order A B C D, moving A (from 0) to pos 3 erases it to give B C D, sets to = 2
    // and yields B C A D, so A lands before D. Moving D (from 3) to pos 1 gives A D B C.
    std::size_t to = from < pos ? pos - 1 : pos;
    // A pos past the end appends the column.
    to = std::min(to, m_ColumnNames.size());
    m_ColumnNames.insert(m_ColumnNames.begin() + static_cast<std::ptrdiff_t>(to), column);
    // A pos equal to from or from + 1 puts the column back where it was, so the record stays
    // clean.
    if (to != from)
        SetDirty(true, false);
}

bool CListSettings::bGetColumnNameIndex(COLUMN_NAMES column, int& index) const
{
    auto it = std::find(m_ColumnNames.begin(), m_ColumnNames.end(), column);
    if (it == m_ColumnNames.end())
        return false;
    index = static_cast<int>(it - m_ColumnNames.begin());
    return true;
}

void CListSettings::GetAllColumns(std::vector<COLUMN_NAMES>& columns)
{
    // Appends to whatever the vector already holds, 39 values in all.
    for (int column = COL_FREQUENCY; column <= COL_USER_LAST; ++column)
        columns.push_back(static_cast<COLUMN_NAMES>(column));
}

// ---------------------------------------------------------------------------
// Sort orders

COLSORTORDER CListSettings::SetSortOrder(COLUMN_NAMES column)
{
    auto it = m_SortOrders.find(column);
    if (it == m_SortOrders.end())
        return COLSORT_NONE;
    // Anything but ascending becomes ascending, so both none and descending step to ascending, and
    // stepping never returns to none.
    it->second = it->second == COLSORT_ASCENDING ? COLSORT_DESCENDING : COLSORT_ASCENDING;
    m_nSortColumn = column;
    return it->second;
}

void CListSettings::SetSortOrder(COLUMN_NAMES column, COLSORTORDER order)
{
    // operator[] adds an entry for a column that has none yet.
    m_SortOrders[column] = order;
    m_nSortColumn = column;
}

COLSORTORDER CListSettings::eGetSortOrder(COLUMN_NAMES column) const
{
    auto it = m_SortOrders.find(column);
    return it == m_SortOrders.end() ? COLSORT_NONE : it->second;
}

// ---------------------------------------------------------------------------
// Names and user columns

CListUserData* CListSettings::pGetUserData(COLUMN_NAMES column) const
{
    auto it = m_UserData.find(column);
    return it == m_UserData.end() ? nullptr : it->second.get();
}

CString CListSettings::sGetColumnName(COLUMN_NAMES column) const
{
    const int value = column;
    if (value >= COL_FREQUENCY && value < COL_USER_FIRST)
    {
        CString header;
        // A text that cannot be loaded leaves the header empty, so the name is empty as well.
        if (auto text = resource_strings::Load(COLUMN_HEADER_IDS[value]))
            header = *text;
        // A header without a unit line (such as "Date/Time") is its own name.
        const int cr = header.Find('\r');
        // Example: a header "X\r%1" gives "X".
        return cr < 0 ? header : header.Left(cr);
    }
    // A user column without user data, and any value outside 0 to 38, gives an empty name.
    if (value >= COL_USER_FIRST && value <= COL_USER_LAST)
        if (const CListUserData* data = pGetUserData(column))
            return data->sGetHeaderName();
    return CString();
}

void CListSettings::StripUnits(CString& text)
{
    const int cr = text.Find('\r');
    // Unlike sGetColumnName, a text without a carriage return is emptied here rather than kept.
    text = cr < 0 ? CString() : text.Left(cr);
}

bool CListSettings::bLimitUsed(const CString& limitName) const
{
    // Only the user columns' limit lines are checked, not m_strLimitLine or the margin set.
    return std::any_of(m_UserData.begin(), m_UserData.end(),
                       [&](const auto& entry)
                       { return entry.second->sGetLimitLine() == limitName; });
}

// ---------------------------------------------------------------------------
// Limit margins

void CListSettings::SetLimitMargin(const std::vector<CLimitMargin>& margins)
{
    m_LimitMargins.clear();
    // As in AddLimitMargin, an entry whose name is already present is not inserted, so the first
    // of duplicate names is kept.
    for (const CLimitMargin& margin : margins)
        m_LimitMargins.insert(CLimitMargin(margin));
}

void CListSettings::GetLimitMargin(std::vector<CLimitMargin>& margins)
{
    // Appends in name order without clearing what margins already holds.
    for (const CLimitMargin& margin : m_LimitMargins)
        margins.emplace_back(margin);
}

void CListSettings::AddLimitMargin(const CLimitMargin& margin)
{
    m_LimitMargins.insert(CLimitMargin(margin));
}

void CListSettings::RemoveLimitMargin(const CLimitMargin& margin)
{
    auto it = FindMargin(m_LimitMargins, margin.sGetName());
    if (it != m_LimitMargins.end())
        m_LimitMargins.erase(it);
}

void CListSettings::ModifyLimitMargin(const CString& oldName, const CString& newName)
{
    auto it = FindMargin(m_LimitMargins, oldName);
    if (it == m_LimitMargins.end())
        return;
    // The renamed entry keeps its stored record.
    CLimitMargin renamed(newName, it->bGetUsed(), it->nGetMargin());
    renamed.SetOID(it->GetOID());
    // The name is the set's key and cannot change in place, so the entry is erased and a new one
    // is inserted.
    m_LimitMargins.erase(it);
    m_LimitMargins.insert(std::move(renamed));
}

int CListSettings::nGetMargin(const CString& limitName) const
{
    auto it = FindMargin(m_LimitMargins, limitName);
    // A caller cannot tell an absent entry from an entry whose margin is 0.
    return it == m_LimitMargins.end() ? 0 : it->nGetMargin();
}

// ---------------------------------------------------------------------------
// Persistence

void CListSettings::Save(CDB* db, bool release, bool force)
{
    // The collections are filled just before the base save writes the registered members; the user
    // data go in as borrowed pointers.
    m_StoredColumnNames.assign(m_ColumnNames.begin(), m_ColumnNames.end());
    m_StoredSortOrders.clear();
    for (const auto& [column, order] : m_SortOrders)
        m_StoredSortOrders.emplace(column, order);
    m_StoredUserData.clear();
    for (const auto& [column, data] : m_UserData)
        m_StoredUserData.emplace(column, data.get());

    // The collections are emptied again however the save ends; the user
    // data stay with the working map.
    struct CEmptyStored
    {
        CListSettings& s;
        ~CEmptyStored()
        {
            s.m_StoredColumnNames.clear();
            s.m_StoredSortOrders.clear();
            s.m_StoredUserData.clear();
        }
    } empty{*this};
    CPersists::Save(db, release, force);
}

void CListSettings::Restore(CDB* db, bool lock, bool shallow)
{
    // Without a database nothing is read and nothing is cleared.
    if (!db)
        return;
    if (!bInMemory())
    {
        // A record not yet in memory starts from empty containers, so only what is read remains
        // and the constructor's default columns are dropped.
        m_ColumnNames.clear();
        m_SortOrders.clear();
        FreeUserData();
        m_LimitMargins.clear();
        m_StoredColumnNames.clear();
        m_StoredSortOrders.clear();
    }
    // Only what a collection reads in this restore replaces the working
    // containers: a restore of settings already in memory reads no rows and
    // leaves them as they are.
    const bool readColumns = !m_StoredColumnNames.bInMemory();
    const bool readSortOrders = !m_StoredSortOrders.bInMemory();
    const bool readUserData = !m_StoredUserData.bInMemory();

    // Runs after the base restore, even when it throws. A collection that was not in memory before
    // and is now has its rows moved into its working container; then all three are emptied.
    struct CTake
    {
        CListSettings& s;
        bool columns, sortOrders, userData;
        ~CTake()
        {
            if (columns && s.m_StoredColumnNames.bInMemory())
                s.TakeColumnNames();
            if (sortOrders && s.m_StoredSortOrders.bInMemory())
                s.TakeSortOrders();
            if (userData && s.m_StoredUserData.bInMemory())
                s.TakeUserData();
            s.m_StoredColumnNames.clear();
            s.m_StoredSortOrders.clear();
            s.m_StoredUserData.clear();
        }
    } take{*this, readColumns, readSortOrders, readUserData};
    CPersists::Restore(db, lock, shallow);
}

void CListSettings::TakeColumnNames()
{
    // Column ids that name no column are dropped.
    m_ColumnNames.clear();
    // Example: stored ids 0, 2, 40 and 14 give the order 0, 2, 14.
    for (int column : m_StoredColumnNames)
        if (bIsColumn(column))
            m_ColumnNames.push_back(static_cast<COLUMN_NAMES>(column));
}

void CListSettings::TakeSortOrders()
{
    // An entry of an unknown column is dropped; an unknown order reads as
    // not sorted.
    m_SortOrders.clear();
    // Example: the entry (4, 7) becomes QP unsorted, and (45, 1) is dropped.
    for (const auto& [column, order] : m_StoredSortOrders)
        if (bIsColumn(column))
            m_SortOrders[static_cast<COLUMN_NAMES>(column)] =
                bIsSortOrder(order) ? static_cast<COLSORTORDER>(order) : COLSORT_NONE;
}

void CListSettings::TakeUserData()
{
    m_UserData.clear();
    for (const auto& [column, data] : m_StoredUserData)
        m_UserData[column].reset(data);
    m_StoredUserData.clear();
}

void CListSettings::ClearOIDs()
{
    // The user data sit in the working map, which the base does not know of, so their identifiers
    // are cleared here before the base clears the record's own.
    for (auto& entry : m_UserData)
        entry.second->ClearOIDs();
    CPersists::ClearOIDs();
}
