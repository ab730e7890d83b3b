#pragma once
// CPersistsMultimap<K, P, classId>: an ordered multimap from K to a pointer P
// of a persistent object, in which several entries may share one key; an
// inserted entry goes after the entries that already have its key. It is the
// standard multimap, which its owner fills and reads directly, and a
// persistent object of its own, embedded in its owner as a stored member.
//
// Stored form and restore: those of the keyed collections of objects
// (support/PersistsMap.h): one row an entry, "OID", "Collected OID" and the
// key column ("Collected double" for a double key), rewritten in place and
// read in table order, so entries with equal keys come back in the order in
// which they were saved; entries whose objects the same pass restored
// earlier come first among equal keys.
//
// The collection never frees its elements when destroyed: the owner does.
// Restore frees the elements it drops.

#include "support/PersistsMap.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>

template <class K, class P, WORD classId, class Compare = std::less<K>,
          class A = std::allocator<std::pair<const K, P>>>
class CPersistsMultimap
    : public CPersistsKeyedObjects<std::multimap<K, P, Compare, A>, classId, true>
{
public:
    // The table name of the collection class ("multimap_<id>" without a row).
    CString GetClassNameA() const override
    {
        return CPersistsCollectionBase::sGetCollClassName(classId, "multimap");
    }
};
