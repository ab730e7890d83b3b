#pragma once
// Keyed collections of persistent objects.
//
// CPersistsKeyedObjects<Container, classId, MULTI> is the common body of the
// persistent collections that map a key to a pointer of a persistent object:
// CPersistsMap (unique keys, below) and CPersistsMultimap (equal keys kept in
// insertion order, support/PersistsMultimap.h). The collection is at once the
// standard ordered (multi)map, which its owner fills and reads directly, and
// a persistent object of its own, embedded in its owner as a stored member.
//
// Stored form: one row an entry, in ascending key order (equal keys in
// container order), in the table of the collection class (CollClsProps):
//   "OID"            the collection's OID
//   "Collected OID"  the element object's OID (the object is stored in its
//                    own class's table by its own Save)
//   key column       "Key " + the key type's column ("Key Collected integer"
//                    for an int; "Collected double" for a double)
// Rows are rewritten in place and read in table (rowid) order, so a restore
// gives back equal keys in the order in which they were saved.
//
// Ownership: the collection holds the element pointers but never frees an
// element when it is destroyed; the owner does. Restore is the one operation
// that frees elements: those it drops from the collection. The collection
// owns the element records in the database: a record whose row leaves the
// collection is deleted by the next save, unless saved in the same pass.
//
// Restore makes an element object only of a class that the program knows
// and that derives from the element class; a row naming another class is
// refused (text 6014) and skipped. One object is held under one entry only:
// a later row naming an object already taken is skipped.

#include "persist/ClassRegistry.h"
#include "persist/DB.h"
#include "persist/Persists.h"
#include "persist/PersistsCollectionBase.h"
#include "platform/String.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

template <class Container, WORD classId, bool MULTI>
class CPersistsKeyedObjects : public CPersistsCollectionBase, public Container
{
public:
    using container_type = Container;
    using key_type = typename Container::key_type;
    using element_pointer = typename Container::mapped_type;
    using element_type = std::remove_pointer_t<element_pointer>;
    static_assert(std::is_pointer_v<element_pointer> && std::is_base_of_v<CPersists, element_type>,
                  "the elements are pointers to persistent objects");

    CPersistsKeyedObjects() = default;
    // The elements are not freed: the owner frees them.
    ~CPersistsKeyedObjects() override { Entries().clear(); }
    CPersistsKeyedObjects(const CPersistsKeyedObjects&) = delete;
    CPersistsKeyedObjects& operator=(const CPersistsKeyedObjects&) = delete;

    WORD wGetClassID() const override { return classId; }

    void CreateTable(CDB* db) override { CreateCollectionTableOf<CPersists, key_type>(db, "Key "); }

    // Writes every entry in container order (only when in memory); the
    // element objects are saved first, with release and force handed on.
    void Save(CDB* db, bool release, bool force) override
    {
        SaveCollection(db, release, force, true, "rowid",
                       [this](std::vector<CCollRow>& rows) { MakeKeyedRows(Entries(), rows); });
    }

    // In memory: restores the element objects (unless shallow) without
    // reading the rows. Otherwise rebuilds the collection from its rows:
    // an element already restored in this pass is taken as it is; an element
    // the collection holds under that OID is kept and restored; any other is
    // made by its stored class name and restored. Elements the rows no longer
    // name are freed.
    void Restore(CDB* db, bool lock, bool shallow) override
    {
        RestoreCollection(db, lock, shallow, [&] { return bRestoreRows(db, lock, shallow); });
    }

private:
    // Rebuilds the collection from its rows; true when they were read.
    bool bRestoreRows(CDB* db, bool lock, bool shallow)
    {
        // The rows (element OID and key) in table order. The former elements
        // are set aside by OID once the rows are open.
        std::vector<CCollRowRead> rows;
        std::map<std::int64_t, element_pointer> aside;
        bool opened = false;
        const bool failed = !bReadRows(
            db, "rowid", true, true,
            [this, db, &aside, &opened]
            {
                opened = true;
                SetAside(db, aside);
            },
            rows, false);
        if (!opened)
        {
            // Nothing was changed.
            return false;
        }

        CClassRegistry* registry = db->pGetPassRegistry();
        std::set<const CPersists*> taken; // one entry an object
        std::vector<std::pair<key_type, element_pointer>> fresh;
        std::list<CPersists*> objects;
        for (const CCollRowRead& row : rows)
        {
            const key_type key = ValueOf<key_type>(row.third);
            if (CPersists* known = registry->FindObj(row.nOID))
            {
                // Restored earlier in this pass: taken at once, not read again.
                auto* typed = dynamic_cast<element_pointer>(known);
                if (!typed)
                {
                    ReportUnmadeObject(db, known->GetClassNameA());
                    continue;
                }
                if (!taken.insert(typed).second)
                    continue;
                bool own = false;
                if (auto it = aside.find(row.nOID); it != aside.end() && it->second == typed)
                {
                    aside.erase(it);
                    own = true;
                }
                if (!bInsert(key, typed) && own)
                    Dispose(db, typed);
                continue;
            }
            if (failed)
                continue;
            element_pointer element = nullptr;
            CString className;
            if (auto it = aside.find(row.nOID); it != aside.end())
            {
                element = it->second;
                aside.erase(it);
            }
            else
            {
                className = sStoredClassName(db, row.nOID);
                if (!className.IsEmpty())
                {
                    CPersists* made = CClassRegistry::pCreateObject(className);
                    element = dynamic_cast<element_pointer>(made);
                    if (!element)
                        delete made;
                    else
                        element->SetInMemory(false);
                }
            }
            if (!element)
            {
                ReportUnmadeObject(db, className);
                continue;
            }
            if (!taken.insert(element).second)
                continue;
            element->SetOID(COID(row.nOID));
            fresh.emplace_back(key, element);
            objects.push_back(element);
        }

        RestoreObjects(objects, db, lock, shallow);
        for (auto& [key, element] : fresh)
            if (!bInsert(key, element))
                Dispose(db, element);
        for (auto& entry : aside)
            Dispose(db, entry.second);

        return !failed;
    }

    Container& Entries() { return *this; }
    const Container& Entries() const { return *this; }

    // The element objects in container order, null pointers left out.
    std::list<CPersists*> ElementObjects() const override
    {
        std::list<CPersists*> objects;
        for (const auto& entry : Entries())
            if (entry.second)
                objects.push_back(entry.second);
        return objects;
    }

    // Inserts an entry; a map keeps the entry already present under the key.
    bool bInsert(const key_type& key, element_pointer element)
    {
        if constexpr (MULTI)
        {
            this->emplace(key, element);
            return true;
        }
        else
            return this->emplace(key, element).second;
    }

    // Takes the elements out of the collection before its rows are read:
    // those with an OID into aside, the others are freed.
    void SetAside(CDB* db, std::map<std::int64_t, element_pointer>& aside)
    {
        std::set<element_pointer> seen;
        for (auto& entry : Entries())
        {
            element_pointer element = entry.second;
            if (!element || !seen.insert(element).second)
                continue;
            const std::int64_t oid = element->GetOID().GetValue();
            if (oid == 0 || !aside.emplace(oid, element).second)
                Dispose(db, element);
        }
        Entries().clear();
    }

    // Frees an element the collection dropped. One that the current pass
    // still refers to is kept until the collection is destroyed, so that the
    // pass never hands out a freed object.
    void Dispose(CDB* db, element_pointer element)
    {
        if (!element)
            return;
        const std::int64_t oid = element->GetOID().GetValue();
        if (oid != 0 && db->pGetPassRegistry()->FindObj(oid) == element)
            m_dropped.emplace_back(element);
        else
            delete element;
    }

    std::vector<std::unique_ptr<element_type>> m_dropped;
};

// CPersistsMap<K, P, classId>: an ordered map with unique keys from K to a
// pointer P of a persistent object. Inserting a key already present leaves
// the present entry in place; restoring rows with equal keys keeps the first.
template <class K, class P, WORD classId, class Compare = std::less<K>,
          class A = std::allocator<std::pair<const K, P>>>
class CPersistsMap : public CPersistsKeyedObjects<std::map<K, P, Compare, A>, classId, false>
{
public:
    // The table name of the collection class ("map_<id>" without a row).
    CString GetClassNameA() const override
    {
        return CPersistsCollectionBase::sGetCollClassName(classId, "map");
    }
};
