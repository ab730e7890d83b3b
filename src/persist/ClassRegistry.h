#pragma once
// CClassRegistry: what the persistence layer knows per class and per pass.
// - the stored-member table of every persistent class, by class name, and the
//   runtime-class records and creation of objects by name: shared by the
//   whole process (static members; the member tables under one mutex, since
//   objects are made on the worker and the GUI thread at once);
// - the pass registry: the objects already visited in the current save or
//   restore pass, by identifier. Every open database has a pass registry of
//   its own (CDB::pGetPassRegistry), because identifiers are only unique
//   within one file: the resource library and a test are open at once and
//   both files start their counters at the same value.
// A pass is the outermost operation on a database: the database begins it
// when its outermost method guard is entered and ends it when that operation
// ends, so no entry of one pass is ever seen by the next. A pass registry is
// used by the thread that runs its database's operation (one at a time).
//
// What a pass notes of an object by its address (visited, marked clean) it
// keeps as every holder of notes does (CObjectNotes): an object destroyed
// during the pass leaves the notes as it goes (a visited one stays held, so
// that its record is not deleted as left), so neither FindObj nor the
// dirty marks given back when the pass fails reach a freed object.
//
// A save pass deletes the record of an owned object that left its
// collection or pointer member only when the pass ends, and only when no
// other place saved in the pass holds the object: an object that moves
// from a place written early in the pass to one written later keeps its
// record although the later place does not write the (clean) object again.

#include "persist/ClassProp.h"
#include "persist/DB.h"
#include "persist/ObjectNotes.h"
#include "platform/RuntimeClass.h"
#include "platform/String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <utility>
#include <vector>

class CPersists;

class CClassRegistry : public CObjectNotes
{
public:
    static CClassRegistry* pGetInstance();

    // The runtime-class record of that exact name, or null.
    static const CRuntimeClass* GetRuntimeClass(const char* className);
    // A new object of that class (built with the argument false, which fills
    // its stored-member table on the first object), or null when the name is
    // unknown, the class cannot be created or is no persistent class.
    static CPersists* pCreateObject(const CString& className);
    // True when className names a loaded persistent class (a class derived
    // from CPersists). Names read from a file are used in SQL only then.
    static bool bIsPersistentClass(const CString& className);

    // Pass registry: an identifier already present keeps its first object.
    void RegisterObj(std::int64_t oid, CPersists* obj);
    // Registers obj unless the identifier is registered: true when registered.
    bool bRegisterNew(std::int64_t oid, CPersists* obj)
    {
        CPersists*& registered = m_ids[oid].obj;
        if (registered)
            return false;
        registered = obj;
        NoteRegistered(oid, obj);
        return true;
    }
    CPersists* FindObj(std::int64_t oid);
    void ClearRegisteredObjs() noexcept;
    // The smallest registered identifier value, 0 when empty.
    std::int64_t GetFirstKey();
    // Number of objects in the pass registry.
    std::size_t nGetRegisteredCount() const;

    // The record of an owned object that left the place that held it: in a
    // pass it is deleted when the outermost operation has succeeded, inside
    // its transaction before the commit (a failed delete fails the
    // operation), unless the pass visited the object or wrote its
    // identifier into a row; what it owns is deleted with it, except what
    // the pass holds in the same way. Outside a pass at once.
    void DeleteWhenLeft(CDB* db, std::int64_t oid);
    // A row written in this pass names the object: it is held.
    void NoteHeld(std::int64_t oid);
    // The pass visited the object or wrote it into a row.
    bool bHeldInPass(std::int64_t oid) const;

    // An identifier the database handed out in this pass: no row holds it
    // yet, so its object's row is added without looking for one.
    void NoteNewOID(std::int64_t oid);
    bool bNewInPass(std::int64_t oid) const
    {
        const auto it = m_ids.find(oid);
        return it != m_ids.end() && it->second.fresh;
    }

    // True while the database's outermost operation runs.
    bool bInPass() const { return m_bInPass; }

    // Class names of identifiers met in the current pass (by class id), so
    // that a restore asks the database once per class and pass.
    const CString* pFindPassClassName(WORD classId) const;
    void RememberPassClassName(WORD classId, const CString& className);

    // Objects a save pass marked clean; when the outermost save fails (its
    // transaction is rolled back) they are marked dirty again.
    void NoteCleaned(CPersists* obj);

    // Called by the database: a pass begins; the deletes put off by
    // DeleteWhenLeft run at the end of a pass that succeeded, inside its
    // transaction (failures recorded in the database's error list); a pass
    // ends committed or rolled back (the objects it marked clean are marked
    // dirty again) and is emptied.
    void BeginPass() noexcept;
    void DeleteLeftObjects();
    void EndPass(bool committed) noexcept;

    // What the cascading delete of CDB needs to know of a class a file names:
    // a persistent class of this program, with the columns of its owned
    // object members; unknown otherwise. Installed into CDB at load.
    static CDBClassInfo GetClassInfo(WORD classId, const CString& className);

    // Fills the member table of every persistent class that can be made by
    // name and has none yet, by making one object of it on the calling
    // thread. A class's table is filled by the first object made of it;
    // calling this before a second thread makes objects keeps two threads
    // from filling one table at once.
    static void FillMemberTables();

    CClassRegistry(const CClassRegistry&) = delete;
    CClassRegistry& operator=(const CClassRegistry&) = delete;
    ~CClassRegistry() override;

protected:
    // The process-wide registry, and the pass registry of one database.
    CClassRegistry();
    explicit CClassRegistry(CDB* db);

    // The class's stored-member table; a new empty one is made for a new name.
    CClassPropTable* pGetClassProps(const CString& className);

    // obj is destroyed during the pass: its notes go.
    void Forget(CPersists* obj) noexcept override;

private:
    friend class CPersists;
    friend class CDB;

    static CClassRegistry m_instance;

    void RestoreDirtyMarks() noexcept;
    // obj is registered with oid: noted.
    void NoteRegistered(std::int64_t oid, CPersists* obj);

    CDB* m_pDB = nullptr; // the database whose passes this registry keeps
    // What the pass knows of an identifier: the object registered (visited)
    // with it, whether a row of the pass names it (held), whether the pass
    // handed it out (fresh).
    struct IdEntry
    {
        CPersists* obj = nullptr;
        bool held = false;
        bool fresh = false;
    };
    // Hashed (a pass of a large test meets tens of thousands of identifiers)
    // in a pool of memory of its own, which keeps it for the next pass: no
    // allocation of the process's heap an identifier, and no fresh pages to
    // fault in.
    std::pmr::unsynchronized_pool_resource m_passMemory{
        std::pmr::pool_options{0, std::size_t(4) << 20}};
    using IdMap = std::pmr::unordered_map<std::int64_t, IdEntry>;
    IdMap m_ids{&m_passMemory};
    // What the pass noted of an object by its address: the identifier it
    // was first registered with (0: none), whether it was registered with
    // another one as well, whether the pass marked it clean.
    struct ObjNote
    {
        std::int64_t oid = 0;
        bool registeredAgain = false;
        bool cleaned = false;
    };
    using NoteMap = std::pmr::unordered_map<CPersists*, ObjNote>;
    NoteMap m_noted{&m_passMemory};
    std::map<WORD, CString> m_passClassNames;
    std::vector<std::int64_t> m_leftObjs; // deletes put off to the pass end
    bool m_bInPass = false;
};
