/*
 * Implements a limit line as a tree node that holds a set of segments, plus scales, units, margin
 * and display values registered as stored properties. A lookup converts the caller's frequency
 * into the line's units, finds the covering segment through fLimitInLineUnits, interpolates with
 * fInterpolate and converts the amplitude back. A trace goes through GetLimitTrace, which sizes
 * each segment's share by trace buckets, gets its points from AppendSegmentPoints and puts gaps
 * where segments do not join. Every mutator asks bChangeRefused first, and the setters mark the
 * node dirty only when a stored value actually changed.
 */
#include "support/LimitLine.h"

#include <algorithm>
#include <cmath>
#include <exception>

IMPLEMENT_DYNCREATE(CLimitLine, CTreeNode)

namespace
{
// Stores a new value unless the change gate refuses the change of line.
template <class T, class V> bool Change(const CTreeNode& line, T& member, const V& value)
{
    // Equality is tested before the gate, so an unchanged value returns false without asking it.
    // The false result lets callers skip SetDirty both for no-ops and for refusals.
    if (member == static_cast<T>(value) || line.bChangeRefused())
        return false;
    member = static_cast<T>(value);
    return true;
}

// A gap of the polyline.
constexpr double GAP_FREQ = NOFREQ;
// Trace entries with this pair break the polyline between segments that do not join and fill
// unused entries; GetLimitTrace recognises a gap by its frequency alone.
constexpr float GAP_AMP = NOVAL;
} // namespace

// For a base part, neither persistence setup nor property registration happens here. Otherwise
// CreateProps(false) registers the properties only if none exist yet.
void CLimitLine::Init(bool basePart)
{
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CLimitLine::CLimitLine(bool basePart) : CTreeNode(true)
{
    Init(basePart);
}

CLimitLine::CLimitLine(const CString& name, const CString& shortName, INTERPOLATION freqScale,
                       INTERPOLATION ampScale, FREQUNITS freqUnits, AMPUNITS ampUnits,
                       unsigned short margin, bool basePart)
    : CTreeNode(true), m_strShortName(shortName), m_nFreqScale(freqScale), m_nAmpScale(ampScale),
      m_nFreqUnits(freqUnits), m_nAmpUnits(ampUnits), m_nMargin(margin)
{
    Init(basePart);
    CNamedPersist::SetName(name);
}

CLimitLine::CLimitLine(const CLimitLine& other, bool basePart)
    : CTreeNode(other, true), m_strShortName(other.m_strShortName),
      m_nFreqScale(other.m_nFreqScale), m_nAmpScale(other.m_nAmpScale),
      m_nFreqUnits(other.m_nFreqUnits), m_nAmpUnits(other.m_nAmpUnits), m_nMargin(other.m_nMargin),
      m_dNameX(other.m_dNameX), m_dNameY(other.m_dNameY), m_lColor(other.m_lColor),
      m_segments(other.m_segments), m_strNotes(other.m_strNotes)
{
    // The segment set is copied whole, whereas operator= clears it and reinserts each segment.
    Init(basePart);
}

CLimitLine::~CLimitLine() = default;

void CLimitLine::CreateProps(bool force)
{
    // Without force, an already filled property list is kept, so a second call does not register
    // twice. The AddProp calls follow the stored order given in the header, so reordering them
    // changes that order.
    if (!force && iGetNumProps() != 0)
        return;
    CTreeNode::CreateProps(true);
    AddProp("Short Name", &m_strShortName);
    AddProp("Freq Interpolation", &m_nFreqScale);
    AddProp("Amp Interpolation", &m_nAmpScale);
    AddProp("Freq Unit", &m_nFreqUnits);
    AddProp("Amp Unit", &m_nAmpUnits);
    AddProp("Margin", &m_nMargin);
    AddProp("Location X", &m_dNameX);
    AddProp("Location Y", &m_dNameY);
    AddProp("Color", &m_lColor);
    // The cast selects the AddProp overload taking a CPersists*, so the whole set becomes one
    // embedded member.
    AddProp("Segments", static_cast<CPersists*>(&m_segments));
    AddProp("Notes", &m_strNotes);
}

CTreeNode* CLimitLine::pClone() const
{
    try
    {
        // Only exceptions derived from std::exception, such as std::bad_alloc, become null; any
        // other exception propagates to the caller.
        return new CLimitLine(*this);
    }
    catch (const std::exception&) // construction failed: out of memory or our own failure
    {
        return nullptr;
    }
}

CLimitLine& CLimitLine::operator=(const CLimitLine& other)
{
    // Self-assignment and a refused change both return with nothing changed. Of the tree-node
    // part, only the name is taken from other.
    if (this == &other || bChangeRefused())
        return *this;
    CNamedPersist::SetName(other.sGetName());
    m_nFreqScale = other.m_nFreqScale;
    m_nAmpScale = other.m_nAmpScale;
    m_nFreqUnits = other.m_nFreqUnits;
    m_nAmpUnits = other.m_nAmpUnits;
    m_nMargin = other.m_nMargin;
    m_strShortName = other.m_strShortName;
    m_dNameX = other.m_dNameX;
    m_dNameY = other.m_dNameY;
    m_lColor = other.m_lColor;
    m_strNotes = other.m_strNotes;
    // The segments are inserted straight into the set, not through Insert, so the gate is not
    // asked again for each segment.
    m_segments.clear();
    for (const CSegment& segment : other.m_segments)
        m_segments.insert(segment);
    // The line is marked dirty even when every assigned value was already equal.
    SetDirty(true, false);
    return *this;
}

bool CLimitLine::operator==(const CLimitLine& other) const
{
    if (!CTreeNode::operator==(other))
        return false;
    // The four-iterator std::equal also fails when the segment counts differ; segments are
    // compared pairwise in set order.
    return m_strShortName == other.m_strShortName && m_nFreqScale == other.m_nFreqScale &&
           m_nAmpScale == other.m_nAmpScale && m_nFreqUnits == other.m_nFreqUnits &&
           m_nAmpUnits == other.m_nAmpUnits && m_nMargin == other.m_nMargin &&
           std::equal(m_segments.begin(), m_segments.end(), other.m_segments.begin(),
                      other.m_segments.end()) &&
           m_lColor == other.m_lColor && m_strNotes == other.m_strNotes;
}

bool CLimitLine::bIsEqual(const CPersists& other) const
{
    // A different class gives null and so false. A subclass of CLimitLine passes the cast and is
    // compared by CLimitLine's members only.
    const auto* line = dynamic_cast<const CLimitLine*>(&other);
    return line && *this == *line;
}

void CLimitLine::Insert(const CSegment& segment)
{
    // A segment the set already holds an equivalent of is ignored without asking the gate; the
    // gate is asked only when there is something to add.
    if (m_segments.count(segment) == 0 && !bChangeRefused())
        m_segments.insert(segment);
}

void CLimitLine::Delete(double startFreq, double stopFreq)
{
    // Both frequencies must match exactly, so a segment with the same start and a different stop
    // is not removed. The search is linear because it matches on two fields.
    auto it =
        std::find_if(m_segments.begin(), m_segments.end(),
                     [&](const CSegment& s)
                     { return s.dGetStartFreq() == startFreq && s.dGetStopFreq() == stopFreq; });
    if (it != m_segments.end() && !bChangeRefused())
        m_segments.erase(it);
}

void CLimitLine::Delete(const CSegment& segment)
{
    // Only the argument's frequencies pick the segment; its amplitudes are ignored.
    Delete(segment.dGetStartFreq(), segment.dGetStopFreq());
}

void CLimitLine::DeleteAll()
{
    // An empty set returns without asking the gate.
    if (!m_segments.empty() && !bChangeRefused())
        m_segments.clear();
}

CLimitLine::CSegmentSet::const_iterator CLimitLine::SetIterator(double freq) const
{
    // The comparison is exact, so a frequency inside a segment or one that differs by rounding
    // gives end().
    return std::find_if(m_segments.begin(), m_segments.end(),
                        [&](const CSegment& s) { return s.dGetStartFreq() == freq; });
}

void CLimitLine::GetSegmentData(unsigned int n, FREQAMPSEGMENT* segments) const
{
    // The caller must supply at least n records. Example: 3 segments and n = 5 copy records 0 to 2
    // and mark records 3 and 4 as empty; with n = 2 only the first two segments are copied.
    if (!segments)
        return;
    auto it = m_segments.begin();
    for (unsigned int i = 0; i < n; ++i)
    {
        FREQAMPSEGMENT& record = segments[i];
        if (it != m_segments.end())
        {
            record = {it->dGetStartFreq(), it->fGetStartAmp(), it->dGetStopFreq(),
                      it->fGetStopAmp()};
            ++it;
        }
        else
            record = {NOFREQ, NOVAL, NOFREQ, NOVAL};
    }
}

void CLimitLine::GetSegmentData(std::vector<CSegment>& segments) const
{
    // The vector is appended to, not cleared first.
    for (const CSegment& segment : m_segments)
        segments.push_back(segment);
}

float CLimitLine::fInterpolate(double f, double f1, float a1, double f2, float a2) const
{
    if (a1 == NOVAL || a2 == NOVAL)
        return NOVAL;
    // A zero-width segment returns the start amplitude, which avoids division by zero in both
    // formulas of along.
    if (f2 == f1)
        return a1;
    const bool linearFreq = m_nFreqScale == INTERPOLATION_LINEAR;
    // along places f between f1 and f2, either linearly or by a ratio of logarithms. Example on a
    // log axis: f1 = 10, f2 = 1000, f = 100 gives log10(10)/log10(100) = 0.5, which is halfway
    // from v1 to v2.
    const auto along = [&](double v1, double v2) -> double
    {
        if (linearFreq)
            return v1 + (v2 - v1) / (f2 - f1) * (f - f1);
        return v1 + std::log10(f / f1) / std::log10(f2 / f1) * (v2 - v1);
    };
    // A logarithmic axis has no place for frequencies that are not positive.
    const bool logDefined = f1 > 0 && f2 > 0 && f > 0;

    // The ends are converted to millivolts, the straight line is taken there, and the result is
    // converted back to the line's unit. Any frequency scale other than linear uses the log
    // formula here, so it needs all three frequencies positive.
    if (m_nAmpScale == INTERPOLATION_LINEAR)
    {
        if (!linearFreq && !logDefined)
            return NOVAL;
        const AMPUNITS unit = eGetAmpUnits();
        const float v1 = UnitsConvertAmp(a1, unit, AMP_MV);
        const float v2 = UnitsConvertAmp(a2, unit, AMP_MV);
        if (v1 == NOVAL || v2 == NOVAL)
            return NOVAL;
        return UnitsConvertAmp(static_cast<float>(along(v1, v2)), AMP_MV, unit);
    }
    // The amplitudes are interpolated as they are. A log frequency axis is accepted only for
    // exactly INTERPOLATION_LOG with positive frequencies. Example on a linear axis: f1 = 30, a1 =
    // 40, f2 = 230, a2 = 47, f = 130 gives 40 + 7 / 200 * 100 = 43.5.
    if (m_nAmpScale == INTERPOLATION_LOG)
    {
        if (linearFreq || (m_nFreqScale == INTERPOLATION_LOG && logDefined))
            return static_cast<float>(along(a1, a2));
    }
    return NOVAL;
}

float CLimitLine::fLimitInLineUnits(double f) const
{
    // Ends are tested before the open interior, so an exact end frequency returns the stored
    // amplitude even when fInterpolate would give NOVAL for the scales in use. The first matching
    // segment in set order wins.
    for (const CSegment& s : m_segments)
    {
        if (f == s.dGetStartFreq())
            return s.fGetStartAmp();
        if (f == s.dGetStopFreq())
            return s.fGetStopAmp();
        if (s.dGetStartFreq() < f && f < s.dGetStopFreq())
            return fInterpolate(f, s.dGetStartFreq(), s.fGetStartAmp(), s.dGetStopFreq(),
                                s.fGetStopAmp());
    }
    return NOVAL;
}

float CLimitLine::fGetLimitAtFreq(double freq, FREQUNITS freqUnits, AMPUNITS ampUnits) const
{
    // The query is converted into line units before the lookup. NOVAL returns early and is never
    // passed to the amplitude conversion.
    const double f = UnitsConvertFreq(freq, freqUnits, eGetFreqUnits());
    const float limit = fLimitInLineUnits(f);
    if (limit == NOVAL)
        return NOVAL;
    return UnitsConvertAmp(limit, eGetAmpUnits(), ampUnits);
}

float CLimitLine::fGetMarginAtFreq(double freq, FREQUNITS freqUnits, AMPUNITS ampUnits) const
{
    return fGetMarginAtFreq(freq, m_nMargin, freqUnits, ampUnits);
}

float CLimitLine::fGetMarginAtFreq(double freq, int margin, FREQUNITS freqUnits,
                                   AMPUNITS ampUnits) const
{
    const float limit = fGetLimitAtFreq(freq, freqUnits, ampUnits);
    if (limit == NOVAL)
        return NOVAL;
    // The margin is added after conversion, in the caller's amplitude unit. Example: a limit of 40
    // and a margin of -6 give 34.
    return limit + static_cast<float>(margin);
}

void CLimitLine::AppendSegmentPoints(const CSegment& segment, double lo, double hi, int n,
                                     std::vector<CPoint>& points) const
{
    // An end outside lo..hi is replaced by the limit at the clip frequency. That limit is looked
    // up over the whole line, not only this segment.
    double f1 = segment.dGetStartFreq();
    float a1 = segment.fGetStartAmp();
    double f2 = segment.dGetStopFreq();
    float a2 = segment.fGetStopAmp();
    if (lo > f1)
    {
        f1 = lo;
        a1 = fLimitInLineUnits(lo);
    }
    if (hi < f2)
    {
        f2 = hi;
        a2 = fLimitInLineUnits(hi);
    }
    // A segment spanning a single bucket contributes only its clipped start point.
    if (n == 1)
    {
        points.push_back({f1, a1});
        return;
    }
    // Points evenly spaced on the line's frequency axis.
    const bool logSpacing = m_nFreqScale != INTERPOLATION_LINEAR && f1 > 0 && f2 > 0;
    for (int i = 0; i < n; ++i)
    {
        // GetLimitTrace passes n >= 1 and n == 1 has returned above, so n - 1 is at least 1 here.
        const double t = static_cast<double>(i) / (n - 1);
        // The last point lands on the end exactly (the power would miss it
        // by a rounding step).
        const double f = i == n - 1   ? f2
                         : logSpacing ? f1 * std::pow(10.0, std::log10(f2 / f1) * t)
                                      : f1 + (f2 - f1) * t;
        // The interpolation receives f rounded to float precision, while the stored point keeps
        // the double frequency.
        const double fSingle = static_cast<float>(f);
        points.push_back({f, fInterpolate(fSingle, f1, a1, f2, a2)});
    }
}

void CLimitLine::GetLimitTrace(double start, double stop, double* freqs, float* amps,
                               unsigned int count, INTERPOLATION traceScale,
                               INTERPOLATION /*ampScale*/, FREQUNITS freqUnits,
                               AMPUNITS ampUnits) const
{
    // An empty line or null arrays leave the arrays untouched. From here on, every entry starts as
    // a gap.
    if (m_segments.empty() || !freqs || !amps)
        return;
    std::fill(freqs, freqs + count, GAP_FREQ);
    std::fill(amps, amps + count, GAP_AMP);

    const FREQUNITS lineFreq = eGetFreqUnits();
    const auto toCaller = [&](double f) { return UnitsConvertFreq(f, lineFreq, freqUnits); };
    // The comparison is made in the caller's units. A line wholly outside start..stop leaves all
    // entries as gaps, as does start == stop below.
    if (toCaller(m_segments.begin()->dGetStartFreq()) > stop ||
        toCaller(m_segments.rbegin()->dGetStopFreq()) < start)
        return;
    if (start == stop)
        return;

    // lo and hi are in line units, for clipping in AppendSegmentPoints.
    const double lo = UnitsConvertFreq(start, freqUnits, lineFreq);
    const double hi = UnitsConvertFreq(stop, freqUnits, lineFreq);
    std::vector<CPoint> points;
    for (const CSegment& segment : m_segments)
    {
        const double segStart = toCaller(segment.dGetStartFreq());
        const double segStop = toCaller(segment.dGetStopFreq());
        // A segment that starts before start begins at bucket 0, and one that ends past stop is
        // cut at the bucket of stop. A -1 from nGetBktForFreq, or an inverted range, skips the
        // segment.
        const int first =
            segStart >= start ? nGetBktForFreq(segStart, start, stop, count, traceScale) : 0;
        const int last = segStop > stop ? nGetBktForFreq(stop, start, stop, count, traceScale)
                                        : nGetBktForFreq(segStop, start, stop, count, traceScale);
        if (first == -1 || last == -1 || last < first)
            continue;
        // The segment gets one point per bucket it spans. Example: buckets 3 to 7 give 5 points.
        AppendSegmentPoints(segment, lo, hi, last - first + 1, points);
        // A segment that starts exactly at this stop continues the polyline; otherwise a gap entry
        // follows. The search runs over all segments for each segment.
        const bool continued = std::any_of(
            m_segments.begin(), m_segments.end(),
            [&](const CSegment& next) { return next.dGetStartFreq() == segment.dGetStopFreq(); });
        if (!continued)
            points.push_back({GAP_FREQ, GAP_AMP});
        // Collection stops once count points exist; any excess is cut off by n below.
        if (points.size() >= count)
            break;
    }

    const AMPUNITS lineAmp = eGetAmpUnits();
    const std::size_t n = std::min<std::size_t>(points.size(), count);
    for (std::size_t i = 0; i < n; ++i)
    {
        // Gap entries already hold the gap pair from the fill above; the other entries are
        // converted to the caller's units.
        if (points[i].dFreq == GAP_FREQ)
            continue; // the entry is a gap already
        freqs[i] = toCaller(points[i].dFreq);
        amps[i] = UnitsConvertAmp(points[i].fAmp, lineAmp, ampUnits);
    }
}

void CLimitLine::GetMarginTrace(double start, double stop, double* freqs, float* amps,
                                unsigned int count, INTERPOLATION traceScale,
                                INTERPOLATION ampScale, FREQUNITS freqUnits,
                                AMPUNITS ampUnits) const
{
    GetMarginTrace(m_nMargin, start, stop, freqs, amps, count, traceScale, ampScale, freqUnits,
                   ampUnits);
}

void CLimitLine::GetMarginTrace(int margin, double start, double stop, double* freqs, float* amps,
                                unsigned int count, INTERPOLATION traceScale,
                                INTERPOLATION ampScale, FREQUNITS freqUnits,
                                AMPUNITS ampUnits) const
{
    // Without segments the caller's arrays stay as they are, also here.
    if (m_segments.empty() || !freqs || !amps)
        return;
    // The margin is added in the caller's amplitude unit. Gaps and unused entries carry NOVAL and
    // are skipped.
    GetLimitTrace(start, stop, freqs, amps, count, traceScale, ampScale, freqUnits, ampUnits);
    for (unsigned int i = 0; i < count; ++i)
        if (amps[i] != NOVAL)
            amps[i] += static_cast<float>(margin);
}

double CLimitLine::dFreqPerBkt(unsigned int n) const
{
    if (m_segments.empty() || n == 0)
        return 0.0;
    // The span is in the line's frequency units. Example: segments from 30 to 1000 with n = 97
    // give 970 / 97 = 10.
    return std::fabs(m_segments.rbegin()->dGetStopFreq() - m_segments.begin()->dGetStartFreq()) / n;
}

void CLimitLine::SetFreqScale(INTERPOLATION scale)
{
    // Change returns false both for an equal value and for a refusal, so SetDirty runs only after
    // a stored change. The setters below repeat this pattern.
    if (Change(*this, m_nFreqScale, scale))
        SetDirty(true, false);
}

void CLimitLine::SetAmpScale(INTERPOLATION scale)
{
    if (Change(*this, m_nAmpScale, scale))
        SetDirty(true, false);
}

void CLimitLine::SetFreqUnits(FREQUNITS units)
{
    if (Change(*this, m_nFreqUnits, units))
        SetDirty(true, false);
}

void CLimitLine::SetAmpUnits(AMPUNITS units)
{
    if (Change(*this, m_nAmpUnits, units))
        SetDirty(true, false);
}

void CLimitLine::SetMargin(int margin)
{
    if (Change(*this, m_nMargin, margin))
        SetDirty(true, false);
}

void CLimitLine::SetShortName(const CString& shortName)
{
    if (Change(*this, m_strShortName, shortName))
        SetDirty(true, false);
}

void CLimitLine::SetColor(unsigned long color)
{
    if (Change(*this, m_lColor, color))
        SetDirty(true, false);
}

void CLimitLine::SetNotes(const CString& notes)
{
    if (Change(*this, m_strNotes, notes))
        SetDirty(true, false);
}

void CLimitLine::SetNameX(double x)
{
    if (Change(*this, m_dNameX, x))
        SetDirty(true, false);
}

void CLimitLine::SetNameY(double y)
{
    if (Change(*this, m_dNameY, y))
        SetDirty(true, false);
}
