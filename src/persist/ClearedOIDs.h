#pragma once
// CClearedOIDs: while one lives on a thread, every object whose identifier
// ClearOIDs clears there (CPersists::ClearOIDs, a collection's as well)
// notes what it held: its identifier and its own dirty mark. Restore gives
// them back to the objects, so that a whole write into a new file that
// failed leaves the test as it was before it, every identifier naming its
// row in the file the test still has (its next save writes there in place,
// only what changed). The notes are kept as every holder of notes keeps
// them (CObjectNotes): an object destroyed meanwhile leaves them as it goes,
// so Restore reaches only objects alive. Scopes nest: the innermost one
// notes.
//
// Data: the objects noted, by address, with what they held (a hash map: an
// object is noted once, at its first clearing, and found at its destruction
// without a walk).
//
// Threads: the one that made it (the notes are the thread's own).

#include "persist/OID.h"
#include "persist/ObjectNotes.h"

#include <unordered_map>

class CPersists;

class CClearedOIDs : public CObjectNotes
{
public:
    CClearedOIDs() noexcept;
    ~CClearedOIDs() override;
    CClearedOIDs(const CClearedOIDs&) = delete;
    CClearedOIDs& operator=(const CClearedOIDs&) = delete;

    // Gives every object noted the identifier and dirty mark it had when it
    // was first cleared; the notes go.
    void Restore() noexcept;

    // For CPersists: obj's identifier is about to be cleared (noted once,
    // by the innermost scope on this thread; nothing without one).
    static void Note(CPersists* obj, const COID& oid, bool dirty);

protected:
    void Forget(CPersists* obj) noexcept override;

private:
    // The notes go; the objects noted are left as they are.
    void Drop() noexcept;

    struct Held
    {
        COID oid;
        bool bDirty;
    };
    std::unordered_map<CPersists*, Held> m_held;
    CClearedOIDs* m_pOuter;
};
