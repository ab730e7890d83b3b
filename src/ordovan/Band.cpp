/*
 * Holds a band's values as named properties, registered in CreateProps in their stored order.
 * Scalar setters go through bGatedStore; assignment and SetReceiverState ask bChangeRefused
 * themselves before changing and dirtying the band. Receiver states form a vector addressed by
 * index: the non-const getter extends it, and the const one never does. The enable mask and the
 * all-state setters change values without the gate or a dirty mark.
 */
#include "ordovan/Band.h"

#include "ordovan/GatedSetting.h"

IMPLEMENT_DYNCREATE(CBand, CTreeNode)

namespace
{
// Width of the enable mask. Shifting 1UL by this much or more is not defined, so indexes from 32
// up are refused.
constexpr unsigned int MASK_BITS = 32;
}

void CBand::Init(bool basePart)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CBand::CBand(bool basePart) : CTreeNode(true)
{
    Init(basePart);
}

CBand::CBand(const CBand& other, bool basePart)
    : CTreeNode(other, true), m_dStartFreq(other.m_dStartFreq), m_dStopFreq(other.m_dStopFreq),
      m_strPath(other.m_strPath), m_dSegmentSize(other.m_dSegmentSize),
      m_bAutoSegmentSize(other.m_bAutoSegmentSize), m_lEnabledStates(other.m_lEnabledStates),
      m_bUseCISPRSettings(other.m_bUseCISPRSettings),
      m_bUseAutoRangeDwellTime(other.m_bUseAutoRangeDwellTime),
      m_segmentIndices(other.m_segmentIndices)
{
    m_receiverStates.assign(other.m_receiverStates.begin(), other.m_receiverStates.end());
    Init(basePart);
}

CBand::~CBand() = default;

void CBand::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    // The base node's properties come first, then the band's in this order, which is the stored
    // order.
    CTreeNode::CreateProps(true);
    AddProp("Start Freq", &m_dStartFreq);
    AddProp("Stop Freq", &m_dStopFreq);
    AddProp("Path", &m_strPath);
    AddProp("Segment Size", &m_dSegmentSize);
    AddProp("Auto Segment Size", &m_bAutoSegmentSize);
    AddProp("Receiver States", static_cast<CPersists*>(&m_receiverStates));
    AddProp("Enabled Receiver States", &m_lEnabledStates);
    AddProp("Use CISPR Settings", &m_bUseCISPRSettings);
}

CBand& CBand::operator=(const CBand& other)
{
    // A refused change returns before the name or any value is copied.
    if (this == &other || bChangeRefused())
        return *this;
    CNamedPersist::SetName(other.sGetName());
    m_dStartFreq = other.m_dStartFreq;
    m_dStopFreq = other.m_dStopFreq;
    m_dSegmentSize = other.m_dSegmentSize;
    m_bAutoSegmentSize = other.m_bAutoSegmentSize;
    m_strPath = other.m_strPath;
    m_lEnabledStates = other.m_lEnabledStates;
    m_bUseAutoRangeDwellTime = other.m_bUseAutoRangeDwellTime;
    m_bUseCISPRSettings = other.m_bUseCISPRSettings;

    const auto& from = other.m_receiverStates;
    // The states are resized in place. Example: with 3 here and 5 in other, two copies of other's
    // last state are appended, then all five are assigned from other. With 5 here and 3 there, two
    // are dropped first.
    if (from.empty())
        m_receiverStates.clear();
    else
    {
        if (m_receiverStates.size() > from.size())
            m_receiverStates.resize(from.size());
        while (m_receiverStates.size() < from.size())
            m_receiverStates.push_back(from.back());
        for (std::size_t i = 0; i < from.size(); ++i)
            m_receiverStates[i] = from[i];
    }
    m_segmentIndices = other.m_segmentIndices;
    SetDirty(true, false);
    return *this;
}

CTreeNode* CBand::pClone() const
{
    try
    {
        // Copies with basePart false, so the clone sets up its own persistence and properties.
        return new CBand(*this);
    }
    catch (const std::exception&) // construction failed: out of memory or our own failure
    {
        return nullptr;
    }
}

void CBand::SetStartFreq(double freq)
{
    bGatedStore(*this, m_dStartFreq, freq);
}

void CBand::SetStopFreq(double freq)
{
    bGatedStore(*this, m_dStopFreq, freq);
}

void CBand::SetSegmentSize(double size)
{
    bGatedStore(*this, m_dSegmentSize, size);
}

void CBand::SetPath(const CString& path)
{
    bGatedStore(*this, m_strPath, path);
}

void CBand::SetAutoSegmentSize(bool autoSize)
{
    bGatedStore(*this, m_bAutoSegmentSize, autoSize);
}

void CBand::SetUseCISPRSettings(bool use)
{
    bGatedStore(*this, m_bUseCISPRSettings, use);
}

void CBand::SetUseAutoRangeDwellTime(bool use)
{
    bGatedStore(*this, m_bUseAutoRangeDwellTime, use);
}

void CBand::SetReceiverState(unsigned int index, const CReceiverState& state)
{
    // Example: with two states and index 4, states 2, 3 and 4 are each set to a copy of state.
    if (index >= m_receiverStates.size())
    {
        if (bChangeRefused())
            return;
        while (m_receiverStates.size() <= index)
            m_receiverStates.push_back(state);
        SetDirty(true, false);
        return;
    }
    CReceiverState& current = m_receiverStates[index];
    // Comparing first means an unchanged state neither asks the gate nor dirties the band.
    if (current != state && !bChangeRefused())
    {
        current = state;
        SetDirty(true, false);
    }
}

void CBand::Grow(unsigned int index)
{
    // New states are built from false; the const getter answers one built from true.
    while (m_receiverStates.size() <= index)
        m_receiverStates.emplace_back(false);
}

CReceiverState& CBand::GetReceiverState(unsigned int index)
{
    // Grows without asking the change gate or marking the band dirty.
    Grow(index);
    return m_receiverStates[index];
}

const CReceiverState& CBand::GetReceiverState(unsigned int index) const
{
    // Reading never changes the band: past the end the answer is a default
    // state, as a new one would start, so that showing a band or a run
    // reading it leaves the test unmodified, and two readers on different
    // threads never grow the states at once.
    static const CReceiverState defaultState(true);
    return index < m_receiverStates.size() ? m_receiverStates[index] : defaultState;
}

void CBand::SetReceiverStateEnabled(unsigned int index, bool enabled)
{
    if (index >= MASK_BITS)
        return;
    // Example: index 3 gives bit 8. With the initial mask 1 (state 0 only), enabling gives 9.
    const unsigned long bit = 1UL << index;
    if (enabled)
        m_lEnabledStates |= bit;
    else
        m_lEnabledStates &= ~bit;
}

bool CBand::bGetReceiverStateEnabled(unsigned int index) const
{
    if (index >= MASK_BITS)
        return false;
    return (m_lEnabledStates >> index) & 1UL;
}

void CBand::SetAutoRangeSweepTime(float time)
{
    // Each state is changed directly: no gate is asked, and the band is not marked dirty.
    for (CReceiverState& state : m_receiverStates)
        state.SetAutoRangeSweepTime(time);
}

void CBand::SetAutoRangeDwellTime(float time)
{
    for (CReceiverState& state : m_receiverStates)
        state.SetAutoRangeDwellTime(time);
}

void CBand::SetUsePreamp(bool use)
{
    for (CReceiverState& state : m_receiverStates)
        state.SetUsePreamp(use);
}

float CBand::fGetAutoRangeSweepTime() const
{
    // This member is const, so the const getter is chosen and reading never grows the states.
    return GetReceiverState(0).fGetAutoRangeSweepTime();
}

float CBand::fGetAutoRangeDwellTime() const
{
    return GetReceiverState(0).fGetAutoRangeDwellTime();
}

bool CBand::bGetUsePreamp() const
{
    return GetReceiverState(0).bGetUsePreamp();
}
