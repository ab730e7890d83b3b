#include "ordovan/CompositeTrace.h"

#include "ordovan/Signal.h"
#include "ordovan/UndoManager.h"
#include "support/LimitLine.h"
#include "support/LimitMargin.h"
#include "support/ReceiverState.h"
#include "support/Trace.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <unordered_map>

IMPLEMENT_DYNCREATE(CCompositeTrace, CPersists)

// Images of the stored blocks, little-endian:
//
// "Trace States", 20 bytes a state in set order: RBW and VBW as signed 32-bit
// integers (the float truncated; INT32_MIN stands for no value), detector
// (32-bit), frequency uncertainty and attenuation (floats).
//
// "Trace Points", 32 bytes a point in ascending frequency: frequency
// (double), maximum, minimum, first and second correction (floats), index of
// the point's state in the states image (signed 32-bit, -1 for none) and 4
// reserved bytes (written as 0, not read).
//
// Record counts come from the lengths of the blocks; an index that names no
// state record gives a point without state.

namespace
{
const char* const TRACE_STATES = "Trace States";
const char* const TRACE_POINTS = "Trace Points";
constexpr std::size_t STATE_RECORD = 20;
constexpr std::size_t POINT_RECORD = 32;
constexpr std::int32_t NO_BANDWIDTH = std::numeric_limits<std::int32_t>::min();

// --- locking -------------------------------------------------------------

// Shared lock of one trace (none for a null mutex).
class ReadLock
{
public:
    explicit ReadLock(std::shared_mutex* m)
    {
        if (m)
            m_lock = std::shared_lock<std::shared_mutex>(*m);
    }

private:
    std::shared_lock<std::shared_mutex> m_lock;
};

// Exclusive lock of this trace and, when it has another one, shared lock of
// the other trace, taken together so that two writers cannot deadlock.
class WriteLock
{
public:
    explicit WriteLock(std::shared_mutex* mine, std::shared_mutex* other = nullptr)
    {
        if (mine)
            m_write = std::unique_lock<std::shared_mutex>(*mine, std::defer_lock);
        if (other && other != mine)
            m_read = std::shared_lock<std::shared_mutex>(*other, std::defer_lock);
        if (m_write.mutex() && m_read.mutex())
            std::lock(m_write, m_read);
        else if (m_write.mutex())
            m_write.lock();
        else if (m_read.mutex())
            m_read.lock();
    }

private:
    std::unique_lock<std::shared_mutex> m_write;
    std::shared_lock<std::shared_mutex> m_read;
};

// --- values --------------------------------------------------------------

bool bHas(float v)
{
    return v != NOVAL;
}

// amp plus each correction that has a value; NOVAL stays NOVAL.
float fCorrected(float amp, float c1, float c2)
{
    if (!bHas(amp))
        return NOVAL;
    if (bHas(c1))
        amp += c1;
    if (bHas(c2))
        amp += c2;
    return amp;
}

// The value of a point in a peak search: maximum plus its set corrections.
float fPointValue(const TRACEPOINT& p)
{
    return fCorrected(p.fMaxAmp, p.fCorrection1, p.fCorrection2);
}

// Linear interpolation between two values at f0 and f1; NOVAL when either has none.
float fInterpolate(double f, double f0, float a0, double f1, float a1)
{
    if (!bHas(a0) || !bHas(a1))
        return NOVAL;
    return static_cast<float>(a0 + (static_cast<double>(a1) - a0) * (f - f0) / (f1 - f0));
}

// --- little-endian images ------------------------------------------------

// On a little-endian machine the stored byte order is the machine's: a value
// is one block copy. Elsewhere the bytes are put in order one by one.
constexpr bool NATIVE_IS_STORED = std::endian::native == std::endian::little;

template <class T> void PutLittle(unsigned char* p, T v)
{
    if constexpr (NATIVE_IS_STORED)
        std::memcpy(p, &v, sizeof v);
    else
        for (std::size_t i = 0; i < sizeof v; ++i)
            p[i] = static_cast<unsigned char>(v >> (8 * i));
}

template <class T> T GetLittle(const unsigned char* p)
{
    T v = 0;
    if constexpr (NATIVE_IS_STORED)
        std::memcpy(&v, p, sizeof v);
    else
        for (std::size_t i = sizeof v; i-- > 0;)
            v = static_cast<T>((v << 8) | p[i]);
    return v;
}

void Put32(unsigned char* p, std::uint32_t v)
{
    PutLittle(p, v);
}

void Put64(unsigned char* p, std::uint64_t v)
{
    PutLittle(p, v);
}

std::uint32_t Get32(const unsigned char* p)
{
    return GetLittle<std::uint32_t>(p);
}

std::uint64_t Get64(const unsigned char* p)
{
    return GetLittle<std::uint64_t>(p);
}

void PutFloat(unsigned char* p, float v)
{
    Put32(p, std::bit_cast<std::uint32_t>(v));
}

float GetFloat(const unsigned char* p)
{
    return std::bit_cast<float>(Get32(p));
}

// A bandwidth as a stored whole number: the value truncated; no value, a
// value that is not a number or one outside 32 bits stores INT32_MIN.
std::int32_t nBandwidthToStored(float v)
{
    if (!bHas(v) || std::isnan(v) || v <= -2147483648.0f || v >= 2147483648.0f)
        return NO_BANDWIDTH;
    return static_cast<std::int32_t>(v);
}

float fBandwidthFromStored(std::int32_t v)
{
    return v == NO_BANDWIDTH ? NOVAL : static_cast<float>(v);
}

// Image buffers of the calling thread, kept from one save or restore to the
// next (up to KEPT_IMAGE bytes each): writing an image then touches memory
// that is mapped already, not fresh pages.
constexpr std::size_t KEPT_IMAGE = 8u << 20;
struct SpareImages
{
    std::vector<unsigned char> states;
    std::vector<unsigned char> points;
};
SpareImages& Spare()
{
    thread_local SpareImages spare;
    return spare;
}

// image takes the spare buffer when that one is larger.
void TakeSpare(std::vector<unsigned char>& image, std::vector<unsigned char>& spare)
{
    if (spare.capacity() > image.capacity())
        image.swap(spare);
}

// The image's buffer becomes the spare one (when it is the larger and not
// too large); what is left is freed.
void GiveBack(std::vector<unsigned char>& image, std::vector<unsigned char>& spare)
{
    image.clear();
    if (image.capacity() > spare.capacity() && image.capacity() <= KEPT_IMAGE)
        image.swap(spare);
    image.clear();
    image.shrink_to_fit();
}

// Images of unchanged traces kept between saves, all traces together: up
// to KEPT_IMAGES bytes of buffers (a test of about that size is saved again
// without building any image; a larger one builds the images of the traces
// beyond it). A trace gives its share back when it changes.
constexpr std::size_t KEPT_IMAGES = 32u << 20;
std::atomic<std::size_t> g_keptImageBytes{0};

// Takes bytes of the kept images' budget; false (nothing taken) when they
// do not fit.
bool bTakeKeptShare(std::size_t bytes)
{
    std::size_t kept = g_keptImageBytes.load(std::memory_order_relaxed);
    do
    {
        if (bytes > KEPT_IMAGES - kept)
            return false;
    } while (
        !g_keptImageBytes.compare_exchange_weak(kept, kept + bytes, std::memory_order_relaxed));
    return true;
}

void GiveKeptShare(std::size_t bytes)
{
    g_keptImageBytes.fetch_sub(bytes, std::memory_order_relaxed);
}

// Writes the stored record of a point (POINT_RECORD bytes) at p.
void PutPoint(unsigned char* p, double freq, const TRACEPOINT& point, std::int32_t stateIndex)
{
    Put64(p, std::bit_cast<std::uint64_t>(freq));
    PutFloat(p + 8, point.fMaxAmp);
    PutFloat(p + 12, point.fMinAmp);
    PutFloat(p + 16, point.fCorrection1);
    PutFloat(p + 20, point.fCorrection2);
    Put32(p + 24, static_cast<std::uint32_t>(stateIndex));
    Put32(p + 28, 0);
}

// The point before it (it not the first).
CTracePoints::const_iterator Before(CTracePoints::const_iterator it)
{
    return --it;
}

// Merges buckets into the points as if they were taken one by one in their
// order: ascending frequencies in one run; any other order by frequency,
// equal frequencies in bucket order (the same outcome). A frequency that is
// not a number is no place in the trace and is left out.
template <class Merge>
void MergeBuckets(CTracePoints& points, const std::vector<double>& freqs, Merge merge)
{
    const bool number =
        std::none_of(freqs.begin(), freqs.end(), [](double f) { return std::isnan(f); });
    if (number && std::is_sorted(freqs.begin(), freqs.end()))
    {
        points.MergeRun(freqs.data(), freqs.size(), merge);
        return;
    }
    std::vector<std::size_t> order;
    order.reserve(freqs.size());
    for (std::size_t i = 0; i < freqs.size(); ++i)
        if (!std::isnan(freqs[i]))
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return freqs[a] < freqs[b]; });
    std::vector<double> sorted;
    sorted.reserve(order.size());
    for (const std::size_t i : order)
        sorted.push_back(freqs[i]);
    points.MergeRun(sorted.data(), sorted.size(),
                    [&](std::size_t k, TRACEPOINT& p, bool existed)
                    { merge(order[k], p, existed); });
}
} // namespace

// ---------------------------------------------------------------------------
// Construction

void CCompositeTrace::Init(bool basePart)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CCompositeTrace::CCompositeTrace(bool basePart)
    : CPersists(true), m_dateTime(COleDateTime::GetCurrentTime())
{
    Init(basePart);
}

CCompositeTrace::CCompositeTrace(const CString& name, unsigned long colour, TRACETYPE type,
                                 double nameX, double nameY, bool basePart)
    : CPersists(true), m_strName(name), m_dNameX(nameX), m_dNameY(nameY), m_dwColor(colour),
      m_nType(type), m_dateTime(COleDateTime::GetCurrentTime())
{
    Init(basePart);
}

CCompositeTrace::CCompositeTrace(const CCompositeTrace& other, bool basePart) : CPersists(true)
{
    {
        ReadLock lock(other.m_pLock);
        CopyFrom(other);
    }
    m_pLock = other.m_pLock;
    Init(basePart);
}

CCompositeTrace& CCompositeTrace::operator=(const CCompositeTrace& other)
{
    if (this == &other)
        return *this;
    WriteLock lock(m_pLock, other.m_pLock);
    ClearData();
    CopyFrom(other);
    return *this;
}

CCompositeTrace::~CCompositeTrace()
{
    // Kept images go with the trace (not to the thread's spare buffers,
    // which may be gone already when a trace outlives its thread's objects).
    GiveKeptShare(m_nKeptImageBytes);
    m_nKeptImageBytes = 0;
    m_bImagesCurrent = false;
    ClearData();
}

void CCompositeTrace::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    CPersists::CreateProps(true);
    AddProp("Name", &m_strName);
    AddProp("Name X Position", &m_dNameX);
    AddProp("Name Y Position", &m_dNameY);
    AddProp("Color", &m_dwColor);
    AddProp("Type", &m_nType);
    AddProp("Date Time", &m_dateTime);
    AddProp("Frequecy Range", static_cast<CPersists*>(&m_ranges));
    AddProp(TRACE_STATES, &m_pStatesBlock);
    AddProp(TRACE_POINTS, &m_pPointsBlock);
}

CString CCompositeTrace::sGetObjectName() const
{
    return m_strName.IsEmpty() ? GetClassNameA() : m_strName;
}

// Copies everything of other but the lock; the target is empty.
void CCompositeTrace::CopyFrom(const CCompositeTrace& other)
{
    m_strName = other.m_strName;
    m_dNameX = other.m_dNameX;
    m_dNameY = other.m_dNameY;
    m_dwColor = other.m_dwColor;
    m_dateTime = other.m_dateTime;
    m_nType = other.m_nType;

    std::unordered_map<const CTraceState*, const CTraceState*> mapped;
    for (const auto& state : other.m_states)
        mapped[state.get()] = pFindOrAddState(*state);
    for (auto it = other.m_points.begin(); it != other.m_points.end(); ++it)
    {
        TRACEPOINT copy = it.point();
        copy.pState = copy.pState ? mapped[copy.pState] : nullptr;
        m_points.PushBack(it.freq(), copy);
    }
    m_ranges.reserve(other.m_ranges.size());
    for (const CFreqRange* range : other.m_ranges)
        m_ranges.push_back(new CFreqRange(*range));
}

void CCompositeTrace::ClearData()
{
    DropImages();
    m_points.clear();
    m_states.clear();
    for (CFreqRange* range : m_ranges)
        delete range;
    m_ranges.clear();
}

// ---------------------------------------------------------------------------
// Accessors

CString CCompositeTrace::sGetName() const
{
    ReadLock lock(m_pLock);
    return m_strName;
}

void CCompositeTrace::SetName(const CString& name)
{
    WriteLock lock(m_pLock);
    m_strName = name;
}

unsigned long CCompositeTrace::GetColor() const
{
    ReadLock lock(m_pLock);
    return m_dwColor;
}

void CCompositeTrace::SetColor(unsigned long colour)
{
    WriteLock lock(m_pLock);
    m_dwColor = colour;
}

double CCompositeTrace::dGetNameX() const
{
    ReadLock lock(m_pLock);
    return m_dNameX;
}

void CCompositeTrace::SetNameX(double x)
{
    WriteLock lock(m_pLock);
    m_dNameX = x;
}

double CCompositeTrace::dGetNameY() const
{
    ReadLock lock(m_pLock);
    return m_dNameY;
}

void CCompositeTrace::SetNameY(double y)
{
    WriteLock lock(m_pLock);
    m_dNameY = y;
}

TRACETYPE CCompositeTrace::eGetType() const
{
    ReadLock lock(m_pLock);
    return static_cast<TRACETYPE>(m_nType);
}

void CCompositeTrace::SetType(TRACETYPE type)
{
    WriteLock lock(m_pLock);
    m_nType = type;
}

COleDateTime CCompositeTrace::GetDateTime() const
{
    ReadLock lock(m_pLock);
    return m_dateTime;
}

void CCompositeTrace::SetDateTime(const COleDateTime& dateTime)
{
    WriteLock lock(m_pLock);
    m_dateTime = dateTime;
}

DETECTOR CCompositeTrace::eGetDetector() const
{
    ReadLock lock(m_pLock);
    if (m_points.empty() || !m_points.begin().point().pState)
        return DETECTOR_NONE;
    return m_points.begin().point().pState->eGetDetector();
}

double CCompositeTrace::dGetStartFreq() const
{
    ReadLock lock(m_pLock);
    return m_points.empty() ? NOFREQ : m_points.dFirstFreq();
}

double CCompositeTrace::dGetStopFreq() const
{
    ReadLock lock(m_pLock);
    return m_points.empty() ? NOFREQ : m_points.dLastFreq();
}

unsigned int CCompositeTrace::nGetTotalPoints() const
{
    ReadLock lock(m_pLock);
    return static_cast<unsigned int>(m_points.size());
}

unsigned int CCompositeTrace::nGetTotalPointsInRange(double a, double b) const
{
    ReadLock lock(m_pLock);
    if (b < a)
        return 0;
    return static_cast<unsigned int>(
        m_points.Count(m_points.lower_bound(a), m_points.upper_bound(b)));
}

std::vector<std::pair<double, double>> CCompositeTrace::GetRanges() const
{
    ReadLock lock(m_pLock);
    std::vector<std::pair<double, double>> ranges;
    ranges.reserve(m_ranges.size());
    for (const CFreqRange* r : m_ranges)
        ranges.emplace_back(r->dGetStartFreq(), r->dGetStopFreq());
    return ranges;
}

bool CCompositeTrace::bInInvalidRange(double freq) const
{
    ReadLock lock(m_pLock);
    return bInvalid(freq);
}

CCompositeTrace::PointMap CCompositeTrace::GetPoints() const
{
    ReadLock lock(m_pLock);
    PointMap points;
    for (auto it = m_points.begin(); it != m_points.end(); ++it)
        points.emplace_hint(points.end(), it.freq(), it.point());
    return points;
}

std::vector<CTraceState> CCompositeTrace::GetStates() const
{
    ReadLock lock(m_pLock);
    std::vector<CTraceState> states;
    states.reserve(m_states.size());
    for (const auto& s : m_states)
        states.emplace_back(*s);
    return states;
}

// ---------------------------------------------------------------------------
// States and ranges

const CTraceState* CCompositeTrace::pFindOrAddState(const CTraceState& state)
{
    auto it = m_states.find(state);
    if (it != m_states.end())
        return it->get();
    return m_states.insert(std::make_unique<CTraceState>(state)).first->get();
}

const CTraceState* CCompositeTrace::pMapState(const CTraceState* state)
{
    return state ? pFindOrAddState(*state) : nullptr;
}

// The swept ranges are the union of all added ranges: sorted, disjoint, and
// ranges that overlap or touch the new one are merged with it.
void CCompositeTrace::AddRange(double start, double stop)
{
    if (stop < start)
        std::swap(start, stop);
    // The first range that reaches start, and the first one beyond stop.
    auto first =
        std::lower_bound(m_ranges.begin(), m_ranges.end(), start,
                         [](const CFreqRange* r, double f) { return r->dGetStopFreq() < f; });
    auto last =
        std::upper_bound(first, m_ranges.end(), stop,
                         [](double f, const CFreqRange* r) { return f < r->dGetStartFreq(); });
    if (first == last)
    {
        m_ranges.insert(first, new CFreqRange(start, stop));
        return;
    }
    CFreqRange* merged = *first;
    const double lo = std::min(start, merged->dGetStartFreq());
    const double hi = std::max(stop, (*std::prev(last))->dGetStopFreq());
    if (merged->dGetStartFreq() != lo)
        merged->SetStartFreq(lo);
    if (merged->dGetStopFreq() != hi)
        merged->SetStopFreq(hi);
    for (auto it = std::next(first); it != last; ++it)
        delete *it;
    m_ranges.erase(std::next(first), last);
}

bool CCompositeTrace::bInvalid(double freq) const
{
    auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), freq,
                               [](const CFreqRange* r, double f) { return r->dGetStopFreq() < f; });
    return it == m_ranges.end() || (*it)->dGetStartFreq() > freq;
}

// ---------------------------------------------------------------------------
// Merging segments

void CCompositeTrace::Insert(unsigned int count, const float* amplitudes, const CTrace& first,
                             const CTrace& second, const CReceiverState& state)
{
    WriteLock lock(m_pLock);
    DropImages();
    InsertSegment(count, amplitudes, first, second, state, false);
}

void CCompositeTrace::Replace(unsigned int count, const float* amplitudes, const CTrace& first,
                              const CTrace& second, const CReceiverState& state)
{
    WriteLock lock(m_pLock);
    DropImages();
    InsertSegment(count, amplitudes, first, second, state, true);
}

void CCompositeTrace::InsertSegment(unsigned int count, const float* amplitudes,
                                    const CTrace& first, const CTrace& second,
                                    const CReceiverState& state, bool replace)
{
    // Refused before anything changes: the corrections are read bucket by
    // bucket and must cover the segment.
    if (count > 0 && !amplitudes)
        throw CCorrectionSizeException("Composite trace segment without amplitudes");
    if (first.nGetPoints() < count || second.nGetPoints() < count)
        throw CCorrectionSizeException(CString::Formatted(
            "Correction trace of %u and %u buckets is shorter than the segment of %u",
            first.nGetPoints(), second.nGetPoints(), count));
    if (count == 0)
        return;

    const double start = state.dGetStartFreq();
    const double stop = state.dGetStopFreq();
    const bool linear = state.eGetSweepStyle() == INTERPOLATION_LINEAR;
    const double step = count > 1 ? (stop - start) / (count - 1) : 0.0;
    const float* c1 = first.pGetAmplitudes();
    const float* c2 = second.pGetAmplitudes();

    const CTraceState* segmentState = pFindOrAddState(CTraceState(state));
    if (replace)
        DeletePoints(start, stop);

    // The buckets' frequencies; a bucket is merged into the point at its
    // frequency, as if the buckets were taken one by one in their order.
    std::vector<double> freqs(count);
    double f = start;
    for (unsigned int i = 0; i < count; ++i)
    {
        if (i > 0)
            f = linear ? f + step : dGetFreqAtBkt(start, stop, count, INTERPOLATION_LOG, i);
        freqs[i] = f;
    }
    auto merge = [&](std::size_t i, TRACEPOINT& p, bool existed)
    {
        const float a = amplitudes[i];
        if (!existed || replace)
        {
            p = TRACEPOINT{a, a, c1[i], c2[i], segmentState};
            return;
        }
        if (a > p.fMaxAmp || a < p.fMinAmp)
        {
            const bool newMax = a >= p.fMaxAmp;
            p.fMaxAmp = std::max(p.fMaxAmp, a);
            p.fMinAmp = std::min(p.fMinAmp, a);
            if (newMax)
            {
                p.fCorrection1 = c1[i];
                p.fCorrection2 = c2[i];
            }
            p.pState = segmentState;
        }
    };
    MergeBuckets(m_points, freqs, merge);
    AddRange(start, stop);
}

void CCompositeTrace::Replace(const CCompositeTrace& other)
{
    if (&other == this)
        return;
    WriteLock lock(m_pLock, other.m_pLock);
    DropImages();
    if (other.m_strName != m_strName || other.m_points.empty())
        return;
    const double first = other.m_points.dFirstFreq();
    const double last = other.m_points.dLastFreq();
    DeletePoints(first, last);
    std::vector<double> freqs;
    std::vector<const TRACEPOINT*> points;
    freqs.reserve(other.m_points.size());
    points.reserve(other.m_points.size());
    for (auto it = other.m_points.begin(); it != other.m_points.end(); ++it)
    {
        freqs.push_back(it.freq());
        points.push_back(&it.point());
    }
    m_points.MergeRun(freqs.data(), freqs.size(),
                      [&](std::size_t i, TRACEPOINT& p, bool)
                      {
                          p = *points[i];
                          p.pState = pMapState(points[i]->pState);
                      });
    AddRange(first, last);
}

void CCompositeTrace::MergeSegment(const CCompositeTrace& swept,
                                   const std::optional<std::pair<double, double>>& cleared)
{
    if (&swept == this)
        return;
    WriteLock lock(m_pLock, swept.m_pLock);
    DropImages();
    if (cleared)
        DeletePoints(cleared->first, cleared->second);
    std::vector<double> freqs;
    std::vector<const TRACEPOINT*> points;
    freqs.reserve(swept.m_points.size());
    points.reserve(swept.m_points.size());
    for (auto it = swept.m_points.begin(); it != swept.m_points.end(); ++it)
    {
        freqs.push_back(it.freq());
        points.push_back(&it.point());
    }
    m_points.MergeRun(freqs.data(), freqs.size(),
                      [&](std::size_t i, TRACEPOINT& p, bool existed)
                      {
                          const TRACEPOINT& s = *points[i];
                          if (!existed)
                          {
                              p = s;
                              p.pState = pMapState(s.pState);
                              return;
                          }
                          if (!(s.fMaxAmp > p.fMaxAmp || s.fMinAmp < p.fMinAmp))
                              return;
                          if (s.fMaxAmp >= p.fMaxAmp)
                          {
                              p.fCorrection1 = s.fCorrection1;
                              p.fCorrection2 = s.fCorrection2;
                          }
                          p.fMaxAmp = std::max(p.fMaxAmp, s.fMaxAmp);
                          p.fMinAmp = std::min(p.fMinAmp, s.fMinAmp);
                          p.pState = pMapState(s.pState);
                      });
    for (const CFreqRange* range : swept.m_ranges)
        AddRange(range->dGetStartFreq(), range->dGetStopFreq());
}

void CCompositeTrace::DeleteTracePoints(double start, double stop)
{
    WriteLock lock(m_pLock);
    DropImages();
    DeletePoints(start, stop);
}

void CCompositeTrace::DeletePoints(double start, double stop)
{
    m_points.Erase(start, stop);
}

// ---------------------------------------------------------------------------
// Display buckets

void CCompositeTrace::GetMaxTrace(double start, double stop, double* freqs, float* amps,
                                  unsigned int buckets, INTERPOLATION scale,
                                  bool withCorrections) const
{
    ReadLock lock(m_pLock);
    GetTrace(start, stop, freqs, amps, buckets, scale, TRACETYPE_MAX, withCorrections);
}

void CCompositeTrace::GetMinTrace(double start, double stop, double* freqs, float* amps,
                                  unsigned int buckets, INTERPOLATION scale,
                                  bool withCorrections) const
{
    ReadLock lock(m_pLock);
    GetTrace(start, stop, freqs, amps, buckets, scale, TRACETYPE_MIN, withCorrections);
}

void CCompositeTrace::GetCorrectionsTrace(double start, double stop, double* freqs, float* amps,
                                          unsigned int buckets, INTERPOLATION scale) const
{
    ReadLock lock(m_pLock);
    GetTrace(start, stop, freqs, amps, buckets, scale, TRACETYPE_CORRECTIONS, true);
}

void CCompositeTrace::GetABTrace(double start, double stop, double* freqs, float* amps,
                                 unsigned int buckets, INTERPOLATION scale) const
{
    ReadLock lock(m_pLock);
    GetTrace(start, stop, freqs, amps, buckets, scale, TRACETYPE_AB, false);
}

// Fills n display buckets over [start, stop] (clipped to the points). Bucket k
// spans [lo, hi), the last one [lo, stop]. A bucket whose upper edge lies in
// no swept range gives an entry of its own with the no-value marks; otherwise
// its points compete for one entry (the first strictly best point wins) and a
// bucket without points gives no entry. The entries are compacted to the
// front; the rest keep the no-value marks.
void CCompositeTrace::GetTrace(double start, double stop, double* freqs, float* amps,
                               unsigned int n, INTERPOLATION scale, TRACETYPE type,
                               bool withCorrections) const
{
    if (n == 0 || !freqs || !amps)
        return;
    std::fill(freqs, freqs + n, NOFREQ);
    std::fill(amps, amps + n, NOVAL);
    if (m_points.empty())
        return;
    const double firstFreq = m_points.dFirstFreq();
    const double lastFreq = m_points.dLastFreq();
    start = std::max(start, firstFreq);
    stop = std::min(stop, lastFreq);
    if (stop < firstFreq || start > lastFreq || stop < start)
        return;

    const double step = n > 1 ? dGetFreqPerBkt(start, stop, n) : 0.0;
    const bool log = scale == INTERPOLATION_LOG;
    auto lower = [&](unsigned int k)
    {
        if (k == 0)
            return start;
        return log ? dGetFreqAtBkt(start, stop, n, INTERPOLATION_LOG, k) : start + k * step;
    };

    auto score = [&](const TRACEPOINT& p) -> float
    {
        switch (type)
        {
        case TRACETYPE_MAX:
            return withCorrections ? fCorrected(p.fMaxAmp, p.fCorrection1, p.fCorrection2)
                                   : p.fMaxAmp;
        case TRACETYPE_MIN:
            return withCorrections ? fCorrected(p.fMinAmp, p.fCorrection1, p.fCorrection2)
                                   : p.fMinAmp;
        case TRACETYPE_CORRECTIONS:
            // The sum of the corrections that have a value.
            if (!bHas(p.fCorrection1))
                return p.fCorrection2;
            return bHas(p.fCorrection2) ? p.fCorrection1 + p.fCorrection2 : p.fCorrection1;
        case TRACETYPE_AB:
            return p.fMaxAmp;
        default:
            return NOVAL;
        }
    };

    auto pos = m_points.lower_bound(start);
    unsigned int v = 0;
    double previousLo = start;
    double lo = start;
    for (unsigned int k = 0; k < n && v < n; ++k)
    {
        if (previousLo > lastFreq)
            break;
        const bool lastBucket = k + 1 == n;
        const double hi = lastBucket ? stop : lower(k + 1);
        previousLo = lo;

        // Points below this bucket belong to a bucket that gave no entry.
        while (pos != m_points.end() && pos.freq() < lo)
            ++pos;
        if (bInvalid(hi))
        {
            ++v; // an unswept bucket shows as a gap
            lo = hi;
            continue;
        }
        bool any = false;
        float best = NOVAL;
        double bestFreq = NOFREQ;
        for (; pos != m_points.end() && pos.freq() <= stop && (pos.freq() < hi || lastBucket);
             ++pos)
        {
            const float s = score(pos.point());
            const bool better = !any ? (type == TRACETYPE_MIN || s > best)
                                     : (type == TRACETYPE_MIN ? s < best : s > best);
            if (better)
            {
                best = s;
                bestFreq = pos.freq();
            }
            any = true;
        }
        if (any)
        {
            freqs[v] = bestFreq;
            amps[v] = best;
            ++v;
        }
        lo = hi;
    }
}

// ---------------------------------------------------------------------------
// Values at a frequency

float CCompositeTrace::fGetAmpAtFreq(double freq, TRACETYPE type, bool withCorrections) const
{
    ReadLock lock(m_pLock);
    return AmpAtFreq(freq, type, withCorrections);
}

float CCompositeTrace::AmpAtFreq(double freq, TRACETYPE type, bool withCorrections) const
{
    if (type != TRACETYPE_MAX && type != TRACETYPE_MIN && type != TRACETYPE_AB)
        return NOVAL;
    auto above = m_points.lower_bound(freq);
    if (above == m_points.end())
        return NOVAL;
    float amp = NOVAL;
    float c1 = NOVAL;
    float c2 = NOVAL;
    if (above.freq() == freq)
    {
        const TRACEPOINT& p = above.point();
        amp = type == TRACETYPE_MIN ? p.fMinAmp : p.fMaxAmp;
        c1 = p.fCorrection1;
        c2 = p.fCorrection2;
    }
    else
    {
        if (above == m_points.begin())
            return NOVAL;
        const auto below = Before(above);
        const TRACEPOINT& p0 = below.point();
        const TRACEPOINT& p1 = above.point();
        const double f0 = below.freq();
        const double f1 = above.freq();
        amp = type == TRACETYPE_MIN ? fInterpolate(freq, f0, p0.fMinAmp, f1, p1.fMinAmp)
                                    : fInterpolate(freq, f0, p0.fMaxAmp, f1, p1.fMaxAmp);
        if (type != TRACETYPE_AB)
        {
            c1 = fInterpolate(freq, f0, p0.fCorrection1, f1, p1.fCorrection1);
            c2 = fInterpolate(freq, f0, p0.fCorrection2, f1, p1.fCorrection2);
        }
    }
    if (!bHas(amp) || type == TRACETYPE_AB || !withCorrections)
        return amp;
    return fCorrected(amp, c1, c2);
}

void CCompositeTrace::GetCorrectionAtFreq(double freq, float& first, float& second) const
{
    ReadLock lock(m_pLock);
    CorrectionAtFreq(freq, first, second);
}

void CCompositeTrace::CorrectionAtFreq(double freq, float& first, float& second) const
{
    first = NOVAL;
    second = NOVAL;
    auto above = m_points.lower_bound(freq);
    if (above == m_points.end())
        return;
    if (above.freq() == freq)
    {
        first = above.point().fCorrection1;
        second = above.point().fCorrection2;
        return;
    }
    if (above == m_points.begin())
        return;
    const auto below = Before(above);
    first = fInterpolate(freq, below.freq(), below.point().fCorrection1, above.freq(),
                         above.point().fCorrection1);
    second = fInterpolate(freq, below.freq(), below.point().fCorrection2, above.freq(),
                          above.point().fCorrection2);
}

float CCompositeTrace::fGetAmpFromFreqRange(double& freq, double stop, TRACETYPE type) const
{
    ReadLock lock(m_pLock);
    const double from = freq;
    freq = NOFREQ;
    if (type != TRACETYPE_MAX && type != TRACETYPE_AB && type != TRACETYPE_MIN)
        return NOVAL;
    float best = NOVAL;
    bool any = false;
    for (auto it = m_points.lower_bound(from); it != m_points.end() && it.freq() <= stop; ++it)
    {
        const TRACEPOINT& p = it.point();
        float value = NOVAL;
        if (type == TRACETYPE_AB)
            value = p.fMaxAmp;
        else if (type == TRACETYPE_MAX)
            value = fCorrected(p.fMaxAmp, p.fCorrection1, p.fCorrection2);
        else
            value = fCorrected(p.fMinAmp, p.fCorrection1, p.fCorrection2);
        if (!bHas(value))
            continue;
        if (!any || (type == TRACETYPE_MIN ? value < best : value > best))
        {
            best = value;
            freq = it.freq();
            any = true;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// Combining traces

// The upper and lower envelope of both traces. Every value is taken from the
// two traces as they were before the merge: a point added from other is not
// used to interpolate this trace at other's next point.
void CCompositeTrace::MaxMinHold(const CCompositeTrace& other)
{
    if (&other == this)
        return;
    WriteLock lock(m_pLock, other.m_pLock);
    DropImages();

    struct Change
    {
        double freq;
        TRACEPOINT point;
    };
    std::vector<Change> changes;

    // 1. Each point of other against this trace.
    for (auto it = other.m_points.begin(); it != other.m_points.end(); ++it)
    {
        const double freq = it.freq();
        const TRACEPOINT& p = it.point();
        const CTraceState* state = pMapState(p.pState);
        auto t = m_points.find(freq);
        if (t == m_points.end())
        {
            const float mine = AmpAtFreq(freq, TRACETYPE_MAX, false);
            const float mineMin = AmpAtFreq(freq, TRACETYPE_MIN, false);
            TRACEPOINT added = p;
            added.pState = state;
            if (bHas(mine) && mine > p.fMaxAmp)
            {
                added.fMaxAmp = mine;
                CorrectionAtFreq(freq, added.fCorrection1, added.fCorrection2);
            }
            if (bHas(mineMin) && mineMin < p.fMinAmp)
                added.fMinAmp = mineMin;
            changes.push_back({freq, added});
            continue;
        }
        const TRACEPOINT& mine = t.point();
        if (mine.fMaxAmp >= p.fMaxAmp && mine.fMinAmp <= p.fMinAmp)
            continue;
        TRACEPOINT merged;
        merged.fMaxAmp = std::max(mine.fMaxAmp, p.fMaxAmp);
        merged.fMinAmp = std::min(mine.fMinAmp, p.fMinAmp);
        const TRACEPOINT& source = mine.fMaxAmp > p.fMaxAmp ? mine : p;
        merged.fCorrection1 = source.fCorrection1;
        merged.fCorrection2 = source.fCorrection2;
        merged.pState = state;
        changes.push_back({freq, merged});
    }

    // 2. Each point of this trace that other lacks, against other.
    for (auto it = m_points.begin(); it != m_points.end(); ++it)
    {
        const double freq = it.freq();
        const TRACEPOINT& t = it.point();
        if (other.m_points.find(freq) != other.m_points.end())
            continue;
        const float theirs = other.AmpAtFreq(freq, TRACETYPE_MAX, false);
        const float theirsMin = other.AmpAtFreq(freq, TRACETYPE_MIN, false);
        TRACEPOINT updated = t;
        bool changed = false;
        if (bHas(theirs) && theirs > t.fMaxAmp)
        {
            updated.fMaxAmp = theirs;
            other.CorrectionAtFreq(freq, updated.fCorrection1, updated.fCorrection2);
            changed = true;
        }
        if (bHas(theirsMin) && theirsMin < t.fMinAmp)
        {
            updated.fMinAmp = theirsMin;
            changed = true;
        }
        if (changed)
            changes.push_back({freq, updated});
    }

    // Every frequency once: other's points, and this trace's points other lacks.
    std::sort(changes.begin(), changes.end(),
              [](const Change& a, const Change& b) { return a.freq < b.freq; });
    std::vector<double> freqs;
    freqs.reserve(changes.size());
    for (const Change& c : changes)
        freqs.push_back(c.freq);
    m_points.MergeRun(freqs.data(), freqs.size(),
                      [&](std::size_t i, TRACEPOINT& p, bool) { p = changes[i].point; });

    // 3. Other's swept ranges.
    for (const CFreqRange* r : other.m_ranges)
        AddRange(r->dGetStartFreq(), r->dGetStopFreq());
}

void CCompositeTrace::Subtract(const CCompositeTrace& other)
{
    WriteLock lock(m_pLock, other.m_pLock);
    DropImages();
    const int otherType = other.m_nType;
    const bool otherHasType = otherType == TRACETYPE_MAX || otherType == TRACETYPE_MIN ||
                              otherType == TRACETYPE_MEASURED || otherType == TRACETYPE_AB;
    const TRACETYPE otherView = otherType == TRACETYPE_MIN ? TRACETYPE_MIN : TRACETYPE_MAX;

    // Other's values first: other may be this trace.
    std::vector<float> b;
    b.reserve(m_points.size());
    for (auto it = m_points.begin(); it != m_points.end(); ++it)
        b.push_back(otherHasType ? other.AmpAtFreq(it.freq(), otherView, true) : NOVAL);

    m_states.clear();
    const CTraceState* state = pFindOrAddState(CTraceState());
    std::size_t i = 0;
    for (auto it = m_points.begin(); it != m_points.end(); ++it)
    {
        TRACEPOINT& t = it.point();
        float a = NOVAL;
        if (m_nType == TRACETYPE_MIN)
            a = fCorrected(t.fMinAmp, t.fCorrection1, t.fCorrection2);
        else if (m_nType == TRACETYPE_MAX || m_nType == TRACETYPE_MEASURED ||
                 m_nType == TRACETYPE_AB)
            a = fCorrected(t.fMaxAmp, t.fCorrection1, t.fCorrection2);
        t.fCorrection1 = NOVAL;
        t.fCorrection2 = NOVAL;
        t.pState = state;
        if (bHas(a) && bHas(b[i]))
            t.fMaxAmp = a - b[i];
        ++i;
    }
}

// ---------------------------------------------------------------------------
// Signals and peaks

CSignal* CCompositeTrace::pGetSignalAtFreq(double freq) const
{
    ReadLock lock(m_pLock);
    return SignalAtFreq(freq);
}

CSignal* CCompositeTrace::SignalAtFreq(double freq) const
{
    auto above = m_points.lower_bound(freq);
    if (above == m_points.end())
        return nullptr;
    auto chosen = above;
    if (above.freq() != freq && above != m_points.begin())
    {
        const auto below = Before(above);
        if (freq - below.freq() <= above.freq() - freq)
            chosen = below;
    }
    const TRACEPOINT& p = chosen.point();

    auto signal = std::make_unique<CSignal>();
    signal->SetFreq(freq);
    if (const CTraceState* state = p.pState)
    {
        const float peak = fCorrected(p.fMaxAmp, p.fCorrection1, p.fCorrection2);
        const float low = fCorrected(p.fMinAmp, p.fCorrection1, p.fCorrection2);
        const bool hasDetectorValue =
            m_nType == TRACETYPE_MAX || m_nType == TRACETYPE_MEASURED || m_nType == TRACETYPE_MIN;
        const float value = m_nType == TRACETYPE_MIN ? low : peak;
        switch (state->eGetDetector())
        {
        case DETECTOR_PEAK:
            if (hasDetectorValue)
                signal->SetPeakAmp(value);
            break;
        case DETECTOR_QUASI_PEAK:
            if (hasDetectorValue)
                signal->SetQPAmp(value);
            break;
        case DETECTOR_AVERAGE:
            if (hasDetectorValue)
                signal->SetAvgAmp(value);
            break;
        case DETECTOR_NONE:
            if (m_nType == TRACETYPE_AB)
                signal->SetABAmp(p.fMaxAmp);
            break;
        default:
            break;
        }
        signal->SetRBW(state->fGetRBW());
        signal->SetVBW(state->fGetVBW());
        signal->SetFreqUncertainty(state->fGetFreqUncert());
        signal->SetAttenuation(state->fGetAttenuation());
    }
    signal->SetTraceName(m_strName);
    signal->SetDateTime(m_dateTime);
    signal->SetAmbient(false);
    signal->SetPotentialAmbient(SIGSTATUS_NO);
    signal->SetCableCorrection(p.fCorrection1);
    signal->SetTransducerCorrection(p.fCorrection2);
    return signal.release();
}

void CCompositeTrace::FindPeaks(const CFreqRange* range, std::vector<CSignal*>& out,
                                double excursion, const LimitFunction& limitAt) const
{
    ReadLock lock(m_pLock);
    PeakSearch(range, out, excursion, limitAt);
}

void CCompositeTrace::FindPeaks(const CFreqRange* range, std::vector<CSignal*>& out,
                                double excursion, const CLimitMargin& margin, bool useMargin) const
{
    const CLimitLine* line = nullptr;
    if (const ISessionServices* session = pGetSessionServices())
        line = session->pGetLimitLine(margin.sGetName());
    FindPeaks(range, out, excursion, line, margin.nGetMargin(), useMargin);
}

void CCompositeTrace::FindPeaks(const CFreqRange* range, std::vector<CSignal*>& out,
                                double excursion, const CLimitLine* line, int marginValue,
                                bool useMargin) const
{
    LimitFunction limitAt;
    if (line)
    {
        if (useMargin)
            limitAt = [line, marginValue](double f)
            { return line->fGetMarginAtFreq(f, marginValue, FREQ_HZ, AMP_DBM); };
        else
            limitAt = [line](double f) { return line->fGetLimitAtFreq(f, FREQ_HZ, AMP_DBM); };
    }
    ReadLock lock(m_pLock);
    PeakSearch(range, out, excursion, limitAt);
}

void CCompositeTrace::PeakSearch(const CFreqRange* range, std::vector<CSignal*>& out,
                                 double excursion, const LimitFunction& limitAt) const
{
    if (excursion < 0 || m_points.empty())
        return;
    const double firstFreq = m_points.dFirstFreq();
    const double lastFreq = m_points.dLastFreq();
    const double start = range ? range->dGetStartFreq() : firstFreq;
    const double stop = range ? range->dGetStopFreq() : lastFreq;
    if (stop <= firstFreq || start >= lastFreq)
        return;

    const auto begin = m_points.lower_bound(start);
    const auto end = m_points.upper_bound(stop);
    std::vector<std::unique_ptr<CSignal>> found;
    auto add = [&](double freq)
    {
        if (CSignal* s = SignalAtFreq(freq))
            found.emplace_back(s);
    };

    if (excursion == 0)
    {
        for (auto it = begin; it != end; ++it)
        {
            if (!limitAt)
            {
                add(it.freq());
                continue;
            }
            const float limit = limitAt(it.freq());
            if (bHas(limit) && fPointValue(it.point()) > limit)
                add(it.freq());
        }
    }
    else
    {
        auto pos = begin;
        double peakFreq = NOFREQ;
        float peakAmp = NOVAL;
        while (pos != end && bFindPeak(pos, end, excursion, peakFreq, peakAmp))
        {
            if (!limitAt)
            {
                add(peakFreq);
                continue;
            }
            const float limit = limitAt(peakFreq);
            if (bHas(limit) && limit < peakAmp)
                add(peakFreq);
        }
    }
    out.reserve(out.size() + found.size());
    for (auto& s : found)
        out.push_back(s.release());
}

// From pos up to end: the reference r and the candidate start at pos's
// value; a rise of the excursion above r starts the climb, during which a
// higher point becomes the candidate and a fall of the excursion below the
// candidate ends the peak (true, pos left at that point). Before the climb a
// lower point lowers r and the candidate. A maximum without such a fall
// before the end is no peak.
bool CCompositeTrace::bFindPeak(CTracePoints::const_iterator& pos, CTracePoints::const_iterator end,
                                double excursion, double& peakFreq, float& peakAmp) const
{
    double r = fPointValue(pos.point());
    peakAmp = static_cast<float>(r);
    bool rising = false;
    for (; pos != end; ++pos)
    {
        const float x = fPointValue(pos.point());
        if (x - r >= excursion)
            rising = true;
        if (rising)
        {
            if (x > peakAmp)
            {
                peakAmp = x;
                peakFreq = pos.freq();
            }
            if (peakAmp - x >= excursion)
                return true;
        }
        else if (x < r)
        {
            r = x;
            peakAmp = x;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Persistence

bool CCompositeTrace::bMemMgr(CString memberName, void** buffer, long* size)
{
    const bool states = memberName == TRACE_STATES;
    if (!states && memberName != TRACE_POINTS)
        return CPersists::bMemMgr(memberName, buffer, size);
    std::vector<unsigned char>& image = states ? m_statesImage : m_pointsImage;
    if (*size == -1)
    {
        // Built when a save first asks for them, and only then: a trace
        // whose row is not written builds none.
        if (m_bSaving && !m_bImagesCurrent)
            BuildImages();
        *buffer = image.data();
        *size = static_cast<long>(image.size());
        return true;
    }
    if (*size < 0)
        return false;
    if (m_bImagesCurrent)
        FreeImages();
    TakeSpare(image, states ? Spare().states : Spare().points);
    image.assign(static_cast<std::size_t>(*size), 0);
    (states ? m_bStatesReceived : m_bPointsReceived) = true;
    *buffer = image.data();
    return true;
}

void CCompositeTrace::FreeImages()
{
    GiveKeptShare(m_nKeptImageBytes);
    m_nKeptImageBytes = 0;
    m_bImagesCurrent = false;
    GiveBack(m_statesImage, Spare().states);
    GiveBack(m_pointsImage, Spare().points);
    m_bStatesReceived = false;
    m_bPointsReceived = false;
}

void CCompositeTrace::KeepOrFreeImages()
{
    if (!m_bImagesCurrent)
    {
        FreeImages();
        return;
    }
    if (m_nKeptImageBytes != 0)
        return; // kept already
    const std::size_t bytes = m_statesImage.capacity() + m_pointsImage.capacity();
    if (bytes > 0 && bTakeKeptShare(bytes))
        m_nKeptImageBytes = bytes;
    else
        FreeImages();
}

void CCompositeTrace::BuildImages()
{
    TakeSpare(m_statesImage, Spare().states);
    TakeSpare(m_pointsImage, Spare().points);
    m_statesImage.clear();
    m_pointsImage.clear();

    std::unordered_map<const CTraceState*, std::int32_t> index;
    m_statesImage.reserve(m_states.size() * STATE_RECORD);
    std::int32_t n = 0;
    for (const auto& s : m_states)
    {
        unsigned char record[STATE_RECORD];
        Put32(record, static_cast<std::uint32_t>(nBandwidthToStored(s->fGetRBW())));
        Put32(record + 4, static_cast<std::uint32_t>(nBandwidthToStored(s->fGetVBW())));
        Put32(record + 8, static_cast<std::uint32_t>(s->eGetDetector()));
        PutFloat(record + 12, s->fGetFreqUncert());
        PutFloat(record + 16, s->fGetAttenuation());
        m_statesImage.insert(m_statesImage.end(), record, record + STATE_RECORD);
        index[s.get()] = n++;
    }

    // The records are put together in a small buffer and appended a run at
    // a time, so the image is written once and never filled beforehand.
    m_pointsImage.reserve(m_points.size() * POINT_RECORD);
    constexpr std::size_t RUN = 256;
    unsigned char run[RUN * POINT_RECORD];
    std::size_t inRun = 0;
    // The points of a segment share its state: the index is looked up once
    // for each run of points with one state.
    const CTraceState* lastState = nullptr;
    std::int32_t lastIndex = -1;
    m_points.ForEachRun(
        [&](const double* freqs, const TRACEPOINT* points, std::size_t count)
        {
            for (std::size_t k = 0; k < count; ++k)
            {
                const TRACEPOINT& point = points[k];
                if (point.pState != lastState)
                {
                    lastState = point.pState;
                    lastIndex = -1;
                    if (lastState)
                        if (auto found = index.find(lastState); found != index.end())
                            lastIndex = found->second;
                }
                PutPoint(run + inRun * POINT_RECORD, freqs[k], point, lastIndex);
                if (++inRun == RUN)
                {
                    m_pointsImage.insert(m_pointsImage.end(), run, run + sizeof run);
                    inRun = 0;
                }
            }
        });
    m_pointsImage.insert(m_pointsImage.end(), run, run + inRun * POINT_RECORD);
    m_bImagesCurrent = true;
}

void CCompositeTrace::Save(CDB* db, bool release, bool force)
{
    WriteLock lock(m_pLock);
    // The images stay for the next save while the trace is unchanged (as far
    // as the kept images' budget allows).
    struct Settle
    {
        CCompositeTrace* trace;
        ~Settle()
        {
            trace->m_bSaving = false;
            trace->KeepOrFreeImages();
        }
    } settle{this};
    m_bSaving = true;
    CPersists::Save(db, release, force);
}

void CCompositeTrace::Restore(CDB* db, bool lock, bool shallow)
{
    WriteLock guard(m_pLock);
    const bool wasInMemory = bInMemory();
    FreeImages();
    struct Settle
    {
        CCompositeTrace* trace;
        bool rebuild;
        ~Settle()
        {
            if (rebuild && trace->bInMemory())
            {
                try
                {
                    trace->TakeImages();
                }
                catch (const std::exception&) // runs while unwinding: reported by emptiness
                {
                    // Out of memory while rebuilding: the trace stays empty.
                    trace->m_points.clear();
                    trace->m_states.clear();
                }
            }
            trace->FreeImages();
        }
    } settle{this, !wasInMemory};
    CPersists::Restore(db, lock, shallow);
}

void CCompositeTrace::TakeImages()
{
    m_points.clear();
    m_states.clear();

    // Records by the block lengths, whole records only.
    const std::size_t nStates = m_statesImage.size() / STATE_RECORD;
    std::vector<const CTraceState*> states(nStates, nullptr);
    for (std::size_t i = 0; i < nStates; ++i)
    {
        const unsigned char* p = m_statesImage.data() + i * STATE_RECORD;
        CTraceState state(fBandwidthFromStored(static_cast<std::int32_t>(Get32(p))),
                          fBandwidthFromStored(static_cast<std::int32_t>(Get32(p + 4))),
                          static_cast<DETECTOR>(static_cast<std::int32_t>(Get32(p + 8))),
                          GetFloat(p + 12), GetFloat(p + 16));
        states[i] = pFindOrAddState(state);
    }

    const std::size_t nPoints = m_pointsImage.size() / POINT_RECORD;
    auto record = [&](std::size_t i, double& freq, TRACEPOINT& point)
    {
        const unsigned char* p = m_pointsImage.data() + i * POINT_RECORD;
        freq = std::bit_cast<double>(Get64(p));
        point.fMaxAmp = GetFloat(p + 8);
        point.fMinAmp = GetFloat(p + 12);
        point.fCorrection1 = GetFloat(p + 16);
        point.fCorrection2 = GetFloat(p + 20);
        const auto stateIndex = static_cast<std::int32_t>(Get32(p + 24));
        point.pState = stateIndex >= 0 && static_cast<std::size_t>(stateIndex) < nStates
                           ? states[static_cast<std::size_t>(stateIndex)]
                           : nullptr;
    };
    // Records in ascending frequency (as this program writes them) are taken
    // as they come.
    std::size_t i = 0;
    for (; i < nPoints; ++i)
    {
        double freq;
        TRACEPOINT point;
        record(i, freq, point);
        if (std::isnan(freq))
            continue; // no place in the trace
        if (!m_points.empty() && !(m_points.dLastFreq() < freq))
            break;
        m_points.PushBack(freq, point);
    }
    if (i == nPoints)
        return;

    // A block written out of order: by frequency, the first record of a
    // frequency kept.
    m_points.clear();
    std::vector<std::pair<double, std::size_t>> order;
    order.reserve(nPoints);
    for (std::size_t k = 0; k < nPoints; ++k)
    {
        const double freq = std::bit_cast<double>(Get64(m_pointsImage.data() + k * POINT_RECORD));
        if (!std::isnan(freq))
            order.emplace_back(freq, k);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [freq, k] : order)
    {
        if (!m_points.empty() && m_points.dLastFreq() == freq)
            continue;
        double f;
        TRACEPOINT point;
        record(k, f, point);
        m_points.PushBack(freq, point);
    }
}
