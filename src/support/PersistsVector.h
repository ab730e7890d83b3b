#pragma once
// CPersistsVector<T*, classId>: an ordered, persistent sequence of pointers to
// persistent objects that it owns. It is a std::vector of the pointers, which
// its owner fills and reorders like any vector, and a persistent object of its
// own, embedded in its owner as a stored member.
//
// Unlike CPersistsObjVector (which holds copies) it keeps the identity of its
// objects: a restore reuses, by OID, the objects the vector already points
// to, reads only the objects it does not hold yet and deletes those that are
// no longer stored.
//
// Stored form: one row an element in the table of the collection class
// (CollClsProps): "OID" (the vector's OID), "Collected OID" (the element's
// OID; the element itself lives in its own class's table) and
// "Sort Order Collected DWORD" (the 1-based position). Rows are read in
// position order and the elements come back in that order.
//
// Ownership: in the database the vector owns its elements (the row's object
// is deleted with the row when an element leaves the vector); in memory the
// owner of the vector deletes the pointed objects when it is destroyed (the
// vector's destructor frees only the pointer storage), except that Restore
// deletes the objects that are no longer stored. Null pointers are not
// stored.

#include "persist/ClassRegistry.h"
#include "persist/DB.h"
#include "persist/Persists.h"
#include "persist/PersistsCollectionBase.h"
#include "platform/String.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

template <class P, WORD classId, class A = std::allocator<P>>
requires(std::is_pointer_v<P>&&
             std::is_base_of_v<CPersists, std::remove_pointer_t<P>>) class CPersistsVector
    : public CPersistsCollectionBase,
      public std::vector<P, A>
{
public:
    using vector_type = std::vector<P, A>;
    using element_type = std::remove_pointer_t<P>;

    CPersistsVector() = default;
    // Frees the pointer storage only; the pointed objects are the owner's.
    ~CPersistsVector() override = default;
    // Copying would share the pointed objects between two owners.
    CPersistsVector(const CPersistsVector&) = delete;
    CPersistsVector& operator=(const CPersistsVector&) = delete;

    WORD wGetClassID() const override { return classId; }
    // The table name of the collection class ("vector_<id>" without a row).
    CString GetClassNameA() const override { return sGetCollClassName(classId, "vector"); }

    void CreateTable(CDB* db) override
    {
        CreateCollectionTableOf<CPersists, unsigned long>(db, "Sort Order ");
    }

    // Saves the pointed objects first (so that new ones get OIDs), then
    // writes one row an element in vector order; surplus rows and the
    // objects they referenced are deleted (unless saved in the same pass).
    void Save(CDB* db, bool release, bool force) override
    {
        SaveCollection(db, release, force, true, CDB::sQuoteName(SORT_COLUMN),
                       [this](std::vector<CCollRow>& rows)
                       { MakeElementRows(static_cast<const vector_type&>(*this), true, rows); });
    }

    // In memory: restores the pointed objects (unless shallow) and reads no
    // row. Otherwise rebuilds the vector from its rows in position order:
    // an object the vector holds with a stored OID is kept (the same
    // object), an OID met earlier in this pass gives that object, any other
    // OID a new object of its class (which must be the element class) read
    // from its row. Objects the vector held that are no longer stored, and
    // objects never saved, are deleted.
    void Restore(CDB* db, bool lock, bool shallow) override
    {
        RestoreCollection(db, lock, shallow, [&] { return bRestoreRows(db, lock, shallow); });
    }

private:
    // Rebuilds the collection from its rows; true when they were read.
    bool bRestoreRows(CDB* db, bool lock, bool shallow)
    {
        std::vector<CCollRowRead> rows;
        // A failure leaves the vector as it is: it keeps its objects and is
        // read again by the next Restore.
        const bool read = bReadRows(
            db, CDB::sQuoteName(SORT_COLUMN), true, false, [] {}, rows, false);
        if (read)
            RebuildFromRows(db, lock, shallow, rows);
        return read;
    }

    // The pointed objects in vector order, null pointers left out.
    std::list<CPersists*> ElementObjects() const override
    {
        std::list<CPersists*> objects;
        for (P element : static_cast<const vector_type&>(*this))
            if (element)
                objects.push_back(element);
        return objects;
    }

    // The vector becomes the objects of the rows (in row order).
    void RebuildFromRows(CDB* db, bool lock, bool shallow, const std::vector<CCollRowRead>& stored)
    {
        CClassRegistry* registry = db->pGetPassRegistry();

        // The objects held now, by OID. Objects never saved, and second
        // objects of an OID already held, cannot be matched to a row: they
        // are deleted. A pointer held twice is counted once.
        std::map<std::int64_t, P> held;
        std::set<P> seen;
        for (P element : static_cast<vector_type&>(*this))
        {
            if (!element || !seen.insert(element).second)
                continue;
            const std::int64_t raw = element->GetOID().GetValue();
            if (raw == 0 || !held.emplace(raw, element).second)
                delete element;
        }
        this->clear();

        // The objects of the rows in row order; those to read are listed too.
        std::vector<P> rows;
        rows.reserve(stored.size());
        std::list<CPersists*> toRead;
        for (const CCollRowRead& row : stored)
        {
            const std::int64_t raw = row.nOID;
            auto it = held.find(raw);
            if (CPersists* found = registry->FindObj(raw))
            {
                // Already restored in this pass: that object (our own when
                // the vector held it).
                if (it != held.end() && it->second == found)
                    held.erase(it);
                if (P same = dynamic_cast<P>(found))
                    rows.push_back(same);
                else
                    ReportUnmadeObject(db, found->GetClassNameA());
                continue;
            }
            if (it != held.end())
            {
                // Kept as it is; read again only below it (its children).
                rows.push_back(it->second);
                toRead.push_back(it->second);
                held.erase(it);
                continue;
            }
            const CString className = sStoredClassName(db, raw);
            CPersists* created =
                className.IsEmpty() ? nullptr : CClassRegistry::pCreateObject(className);
            P object = dynamic_cast<P>(created);
            if (!object)
            {
                // No class, or a class that is not the element class.
                delete created;
                ReportUnmadeObject(db, className);
                continue;
            }
            object->SetInMemory(false);
            object->SetOID(COID(raw));
            rows.push_back(object);
            toRead.push_back(object);
        }

        // Kept objects, being in memory, restore only their children
        // (unless shallow); created ones read their rows.
        RestoreObjects(toRead, db, lock, shallow);
        static_cast<vector_type&>(*this).assign(rows.begin(), rows.end());

        // Held before but no longer stored (an object that this pass met
        // elsewhere belongs to that place too and is left alone).
        for (auto& [raw, object] : held)
            if (registry->FindObj(raw) != object)
                delete object;
    }
};
