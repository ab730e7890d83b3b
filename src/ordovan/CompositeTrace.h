#pragma once
// CCompositeTrace: a named, coloured trace of a test assembled from receiver
// sweeps. Each swept segment is merged in so that every frequency keeps the
// highest and the lowest amplitude seen there, with the path corrections that
// belong to the maximum and the receiver settings (CTraceState) of the
// segment that last changed the point. The trace also remembers the
// frequency ranges that were actually swept.
//
// Stored columns, in this order: "Name", "Name X Position",
// "Name Y Position", "Color", "Type", "Date Time", "Frequecy Range" (the
// swept ranges, an embedded CPersistsVector<CFreqRange*,59>), "Trace States"
// and "Trace Points" (little-endian images of the states and the points, see
// CompositeTrace.cpp).
//
// Data structures: the points are a flat store sorted by frequency
// (CTracePoints: blocks of contiguous arrays), so a segment swept in
// ascending order merges in one pass over its span, a look-up is a binary
// search and a walk over a span reads contiguous memory; the states are an
// ordered set shared by the points; the swept ranges are a sorted list of
// disjoint ranges (the union of all added ranges, overlapping and touching
// ones merged), searched by bisection.
//
// Locking: the trace takes the reader/writer lock its owner gives it
// (SetLock; null means no locking): every operation that changes the trace
// holds it exclusively, every query shared. A caller must not hold that lock
// itself around a call (the lock is not recursive). Operations on two traces
// also take the other trace's lock (shared) when it is a different one.

#include "ordovan/TracePoints.h"
#include "persist/Exception.h"
#include "persist/Persists.h"
#include "platform/OleDateTime.h"
#include "platform/String.h"
#include "support/FreqRange.h"
#include "support/PersistsVector.h"
#include "support/ReceiverStateRecord.h"
#include "support/TraceState.h"
#include "toolwell/FreqBuckets.h"
#include "units/NoValueMarks.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <shared_mutex>
#include <vector>

class CLimitLine;
class CLimitMargin;
class CReceiverState;
class CSignal;
class CTrace;

// Kind of a composite trace and of the view asked of it.
enum TRACETYPE
{
    TRACETYPE_MAX = 0,         // maximum (max hold)
    TRACETYPE_MIN = 1,         // minimum (min hold)
    TRACETYPE_MEASURED = 2,    // measured
    TRACETYPE_CORRECTIONS = 3, // corrections
    TRACETYPE_AB = 7           // A-B
};

// Thrown by Insert and Replace when a correction trace has fewer buckets than
// the segment; the trace is left unchanged.
class CCorrectionSizeException : public CException
{
public:
    explicit CCorrectionSizeException(CString message) : m_message(std::move(message)) {}
    CString sGetMessage() const override { return m_message; }
    std::unique_ptr<CException> Clone() const override
    {
        return std::make_unique<CCorrectionSizeException>(*this);
    }

private:
    CString m_message;
};

class CCompositeTrace : public CPersists
{
    DECLARE_DYNCREATE(CCompositeTrace)

public:
    static constexpr WORD CLASS_ID = 4;
    using CFreqRangeVector = CPersistsVector<CFreqRange*, 59>;
    // A copy of the points (GetPoints).
    using PointMap = std::map<double, TRACEPOINT>;

    // Empty name, colour 0, type measured, label at 0, 0; dated now.
    explicit CCompositeTrace(bool basePart = false);
    CCompositeTrace(const CString& name, unsigned long colour, TRACETYPE type, double nameX,
                    double nameY, bool basePart = false);
    // Name, label position, colour, date-time and type, and copies of the
    // states, points and ranges; the copy uses other's lock.
    CCompositeTrace(const CCompositeTrace& other, bool basePart = false);
    // As the copy constructor; the target keeps its own lock.
    CCompositeTrace& operator=(const CCompositeTrace& other);
    ~CCompositeTrace() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CString sGetObjectName() const override;

    // The owner's reader/writer lock (null: none). Set it before the trace
    // is shared between threads.
    void SetLock(std::shared_mutex* lock) { m_pLock = lock; }
    std::shared_mutex* pGetLock() const { return m_pLock; }

    // Plain accessors; the setters do not mark the trace dirty.
    CString sGetName() const;
    void SetName(const CString& name);
    unsigned long GetColor() const;
    void SetColor(unsigned long colour);
    double dGetNameX() const;
    void SetNameX(double x);
    double dGetNameY() const;
    void SetNameY(double y);
    TRACETYPE eGetType() const;
    TRACETYPE eGetTraceType() const { return eGetType(); }
    void SetType(TRACETYPE type);
    COleDateTime GetDateTime() const;
    void SetDateTime(const COleDateTime& dateTime);

    // The detector of the lowest-frequency point's state; 847 without
    // points or state.
    DETECTOR eGetDetector() const;
    // First / last point's frequency; NOFREQ when empty.
    double dGetStartFreq() const;
    double dGetStopFreq() const;
    unsigned int nGetTotalPoints() const;
    // Points with a <= frequency <= b.
    unsigned int nGetTotalPointsInRange(double a, double b) const;

    // Merges one segment of count amplitudes swept with state (span, sweep
    // style and settings); the buckets' corrections are first[i] and
    // second[i]. Throws CCorrectionSizeException when a correction trace
    // has fewer than count buckets (or amplitudes is null with count > 0).
    void Insert(unsigned int count, const float* amplitudes, const CTrace& first,
                const CTrace& second, const CReceiverState& state);
    // Deletes the points of the state's span, then adds every bucket as a
    // new point. Same refusals as Insert.
    void Replace(unsigned int count, const float* amplitudes, const CTrace& first,
                 const CTrace& second, const CReceiverState& state);
    // Takes over the points of another trace of the same name between its
    // first and last frequency. Nothing for another name, an empty other or
    // the trace itself.
    void Replace(const CCompositeTrace& other);
    // Takes over the sweeps of one segment, gathered in a trace of their own
    // (swept): first the points with cleared->first <= frequency <=
    // cleared->second are deleted (none when cleared is empty), then each
    // point of swept is merged in as Insert merges a bucket (a new maximum
    // brings its corrections, a changed point takes swept's state) and
    // swept's ranges are added. All of it under one hold of the lock, so a
    // reader sees the span as it was or as swept, never emptied. Nothing for
    // the trace itself.
    void MergeSegment(const CCompositeTrace& swept,
                      const std::optional<std::pair<double, double>>& cleared);

    // Display buckets (see GetTrace in the .cpp): filled entries are
    // compacted to the front, the rest hold NOFREQ / NOVAL.
    void GetMaxTrace(double start, double stop, double* freqs, float* amps, unsigned int buckets,
                     INTERPOLATION scale, bool withCorrections) const;
    void GetMinTrace(double start, double stop, double* freqs, float* amps, unsigned int buckets,
                     INTERPOLATION scale, bool withCorrections) const;
    void GetCorrectionsTrace(double start, double stop, double* freqs, float* amps,
                             unsigned int buckets, INTERPOLATION scale) const;
    void GetABTrace(double start, double stop, double* freqs, float* amps, unsigned int buckets,
                    INTERPOLATION scale) const;

    // Amplitude at a frequency (exact point or linear interpolation); NOVAL
    // outside the points and for types other than 0, 1 and 7.
    float fGetAmpAtFreq(double freq, TRACETYPE type, bool withCorrections) const;
    // Both corrections at a frequency; NOVAL outside the points.
    void GetCorrectionAtFreq(double freq, float& first, float& second) const;
    // Types 0 and 7: the highest maximum among the points from freq to stop
    // (type 0 with its set corrections, compared so); type 1: the lowest
    // minimum with its set corrections. freq receives that point's
    // frequency, NOFREQ when there is none.
    float fGetAmpFromFreqRange(double& freq, double stop, TRACETYPE type) const;

    // Merges another composite: the upper and lower envelope of both.
    void MaxMinHold(const CCompositeTrace& other);
    // This trace minus other at each of this trace's points (the A-B trace).
    void Subtract(const CCompositeTrace& other);

    // A new signal (owned by the caller) for the point nearest to freq;
    // null when no point lies at or above freq.
    CSignal* pGetSignalAtFreq(double freq) const;

    // Appends new signals (owned by the caller) for the peaks of the range
    // (the whole trace when range is null), judged against a reference: the
    // limit (dBm) at a frequency, NOVAL where it has none. An empty function
    // means no limit line.
    using LimitFunction = std::function<float(double)>;
    void FindPeaks(const CFreqRange* range, std::vector<CSignal*>& out, double excursion,
                   const LimitFunction& limitAt) const;

    // As above against the current test's limit line named by margin (none
    // without a test or such a line); with useMargin against its margin line
    // of the margin's value.
    void FindPeaks(const CFreqRange* range, std::vector<CSignal*>& out, double excursion,
                   const CLimitMargin& margin, bool useMargin) const;
    // As above against a limit line (null: none): its limit in Hz and dBm
    // at each frequency, or with useMargin its margin line of marginValue dB.
    void FindPeaks(const CFreqRange* range, std::vector<CSignal*>& out, double excursion,
                   const CLimitLine* line, int marginValue, bool useMargin) const;

    // Deletes the points with start <= frequency <= stop; ranges stay.
    void DeleteTracePoints(double start, double stop);

    // The swept ranges as (start, stop) pairs, ascending.
    std::vector<std::pair<double, double>> GetRanges() const;
    // True unless some swept range holds freq.
    bool bInInvalidRange(double freq) const;
    // A copy of the points (frequency -> point); the states stay the trace's.
    PointMap GetPoints() const;
    // Copies of the states, in set order.
    std::vector<CTraceState> GetStates() const;

    void Save(CDB* db, bool release, bool force) override;
    void Restore(CDB* db, bool lock, bool shallow) override;
    bool bMemMgr(CString memberName, void** buffer, long* size) override;

protected:
    void CreateProps(bool force) override;

private:
    struct StateLess
    {
        using is_transparent = void;
        bool operator()(const std::unique_ptr<CTraceState>& a,
                        const std::unique_ptr<CTraceState>& b) const
        {
            return *a < *b;
        }
        bool operator()(const std::unique_ptr<CTraceState>& a, const CTraceState& b) const
        {
            return *a < b;
        }
        bool operator()(const CTraceState& a, const std::unique_ptr<CTraceState>& b) const
        {
            return a < *b;
        }
    };
    using StateSet = std::set<std::unique_ptr<CTraceState>, StateLess>;

    void Init(bool basePart);
    void CopyFrom(const CCompositeTrace& other);
    void ClearData();

    // The operations without locking (the public ones lock and call these).
    const CTraceState* pFindOrAddState(const CTraceState& state);
    const CTraceState* pMapState(const CTraceState* state);
    void InsertSegment(unsigned int count, const float* amplitudes, const CTrace& first,
                       const CTrace& second, const CReceiverState& state, bool replace);
    void AddRange(double start, double stop);
    bool bInvalid(double freq) const;
    void DeletePoints(double start, double stop);
    void GetTrace(double start, double stop, double* freqs, float* amps, unsigned int buckets,
                  INTERPOLATION scale, TRACETYPE type, bool withCorrections) const;
    float AmpAtFreq(double freq, TRACETYPE type, bool withCorrections) const;
    void CorrectionAtFreq(double freq, float& first, float& second) const;
    CSignal* SignalAtFreq(double freq) const;
    void PeakSearch(const CFreqRange* range, std::vector<CSignal*>& out, double excursion,
                    const LimitFunction& limitAt) const;
    bool bFindPeak(CTracePoints::const_iterator& pos, CTracePoints::const_iterator end,
                   double excursion, double& peakFreq, float& peakAmp) const;

    // Turns the received images into states and points.
    void TakeImages();
    // The images of the states and points as they are now.
    void BuildImages();
    // After a save: current images stay while the kept images' budget
    // allows, others are freed.
    void KeepOrFreeImages();
    void FreeImages();
    // Called by every change of the states or points: kept images no longer
    // tell them.
    void DropImages()
    {
        if (m_bImagesCurrent)
            FreeImages();
    }

    CString m_strName;
    double m_dNameX = 0.0;
    double m_dNameY = 0.0;
    unsigned long m_dwColor = 0;
    int m_nType = TRACETYPE_MEASURED;
    COleDateTime m_dateTime;
    CFreqRangeVector m_ranges;
    void* m_pStatesBlock = nullptr; // marks the managed block "Trace States"
    void* m_pPointsBlock = nullptr; // marks the managed block "Trace Points"

    CTracePoints m_points;
    StateSet m_states;

    // Images of the states and points while saving or restoring, and those
    // of an unchanged trace between saves (m_bImagesCurrent; the bytes it
    // holds of the kept images' budget in m_nKeptImageBytes).
    std::vector<unsigned char> m_statesImage;
    std::vector<unsigned char> m_pointsImage;
    bool m_bStatesReceived = false;
    bool m_bPointsReceived = false;
    bool m_bSaving = false;
    bool m_bImagesCurrent = false;
    std::size_t m_nKeptImageBytes = 0;

    std::shared_mutex* m_pLock = nullptr;
};
