#pragma once
// CPersists: the base of every class whose objects live in an object
// database. A class declares the members it stores once (CreateProps: name,
// type and position, its stored-member table); from that declaration the
// base makes the class's table, and writes, reads, locks and deletes its
// objects, following embedded and pointed-to objects.
//
// The class table is named by the runtime-class name: column 0 "OID", then one
// column a stored member in declaration order (object members as
// "<name> OID"), and the unique index "Main OID Index" on "OID". Array
// members (4096, 4122) have no column and take no column position.
//
// Construction convention of every persistent class: each constructor takes
// a bool last, true when the object is built as the base part of a derived
// class; it passes true to its base and, only when its own argument is
// false, calls InitPersistence and its own CreateProps(false). CreateProps
// adds members when forced or while the class's table is empty, calling its
// base's CreateProps(true) first. A persistent class derives from CPersists
// through its first base (object pointers are stored as CPersists*).
//
// Passes: Save and Restore record every object they visit in the class
// registry's pass registry, so that shared objects and cycles are visited
// once; the pass ends (and the registry is emptied) when the outermost
// operation returns. Errors are collected in the CDB's error list and thrown
// as one CEMCException by the outermost operation, whose transaction is
// committed only when nothing failed.
//
// Notes: what a pass or a whole write notes of an object by its address
// (visited, marked clean, its identifier cleared) goes when the object is
// destroyed (CObjectNotes), so no note outlives its object.
//
// Rows: a restore that does not lock reads the row through the database's
// row reader (which reads ahead in table order). A save of an object whose
// row is not to stay locked writes the row directly (CObjectRow): a row that
// cannot exist yet (no identifier, or one handed out in the pass) is added;
// any other is locked and written over by rowid (every column but its
// identifier), and only the stored identifiers of its owned objects are
// read first. A row that
// stays locked (a locking save, or a row the database holds) goes through
// a recordset, which the database then holds.

#include "persist/ClassProp.h"
#include "persist/OID.h"
#include "platform/OleDateTime.h"
#include "platform/RuntimeClass.h"
#include "platform/String.h"
#include "platform/Variant.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

class CDB;
class CRecordset;

// Flag bit of a stored member (in memory only): a long or unsigned long
// member, which is 8 bytes here; its value still travels as 32 bits.
constexpr std::uint32_t PROP_FLAG_WIDE = 2;

class CPersists : public CObject
{
    DECLARE_DYNCREATE(CPersists)

public:
    enum PERSIST_FLAGS : std::uint32_t
    {
        FLAG_DIRTY = 1,
        FLAG_IN_MEMORY = 2,
        FLAG_READ_ONLY = 4,
        FLAG_TEMP_TAG = 8
    };

    // Empty identifier, dirty and in memory, no stored-member table yet.
    explicit CPersists(bool basePart = false);
    // A copy is a new object: empty identifier, dirty and in memory; it
    // uses the stored-member table of its own class.
    CPersists(const CPersists& other);
    ~CPersists() override;

    virtual WORD wGetClassID() const { return 0; }
    virtual WORD wGetClassVer() const { return 1; }
    // The runtime-class name, also the name of the class table.
    virtual CString GetClassNameA() const;
    // A named object's name; the class name when that is empty or the object
    // has no name.
    virtual CString sGetObjectName() const;

    virtual int iGetNumProps() const;
    virtual const char* sGetPropName(int i) const;
    virtual WORD iGetPropType(int i) const;
    virtual long lGetPropFlags(int i) const;

    // Copies nothing: identifier, flags and table stay.
    virtual CPersists& operator=(const CPersists& other);

    // Attaches the stored-member table of the class named by GetClassNameA.
    virtual void InitPersistence();
    // Creates the class table, its index and its "_CLASSIDs" row. Failures
    // are recorded (6009, 6010, 6011) and thrown on.
    virtual void CreateTable(CDB* db);
    // Writes the object (when dirty or forced) and its children. Without
    // release the row stays locked and held by the database.
    virtual void Save(CDB* db, bool release, bool force);
    // Reads the object (when not in memory) and, unless shallow, its
    // children. With lock the object's row stays locked and held.
    virtual void Restore(CDB* db, bool lock, bool shallow);
    virtual void ReleaseLock(CDB* db);
    // Reads, whole, every object of this object's tree (it and what it owns)
    // that is not in memory yet; objects already in memory and new objects
    // are left as they are. Used before another thread may read the tree,
    // so that no getter on that thread restores lazily.
    virtual void RestoreNotInMemory(CDB* db);
    // Forgets the identifiers of the object and its children (they become
    // new, dirty objects).
    virtual void ClearOIDs();

    virtual bool bReadOnly() const { return (m_dwFlags & FLAG_READ_ONLY) != 0; }
    virtual void SetReadOnly(bool readOnly, bool recurse);
    virtual bool IsDirty(bool deep) const;
    virtual void SetDirty(bool dirty, bool recurse);
    virtual bool bInMemory() const { return (m_dwFlags & FLAG_IN_MEMORY) != 0; }
    virtual void SetInMemory(bool inMemory);

    // A managed block (AddProp with void**): with *size == -1 on entry, set
    // *buffer and *size (bytes) to the current data; otherwise free the old
    // data, allocate *size bytes and set *buffer. True when handled.
    virtual bool bMemMgr(CString memberName, void** buffer, long* size);

    // Registration of stored members (CreateProps), in column order.
    void AddProp(const char* name, void** member);                  // block managed by bMemMgr
    void AddProp(const char* name, void* member, long size);        // fixed block of size bytes
    void AddProp(const char* name, CPersists** member, long count); // array of pointers
    void AddProp(const char* name, CPersists* member, long count);  // array of objects
    // A pointer to an owned object; notOwned true marks a target the object
    // does not own (a back pointer): it is never deleted through this member.
    void AddProp(const char* name, CPersists** member, bool notOwned);
    void AddProp(const char* name, CPersists* member); // embedded object
    // A runtime-class member: a class named by a file is taken only when it
    // derives from expectedBase (any loaded class when that is null).
    void AddProp(const char* name, const CRuntimeClass** member,
                 const CRuntimeClass* expectedBase = nullptr);
    void AddProp(const char* name, COleDateTime* member);
    void AddProp(const char* name, unsigned short** member); // zero-terminated UTF-16 text
    void AddProp(const char* name, CString* member);
    void AddProp(const char* name, double* member);
    void AddProp(const char* name, float* member);
    void AddProp(const char* name, unsigned long* member);
    void AddProp(const char* name, unsigned short* member);
    void AddProp(const char* name, unsigned int* member);
    void AddProp(const char* name, long* member);
    void AddProp(const char* name, int* member);
    void AddProp(const char* name, short* member);
    void AddProp(const char* name, char* member);
    void AddProp(const char* name, unsigned char* member);
    void AddProp(const char* name, bool* member);
    // A pointer member of a derived persistent class.
    template <class T>
    requires(std::is_base_of_v<CPersists, T> &&
             !std::is_same_v<T, CPersists>) void AddProp(const char* name, T** member,
                                                         bool notOwned)
    {
        AddProp(name, reinterpret_cast<CPersists**>(member), notOwned);
    }

    // Address of member i.
    void* pGetPropPtr(int i) const;

    COID GetOID() const { return m_oid; }
    // Gives the object an identifier (a loader sets the root's before Restore).
    void SetOID(const COID& oid) { m_oid = oid; }
    bool bGetTempTag() const { return (m_dwFlags & FLAG_TEMP_TAG) != 0; }
    void SetTempTag(bool tag);
    // The database holds this object's row locked.
    bool IsLocked(CDB* db);
    // Locks the object's saved row and has the database hold it (as a
    // locking Restore does, without reading); true when it is held.
    bool bLock(CDB* db);

    // Write and read the current row of the object's recordset; the object
    // members met are collected in children.
    void SaveToCurrRecord(CDB* db, CRecordset* rs, std::vector<CPersists*>& children);
    void GetFromCurrRecord(CDB* db, CRecordset* rs, bool shallow,
                           std::vector<CPersists*>& children);

    // Typed access to member i, changing no flag.
    void SetPropA(int i, bool v);
    void SetPropA(int i, unsigned char v);
    void SetPropA(int i, char v);
    void SetPropA(int i, short v);
    void SetPropA(int i, unsigned short v);
    void SetPropA(int i, unsigned long v);
    void SetPropA(int i, int v);
    void SetPropA(int i, unsigned int v);
    void SetPropA(int i, long v);
    void SetPropA(int i, float v);
    void SetPropA(int i, double v);
    void SetPropA(int i, const COleDateTime& v);
    void SetPropA(int i, unsigned short* v);
    void SetPropA(int i, const CString& v);
    // Assigns other to the embedded (73) or pointed-to (74, when not null) object.
    void SetPropA(int i, CPersists& other);
    void GetPropA(int i, bool* v) const;
    void GetPropA(int i, unsigned char* v) const;
    void GetPropA(int i, char* v) const;
    void GetPropA(int i, short* v) const;
    void GetPropA(int i, unsigned short* v) const;
    void GetPropA(int i, unsigned long* v) const;
    void GetPropA(int i, int* v) const;
    void GetPropA(int i, unsigned int* v) const;
    void GetPropA(int i, long* v) const;
    void GetPropA(int i, float* v) const;
    void GetPropA(int i, double* v) const;
    void GetPropA(int i, COleDateTime* v) const;
    void GetPropA(int i, unsigned short** v) const;
    void GetPropA(int i, CString* v) const;
    // Assigns the embedded or pointed-to object to other.
    void GetPropA(int i, CPersists* other) const;
    // Member value from and to its stored form (column value). Setting
    // returns false when the value cannot be taken (a fixed block whose
    // stored length differs from the member's size; a managed block that
    // is refused or too long): the member then keeps its value.
    bool SetPropA(int i, const COleVariant* value);
    void GetPropA(int i, COleVariant* value);

    // Column position of member i in the class table (1 is the first column
    // after "OID"); -1 for members without a column.
    int iGetColumn(int i) const;
    // Largest managed block accepted from a file (bytes).
    static constexpr long MAX_MANAGED_BLOCK = 256L * 1024 * 1024;

protected:
    virtual void CreateProps(bool force);

private:
    void SaveInPass(CDB* db, bool release, bool force);
    // Restore's reading of the row: locked (the row stays locked and held by
    // the database; false when the restore ended), and the members from a
    // row's values (column 0 the identifier; a missing column throws
    // CDaoException 3265).
    bool bReadLocked(CDB* db, bool shallow, std::vector<CPersists*>& children);
    void ReadMembers(CDB* db, const std::vector<COleVariant>& row, bool shallow,
                     std::vector<CPersists*>& children);
    // Ends Restore with text 6012: the object has no row.
    void ReportMissingRow(CDB* db);
    // Member p at m from and to its stored value (SetPropA and GetPropA by
    // index).
    bool bSetMember(const CClassProp& p, void* m, const COleVariant& value);
    void GetMember(const CClassProp& p, void* m, COleVariant& value);
    // The bytes of a block member p at m (a fixed block, or what bMemMgr
    // gives); false when there are none.
    bool bBlockOf(const CClassProp& p, void* m, const void*& data, std::size_t& size);
    // Writes the members into row (SaveToCurrRecord), collecting the object
    // members in children. Row: Old(column, value), Set(column, value),
    // SetBlock(column, data, size).
    template <class Row> void WriteMembers(CDB* db, Row& row, std::vector<CPersists*>& children);
    // Save of an object that has no row yet and is not to stay locked: adds
    // its row (the class table made first when missing); false when the save
    // ended (reported).
    bool bInsertRow(CDB* db, std::vector<CPersists*>& children);
    // Save of an object that has a row and is not to stay locked: writes
    // its row over in place (added when it is missing), locked while it is
    // written; false when the save ended (reported).
    bool bUpdateRow(CDB* db, std::vector<CPersists*>& children);
    // The end of a save whose row was written: the children saved, the
    // object clean.
    void SaveChildren(CDB* db, bool release, bool force, const std::vector<CPersists*>& children);

    void AppendProp(const char* name, std::uint16_t type, const void* member, long size,
                    std::uint32_t flags = 0);
    // Inline: every member of every object saved or restored is reached so.
    const CClassProp& Prop(int i) const
    {
        const CClassPropTable& table = *pTable();
        if (i < 0 || static_cast<std::size_t>(i) >= table.size())
            ThrowNoMember();
        return table[static_cast<std::size_t>(i)];
    }
    CClassPropTable* pTable() const { return m_pProps ? m_pProps : pAttachTable(); }
    CClassPropTable* pAttachTable() const;
    [[noreturn]] static void ThrowNoMember();
    // The embedded or pointed-to object of member i (of member p at m), or null.
    CPersists* pGetChild(int i) const
    {
        const CClassProp& p = Prop(i);
        return pChildAt(p, const_cast<char*>(reinterpret_cast<const char*>(this)) + p.m_lOffset);
    }
    static CPersists* pChildAt(const CClassProp& p, void* m)
    {
        if (p.m_wType == PROP_EMBEDDED)
            return static_cast<CPersists*>(m);
        if (p.m_wType == PROP_POINTER)
            return *static_cast<CPersists**>(m);
        return nullptr;
    }
    bool bGiveOID(CDB* db, CPersists* obj);

    COID m_oid;
    // Atomic: a run's worker marks objects dirty while the GUI thread reads the marks.
    std::atomic<std::uint32_t> m_dwFlags{FLAG_DIRTY | FLAG_IN_MEMORY};
    // Attached by InitPersistence, or at first use by an object that was
    // copied without its class's own constructor.
    mutable CClassPropTable* m_pProps = nullptr;
    // How many holders of notes (CObjectNotes) note this object: its
    // destruction tells them while any does.
    friend class CObjectNotes;
    std::uint16_t m_nNotes = 0;
};
