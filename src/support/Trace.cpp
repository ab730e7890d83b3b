/*
 * Samples a signal's amplitude in m_nSize buckets spread linearly or logarithmically over a
 * start–stop span, and maps frequencies to buckets and back so callers can read one bucket, one
 * frequency or the peak of a frequency range. Persistence runs through the property list built in
 * CreateProps. The amplitudes travel as one raw byte block: bMemMgr hands it out when saving and
 * stages it in m_receivedAmps when restoring. Restore ends in TakeReceivedBlocks, which moves the
 * staged bytes into m_amps and trims m_nSize to the floats actually stored.
 */
#include "support/Trace.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

// Stored blocks are little-endian and copied as they are.
static_assert(std::endian::native == std::endian::little);

IMPLEMENT_DYNCREATE(CTrace, CPersists)

namespace
{
const char* const AMP_POINTS = "Amp Points";
}

void CTrace::Init(bool basePart)
{
    // A trace built as the base part of another class skips persistence setup and column creation
    // here.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CTrace::CTrace(bool basePart) : CPersists(true)
{
    Init(basePart);
}

CTrace::CTrace(unsigned int n, double start, double stop, INTERPOLATION scale, bool basePart)
    : CPersists(true), m_dStartFreq(start), m_dStopFreq(stop), m_nSize(n), m_nFreqScale(scale),
      m_amps(n, NOVAL)
{
    // m_amps already holds n NOVAL entries, so it matches m_nSize from the start.
    Init(basePart);
}

CTrace::CTrace(unsigned int n, const float* amplitudes, double start, double stop,
               INTERPOLATION scale, bool basePart)
    : CPersists(true), m_dStartFreq(start), m_dStopFreq(stop), m_nSize(n), m_nFreqScale(scale)
{
    // A null pointer gives n NOVAL buckets; otherwise amplitudes must hold at least n floats.
    if (amplitudes)
        m_amps.assign(amplitudes, amplitudes + n);
    else
        m_amps.assign(n, NOVAL);
    Init(basePart);
}

CTrace::CTrace(const CTrace& other, bool basePart)
    : CPersists(true), m_dStartFreq(other.m_dStartFreq), m_dStopFreq(other.m_dStopFreq),
      m_nSize(other.m_nSize), m_nFreqScale(other.m_nFreqScale), m_amps(other.m_amps)
{
    Init(basePart);
}

CTrace::CTrace(const CTrace& source, double f1, double f2, bool basePart)
    : CPersists(true), m_dStartFreq(f1), m_dStopFreq(f2), m_nFreqScale(source.m_nFreqScale)
{
    // Example: a linear source of 11 buckets over 0–100 Hz with f1 = 25 and f2 = 70 copies buckets
    // 2 through 7, six buckets. Start and stop stay 25 and 70, not those buckets' own frequencies
    // of 20 and 70. When the range misses, m_nSize stays 0 and m_amps empty.
    unsigned int first = 0;
    unsigned int last = 0;
    if (source.bGetBucketRange(f1, f2, first, last))
    {
        m_nSize = last - first + 1;
        m_amps.reserve(m_nSize);
        for (unsigned int b = first; b <= last; ++b)
            m_amps.push_back(source.fGetAmpAtBkt(b));
    }
    Init(basePart);
}

CTrace::~CTrace() = default;

void CTrace::CreateProps(bool force)
{
    // Without force, an object whose columns exist keeps them. The AddProp order below is the
    // stored column order, after the base columns.
    if (!force && iGetNumProps() != 0)
        return;
    CPersists::CreateProps(true);
    AddProp("Start Freq", &m_dStartFreq);
    AddProp("Stop Freq", &m_dStopFreq);
    AddProp("Size", &m_nSize);
    // The member pointer only marks the column; the bytes themselves go through bMemMgr.
    AddProp(AMP_POINTS, &m_pAmpPointsBlock);
    AddProp("Freq Scale", &m_nFreqScale);
}

CTrace& CTrace::operator=(const CTrace& other)
{
    CPersists::operator=(other);
    if (this == &other)
        return *this;
    m_dStartFreq = other.m_dStartFreq;
    m_dStopFreq = other.m_dStopFreq;
    m_nFreqScale = other.m_nFreqScale;
    m_nSize = other.m_nSize;
    m_amps = other.m_amps;
    return *this;
}

CTrace& CTrace::operator+=(const CTrace& other)
{
    const unsigned int n = std::min(m_nSize, other.m_nSize);
    // Example: this = {NOVAL, 1, 2} and other = {3, NOVAL, 4} give {3, 1, 6}. Buckets past the
    // shorter size are left as they are.
    for (unsigned int i = 0; i < n; ++i)
    {
        const float v = other.m_amps[i];
        if (m_amps[i] == NOVAL)
            m_amps[i] = v;
        else if (v != NOVAL)
            m_amps[i] += v;
    }
    return *this;
}

void CTrace::ClearAmplitudes()
{
    std::fill(m_amps.begin(), m_amps.end(), NOVAL);
}

double CTrace::dGetResolution() const
{
    return dGetFreqPerBkt(m_dStartFreq, m_dStopFreq, m_nSize);
}

int CTrace::nGetBktForFreq(double freq) const
{
    if (m_nSize == 0 || std::isnan(freq) || freq < m_dStartFreq || freq > m_dStopFreq)
        return NO_BUCKET;
    // Any frequency that passes the check above equals the single span value; 5 buckets give
    // bucket 2.
    if (m_dStartFreq == m_dStopFreq)
        return static_cast<int>(m_nSize / 2);
    const double steps = static_cast<double>(m_nSize) - 1.0;
    double bucket;
    switch (m_nFreqScale)
    {
    case INTERPOLATION_LINEAR:
        bucket = (freq - m_dStartFreq) * steps / (m_dStopFreq - m_dStartFreq);
        break;
    case INTERPOLATION_LOG:
        // Example: 10 Hz to 1000 Hz in 3 buckets with freq 100 gives (2 - 1) / 2 * 2 = 1.
        bucket = (std::log10(freq) - std::log10(m_dStartFreq)) /
                 std::log10(m_dStopFreq / m_dStartFreq) * steps;
        break;
    default:
        return 0;
    }
    bucket = std::trunc(bucket);
    // A span through or below 0 Hz has no logarithmic buckets.
    if (!(bucket >= 0.0))
        return NO_BUCKET;
    // std::min keeps a result pushed past the last bucket by rounding on the last bucket.
    auto b = static_cast<unsigned int>(std::min(bucket, steps));
    // Rounding of the formula may land one bucket off near a bucket's own
    // frequency (the stop of a log span gives 399.99999 of 400): the bucket
    // is the last one whose frequency is not above freq.
    if (b + 1 < m_nSize && dGetFreqAtBkt(b + 1) <= freq)
        ++b;
    else if (b > 0 && dGetFreqAtBkt(b) > freq)
        --b;
    return static_cast<int>(b);
}

double CTrace::dGetFreqAtBkt(unsigned int bucket) const
{
    if (m_nSize == 0 || bucket > m_nSize - 1)
        return NOFREQ;
    // The ends are returned as stored, not computed, so bucket 0 and the last bucket match start
    // and stop without rounding.
    if (m_dStartFreq == m_dStopFreq || bucket == 0)
        return m_dStartFreq;
    if (bucket == m_nSize - 1)
        return m_dStopFreq;
    const double steps = static_cast<double>(m_nSize) - 1.0;
    switch (m_nFreqScale)
    {
    case INTERPOLATION_LINEAR:
        return std::fabs(m_dStartFreq + bucket * (m_dStopFreq - m_dStartFreq) / steps);
    case INTERPOLATION_LOG:
        // Example: 10 to 1000 Hz in 3 buckets; bucket 1 gives 10 * 10^(2 * 1 / 2) = 100.
        return std::fabs(m_dStartFreq *
                         std::pow(10.0, std::log10(m_dStopFreq / m_dStartFreq) * bucket / steps));
    default:
        return NOFREQ;
    }
}

float CTrace::fGetAmpAtFreq(double freq) const
{
    const int bucket = nGetBktForFreq(freq);
    if (bucket == NO_BUCKET)
        return NOVAL;
    return fGetAmpAtBkt(static_cast<unsigned int>(bucket));
}

float CTrace::fGetAmpAtBkt(unsigned int bucket) const
{
    return bucket < m_nSize ? m_amps[bucket] : NOVAL;
}

bool CTrace::bGetBucketRange(double f1, double f2, unsigned int& first, unsigned int& last) const
{
    if (m_nSize == 0)
        return false;
    // Ends outside the span are clamped to the first and last bucket, so a range wider than the
    // trace covers all of it. A range lying wholly outside the span, or one whose f1 bucket comes
    // after its f2 bucket, fails.
    const int b1 = f1 <= m_dStartFreq ? 0 : nGetBktForFreq(f1);
    const int b2 = f2 >= m_dStopFreq ? static_cast<int>(m_nSize) - 1 : nGetBktForFreq(f2);
    if (b1 == NO_BUCKET || b2 == NO_BUCKET || b1 > b2)
        return false;
    first = static_cast<unsigned int>(b1);
    last = static_cast<unsigned int>(b2);
    return true;
}

float CTrace::fGetAmpFromFreqRange(double f1, double f2) const
{
    unsigned int first = 0;
    unsigned int last = 0;
    if (!bGetBucketRange(f1, f2, first, last))
        return NOVAL;
    // first <= last, so the range holds at least one bucket and max_element never returns the end.
    // NOVAL buckets are compared like any other value.
    return *std::max_element(m_amps.begin() + first, m_amps.begin() + last + 1);
}

bool CTrace::bMemMgr(CString memberName, void** buffer, long* size)
{
    // Members other than the amplitude block are handled by the base class.
    if (memberName != AMP_POINTS)
        return CPersists::bMemMgr(memberName, buffer, size);
    // A size of -1 asks for the block to write: its address in m_amps and its length in bytes.
    if (*size == -1)
    {
        *buffer = m_amps.data();
        *size = static_cast<long>(m_amps.size() * sizeof(float));
        return true;
    }
    if (*size < 0)
        return false;
    // Kept as bytes until the restore ends (TakeReceivedBlocks).
    m_receivedAmps.assign(static_cast<std::size_t>(*size), 0);
    m_bAmpsReceived = true;
    *buffer = m_receivedAmps.data();
    return true;
}

void CTrace::TakeReceivedBlocks()
{
    if (m_bAmpsReceived)
    {
        // Example: a 30-byte block gives 7 floats, dropping the 2 leftover bytes. With Size 10,
        // m_nSize becomes 7; with Size 5, m_amps is cut to 5.
        m_amps.resize(m_receivedAmps.size() / sizeof(float));
        if (!m_amps.empty())
            std::memcpy(m_amps.data(), m_receivedAmps.data(), m_amps.size() * sizeof(float));
        m_receivedAmps.clear();
        // Releases the staging memory, which can be as large as the whole trace.
        m_receivedAmps.shrink_to_fit();
        m_bAmpsReceived = false;
    }
    // This runs even without a received block, so m_amps and m_nSize end equal in every case.
    if (m_amps.size() < m_nSize)
        m_nSize = static_cast<unsigned int>(m_amps.size());
    m_amps.resize(m_nSize);
}

void CTrace::Restore(CDB* db, bool lock, bool shallow)
{
    // The arrays agree with the bucket count on every way out.
    struct Settle
    {
        CTrace* trace;
        // The destructor runs after CPersists::Restore whether it returns or throws, so the staged
        // bytes are taken only once the base restore is over.
        ~Settle() { trace->TakeReceivedBlocks(); }
    } settle{this};
    CPersists::Restore(db, lock, shallow);
}
