#pragma once
// CTracePoints: the points of a composite trace (TRACEPOINT), ordered by
// frequency, each frequency once.
//
// Data structure: a flat store in blocks. Each block holds up to BLOCK points
// in two arrays (the frequencies, and the points), and the store keeps the
// last frequency of every block in one more array, so a look-up is a binary
// search over that array and one over the block's frequencies. A sorted run
// of points (a swept segment) is merged into a block in one pass; a segment
// that extends the trace is appended. A block that grows past BLOCK is
// split, so merging a run costs O(run + BLOCK + blocks), never the size of
// the whole trace, wherever the run falls. Compared with an ordered map of
// nodes, a point takes 32 bytes instead of 64 and no allocation of its own,
// and a walk over a span reads contiguous memory.
//
// Iterators walk the points in ascending frequency (bidirectional); they
// stay valid until the store changes. Not locked: the composite trace that
// owns the store locks it.

#include "units/NoValueMarks.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

class CTraceState;

// One point of a composite trace.
struct TRACEPOINT
{
    float fMaxAmp = NOVAL;
    float fMinAmp = NOVAL;
    // The summed correction of the path's devices other than transducers and
    // LISNs (the signal's cable correction).
    float fCorrection1 = NOVAL;
    // Transducers and LISNs (the signal's transducer correction).
    float fCorrection2 = NOVAL;
    // Settings of the segment that last changed the point; owned by the
    // trace's state set; null when unknown.
    const CTraceState* pState = nullptr;
};

class CTracePoints
{
    struct Block
    {
        std::vector<double> freqs;
        std::vector<TRACEPOINT> points;
    };

public:
    static constexpr std::size_t BLOCK = 4096;

    template <bool CONST> class Iterator
    {
    public:
        using Store = std::conditional_t<CONST, const CTracePoints, CTracePoints>;
        using Point = std::conditional_t<CONST, const TRACEPOINT, TRACEPOINT>;

        Iterator() = default;
        Iterator(Store* store, std::size_t block, std::size_t index)
            : m_store(store), m_block(block), m_index(index)
        {
        }
        // A mutable iterator converts to a constant one.
        operator Iterator<true>() const requires(!CONST)
        {
            return Iterator<true>(m_store, m_block, m_index);
        }

        double freq() const { return m_store->m_blocks[m_block].freqs[m_index]; }
        Point& point() const { return m_store->m_blocks[m_block].points[m_index]; }

        Iterator& operator++()
        {
            if (++m_index == m_store->m_blocks[m_block].freqs.size())
            {
                ++m_block;
                m_index = 0;
            }
            return *this;
        }
        Iterator& operator--()
        {
            if (m_index == 0)
                m_index = m_store->m_blocks[--m_block].freqs.size();
            --m_index;
            return *this;
        }
        friend bool operator==(const Iterator& a, const Iterator& b)
        {
            return a.m_block == b.m_block && a.m_index == b.m_index;
        }

    private:
        friend class CTracePoints;
        Store* m_store = nullptr;
        std::size_t m_block = 0;
        std::size_t m_index = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }
    void clear();

    iterator begin() { return iterator(this, 0, 0); }
    iterator end() { return iterator(this, m_blocks.size(), 0); }
    const_iterator begin() const { return const_iterator(this, 0, 0); }
    const_iterator end() const { return const_iterator(this, m_blocks.size(), 0); }
    // Frequency of the first / last point; the store must not be empty.
    double dFirstFreq() const { return m_blocks.front().freqs.front(); }
    double dLastFreq() const { return m_lasts.back(); }

    // The first point at or above f / above f; end() when none.
    const_iterator lower_bound(double f) const;
    iterator lower_bound(double f);
    const_iterator upper_bound(double f) const;
    // The point at exactly f; end() when none.
    const_iterator find(double f) const;
    iterator find(double f);
    // Number of points from a up to (not including) b; a not after b.
    std::size_t Count(const_iterator a, const_iterator b) const;

    // Merges n points of non-decreasing frequencies freqs[i] (no NaN): for
    // each i in order, merge(i, point, existed) gets the point at freqs[i]
    // (existed true; a point merged earlier in the same run counts) or a
    // new point (existed false) to fill in.
    template <class Merge> void MergeRun(const double* freqs, std::size_t n, Merge merge);
    // Deletes the points with lo <= frequency <= hi.
    void Erase(double lo, double hi);
    // Appends a point above every point of the store (building a store from
    // points in ascending frequency).
    void PushBack(double f, const TRACEPOINT& point);

    // Calls walk(freqs, points, n) for each run of n points the store holds
    // side by side, in ascending frequency: a walk over contiguous arrays.
    template <class Walk> void ForEachRun(Walk walk) const
    {
        for (const Block& b : m_blocks)
            walk(b.freqs.data(), b.points.data(), b.freqs.size());
    }

private:
    template <class Merge>
    void MergeIntoBlock(std::size_t b, const double* freqs, std::size_t n, std::size_t first,
                        Merge& merge);
    void SplitIfFull(std::size_t b);
    // The first block whose last frequency is at or above f (blocks count when none).
    std::size_t nBlockFor(double f) const;

    std::vector<Block> m_blocks; // ascending, disjoint, none empty
    std::vector<double> m_lasts; // last frequency of each block
    std::size_t m_size = 0;
    // Scratch of a merge in the middle of a block.
    std::vector<double> m_mergeFreqs;
    std::vector<TRACEPOINT> m_mergePoints;
};

template <class Merge> void CTracePoints::MergeRun(const double* freqs, std::size_t n, Merge merge)
{
    std::size_t i = 0;
    while (i < n)
    {
        if (m_blocks.empty())
        {
            m_blocks.emplace_back();
            m_lasts.push_back(freqs[i]);
        }
        // The block that reaches freqs[i] (the last block for points beyond
        // every block) takes the run's points up to its last frequency.
        std::size_t b = nBlockFor(freqs[i]);
        std::size_t j = n;
        if (b == m_blocks.size())
            b = m_blocks.size() - 1;
        else if (b + 1 < m_blocks.size())
        {
            j = i;
            while (j < n && freqs[j] <= m_lasts[b])
                ++j;
        }
        MergeIntoBlock(b, freqs + i, j - i, i, merge);
        i = j;
    }
}

template <class Merge>
void CTracePoints::MergeIntoBlock(std::size_t b, const double* freqs, std::size_t n,
                                  std::size_t first, Merge& merge)
{
    Block& block = m_blocks[b];
    const std::size_t before = block.freqs.size();
    auto at = std::lower_bound(block.freqs.begin(), block.freqs.end(), freqs[0]);
    const std::size_t pos = static_cast<std::size_t>(at - block.freqs.begin());

    // The block's points from pos on, merged with the run's points up to
    // the block's end, go to the scratch arrays and back; the run's points
    // beyond the block are then appended. A point whose frequency is that of
    // the point just placed is merged into it.
    m_mergeFreqs.clear();
    m_mergePoints.clear();
    std::size_t k = pos;
    std::size_t i = 0;
    while (k < before && i < n)
    {
        const double f = freqs[i];
        if (!m_mergeFreqs.empty() && m_mergeFreqs.back() == f)
        {
            merge(first + i++, m_mergePoints.back(), true);
            continue;
        }
        const double existing = block.freqs[k];
        if (existing <= f)
        {
            m_mergeFreqs.push_back(existing);
            m_mergePoints.push_back(block.points[k++]);
            if (existing == f)
                merge(first + i++, m_mergePoints.back(), true);
            continue;
        }
        m_mergeFreqs.push_back(f);
        m_mergePoints.emplace_back();
        merge(first + i++, m_mergePoints.back(), false);
    }
    for (; k < before; ++k)
    {
        m_mergeFreqs.push_back(block.freqs[k]);
        m_mergePoints.push_back(block.points[k]);
    }
    block.freqs.resize(pos);
    block.points.resize(pos);
    block.freqs.insert(block.freqs.end(), m_mergeFreqs.begin(), m_mergeFreqs.end());
    block.points.insert(block.points.end(), m_mergePoints.begin(), m_mergePoints.end());
    for (; i < n; ++i)
    {
        if (!block.freqs.empty() && block.freqs.back() == freqs[i])
        {
            merge(first + i, block.points.back(), true);
            continue;
        }
        block.freqs.push_back(freqs[i]);
        block.points.emplace_back();
        merge(first + i, block.points.back(), false);
    }
    m_size += block.freqs.size() - before;
    m_lasts[b] = block.freqs.back();
    SplitIfFull(b);
}
