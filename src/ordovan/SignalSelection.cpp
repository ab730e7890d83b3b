#include "ordovan/SignalSelection.h"

#include "ordovan/Signal.h"
#include "ordovan/SignalList.h"
#include "ordovan/UndoManager.h"
#include "support/LimitLine.h"
#include "support/ListSettings.h"
#include "units/NoValueMarks.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <utility>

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
    m_topKeys.clear();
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
                m_topKeys.emplace(signal,
                                  TopPlace{(bTaken ? m_taken : m_rest).insert(*key).first, bTaken});
            }
        std::vector<const CSignal*> moved;
        BalanceTop(moved);
        for (const CSignal* signal : moved)
            m_seen[signal].bSelected = m_topKeys.at(signal).bTaken;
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
    std::vector<double> newFreqs;
    for (const CSignal* signal : taken)
    {
        if (const auto it = m_seen.find(signal); it != m_seen.end() && it->second.signal)
            oldFreqs.push_back(it->second.freq);
        newFreqs.push_back(signal->dGetFreq());
    }
    std::vector<CSignal*> remarked = MarkAround(list, taken, oldFreqs);
    std::vector<CSignal*> restamped;
    Stamp(list, newFreqs, restamped);
    const std::vector<CSignal*> affected = MaySelectOtherwise(list, taken, remarked, oldFreqs);
    std::vector<CSignal*> entered;
    Reselect(list, settings, affected, entered, change);
    // Every selected signal whose row may show other values or stand
    // elsewhere is given again, copied now.
    std::unordered_set<const CSignal*> once;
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
    std::vector<std::pair<double, double>> windows;
    for (CSignal* signal : taken)
    {
        Seen& seen = m_seen[signal];
        if (seen.signal)
            windows.emplace_back(seen.freq - seen.half, seen.freq + seen.half);
        for (const double stray : std::exchange(seen.strays, {}))
        {
            windows.emplace_back(stray - m_widest, stray + m_widest);
            places.push_back(stray);
        }
        const double half = CSignalList::HalfWindow(signal, m_percent);
        const double freq = signal->dGetFreq();
        windows.emplace_back(freq - half, freq + half);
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
        windows.emplace_back(std::min(top, m_topFreq) - m_widest,
                             std::numeric_limits<double>::infinity());
        m_topFreq = top;
    }

    // A signal's marks are compared with those it was last given with, not
    // with those before this marking: the list may have marked it already.
    std::unordered_set<const CSignal*> marked;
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
    for (const auto& [low, high] : windows)
        for (auto it = list.m_SignalList.lower_bound(low);
             it != list.m_SignalList.end() && it->first <= high; ++it)
            mark(it->second);
    for (CSignal* signal : taken)
        mark(signal);
    // Signals within reach of those marked that stand elsewhere than the
    // selection saw them: the signals marked read them where they stand.
    const std::unordered_set<const CSignal*> named(taken.begin(), taken.end());
    for (const auto& [low, high] : windows)
        for (auto it = list.m_SignalList.lower_bound(low - m_widest);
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
    // Which of a duplicate group is the highest reads the duplicates within
    // the widest window: those around every place that changed.
    if (m_rules.traceName.IsEmpty() && m_rules.bDuplicates)
    {
        for (const double place : places)
            for (auto it = list.m_SignalList.lower_bound(place - m_widest);
                 it != list.m_SignalList.end() && it->first <= place + m_widest; ++it)
                affected.push_back(it->second);
    }
    // A top N candidate's place among the signals of its frequency moves
    // when one of them leaves that frequency or comes (back) to it: every
    // signal of each frequency that changed is placed again.
    else if (bTopN())
    {
        for (const double place : places)
        {
            const auto [first, last] = list.m_SignalList.equal_range(place);
            for (auto it = first; it != last; ++it)
                affected.push_back(it->second);
        }
    }
    std::unordered_set<const CSignal*> once;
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
    // side of the N-th key it now falls (its node taken out where it stands
    // and reused); one whose key stayed is not touched. The line between the
    // taken and the rest is then drawn again, which moves a signal across it
    // only when its key crossed the N-th.
    std::vector<const CSignal*> moved(affected.begin(), affected.end());
    for (const CSignal* signal : affected)
    {
        std::optional<TopKey> key;
        if (bSelects(list, settings, signal))
            key = TopKeyOf(list, signal);
        auto it = m_topKeys.find(signal);
        if (it != m_topKeys.end() && key && *it->second.at == *key)
            continue;
        std::set<TopKey>::node_type node;
        if (it != m_topKeys.end())
        {
            node = (it->second.bTaken ? m_taken : m_rest).extract(it->second.at);
            if (!key)
                m_topKeys.erase(it);
        }
        if (!key)
            continue;
        const bool bTaken = m_taken.empty() || !(*key < *m_taken.begin());
        std::set<TopKey>& side = bTaken ? m_taken : m_rest;
        std::set<TopKey>::iterator at;
        if (node)
        {
            node.value() = *key;
            at = side.insert(std::move(node)).position;
        }
        else
            at = side.insert(*key).first;
        if (it == m_topKeys.end())
            m_topKeys.emplace(signal, TopPlace{at, bTaken});
        else
            it->second = TopPlace{at, bTaken};
    }
    BalanceTop(moved);
    for (const CSignal* signal : moved)
    {
        const auto it = m_topKeys.find(signal);
        record(signal, it != m_topKeys.end() && it->second.bTaken);
    }
}

void CSignalSelection::BalanceTop(std::vector<const CSignal*>& moved)
{
    const auto n = static_cast<std::size_t>(std::max(0L, m_rules.nTopN));
    // The least of the taken goes to the top of the rest, the greatest of
    // the rest to the bottom of the taken: each lands next to its hint.
    const auto toRest = [this, &moved]
    {
        const CSignal* signal = m_taken.begin()->signal;
        moved.push_back(signal);
        m_topKeys.at(signal) =
            TopPlace{m_rest.insert(m_rest.end(), m_taken.extract(m_taken.begin())), false};
    };
    const auto toTaken = [this, &moved]
    {
        const auto greatest = std::prev(m_rest.end());
        const CSignal* signal = greatest->signal;
        moved.push_back(signal);
        m_topKeys.at(signal) =
            TopPlace{m_taken.insert(m_taken.begin(), m_rest.extract(greatest)), true};
    };
    while (m_taken.size() > n)
        toRest();
    while (m_taken.size() < n && !m_rest.empty())
        toTaken();
    while (!m_taken.empty() && !m_rest.empty() && *m_taken.begin() < *std::prev(m_rest.end()))
    {
        toTaken();
        toRest();
    }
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
    for (auto it = list.m_SignalList.lower_bound(freq - m_widest);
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
    auto [first, last] = list.m_SignalList.equal_range(freq);
    std::size_t nTie = 0;
    for (auto it = first; it != last && it->second != signal; ++it)
        ++nTie;
    return TopKey{*amp, freq, nTie, signal};
}

void CSignalSelection::Stamp(const CSignalList& list, const std::vector<double>& freqs,
                             std::vector<CSignal*>& restamped)
{
    // The signals of one frequency stand in the list in the order they came
    // to it. Those the selection has seen at that frequency are stamped
    // anew in that order, so that their stamps order them as the list does;
    // one that came without a notice yet is stamped when its notice comes.
    std::unordered_set<double> done;
    for (const double freq : freqs)
    {
        if (!done.insert(freq).second)
            continue;
        const auto [first, last] = list.m_SignalList.equal_range(freq);
        for (auto it = first; it != last; ++it)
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
