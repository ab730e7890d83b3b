/*
 * Stores a persistent collection as rows of a table named after its class: column 0 holds the
 * collection's OID, column 1 the element (a value, or an element OID as currency) and an optional
 * column 2 a third value. SaveCollection gets or checks the OID in the pass registry, saves
 * element objects first, creates the table when missing and hands the rows to WriteRows. WriteRows
 * rewrites the stored rows in order under a row lock, adds or deletes rows for length changes, and
 * marks owned elements that dropped out for deletion. Restores read rows through bReadRows. A
 * class-info provider maps the ids in CollClsProps to collection kinds.
 */
#include "persist/PersistsCollectionBase.h"

#include "persist/ClassRegistry.h"
#include "persist/ClearedOIDs.h"
#include "persist/DBMethodGuard.h"
#include "persist/Engine.h"
#include "persist/ObjectRow.h"
#include "persist/Recordset.h"
#include "persist/RowLock.h"
#include "persist/TableDef.h"
#include "platform/ResourceStrings.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
// The numbered text; its number when no text is loaded, so that a failure
// is never recorded as an empty text.
using resource_strings::Text;

// Every %1 in the loaded text is replaced by name, so one numbered text serves any table or class.
CString TextWith(unsigned id, const CString& name)
{
    CString text = Text(id);
    text.Replace("%1", name);
    return text;
}

COleVariant OIDVariant(const COID& oid)
{
    // OIDs travel as currency variants, matching the dbCurrency "OID" and "Collected OID" columns.
    return COleVariant::Currency(oid.GetValue());
}

void AddField(CTableDef* td, const CString& name, short type, long size)
{
    td->CreateField(name, type, size, 0);
}

// Class-info look-ups go through GetClassInfo, which answers for ids in CollClsProps and hands
// every other id to CClassRegistry.
void InstallCollectionClassInfo()
{
    CDB::SetClassInfoProvider(&CPersistsCollectionBase::GetClassInfo);
}

// Installed when the library is loaded (after the class registry's own
// provider, whose file comes first) and again when the first collection is
// made, so that the collection kinds are known whatever the load order.
struct CollectionClassInfoInstaller
{
    CollectionClassInfoInstaller() { InstallCollectionClassInfo(); }
    // At unload the provider is cleared, so no look-up reaches this library after it is gone.
    ~CollectionClassInfoInstaller() { CDB::SetClassInfoProvider(nullptr); }
} g_collectionClassInfo;

// Lets the constructor install the provider for the first collection only; later collections leave
// any provider set since then in place.
std::once_flag g_collectionClassInfoOnce;
} // namespace

// The pause between row-lock attempts. It is a std::function so it can be replaced, and LockRows
// skips it when it is empty.
std::function<void()> CPersistsCollectionBase::s_rowLockPause = []
{ std::this_thread::sleep_for(std::chrono::milliseconds(ROW_LOCK_PAUSE_MS)); };

CPersistsCollectionBase::CPersistsCollectionBase() : CPersists(true)
{
    std::call_once(g_collectionClassInfoOnce, InstallCollectionClassInfo);
}

CPersistsCollectionBase::~CPersistsCollectionBase() = default;

// Copies only the CPersists part of other.
CPersistsCollectionBase& CPersistsCollectionBase::operator=(const CPersistsCollectionBase& other)
{
    CPersists::operator=(other);
    return *this;
}

// Collections take no lock of their own here, so releasing does nothing.
void CPersistsCollectionBase::ReleaseLock() {}

// ---------------------------------------------------------------------------
// Collection classes

int CPersistsCollectionBase::GetCollClsPropIndex(WORD classId)
{
    // Linear search; the first entry with this class id wins, and -1 means the id is not listed.
    for (int i = 0; i < COLLCLSPROPS_COUNT; ++i)
        if (CollClsProps[i].wClassID == classId)
            return i;
    return -1;
}

CDBClassInfo CPersistsCollectionBase::GetClassInfo(WORD classId, const CString& className)
{
    const int row = GetCollClsPropIndex(classId);
    // Both the id and the name must match the table entry; a listed id with another name is still
    // handed to the registry.
    if (row < 0 || className != CollClsProps[row].szClassName)
        return CClassRegistry::GetClassInfo(classId, className);
    CDBClassInfo info;
    // bValue is checked first, so an entry with bValue 1 and bOwned 1 is a value collection.
    if (CollClsProps[row].bValue == 1)
        info.nKind = CDBClassInfo::CLASS_VALUE_COLLECTION;
    else if (CollClsProps[row].bOwned == 1)
        info.nKind = CDBClassInfo::CLASS_OBJECT_COLLECTION;
    else
        info.nKind = CDBClassInfo::CLASS_REFERENCE_COLLECTION;
    return info;
}

CString CPersistsCollectionBase::sGetCollClassName(WORD classId, const char* kind)
{
    const int row = GetCollClsPropIndex(classId);
    if (row >= 0)
        return CollClsProps[row].szClassName;
    // Unlisted ids get a made-up name, e.g. kind "X" and id 12 give "X_12".
    return CString(kind) + CString::Formatted("_%i", static_cast<int>(classId));
}

CPersistsCollectionBase::CCollFlags CPersistsCollectionBase::GetCollFlags(bool objectElements) const
{
    const int row = GetCollClsPropIndex(wGetClassID());
    // Unlisted classes are value collections exactly when their elements are not objects, and
    // always owning; e.g. objectElements true gives {false, true}.
    if (row < 0)
        return CCollFlags{!objectElements, true};
    return CCollFlags{CollClsProps[row].bValue == 1, CollClsProps[row].bOwned == 1};
}

// ---------------------------------------------------------------------------
// Typed functions

void CPersistsCollectionBase::CopyToVariant(COleVariant& v, const int& x)
{
    v = COleVariant(x);
}

void CPersistsCollectionBase::CopyToVariant(COleVariant& v, const long& x)
{
    // Only 32 bits are kept, so a long is stored the same way whatever its size on the platform.
    v = COleVariant(static_cast<int>(static_cast<std::int32_t>(x)));
}

void CPersistsCollectionBase::CopyToVariant(COleVariant& v, const unsigned int& x)
{
    // An unsigned value is stored as a signed int, e.g. 4000000000 becomes -294967296; GetValue
    // casts it back through uint32_t to recover it.
    v = COleVariant(static_cast<int>(static_cast<std::uint32_t>(x)));
}

void CPersistsCollectionBase::CopyToVariant(COleVariant& v, const unsigned long& x)
{
    v = COleVariant(static_cast<int>(static_cast<std::uint32_t>(x)));
}

void CPersistsCollectionBase::CopyToVariant(COleVariant& v, const short& x)
{
    v = COleVariant(x);
}

void CPersistsCollectionBase::CopyToVariant(COleVariant& v, const unsigned short& x)
{
    // 65535 is stored as short -1; GetValue for unsigned short casts it back.
    v = COleVariant(static_cast<short>(x));
}

void CPersistsCollectionBase::CopyToVariant(COleVariant& v, const unsigned char& x)
{
    v = COleVariant(x);
}

void CPersistsCollectionBase::CopyToVariant(COleVariant& v, const bool& x)
{
    v = COleVariant(x);
}

void CPersistsCollectionBase::CopyToVariant(COleVariant& v, const float& x)
{
    v = COleVariant(x);
}

void CPersistsCollectionBase::CopyToVariant(COleVariant& v, const double& x)
{
    v = COleVariant(x);
}

void CPersistsCollectionBase::CopyToVariant(COleVariant& v, const COleDateTime& x)
{
    v = COleVariant(x);
}

void CPersistsCollectionBase::CopyToVariant(COleVariant& v, const CString& x)
{
    v = COleVariant(x);
}

void CPersistsCollectionBase::CopyToVariant(COleVariant& v, const CPersists& x)
{
    v = OIDVariant(x.GetOID());
}

void CPersistsCollectionBase::CopyToVariant(COleVariant& v, const CPersists* x)
{
    // A null element is stored as the value of an empty COID.
    v = OIDVariant(x ? x->GetOID() : COID());
}

void CPersistsCollectionBase::GetValue(int& x, const COleVariant& v)
{
    // Reads the 32-bit member, as the dbLong column made by CreateColumn for int holds.
    x = v.lVal();
}

void CPersistsCollectionBase::GetValue(long& x, const COleVariant& v)
{
    x = v.lVal();
}

void CPersistsCollectionBase::GetValue(unsigned int& x, const COleVariant& v)
{
    x = static_cast<std::uint32_t>(v.lVal());
}

void CPersistsCollectionBase::GetValue(unsigned long& x, const COleVariant& v)
{
    x = static_cast<std::uint32_t>(v.lVal());
}

void CPersistsCollectionBase::GetValue(short& x, const COleVariant& v)
{
    x = v.iVal();
}

void CPersistsCollectionBase::GetValue(unsigned short& x, const COleVariant& v)
{
    x = static_cast<unsigned short>(v.iVal());
}

void CPersistsCollectionBase::GetValue(unsigned char& x, const COleVariant& v)
{
    x = v.bVal();
}

void CPersistsCollectionBase::GetValue(bool& x, const COleVariant& v)
{
    // Read through the 16-bit member; any nonzero value counts as true.
    x = v.iVal() != 0;
}

void CPersistsCollectionBase::GetValue(float& x, const COleVariant& v)
{
    x = v.fltVal();
}

void CPersistsCollectionBase::GetValue(double& x, const COleVariant& v)
{
    x = v.dblVal();
}

void CPersistsCollectionBase::GetValue(COleDateTime& x, const COleVariant& v)
{
    // Only the date value comes from the row; x keeps the status it had before.
    const COleDateTime::DateTimeStatus status = x.GetStatus();
    x = COleDateTime(v.date());
    x.SetStatus(status);
}

void CPersistsCollectionBase::GetValue(CString& x, const COleVariant& v)
{
    x = v.strVal();
}

void CPersistsCollectionBase::CreateColumn(CTableDef* td, CPersists*, const CString& prefix)
{
    // 8-byte currency column, the same type OIDVariant writes.
    AddField(td, prefix + "Collected OID", dbCurrency, 8);
}

void CPersistsCollectionBase::CreateColumn(CTableDef* td, int*, const CString& prefix)
{
    AddField(td, prefix + "Collected integer", dbLong, 4);
}

void CPersistsCollectionBase::CreateColumn(CTableDef* td, bool*, const CString& prefix)
{
    AddField(td, prefix + "Collected bool", dbBoolean, 4);
}

void CPersistsCollectionBase::CreateColumn(CTableDef* td, unsigned char*, const CString& prefix)
{
    AddField(td, prefix + "Collected Unsigned Char", dbByte, 4);
}

void CPersistsCollectionBase::CreateColumn(CTableDef* td, short*, const CString& prefix)
{
    AddField(td, prefix + "Collected short", dbInteger, 2);
}

void CPersistsCollectionBase::CreateColumn(CTableDef* td, long*, const CString& prefix)
{
    AddField(td, prefix + "Collected long", dbLong, 4);
}

void CPersistsCollectionBase::CreateColumn(CTableDef* td, unsigned int*, const CString& prefix)
{
    AddField(td, prefix + "Collected UINT", dbLong, 4);
}

void CPersistsCollectionBase::CreateColumn(CTableDef* td, unsigned short*, const CString& prefix)
{
    AddField(td, prefix + "Collected WORD", dbInteger, 2);
}

void CPersistsCollectionBase::CreateColumn(CTableDef* td, unsigned long*, const CString& prefix)
{
    AddField(td, prefix + "Collected DWORD", dbLong, 4);
}

void CPersistsCollectionBase::CreateColumn(CTableDef* td, float*, const CString& prefix)
{
    AddField(td, prefix + "Collected float", dbSingle, 4);
}

void CPersistsCollectionBase::CreateColumn(CTableDef* td, double*, const CString&)
{
    // Stored signal-list tables key their rows by this name, whatever the prefix.
    AddField(td, "Collected double", dbDouble, 8);
}

void CPersistsCollectionBase::CreateColumn(CTableDef* td, COleDateTime*, const CString& prefix)
{
    AddField(td, prefix + "Collected DateTime", dbDate, 8);
}

void CPersistsCollectionBase::CreateColumn(CTableDef* td, CString*, const CString& prefix)
{
    // Built in full because AddField cannot set AllowZeroLength; without it an empty string could
    // not be stored in the memo column.
    CDaoFieldInfo info;
    info.m_strName = prefix + "Collected CString";
    info.m_nType = dbMemo;
    info.m_lSize = 0;
    info.m_lAttributes = 0;
    info.m_nOrdinalPosition = 0;
    info.m_bRequired = false;
    info.m_bAllowZeroLength = true;
    info.m_lCollatingOrder = 0;
    td->CreateField(info);
}

// ---------------------------------------------------------------------------
// Rows

void CPersistsCollectionBase::SaveObjectInColl(CRecordset& rs, COleVariant& value,
                                               COleVariant* third, bool ownedObjects, CDB* db)
{
    // Column 0 always gets this collection's OID, so every row can be found by it; Update finishes
    // the row the caller has added or put into edit.
    rs.SetFieldValue(0, OIDVariant(GetOID()));
    if (ownedObjects)
    {
        // The element the row held so far; a new row holds none.
        COleVariant old;
        // Read before column 1 is overwritten, so NoteElement sees what the row held.
        rs.GetFieldValue(1, old);
        NoteElement(db, value, old);
    }
    rs.SetFieldValue(1, value);
    if (third)
        rs.SetFieldValue(2, *third);
    rs.Update();
}

// Example: a row that held element 7 now gets 9; 9 is noted as held, and 7 is marked for deletion
// unless the registry already has it.
void CPersistsCollectionBase::NoteElement(CDB* db, const COleVariant& value, const COleVariant& old)
{
    // An element that left is deleted when the pass ends, unless another
    // place of the pass (saved before or after this row) holds it.
    CClassRegistry* registry = db->pGetPassRegistry();
    if (value.GetType() == VT_CY)
        registry->NoteHeld(value.cyVal());
    if (old.GetType() == VT_CY && old.cyVal() != value.cyVal() && !registry->FindObj(old.cyVal()))
        registry->DeleteWhenLeft(db, old.cyVal());
}

void CPersistsCollectionBase::LockRows(CDB& db, CRowLock& lock) const
{
    // Only locking errors are retried, with a pause between attempts; any other error, or a
    // locking error on attempt ROW_LOCK_ATTEMPTS, is rethrown. E.g. two conflicts then success
    // means three attempts and two pauses.
    for (int attempt = 1;; ++attempt)
    {
        try
        {
            lock.Lock(db, GetOID().GetValue());
            return;
        }
        catch (const CDaoException& e)
        {
            if (!CDB::bCheckLockingError(e) || attempt >= ROW_LOCK_ATTEMPTS)
                throw;
        }
        if (s_rowLockPause)
            s_rowLockPause();
    }
}

CString CPersistsCollectionBase::sSelectRows(const CString& orderBy) const
{
    // orderBy is pasted in as SQL, so the caller passes a column expression; the OID is bound
    // through SelectParams.
    return "SELECT * FROM " + CDB::sQuoteName(GetClassNameA()) + " WHERE \"OID\" = ? ORDER BY " +
           orderBy;
}

DBParams CPersistsCollectionBase::SelectParams() const
{
    return DBParams{OIDVariant(GetOID())};
}

void CPersistsCollectionBase::CreateCollectionTable(
    CDB* db, const std::function<void(CTableDef&)>& addColumns)
{
    // Three stages, each with its own text: table and fields, index and append, then registration
    // in _CLASSIDs. Each records the failure with the table name and rethrows it to the caller.
    const CString name = GetClassNameA();
    CTableDef td(db);
    try
    {
        td.Create(name);
        td.CreateField("OID", dbCurrency, 8, 0);
        addColumns(td);
    }
    catch (const CException& e)
    {
        db->AddError(TextWith(6014, name), e);
        throw;
    }
    try
    {
        CDaoIndexInfo index;
        index.m_strName = "Main OID Index";
        index.m_fields.push_back(CDaoIndexFieldInfo{"OID", false});
        // Not unique: every element row repeats the collection's OID.
        index.m_bPrimary = false;
        index.m_bUnique = false;
        index.m_bIgnoreNulls = false;
        td.CreateIndex(index);
        td.Append();
        td.Close();
    }
    catch (const CException& e)
    {
        db->AddError(TextWith(6010, name), e);
        // The table definition is closed before the rethrow, so it is not left open.
        td.Close();
        throw;
    }
    try
    {
        CRecordset rs(db);
        rs.Open(CRecordset::dbOpenTable, "_CLASSIDs");
        rs.AddNew();
        // The _CLASSIDs row holds class id, table name and class version, in that column order.
        rs.SetFieldValue(0, COleVariant(static_cast<short>(wGetClassID())));
        rs.SetFieldValue(1, COleVariant(name));
        rs.SetFieldValue(2, COleVariant(static_cast<short>(wGetClassVer())));
        rs.Update();
        rs.Close();
    }
    catch (const CException& e)
    {
        db->AddError(TextWith(6017, name), e);
        throw;
    }
}

void CPersistsCollectionBase::SaveCollection(
    CDB* db, bool release, bool force, bool objectElements, const CString& orderBy,
    const std::function<void(std::list<CPersists*>&)>& listObjects,
    const std::function<void(std::vector<CCollRow>&)>& makeRows)
{
    // Without a database nothing is saved and no error is recorded.
    if (!db)
        return;
    CDBMethodGuard guard(db, GetClassNameA() + "::Save");
    CClassRegistry* registry = db->pGetPassRegistry();

    // A collection whose rows were not read is not written.
    if (!bInMemory())
    {
        // Every way out of this method calls MethodExit exactly once, matching the guard opened
        // above.
        db->MethodExit();
        return;
    }
    // An identifier handed out in this pass has no rows yet.
    bool fresh = true;
    if (GetOID().IsEmpty())
    {
        // Nested: a failure is in the error list and gives no identifier.
        const COID oid = db->GetNewOID(wGetClassID());
        // fresh stays true for a new identifier, so WriteRows reads no stored rows and takes no
        // lock.
        if (oid.IsEmpty())
        {
            db->MethodExit();
            return;
        }
        SetOID(oid);
    }
    else if (registry->FindObj(GetOID().GetValue()))
    {
        // Saved in this pass already.
        db->MethodExit();
        return;
    }
    else
        fresh = registry->bNewInPass(GetOID().GetValue());
    // Registered before the elements are saved, so a save that comes back to this collection in
    // the same pass stops at the FindObj check above.
    registry->RegisterObj(GetOID().GetValue(), this);

    const CCollFlags flags = GetCollFlags(objectElements);
    // Element objects are saved before the rows, so each element has its OID when its row stores
    // it; a failed element save leaves the rows unwritten.
    if (!flags.bValue)
    {
        std::list<CPersists*> objects;
        listObjects(objects);
        SaveObjects(objects, db, release, force);
        if (db->bOperationFailed())
        {
            db->MethodExit();
            return;
        }
    }

    // Built before the try, so the outer catch can report with it.
    const CString failure = sGetObjectName() + "-" + Text(1483);
    bool tableFailed = false;
    try
    {
        std::shared_ptr<const CRecordsetLayout> layout;
        try
        {
            // A missing table may show as a thrown JET_NO_SUCH_TABLE or as no layout; both lead to
            // creation, and any other error goes to the outer catch.
            layout = db->FindTableLayout(GetClassNameA());
        }
        catch (const CDaoException& e)
        {
            if (e.lGetErrorCode() != JET_NO_SUCH_TABLE)
                throw;
        }
        if (!layout)
        {
            try
            {
                CreateTable(db);
            }
            catch (const CException&)
            {
                // CreateTable recorded its failure.
                tableFailed = true;
            }
            // After a failed creation nothing is written and the collection stays dirty;
            // MethodExit gets no text because the failure is already recorded.
            if (!tableFailed)
                layout = db->GetTableLayout(GetClassNameA());
        }
        if (!tableFailed)
        {
            std::vector<CCollRow> rows;
            makeRows(rows);
            // fresh passes no order, so WriteRows only adds rows; otherwise stored rows are
            // matched to the new ones in orderBy order.
            WriteRows(*db, layout, rows, flags.bOwnedObjects(), fresh ? nullptr : &orderBy);
        }
    }
    catch (const CException& e)
    {
        db->MethodExit(failure, &e);
        return;
    }
    if (!tableFailed)
    {
        // Only the collection's own flag is cleared; elements keep theirs.
        SetDirty(false, false);
        registry->NoteCleaned(this);
    }
    db->MethodExit();
}

void CPersistsCollectionBase::SaveCollection(
    CDB* db, bool release, bool force, bool objectElements, const CString& orderBy,
    const std::function<void(std::vector<CCollRow>&)>& makeRows)
{
    // The objects to save first are the ones ElementObjects lists.
    SaveCollection(
        db, release, force, objectElements, orderBy,
        [this](std::list<CPersists*>& objects) { objects = ElementObjects(); }, makeRows);
}

void CPersistsCollectionBase::WriteRows(CDB& db,
                                        const std::shared_ptr<const CRecordsetLayout>& layout,
                                        std::vector<CCollRow>& rows, bool ownedObjects,
                                        const CString* orderBy)
{
    // Every row of the collection carries its identifier, so one record lock
    // holds them all while they are rewritten; they are read once it is held.
    // A collection without stored rows only adds rows, which takes no lock.
    CRowLock lock;
    struct Stored
    {
        std::int64_t rowid;
        COleVariant element; // owning collections: the element the row holds
    };
    // Stored rows are matched to new rows by position: with 5 stored and 3 new, 3 are updated and
    // 2 deleted; with 2 stored and 4 new, 2 are updated and 2 added.
    std::vector<Stored> stored;
    if (orderBy)
    {
        LockRows(db, lock);
        CString sql("SELECT rowid");
        // The element column is position 1; a layout without it fails before anything is read.
        if (ownedObjects && layout->columns.size() < 2)
            engine::Throw(JET_ITEM_NOT_FOUND, "No field at position 1.");
        if (ownedObjects)
            sql += ", " + CDB::sQuoteName(layout->columns[1].name);
        sql +=
            " FROM " + CDB::sQuoteName(layout->table) + " WHERE \"OID\" = ? ORDER BY " + *orderBy;
        engine::Statement st(db, sql);
        st.Bind(SelectParams());
        while (st.Step())
            stored.push_back({sqlite3_column_int64(st.get(), 0),
                              ownedObjects ? engine::ReadValue(st.get(), 1, layout->columns[1].type)
                                           : COleVariant::Null()});
        // The read statement is reset before the writes start.
        st.Reset();
    }

    // The stored rows written over in order, rows added for a grown
    // collection.
    std::size_t n = 0;
    for (CCollRow& row : rows)
    {
        if (n >= stored.size())
        {
            AddRow(db, *layout, row, ownedObjects);
            continue;
        }
        if (ownedObjects)
            NoteElement(&db, row.value, stored[n].element);
        CObjectRow written(layout);
        written.At(stored[n].rowid);
        // The row's value and third are moved out, so rows cannot be reused after this call.
        written.Set(1, std::move(row.value));
        if (row.bHasThird)
            written.Set(2, std::move(row.third));
        written.Update(db);
        ++n;
    }

    // Rows beyond the last element.
    CClassRegistry* registry = db.pGetPassRegistry();
    const CString deletion = "DELETE FROM " + CDB::sQuoteName(layout->table) + " WHERE rowid = ?";
    for (; n < stored.size(); ++n)
    {
        const COleVariant& old = stored[n].element;
        // Unlike NoteElement, a zero value is never marked for deletion, and nothing is noted as
        // held.
        if (ownedObjects && old.GetType() == VT_CY && old.cyVal() != 0 &&
            !registry->FindObj(old.cyVal()))
            registry->DeleteWhenLeft(&db, old.cyVal());
        // The rowid is bound as a currency variant.
        db.Execute(deletion, {COleVariant::Currency(stored[n].rowid)});
    }
}

void CPersistsCollectionBase::AddRow(CDB& db, const CRecordsetLayout& layout, CCollRow& row,
                                     bool ownedObjects)
{
    // What SaveObjectInColl writes into a row added with AddNew (which holds
    // no element yet), inserted at once.
    const std::size_t columns = layout.columns.size();
    // Example: a layout of 4 columns and a row without third gives values {OID, value, null, null}
    // and set {true, true, false, false}; a 2-column layout with a third value throws "No field at
    // position 2."
    const std::size_t written = row.bHasThird ? 3 : 2;
    if (columns < written)
        engine::Throw(JET_ITEM_NOT_FOUND,
                      CString::Formatted("No field at position %d.", static_cast<int>(columns)));
    if (ownedObjects && row.value.GetType() == VT_CY)
        db.pGetPassRegistry()->NoteHeld(row.value.cyVal());
    std::vector<COleVariant> values(columns, COleVariant::Null());
    std::vector<bool> set(columns, false);
    values[0] = OIDVariant(GetOID());
    values[1] = std::move(row.value);
    if (row.bHasThird)
        values[2] = std::move(row.third);
    std::fill(set.begin(), set.begin() + static_cast<std::ptrdiff_t>(written), true);
    db.InsertRow(layout, values, set, {});
}

bool CPersistsCollectionBase::bReadRows(CDB* db, const CString& orderBy, bool objectElements,
                                        bool thirdColumn, const std::function<void()>& prepare,
                                        std::vector<CCollRowRead>& rows, bool identify)
{
    const CString name = sGetObjectName();
    CClassRegistry* registry = db->pGetPassRegistry();
    CRecordset rs(db);
    try
    {
        // On an open failure prepare is never called and false is returned with the error
        // recorded.
        rs.Open(CRecordset::dbOpenDynaset, sSelectRows(orderBy), SelectParams());
    }
    catch (const CException& e)
    {
        db->AddError(name + "-Restore ", e);
        return false;
    }
    // Called after the open succeeds and before any row is read.
    prepare();
    try
    {
        // An empty recordset is checked first, so MoveFirst is never called on it.
        if (!(rs.IsBOF() && rs.IsEOF()))
        {
            for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
            {
                CCollRowRead row;
                rs.GetFieldValue(1, row.value);
                if (thirdColumn)
                    rs.GetFieldValue(2, row.third);
                if (objectElements)
                {
                    // A row with an invalid OID is reported and skipped; reading goes on with the
                    // next row.
                    if (!COID::bCheckValidOIDValue(&row.value))
                    {
                        db->AddError(name + "-Restore: " + Text(6016));
                        continue;
                    }
                    row.nOID = row.value.cyVal();
                    if (identify)
                    {
                        // With identify, rows of objects already in the pass carry the known
                        // object; the others carry the class name stored for their OID, empty when
                        // the look-up fails.
                        row.pKnown = registry->FindObj(row.nOID);
                        if (!row.pKnown)
                            row.sClassName = sStoredClassName(db, row.nOID);
                    }
                }
                rows.push_back(std::move(row));
            }
        }
        rs.Close();
    }
    catch (const CException& e)
    {
        // On a read failure false is returned, but rows read before it stay in rows.
        db->AddError(name + "-Restore ", e);
        return false;
    }
    return true;
}

bool CPersistsCollectionBase::bReadStoredObjects(
    CDB* db, const CString& orderBy, std::vector<std::pair<std::int64_t, CString>>& stored)
{
    // A null database or an unsaved collection gives false with no error recorded.
    if (!db || GetOID().IsEmpty())
        return false;
    CDBMethodGuard guard(db, GetClassNameA() + "::Restore", CDBMethodGuard::READ);
    std::vector<CCollRowRead> rows;
    const bool read = bReadRows(
        db, orderBy, true, false, [] {}, rows, false);
    if (read)
        for (const CCollRowRead& row : rows)
            stored.emplace_back(row.nOID, sStoredClassName(db, row.nOID));
    db->MethodExit();
    return read;
}

CString CPersistsCollectionBase::sStoredClassName(CDB* db, std::int64_t oid)
{
    try
    {
        // The class id is taken from the OID itself, so no row of the element is read.
        return db->sGetClassName(COID::wClassIDOf(oid));
    }
    catch (const CException&)
    {
        // Outside an operation the failed look-up is thrown: no name.
        return CString();
    }
}

void CPersistsCollectionBase::ReportUnmadeObject(CDB* db, const CString& className) const
{
    // The same 6014 text as a failed table creation, with the class name for %1.
    db->AddError(TextWith(6014, className));
}

void CPersistsCollectionBase::RestoreCollection(CDB* db, bool lock, bool shallow,
                                                const std::function<bool()>& readRows)
{
    if (!db)
        return;
    CDBMethodGuard guard(db, GetClassNameA() + "::Restore", CDBMethodGuard::READ);
    if (GetOID().IsEmpty())
    {
        // A collection that was never saved has nothing to read; this is reported as an error.
        db->MethodExit(sGetObjectName() + "-Restore: " + Text(6015));
        return;
    }
    if (bInMemory())
    {
        // A collection already in memory is not read again; only object collections restore their
        // element objects, and only when not shallow.
        if (!shallow && !GetCollFlags(true).bValue)
        {
            std::list<CPersists*> objects = ElementObjects();
            if (!objects.empty())
                RestoreObjects(objects, db, lock, shallow);
        }
    }
    else if (readRows())
        SetInMemory(true);
    db->MethodExit();
}

// ---------------------------------------------------------------------------
// Flags of the collection and its element objects

std::list<CPersists*> CPersistsCollectionBase::ElementObjects() const
{
    // Here no element objects are listed, so the walks over ElementObjects below visit nothing.
    return {};
}

void CPersistsCollectionBase::RestoreNotInMemory(CDB* db)
{
    if (!bInMemory())
    {
        CPersists::RestoreNotInMemory(db);
        return;
    }
    // Objects the collection only refers to belong to another tree.
    if (!GetCollFlags(true).bOwnedObjects())
        return;
    for (CPersists* p : ElementObjects())
        p->RestoreNotInMemory(db);
}

void CPersistsCollectionBase::ClearOIDs()
{
    // The old OID and dirty state are noted before the OID is cleared; the empty OID then makes
    // the next save take a new identifier and write the rows as new.
    CClearedOIDs::Note(this, GetOID(), IsDirty(false));
    SetOID(COID());
    SetDirty(true, false);
    for (CPersists* p : ElementObjects())
        p->ClearOIDs();
}

void CPersistsCollectionBase::SetReadOnly(bool readOnly, bool recurse)
{
    // The base flag is set without recursion; elements are reached through ElementObjects.
    CPersists::SetReadOnly(readOnly, false);
    if (recurse)
        for (CPersists* p : ElementObjects())
            p->SetReadOnly(readOnly, recurse);
}

bool CPersistsCollectionBase::IsDirty(bool deep) const
{
    // A set own flag, or a shallow query, answers from the collection's own flag; e.g. a clean
    // collection with one dirty element is dirty only when deep.
    if (CPersists::IsDirty(false) || !deep)
        return CPersists::IsDirty(false);
    for (const CPersists* p : ElementObjects())
        if (p->IsDirty(deep))
            return true;
    return false;
}

void CPersistsCollectionBase::SetDirty(bool dirty, bool recurse)
{
    CPersists::SetDirty(dirty, false);
    if (recurse)
        for (CPersists* p : ElementObjects())
            p->SetDirty(dirty, recurse);
}

// ---------------------------------------------------------------------------
// Element operations

void CPersistsCollectionBase::VisitByClass(std::list<CPersists*>& objects, CDB* db,
                                           const CString& failure, bool reading,
                                           const std::function<void(CPersists*)>& visit)
{
    if (objects.empty())
        return;
    const WORD first = objects.front()->wGetClassID();
    do
    {
        // One cycle: the objects of the head's class, up to the saved tail
        // (which starts with the first class once a cycle has moved it there).
        const WORD current = objects.front()->wGetClassID();
        std::list<CPersists*> group;
        for (auto it = objects.begin(); it != objects.end();)
        {
            const WORD cls = (*it)->wGetClassID();
            // The visited objects of the first class sit at the tail; reaching them ends the
            // search for this cycle.
            if (cls == first && current != first)
                break;
            auto next = std::next(it);
            if (cls == current)
                group.splice(group.end(), objects, it);
            it = next;
        }
        while (!group.empty())
        {
            // A walk that writes stops at the first failure, every object
            // still listed.
            if (!reading && db->bOperationFailed())
            {
                // The group's unvisited objects go to the end; objects of classes not yet grouped
                // stay ahead of them.
                objects.splice(objects.end(), group);
                return;
            }
            // An element that fails fails the whole operation: its failure
            // is recorded, so the outermost operation rolls back and reports.
            try
            {
                visit(group.front());
            }
            catch (const std::exception&)
            {
                db->AddError(failure + Text(6018));
            }
            // Each object is moved to the tail once visited, whether the visit threw or not.
            objects.splice(objects.end(), group, group.begin());
        }
    } while (!objects.empty() && objects.front()->wGetClassID() != first);
}

void CPersistsCollectionBase::VisitObjects(std::list<CPersists*>& objects, CDB* db,
                                           const char* label, const char* separator, bool reading,
                                           const std::function<void(CPersists*)>& visit)
{
    if (!db)
        return;
    // Reading walks open the guard in read mode, writing walks in write mode; MethodExit closes it
    // after the walk.
    CDBMethodGuard guard(db, label, reading ? CDBMethodGuard::READ : CDBMethodGuard::WRITE);
    VisitByClass(objects, db, sGetObjectName() + separator, reading, visit);
    db->MethodExit();
}

void CPersistsCollectionBase::SaveObjects(std::list<CPersists*>& objects, CDB* db, bool release,
                                          bool force)
{
    VisitObjects(objects, db, "SaveObjects", ":", false,
                 [&](CPersists* obj) { obj->Save(db, release, force); });
}

void CPersistsCollectionBase::RestoreObjects(std::list<CPersists*>& objects, CDB* db, bool lock,
                                             bool shallow)
{
    VisitObjects(objects, db, "RestoreObjects", ": ", true,
                 [&](CPersists* obj) { obj->Restore(db, lock, shallow); });
}

void CPersistsCollectionBase::DeleteObject(CDB* db, CPersists* element)
{
    if (!db)
        return;
    CDBMethodGuard guard(db, "DeleteObject");
    // A closed database is reported as an error, not thrown.
    if (!db->IsOpen())
    {
        db->MethodExit(sGetObjectName() + "-DeleteObject: " + Text(6019));
        return;
    }
    try
    {
        // Every row of this collection holding the element is deleted, so an element listed twice
        // loses both rows.
        db->Execute("DELETE FROM " + CDB::sQuoteName(GetClassNameA()) +
                        " WHERE \"OID\" = ? AND \"Collected OID\" = ?",
                    {OIDVariant(GetOID()), OIDVariant(element->GetOID())});
    }
    catch (const CDaoException& e)
    {
        db->MethodExit(sGetObjectName() + "-DeleteObject", &e);
        return;
    }
    // An owned element goes with its row (nested: a failure is recorded).
    const int row = GetCollClsPropIndex(wGetClassID());
    // Only classes listed in CollClsProps as owning object collections delete the element; an
    // unlisted class keeps it, and so does one whose element is already in the pass registry.
    if (row >= 0 && CollClsProps[row].bValue == 0 && CollClsProps[row].bOwned == 1 &&
        !db->pGetPassRegistry()->FindObj(element->GetOID().GetValue()))
        db->Delete(element->GetOID());
    db->MethodExit();
}

bool CPersistsCollectionBase::SwapObjects(CDB* db, CPersists* a, CPersists* b)
{
    if (!db)
        return false;
    CDBMethodGuard guard(db, "SwapObjects");
    const CString failure = sGetObjectName() + "-SwapObjects";
    try
    {
        // All three row changes share one transaction, so a failed swap leaves the rows as they
        // were.
        db->BeginTrans();
    }
    catch (const CException& e)
    {
        db->MethodExit(failure, &e);
        return false;
    }

    // The three row changes; false when a row is missing, an exception when
    // the database fails.
    CRecordset rs(db);
    auto exchange = [&]() -> bool
    {
        rs.Open(CRecordset::dbOpenDynaset,
                "SELECT * FROM " + CDB::sQuoteName(GetClassNameA()) + " WHERE \"OID\" = ?",
                SelectParams());
        rs.SetLockingMode(true);
        // A collection without rows counts as swapped and the empty transaction is committed.
        if (rs.IsBOF() && rs.IsEOF())
            return true;
        const CString criteria("\"Collected OID\" = ?");
        if (!rs.FindFirst(criteria, {OIDVariant(a->GetOID())}))
            return false;
        // a's row holds no element until b's row has taken a.
        const std::int64_t rowA = rs.GetRowID();
        rs.Edit();
        // Example: row r1 holds a (5), row r2 holds b (8): r1 becomes 0, r2 becomes 5, then r1
        // becomes 8. Without the 0 step two rows would hold 5 at once.
        rs.SetFieldValue(1, COleVariant::Currency(0));
        rs.Update();

        if (!rs.FindFirst(criteria, {OIDVariant(b->GetOID())}))
            return false;
        rs.Edit();
        rs.SetFieldValue(1, OIDVariant(a->GetOID()));
        rs.Update();

        // Back to a's row by its row (another row could hold 0 too).
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        {
            if (rs.GetRowID() == rowA)
            {
                rs.Edit();
                rs.SetFieldValue(1, OIDVariant(b->GetOID()));
                rs.Update();
                return true;
            }
        }
        // If a's row is not found again, false leads to a rollback.
        return false;
    };

    std::unique_ptr<CException> error;
    bool exchanged = false;
    try
    {
        exchanged = exchange();
        if (exchanged)
            db->CommitTrans();
    }
    catch (const CException& e)
    {
        exchanged = false;
        // Cloned so the exception outlives the catch and can be passed to MethodExit.
        error = e.Clone();
    }
    // Every way out ends the transaction before MethodExit.
    if (!exchanged)
    {
        try
        {
            db->Rollback();
        }
        catch (const CException& e)
        {
            // A rollback failure is kept only when there was no earlier error, so the first cause
            // is reported.
            if (!error)
                error = e.Clone();
        }
    }
    rs.Close();
    if (!exchanged)
    {
        // A missing row gives no exception, so MethodExit then gets the failure text with a null
        // exception.
        db->MethodExit(failure, error.get());
        return false;
    }
    db->MethodExit();
    return true;
}
