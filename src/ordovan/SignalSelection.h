#pragma once
// CSignalSelection: the signals one view's list settings select from a signal
// list (the selection of CSignalList::GetSignalList with settings), kept up
// to date signal by signal, so that the notice of one changed signal costs
// the work of its neighbours instead of the whole list's.
//
// Rebuild takes the whole selection as GetSignalList gives it (the whole
// list marked) and records what it was computed from: per signal of the list
// its window as marked (frequency, half width, ambient), its marks, its
// stamp and whether it is selected; the widest half window (an upper bound,
// only ever widened), the highest frequency of the list, the percentage and
// a copy of the filter line (its values, not only its name); under top N the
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
// line between the taken and the rest. It answers which signals left the
// selection and gives again every selected signal that was named, joined
// it, or was marked or ranked anew. Where it cannot follow (no rebuild yet,
// other settings, a filter line of other values, another percentage, a
// signal that came or went without a notice), it says so and forgets its
// state, so that the caller's next step is a rebuild.
//
// Ordering: the selection lists its signals in the list's order (by
// frequency, signals of one frequency as they came to it); under top N by
// amplitude ascending, of equal amplitudes the later in the list first. Each
// signal it gives comes with its rank, read under the same hold of the lock
// as the copy of its values: the frequency the selection saw it at, a stamp
// that orders the signals of one frequency as the list holds them, and its
// top N amplitude. Ranks are compared with bRankBefore, never against live
// values, so that ranks read at different times still order consistently;
// once every changed signal has been named, the ranks order as the list.
//
// Marks: the selection keeps each signal's duplicate, potential-ambient and
// ambient marks as it last gave them, and a signal whose marks differ from
// those (whoever marked it) is given again. A signal the worker has moved
// before its notice is followed may be met where it stands now, and its
// neighbours there marked against it: that place is remembered and marked
// again when its notice comes.
//
// Locking: Rebuild and Follow take the list's lock exclusively (the marking
// writes the signals' marks) and copy the signals they give under it. The
// selection itself belongs to its view: user-interface thread only.

#include "platform/String.h"

#include "ordovan/Signal.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CLimitLine;
class CListSettings;
class CSignalList;

class CSignalSelection
{
public:
    // Where a signal stands in the selection's order (see the top).
    struct Rank
    {
        double freq = 0.0;
        std::uint64_t nStamp = 0;
        float amp = 0.0f;
    };
    // A signal given: the signal, a copy of its values and its rank, both
    // taken under one hold of the list's lock.
    struct Shown
    {
        CSignal* signal = nullptr;
        CSignal copy;
        Rank rank;
    };
    // The whole selection, in its order; the state is recorded from it.
    std::vector<Shown> Rebuild(CSignalList& list, const CListSettings& settings);
    // Forgets the state: the next Follow asks for a rebuild.
    void Invalidate() { m_bValid = false; }
    bool bIsValid() const { return m_bValid; }

    // What one Follow changed: the signals that left the selection, and
    // every selected signal whose row must be shown again (named, joined,
    // marked anew or ranked anew), with its copy and rank.
    struct Change
    {
        std::vector<const CSignal*> left;
        std::vector<Shown> shown;
    };
    // Follows the changes of the named signals (inserted or changed; a
    // pointer the list does not hold is passed over unread); false, with
    // nothing changed and the state forgotten, when it cannot.
    bool bFollow(CSignalList& list, const CListSettings& settings,
                 const std::unordered_set<const CSignal*>& named, Change& change);
    // Whether a signal of rank a comes before one of rank b in the
    // selection's order.
    bool bRankBefore(const Rank& a, const Rank& b) const;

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

    // A top N candidate's place: amplitude, then its place in the list
    // (frequency, then its place among the signals of that frequency);
    // greater is taken first.
    struct TopKey
    {
        float amp;
        double freq;
        std::size_t nTie;
        const CSignal* signal;
        bool operator<(const TopKey& other) const
        {
            if (amp != other.amp)
                return amp < other.amp;
            if (freq != other.freq)
                return freq < other.freq;
            if (nTie != other.nTie)
                return nTie < other.nTie;
            return std::less<const CSignal*>()(signal, other.signal);
        }
        bool operator==(const TopKey&) const = default;
    };
    // Where a candidate's key stands: its node in the taken, or its index in
    // the rest.
    struct TopPlace
    {
        std::set<TopKey>::iterator at;
        bool bTaken = false;
        std::size_t nRest = 0;
    };
    // A signal as the state last saw it.
    struct Seen
    {
        CSignal* signal = nullptr;
        double freq = 0.0;
        double half = 0.0;
        bool bAmbient = false;
        bool bSelected = false;
        // The marks as last given, and the place among its frequency's.
        SIGSTATUS duplicate = SIGSTATUS_NO;
        SIGSTATUS potential = SIGSTATUS_NO;
        std::uint64_t nStamp = 0;
        // Where the signal stood, moved without a notice yet, when signals
        // near it were marked: places marked again with its notice.
        std::vector<double> strays;
        // Under top N, a candidate's key (none for a signal that is none),
        // kept with the rest of what was seen, so that a notice looks the
        // signal up once.
        std::optional<TopPlace> top;
    };

    bool bTopN() const { return m_rules.nFilterStyle == 3; }
    // Steps of a Follow (the list's lock held).
    bool bTakeNamed(const CSignalList& list, const std::unordered_set<const CSignal*>& named,
                    std::vector<CSignal*>& taken) const;
    // Marks the signals around the named ones; gives those whose marks
    // changed, and adds to places where the named ones stood unnoticed.
    std::vector<CSignal*> MarkAround(CSignalList& list, const std::vector<CSignal*>& taken,
                                     std::vector<double>& places);
    // Stamps the signals seen at the frequency of each of these signals in
    // the list's order; those whose stamp changed are added to restamped.
    void Stamp(const CSignalList& list, const std::vector<CSignal*>& signals,
               std::vector<CSignal*>& restamped);
    // Whether the marks differ from those last given; records them.
    static bool bMarksChanged(Seen& seen);
    Rank RankOf(const CSignal* signal) const;
    // The settings' filter line as it is now (null without one).
    static std::shared_ptr<const CLimitLine> FilterLineOf(const CListSettings& settings);
    std::vector<CSignal*> MaySelectOtherwise(const CSignalList& list,
                                             const std::vector<CSignal*>& taken,
                                             const std::vector<CSignal*>& remarked,
                                             const std::vector<double>& oldFreqs) const;
    // Selects the affected signals anew; those that joined go to entered,
    // those that left to the change.
    void Reselect(const CSignalList& list, const CListSettings& settings,
                  const std::vector<CSignal*>& affected, std::vector<CSignal*>& entered,
                  Change& change);
    // Whether the settings select the signal, top N aside (the list's lock
    // held).
    bool bSelects(const CSignalList& list, const CListSettings& settings,
                  const CSignal* signal) const;
    bool bHighestOfDuplicates(const CSignalList& list, const CSignal* signal) const;
    std::optional<TopKey> TopKeyOf(const CSignalList& list, const CSignal* signal) const;
    // Moves candidates between the taken and the rest until the taken are
    // the N greatest; the signals moved are added to moved.
    void BalanceTop(std::vector<const CSignal*>& moved);
    // The rest's steps: a key added, a key changed in place, a key taken
    // out (the last key takes its index), and the index of the greatest.
    TopPlace PutInRest(const TopKey& key);
    void SetRestKey(std::size_t nIndex, const TopKey& key);
    void TakeFromRest(std::size_t nIndex);
    std::size_t nRestGreatest();
    const TopKey& KeyAt(const TopPlace& place) const;

    bool m_bValid = false;
    Rules m_rules;
    // A copy of the filter line the state was computed with.
    std::shared_ptr<const CLimitLine> m_pLine;
    std::uint64_t m_nNextStamp = 0;
    float m_percent = 0.0f;
    double m_widest = 0.0;
    double m_topFreq = 0.0;
    std::unordered_map<const CSignal*, Seen> m_seen;
    // Under top N: the N greatest keys, ordered; the others unordered, with
    // the index of their greatest once it was looked for (a notice of a
    // signal that stays below the N-th changes its key in place, and only a
    // candidate that crosses the line looks for the greatest of the rest).
    std::set<TopKey> m_taken;
    std::vector<TopKey> m_rest;
    std::optional<std::size_t> m_nRestGreatest;
};
