#pragma once
// CSignalList: the signals of a test (or of an ambient list), ordered by
// frequency. Several signals may share one frequency; signals of equal
// frequency keep their insertion order. The list owns its signals.
//
// Order. The selections for a view (GetSignalList with settings) give their
// signals in the list's order: by frequency, and signals of one frequency in
// the order they came to it (a move to another frequency puts the signal
// after those already there). The file keeps this order, so a view lists the
// same signals alike live and after the test is opened again, whatever the
// signals' places in memory.
//
// Duplicates and potential ambients. A signal's window is its frequency plus
// or minus percent/100 times its frequency uncertainty (just the frequency
// when it has no uncertainty); the percentage is the current test's "Percent
// of Freq Uncert", read each time it is needed (no marking without a test).
// Two signals match when each lies in the other's window, edges included. A
// signal with a match is a duplicate; a duplicate of an ambient signal is a
// potential ambient. States the user set are never changed by the marking.
//
// Views. The list tells its views (and, through its parent, the views of the
// tree) about every change, synchronously, the view that caused it excepted:
//
//   message                 sent by                         lParam
//   WM_INSERT_SIGNAL        Insert (one signal)             the signal
//   WM_INSERT_COL_SIGNALS   Insert (vector)                 the vector
//   WM_UPDATE_SIGNAL        Update (one signal)             the signal
//   WM_UPDATE_COL_SIGNALS   Update (vector), UpdateByValue,  the vector
//                           Modify, SetAmbient
//   WM_REMOVE_SIGNALS       Delete (vector), DeleteToUndo,  the vector
//                           before the signals go
//   WM_REDISPLAY_SIGNALS    Delete (vector), DeleteToUndo,  0
//                           after they went
//
// wParam is always 0; vectors live on the sender's side for the duration of
// the send. Vector operations also notify the tree views of a modification
// of the list (WM_TREENODE_MODIFIED); during that notification
// GetModifiedSignals gives the signals concerned.
//
// Locking. The list's data are guarded by a reader/writer lock: the test's
// lock, given by the test with SetLock, or the list's own. Changes take
// it exclusively, queries shared. It is never held while a message is sent,
// so a view may take it (shared) in its handler to read the signals. A
// signal's fields are read and written under the same lock by whoever holds
// a pointer to it.
//
// The list keeps the entry of each signal in a hash map by address beside
// the map, changed with it under the lock and made again after a restore, so
// that whether it holds a given signal is answered, and its entry found, in
// constant time without reading the signal (the main window asks at every
// measured signal's notice, and moves the signal).
//
// A signal whose frequency changes is moved to its new place (Modify,
// UpdateByValue, UpdateFrequency), so that it can always be found again.
//
// Run gate. The list of a test refuses a change from anyone but the worker
// of the test's active run (ordovan/RunGate.h): insertions and changes of
// signals (Insert, AmbientInsert, Modify, UpdateByValue, UpdateFrequency,
// SetAmbient) are taken while the run is paused, removals (Remove, Delete,
// DeleteToUndo, DeleteAll, DeleteAmbients) only when no run is active. A
// refused call has told the user and changes nothing; signals handed over to
// a refused insertion are deleted.

#include "ordovan/Signal.h"
#include "platform/MessageTarget.h"
#include "support/PersistsMultimap.h"
#include "support/TreeNode.h"
#include "support/TreeViewSet.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CListSettings;

class CSignalList : public CTreeNode
{
    DECLARE_DYNCREATE(CSignalList)

public:
    static constexpr WORD CLASS_ID = 7;
    // Frequency (Hz) -> signal; owns the signals.
    using SignalMap = CPersistsMultimap<double, CSignal*, 61>;
    // Candidates of a selection (which signals, not their order).
    using SignalSet = std::unordered_set<CSignal*>;
    // Amplitude -> signal, as GetTopNSignals gives them.
    using AmpSignalMap = std::multimap<float, CSignal*>;

    // Empty; unless basePart, the stored members are registered.
    explicit CSignalList(bool basePart = false);
    // The tree-node part, then a clone of every signal of other (inserted as
    // one vector, without a sender).
    CSignalList(const CSignalList& other, bool basePart = false);
    // Two lists never own the same signals.
    CSignalList& operator=(const CSignalList&) = delete;
    // Deletes every signal.
    ~CSignalList() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;
    // The stored restore, then the signals' addresses taken again.
    void Restore(CDB* db, bool lock, bool shallow) override;
    void RestoreNotInMemory(CDB* db) override;

    // The lock that guards the signals (the owner's, e.g. the test's); null
    // gives the list its own lock back. Set it before the list is shared.
    void SetLock(std::shared_mutex* lock);
    std::shared_mutex* pGetLock() const { return m_pLock; }

    std::size_t size() const;

    // The list's own views; a view is added once.
    void AddView(CMessageTarget* view) override;
    void RemoveView(CMessageTarget* view) override;
    // Sends to every view of the list except sender, then passes the message
    // to the parent's views. An exception ends the call.
    void MessageAllViews(const CMessageTarget* sender, UINT message, WPARAM wParam,
                         LPARAM lParam) const override;

    // Marks the signal against the list (other signals keep their states),
    // inserts it and sends WM_INSERT_SIGNAL. Returns the signal (null for a
    // null signal, and when the run gate refused: the signal deleted).
    CSignal* Insert(CSignal* signal, const CMessageTarget* sender);
    // Inserts every signal, marks the whole list, sends
    // WM_INSERT_COL_SIGNALS (sender excluded when it is a view) and notifies
    // the tree views. False when the run gate refused (the signals deleted).
    bool Insert(const std::vector<CSignal*>& signals, CNodeSender sender);
    // Marks the signal ambient and inserts it; no marking, no message.
    void AmbientInsert(CSignal* signal);

    // Takes the signal out of the list without deleting it; null when it is
    // not in the list.
    CSignal* Remove(CSignal* signal);
    // Takes the signal out and deletes it; nothing when it is not in the list.
    void Delete(CSignal* signal);
    // Sends WM_REMOVE_SIGNALS, notifies the tree views, deletes those of the
    // signals that are in the list, marks the list again and sends
    // WM_REDISPLAY_SIGNALS. False when the run gate refused.
    bool Delete(const std::vector<CSignal*>& signals, CNodeSender sender);
    // As Delete (vector), but the signals are only taken out and pushed as one
    // item 1241 ("Undo Signals") onto the current test's undo manager; nothing
    // is pushed when none of them was in the list. Without an undo manager
    // they are deleted.
    void DeleteToUndo(const std::vector<CSignal*>& signals, CNodeSender sender);
    // Deletes every signal, without messages.
    void DeleteAll();
    // Deletes (as Delete (vector), no sender) every ambient signal.
    void DeleteAmbients();
    // For each given signal, the first list signal of its frequency that is
    // ambient-equal to it (bIsAmbientEqual); those are deleted with Delete.
    void DeleteAmbients(const std::vector<CSignal*>& signals, CNodeSender sender);
    // Makes the list's ambient signals those of the ambient list: an ambient
    // signal of this list that equals one of the other's as an ambient list
    // keeps it (bIsEqualAsAmbient) stays as it is, with its trace name and
    // marks; the others are deleted (Delete, no sender), and copies of the
    // other's signals that none matched are inserted (Insert, no sender).
    void TakeAmbientsOf(const CSignalList& ambientList);

    // Gives the signals of the list among the given ones the ambient state,
    // marks the list again (its duplicates and potential ambients depend on
    // which signals are ambient) and sends WM_UPDATE_COL_SIGNALS with the
    // signals changed to every view, the one that asked included: the rows
    // a view's settings select may change. False when the run gate refused.
    bool SetAmbient(const std::vector<CSignal*>& signals, bool ambient);

    // Moves the signal to the place of its current frequency; nothing when
    // it is not in the list.
    void UpdateFrequency(CSignal* signal);
    // WM_UPDATE_SIGNAL / WM_UPDATE_COL_SIGNALS.
    void Update(CSignal* signal, const CMessageTarget* sender);
    void Update(const std::vector<CSignal*>& signals, const CMessageTarget* sender);

    // The first signal of exactly the given signal's frequency that is equal
    // to it by value and is not the one returned last by any call (that one
    // again when it is the only one); null when none is equal.
    CSignal* pFindByValue(const CSignal* signal) const;
    // For each index up to the shorter vector: the list signal equal to
    // oldValues[i] (pFindByValue) takes the values of newValues[i] and moves
    // when its frequency changed. The signals changed are sent in one
    // WM_UPDATE_COL_SIGNALS without a sender.
    void UpdateByValue(const std::vector<CSignal*>& oldValues,
                       const std::vector<CSignal*>& newValues);
    // Notifies the tree views with both vectors published, then gives each
    // signal the values of the new value at its index (up to the shorter
    // vector), moving it when its frequency changed, and sends Update
    // (signals, sender). False when the run gate refused.
    bool Modify(const std::vector<CSignal*>& signals, const std::vector<CSignal*>& newValues,
                CNodeSender sender);
    // During a notification of the tree views: the vectors concerned (null
    // for the others and outside a notification).
    void GetModifiedSignals(const std::vector<CSignal*>*& deleted,
                            const std::vector<CSignal*>*& inserted,
                            const std::vector<CSignal*>*& modified,
                            const std::vector<CSignal*>*& newValues) const;

    // Marks every signal that is not ambient with the given percentage.
    void UpdateDuplicateState(float percent);
    // Marks one signal that is not ambient with the current test's
    // percentage; nothing without a test.
    void UpdateDuplicateState(CSignal* signal);

    // The signals a view with these settings shows (every signal in
    // frequency order without settings); marks the whole list first.
    void GetSignalList(const CListSettings* settings, std::vector<CSignal*>& signals);
    // Whether the list holds this very signal (by address, in constant time;
    // it may be one freed since its pointer was taken, which is never read).
    bool bHolds(const CSignal* signal) const;
    // The top N candidates (given in the list's order) by the settings'
    // detector amplitude into result; of equal amplitudes the later in the
    // list (the higher frequency) goes first.
    static void GetTopNSignals(const CListSettings& settings,
                               const std::vector<CSignal*>& candidates, AmpSignalMap& result);
    // Removes from candidates those below the settings' limit line (style 1)
    // or its margin line (style 2) by the limit detector's amplitude.
    static void GetListOverLimit(const CListSettings& settings, SignalSet& candidates);
    // A clone of every signal, in frequency order, appended; the caller owns
    // the clones.
    void GetSignalListCopy(std::vector<CSignal*>& signals) const;

    // Equal signals by value, pairwise in frequency order and equal in
    // number; with ambientsOnly only the ambient signals of both lists, each
    // pair compared in the values an ambient list keeps
    // (CSignal::bIsEqualAsAmbient), those of one frequency paired in any
    // order. False when other is no signal list.
    bool bIsEqual(const CPersists& other, bool ambientsOnly) const;
    bool bIsEqual(const CPersists& other) const override { return bIsEqual(other, false); }

    // The marking rule for one signal against the list (see the top).
    void SetAsDuplicateAndAmbient(CSignal* signal, float percent);
    // True when either signal lies strictly inside the other's window with
    // the current test's percentage; false without a test.
    static bool bAreSameSignal(const CSignal* a, const CSignal* b);

protected:
    void CreateProps(bool force) override;

private:
    // Follows the selection of a view signal by signal, on the list's own
    // marking and selection steps.
    friend class CSignalSelection;
    // The shared steps of the marking and the selections: the current
    // test's percentage, a signal's half window, a detector's amplitude.
    static std::optional<float> CurrentPercent();
    static double HalfWindow(const CSignal* signal, float percent);
    static std::optional<float> DetectorAmp(const CSignal* signal, int detector);

    struct Published;

    // The addresses of the signals taken again from the map, by a caller
    // that holds the lock exclusively or has the list to itself (a restore).
    void IndexSignals();
    // Runs a restore of the map and takes the addresses again from what it
    // left, also when it failed: the entries held before are gone then too.
    template <class Fill> void RestoreIndexed(Fill restore);

    // Callers hold the lock (exclusively for the changing ones). The entry
    // of the signal, end() when the list holds none at that address.
    SignalMap::iterator FindEntry(const CSignal* signal);
    // The first entry not below key, looked for by stepping from the entry
    // of the signal near when that lies a few entries from it (a search
    // around a signal starts at its own entry, which the notice of the
    // signal has just touched), from the root otherwise (near null or not
    // in the list).
    SignalMap::const_iterator LowerBoundFrom(double key, const CSignal* near) const;
    // The list's signal at this address, null when the list holds none
    // there (the address is only compared); constant time.
    CSignal* pHeldLocked(const CSignal* signal) const;
    CSignal* RemoveLocked(CSignal* signal);
    void InsertLocked(CSignal* signal);
    void MarkLocked(CSignal* signal, float percent);
    void MarkAllLocked(float percent);
    CSignal* pFindByValueLocked(const CSignal* signal) const;
    void GetHighestDuplicates(SignalSet& set) const;
    // The candidates of a selection (steps 2 and 3 of GetSignalList).
    void CollectCandidates(const CListSettings& settings, SignalSet& candidates) const;
    // The candidates in the list's order.
    std::vector<CSignal*> InListOrder(const SignalSet& candidates) const;
    // Tells the tree views about a change with vectors published.
    void NotifyTreeViews(CNodeSender sender, const Published& published);
    // Removes the signals that are in the list and hands them back, in the
    // order given; marks the list again.
    std::vector<CSignal*> RemoveAndMark(const std::vector<CSignal*>& signals);

    SignalMap m_SignalList;
    // The entry of each signal of m_SignalList, by its address.
    std::unordered_map<CSignal*, SignalMap::iterator> m_entries;
    CTreeViewSet m_views;
    mutable std::shared_mutex m_ownLock;
    std::shared_mutex* m_pLock = &m_ownLock;

    // Published while the tree views are told about a change.
    const std::vector<CSignal*>* m_pDeleted = nullptr;
    const std::vector<CSignal*>* m_pInserted = nullptr;
    const std::vector<CSignal*>* m_pModified = nullptr;
    const std::vector<CSignal*>* m_pNewValues = nullptr;
};
