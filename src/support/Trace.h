#pragma once
// CTrace: the amplitude of a signal over a frequency span, sampled in a fixed
// number of buckets: the receiver's sweep result, a correction trace of a
// signal path, the rendering of a correction table.
//
// Stored columns, in this order: "Start Freq", "Stop Freq", "Size" (the
// number of buckets), "Amp Points" (the amplitudes as consecutive 4-byte
// little-endian floats), "Freq Scale" (INTERPOLATION). A bucket without a
// value holds NOVAL.
//
// Amplitudes read from a file are taken from the stored block, rounded down
// to whole floats; when "Size" and the block disagree the smaller count
// wins, so the trace never reaches past its data.

#include "persist/Persists.h"
#include "toolwell/FreqBuckets.h"
#include "units/NoValueMarks.h"

#include <vector>

class CTrace : public CPersists
{
    DECLARE_DYNCREATE(CTrace)

public:
    static constexpr WORD CLASS_ID = 2;
    // nGetBktForFreq for a frequency without a bucket.
    static constexpr int NO_BUCKET = -1;

    // No buckets, span and scale not set.
    explicit CTrace(bool basePart = false);
    // n buckets of NOVAL.
    CTrace(unsigned int n, double start, double stop, INTERPOLATION scale, bool basePart = false);
    // n buckets with the given amplitudes (NOVAL when amplitudes is null).
    CTrace(unsigned int n, const float* amplitudes, double start, double stop, INTERPOLATION scale,
           bool basePart = false);
    CTrace(const CTrace& other, bool basePart = false);
    // The part of source from f1 to f2: start f1, stop f2, the source's scale
    // and the source's buckets from the bucket of f1 (the first bucket when
    // f1 is at or below the start) to the bucket of f2 (the last bucket when
    // f2 is at or above the stop). A range that misses the source gives no
    // buckets.
    CTrace(const CTrace& source, double f1, double f2, bool basePart = false);
    ~CTrace() override;

    // Copies span, scale and amplitudes.
    CTrace& operator=(const CTrace& other);
    // Bucket by bucket, up to the shorter trace: a NOVAL bucket takes other's
    // value; otherwise other's value is added unless it is NOVAL.
    CTrace& operator+=(const CTrace& other);

    // Unchecked bucket access.
    float& operator[](unsigned int i) { return m_amps[i]; }
    float operator[](unsigned int i) const { return m_amps[i]; }
    void SetAmplitude(float amplitude, unsigned int i) { m_amps[i] = amplitude; }

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    void Restore(CDB* db, bool lock, bool shallow) override;
    bool bMemMgr(CString memberName, void** buffer, long* size) override;

    // Plain stores; the trace is not marked dirty.
    void SetStartFreq(double f) { m_dStartFreq = f; }
    void SetStopFreq(double f) { m_dStopFreq = f; }
    void SetFreqScale(INTERPOLATION scale) { m_nFreqScale = scale; }
    double dGetStartFreq() const { return m_dStartFreq; }
    double dGetStopFreq() const { return m_dStopFreq; }
    unsigned int nGetPoints() const { return m_nSize; }
    INTERPOLATION eGetFreqScale() const { return static_cast<INTERPOLATION>(m_nFreqScale); }
    // The last bucket's index (-1 without buckets).
    int iUpperBound() const { return static_cast<int>(m_nSize) - 1; }
    // The amplitudes, nGetPoints of them.
    const float* pGetAmplitudes() const { return m_amps.data(); }

    // Every bucket to NOVAL.
    void ClearAmplitudes();
    // The bucket spacing |stop - start| / (n - 1).
    double dGetResolution() const;

    // The bucket of a frequency: NO_BUCKET outside the span (and without
    // buckets); n / 2 when start equals stop; 0 on a scale that is not set.
    int nGetBktForFreq(double freq) const;
    // The frequency of a bucket: start for bucket 0 (and when start equals
    // stop), stop for the last; NOFREQ past the last bucket or on a scale
    // that is not set.
    double dGetFreqAtBkt(unsigned int bucket) const;

    // NOVAL when the frequency has no bucket / past the last bucket.
    float fGetAmpAtFreq(double freq) const;
    float fGetAmpAtBkt(unsigned int bucket) const;
    // The largest amplitude of the buckets from f1 to f2 (see the range
    // constructor); NOVAL when the range misses the trace.
    float fGetAmpFromFreqRange(double f1, double f2) const;

protected:
    void CreateProps(bool force) override;
    // Turns the blocks received while restoring into the arrays and makes
    // every array agree with the bucket count (the smallest count wins).
    virtual void TakeReceivedBlocks();
    // The first and last source bucket of the range f1..f2; false when the
    // range misses the trace.
    bool bGetBucketRange(double f1, double f2, unsigned int& first, unsigned int& last) const;

    double m_dStartFreq = NOFREQ;
    double m_dStopFreq = NOFREQ;
    unsigned int m_nSize = 0;
    int m_nFreqScale = INTERPOLATION_NOT_SET;
    std::vector<float> m_amps; // m_nSize amplitudes

private:
    void Init(bool basePart);

    void* m_pAmpPointsBlock = nullptr; // marks the managed block "Amp Points"
    std::vector<unsigned char> m_receivedAmps;
    bool m_bAmpsReceived = false;
};
