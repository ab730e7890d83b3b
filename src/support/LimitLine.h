#pragma once
// CLimitLine: the emission limit of a standard as a tree node of the
// resource library (and of a test's copy of it): a chain of straight
// segments over frequency with display properties (short name, label
// position, colour, notes) and a default margin in dB.
//
// The segments keep the numbers of their standard: their frequencies and
// amplitudes are in the line's own frequency and amplitude units. The set
// holds at most one segment per start frequency.
//
// The limit at a frequency comes from the first segment (in order of start
// frequency) that covers it; where the stop of one segment meets the start
// of the next, the earlier segment's stop amplitude is the limit. Between
// the ends of a segment the amplitude is interpolated by the line's scales:
//   amplitude scale Log (1533): in the line's unit, over a linear frequency
//     axis (frequency scale Linear, 1532) or a logarithmic one (Log, 1533);
//   amplitude scale Linear (1532): in millivolts, over a linear frequency
//     axis (Linear) or a logarithmic one (any other frequency scale).
// Frequencies no segment covers, a logarithm of a frequency that is not
// positive, ends without value and other scale combinations give NOVAL.
//
// Walks over the segments keep their own positions (local iterators), so
// that the line can be read from several places at once.
//
// Stored members after those of CTreeNode, in this order: "Short Name",
// "Freq Interpolation", "Amp Interpolation", "Freq Unit", "Amp Unit",
// "Margin" (int), "Location X", "Location Y" (double), "Color" (unsigned
// long), "Segments" (the embedded segment set), "Notes".
//
// Every change of the segments and of the stored values is asked of the
// change gate first (CTreeNode::bChangeRefused): a refused change leaves
// the line as it was.

#include "platform/String.h"
#include "support/FreqAmpSegment.h"
#include "support/PersistsObjSet.h"
#include "support/Segment.h"
#include "support/TreeNode.h"
#include "toolwell/FreqBuckets.h"
#include "units/Units.h"

#include <vector>

class CLimitLine : public CTreeNode
{
    DECLARE_DYNCREATE(CLimitLine)

public:
    static constexpr WORD CLASS_ID = 8;
    using CSegmentSet = CPersistsObjSet<CSegment, 40>;

    // No segments, log/log, MHz and dBuV, margin -6 dB, red.
    explicit CLimitLine(bool basePart = false);
    // The given values and no segments; the name is set without a rename
    // notification. The margin is widened from 16 bits.
    CLimitLine(const CString& name, const CString& shortName, INTERPOLATION freqScale,
               INTERPOLATION ampScale, FREQUNITS freqUnits, AMPUNITS ampUnits,
               unsigned short margin, bool basePart = false);
    // The tree-node part, every member and every segment.
    CLimitLine(const CLimitLine& other, bool basePart = false);
    ~CLimitLine() override;

    // A copy made by the copy constructor; null on failure.
    CTreeNode* pClone() const override;
    // Name, scales, units, margin, short name, label position, colour, notes
    // and segments (the old ones removed first); marks the line dirty.
    // Nothing when the change gate refuses the change.
    CLimitLine& operator=(const CLimitLine& other);
    // The tree-node parts, short name, scales, units, margin, segments
    // (pairwise), colour and notes equal; the label position is not compared.
    bool operator==(const CLimitLine& other) const;
    bool operator!=(const CLimitLine& other) const { return !(*this == other); }
    using CTreeNode::operator==;
    using CTreeNode::operator!=;
    // False for another class.
    bool bIsEqual(const CPersists& other) const override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    // Adds a copy (not when a segment with that start frequency exists).
    void Insert(const CSegment& segment);
    // Removes the first segment whose start and stop frequencies both equal
    // the given ones; nothing when none does.
    void Delete(double startFreq, double stopFreq);
    void Delete(const CSegment& segment);
    void DeleteAll();
    unsigned int Count() const { return static_cast<unsigned int>(m_segments.size()); }
    // The segments in order of start frequency, for walks of the caller's own.
    const CSegmentSet& GetSegments() const { return m_segments; }
    // The position of the segment that starts exactly at freq, or the end.
    CSegmentSet::const_iterator SetIterator(double freq) const;

    // The segments in order into the first n records; records past the last
    // segment get NOFREQ frequencies and NOVAL amplitudes.
    void GetSegmentData(unsigned int n, FREQAMPSEGMENT* segments) const;
    // Appends copies of all segments in order.
    void GetSegmentData(std::vector<CSegment>& segments) const;

    // The limit at freq (given in freqUnits) in ampUnits; NOVAL where the
    // line has none.
    float fGetLimitAtFreq(double freq, FREQUNITS freqUnits, AMPUNITS ampUnits) const;
    // The limit plus the line's own margin / plus margin; NOVAL stays.
    float fGetMarginAtFreq(double freq, FREQUNITS freqUnits, AMPUNITS ampUnits) const;
    float fGetMarginAtFreq(double freq, int margin, FREQUNITS freqUnits, AMPUNITS ampUnits) const;

    // Fills count entries of freqs and amps with the line as a polyline over
    // start..stop (in freqUnits, the amplitudes in ampUnits), for a trace of
    // count buckets on traceScale. Each segment gives as many points as the
    // buckets it spans; where no segment continues a segment's stop, a gap
    // (NOFREQ, NOVAL) follows; unused entries are gaps. A line without
    // segments leaves the arrays as they are. ampScale is not used: the
    // line's own scales decide the interpolation.
    void GetLimitTrace(double start, double stop, double* freqs, float* amps, unsigned int count,
                       INTERPOLATION traceScale, INTERPOLATION ampScale, FREQUNITS freqUnits,
                       AMPUNITS ampUnits) const;
    // The limit trace with the line's own margin / with margin added to
    // every amplitude that has a value.
    void GetMarginTrace(double start, double stop, double* freqs, float* amps, unsigned int count,
                        INTERPOLATION traceScale, INTERPOLATION ampScale, FREQUNITS freqUnits,
                        AMPUNITS ampUnits) const;
    void GetMarginTrace(int margin, double start, double stop, double* freqs, float* amps,
                        unsigned int count, INTERPOLATION traceScale, INTERPOLATION ampScale,
                        FREQUNITS freqUnits, AMPUNITS ampUnits) const;

    // |stop of the last segment - start of the first| / n; 0 without
    // segments or for n = 0.
    double dFreqPerBkt(unsigned int n) const;

    // Setters mark the line dirty only when the value changes.
    void SetFreqScale(INTERPOLATION scale);
    void SetAmpScale(INTERPOLATION scale);
    void SetFreqUnits(FREQUNITS units);
    void SetAmpUnits(AMPUNITS units);
    void SetMargin(int margin);
    void SetShortName(const CString& shortName);
    void SetColor(unsigned long color);
    void SetNotes(const CString& notes);
    void SetNameX(double x);
    void SetNameY(double y);
    INTERPOLATION eGetFreqScale() const { return static_cast<INTERPOLATION>(m_nFreqScale); }
    INTERPOLATION eGetAmpScale() const { return static_cast<INTERPOLATION>(m_nAmpScale); }
    FREQUNITS eGetFreqUnits() const { return static_cast<FREQUNITS>(m_nFreqUnits); }
    AMPUNITS eGetAmpUnits() const { return static_cast<AMPUNITS>(m_nAmpUnits); }
    int nGetMargin() const { return m_nMargin; }
    CString sGetShortName() const { return m_strShortName; }
    unsigned long GetColor() const { return m_lColor; }
    CString sGetNotes() const { return m_strNotes; }
    double dGetNameX() const { return m_dNameX; }
    double dGetNameY() const { return m_dNameY; }

protected:
    void CreateProps(bool force) override;

private:
    void Init(bool basePart);
    // The limit at f, in the line's own units.
    float fLimitInLineUnits(double f) const;
    // Interpolation between (f1, a1) and (f2, a2) at f by the line's scales,
    // amplitudes in the line's unit.
    float fInterpolate(double f, double f1, float a1, double f2, float a2) const;
    // The points of one segment clipped to lo..hi (line units), appended to points.
    struct CPoint
    {
        double dFreq;
        float fAmp;
    };
    void AppendSegmentPoints(const CSegment& segment, double lo, double hi, int n,
                             std::vector<CPoint>& points) const;

    CString m_strShortName;
    int m_nFreqScale = INTERPOLATION_LOG;
    int m_nAmpScale = INTERPOLATION_LOG;
    int m_nFreqUnits = FREQ_MHZ;
    int m_nAmpUnits = AMP_DBUV;
    int m_nMargin = -6;
    double m_dNameX = 0.0;
    double m_dNameY = 0.0;
    unsigned long m_lColor = 255;
    CSegmentSet m_segments;
    CString m_strNotes;
};
