#pragma once
// CPersistsObjMap<K, V, classId>: an ordered map with unique keys from K to a
// plain value V (a text or an integer). It is the standard map, which its
// owner fills and reads directly, and a persistent object of its own,
// embedded in its owner as a stored member.
//
// Stored form: one row an entry, in ascending key order, in the table of the
// collection class (CollClsProps): "OID" (the map's OID), the value column
// ("Collected CString", "Collected integer", ...) and the key column ("Key "
// followed by the key type's column name). There are no element objects.
// Rows are rewritten in place and read in table order; when two rows carry
// the same key, the first row's value is kept.

#include "persist/DB.h"
#include "persist/Persists.h"
#include "persist/PersistsCollectionBase.h"
#include "platform/String.h"

#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template <class K, class V, WORD classId, class Compare = std::less<K>,
          class A = std::allocator<std::pair<const K, V>>>
class CPersistsObjMap : public CPersistsCollectionBase, public std::map<K, V, Compare, A>
{
public:
    using map_type = std::map<K, V, Compare, A>;
    static_assert(!std::is_base_of_v<CPersists, std::remove_pointer_t<V>>,
                  "the values are plain values");

    CPersistsObjMap() = default;
    ~CPersistsObjMap() override = default;
    CPersistsObjMap(const CPersistsObjMap&) = delete;
    CPersistsObjMap& operator=(const CPersistsObjMap&) = delete;

    WORD wGetClassID() const override { return classId; }
    // The table name of the collection class ("map_<id>" without a row).
    CString GetClassNameA() const override { return sGetCollClassName(classId, "map"); }

    void CreateTable(CDB* db) override { CreateCollectionTableOf<V, K>(db, "Key "); }

    // Writes every entry in ascending key order (only when in memory).
    void Save(CDB* db, bool release, bool force) override
    {
        SaveCollection(db, release, force, false, "rowid",
                       [this](std::vector<CCollRow>& rows) { MakeKeyedRows(Entries(), rows); });
    }

    // Not in memory: rebuilds the map from its rows. A failure while reading
    // keeps the entries read so far and leaves the map not in memory.
    void Restore(CDB* db, bool lock, bool shallow) override
    {
        RestoreCollection(db, lock, shallow, [&] { return bRestoreRows(db, lock, shallow); });
    }

private:
    // Rebuilds the collection from its rows; true when they were read.
    bool bRestoreRows(CDB* db, bool, bool)
    {
        std::vector<CCollRowRead> rows;
        const bool read = bReadRows(
            db, "rowid", false, true, [this] { Entries().clear(); }, rows);
        for (const CCollRowRead& row : rows)
            this->emplace(ValueOf<K>(row.third), ValueOf<V>(row.value));
        return read;
    }

    map_type& Entries() { return *this; }
    const map_type& Entries() const { return *this; }
};
