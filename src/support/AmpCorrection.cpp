/*
 * Keeps an amplitude correction table: frequency and amplitude points in a set ordered by
 * frequency, plus the scales and units they are read with. CreateProps registers the fields as
 * persistent properties. Every change first asks the holder, through bRefused, whether changes are
 * refused. At an exact point a lookup returns the stored amplitude; between points it interpolates
 * the two neighbours on the frequency scale; outside the covered range it gives NOVAL. sGetReport
 * lays the table out as rich text, with tab stops sized to its columns.
 */
#include "support/AmpCorrection.h"

#include "platform/ResourceStrings.h"
#include "richtext/RichText.h"
#include "richtext/TableStops.h"
#include "support/Trace.h"
#include "support/TreeNode.h"
#include "toolwell/AppAccess.h"
#include "toolwell/UnitNames.h"
#include "units/NoValueMarks.h"

#include <algorithm>
#include <cmath>
#include <iterator>

IMPLEMENT_DYNCREATE(CAmpCorrection, CPersists)

namespace
{
// The program's text numbered id; empty when there is none.
CString Text(unsigned int id)
{
    // A missing resource gives an empty text, so the report still builds, with blank labels.
    return resource_strings::Load(id).value_or(CString());
}

// Amplitude between (fa, Aa) and (fb, Ab) at f, fa < f < fb.
float Interpolate(int scale, double f, const CFreqAmp& a, const CFreqAmp& b)
{
    const double fa = a.dGetFreq();
    const double fb = b.dGetFreq();
    const double aa = a.fGetAmp();
    const double ab = b.fGetAmp();
    // A missing amplitude at either end makes the result missing, rather than a number computed
    // from NOVAL.
    if (a.fGetAmp() == NOVAL || b.fGetAmp() == NOVAL)
        return NOVAL;
    double result = 0.0;
    switch (scale)
    {
    case INTERPOLATION_LINEAR:
        // Linear: between (100 Hz, 2) and (200 Hz, 4), 150 Hz gives 2 + 50*2/100 = 3.
        result = aa + (f - fa) * (ab - aa) / (fb - fa);
        break;
    case INTERPOLATION_LOG:
        // A point at 0 Hz (or below) has no logarithm.
        if (fa <= 0.0 || f <= 0.0)
            return NOVAL;
        // Logarithmic in frequency: between (10 Hz, 0) and (1000 Hz, 4), 100 Hz gives 0 +
        // (2-1)*4/(3-1) = 2.
        result =
            aa + (std::log10(f) - std::log10(fa)) * (ab - aa) / (std::log10(fb) - std::log10(fa));
        break;
    default:
        return NOVAL;
    }
    // Infinite and NaN results become NOVAL.
    return std::isfinite(result) ? static_cast<float>(result) : NOVAL;
}
} // namespace

void CAmpCorrection::Init(bool basePart)
{
    // Only a complete object (basePart false) sets up persistence and registers its properties
    // here.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CAmpCorrection::CAmpCorrection(bool basePart) : CPersists(true), m_nFreqUnits(eGetAppFreqUnit())
{
    Init(basePart);
}

CAmpCorrection::CAmpCorrection(const CAmpCorrection& other, bool basePart)
    : CPersists(true), m_nFreqScale(other.m_nFreqScale), m_nAmpScale(other.m_nAmpScale),
      m_nFreqUnits(other.m_nFreqUnits), m_nAmpUnits(other.m_nAmpUnits), m_Factors(other.m_Factors)
{
    Init(basePart);
}

CAmpCorrection::~CAmpCorrection() = default;

CAmpCorrection& CAmpCorrection::operator=(const CAmpCorrection& other)
{
    if (this == &other)
        return *this;
    // The points are copied one by one into the cleared set, so this table holds its own copies.
    CPersists::operator=(other);
    m_nFreqScale = other.m_nFreqScale;
    m_nAmpScale = other.m_nAmpScale;
    m_nFreqUnits = other.m_nFreqUnits;
    m_nAmpUnits = other.m_nAmpUnits;
    m_Factors.clear();
    for (const CFreqAmp& point : other.m_Factors)
        m_Factors.insert(CFreqAmp(point));
    return *this;
}

bool CAmpCorrection::operator==(const CAmpCorrection& other) const
{
    // Points are compared pairwise in frequency order, so equal tables need the same number of
    // points and equal points.
    return m_nFreqScale == other.m_nFreqScale && m_nAmpScale == other.m_nAmpScale &&
           m_nFreqUnits == other.m_nFreqUnits && m_nAmpUnits == other.m_nAmpUnits &&
           std::equal(m_Factors.begin(), m_Factors.end(), other.m_Factors.begin(),
                      other.m_Factors.end(),
                      [](const CFreqAmp& a, const CFreqAmp& b) { return a == b; });
}

bool CAmpCorrection::bIsEqual(const CPersists& other) const
{
    // Anything that is not a CAmpCorrection compares unequal.
    const CAmpCorrection* table = dynamic_cast<const CAmpCorrection*>(&other);
    return table && *this == *table;
}

void CAmpCorrection::CreateProps(bool force)
{
    // Without force, a table that already has properties keeps them, and nothing is registered
    // twice.
    if (!force && iGetNumProps() != 0)
        return;
    CPersists::CreateProps(true);
    AddProp("Frequency Scale", &m_nFreqScale);
    AddProp("Amplitude Scale", &m_nAmpScale);
    AddProp("Frequency Units", &m_nFreqUnits);
    AddProp("Amplitude Units", &m_nAmpUnits);
    AddProp("Factors", static_cast<CPersists*>(&m_Factors));
    AddProp("Antenna Unit", &m_sAntennaUnit);
}

void CAmpCorrection::SetFreqScale(INTERPOLATION scale)
{
    // Setting the same value, or a change the holder refuses, leaves the table untouched and does
    // not mark it dirty.
    if (m_nFreqScale == scale || bRefused())
        return;
    m_nFreqScale = scale;
    SetDirty(true, false);
}

void CAmpCorrection::SetAmpScale(INTERPOLATION scale)
{
    if (m_nAmpScale == scale || bRefused())
        return;
    m_nAmpScale = scale;
    SetDirty(true, false);
}

void CAmpCorrection::SetFreqUnits(FREQUNITS units)
{
    if (m_nFreqUnits == units || bRefused())
        return;
    m_nFreqUnits = units;
    SetDirty(true, false);
}

void CAmpCorrection::SetAmpUnits(AMPUNITS units)
{
    if (m_nAmpUnits == units || bRefused())
        return;
    m_nAmpUnits = units;
    SetDirty(true, false);
}

void CAmpCorrection::GetCoveredFreqRange(double& low, double& high) const
{
    if (m_Factors.empty())
    {
        // Both ends are NOFREQ for an empty table.
        low = high = NOFREQ;
        return;
    }
    low = m_Factors.begin()->dGetFreq();
    high = m_Factors.rbegin()->dGetFreq();
}

float CAmpCorrection::fGetCorrectionAtFreq(double freq, AMPUNITS) const
{
    if (m_Factors.empty() || std::isnan(freq))
        return NOVAL;
    // Frequencies below the first point or above the last are not extrapolated.
    if (freq < m_Factors.begin()->dGetFreq() || freq > m_Factors.rbegin()->dGetFreq())
        return NOVAL;
    // The first point at or above freq; there is one, freq is in range.
    auto above = m_Factors.lower_bound(CFreqAmp(freq, NOVAL, true));
    if (above->dGetFreq() == freq)
        return above->fGetAmp();
    // Here above is never the first point: a freq equal to the first frequency returns at the
    // exact match above, so std::prev is valid.
    auto below = std::prev(above);
    return Interpolate(m_nFreqScale, freq, *below, *above);
}

void CAmpCorrection::GetCorrectionTrace(CTrace& trace) const
{
    // Amplitudes are cleared first, so a table that does not overlap the trace leaves it empty.
    // Buckets outside the table's range get NOVAL from fGetCorrectionAtFreq.
    trace.ClearAmplitudes();
    if (m_Factors.empty())
        return;
    if (trace.dGetStopFreq() < m_Factors.begin()->dGetFreq() ||
        trace.dGetStartFreq() > m_Factors.rbegin()->dGetFreq())
        return;
    for (unsigned int i = 0; i < trace.nGetPoints(); ++i)
        trace.SetAmplitude(fGetCorrectionAtFreq(trace.dGetFreqAtBkt(i)), i);
}

bool CAmpCorrection::bRefused() const
{
    // Without a holder, no change is refused.
    return m_pHolder && m_pHolder->bChangeRefused();
}

void CAmpCorrection::Insert(const CFreqAmp& point)
{
    // find matches on the ordering key, so a point at an existing frequency finds that entry even
    // with another amplitude.
    auto found = m_Factors.find(point);
    if (found == m_Factors.end())
    {
        if (!bRefused())
            m_Factors.insert(CFreqAmp(point));
        return;
    }
    // At an existing frequency, only a larger amplitude replaces the stored one: inserting 3 over
    // a stored 5 keeps 5. A NaN amplitude never compares larger.
    if (!(point.fGetAmp() > found->fGetAmp()) || bRefused())
        return;
    // The frequency (the ordering key) stays, so the point is changed in
    // its own node and keeps its identity.
    auto node = m_Factors.extract(found);
    node.value().SetAmp(point.fGetAmp());
    m_Factors.insert(std::move(node));
}

void CAmpCorrection::Delete(const CFreqAmp& point)
{
    auto found = m_Factors.find(point);
    // Only an exact match, amplitude included, is removed. Delete(double) removes by frequency
    // alone.
    if (found != m_Factors.end() && *found == point && !bRefused())
        m_Factors.erase(found);
}

void CAmpCorrection::Delete(double freq)
{
    auto found = m_Factors.find(CFreqAmp(freq, NOVAL, true));
    if (found != m_Factors.end() && !bRefused())
        m_Factors.erase(found);
}

void CAmpCorrection::DeleteAll()
{
    if (!m_Factors.empty() && !bRefused())
        m_Factors.clear();
}

void CAmpCorrection::GetCorrections(std::vector<CFreqAmp>& points) const
{
    // Appends to points without clearing it first.
    for (const CFreqAmp& point : m_Factors)
        points.emplace_back(point);
}

CString CAmpCorrection::sGetReport(int indent) const
{
    CRichText report;
    report.PutIndentation(static_cast<float>(indent / 2));

    report.AppendText(Text(1471) + " : " + Text(static_cast<unsigned int>(m_nFreqScale)));
    report.PutReturn();
    report.AppendText(Text(1528) + " " + Text(1535) + " : " +
                      Text(static_cast<unsigned int>(m_nFreqUnits)));
    report.PutReturn();

    // The cells of the table: the header, then one row a point.
    const CString freqHeader = Text(1528);
    const CString ampHeader = Text(1529);
    const FREQUNITS appUnit = static_cast<FREQUNITS>(eGetAppFreqUnit());
    const int ampDecimals = nGetAmpPrecision(AMP_DB);
    std::vector<std::pair<CString, CString>> rows;
    rows.reserve(m_Factors.size());
    // The cells are formatted first, so the widths are measured on the exact strings written:
    // frequencies in the program's unit with two decimals, amplitudes with the dB precision.
    for (const CFreqAmp& point : m_Factors)
        rows.emplace_back(
            CString::Formatted("%.2f", UnitsConvertFreq(point.dGetFreq(), FREQ_HZ, appUnit)),
            CString::Formatted("%.*f", ampDecimals, static_cast<double>(point.fGetAmp())));

    // Tab stops after the widest text of each column (the header in bold)
    // and the gap between columns.
    CRichText measure(report.GetCharFormat());
    // The widths are measured in a separate document with the report's format, so turning bold on
    // for the headers does not change the report.
    int width1 = 0;
    int width2 = 0;
    for (const auto& [freq, amp] : rows)
    {
        width1 = std::max(width1, measure.GetTextWidth(freq));
        width2 = std::max(width2, measure.GetTextWidth(amp));
    }
    measure.SetSelBold(true);
    width1 = std::max(width1, measure.GetTextWidth(freqHeader));
    width2 = std::max(width2, measure.GetTextWidth(ampHeader));
    // The stops are set before any table text is appended: widths {1800, 900} give stops 1920 and
    // 2940.
    report.SetTabStops(table_stops::Stops({width1, width2}));

    // The previous bold state is restored after the header, so the rows are written in the
    // report's own weight.
    const bool wasBold = report.SelIsBold();
    report.SetSelBold(true);
    report.AppendText(freqHeader);
    report.PutTab();
    report.AppendText(ampHeader);
    report.SetSelBold(wasBold);
    // Two returns leave a blank line between the header and the rows.
    report.PutReturn(2);
    for (const auto& [freq, amp] : rows)
    {
        report.AppendText(freq);
        report.PutTab();
        report.AppendText(amp);
        report.PutReturn();
    }
    return report.GetTextRTF();
}
