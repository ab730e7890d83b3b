#include "ordovan/SignalSelection.h"

#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "ordovan/UndoManager.h"
#include "support/LimitLine.h"
#include "support/ListSettings.h"
#include "units/NoValueMarks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <iterator>
#include <limits>
#include <memory_resource>
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace
{
// The sets a Follow keeps of the few signals it handles live in memory on
// the stack until they outgrow it: a notice allocates nothing for them.
constexpr std::size_t FOLLOW_SCRATCH_BYTES = 2048;
using FollowScratch = std::array<std::byte, FOLLOW_SCRATCH_BYTES>;
} // namespace

CSignalSelection::Rules CSignalSelection::RulesOf(const CListSettings& settings)
{
    Rules rules;
    rules.traceName = settings.m_strTraceName;
    rules.bDuplicates = settings.m_bDuplicates;
    rules.bAmbients = settings.m_bAmbients;
    rules.nFilterStyle = settings.m_nSignalFilterStyle;
    rules.limitLine = settings.m_strLimitLine;
    rules.nMargin = rules.nFilterStyle == 2 ? settings.nGetMargin(settings.m_strLimitLine) : 0;
    rules.nLimitDetector = settings.m_nLimitDetector;
    rules.nDetector = settings.m_nDetector;
    rules.nTopN = settings.m_lTopN;
    return rules;
}

std::shared_ptr<const CLimitLine> CSignalSelection::FilterLineOf(const CListSettings& settings)
{
    if (settings.m_nSignalFilterStyle != 1 && settings.m_nSignalFilterStyle != 2)
        return nullptr;
    ISessionServices* session = pGetSessionServices();
    const CLimitLine* line = session ? session->pGetLimitLine(settings.m_strLimitLine) : nullptr;
    return line ? std::make_shared<const CLimitLine>(*line) : nullptr;
}

std::vector<CSignalSelection::Shown> CSignalSelection::Rebuild(CSignalList& list,
                                                               const CListSettings& settings)
{
    m_bValid = false;
    m_rules = RulesOf(settings);
    m_pLine = FilterLineOf(settings);
    m_seen.clear();
    m_taken.clear();
    m_rest.clear();
    m_nRestGreatest.reset();
    const std::optional<float> percent = CSignalList::CurrentPercent();
    std::vector<CSignal*> selected;
    // The steps of the list's own selection, under one hold of the lock, so
    // that the state recorded is the one the selection came from.
    std::unique_lock lock(*list.m_pLock);
    if (percent)
        list.MarkAllLocked(*percent);
    CSignalList::SignalSet candidates;
    list.CollectCandidates(settings, candidates);
    if (m_rules.nFilterStyle == 1 || m_rules.nFilterStyle == 2)
        CSignalList::GetListOverLimit(settings, candidates);
    const std::vector<CSignal*> ordered = list.InListOrder(candidates);
    if (bTopN())
    {
        CSignalList::AmpSignalMap top;
        CSignalList::GetTopNSignals(settings, ordered, top);
        for (const auto& entry : top)
            selected.push_back(entry.second);
    }
    else
        selected = ordered;

    m_percent = percent.value_or(0.0f);
    m_widest = 0.0;
    m_topFreq = list.m_SignalList.empty() ? 0.0 : list.m_SignalList.rbegin()->first;
    const std::unordered_set<const CSignal*> chosen(selected.begin(), selected.end());
    m_seen.reserve(list.m_SignalList.size());
    for (const auto& entry : list.m_SignalList)
    {
        CSignal* signal = entry.second;
        const double half = CSignalList::HalfWindow(signal, m_percent);
        m_widest = std::max(m_widest, half);
        Seen seen;
        seen.signal = signal;
        seen.freq = signal->dGetFreq();
        seen.half = half;
        seen.bAmbient = signal->bGetAmbient();
        seen.bSelected = chosen.count(signal) != 0;
        bMarksChanged(seen);
        seen.nStamp = ++m_nNextStamp;
        m_seen[signal] = seen;
    }
    std::vector<Shown> shown;
    shown.reserve(selected.size());
    for (CSignal* signal : selected)
        shown.push_back(Shown{signal, CSignal(*signal, true), RankOf(signal)});
    // Without a test there is no marking to follow: every pass rebuilds.
    if (!percent || list.m_SignalList.empty())
        return shown;

    if (bTopN())
    {
        for (const CSignal* signal : ordered)
            if (const std::optional<TopKey> key = TopKeyOf(list, signal))
            {
                const bool bTaken = chosen.count(signal) != 0;
                m_seen.at(signal).top =
                    bTaken ? TopPlace{m_taken.insert(*key).first, true} : PutInRest(*key);
            }
        std::vector<const CSignal*> moved;
        BalanceTop(moved);
        for (const CSignal* signal : moved)
        {
            Seen& seen = m_seen.at(signal);
            seen.bSelected = seen.top->bTaken;
        }
    }
    m_bValid = true;
    return shown;
}

bool CSignalSelection::bFollow(CSignalList& list, const CListSettings& settings,
                               const std::unordered_set<const CSignal*>& named, Change& change)
{
    const std::optional<float> percent = CSignalList::CurrentPercent();
    const std::shared_ptr<const CLimitLine> line = FilterLineOf(settings);
    const bool bSameLine = line == m_pLine || (line && m_pLine && *line == *m_pLine);
    if (!m_bValid || RulesOf(settings) != m_rules || !bSameLine || !percent ||
        *percent != m_percent)
    {
        m_bValid = false;
        return false;
    }
    std::unique_lock lock(*list.m_pLock);
    std::vector<CSignal*> taken;
    if (!bTakeNamed(list, named, taken) || list.m_SignalList.empty())
    {
        m_bValid = false;
        return false;
    }
    // A named signal may have come to its frequency again (moved there from
    // it): its frequency's signals are stamped anew, whether it moved or not.
    std::vector<double> oldFreqs;
    for (const CSignal* signal : taken)
        if (const auto it = m_seen.find(signal); it != m_seen.end() && it->second.signal)
            oldFreqs.push_back(it->second.freq);
    std::vector<CSignal*> remarked = MarkAround(list, taken, oldFreqs);
    std::vector<CSignal*> restamped;
    Stamp(list, taken, restamped);
    const std::vector<CSignal*> affected = MaySelectOtherwise(list, taken, remarked, oldFreqs);
    std::vector<CSignal*> entered;
    Reselect(list, settings, affected, entered, change);
    // Every selected signal whose row may show other values or stand
    // elsewhere is given again, copied now.
    FollowScratch memory;
    std::pmr::monotonic_buffer_resource scratch(memory.data(), memory.size());
    std::pmr::unordered_set<const CSignal*> once(&scratch);
    for (const std::vector<CSignal*>* group : {&taken, &entered, &remarked, &restamped})
        for (CSignal* signal : *group)
            if (m_seen.at(signal).bSelected && once.insert(signal).second)
                change.shown.push_back(Shown{signal, CSignal(*signal, true), RankOf(signal)});
    return true;
}

bool CSignalSelection::bTakeNamed(const CSignalList& list,
                                  const std::unordered_set<const CSignal*>& named,
                                  std::vector<CSignal*>& taken) const
{
    std::size_t nNew = 0;
    for (const CSignal* signal : named)
    {
        if (!signal)
            continue;
        if (const auto it = m_seen.find(signal); it != m_seen.end())
        {
            taken.push_back(it->second.signal);
            continue;
        }
        // A signal never seen is read only once the list is known to hold
        // it: looked up by address until then.
        CSignal* held = list.pHeldLocked(signal);
        if (!held)
            continue;
        taken.push_back(held);
        ++nNew;
    }
    // A signal that came or went without a notice: the state is not the
    // list's any more.
    return list.m_SignalList.size() == m_seen.size() + nNew;
}

std::vector<CSignal*> CSignalSelection::MarkAround(CSignalList& list,
                                                   const std::vector<CSignal*>& taken,
                                                   std::vector<double>& places)
{
    // The windows the named signals had and have now, and the places they
    // were met at in between: a signal's marks read only the signals within
    // its own window.
    // Each window is searched for from the entry of its signal.
    struct Window
    {
        double low;
        double high;
        const CSignal* near;
    };
    std::vector<Window> windows;
    for (CSignal* signal : taken)
    {
        Seen& seen = m_seen[signal];
        if (seen.signal)
            windows.push_back({seen.freq - seen.half, seen.freq + seen.half, signal});
        for (const double stray : std::exchange(seen.strays, {}))
        {
            windows.push_back({stray - m_widest, stray + m_widest, signal});
            places.push_back(stray);
        }
        const double half = CSignalList::HalfWindow(signal, m_percent);
        const double freq = signal->dGetFreq();
        windows.push_back({freq - half, freq + half, signal});
        m_widest = std::max(m_widest, half);
        seen.signal = signal;
        seen.freq = freq;
        seen.half = half;
        seen.bAmbient = signal->bGetAmbient();
    }
    // The potential-ambient mark reads whether any signal lies above the
    // window: when the highest frequency moved, the signals near the top
    // are marked again.
    const double top = list.m_SignalList.rbegin()->first;
    if (top != m_topFreq)
    {
        windows.push_back({std::min(top, m_topFreq) - m_widest,
                           std::numeric_limits<double>::infinity(), nullptr});
        m_topFreq = top;
    }

    // A signal's marks are compared with those it was last given with, not
    // with those before this marking: the list may have marked it already.
    FollowScratch memory;
    std::pmr::monotonic_buffer_resource scratch(memory.data(), memory.size());
    std::pmr::unordered_set<const CSignal*> marked(&scratch);
    std::vector<CSignal*> remarked;
    const auto mark = [&](CSignal* signal)
    {
        if (!marked.insert(signal).second)
            return;
        if (!signal->bGetAmbient())
            list.MarkLocked(signal, m_percent);
        const auto it = m_seen.find(signal);
        if (it != m_seen.end() && it->second.signal && bMarksChanged(it->second))
            remarked.push_back(signal);
    };
    for (const auto& [low, high, near] : windows)
        for (auto it = list.LowerBoundFrom(low, near);
             it != list.m_SignalList.end() && it->first <= high; ++it)
            mark(it->second);
    for (CSignal* signal : taken)
        mark(signal);
    // Signals within reach of those marked that stand elsewhere than the
    // selection saw them: the signals marked read them where they stand.
    const std::pmr::unordered_set<const CSignal*> named(taken.begin(), taken.end(), 0, &scratch);
    for (const auto& [low, high, near] : windows)
        for (auto it = list.LowerBoundFrom(low - m_widest, near);
             it != list.m_SignalList.end() && it->first <= high + m_widest; ++it)
        {
            const auto seen = m_seen.find(it->second);
            if (seen == m_seen.end() || !seen->second.signal || named.count(it->second) ||
                seen->second.freq == it->first)
                continue;
            std::vector<double>& strays = seen->second.strays;
            if (std::find(strays.begin(), strays.end(), it->first) == strays.end())
                strays.push_back(it->first);
        }
    return remarked;
}

std::vector<CSignal*>
CSignalSelection::MaySelectOtherwise(const CSignalList& list, const std::vector<CSignal*>& taken,
                                     const std::vector<CSignal*>& remarked,
                                     const std::vector<double>& oldFreqs) const
{
    std::vector<CSignal*> affected(taken);
    affected.insert(affected.end(), remarked.begin(), remarked.end());
    std::vector<double> places(oldFreqs);
    for (const CSignal* signal : affected)
        places.push_back(signal->dGetFreq());
    // Each place is searched for from the entry of the named signal nearest
    // to it.
    const auto near = [&taken](double place)
    {
        const CSignal* nearest = nullptr;
        for (const CSignal* signal : taken)
            if (!nearest ||
                std::abs(signal->dGetFreq() - place) < std::abs(nearest->dGetFreq() - place))
                nearest = signal;
        return nearest;
    };
    // Which of a duplicate group is the highest reads the duplicates within
    // the widest window: those around every place that changed.
    if (m_rules.traceName.IsEmpty() && m_rules.bDuplicates)
    {
        for (const double place : places)
            for (auto it = list.LowerBoundFrom(place - m_widest, near(place));
                 it != list.m_SignalList.end() && it->first <= place + m_widest; ++it)
                affected.push_back(it->second);
    }
    // A top N candidate's place among the signals of its frequency moves
    // when one of them leaves that frequency or comes (back) to it: every
    // signal of each frequency that changed is placed again.
    else if (bTopN())
    {
        for (const double place : places)
            for (auto it = list.LowerBoundFrom(place, near(place));
                 it != list.m_SignalList.end() && it->first == place; ++it)
                affected.push_back(it->second);
    }
    FollowScratch memory;
    std::pmr::monotonic_buffer_resource scratch(memory.data(), memory.size());
    std::pmr::unordered_set<const CSignal*> once(&scratch);
    std::erase_if(affected, [&once](const CSignal* signal) { return !once.insert(signal).second; });
    return affected;
}

void CSignalSelection::Reselect(const CSignalList& list, const CListSettings& settings,
                                const std::vector<CSignal*>& affected,
                                std::vector<CSignal*>& entered, Change& change)
{
    const auto record = [this, &entered, &change](const CSignal* signal, bool bNow)
    {
        Seen& seen = m_seen.at(signal);
        if (seen.bSelected == bNow)
            return;
        seen.bSelected = bNow;
        if (bNow)
            entered.push_back(seen.signal);
        else
            change.left.push_back(signal);
    };
    if (!bTopN())
    {
        for (const CSignal* signal : affected)
            record(signal, bSelects(list, settings, signal));
        return;
    }
    // An affected candidate whose key changed moves to its new place, on the
    // side of the N-th key it now falls (a taken one's node taken out where
    // it stands and reused; one that stays in the rest changes its key
    // there); one whose key stayed is not touched. The line between the
    // taken and the rest is then drawn again, which moves a signal across it
    // only when its key crossed the N-th.
    std::vector<const CSignal*> moved(affected.begin(), affected.end());
    for (const CSignal* signal : affected)
    {
        std::optional<TopKey> key;
        if (bSelects(list, settings, signal))
            key = TopKeyOf(list, signal);
        std::optional<TopPlace>& place = m_seen.at(signal).top;
        if (place && key && KeyAt(*place) == *key)
            continue;
        if (place && key && !place->bTaken && !m_taken.empty() && *key < *m_taken.begin())
        {
            SetRestKey(place->nRest, *key);
            continue;
        }
        std::set<TopKey>::node_type node;
        if (place)
        {
            if (place->bTaken)
                node = m_taken.extract(place->at);
            else
                TakeFromRest(place->nRest);
            if (!key)
                place.reset();
        }
        if (!key)
            continue;
        if (!m_taken.empty() && *key < *m_taken.begin())
        {
            place = PutInRest(*key);
            continue;
        }
        std::set<TopKey>::iterator at;
        if (node)
        {
            node.value() = *key;
            at = m_taken.insert(std::move(node)).position;
        }
        else
            at = m_taken.insert(*key).first;
        place = TopPlace{at, true};
    }
    BalanceTop(moved);
    for (const CSignal* signal : moved)
    {
        const std::optional<TopPlace>& place = m_seen.at(signal).top;
        record(signal, place && place->bTaken);
    }
}

void CSignalSelection::BalanceTop(std::vector<const CSignal*>& moved)
{
    const auto n = static_cast<std::size_t>(std::max(0L, m_rules.nTopN));
    // The least of the taken goes to the rest, the greatest of the rest to
    // the bottom of the taken, next to its hint.
    const auto toRest = [this, &moved]
    {
        const TopKey least = *m_taken.begin();
        moved.push_back(least.signal);
        m_taken.erase(m_taken.begin());
        m_seen.at(least.signal).top = PutInRest(least);
    };
    const auto toTaken = [this, &moved]
    {
        const std::size_t nGreatest = nRestGreatest();
        const TopKey greatest = m_rest[nGreatest];
        moved.push_back(greatest.signal);
        TakeFromRest(nGreatest);
        m_seen.at(greatest.signal).top = TopPlace{m_taken.insert(m_taken.begin(), greatest), true};
    };
    while (m_taken.size() > n)
        toRest();
    while (m_taken.size() < n && !m_rest.empty())
        toTaken();
    while (!m_taken.empty() && !m_rest.empty() && *m_taken.begin() < m_rest[nRestGreatest()])
    {
        toTaken();
        toRest();
    }
}

CSignalSelection::TopPlace CSignalSelection::PutInRest(const TopKey& key)
{
    const std::size_t nIndex = m_rest.size();
    m_rest.push_back(key);
    if (nIndex == 0 || (m_nRestGreatest && m_rest[*m_nRestGreatest] < key))
        m_nRestGreatest = nIndex;
    return TopPlace{{}, false, nIndex};
}

void CSignalSelection::SetRestKey(std::size_t nIndex, const TopKey& key)
{
    TopKey& held = m_rest[nIndex];
    if (m_nRestGreatest)
    {
        // The greatest that goes down is looked for again when it is asked.
        if (*m_nRestGreatest == nIndex && key < held)
            m_nRestGreatest.reset();
        else if (m_rest[*m_nRestGreatest] < key)
            m_nRestGreatest = nIndex;
    }
    held = key;
}

void CSignalSelection::TakeFromRest(std::size_t nIndex)
{
    const std::size_t nLast = m_rest.size() - 1;
    if (m_nRestGreatest == nIndex)
        m_nRestGreatest.reset();
    else if (m_nRestGreatest == nLast)
        m_nRestGreatest = nIndex;
    if (nIndex != nLast)
    {
        m_rest[nIndex] = m_rest[nLast];
        m_seen.at(m_rest[nIndex].signal).top->nRest = nIndex;
    }
    m_rest.pop_back();
}

std::size_t CSignalSelection::nRestGreatest()
{
    if (!m_nRestGreatest)
        m_nRestGreatest = static_cast<std::size_t>(std::max_element(m_rest.begin(), m_rest.end()) -
                                                   m_rest.begin());
    return *m_nRestGreatest;
}

const CSignalSelection::TopKey& CSignalSelection::KeyAt(const TopPlace& place) const
{
    return place.bTaken ? *place.at : m_rest[place.nRest];
}

bool CSignalSelection::bSelects(const CSignalList& list, const CListSettings& settings,
                                const CSignal* signal) const
{
    // The candidates as the list collects them, one signal at a time.
    bool bChosen = false;
    if (!m_rules.traceName.IsEmpty())
        bChosen = signal->sGetTraceName() == m_rules.traceName &&
                  (m_rules.bDuplicates || !signal->bGetDuplicate());
    else if (m_rules.bDuplicates)
        bChosen = !signal->bGetAmbient() &&
                  (!signal->bGetDuplicate() || bHighestOfDuplicates(list, signal));
    else
        bChosen = !signal->bGetAmbient();
    if (m_rules.bAmbients && signal->bGetAmbient())
        bChosen = true;
    if (bChosen && (m_rules.nFilterStyle == 1 || m_rules.nFilterStyle == 2))
    {
        CSignalList::SignalSet one{const_cast<CSignal*>(signal)};
        CSignalList::GetListOverLimit(settings, one);
        bChosen = !one.empty();
    }
    return bChosen;
}

bool CSignalSelection::bHighestOfDuplicates(const CSignalList& list, const CSignal* signal) const
{
    // As the list picks the highest of its duplicates: of two duplicates
    // closer than the wider of their half windows, both with a peak, the
    // earlier in the list is lower unless its peak is higher.
    const double freq = signal->dGetFreq();
    bool bPassed = false;
    for (auto it = list.LowerBoundFrom(freq - m_widest, signal);
         it != list.m_SignalList.end() && it->first <= freq + m_widest; ++it)
    {
        const CSignal* other = it->second;
        if (other == signal)
        {
            bPassed = true;
            continue;
        }
        if (!other->bGetDuplicate() || other->bGetAmbient())
            continue;
        const CSignal* earlier = bPassed ? signal : other;
        const CSignal* later = bPassed ? other : signal;
        const double distance = later->dGetFreq() - earlier->dGetFreq();
        if (!(distance < CSignalList::HalfWindow(earlier, m_percent) ||
              distance < CSignalList::HalfWindow(later, m_percent)))
            continue;
        if (earlier->fGetPeakAmp() == NOVAL || later->fGetPeakAmp() == NOVAL)
            continue;
        const CSignal* lower = earlier->fGetPeakAmp() > later->fGetPeakAmp() ? later : earlier;
        if (lower == signal)
            return false;
    }
    return true;
}

std::optional<CSignalSelection::TopKey> CSignalSelection::TopKeyOf(const CSignalList& list,
                                                                   const CSignal* signal) const
{
    const std::optional<float> amp = CSignalList::DetectorAmp(signal, m_rules.nDetector);
    if (!amp || *amp == NOVAL)
        return std::nullopt;
    const double freq = signal->dGetFreq();
    std::size_t nTie = 0;
    for (auto it = list.LowerBoundFrom(freq, signal);
         it != list.m_SignalList.end() && it->first == freq && it->second != signal; ++it)
        ++nTie;
    return TopKey{*amp, freq, nTie, signal};
}

void CSignalSelection::Stamp(const CSignalList& list, const std::vector<CSignal*>& signals,
                             std::vector<CSignal*>& restamped)
{
    // The signals of one frequency stand in the list in the order they came
    // to it. Those the selection has seen at that frequency are stamped
    // anew in that order, so that their stamps order them as the list does;
    // one that came without a notice yet is stamped when its notice comes.
    FollowScratch memory;
    std::pmr::monotonic_buffer_resource scratch(memory.data(), memory.size());
    std::pmr::unordered_set<double> done(&scratch);
    for (const CSignal* signal : signals)
    {
        const double freq = signal->dGetFreq();
        if (!done.insert(freq).second)
            continue;
        for (auto it = list.LowerBoundFrom(freq, signal);
             it != list.m_SignalList.end() && it->first == freq; ++it)
        {
            const auto seen = m_seen.find(it->second);
            if (seen == m_seen.end() || !seen->second.signal || seen->second.freq != freq)
                continue;
            seen->second.nStamp = ++m_nNextStamp;
            restamped.push_back(it->second);
        }
    }
}

bool CSignalSelection::bMarksChanged(Seen& seen)
{
    const CSignal* signal = seen.signal;
    const bool bChanged = seen.duplicate != signal->eGetDuplicate() ||
                          seen.potential != signal->eGetPotentialAmbient() ||
                          seen.bAmbient != signal->bGetAmbient();
    seen.duplicate = signal->eGetDuplicate();
    seen.potential = signal->eGetPotentialAmbient();
    seen.bAmbient = signal->bGetAmbient();
    return bChanged;
}

CSignalSelection::Rank CSignalSelection::RankOf(const CSignal* signal) const
{
    const Seen& seen = m_seen.at(signal);
    Rank rank;
    rank.freq = seen.freq;
    rank.nStamp = seen.nStamp;
    if (bTopN())
        rank.amp = CSignalList::DetectorAmp(signal, m_rules.nDetector).value_or(NOVAL);
    return rank;
}

bool CSignalSelection::bRankBefore(const Rank& a, const Rank& b) const
{
    const auto earlier = [](const Rank& x, const Rank& y)
    { return x.freq != y.freq ? x.freq < y.freq : x.nStamp < y.nStamp; };
    if (!bTopN())
        return earlier(a, b);
    // By amplitude ascending; of equal amplitudes the later in the list
    // first.
    if (a.amp != b.amp)
        return a.amp < b.amp;
    return earlier(b, a);
}
