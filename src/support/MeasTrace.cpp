/*
 * Keeps one receiver state per trace bucket without storing duplicates: the distinct states sit in
 * m_states, and m_stateIndex holds one table position per bucket (or NO_STATE). Constructors, copy
 * and the setters all pass states through Insert, which picks the position. The getters turn a
 * bucket or frequency into a position and then into a state. For persistence, the positions travel
 * as the raw block "Trace State" through bMemMgr, and TakeReceivedBlocks turns the received bytes
 * back into positions at the end of a restore.
 */
#include "support/MeasTrace.h"

#include "support/ReceiverState.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNCREATE(CMeasTrace, CTrace)

namespace
{
const char* const TRACE_STATE = "Trace State";
}

// CTrace is always built with basePart true, so persistence and props are set up once here; a
// caller passing true leaves both undone.
void CMeasTrace::Init(bool basePart)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CMeasTrace::CMeasTrace(bool basePart) : CTrace(true)
{
    Init(basePart);
}

CMeasTrace::CMeasTrace(unsigned int n, double start, double stop, INTERPOLATION scale,
                       bool basePart)
    : CTrace(n, start, stop, scale, true), m_stateIndex(n, NO_STATE)
{
    Init(basePart);
}

CMeasTrace::CMeasTrace(unsigned int n, const float* amplitudes, double start, double stop,
                       INTERPOLATION scale, const CReceiverState& state, bool basePart)
    : CTrace(n, amplitudes, start, stop, scale, true)
{
    // Insert into the still empty table always yields position 0.
    const std::uint16_t position = Insert(CTraceState(state));
    m_stateIndex.assign(n, position);
    Init(basePart);
}

CMeasTrace::CMeasTrace(const CMeasTrace& other, bool basePart)
    : CTrace(other, true), m_stateIndex(other.m_stateIndex)
{
    for (const CTraceState& s : other.m_states)
        m_states.push_back(s);
    Init(basePart);
}

CMeasTrace::CMeasTrace(const CMeasTrace& source, double f1, double f2, bool basePart)
    : CTrace(source, f1, f2, true)
{
    unsigned int first = 0;
    unsigned int last = 0;
    // Each bucket from first to last keeps its own state, inserted into this trace's new table.
    if (source.bGetBucketRange(f1, f2, first, last))
    {
        m_stateIndex.reserve(m_nSize);
        for (unsigned int b = first; b <= last; ++b)
        {
            // A bucket without a state stays without one.
            if (source.nGetStateIndex(b) == NO_STATE)
                m_stateIndex.push_back(NO_STATE);
            else
                m_stateIndex.push_back(Insert(source.GetTraceState(b)));
        }
    }
    // Makes the index exactly m_nSize long: it pads with NO_STATE when the range lookup failed or
    // was short, and cuts off any surplus.
    m_stateIndex.resize(m_nSize, NO_STATE);
    Init(basePart);
}

CMeasTrace::~CMeasTrace() = default;

void CMeasTrace::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    // Forcing the CTrace props puts the base columns before the two state columns.
    CTrace::CreateProps(true);
    AddProp(TRACE_STATE, &m_pTraceStateBlock);
    AddProp("Trace States", &m_states);
}

CMeasTrace& CMeasTrace::operator=(const CMeasTrace& other)
{
    // Without this check, clearing m_states would also empty the source table before it is copied.
    if (this == &other)
        return *this;
    CTrace::operator=(other);
    m_states.clear();
    for (const CTraceState& s : other.m_states)
        m_states.push_back(s);
    m_stateIndex = other.m_stateIndex;
    return *this;
}

std::uint16_t CMeasTrace::Insert(const CTraceState& state)
{
    // Example: with table RBWs [10, 3], inserting RBW 5 skips entry 0 (5 > 10 fails) and
    // overwrites entry 1 (5 > 3), returning 1.
    for (std::size_t i = 0; i < m_states.size(); ++i)
    {
        CTraceState& entry = m_states[i];
        if (entry == state)
            return static_cast<std::uint16_t>(i);
        if (state.fGetRBW() > entry.fGetRBW())
        {
            entry = state;
            entry.SetDirty(true, false);
            return static_cast<std::uint16_t>(i);
        }
    }
    // Positions must stay below NO_STATE so that NO_STATE still means no state.
    if (m_states.size() >= NO_STATE)
        return NO_STATE;
    m_states.push_back(state);
    return static_cast<std::uint16_t>(m_states.size() - 1);
}

std::uint16_t CMeasTrace::nGetStateIndex(unsigned int bucket) const
{
    return bucket < m_stateIndex.size() ? m_stateIndex[bucket] : NO_STATE;
}

CTraceState CMeasTrace::GetTraceState(unsigned int bucket) const
{
    const std::uint16_t position = nGetStateIndex(bucket);
    // NO_STATE is at least the table size, so it also yields the default state here.
    if (position >= m_states.size())
        return CTraceState();
    return m_states[position];
}

CTraceState CMeasTrace::GetTraceState(double freq) const
{
    const int bucket = nGetBktForFreq(freq);
    if (bucket == NO_BUCKET)
        return CTraceState();
    return GetTraceState(static_cast<unsigned int>(bucket));
}

void CMeasTrace::SetTraceState(unsigned int bucket, const CTraceState& state)
{
    if (bucket >= m_stateIndex.size())
        return;
    m_stateIndex[bucket] = Insert(state);
}

void CMeasTrace::SetTraceState(double freq, const CTraceState& state)
{
    const int bucket = nGetBktForFreq(freq);
    if (bucket == NO_BUCKET)
        return;
    SetTraceState(static_cast<unsigned int>(bucket), state);
}

bool CMeasTrace::bMemMgr(CString memberName, void** buffer, long* size)
{
    if (memberName != TRACE_STATE)
        return CTrace::bMemMgr(memberName, buffer, size);
    // A size of -1 asks for the outgoing block, which is the index vector itself.
    if (*size == -1)
    {
        *buffer = m_stateIndex.data();
        *size = static_cast<long>(m_stateIndex.size() * sizeof(std::uint16_t));
        return true;
    }
    if (*size < 0)
        return false;
    // Kept as bytes until the restore ends (TakeReceivedBlocks).
    m_receivedIndex.assign(static_cast<std::size_t>(*size), 0);
    m_bIndexReceived = true;
    *buffer = m_receivedIndex.data();
    return true;
}

void CMeasTrace::TakeReceivedBlocks()
{
    CTrace::TakeReceivedBlocks();
    if (m_bIndexReceived)
    {
        // An odd trailing byte is dropped; for example, 10 bytes give 5 positions.
        m_stateIndex.resize(m_receivedIndex.size() / sizeof(std::uint16_t));
        if (!m_stateIndex.empty())
            std::memcpy(m_stateIndex.data(), m_receivedIndex.data(),
                        m_stateIndex.size() * sizeof(std::uint16_t));
        m_receivedIndex.clear();
        m_receivedIndex.shrink_to_fit();
        m_bIndexReceived = false;
    }
    // With fewer positions than buckets, the trace shrinks to match, e.g. 8 buckets and 5
    // positions leave 5 buckets.
    if (m_stateIndex.size() < m_nSize)
    {
        m_nSize = static_cast<unsigned int>(m_stateIndex.size());
        m_amps.resize(m_nSize);
    }
    m_stateIndex.resize(m_nSize);
}
