/*
 * Implements the block store's look-ups, counting, range erasing, appending and splitting. Each
 * look-up first binary-searches m_lasts for the block and then searches that block's frequencies.
 * Each change keeps m_lasts[b] equal to block b's last frequency and removes any block that
 * empties. This keeps m_blocks and m_lasts the same length.
 */
#include "ordovan/TracePoints.h"

#include <iterator>
#include <utility>

void CTracePoints::clear()
{
    m_blocks.clear();
    m_lasts.clear();
    m_size = 0;
}

std::size_t CTracePoints::nBlockFor(double f) const
{
    // m_lasts ascends, so the first entry at or above f names the only block that can hold f. With
    // lasts {10, 20}, f 15 gives block 1 and f 25 gives 2, the block count.
    return static_cast<std::size_t>(std::lower_bound(m_lasts.begin(), m_lasts.end(), f) -
                                    m_lasts.begin());
}

CTracePoints::const_iterator CTracePoints::lower_bound(double f) const
{
    const std::size_t b = nBlockFor(f);
    if (b == m_blocks.size())
        return end();
    const std::vector<double>& freqs = m_blocks[b].freqs;
    // The block's last frequency is at least f, so the index found lies inside the block and never
    // at its end.
    return const_iterator(
        this, b,
        static_cast<std::size_t>(std::lower_bound(freqs.begin(), freqs.end(), f) - freqs.begin()));
}

CTracePoints::iterator CTracePoints::lower_bound(double f)
{
    // The constant search is reused, and its block and index are wrapped again around the mutable
    // store.
    const const_iterator it = std::as_const(*this).lower_bound(f);
    return iterator(this, it.m_block, it.m_index);
}

CTracePoints::const_iterator CTracePoints::upper_bound(double f) const
{
    // A block whose last frequency equals f holds nothing above f, so it is passed over. With
    // lasts {10, 20}, f 10 gives block 1.
    const std::size_t b = static_cast<std::size_t>(
        std::upper_bound(m_lasts.begin(), m_lasts.end(), f) - m_lasts.begin());
    if (b == m_blocks.size())
        return end();
    const std::vector<double>& freqs = m_blocks[b].freqs;
    return const_iterator(
        this, b,
        static_cast<std::size_t>(std::upper_bound(freqs.begin(), freqs.end(), f) - freqs.begin()));
}

CTracePoints::const_iterator CTracePoints::find(double f) const
{
    const const_iterator it = lower_bound(f);
    // lower_bound gives the first point at or above f, and only an exact match counts as found.
    return it != end() && it.freq() == f ? it : end();
}

CTracePoints::iterator CTracePoints::find(double f)
{
    const const_iterator it = std::as_const(*this).find(f);
    return iterator(this, it.m_block, it.m_index);
}

std::size_t CTracePoints::Count(const_iterator a, const_iterator b) const
{
    if (a.m_block == b.m_block)
        return b.m_index - a.m_index;
    // The count is the rest of a's block, plus the whole blocks between, plus b's index. With
    // block sizes 4, 5 and 6, a at (0,1) and b at (2,2): 3+5+2 = 10. b at end() has index 0.
    std::size_t n = m_blocks[a.m_block].freqs.size() - a.m_index;
    for (std::size_t k = a.m_block + 1; k < b.m_block; ++k)
        n += m_blocks[k].freqs.size();
    return n + b.m_index;
}

void CTracePoints::Erase(double lo, double hi)
{
    // An empty store or an empty range (hi below lo) changes nothing.
    if (m_blocks.empty() || hi < lo)
        return;
    std::size_t b = nBlockFor(lo);
    while (b < m_blocks.size())
    {
        Block& block = m_blocks[b];
        // The blocks are ascending and disjoint, so no block after one starting above hi holds a
        // point in the range.
        if (block.freqs.front() > hi)
            break;
        const auto from = std::lower_bound(block.freqs.begin(), block.freqs.end(), lo);
        const auto to = std::upper_bound(from, block.freqs.end(), hi);
        const auto i = from - block.freqs.begin();
        const auto j = to - block.freqs.begin();
        // The indices were taken before the frequencies are erased, because from and to become
        // invalid after that.
        block.points.erase(block.points.begin() + i, block.points.begin() + j);
        block.freqs.erase(from, to);
        m_size -= static_cast<std::size_t>(j - i);
        if (block.freqs.empty())
        {
            m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(b));
            m_lasts.erase(m_lasts.begin() + static_cast<std::ptrdiff_t>(b));
            // The next block has moved into index b, so b is not advanced.
            continue;
        }
        // The block may have lost its last points, so its last frequency is read again.
        m_lasts[b] = block.freqs.back();
        ++b;
    }
}

void CTracePoints::PushBack(double f, const TRACEPOINT& point)
{
    // A new block starts when there is none or the last one holds BLOCK points, so blocks built by
    // appending stay full.
    if (m_blocks.empty() || m_blocks.back().freqs.size() >= BLOCK)
    {
        m_blocks.emplace_back();
        m_lasts.push_back(f);
    }
    Block& block = m_blocks.back();
    block.freqs.push_back(f);
    block.points.push_back(point);
    // The last frequency follows each append, which keeps look-ups right while the store is built.
    m_lasts.back() = f;
    ++m_size;
}

void CTracePoints::SplitIfFull(std::size_t b)
{
    // MergeIntoBlock can leave a block with more than BLOCK points, and only such a block is
    // split.
    if (m_blocks[b].freqs.size() <= BLOCK)
        return;
    // Into full blocks from the front; a block that grew at its end (a trace
    // swept upwards) keeps being filled.
    Block whole = std::move(m_blocks[b]);
    const std::size_t n = whole.freqs.size();
    std::vector<Block> parts;
    // With BLOCK 4096, 9000 points split into 4096, 4096 and 808.
    for (std::size_t i = 0; i < n; i += BLOCK)
    {
        const std::size_t j = std::min(n, i + BLOCK);
        Block part;
        part.freqs.assign(whole.freqs.begin() + static_cast<std::ptrdiff_t>(i),
                          whole.freqs.begin() + static_cast<std::ptrdiff_t>(j));
        part.points.assign(whole.points.begin() + static_cast<std::ptrdiff_t>(i),
                           whole.points.begin() + static_cast<std::ptrdiff_t>(j));
        parts.push_back(std::move(part));
    }
    m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(b));
    m_lasts.erase(m_lasts.begin() + static_cast<std::ptrdiff_t>(b));
    for (std::size_t k = 0; k < parts.size(); ++k)
    {
        // The parts are inserted at b in order with their last frequencies, so m_lasts stays
        // parallel to m_blocks.
        m_lasts.insert(m_lasts.begin() + static_cast<std::ptrdiff_t>(b + k), parts[k].freqs.back());
        m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(b + k), std::move(parts[k]));
    }
}
