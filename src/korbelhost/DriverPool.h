#pragma once
// CDriverPool: the asset server's live driver objects, one per asset name,
// each with the number of uses handed out. The pool holds one reference to
// each object; every client that got it holds its own.
//
// Data: entries (name, object, use count) in a vector, in order of making;
// names compare exactly. Not locked: the asset server guards it with its
// lock.

#include "korbelhost/KorbelObject.h"
#include "platform/String.h"

#include <memory>
#include <vector>

class CDriverPool
{
public:
    // The object pooled under the name with one use more, or null.
    std::shared_ptr<IKorbelObject> Use(const CString& name);
    // Pools a new object under the name with one use.
    void Add(const CString& name, std::shared_ptr<IKorbelObject> object);
    // Gives back one use of the first entry of the name; the entry leaves the
    // pool when its count falls to 0, and its object is handed to released
    // so that the caller lets it go outside its lock. False when no entry has
    // the name.
    bool Release(const CString& name, std::shared_ptr<IKorbelObject>& released);
    int Count() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry
    {
        CString name;
        std::shared_ptr<IKorbelObject> object;
        int uses = 0;
    };
    std::vector<Entry> m_entries;
};
