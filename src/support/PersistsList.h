#pragma once
// CPersistsList<T*, classId>: an ordered list of pointers to persistent
// objects, and at once a persistent object of its own, embedded in its owner
// as a stored member. The owner keeps the order (the order of a folder's
// sub-nodes) and frees the elements; the list never frees an element except
// in Restore, which frees the elements that it drops.
//
// Stored form: one row an element in the table of the collection class
// (CollClsProps): "OID" (the list's OID), "Collected OID" (the element's OID;
// the element is stored in its own class's table) and "Sort Order Collected
// DWORD" (its 1-based position). After a save, the row with sort order n
// holds element n, rewritten in place; an element record that left the list
// is deleted unless saved in the same pass.
//
// Restore rebuilds the list in the saved order, whatever the classes of its
// elements (a test sequence of processes of several classes comes back in
// the order it was saved). An element that the pass restored already is
// taken as it is; an element the list held before and whose OID is in a row
// stays the same object; the others are made by their stored class, which
// must be of the element type (another class is refused with text 6014).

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
#include <utility>
#include <vector>

template <class T, int classId, class A = std::allocator<T>>
class CPersistsList : public CPersistsCollectionBase, public std::list<T, A>
{
    static_assert(std::is_pointer_v<T> &&
                      std::is_base_of_v<CPersists, std::remove_cv_t<std::remove_pointer_t<T>>>,
                  "a persistent list holds pointers to persistent objects");
    using Element = std::remove_cv_t<std::remove_pointer_t<T>>;

public:
    using list_type = std::list<T, A>;

    CPersistsList() = default;
    CPersistsList(const CPersistsList& other) : CPersistsCollectionBase(), list_type(other) {}
    // Takes the other list's element pointers (the same objects); the list
    // keeps its own OID and flags.
    CPersistsList& operator=(const CPersistsList& other)
    {
        CPersistsCollectionBase::operator=(other);
        list_type::operator=(other);
        return *this;
    }
    // Empties the list; the elements are not freed.
    ~CPersistsList() override { list_type::clear(); }

    WORD wGetClassID() const override { return static_cast<WORD>(classId); }
    // The table name of the collection class ("list_<id>" without a row).
    CString GetClassNameA() const override
    {
        return sGetCollClassName(static_cast<WORD>(classId), "list");
    }

    void CreateTable(CDB* db) override
    {
        CreateCollectionTableOf<CPersists, unsigned long>(db, "Sort Order ");
    }

    // Writes every element in list order (only when in memory); the element
    // objects are saved first, with release and force handed on.
    void Save(CDB* db, bool release, bool force) override
    {
        SaveCollection(db, release, force, true, CDB::sQuoteName(SORT_COLUMN),
                       [this](std::vector<CCollRow>& rows)
                       { MakeElementRows(Elements(), true, rows); });
    }

    // In memory: restores the element objects (unless shallow) without
    // reading the rows. Otherwise rebuilds the list from its rows in their
    // sort order.
    void Restore(CDB* db, bool lock, bool shallow) override
    {
        RestoreCollection(db, lock, shallow, [&] { return bRestoreRows(db, lock, shallow); });
    }

    // The elements the stored rows hold now, in their saved order: each
    // element's OID and the class name the file gives for it (see
    // bReadStoredObjects).
    bool bReadStoredElements(CDB* db, std::vector<std::pair<std::int64_t, CString>>& stored)
    {
        return bReadStoredObjects(db, CDB::sQuoteName(SORT_COLUMN), stored);
    }

private:
    // Rebuilds the collection from its rows; true when they were read.
    bool bRestoreRows(CDB* db, bool lock, bool shallow)
    {
        // The elements held so far, by OID; those without one are freed.
        std::map<std::int64_t, std::unique_ptr<Element>> aside;
        std::vector<CCollRowRead> rows;
        const bool read = bReadRows(
            db, CDB::sQuoteName(SORT_COLUMN), true, false,
            [this, &aside]
            {
                std::set<Element*> seen;
                for (T element : Elements())
                {
                    Element* p = const_cast<Element*>(element);
                    if (!p || !seen.insert(p).second)
                        continue;
                    if (p->GetOID().IsEmpty())
                        delete p;
                    else
                        aside[p->GetOID().GetValue()].reset(p);
                }
                this->clear();
            },
            rows);

        // The element of each row, in row order; made and taken objects are
        // read before they join the list.
        std::vector<Element*> ordered;
        std::vector<std::unique_ptr<Element>> toRead;
        for (const CCollRowRead& row : rows)
        {
            if (row.pKnown)
            {
                if (auto* known = dynamic_cast<Element*>(row.pKnown))
                    ordered.push_back(known);
                else
                    ReportUnmadeObject(db, row.pKnown->GetClassNameA());
                continue;
            }
            if (!read)
                continue;
            std::unique_ptr<Element> obj;
            if (auto it = aside.find(row.nOID); it != aside.end())
            {
                obj = std::move(it->second);
                aside.erase(it);
            }
            else if (!row.sClassName.IsEmpty())
            {
                std::unique_ptr<CPersists> made(CClassRegistry::pCreateObject(row.sClassName));
                if (auto* typed = dynamic_cast<Element*>(made.get()))
                {
                    made.release();
                    obj.reset(typed);
                    obj->SetInMemory(false);
                    obj->SetOID(COID(row.nOID));
                }
            }
            if (!obj)
            {
                ReportUnmadeObject(db, row.sClassName);
                continue;
            }
            ordered.push_back(obj.get());
            toRead.push_back(std::move(obj));
        }

        if (!toRead.empty())
        {
            std::list<CPersists*> objects;
            for (const auto& obj : toRead)
                objects.push_back(obj.get());
            RestoreObjects(objects, db, lock, shallow);
        }
        // The list takes the objects in their saved order.
        for (auto& obj : toRead)
            obj.release();
        for (Element* p : ordered)
            this->push_back(p);
        // The elements no row holds any more are freed with aside (one that
        // the pass had restored already is in the list again and stays).
        const std::set<Element*> kept(ordered.begin(), ordered.end());
        for (auto& [oid, p] : aside)
            if (kept.count(p.get()))
                p.release();

        return read;
    }

    const list_type& Elements() const { return *this; }

    // The element objects in list order, null pointers left out.
    std::list<CPersists*> ElementObjects() const override
    {
        std::list<CPersists*> objects;
        for (T element : Elements())
            if (CPersists* p = pGetPersists(element))
                objects.push_back(p);
        return objects;
    }
};
