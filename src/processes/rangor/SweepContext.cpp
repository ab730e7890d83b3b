/*
 * Makes and drops the per-band amplitude buffer and the three correction traces; Allocate frees
 * first, so a second call replaces what the first made.
 */
#include "processes/rangor/SweepContext.h"

#include "persist/Exception.h"
#include "units/NoValueMarks.h"

#include <new>

void CSweepContext::Allocate(unsigned int count)
{
    Free();
    try
    {
        m_pAmplitudes = std::make_unique<float[]>(count);
        // No frequency scale until a segment is swept (Sweeping sets it).
        const INTERPOLATION noScale = INTERPOLATION_NOT_SET;
        m_pTotalCorrection = std::make_unique<CTrace>(count, NOFREQ, NOFREQ, noScale);
        m_pDevicesCorrection = std::make_unique<CTrace>(count, NOFREQ, NOFREQ, noScale);
        m_pTransducerCorrection = std::make_unique<CTrace>(count, NOFREQ, NOFREQ, noScale);
    }
    catch (const std::bad_alloc&) // nothing half made is kept
    {
        Free();
        throw CMemoryException();
    }
    // The count is set only after every allocation has succeeded, so an Allocate that throws
    // leaves it at 0 through Free.
    m_nTracePoints = count;
}

void CSweepContext::Free()
{
    m_pAmplitudes.reset();
    m_pTotalCorrection.reset();
    m_pDevicesCorrection.reset();
    m_pTransducerCorrection.reset();
    m_nTracePoints = 0;
}
