#pragma once
// CObjectNotes: the base of what keeps notes about persistent objects by
// their address while an operation runs: a database's pass registry (the
// objects a pass visited and those it marked clean) and a whole write's
// cleared identifiers (CClearedOIDs). An object taken into a holder's notes
// (Take) is counted on the object itself; an object destroyed while it is
// counted tells every holder that keeps notes on the thread (ObjectGone),
// and each drops what it noted of it (Forget). So a note never outlives the
// object noted, whatever destroyed it meanwhile (a view replacing settings,
// a collection emptied, an undo), and nothing reaches a freed object later.
// What a holder gives back (Release) is taken off the object's count again.
//
// Data: the holders that keep notes on a thread, a list of their own links
// (nothing allocated); on every persistent object the number of holders
// that note it (a plain counter: an object not noted costs its destructor
// one load).
//
// Threads: notes are the thread's own. A holder notes on the thread that
// runs its operation, and an object noted is destroyed on that thread while
// the notes are kept (a run is held still while a save runs). Nothing here
// allocates or throws.

class CPersists;

class CObjectNotes
{
public:
    CObjectNotes(const CObjectNotes&) = delete;
    CObjectNotes& operator=(const CObjectNotes&) = delete;

    // For CPersists: obj, counted by a holder, is destroyed; every holder
    // that keeps notes on this thread forgets it.
    static void ObjectGone(CPersists* obj) noexcept;

protected:
    CObjectNotes() noexcept = default;
    // Leaves the thread's holders; a derived holder has released what it
    // noted before.
    virtual ~CObjectNotes();

    // obj enters this holder's notes (once a holder): counted on obj, and
    // the holder joins the thread's holders with its first note.
    void Take(CPersists* obj) noexcept;
    // obj, still alive, leaves this holder's notes.
    static void Release(CPersists* obj) noexcept;
    // The holder keeps no notes any more: it leaves the thread's holders.
    void CloseNotes() noexcept;

    // obj is being destroyed: everything noted of it goes. Called only on a
    // holder that keeps notes, on its thread.
    virtual void Forget(CPersists* obj) noexcept = 0;

private:
    // While the holder keeps notes: the list it is in (that of the thread
    // that took its first note), and the next holder there.
    CObjectNotes** m_ppOpenList = nullptr;
    CObjectNotes* m_pNextOpen = nullptr;
};
