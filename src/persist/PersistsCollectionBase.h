#pragma once
// CPersistsCollectionBase: the common base of the persistent collection
// templates. A collection is itself a persistent object (own identifier,
// class id, version 1, flags) whose elements are the rows of one table per
// collection class, shared by all instances of the class:
//
//   column 0  "OID"            CURRENCY  identifier of the collection owning the row
//   column 1  element column   by type   the element's value, or the element object's OID
//   column 2  third column     by type   vectors and lists: "Sort Order Collected DWORD"
//                                        (1-based position); maps: the key column
//   index "Main OID Index" on "OID" (neither primary nor unique); the class
//   is registered in "_CLASSIDs" with version 1.
//
// The table CollClsProps names the table of each collection class and says
// whether its elements are plain values or persistent objects, and whether
// the collection owns its element objects (an owned element object is
// deleted from the database together with its row).
//
// Four families of typed static functions let one template body serve
// values and objects alike: pGetPersists (element -> persistent object or
// null), CopyToVariant (element -> column value), GetValue (column value ->
// element) and CreateColumn (element type -> table column).
//
// Every member operation except SaveObjectInColl and ReleaseLock returns at
// once when the database is null and otherwise runs inside the database's
// method guard: the errors recorded inside surface as one CEMCException when
// the outermost database operation ends.

#include "persist/DB.h"
#include "persist/Persists.h"
#include "platform/OleDateTime.h"
#include "platform/String.h"
#include "platform/Variant.h"

#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class CRecordset;
class CRowLock;
class CTableDef;
struct CRecordsetLayout;

// One row of the collection class table.
struct COLLCLSPROP
{
    WORD wClassID;
    const char* szClassName; // the collection's table and its "_CLASSIDs" name
    unsigned char bValue;    // 1: elements are values in the row; 0: objects stored by OID
    unsigned char bOwned;    // 1: the collection owns its element objects
};

// The collection classes of the system, searched in row order. The names
// are the table names of stored databases and stay as they are.
inline constexpr COLLCLSPROP CollClsProps[] = {
    {34, "LISTCSEQUENCE", 0, 1},     {35, "LISTCCOMPOSITETRACE", 0, 1},
    {31, "VECTORCMEASTRACE", 0, 1},  {32, "VECTORCTRACE", 0, 1},
    {33, "VECTORCLIMITLINE", 0, 1},  {36, "LISTCSIGNAL", 0, 1},
    {37, "SETCFREQAMP", 0, 1},       {38, "SETCDEVICE", 0, 1},
    {39, "VECTORCTRACESTATE", 0, 1}, {40, "SETCSEGMENT", 0, 1},
    {41, "VECTORCSTRING", 1, 1},     {42, "MAPCSTRINGCSTRING", 1, 1},
    {30, "CSTRINGCSTRINGMAP", 1, 1}, {44, "LISTCTREENODE", 0, 1},
    {49, "MAPTRACESTATE", 0, 1},     {52, "MAPCSTRINGINT", 1, 1},
    {56, "SETCSTRING", 1, 1},        {57, "VECTORCRECEIVERSTATE", 0, 1},
    {59, "VECTORCFREQRANCE", 0, 1},  {61, "MULTIMAPCSIGNALLIST", 0, 1},
    {62, "VECTORCOLUMNNAMES", 1, 1}, {63, "MAPCOLSORTORDER", 1, 1},
    {65, "MAPLISTUSERDATA", 0, 1},   {68, "VECTORCREPORTINFO", 0, 1},
    {70, "SETLIMITMARGIN", 0, 1},
};
inline constexpr int COLLCLSPROPS_COUNT = static_cast<int>(std::size(CollClsProps));

// One row as a collection save writes it: the element column and, for
// collections with a third column, that column's value.
struct CCollRow
{
    COleVariant value;
    bool bHasThird = false;
    COleVariant third;
};

// One row as a collection restore reads it.
struct CCollRowRead
{
    COleVariant value; // the element column
    COleVariant third; // the third column, when the table has one
    // Object collections: the element's OID (0 when the row holds none: the
    // row is skipped), and either the object that the pass has restored
    // already or the name of the class that the file gives for the OID
    // (empty when it gives none).
    std::int64_t nOID = 0;
    CPersists* pKnown = nullptr;
    CString sClassName;
};

class CPersistsCollectionBase : public CPersists
{
public:
    ~CPersistsCollectionBase() override;
    // Assigns the CPersists part only (which copies nothing).
    CPersistsCollectionBase& operator=(const CPersistsCollectionBase& other);

    // Does nothing (the collection holds no row lock of its own).
    virtual void ReleaseLock();
    using CPersists::ReleaseLock;

    // The flags and the OID reach the element objects (ElementObjects), not
    // the members of the collection object itself.
    // The collection and its element objects become new, unsaved objects.
    void ClearOIDs() override;
    // The collection's rows when they were not read, else the element
    // objects it owns.
    void RestoreNotInMemory(CDB* db) override;
    // The own flag; with recurse, also that of every element object.
    void SetReadOnly(bool readOnly, bool recurse) override;
    // The own flag; with deep, also true when an element object is dirty.
    bool IsDirty(bool deep) const override;
    void SetDirty(bool dirty, bool recurse) override;

    // Writes the current row of a collection recordset that is in edit or
    // add mode and updates it: column 0 the collection's OID, column 1 value,
    // column 2 *third when given. With ownedObjects, an element object that
    // the row held before and that is not in the pass registry (it left the
    // collection) is deleted from the database when the pass ends, unless
    // another place saved in the pass holds it by then (it moved there);
    // failures of that delete are ignored.
    virtual void SaveObjectInColl(CRecordset& rs, COleVariant& value, COleVariant* third,
                                  bool ownedObjects, CDB* db);

    // Saves / restores the element objects class by class: the objects of the
    // first object's class, then those of the next class met, and so on; the
    // list ends in the order visited. A failing element does not stop the
    // others (its failure is recorded as "<name>:" / "<name>: " and text 6018).
    void SaveObjects(std::list<CPersists*>& objects, CDB* db, bool release, bool force);
    void RestoreObjects(std::list<CPersists*>& objects, CDB* db, bool lock, bool shallow);
    // Removes one element's row from the database at once and, when the
    // collection owns its element objects, the element object (unless the
    // pass registry holds it). The element in memory is not freed. Object
    // collections only.
    void DeleteObject(CDB* db, CPersists* element);
    // Exchanges the elements of the rows of a and b at once, in one
    // transaction (a savepoint when a transaction is open); each takes the
    // other's position. False (database unchanged) when a row is missing or
    // the database fails.
    bool SwapObjects(CDB* db, CPersists* a, CPersists* b);

    // What the cascading delete of the database needs to know of a class a
    // file names: a collection class by its CollClsProps row (class id and
    // name must both match), every other class by the class registry. The
    // database uses it from the moment the library is loaded.
    static CDBClassInfo GetClassInfo(WORD classId, const CString& className);

    // The row of CollClsProps with that class id; -1 when none.
    static int GetCollClsPropIndex(WORD classId);
    // The table name of a collection class: its CollClsProps name, or the
    // kind word followed by "_<class id>" for a class without a row.
    static CString sGetCollClassName(WORD classId, const char* kind);

    // Element to persistent object: the object's address, null for values.
    static CPersists* pGetPersists(const CPersists& obj) { return const_cast<CPersists*>(&obj); }
    static CPersists* pGetPersists(const CPersists* obj) { return const_cast<CPersists*>(obj); }
    static CPersists* pGetPersists(int) { return nullptr; }
    static CPersists* pGetPersists(unsigned char) { return nullptr; }
    static CPersists* pGetPersists(unsigned short) { return nullptr; }
    static CPersists* pGetPersists(unsigned int) { return nullptr; }
    static CPersists* pGetPersists(unsigned long) { return nullptr; }
    static CPersists* pGetPersists(long) { return nullptr; }
    static CPersists* pGetPersists(float) { return nullptr; }
    static CPersists* pGetPersists(double) { return nullptr; }
    static CPersists* pGetPersists(const COleDateTime&) { return nullptr; }
    static CPersists* pGetPersists(const CString&) { return nullptr; }
    static CPersists* pGetPersists(bool) { return nullptr; }
    static CPersists* pGetPersists(short) { return nullptr; }

    // Element to column value. int, long, unsigned int and unsigned long
    // travel as 32 bits (VT_I4), short and unsigned short as 16 bits (VT_I2),
    // bool as VT_BOOL (-1 / 0), an object as its OID (VT_CY).
    static void CopyToVariant(COleVariant& v, const int& x);
    static void CopyToVariant(COleVariant& v, const long& x);
    static void CopyToVariant(COleVariant& v, const unsigned int& x);
    static void CopyToVariant(COleVariant& v, const unsigned long& x);
    static void CopyToVariant(COleVariant& v, const short& x);
    static void CopyToVariant(COleVariant& v, const unsigned short& x);
    static void CopyToVariant(COleVariant& v, const unsigned char& x);
    static void CopyToVariant(COleVariant& v, const bool& x);
    static void CopyToVariant(COleVariant& v, const float& x);
    static void CopyToVariant(COleVariant& v, const double& x);
    static void CopyToVariant(COleVariant& v, const COleDateTime& x);
    static void CopyToVariant(COleVariant& v, const CString& x);
    static void CopyToVariant(COleVariant& v, const CPersists& x);
    static void CopyToVariant(COleVariant& v, const CPersists* x);

    // Column value to element, reading the payload whatever the variant's
    // type: 32 bits for int, long, unsigned int, unsigned long; 16 bits for
    // short, unsigned short; one byte for unsigned char; bool is true for
    // any non-zero 16-bit value; a date keeps its status. Object elements are
    // restored through their OIDs: their overloads do nothing.
    static void GetValue(int& x, const COleVariant& v);
    static void GetValue(long& x, const COleVariant& v);
    static void GetValue(unsigned int& x, const COleVariant& v);
    static void GetValue(unsigned long& x, const COleVariant& v);
    static void GetValue(short& x, const COleVariant& v);
    static void GetValue(unsigned short& x, const COleVariant& v);
    static void GetValue(unsigned char& x, const COleVariant& v);
    static void GetValue(bool& x, const COleVariant& v);
    static void GetValue(float& x, const COleVariant& v);
    static void GetValue(double& x, const COleVariant& v);
    static void GetValue(COleDateTime& x, const COleVariant& v);
    static void GetValue(CString& x, const COleVariant& v);
    static void GetValue(CPersists&, const COleVariant&) {}
    static int GetValue(CPersists*, const COleVariant&) { return 0; }
    // The element of a column value: a value-initialised T read by GetValue.
    template <class T> static T ValueOf(const COleVariant& v)
    {
        T x{};
        GetValue(x, v);
        return x;
    }
    // A new element holding the value; the caller owns it.
    template <class T>
    requires(!std::is_base_of_v<CPersists, T>) static void GetValue(T*& x, const COleVariant& v)
    {
        x = new T();
        GetValue(*x, v);
    }

    // Adds the column of an element type to a table definition: the prefix
    // followed by "Collected OID", "Collected integer", ... The pointer is a
    // type tag only. The double column is always "Collected double".
    static void CreateColumn(CTableDef* td, CPersists*, const CString& prefix);
    static void CreateColumn(CTableDef* td, int*, const CString& prefix);
    static void CreateColumn(CTableDef* td, bool*, const CString& prefix);
    static void CreateColumn(CTableDef* td, unsigned char*, const CString& prefix);
    static void CreateColumn(CTableDef* td, short*, const CString& prefix);
    static void CreateColumn(CTableDef* td, long*, const CString& prefix);
    static void CreateColumn(CTableDef* td, unsigned int*, const CString& prefix);
    static void CreateColumn(CTableDef* td, unsigned short*, const CString& prefix);
    static void CreateColumn(CTableDef* td, unsigned long*, const CString& prefix);
    static void CreateColumn(CTableDef* td, float*, const CString& prefix);
    static void CreateColumn(CTableDef* td, double*, const CString& prefix);
    static void CreateColumn(CTableDef* td, COleDateTime*, const CString& prefix);
    static void CreateColumn(CTableDef* td, CString*, const CString& prefix);

    // Attempts of a row that another user holds locked, and the pause
    // between two of them.
    static constexpr int ROW_LOCK_ATTEMPTS = 5;
    static constexpr int ROW_LOCK_PAUSE_MS = 10;

protected:
    CPersistsCollectionBase();

    // Value flag and owned flag of this collection's class: its CollClsProps
    // row; a class without a row takes objectElements (owned).
    struct CCollFlags
    {
        bool bValue;
        bool bOwned;
        bool bOwnedObjects() const { return !bValue && bOwned; }
    };
    CCollFlags GetCollFlags(bool objectElements) const;

    // The element objects in the collection's order, null pointers left out;
    // none for a collection of values (the default).
    virtual std::list<CPersists*> ElementObjects() const;

    // The table of this collection class with the columns "OID", then those
    // that addColumns adds; its index and its "_CLASSIDs" row. Failures are
    // recorded (6014 table and columns, 6010 index, 6017 "_CLASSIDs" row)
    // and thrown on.
    void CreateCollectionTable(CDB* db, const std::function<void(CTableDef&)>& addColumns);
    // The same with the element column of Element and, unless Third is void,
    // the third column of Third named with thirdPrefix ("Sort Order ", "Key ").
    template <class Element, class Third = void>
    void CreateCollectionTableOf(CDB* db, const char* thirdPrefix = "")
    {
        CreateCollectionTable(db,
                              [thirdPrefix](CTableDef& td)
                              {
                                  CreateColumn(&td, static_cast<Element*>(nullptr), CString());
                                  if constexpr (!std::is_void_v<Third>)
                                      CreateColumn(&td, static_cast<Third*>(nullptr), thirdPrefix);
                              });
    }

    // Save of a collection: nothing unless in memory; an OID and the pass
    // registry (a second save in one pass writes nothing); the element
    // objects (listObjects) saved class by class; then the rows of this
    // collection, in the order of orderBy (an SQL expression over the
    // table), rewritten in place with the rows that makeRows gives, in that
    // order: existing rows are written over by rowid, rows are added for a
    // grown collection and the surplus rows deleted (an owning object
    // collection deletes the element objects of rows that left it when the
    // pass ends, unless the pass saved them or wrote them into another row).
    // The rows are locked (one record lock, the collection's) while they are
    // rewritten; only the rowids and, for an owning collection, the elements
    // they hold are read first (a collection whose identifier was handed out
    // in this pass has no rows: its rows are added, unlocked and unread). A
    // missing table is created (CreateTable).
    // Rows that another user holds locked are tried again, ROW_LOCK_ATTEMPTS
    // attempts in all. A failure records "<name>-Save" with the exception;
    // the collection then stays dirty.
    void SaveCollection(CDB* db, bool release, bool force, bool objectElements,
                        const CString& orderBy,
                        const std::function<void(std::list<CPersists*>&)>& listObjects,
                        const std::function<void(std::vector<CCollRow>&)>& makeRows);
    // The same, the element objects being those of ElementObjects.
    void SaveCollection(CDB* db, bool release, bool force, bool objectElements,
                        const CString& orderBy,
                        const std::function<void(std::vector<CCollRow>&)>& makeRows);

    // The third column of the ordered sequences: the 1-based position.
    static constexpr const char* SORT_COLUMN = "Sort Order Collected DWORD";

    // Rows of a list, vector or set: each element in order, with its 1-based
    // position (SORT_COLUMN) when numbered. Null element pointers are left
    // out and take no position.
    template <class Range>
    static void MakeElementRows(const Range& elements, bool numbered, std::vector<CCollRow>& rows)
    {
        using Element = typename Range::value_type;
        unsigned long position = 0;
        rows.reserve(elements.size());
        for (const Element& element : elements)
        {
            if constexpr (std::is_pointer_v<Element>)
                if (!element)
                    continue;
            CCollRow row;
            CopyElement(row.value, element);
            if (numbered)
            {
                row.bHasThird = true;
                CopyToVariant(row.third, ++position);
            }
            rows.push_back(std::move(row));
        }
    }
    // Rows of a keyed collection: each entry's element, its key in the third
    // column.
    template <class Map> static void MakeKeyedRows(const Map& entries, std::vector<CCollRow>& rows)
    {
        rows.reserve(entries.size());
        for (const auto& entry : entries)
        {
            CCollRow row;
            CopyElement(row.value, entry.second);
            row.bHasThird = true;
            CopyToVariant(row.third, entry.first);
            rows.push_back(std::move(row));
        }
    }

    // Restore of a collection: without OID it records "<name>-Restore: " and
    // text 6015 and reads nothing. In memory it restores the element objects
    // (unless shallow or the class holds values) and reads no row. Otherwise
    // readRows rebuilds the collection from its rows and tells whether they
    // were read (the collection is then in memory).
    void RestoreCollection(CDB* db, bool lock, bool shallow, const std::function<bool()>& readRows);

    // "SELECT * FROM <table> WHERE "OID" = ? ORDER BY <orderBy>" and its parameter.
    CString sSelectRows(const CString& orderBy) const;
    DBParams SelectParams() const;

    // Reads the rows of this collection in the order of orderBy. prepare runs
    // once the rows are open, before any is read. Object collections: a row
    // whose element column holds no valid OID is skipped with
    // "<name>-Restore: " and text 6016; with identify, each other row gets
    // the object that the pass registry holds for its OID or the stored
    // class name of the OID (without, only the OID). A failure to open or
    // read records "<name>-Restore " with the exception and gives false
    // (rows then holds the rows read before it).
    bool bReadRows(CDB* db, const CString& orderBy, bool objectElements, bool thirdColumn,
                   const std::function<void()>& prepare, std::vector<CCollRowRead>& rows,
                   bool identify = true);
    // The class name that the file gives for an OID; empty when it gives
    // none or the look-up fails.
    static CString sStoredClassName(CDB* db, std::int64_t oid);
    // The element objects the stored rows of this object collection hold
    // now, in the order of orderBy, each as its OID and the class name the
    // file gives for it, whatever the collection holds in memory: what
    // another program may have written since this one read it. False
    // (nothing read) without an OID or when the rows cannot be read (the
    // failure is recorded and thrown at the end of the outermost operation).
    bool bReadStoredObjects(CDB* db, const CString& orderBy,
                            std::vector<std::pair<std::int64_t, CString>>& stored);
    // Records text 6014 ("Unable to create object of class %1") for a row
    // whose element object cannot be made.
    void ReportUnmadeObject(CDB* db, const CString& className) const;

    // Runs between two attempts on a locked row (a pause of ROW_LOCK_PAUSE_MS).
    static std::function<void()> s_rowLockPause;

private:
    // The element column of an element: an element pointer as the object's OID.
    template <class E> static void CopyElement(COleVariant& v, const E& element)
    {
        if constexpr (std::is_pointer_v<E>)
            CopyToVariant(v, static_cast<const CPersists*>(element));
        else
            CopyToVariant(v, element);
    }
    // The record lock of the collection's rows, tried again while another
    // user holds it (ROW_LOCK_ATTEMPTS attempts, s_rowLockPause between).
    void LockRows(CDB& db, CRowLock& lock) const;
    // Rewrites the stored rows of the collection (read in the order of
    // *orderBy) with rows, in order, by rowid: surplus rows deleted, missing
    // ones added; the stored values read are only the elements of an owning
    // collection. Without orderBy the collection has no stored rows (its
    // identifier was handed out in this pass): the rows are added.
    void WriteRows(CDB& db, const std::shared_ptr<const CRecordsetLayout>& layout,
                   std::vector<CCollRow>& rows, bool ownedObjects, const CString* orderBy);
    // Adds a row beyond the stored ones (its values are taken from row).
    void AddRow(CDB& db, const CRecordsetLayout& layout, CCollRow& row, bool ownedObjects);
    // An owning collection's row that held old is given value: the pass
    // holds value; old, when it left, is deleted when the pass ends unless
    // another place of the pass holds it then.
    static void NoteElement(CDB* db, const COleVariant& value, const COleVariant& old);
    // SaveObjects and RestoreObjects: VisitByClass inside the database
    // operation label, failures recorded after "<name>" and separator.
    void VisitObjects(std::list<CPersists*>& objects, CDB* db, const char* label,
                      const char* separator, bool reading,
                      const std::function<void(CPersists*)>& visit);
    // Walks objects class by class and calls visit on each (SaveObjects,
    // RestoreObjects); a walk that writes (reading false) stops once the
    // operation has failed, every object still in objects.
    void VisitByClass(std::list<CPersists*>& objects, CDB* db, const CString& failure, bool reading,
                      const std::function<void(CPersists*)>& visit);
};
