#pragma once
// CPersistsObjVector<T, classId>: an ordered, persistent sequence whose
// elements are held by value. It is a std::vector of its elements, which its
// owner fills and reads like any vector, and a persistent object of its own,
// embedded in its owner as a stored member.
//
// Stored form: one row an element in the table of the collection class
// (CollClsProps): "OID" (the vector's OID), the element column ("Collected
// CString", "Collected integer", ..., or "Collected OID" for persistent
// elements, which are stored in their own class's table) and
// "Sort Order Collected DWORD" (the 1-based position). Rows are read in
// position order, so a vector restores in the order it was saved.
//
// The vector owns its element objects: an element object that leaves the
// vector is deleted from the database by the next save.
//
// Restoring an object vector makes the element objects in the vector itself
// and reads them there, so the objects the pass registry records are the
// vector's own elements; an element already read in the same pass (by
// another collection) is copied in its row's place. The elements come back
// in row order. Only objects of the element class are made from a row:
// another class named by the file is refused (6014) and the row skipped.
//
// An object element type T derives from CPersists and has the constructor
// T(bool) of every persistent class and a copy constructor.

#include "persist/ClassRegistry.h"
#include "persist/DB.h"
#include "persist/Persists.h"
#include "persist/PersistsCollectionBase.h"
#include "platform/String.h"

#include <cstdint>
#include <list>
#include <memory>
#include <type_traits>
#include <vector>

template <class T, WORD classId, class A = std::allocator<T>>
class CPersistsObjVector : public CPersistsCollectionBase, public std::vector<T, A>
{
public:
    using vector_type = std::vector<T, A>;
    // Elements are persistent objects (stored by OID) rather than values.
    static constexpr bool OBJECT_ELEMENTS = std::is_base_of_v<CPersists, T>;

    CPersistsObjVector() = default;
    ~CPersistsObjVector() override = default;

    WORD wGetClassID() const override { return classId; }
    // The table name of the collection class ("vector_<id>" without a row).
    CString GetClassNameA() const override { return sGetCollClassName(classId, "vector"); }

    void CreateTable(CDB* db) override
    {
        CreateCollectionTableOf<ElementTag, unsigned long>(db, "Sort Order ");
    }

    // Writes every element in vector order (only when in memory); element
    // objects are saved first, with release and force handed on.
    void Save(CDB* db, bool release, bool force) override
    {
        SaveCollection(db, release, force, OBJECT_ELEMENTS, CDB::sQuoteName(SORT_COLUMN),
                       [this](std::vector<CCollRow>& rows)
                       { MakeElementRows(static_cast<const vector_type&>(*this), true, rows); });
    }

    // In memory: restores the element objects (unless shallow) without
    // reading the rows. Otherwise reads the rows in position order.
    void Restore(CDB* db, bool lock, bool shallow) override
    {
        RestoreCollection(db, lock, shallow, [&] { return bRestoreRows(db, lock, shallow); });
    }

private:
    // Rebuilds the collection from its rows; true when they were read.
    bool bRestoreRows(CDB* db, bool lock, bool shallow)
    {
        std::vector<CCollRowRead> rows;
        const bool read = bReadRows(
            db, CDB::sQuoteName(SORT_COLUMN), OBJECT_ELEMENTS, false, [this] { this->clear(); },
            rows, false);
        if constexpr (OBJECT_ELEMENTS)
        {
            if (read)
                RestoreElements(db, lock, shallow, rows);
        }
        else
            for (const CCollRowRead& row : rows)
                this->push_back(ValueOf<T>(row.value));
        return read;
    }

    using ElementTag = std::conditional_t<OBJECT_ELEMENTS, CPersists, T>;

    // The element objects in vector order (none for a vector of values).
    std::list<CPersists*> ElementObjects() const override
    {
        std::list<CPersists*> objects;
        if constexpr (OBJECT_ELEMENTS)
            for (const T& element : static_cast<const vector_type&>(*this))
                objects.push_back(pGetPersists(element));
        return objects;
    }

    // Makes the element objects of the rows in the vector, in row order, and
    // reads them there. An OID already read in this pass gives a copy of
    // that object.
    void RestoreElements(CDB* db, bool lock, bool shallow, const std::vector<CCollRowRead>& rows)
    {
        CClassRegistry* registry = db->pGetPassRegistry();
        const CString elementClass = T(true).GetClassNameA();
        // No reallocation from here on: the pass registry will hold the
        // addresses of the elements.
        this->reserve(rows.size());
        std::vector<std::size_t> fresh; // positions of the elements to read
        for (const CCollRowRead& row : rows)
        {
            if (CPersists* found = registry->FindObj(row.nOID))
            {
                if (const T* same = dynamic_cast<const T*>(found))
                    this->push_back(T(*same));
                else
                    ReportUnmadeObject(db, found->GetClassNameA());
                continue;
            }
            const CString className = sStoredClassName(db, row.nOID);
            if (className != elementClass)
            {
                ReportUnmadeObject(db, className);
                continue;
            }
            T& element = this->emplace_back(false);
            element.SetInMemory(false);
            element.SetOID(COID(row.nOID));
            fresh.push_back(this->size() - 1);
        }
        if (fresh.empty())
            return;
        std::list<CPersists*> objects;
        for (std::size_t i : fresh)
            objects.push_back(&(*this)[i]);
        RestoreObjects(objects, db, lock, shallow);
    }
};
