#pragma once
// CPersistsObjSet<T, classId>: an ordered set whose elements are held by
// value, plain values (texts) or persistent objects that live inside the set,
// and at once a persistent object of its own, embedded in its owner as a
// stored member.
//
// Stored form: one row an element in the table of the collection class
// (CollClsProps): "OID" (the set's OID) and the element column ("Collected
// CString" holding the text, or "Collected OID" holding the OID of an element
// object, which is stored in its own class's table). The rows carry no order:
// after a save, the set's rows in table order hold its elements in ascending
// order, rewritten in place (grown at the end, shrunk from the end).
//
// An object set owns its element records: a record that leaves the set is
// deleted from the database by the next save, unless saved in the same pass.
//
// Restoring an object set reads the element objects inside the set's own
// nodes, so the objects that the pass registry records are the set's
// elements; only objects of the element class are made from a row (another
// class named by the file is refused with text 6014 and the row skipped).
// Rows whose elements compare equal give one element, the first.

#include "persist/DB.h"
#include "persist/Persists.h"
#include "persist/PersistsCollectionBase.h"
#include "platform/String.h"

#include <functional>
#include <list>
#include <set>
#include <type_traits>
#include <vector>

template <class T, int classId, class Compare = std::less<T>, class A = std::allocator<T>>
class CPersistsObjSet : public CPersistsCollectionBase, public std::set<T, Compare, A>
{
public:
    using set_type = std::set<T, Compare, A>;
    // Elements are persistent objects (stored by OID) rather than values.
    static constexpr bool OBJECT_ELEMENTS = std::is_base_of_v<CPersists, T>;

    CPersistsObjSet() = default;
    // Copies of the other set's elements; not its OID or flags.
    CPersistsObjSet(const CPersistsObjSet& other) : CPersistsCollectionBase(), set_type(other) {}
    // Replaces the elements by copies of the other's; the set keeps its own
    // OID and flags.
    CPersistsObjSet& operator=(const CPersistsObjSet& other)
    {
        CPersistsCollectionBase::operator=(other);
        set_type::operator=(other);
        return *this;
    }
    ~CPersistsObjSet() override = default;

    WORD wGetClassID() const override { return static_cast<WORD>(classId); }
    // The table name of the collection class ("set_<id>" without a row).
    CString GetClassNameA() const override
    {
        return sGetCollClassName(static_cast<WORD>(classId), "set");
    }

    void CreateTable(CDB* db) override { CreateCollectionTableOf<ElementTag>(db); }

    // Writes every element in ascending order (only when in memory); element
    // objects are saved first, with release and force handed on.
    void Save(CDB* db, bool release, bool force) override
    {
        SaveCollection(db, release, force, OBJECT_ELEMENTS, "rowid",
                       [this](std::vector<CCollRow>& rows)
                       { MakeElementRows(Elements(), false, rows); });
    }

    // In memory: restores the element objects (unless shallow) without
    // reading the rows. Otherwise rebuilds the set from its rows.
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
            db, "rowid", OBJECT_ELEMENTS, false,
            [this]
            {
                this->clear();
                m_dropped.clear();
            },
            rows);
        if constexpr (OBJECT_ELEMENTS)
            RebuildObjects(db, lock, shallow, rows, read);
        else
            for (const CCollRowRead& row : rows)
                this->insert(ValueOf<T>(row.value));
        return read;
    }

    using ElementTag = std::conditional_t<OBJECT_ELEMENTS, CPersists, T>;
    using node_type = typename set_type::node_type;

    const set_type& Elements() const { return *this; }

    // The element objects in ascending order (none for a value set). The
    // persistence operations change no element's ordering key.
    std::list<CPersists*> ElementObjects() const override
    {
        std::list<CPersists*> objects;
        for (const T& element : Elements())
            if (CPersists* p = pGetPersists(element))
                objects.push_back(p);
        return objects;
    }

    // A new element of the element class in a node of its own, outside the set.
    static node_type MakeNode()
    {
        set_type staging;
        if constexpr (std::is_constructible_v<T, bool>)
            staging.emplace(false);
        else
            staging.emplace();
        return staging.extract(staging.begin());
    }

    // Rows of an object set: an element already restored in this pass is
    // copied in at once; every other element object is made in a node of its
    // own, read there and then linked into the set, so that the pass registry
    // refers to the element in the set.
    void RebuildObjects(CDB* db, bool lock, bool shallow, std::vector<CCollRowRead>& rows,
                        bool read)
    {
        std::vector<node_type> fresh;
        for (CCollRowRead& row : rows)
        {
            if (row.pKnown)
            {
                if (const T* same = dynamic_cast<const T*>(row.pKnown))
                    this->insert(T(*same));
                else
                    ReportUnmadeObject(db, row.pKnown->GetClassNameA());
                continue;
            }
            if (!read)
                continue;
            node_type node = MakeNode();
            if (row.sClassName.IsEmpty() || node.value().GetClassNameA() != row.sClassName)
            {
                ReportUnmadeObject(db, row.sClassName);
                continue;
            }
            node.value().SetInMemory(false);
            node.value().SetOID(COID(row.nOID));
            fresh.push_back(std::move(node));
        }
        if (fresh.empty())
            return;
        std::list<CPersists*> objects;
        for (node_type& node : fresh)
            objects.push_back(&node.value());
        RestoreObjects(objects, db, lock, shallow);
        for (node_type& node : fresh)
        {
            auto result = this->insert(std::move(node));
            // An element equal to one already in the set is dropped; it is
            // kept aside, since the pass registry may still refer to it.
            if (!result.inserted)
                m_dropped.push_back(std::move(result.node));
        }
    }

    std::vector<node_type> m_dropped;
};
