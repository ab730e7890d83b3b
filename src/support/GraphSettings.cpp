/*
 * Holds a graph view's persisted settings and converts them between units. Init sets the unit
 * defaults, registers the stored fields (except for a base part) and marks the record dirty; the
 * copy constructor runs Init and then assigns. Margins sit in a set looked up by limit-line name,
 * so every change goes through find, erase and insert. GraphSettingsSynUnits converts start, stop
 * and reference level from the record's units before it overwrites those units.
 */
#include "support/GraphSettings.h"

#include "toolwell/AppAccess.h"
#include "toolwell/FreqBuckets.h"
#include "units/Units.h"
#include "units/UnitsChecked.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

IMPLEMENT_DYNCREATE(CGraphSettings, CPersists)

void CGraphSettings::Init(bool basePart)
{
    // The unit fields have no in-class defaults, so they are set here before registration and the
    // dirty mark.
    m_nFreqUnit = FREQ_MHZ;
    m_nAmpUnit = AMP_DBUV;
    m_nFreqScale = INTERPOLATION_LINEAR;
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
    SetDirty(true, false);
}

CGraphSettings::CGraphSettings(bool basePart) : CPersists(true)
{
    Init(basePart);
}

CGraphSettings::CGraphSettings(const CGraphSettings& other) : CPersists(true)
{
    // The copy always registers its fields, whatever the source was, and then takes the values
    // through operator=.
    Init(false);
    *this = other;
}

CGraphSettings::~CGraphSettings() = default;

void CGraphSettings::CreateProps(bool force)
{
    if (!force && iGetNumProps() != 0)
        return;
    CPersists::CreateProps(true);
    AddProp("StartFreq", &m_dStartFreq);
    AddProp("StopFreq", &m_dStopFreq);
    AddProp("ZoomInStartFreq", &m_dZoomInStartFreq);
    AddProp("ZoomInStopFreq", &m_dZoomInStopFreq);
    AddProp("Ref Level", &m_dRefLevel);
    AddProp("dBPerDiv", &m_nDBPerDiv);
    AddProp("Freq Unit", &m_nFreqUnit);
    AddProp("Amp Unit", &m_nAmpUnit);
    AddProp("Amp Divs", &m_nAmpDivs);
    AddProp("Freq Scale", &m_nFreqScale);
    AddProp("Notes", &m_strNotes);
    AddProp("Composite Traces", static_cast<CPersists*>(&m_CompositeTraces));
    AddProp("Limit Lines", static_cast<CPersists*>(&m_LimitLines));
    AddProp("Limit Lines Margin", static_cast<CPersists*>(&m_LimitLinesMargin));
    AddProp("Font Size", &m_nFontSize);
    AddProp("Grid Color", &m_crGridColor);
    AddProp("Text Color", &m_crTextColor);
    AddProp("Background Color", &m_crBackgroundColor);
    AddProp("Zoomed In State", &m_bZoomedIn);
}

CGraphSettings& CGraphSettings::operator=(const CGraphSettings& other)
{
    // Self-assignment returns early; otherwise clearing the margin set below would empty the
    // source before it is read.
    if (this == &other)
        return *this;
    CPersists::operator=(other);
    m_dStartFreq = other.m_dStartFreq;
    m_dStopFreq = other.m_dStopFreq;
    m_dZoomInStartFreq = other.m_dZoomInStartFreq;
    m_dZoomInStopFreq = other.m_dZoomInStopFreq;
    m_dRefLevel = other.m_dRefLevel;
    m_nDBPerDiv = other.m_nDBPerDiv;
    m_nFreqUnit = other.m_nFreqUnit;
    m_nAmpUnit = other.m_nAmpUnit;
    m_nAmpDivs = other.m_nAmpDivs;
    m_nFreqScale = other.m_nFreqScale;
    m_strNotes = other.m_strNotes;
    m_CompositeTraces.assign(other.m_CompositeTraces.begin(), other.m_CompositeTraces.end());
    m_LimitLines.assign(other.m_LimitLines.begin(), other.m_LimitLines.end());
    // Cleared first, so entries that only the target held do not survive; each source entry goes
    // in as a fresh copy.
    m_LimitLinesMargin.clear();
    for (const CLimitMargin& margin : other.m_LimitLinesMargin)
        m_LimitLinesMargin.insert(CLimitMargin(margin));
    m_nFontSize = other.m_nFontSize;
    m_crGridColor = other.m_crGridColor;
    m_crTextColor = other.m_crTextColor;
    m_crBackgroundColor = other.m_crBackgroundColor;
    m_bZoomedIn = other.m_bZoomedIn;
    m_strTraceColorName = other.m_strTraceColorName;
    m_strLimitColorName = other.m_strLimitColorName;
    m_crLimitColor = other.m_crLimitColor;
    m_crTraceColor = other.m_crTraceColor;
    SetDirty(true, false);
    return *this;
}

bool CGraphSettings::bStoresSameAs(const CGraphSettings& other) const
{
    // Margins compare by name, margin and used flag only, so entries that differ in their stored
    // identifier still match.
    const auto sameMargin = [](const CLimitMargin& a, const CLimitMargin& b)
    {
        return a.sGetName() == b.sGetName() && a.nGetMargin() == b.nGetMargin() &&
               a.bGetUsed() == b.bGetUsed();
    };
    // The name vectors are compared in order, so the same trace names in another order count as
    // different.
    return m_dStartFreq == other.m_dStartFreq && m_dStopFreq == other.m_dStopFreq &&
           m_dZoomInStartFreq == other.m_dZoomInStartFreq &&
           m_dZoomInStopFreq == other.m_dZoomInStopFreq && m_dRefLevel == other.m_dRefLevel &&
           m_nDBPerDiv == other.m_nDBPerDiv && m_nFreqUnit == other.m_nFreqUnit &&
           m_nAmpUnit == other.m_nAmpUnit && m_nAmpDivs == other.m_nAmpDivs &&
           m_nFreqScale == other.m_nFreqScale && m_strNotes == other.m_strNotes &&
           std::ranges::equal(m_CompositeTraces, other.m_CompositeTraces) &&
           std::ranges::equal(m_LimitLines, other.m_LimitLines) &&
           std::ranges::equal(m_LimitLinesMargin, other.m_LimitLinesMargin, sameMargin) &&
           m_nFontSize == other.m_nFontSize && m_crGridColor == other.m_crGridColor &&
           m_crTextColor == other.m_crTextColor &&
           m_crBackgroundColor == other.m_crBackgroundColor && m_bZoomedIn == other.m_bZoomedIn;
}

void CGraphSettings::SetMargin(const CString& limitName, int margin)
{
    // Only the key's name matters to find; when the name is absent the key itself goes in.
    // Example: an empty set and SetMargin("L1", 6) leave one entry L1, unused, margin 6.
    const CLimitMargin key(limitName, false, margin);
    auto it = m_LimitLinesMargin.find(key);
    if (it == m_LimitLinesMargin.end())
    {
        m_LimitLinesMargin.insert(key);
        return;
    }
    // The margin it holds already changes nothing: the entry stays the
    // stored one, and the settings do not read as changed.
    if (it->nGetMargin() == margin)
        return;
    // The entry is replaced by one with the new margin; it keeps its used
    // flag and its stored record.
    CLimitMargin changed(limitName, it->bGetUsed(), margin);
    // Example: an entry L1, used, margin 6, and SetMargin("L1", 3) give L1, used, margin 3, with
    // the same identifier.
    changed.SetOID(it->GetOID());
    // Erase comes before insert: with the old entry still present, inserting the same name would
    // leave the old entry in place.
    m_LimitLinesMargin.erase(it);
    m_LimitLinesMargin.insert(std::move(changed));
}

void CGraphSettings::UpdateMargin(const CString& limitName, int margin)
{
    SetMargin(limitName, margin);
}

void CGraphSettings::RemoveMargin(const CString& limitName)
{
    // The lookup key needs only the name; an absent name erases nothing.
    m_LimitLinesMargin.erase(CLimitMargin(limitName, false, 0));
}

void CGraphSettings::RemoveAllMargins()
{
    m_LimitLinesMargin.clear();
}

int CGraphSettings::nGetMargin(const CString& limitName) const
{
    auto it = m_LimitLinesMargin.find(CLimitMargin(limitName, false, 0));
    // A missing name and a stored margin of 0 both give 0.
    return it == m_LimitLinesMargin.end() ? 0 : it->nGetMargin();
}

void CGraphSettings::SetLimitMargin(const std::vector<CLimitMargin>& margins)
{
    m_LimitLinesMargin.clear();
    for (const CLimitMargin& margin : margins)
        m_LimitLinesMargin.insert(CLimitMargin(margin));
}

void CGraphSettings::GetLimitMargin(std::vector<CLimitMargin>& margins)
{
    // margins is not cleared: entries it held before stay ahead of the appended ones.
    for (const CLimitMargin& margin : m_LimitLinesMargin)
        margins.emplace_back(margin);
}

double GraphSettingsRefLevelIn(double level, int fromUnit, int toUnit)
{
    const auto from = static_cast<AMPUNITS>(fromUnit);
    const auto to = static_cast<AMPUNITS>(toUnit);
    if (from == to)
        return level;
    // The checked conversion is tried first; the clamped fallback runs only when it yields no
    // value.
    if (const std::optional<float> converted = UnitsConvertAmpChecked(level, from, to))
        return *converted;
    // Fallback: NaN becomes 0 and the level is clamped into float range before conversion.
    // Example: 1e300 is clamped to about 3.4e38 and then converted.
    const float near = UnitsConvertAmp(
        static_cast<float>(std::clamp(std::isnan(level) ? 0.0 : level,
                                      -static_cast<double>(std::numeric_limits<float>::max()),
                                      static_cast<double>(std::numeric_limits<float>::max()))),
        from, to);
    if (std::isfinite(near))
        return near;
    // A result still out of range becomes the largest float of its sign, and a NaN result becomes
    // 0; for example, +infinity gives about 3.4e38.
    return std::isnan(near) ? 0.0 : std::copysign(std::numeric_limits<float>::max(), near);
}

CGraphSettings* GraphSettingsSynUnits(CGraphSettings* settings)
{
    // A null record is returned as it came.
    if (!settings)
        return settings;
    const auto appFreq = static_cast<FREQUNITS>(eGetAppFreqUnit());
    const auto appAmp = static_cast<AMPUNITS>(eGetAppAmpUnit());
    const auto freqUnit = static_cast<FREQUNITS>(settings->m_nFreqUnit);
    const auto ampUnit = static_cast<AMPUNITS>(settings->m_nAmpUnit);
    settings->m_dStartFreq = UnitsConvertFreq(settings->m_dStartFreq, freqUnit, appFreq);
    settings->m_dStopFreq = UnitsConvertFreq(settings->m_dStopFreq, freqUnit, appFreq);
    settings->m_dRefLevel = GraphSettingsRefLevelIn(settings->m_dRefLevel, ampUnit, appAmp);
    settings->m_nFreqUnit = appFreq;
    settings->m_nAmpUnit = appAmp;
    return settings;
}
