/*
 * Keeps a test's signals in a multimap keyed by frequency, beside an index (m_entries) from each
 * signal's address to its map position, both guarded by a shared mutex that is either the list's
 * own or one set with SetLock. Changes first ask run_gate whether they are allowed, then take the
 * lock exclusively and work through the *Locked helpers. They mark duplicate and ambient states
 * from a window built from each signal's uncertainty and the session's percentage, and tell the
 * views only after the lock is released. Tree views read a batch through pointers that are
 * published only while NotifyTreeViews runs. Selections filter by trace, duplicates, ambients,
 * limit line and top-N amplitude.
 */
#include "ordovan/SignalList.h"

#include "ordovan/RunGate.h"
#include "ordovan/UndoManager.h"
#include "support/LimitLine.h"
#include "support/ListSettings.h"
#include "toolwell/MessageFunctions.h"
#include "units/NoValueMarks.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>

// Registers the class with MFC's dynamic creation, under CTreeNode as its base.
IMPLEMENT_DYNCREATE(CSignalList, CTreeNode)

namespace
{
// The signal that pFindByValue returned last, for the whole program. Only
// compared, never dereferenced.
std::atomic<const CSignal*> g_pLastFound{nullptr};

void DebugMessage(const char* text)
{
    DoExtraDbgMsg(text);
}

// Signals and vectors reach the views through this; the vectors are the caller's locals, so a view
// must not keep the pointer.
LPARAM AsLParam(const void* p)
{
    return reinterpret_cast<LPARAM>(p);
}
} // namespace

// The four batches a tree notification can carry; each field that a change does not set stays
// null.
struct CSignalList::Published
{
    const std::vector<CSignal*>* deleted = nullptr;
    const std::vector<CSignal*>* inserted = nullptr;
    const std::vector<CSignal*>* modified = nullptr;
    const std::vector<CSignal*>* newValues = nullptr;
};

CSignalList::CSignalList(bool basePart) : CTreeNode(true)
{
    // With basePart true, persistence and properties are not set up here; the caller sets them up
    // instead.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CSignalList::CSignalList(const CSignalList& other, bool basePart) : CTreeNode(other, true)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
    // Each of the other list's signals is cloned and goes through Insert, so the copies are marked
    // and announced. If the run gate refuses, Insert deletes the clones and this list starts
    // empty.
    std::vector<CSignal*> clones;
    other.GetSignalListCopy(clones);
    Insert(clones, nullptr);
}

CSignalList::~CSignalList()
{
    // The list owns every signal it holds, so they are deleted with it.
    for (auto& entry : m_SignalList)
        delete entry.second;
    m_SignalList.clear();
}

void CSignalList::CreateProps(bool force)
{
    // Without force, a list that already has properties keeps them, so repeated calls do not add
    // "Signal List" twice.
    if (!force && iGetNumProps() != 0)
        return;
    CTreeNode::CreateProps(true);
    // The map itself is the persisted property: a restore fills m_SignalList directly, which is
    // why RestoreIndexed rebuilds m_entries afterwards.
    AddProp("Signal List", static_cast<CPersists*>(&m_SignalList));
}

CTreeNode* CSignalList::pClone() const
{
    return new CSignalList(*this);
}

// Runs the restore and then rebuilds the address index, both on success and on an exception, so
// m_entries always matches whatever the map holds, even after a partial restore.
template <class Fill> void CSignalList::RestoreIndexed(Fill restore)
{
    try
    {
        restore();
    }
    catch (...) // taken again, and passed on as it came
    {
        IndexSignals();
        throw;
    }
    IndexSignals();
}

void CSignalList::Restore(CDB* db, bool lock, bool shallow)
{
    // The restore fills the map from the file before the list is shared, so
    // the entries are taken as the map was filled, without the lock.
    RestoreIndexed([&] { CTreeNode::Restore(db, lock, shallow); });
}

void CSignalList::RestoreNotInMemory(CDB* db)
{
    RestoreIndexed([&] { CTreeNode::RestoreNotInMemory(db); });
}

void CSignalList::SetLock(std::shared_mutex* lock)
{
    // A null lock falls back to the list's own mutex, so m_pLock always points at a mutex.
    m_pLock = lock ? lock : &m_ownLock;
}

std::size_t CSignalList::size() const
{
    std::shared_lock lock(*m_pLock);
    return m_SignalList.size();
}

// ---------------------------------------------------------------- views

void CSignalList::AddView(CMessageTarget* view)
{
    m_views.AddView(view);
}

void CSignalList::RemoveView(CMessageTarget* view)
{
    m_views.RemoveView(view);
}

void CSignalList::MessageAllViews(const CMessageTarget* sender, UINT message, WPARAM wParam,
                                  LPARAM lParam) const
{
    DebugMessage("CSignalList::MessageAllViews: Start.");
    // Neither walk lets a view's failure out (each view is told on its own).
    m_views.MessageAllViews(sender, message, wParam, lParam);
    CTreeNode::MessageAllViews(sender, message, wParam, lParam);
    DebugMessage("CSignalList::MessageAllViews: End.");
}

// While this runs, GetModifiedSignals returns the caller's vectors. The guard's destructor nulls
// all four again on return or on an exception from a view.
void CSignalList::NotifyTreeViews(CNodeSender sender, const Published& published)
{
    // The vectors live on the caller's side: they are published only while
    // the tree views are told, however the telling ends. A view's failure
    // does not leave the notification.
    struct CUnpublish
    {
        CSignalList& list;
        ~CUnpublish()
        {
            list.m_pDeleted = list.m_pInserted = list.m_pModified = list.m_pNewValues = nullptr;
        }
    } unpublish{*this};
    m_pDeleted = published.deleted;
    m_pInserted = published.inserted;
    m_pModified = published.modified;
    m_pNewValues = published.newValues;
    // The tree views call back into GetModifiedSignals during this call to learn what the batch
    // holds.
    UpdateViewsNodeModified(sender, this, nullptr);
}

void CSignalList::GetModifiedSignals(const std::vector<CSignal*>*& deleted,
                                     const std::vector<CSignal*>*& inserted,
                                     const std::vector<CSignal*>*& modified,
                                     const std::vector<CSignal*>*& newValues) const
{
    // Outside a NotifyTreeViews call, all four come back null.
    deleted = m_pDeleted;
    inserted = m_pInserted;
    modified = m_pModified;
    newValues = m_pNewValues;
}

// ---------------------------------------------------------------- entries

CSignalList::SignalMap::iterator CSignalList::FindEntry(const CSignal* signal)
{
    // Goes through the address index rather than a search by frequency, so a signal whose
    // frequency changed after insertion is still found. An unheld signal gives the map's end.
    const auto it = m_entries.find(const_cast<CSignal*>(signal));
    return it == m_entries.end() ? m_SignalList.end() : it->second;
}

CSignalList::SignalMap::const_iterator CSignalList::LowerBoundFrom(double key,
                                                                   const CSignal* near) const
{
    // A window around a signal holds a few signals: more steps than that
    // and the search from the root is the shorter way.
    constexpr int MAX_STEPS = 8;
    // Gives the same result as lower_bound(key), but starts from near's position when near is
    // held. Example: key 99.5, near at 98 and its next entries at 99 and 100: two forward steps
    // reach 100, which is at least the key, so it is returned. If near is not held, or eight steps
    // are not enough, the search starts from the root.
    const auto entry = near ? m_entries.find(const_cast<CSignal*>(near)) : m_entries.end();
    if (entry == m_entries.end())
        return m_SignalList.lower_bound(key);
    SignalMap::const_iterator it = entry->second;
    for (int n = 0; n < MAX_STEPS; ++n)
    {
        if (it->first < key)
        {
            ++it;
            if (it == m_SignalList.end() || it->first >= key)
                return it;
            continue;
        }
        // Going down: the first entry not below the key is the lower bound only when the entry
        // before it is below the key.
        if (it == m_SignalList.begin() || std::prev(it)->first < key)
            return it;
        --it;
    }
    return m_SignalList.lower_bound(key);
}

// The caller holds the lock exclusively. The map insert returns the new node's position, which the
// index stores for FindEntry and LowerBoundFrom.
void CSignalList::InsertLocked(CSignal* signal)
{
    // A multimap puts an entry after those of an equal key.
    m_entries.insert_or_assign(signal, m_SignalList.insert({signal->dGetFreq(), signal}));
    // The list a save writes has changed, also by a signal that is itself
    // as saved (one that an undo puts back).
    SetDirty(true, false);
}

void CSignalList::IndexSignals()
{
    // Rebuilt from scratch after a restore; if a signal address appears twice in the map, the
    // index keeps its later position.
    m_entries.clear();
    m_entries.reserve(m_SignalList.size());
    for (auto it = m_SignalList.begin(); it != m_SignalList.end(); ++it)
        m_entries.insert_or_assign(it->second, it);
}

CSignal* CSignalList::pHeldLocked(const CSignal* signal) const
{
    // The map's key is the address; the signal itself is not read.
    const auto it = m_entries.find(const_cast<CSignal*>(signal));
    return it == m_entries.end() ? nullptr : it->first;
}

// Only unlinks the signal. It is returned still alive for the caller to delete, hand to undo or
// reinsert; unheld or null signals give null.
CSignal* CSignalList::RemoveLocked(CSignal* signal)
{
    if (!signal)
        return nullptr;
    auto it = FindEntry(signal);
    if (it == m_SignalList.end())
        return nullptr;
    m_SignalList.erase(it);
    m_entries.erase(signal);
    // The list a save writes has lost the signal: the signals left are as
    // saved, so the list itself is marked.
    SetDirty(true, false);
    return signal;
}

// ---------------------------------------------------------------- marking

void CSignalList::MarkLocked(CSignal* signal, float percent)
{
    // The scan covers the signal's own window: freq ± half. Another signal counts as a duplicate
    // when this frequency lies inside the other's window. Example: uncertainty 10 and percent 50
    // give half 5, so the scan covers 95..105. An other at 103 with half 5 spans 98..108, and 100
    // lies inside it, so the signal is a duplicate.
    const double freq = signal->dGetFreq();
    const double half = HalfWindow(signal, percent);
    const double low = freq - half;
    const double high = freq + half;

    // The scan stops at the first ambient match, since that settles both flags.
    bool duplicate = false;
    bool ambient = false;
    for (auto it = LowerBoundFrom(low, signal); it != m_SignalList.end() && it->first <= high; ++it)
    {
        const CSignal* other = it->second;
        // The signal may already be in the map, and it must not match itself.
        if (other == signal)
            continue;
        const double otherHalf = HalfWindow(other, percent);
        if (freq < other->dGetFreq() - otherHalf || freq > other->dGetFreq() + otherHalf)
            continue;
        duplicate = true;
        if (other->bGetAmbient())
        {
            ambient = true;
            break;
        }
    }

    // Flags set by the user are never overwritten. Ambient signals are not marked as duplicates
    // here.
    if (duplicate && !signal->bGetAmbient())
    {
        if (!signal->bUserUpdatedDuplicate())
            signal->SetDuplicate(SIGSTATUS_YES);
        // Without an ambient match, potential-ambient is set to NO only when some signal lies
        // above the window's top. When the signal is the highest region of the list, the flag is
        // left as it was.
        const bool anyAbove = !m_SignalList.empty() && m_SignalList.rbegin()->first > high;
        if ((ambient || anyAbove) && !signal->bUserUpdatedPotentialAmbient())
            signal->SetPotentialAmbient(ambient ? SIGSTATUS_YES : SIGSTATUS_NO);
    }
    else
    {
        if (!signal->bUserUpdatedDuplicate())
            signal->SetDuplicate(SIGSTATUS_NO);
        if (!signal->bUserUpdatedPotentialAmbient())
            signal->SetPotentialAmbient(SIGSTATUS_NO);
    }
}

void CSignalList::MarkAllLocked(float percent)
{
    // Ambient signals are skipped and keep whatever states they had.
    for (auto& entry : m_SignalList)
        if (!entry.second->bGetAmbient())
            MarkLocked(entry.second, percent);
}

void CSignalList::SetAsDuplicateAndAmbient(CSignal* signal, float percent)
{
    // The signal need not be held: it is marked against the list's current contents.
    if (!signal)
        return;
    std::unique_lock lock(*m_pLock);
    MarkLocked(signal, percent);
}

void CSignalList::UpdateDuplicateState(float percent)
{
    std::unique_lock lock(*m_pLock);
    MarkAllLocked(percent);
}

void CSignalList::UpdateDuplicateState(CSignal* signal)
{
    if (!signal)
        return;
    // Without a session there is no percentage, and nothing is changed.
    const std::optional<float> percent = CurrentPercent();
    if (!percent)
        return;
    std::unique_lock lock(*m_pLock);
    if (!signal->bGetAmbient())
        MarkLocked(signal, *percent);
}

bool CSignalList::bAreSameSignal(const CSignal* a, const CSignal* b)
{
    // The match is strict on both sides. Example: 100 and 104 with halves 5 and 2: 104 lies in
    // (95,105), so they are the same signal. When both halves are 0, even equal frequencies do not
    // match.
    const std::optional<float> percent = CurrentPercent();
    if (!percent || !a || !b)
        return false;
    const double halfA = HalfWindow(a, *percent);
    const double halfB = HalfWindow(b, *percent);
    const double fa = a->dGetFreq();
    const double fb = b->dGetFreq();
    return (fa > fb - halfB && fa < fb + halfB) || (fb > fa - halfA && fb < fa + halfA);
}

// ---------------------------------------------------------------- insertion

CSignal* CSignalList::Insert(CSignal* signal, const CMessageTarget* sender)
{
    // Insert takes ownership in every case. A refused signal is deleted and null is returned, so
    // the caller must not use the pointer afterwards.
    if (!signal)
        return nullptr;
    if (run_gate::bRefuseChange(*this, CSession::EDIT_SIGNAL_CELLS))
    {
        delete signal;
        return nullptr;
    }
    const std::optional<float> percent = CurrentPercent();
    DebugMessage("CSignalList::Insert: Before SetAsDuplicateAndAmbient.");
    DebugMessage("CSignalList::Insert: Before call to multimap insert.");
    {
        std::unique_lock lock(*m_pLock);
        // The signal is marked before it goes into the map; MarkLocked's start position then comes
        // from the root search, since the signal is not yet indexed.
        if (percent)
            MarkLocked(signal, *percent);
        InsertLocked(signal);
    }
    // Views are told after the lock is released.
    DebugMessage("CSignalList::Insert: Before message all views.");
    MessageAllViews(sender, WM_INSERT_SIGNAL, 0, AsLParam(signal));
    DebugMessage("CSignalList::Insert: After message all views.");
    return signal;
}

bool CSignalList::Insert(const std::vector<CSignal*>& signals, CNodeSender sender)
{
    // An empty batch skips the run gate, and its views are still told. A refused batch is deleted
    // whole.
    if (!signals.empty() && run_gate::bRefuseChange(*this, CSession::EDIT_SIGNAL_CELLS))
    {
        for (CSignal* signal : signals)
            delete signal;
        return false;
    }
    const std::optional<float> percent = CurrentPercent();
    DebugMessage("CSignalList::Insert: After obtaining list settings.");
    {
        std::unique_lock lock(*m_pLock);
        for (CSignal* signal : signals)
            if (signal)
                InsertLocked(signal);
    }
    DebugMessage("CSignalList::Insert: After insertion of signals and before updating their "
                 "duplicate state.");
    // The whole list is remarked, because new signals can change the states of signals that were
    // already held.
    if (percent)
        UpdateDuplicateState(*percent);
    DebugMessage("CSignalList::Insert: Before sending messages to update all views.");
    MessageAllViews(sender.pGetView(), WM_INSERT_COL_SIGNALS, 0, AsLParam(&signals));
    DebugMessage("CSignalList::Insert: After Message allviews.");
    Published published;
    published.inserted = &signals;
    NotifyTreeViews(sender, published);
    return true;
}

void CSignalList::AmbientInsert(CSignal* signal)
{
    if (!signal)
        return;
    // Ambient inserts are not marked and send no view message.
    if (run_gate::bRefuseChange(*this, CSession::EDIT_SIGNAL_CELLS))
    {
        delete signal;
        return;
    }
    std::unique_lock lock(*m_pLock);
    signal->SetAmbient(true);
    InsertLocked(signal);
}

// ---------------------------------------------------------------- removal

CSignal* CSignalList::Remove(CSignal* signal)
{
    // Removal is gated as a test edit, unlike inserts, which are gated as signal cell edits. A
    // refusal returns null.
    if (run_gate::bRefuseChange(*this, CSession::EDIT_TEST))
        return nullptr;
    std::unique_lock lock(*m_pLock);
    return RemoveLocked(signal);
}

void CSignalList::Delete(CSignal* signal)
{
    // A refused or unheld signal gives null, and deleting null does nothing.
    delete Remove(signal);
}

std::vector<CSignal*> CSignalList::RemoveAndMark(const std::vector<CSignal*>& signals)
{
    // The percentage is read before the lock is taken; CurrentPercent does not touch the list.
    const std::optional<float> percent = CurrentPercent();
    std::vector<CSignal*> removed;
    std::unique_lock lock(*m_pLock);
    for (CSignal* signal : signals)
        if (RemoveLocked(signal))
            removed.push_back(signal);
    if (percent)
        MarkAllLocked(*percent);
    return removed;
}

bool CSignalList::Delete(const std::vector<CSignal*>& signals, CNodeSender sender)
{
    if (!signals.empty() && run_gate::bRefuseChange(*this, CSession::EDIT_TEST))
        return false;
    // Views and tree views are told before anything is removed, so they can still read the signals
    // they are about to lose.
    MessageAllViews(sender.pGetView(), WM_REMOVE_SIGNALS, 0, AsLParam(&signals));
    Published published;
    published.deleted = &signals;
    NotifyTreeViews(sender, published);
    // Only signals that were really held are deleted. The rest of the vector is left to its owner.
    for (CSignal* signal : RemoveAndMark(signals))
        delete signal;
    MessageAllViews(sender.pGetView(), WM_REDISPLAY_SIGNALS, 0, 0);
    return true;
}

void CSignalList::DeleteToUndo(const std::vector<CSignal*>& signals, CNodeSender sender)
{
    if (!signals.empty() && run_gate::bRefuseChange(*this, CSession::EDIT_TEST))
        return;
    MessageAllViews(sender.pGetView(), WM_REMOVE_SIGNALS, 0, AsLParam(&signals));
    Published published;
    published.deleted = &signals;
    NotifyTreeViews(sender, published);
    std::vector<CSignal*> removed = RemoveAndMark(signals);
    // The undo manager takes the removed signals. Without a session or manager they are deleted
    // here.
    if (!removed.empty())
    {
        ISessionServices* session = pGetSessionServices();
        CUndoManager* undo = session ? session->pGetUndoMgr() : nullptr;
        if (undo)
            undo->Push(UNDO_SIGNALS, std::vector<CPersists*>(removed.begin(), removed.end()));
        else
            for (CSignal* signal : removed)
                delete signal;
    }
    MessageAllViews(sender.pGetView(), WM_REDISPLAY_SIGNALS, 0, 0);
}

void CSignalList::DeleteAll()
{
    if (run_gate::bRefuseChange(*this, CSession::EDIT_TEST))
        return;
    std::unique_lock lock(*m_pLock);
    // The list is marked dirty only when it had something to lose. No view is told.
    if (!m_SignalList.empty())
        SetDirty(true, false);
    for (auto& entry : m_SignalList)
        delete entry.second;
    m_SignalList.clear();
    m_entries.clear();
}

void CSignalList::DeleteAmbients()
{
    std::vector<CSignal*> ambients;
    {
        // Only a shared lock is needed to collect. It is released before Delete takes the lock
        // exclusively.
        std::shared_lock lock(*m_pLock);
        for (const auto& entry : m_SignalList)
            if (entry.second->bGetAmbient())
                ambients.push_back(entry.second);
    }
    // An empty result still passes the gate check and sends the view messages.
    Delete(ambients, nullptr);
}

void CSignalList::DeleteAmbients(const std::vector<CSignal*>& signals, CNodeSender sender)
{
    std::vector<CSignal*> found;
    {
        std::shared_lock lock(*m_pLock);
        for (const CSignal* given : signals)
        {
            if (!given)
                continue;
            // Only exact frequency keys are searched, and at most one held signal is taken for
            // each given one.
            auto [first, last] = m_SignalList.equal_range(given->dGetFreq());
            for (auto it = first; it != last; ++it)
                if (it->second->bIsAmbientEqual(given))
                {
                    found.push_back(it->second);
                    break;
                }
        }
    }
    Delete(found, sender);
}

// Brings the held ambients in line with another list. Example: held ambients A and B, incoming
// copies A' and C'. B is deleted, C' is inserted, and A stays, while A' is freed by its
// unique_ptr.
void CSignalList::TakeAmbientsOf(const CSignalList& ambientList)
{
    std::vector<CSignal*> copies;
    ambientList.GetSignalListCopy(copies);
    // Copies that match a held ambient are freed by reset. Those that are left are released to
    // Insert, which owns them from then on.
    std::vector<std::unique_ptr<CSignal>> incoming;
    for (CSignal* copy : copies)
        incoming.emplace_back(copy);
    std::vector<CSignal*> dropped;
    {
        std::shared_lock lock(*m_pLock);
        for (const auto& entry : m_SignalList)
        {
            if (!entry.second->bGetAmbient())
                continue;
            auto same = std::find_if(incoming.begin(), incoming.end(),
                                     [&](const std::unique_ptr<CSignal>& copy)
                                     { return copy && entry.second->bIsEqualAsAmbient(*copy); });
            if (same == incoming.end())
                dropped.push_back(entry.second);
            else
                same->reset();
        }
    }
    std::vector<CSignal*> added;
    for (std::unique_ptr<CSignal>& copy : incoming)
        if (copy)
            added.push_back(copy.release());
    if (!dropped.empty())
        Delete(dropped, nullptr);
    if (!added.empty())
        Insert(added, nullptr);
}

// ---------------------------------------------------------------- ambient state

bool CSignalList::SetAmbient(const std::vector<CSignal*>& signals, bool ambient)
{
    // An empty batch succeeds without asking the gate.
    if (signals.empty())
        return true;
    if (run_gate::bRefuseChange(*this, CSession::EDIT_SIGNAL_CELLS))
        return false;
    const std::optional<float> percent = CurrentPercent();
    std::vector<CSignal*> changed;
    {
        std::unique_lock lock(*m_pLock);
        for (CSignal* signal : signals)
            if (signal && signal->bGetAmbient() != ambient &&
                FindEntry(signal) != m_SignalList.end())
            {
                signal->SetAmbient(ambient);
                changed.push_back(signal);
            }
        if (changed.empty())
            return true;
        if (percent)
            MarkAllLocked(*percent);
    }
    // Views are told after the lock is released.
    Update(changed, nullptr);
    return true;
}

// ---------------------------------------------------------------- updates

void CSignalList::UpdateFrequency(CSignal* signal)
{
    if (!signal || run_gate::bRefuseChange(*this, CSession::EDIT_SIGNAL_CELLS))
        return;
    std::unique_lock lock(*m_pLock);
    const auto entry = m_entries.find(signal);
    if (entry == m_entries.end())
        return;
    // The entry goes after those of its frequency, as an insert puts it; one
    // already there stays, and a moved one keeps its node (nothing is freed
    // or allocated, the signal stays held).
    const auto it = entry->second;
    const double freq = signal->dGetFreq();
    const auto next = std::next(it);
    // Already under its own frequency and last among equals: the entry is where an insert would
    // put it.
    if (it->first == freq && (next == m_SignalList.end() || next->first != freq))
        return;
    // A measurement moves a signal a little: when it stays between the same
    // neighbours, that is its place after those of its frequency, and it goes
    // back there without a search from the root.
    const bool bStays = (it == m_SignalList.begin() || std::prev(it)->first <= freq) &&
                        (next == m_SignalList.end() || freq < next->first);
    // The extracted node is reused, so the signal's address and the index entry remain valid; only
    // the stored position changes.
    auto node = m_SignalList.extract(it);
    node.key() = freq;
    entry->second =
        bStays ? m_SignalList.insert(next, std::move(node)) : m_SignalList.insert(std::move(node));
}

void CSignalList::Update(CSignal* signal, const CMessageTarget* sender)
{
    // Only informs the views; the map position and the marks are unchanged.
    MessageAllViews(sender, WM_UPDATE_SIGNAL, 0, AsLParam(signal));
}

void CSignalList::Update(const std::vector<CSignal*>& signals, const CMessageTarget* sender)
{
    MessageAllViews(sender, WM_UPDATE_COL_SIGNALS, 0, AsLParam(&signals));
}

CSignal* CSignalList::pFindByValue(const CSignal* signal) const
{
    if (!signal)
        return nullptr;
    std::shared_lock lock(*m_pLock);
    return pFindByValueLocked(signal);
}

CSignal* CSignalList::pFindByValueLocked(const CSignal* signal) const
{
    // The last match is global across all lists and threads. A signal equal by value that differs
    // from it is returned first. Example: two equal held signals S1 and S2: calls in a row return
    // S1, then S2, then S1. When only the last found one matches, it is returned again.
    const CSignal* last = g_pLastFound.load();
    CSignal* lastAgain = nullptr;
    auto [first, end] = m_SignalList.equal_range(signal->dGetFreq());
    for (auto it = first; it != end; ++it)
    {
        if (!(*it->second == *signal))
            continue;
        if (it->second != last)
        {
            g_pLastFound.store(it->second);
            return it->second;
        }
        lastAgain = it->second;
    }
    return lastAgain;
}

void CSignalList::UpdateByValue(const std::vector<CSignal*>& oldValues,
                                const std::vector<CSignal*>& newValues)
{
    if (run_gate::bRefuseChange(*this, CSession::EDIT_SIGNAL_CELLS))
        return;
    std::vector<CSignal*> changed;
    {
        std::unique_lock lock(*m_pLock);
        // Pairs old and new values by index, up to the shorter vector. Null pairs and values that
        // are not found are skipped.
        const std::size_t n = std::min(oldValues.size(), newValues.size());
        for (std::size_t i = 0; i < n; ++i)
        {
            if (!oldValues[i] || !newValues[i])
                continue;
            CSignal* signal = pFindByValueLocked(oldValues[i]);
            if (!signal)
                continue;
            auto entry = FindEntry(signal);
            *signal = *newValues[i];
            // A signal whose frequency changed is moved. InsertLocked overwrites its index entry
            // with the new position. No remarking is done.
            if (entry != m_SignalList.end() && entry->first != signal->dGetFreq())
            {
                m_SignalList.erase(entry);
                InsertLocked(signal);
            }
            changed.push_back(signal);
        }
    }
    MessageAllViews(nullptr, WM_UPDATE_COL_SIGNALS, 0, AsLParam(&changed));
}

bool CSignalList::Modify(const std::vector<CSignal*>& signals,
                         const std::vector<CSignal*>& newValues, CNodeSender sender)
{
    // Tree views receive both vectors before the change, so they can still see the old values
    // beside the new ones.
    if (run_gate::bRefuseChange(*this, CSession::EDIT_SIGNAL_CELLS))
        return false;
    Published published;
    published.modified = &signals;
    published.newValues = &newValues;
    NotifyTreeViews(sender, published);
    {
        std::unique_lock lock(*m_pLock);
        const std::size_t n = std::min(signals.size(), newValues.size());
        for (std::size_t i = 0; i < n; ++i)
        {
            CSignal* signal = signals[i];
            if (!signal || !newValues[i])
                continue;
            const double before = signal->dGetFreq();
            *signal = *newValues[i];
            // An unheld signal still takes the new value, but RemoveLocked returns null, so it is
            // not inserted into the map.
            if (signal->dGetFreq() != before && RemoveLocked(signal))
                InsertLocked(signal);
        }
    }
    Update(signals, sender.pGetView());
    return true;
}

// ---------------------------------------------------------------- selections

void CSignalList::GetHighestDuplicates(SignalSet& set) const
{
    // The duplicates come in map order, so later ones never have a lower frequency, and a distance
    // at or above the widest half window ends the inner loop.
    const std::optional<float> percent = CurrentPercent();
    std::vector<CSignal*> duplicates;
    for (const auto& entry : m_SignalList)
        if (entry.second->bGetDuplicate() && !entry.second->bGetAmbient())
            duplicates.push_back(entry.second);
    std::vector<char> lower(duplicates.size(), 0);

    if (percent)
    {
        // Two signals are the same only when their distance is below the
        // wider of their half windows, so each signal is compared only with
        // the later ones closer than the widest half window of all.
        std::vector<double> half(duplicates.size());
        double widest = 0.0;
        for (std::size_t i = 0; i < duplicates.size(); ++i)
        {
            half[i] = HalfWindow(duplicates[i], *percent);
            widest = std::max(widest, half[i]);
        }
        for (std::size_t i = 0; i < duplicates.size(); ++i)
        {
            const CSignal* earlier = duplicates[i];
            for (std::size_t j = i + 1; j < duplicates.size(); ++j)
            {
                const CSignal* later = duplicates[j];
                const double distance = later->dGetFreq() - earlier->dGetFreq();
                if (distance >= widest)
                    break;
                // Example: A at 100 with peak -20, B at 102 with peak -10, both halves 5: the
                // distance is 2, so they are the same, and A, the lower one, is marked. With equal
                // peaks the earlier signal is marked.
                if (!(distance < half[i] || distance < half[j]))
                    continue;
                if (earlier->fGetPeakAmp() == NOVAL || later->fGetPeakAmp() == NOVAL)
                    continue;
                if (earlier->fGetPeakAmp() > later->fGetPeakAmp())
                    lower[j] = 1;
                else
                    lower[i] = 1;
            }
        }
    }

    // Winners are added and losers erased, even when the caller's set already held them. Without a
    // percentage no pair is compared, and all duplicates are added.
    for (std::size_t i = 0; i < duplicates.size(); ++i)
    {
        if (lower[i])
            set.erase(duplicates[i]);
        else
            set.insert(duplicates[i]);
    }
}

void CSignalList::CollectCandidates(const CListSettings& settings, SignalSet& candidates) const
{
    // With a trace name, ambients of that trace are included too. Duplicates are included only
    // when the settings allow them.
    if (!settings.m_strTraceName.IsEmpty())
    {
        for (const auto& entry : m_SignalList)
            if (entry.second->sGetTraceName() == settings.m_strTraceName &&
                (settings.m_bDuplicates || !entry.second->bGetDuplicate()))
                candidates.insert(entry.second);
    }
    else if (settings.m_bDuplicates)
    {
        GetHighestDuplicates(candidates);
        for (const auto& entry : m_SignalList)
            if (!entry.second->bGetAmbient() && !entry.second->bGetDuplicate())
                candidates.insert(entry.second);
    }
    else
    {
        for (const auto& entry : m_SignalList)
            if (!entry.second->bGetAmbient())
                candidates.insert(entry.second);
    }
    // Ambients are added last, whatever branch ran before.
    if (settings.m_bAmbients)
        for (const auto& entry : m_SignalList)
            if (entry.second->bGetAmbient())
                candidates.insert(entry.second);
}

bool CSignalList::bHolds(const CSignal* signal) const
{
    std::shared_lock lock(*m_pLock);
    return pHeldLocked(signal) != nullptr;
}

void CSignalList::GetSignalList(const CListSettings* settings, std::vector<CSignal*>& signals)
{
    // Appends to signals and never clears them. Without settings, every held signal is listed in
    // map order.
    if (!settings)
    {
        std::shared_lock lock(*m_pLock);
        signals.reserve(signals.size() + m_SignalList.size());
        for (const auto& entry : m_SignalList)
            signals.push_back(entry.second);
        return;
    }

    const std::optional<float> percent = CurrentPercent();
    // The marking changes the signals' states: the lock is taken exclusively.
    std::unique_lock lock(*m_pLock);
    if (percent)
        MarkAllLocked(*percent);
    SignalSet candidates;
    CollectCandidates(*settings, candidates);
    // Style 1 filters by the limit line and 2 by its margin; 3 keeps the top N by detector
    // amplitude after that. Any other value keeps every candidate in list order.
    const int style = settings->m_nSignalFilterStyle;
    if (style == 1 || style == 2)
        GetListOverLimit(*settings, candidates);
    const std::vector<CSignal*> ordered = InListOrder(candidates);
    if (style == 3)
    {
        AmpSignalMap top;
        GetTopNSignals(*settings, ordered, top);
        for (const auto& entry : top)
            signals.push_back(entry.second);
        return;
    }
    signals.insert(signals.end(), ordered.begin(), ordered.end());
}

std::vector<CSignal*> CSignalList::InListOrder(const SignalSet& candidates) const
{
    // The list's own order (frequency, then the order in which signals of
    // one frequency came), which the file keeps, so that a selection lists
    // its signals alike live and after the test is opened again.
    std::vector<CSignal*> ordered;
    ordered.reserve(candidates.size());
    // Runs in list order and looks each signal up in the set, so the cost grows with the whole
    // list, not just the candidates.
    for (const auto& entry : m_SignalList)
        if (candidates.count(entry.second))
            ordered.push_back(entry.second);
    return ordered;
}

void CSignalList::GetListOverLimit(const CListSettings& settings, SignalSet& candidates)
{
    ISessionServices* session = pGetSessionServices();
    const CLimitLine* line = session ? session->pGetLimitLine(settings.m_strLimitLine) : nullptr;
    // Without a session or a matching line, the candidates are left unchanged.
    if (!line)
        return;
    // The margin is the one these settings record for the line.
    const bool marginLine = settings.m_nSignalFilterStyle == 2;
    const int margin = marginLine ? settings.nGetMargin(settings.m_strLimitLine) : 0;
    for (auto it = candidates.begin(); it != candidates.end();)
    {
        const CSignal* signal = *it;
        const float reference =
            marginLine ? line->fGetMarginAtFreq(signal->dGetFreq(), margin, FREQ_HZ, AMP_DBM)
                       : line->fGetLimitAtFreq(signal->dGetFreq(), FREQ_HZ, AMP_DBM);
        // Frequencies where the line gives no value are dropped. A detector with no amplitude
        // leaves the candidate in place, and an amplitude equal to the reference is kept.
        bool remove = reference == NOVAL;
        if (!remove)
            if (std::optional<float> amp = DetectorAmp(signal, settings.m_nLimitDetector))
                remove = *amp < reference;
        it = remove ? candidates.erase(it) : std::next(it);
    }
}

void CSignalList::GetTopNSignals(const CListSettings& settings,
                                 const std::vector<CSignal*>& candidates, AmpSignalMap& result)
{
    // A count of zero or less leaves the result untouched.
    if (settings.m_lTopN <= 0)
        return;
    AmpSignalMap byAmp;
    for (CSignal* signal : candidates)
    {
        std::optional<float> amp = DetectorAmp(signal, settings.m_nDetector);
        // Signals without a value for the chosen detector are left out.
        if (amp && *amp != NOVAL)
            byAmp.insert({*amp, signal});
    }
    long taken = 0;
    // Walks from the highest amplitude down and stops after m_lTopN signals.
    for (auto it = byAmp.rbegin(); it != byAmp.rend() && taken < settings.m_lTopN; ++it, ++taken)
        result.insert(*it);
}

void CSignalList::GetSignalListCopy(std::vector<CSignal*>& signals) const
{
    // The caller owns the returned clones and must delete them.
    std::shared_lock lock(*m_pLock);
    signals.reserve(signals.size() + m_SignalList.size());
    for (const auto& entry : m_SignalList)
        signals.push_back(entry.second->pClone());
}

bool CSignalList::bIsEqual(const CPersists& other, bool ambientsOnly) const
{
    try
    {
        const auto* list = dynamic_cast<const CSignalList*>(&other);
        if (!list)
            return false;
        if (list == this)
            return true;
        // Both locks shared, in address order (once when they are one).
        const bool mineFirst = std::less<std::shared_mutex*>()(m_pLock, list->m_pLock);
        std::shared_mutex* first = mineFirst ? m_pLock : list->m_pLock;
        std::shared_mutex* second = mineFirst ? list->m_pLock : m_pLock;
        std::shared_lock lockFirst(*first);
        std::shared_lock<std::shared_mutex> lockSecond;
        if (second != first)
            lockSecond = std::shared_lock(*second);

        auto pick = [ambientsOnly](const SignalMap& map)
        {
            std::vector<const CSignal*> picked;
            for (const auto& entry : map)
                if (!ambientsOnly || entry.second->bGetAmbient())
                    picked.push_back(entry.second);
            return picked;
        };
        const std::vector<const CSignal*> mine = pick(m_SignalList);
        const std::vector<const CSignal*> theirs = pick(list->m_SignalList);
        // Without ambientsOnly, the lists must hold value-equal signals in the same order.
        if (!ambientsOnly)
            return std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end(),
                              [](const CSignal* a, const CSignal* b) { return *a == *b; });
        // Ambient signals compare as an ambient list keeps them. Those of one
        // frequency match in any order: an ambient list has them in the order
        // they were saved to it, a test in the order they came to the test.
        if (mine.size() != theirs.size())
            return false;
        const auto asAmbient = [](const CSignal* a, const CSignal* b)
        { return a->bIsEqualAsAmbient(*b); };
        for (auto first = mine.begin(); first != mine.end();)
        {
            const double freq = (*first)->dGetFreq();
            const auto last =
                std::find_if(first, mine.end(),
                             [freq](const CSignal* signal) { return signal->dGetFreq() != freq; });
            // Both lists are sorted by frequency and have equal sizes, so a group in mine lines up
            // by index with the same range in theirs. Example: [100, 100, 200] is compared as the
            // group 0..1, then the group 2..2.
            const auto theirsFirst = theirs.begin() + (first - mine.begin());
            if (!std::is_permutation(first, last, theirsFirst, theirsFirst + (last - first),
                                     asAmbient))
                return false;
            first = last;
        }
        return true;
    }
    catch (const std::exception&) // out of memory for the comparison: not known to be equal
    {
        return false;
    }
}

// ---------------------------------------------------------------- shared steps

// The current test's tolerance percentage; nothing without a test.
std::optional<float> CSignalList::CurrentPercent()
{
    if (ISessionServices* session = pGetSessionServices())
        return session->fGetPercentFreqUncert();
    return std::nullopt;
}

// Half the width of a signal's window; 0 without an uncertainty.
double CSignalList::HalfWindow(const CSignal* signal, float percent)
{
    // Example: an uncertainty of 10 and a percentage of 50 give a half window of 5.0; a negative
    // product is clamped to 0.
    const float uncertainty = signal->fGetFreqUncertainty();
    if (uncertainty == NOVAL)
        return 0.0;
    // Multiplied before dividing, so that round figures stay exact.
    return std::max(0.0, static_cast<double>(uncertainty) * percent / 100.0);
}

// The amplitude of a detector; nothing for another detector value.
std::optional<float> CSignalList::DetectorAmp(const CSignal* signal, int detector)
{
    // The amplitude returned may itself be NOVAL, and callers check for that.
    switch (detector)
    {
    case DETECTOR_PEAK:
        return signal->fGetPeakAmp();
    case DETECTOR_QUASI_PEAK:
        return signal->fGetQPAmp();
    case DETECTOR_AVERAGE:
        return signal->fGetAvgAmp();
    default:
        return std::nullopt;
    }
}
