#pragma once
// CAmpCorrection: the correction table of a piece of equipment (antenna
// factors, cable loss, pre-amplifier gain, a probe's transducer factor): a
// set of points, each a frequency in Hz with a correction, and the rule for
// reading a correction between two points.
//
// Stored columns, in this order: "Frequency Scale", "Amplitude Scale",
// "Frequency Units", "Amplitude Units" (int), "Factors" (the embedded point
// set), "Antenna Unit" (text). The frequency and amplitude units are the
// units in which the table is shown and exchanged; the points themselves are
// always in Hz. The amplitude scale is kept for the editors and the text
// file; the correction lookup does not use it.

#include "persist/Persists.h"
#include "platform/String.h"
#include "support/FreqAmp.h"
#include "support/PersistsObjSet.h"
#include "toolwell/FreqBuckets.h"
#include "units/Units.h"

#include <vector>

class CTrace;
class CTreeNode;

class CAmpCorrection : public CPersists
{
    DECLARE_DYNCREATE(CAmpCorrection)

public:
    static constexpr WORD CLASS_ID = 14;
    // The points, one per frequency, in ascending frequency.
    using CFactorSet = CPersistsObjSet<CFreqAmp, 37>;

    // Linear frequency scale, log amplitude scale, the application's
    // frequency unit, dB, no points, no antenna unit.
    explicit CAmpCorrection(bool basePart = false);
    // The scales, units and a copy of every point; the antenna unit starts empty.
    CAmpCorrection(const CAmpCorrection& other, bool basePart = false);
    ~CAmpCorrection() override;

    // The scales and units, and copies of the other's points in place of
    // this table's points; the antenna unit is not copied.
    CAmpCorrection& operator=(const CAmpCorrection& other);
    // Both scales, both units and the points (frequency and amplitude) equal;
    // the antenna unit is not compared.
    bool operator==(const CAmpCorrection& other) const;
    bool operator!=(const CAmpCorrection& other) const { return !(*this == other); }
    // False for an object of another class.
    virtual bool bIsEqual(const CPersists& other) const;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    // The node that holds the table (null: none, the default): every
    // change of the scales, units and points is asked of its change gate
    // first (CTreeNode::bChangeRefused), and a refused change leaves the
    // table as it was. Neither copied nor assigned.
    void SetHolder(const CTreeNode* holder) { m_pHolder = holder; }

    // Setters mark the table dirty when the value changes.
    void SetFreqScale(INTERPOLATION scale);
    void SetAmpScale(INTERPOLATION scale);
    void SetFreqUnits(FREQUNITS units);
    void SetAmpUnits(AMPUNITS units);
    INTERPOLATION eGetFreqScale() const { return static_cast<INTERPOLATION>(m_nFreqScale); }
    INTERPOLATION eGetAmpScale() const { return static_cast<INTERPOLATION>(m_nAmpScale); }
    FREQUNITS eGetFreqUnits() const { return static_cast<FREQUNITS>(m_nFreqUnits); }
    AMPUNITS eGetAmpUnits() const { return static_cast<AMPUNITS>(m_nAmpUnits); }

    // Plain stores of the antenna unit text (no dirty mark).
    void SetAntennaUnit(const CString& unit) { m_sAntennaUnit = unit; }
    const CString& sGetAntennaUnit() const { return m_sAntennaUnit; }

    // The frequencies of the lowest and the highest point; NOFREQ for both
    // when the table is empty.
    void GetCoveredFreqRange(double& low, double& high) const;

    // The correction at freq (Hz), in the table's own amplitude units (the
    // unit argument is not used). NOVAL outside the points, on a scale that
    // is neither linear nor log, when a log interpolation would take the
    // logarithm of a frequency that is not positive, and when a neighbouring
    // point has no value.
    float fGetCorrectionAtFreq(double freq, AMPUNITS units = AMP_DB) const;
    // Every bucket of trace gets the correction at the bucket's frequency
    // (NOVAL outside the table).
    void GetCorrectionTrace(CTrace& trace) const;

    // Adds a point. At a frequency that already has one, the larger
    // amplitude stays (on equal amplitudes the existing point).
    void Insert(const CFreqAmp& point);
    // Removes the point equal in frequency and amplitude, if any.
    void Delete(const CFreqAmp& point);
    // Removes the point at exactly freq, if any.
    void Delete(double freq);
    void DeleteAll();
    int Count() const { return static_cast<int>(m_Factors.size()); }
    const CFactorSet& GetFactors() const { return m_Factors; }
    // Appends a copy of every point, lowest frequency first.
    void GetCorrections(std::vector<CFreqAmp>& points) const;

    virtual bool bReportable() const { return true; }
    // The table as rich text (RTF): its frequency scale and units, then a
    // tab-separated table of the points with the frequencies in the
    // application's frequency unit. indent / 2 inches of left indent.
    virtual CString sGetReport(int indent) const;

protected:
    void CreateProps(bool force) override;

private:
    void Init(bool basePart);
    // Whether the holder's change gate refuses a change now.
    bool bRefused() const;

    int m_nFreqScale = INTERPOLATION_LINEAR;
    int m_nAmpScale = INTERPOLATION_LOG;
    int m_nFreqUnits = FREQ_MHZ;
    int m_nAmpUnits = AMP_DB;
    CFactorSet m_Factors;
    CString m_sAntennaUnit;
    const CTreeNode* m_pHolder = nullptr;
};
