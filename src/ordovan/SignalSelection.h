#pragma once
// CSignalSelection: the signals one view's list settings select from a signal
// list (the selection of CSignalList::GetSignalList with settings), kept up
// to date signal by signal, so that the notice of one changed signal costs
// the work of its neighbours instead of the whole list's.
//
// Rebuild takes the whole selection as GetSignalList gives it (the whole
// list marked) and records what it was computed from: per signal of the list
// its window as marked (frequency, half width, ambient) and whether it is
// selected; the widest half window (an upper bound, only ever widened), the
// highest frequency of the list and the percentage; under top N the
// candidates with an amplitude, ordered by amplitude (then by their place in
// the list), split into the N taken and the rest.
//
// Follow, after notices that named a few signals: duplicates lie within a
// window of each other and the list is in frequency order, so only the
// signals within a named signal's old and new windows are marked again
// (and, when the list's highest frequency moved, those near the top, whose
// potential-ambient mark reads it); the selection of a signal can change
// only with its own values and marks, or, for the highest of duplicates,
// with those of the signals within the widest window of it; under top N a
// changed candidate moves in the ordered sets and at most a few cross the
// line between the taken and the rest. It answers which signals entered and
// left the selection and whose marks changed. Where it cannot follow (no
// rebuild yet, other settings, another percentage, a signal it never saw),
// it says so and the caller rebuilds.
//
// Ordering: the selection lists its signals in the list's order (by
// frequency, signals of one frequency as they came to it); under top N by
// amplitude ascending, of equal amplitudes the later in the list first.
//
// Locking: Rebuild and Follow take the list's lock exclusively (the marking
// writes the signals' marks); bBeforeLocked reads two signals under the lock
// the caller holds. The selection itself belongs to its view: user-interface
// thread only.

#include "platform/String.h"

#include <cstddef>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CListSettings;
class CSignal;
class CSignalList;

class CSignalSelection
{
public:
    // The whole selection, in its order; the state is recorded from it.
    std::vector<CSignal*> Rebuild(CSignalList& list, const CListSettings& settings);
    // Forgets the state: the next Follow asks for a rebuild.
    void Invalidate() { m_bValid = false; }
    bool bIsValid() const { return m_bValid; }

    // What one Follow changed: the signals that joined the selection, those
    // that left it, and those whose duplicate or potential-ambient mark
    // changed (besides the signals named).
    struct Change
    {
        std::vector<CSignal*> entered;
        std::vector<const CSignal*> left;
        std::vector<CSignal*> remarked;
    };
    // Follows the changes of the named signals (inserted or changed; a
    // pointer the list does not hold is passed over unread); false, with
    // nothing changed and the state forgotten, when it cannot.
    bool bFollow(CSignalList& list, const CListSettings& settings,
                 const std::unordered_set<const CSignal*>& named, Change& change);
    // Whether a comes before b in the selection's order. The caller holds
    // the list's lock (shared at least).
    bool bBeforeLocked(const CSignalList& list, const CSignal* a, const CSignal* b) const;

private:
    // The settings a selection depends on.
    struct Rules
    {
        CString traceName;
        bool bDuplicates = true;
        bool bAmbients = true;
        int nFilterStyle = 0;
        CString limitLine;
        int nMargin = 0;
        int nLimitDetector = 0;
        int nDetector = 0;
        long nTopN = 0;
        bool operator==(const Rules&) const = default;
    };
    static Rules RulesOf(const CListSettings& settings);

    // A signal as the state last saw it.
    struct Seen
    {
        CSignal* signal = nullptr;
        double freq = 0.0;
        double half = 0.0;
        bool bAmbient = false;
        bool bSelected = false;
    };
    // A top N candidate's place: amplitude, then its place in the list
    // (frequency, then its place among the signals of that frequency);
    // greater is taken first.
    struct TopKey
    {
        float amp;
        double freq;
        std::size_t nTie;
        const CSignal* signal;
        bool operator<(const TopKey& other) const;
    };

    bool bTopN() const { return m_rules.nFilterStyle == 3; }
    // Steps of a Follow (the list's lock held).
    bool bTakeNamed(const CSignalList& list, const std::unordered_set<const CSignal*>& named,
                    std::vector<CSignal*>& taken) const;
    std::vector<CSignal*> MarkAround(CSignalList& list, const std::vector<CSignal*>& taken);
    std::vector<CSignal*> MaySelectOtherwise(const CSignalList& list,
                                             const std::vector<CSignal*>& taken,
                                             const std::vector<CSignal*>& remarked,
                                             const std::vector<double>& oldFreqs) const;
    void Reselect(const CSignalList& list, const CListSettings& settings,
                  const std::vector<CSignal*>& affected, Change& change);
    // Whether the settings select the signal, top N aside (the list's lock
    // held).
    bool bSelects(const CSignalList& list, const CListSettings& settings,
                  const CSignal* signal) const;
    bool bHighestOfDuplicates(const CSignalList& list, const CSignal* signal) const;
    std::optional<TopKey> TopKeyOf(const CSignalList& list, const CSignal* signal) const;
    // Moves candidates between the taken and the rest until the taken are
    // the N greatest; the signals moved are added to moved.
    void BalanceTop(std::vector<const CSignal*>& moved);
    // Whether a lies before b in the list (the list's lock held).
    static bool bEarlierInList(const CSignalList& list, const CSignal* a, const CSignal* b);

    bool m_bValid = false;
    Rules m_rules;
    float m_percent = 0.0f;
    double m_widest = 0.0;
    double m_topFreq = 0.0;
    std::unordered_map<const CSignal*, Seen> m_seen;
    std::set<TopKey> m_taken;
    std::set<TopKey> m_rest;
    std::unordered_map<const CSignal*, TopKey> m_topKeys;
};
