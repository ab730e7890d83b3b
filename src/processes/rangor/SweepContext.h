#pragma once
// CSweepContext: the working record of one band's sweep, filled by the sweep
// process when a band starts and used for every segment of it: the number of
// points of one receiver trace, the amplitude buffer GetTrace fills, the
// three correction traces of the signal path (total, the devices other than
// transducers and LISNs, the transducers and LISNs), the output trace, the
// receiver and signal path in use, the working receiver state sent for each
// segment, and the estimated time of the run's segments.
//
// The context owns the buffer and the three traces (Allocate makes them
// anew, Free drops them); the output trace belongs to the test, the receiver
// and the path to the resource library or the test: they are only borrowed
// for the band. Used by the sequence worker thread only; no locking.

#include "support/ReceiverState.h"
#include "support/Trace.h"

#include <memory>

class CCompositeTrace;
class CEMIReceiver;
class CSignalPath;

class CSweepContext
{
public:
    CSweepContext() = default;
    ~CSweepContext() { Free(); }
    // The buffers belong to the run that made them.
    CSweepContext(const CSweepContext&) = delete;
    CSweepContext& operator=(const CSweepContext&) = delete;

    // Frees what is held, then makes count floats and three traces of count
    // buckets with unset edges and no frequency scale. On a failed
    // allocation nothing is left held and CMemoryException is thrown.
    void Allocate(unsigned int count);
    // Drops the buffer and the traces and sets the count to 0.
    void Free();

    unsigned int m_nTracePoints = 0;
    std::unique_ptr<float[]> m_pAmplitudes;
    std::unique_ptr<CTrace> m_pTotalCorrection;
    std::unique_ptr<CTrace> m_pDevicesCorrection;
    std::unique_ptr<CTrace> m_pTransducerCorrection;
    CCompositeTrace* m_pOutputTrace = nullptr;
    CEMIReceiver* m_pReceiver = nullptr;
    CSignalPath* m_pPath = nullptr;
    CReceiverState m_state;
    double m_dEstimatedTime = 0.0;
};
