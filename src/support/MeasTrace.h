#pragma once
// CMeasTrace: a trace that keeps, for each bucket, the receiver state with
// which the bucket was measured. The distinct states are kept in a small
// table; each bucket holds the position of its state in the table, or
// NO_STATE.
//
// Stored columns: the five CTrace columns, "Trace State" (the state
// positions, one 2-byte little-endian number a bucket) and "Trace States"
// (the state table, an embedded vector of CTraceState).
//
// Queries for a bucket or frequency outside the trace, or for a bucket
// without a state, answer a default CTraceState (all NOVAL, detector 847).

#include "support/PersistsObjVector.h"
#include "support/Trace.h"
#include "support/TraceState.h"

#include <cstdint>
#include <vector>

class CReceiverState;

class CMeasTrace : public CTrace
{
    DECLARE_DYNCREATE(CMeasTrace)

public:
    static constexpr WORD CLASS_ID = 3;
    // The state position of a bucket without a state.
    static constexpr std::uint16_t NO_STATE = 0x7FFF;

    using CTraceStateVector = CPersistsObjVector<CTraceState, 39>;

    explicit CMeasTrace(bool basePart = false);
    // n buckets of NOVAL, each without a state.
    CMeasTrace(unsigned int n, double start, double stop, INTERPOLATION scale,
               bool basePart = false);
    // n buckets with the given amplitudes, each measured with the state of
    // the receiver state (state position 0).
    CMeasTrace(unsigned int n, const float* amplitudes, double start, double stop,
               INTERPOLATION scale, const CReceiverState& state, bool basePart = false);
    CMeasTrace(const CMeasTrace& other, bool basePart = false);
    // The part of source from f1 to f2 as for CTrace, each bucket with the
    // state it has in source.
    CMeasTrace(const CMeasTrace& source, double f1, double f2, bool basePart = false);
    ~CMeasTrace() override;

    // The trace, then the state table and the state positions.
    CMeasTrace& operator=(const CMeasTrace& other);

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    bool bMemMgr(CString memberName, void** buffer, long* size) override;

    // The position of the state in the table: an equal entry's position; else
    // the first entry with a smaller RBW, which the state replaces (every
    // bucket of that position then reports the new state); else the state
    // is appended. NO_STATE when the table is full.
    std::uint16_t Insert(const CTraceState& state);

    CTraceState GetTraceState(unsigned int bucket) const;
    CTraceState GetTraceState(double freq) const;
    // Inserts the state and records its position for the bucket; a bucket
    // or frequency outside the trace is ignored.
    void SetTraceState(unsigned int bucket, const CTraceState& state);
    void SetTraceState(double freq, const CTraceState& state);

    // The state position of a bucket (NO_STATE outside the trace).
    std::uint16_t nGetStateIndex(unsigned int bucket) const;
    const CTraceStateVector& GetTraceStates() const { return m_states; }

protected:
    void CreateProps(bool force) override;
    void TakeReceivedBlocks() override;

private:
    void Init(bool basePart);

    std::vector<std::uint16_t> m_stateIndex; // m_nSize positions
    void* m_pTraceStateBlock = nullptr;      // marks the managed block "Trace State"
    CTraceStateVector m_states;
    std::vector<unsigned char> m_receivedIndex;
    bool m_bIndexReceived = false;
};
