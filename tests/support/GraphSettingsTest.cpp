/*
 * Checks the graph-settings record and its extended form. It covers a new record's defaults, the
 * list of named limit-line margins, and how GraphSettingsSynUnits converts a record into the
 * application's frequency and amplitude units. It also covers assignment and copying, saving and
 * reading back through the keyed-database fixture, and bStoresSameAs comparing each stored
 * property. The unit tests install a fake application with SetApp and remove it again before
 * checking, so no later test runs with it installed.
 */
#include "testsupport/KeyedDBFixture.h"

#include "support/GraphSettings.h"
#include "support/GraphSettingsEx.h"
#include "testsupport/FakeApplication.h"
#include "toolwell/AppAccess.h"
#include "toolwell/FreqBuckets.h"
#include "units/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Flattens the margins into "name:used:margin" strings, with used written as 1 or 0, in the order
// GetLimitMargin returns them. This lets a whole list be compared in one expectation.
std::vector<std::string> Margins(CGraphSettings& s)
{
    std::vector<CLimitMargin> margins;
    s.GetLimitMargin(margins);
    std::vector<std::string> out;
    for (const CLimitMargin& m : margins)
        out.push_back(
            CString::Formatted("%s:%d:%d", m.sGetName(), m.bGetUsed() ? 1 : 0, m.nGetMargin())
                .str());
    return out;
}
} // namespace

class GraphSettingsTest : public KeyedDBFixture
{
};

TEST_F(GraphSettingsTest, NewRecordHoldsTheDefaults)
{
    CGraphSettings s;
    EXPECT_EQ(s.m_dStartFreq, 30.0);
    EXPECT_EQ(s.m_dStopFreq, 1000.0);
    EXPECT_EQ(s.m_dRefLevel, 80.0);
    EXPECT_EQ(s.m_nDBPerDiv, 10u);
    EXPECT_EQ(s.m_nAmpDivs, 10);
    EXPECT_EQ(s.m_nFreqUnit, FREQ_MHZ);
    EXPECT_EQ(s.m_nAmpUnit, AMP_DBUV);
    EXPECT_EQ(s.m_nFreqScale, INTERPOLATION_LINEAR);
    EXPECT_EQ(s.m_crGridColor, 0xC0C0C0u);
    EXPECT_EQ(s.m_crBackgroundColor, 0xFFFFFFu);
    EXPECT_EQ(s.m_crTextColor, 0u);
    EXPECT_EQ(s.m_nFontSize, 1);
    EXPECT_FALSE(s.m_bZoomedIn);
    EXPECT_TRUE(s.IsDirty(false));

    CGraphSettingsEx ex;
    EXPECT_FALSE(ex.m_bCreateMaxTrace || ex.m_bCreateMinTrace || ex.m_bCreateDiffTrace);
    EXPECT_EQ(ex.m_crDiffTraceColor, 0xFF0000u);
}

TEST_F(GraphSettingsTest, MarginsKeepTheirUsedFlagAndMatchNamesExactly)
{
    CGraphSettings s;
    s.SetMargin("A", -10);
    // SetMargin on a name not yet listed adds it as unused, giving "A:0:-10".
    EXPECT_EQ(Margins(s), std::vector<std::string>{"A:0:-10"});
    // The list holds A twice. Only the first A, the used one, survives, and it stays used when
    // SetMargin later changes its value to -3. UpdateMargin on the new name C appends C unused.
    s.SetLimitMargin(
        {CLimitMargin("A", true, -10), CLimitMargin("B", true, -6), CLimitMargin("A", false, 99)});
    s.SetMargin("A", -3);
    s.UpdateMargin("C", 4);
    EXPECT_EQ(Margins(s), (std::vector<std::string>{"A:1:-3", "B:1:-6", "C:0:4"}));
    EXPECT_EQ(s.nGetMargin("A"), -3);
    // Names match case-sensitively, so "a" finds nothing and yields 0.
    EXPECT_EQ(s.nGetMargin("a"), 0);
    s.RemoveMargin("B");
    // Removing a name that is not in the list changes nothing.
    s.RemoveMargin("none");
    EXPECT_EQ(Margins(s), (std::vector<std::string>{"A:1:-3", "C:0:4"}));
    s.RemoveAllMargins();
    EXPECT_TRUE(Margins(s).empty());
}

TEST_F(GraphSettingsTest, SynUnitsConvertsSpanAndReferenceButNotTheZoom)
{
    // The application asks for Hz and dBm, while a new record holds MHz and dBuV.
    CFakeApplication app;
    app.m_options.m_eFreqUnit = FREQ_HZ;
    app.m_options.m_eAmpUnit = AMP_DBM;
    SetApp(&app);
    CGraphSettings s;
    s.m_dZoomInStartFreq = 40.0;
    s.m_dZoomInStopFreq = 50.0;
    // The call converts the record in place and returns the same pointer. The default 30 to 1000
    // MHz span becomes 30e6 to 1000e6 Hz, and the 80 dBuV reference becomes about -26.99 dBm. The
    // zoom bounds 40 and 50 are left as they were.
    EXPECT_EQ(GraphSettingsSynUnits(&s), &s);
    SetApp(nullptr);
    EXPECT_DOUBLE_EQ(s.m_dStartFreq, 30e6);
    EXPECT_DOUBLE_EQ(s.m_dStopFreq, 1000e6);
    EXPECT_FLOAT_EQ(static_cast<float>(s.m_dRefLevel), UnitsConvertAmp(80.0f, AMP_DBUV, AMP_DBM));
    EXPECT_NEAR(s.m_dRefLevel, -26.99, 0.01);
    EXPECT_EQ(s.m_nFreqUnit, FREQ_HZ);
    EXPECT_EQ(s.m_nAmpUnit, AMP_DBM);
    EXPECT_EQ(s.m_dZoomInStartFreq, 40.0);
    EXPECT_EQ(s.m_dZoomInStopFreq, 50.0);
    // A null record gives a null result.
    EXPECT_EQ(GraphSettingsSynUnits(nullptr), nullptr);
}

// A reference level read at Open in the unit it was stored in is written
// back as the same number, whatever an older build let through; converted
// into another unit it stays a finite level.
TEST_F(GraphSettingsTest, SynUnitsKeepsAStoredReferenceLevelOrAFiniteOne)
{
    // When the stored unit and the application unit match, the exact stored number must come back,
    // even ±1e308 or 1e-50. The last case expects the float conversion's result, so the converted
    // double must equal the value UnitsConvertAmp gives for 80 as a float.
    const struct
    {
        double stored;
        AMPUNITS storedUnit;
        AMPUNITS appUnit;
        double expected; // NAN: any finite level
    } cases[] = {
        {1e308, AMP_DBUV, AMP_DBUV, 1e308},
        {-1e308, AMP_DBM, AMP_DBM, -1e308},
        {73.3, AMP_DBUV, AMP_DBUV, 73.3},
        {1e-50, AMP_DBM, AMP_DBM, 1e-50},
        {1e308, AMP_DBUV, AMP_DBM, NAN},
        {-1e308, AMP_DBUV, AMP_UV, NAN},
        {300.0, AMP_DBM, AMP_PW, NAN},
        {80.0, AMP_DBUV, AMP_DBM, UnitsConvertAmp(80.0f, AMP_DBUV, AMP_DBM)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.stored) + " from " + std::to_string(c.storedUnit) + " to " +
                     std::to_string(c.appUnit));
        CFakeApplication app;
        app.m_options.m_eFreqUnit = FREQ_MHZ;
        app.m_options.m_eAmpUnit = c.appUnit;
        SetApp(&app);
        CGraphSettings s;
        s.m_nFreqUnit = FREQ_MHZ;
        s.m_nAmpUnit = c.storedUnit;
        s.m_dRefLevel = c.stored;
        GraphSettingsSynUnits(&s);
        SetApp(nullptr);
        EXPECT_EQ(s.m_nAmpUnit, c.appUnit);
        // NAN marks the cases where only finiteness is checked, because NAN never compares equal
        // to itself and EXPECT_EQ could not match it.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isfinite(s.m_dRefLevel)) << s.m_dRefLevel;
        else
            EXPECT_EQ(s.m_dRefLevel, c.expected);
    }
}

TEST_F(GraphSettingsTest, AssignmentCopiesAndSettingsRoundTrip)
{
    CGraphSettings s;
    s.m_dStartFreq = 0.15;
    s.m_dStopFreq = 30.0;
    s.m_nFreqScale = INTERPOLATION_LOG;
    s.m_strNotes = "notes";
    s.m_CompositeTraces.push_back("Trace 1");
    s.m_CompositeTraces.push_back("Trace 2");
    s.m_LimitLines.push_back("EN 55022 B");
    s.SetMargin("EN 55022 B", -6);
    s.m_bZoomedIn = true;
    s.m_strTraceColorName = "Red";
    s.m_crTraceColor = 0x0000FF;

    // Assignment copies the colour members that are not stored, which the record read back below
    // lacks.
    CGraphSettings copy;
    copy = s;
    EXPECT_EQ(copy.m_strTraceColorName, CString("Red"));
    EXPECT_EQ(copy.m_crTraceColor, 0x0000FFu);
    SaveNew(copy);
    // Three rows for the two composite trace names plus the one limit-line name, and one row for
    // the single margin.
    EXPECT_EQ(Count("VECTORCSTRING"), "3");
    EXPECT_EQ(Count("SETLIMITMARGIN"), "1");

    CGraphSettings read;
    // Load returns the exception text, so an empty string means the restore threw nothing.
    EXPECT_EQ(Load(read), "");
    EXPECT_EQ(read.m_dStartFreq, 0.15);
    EXPECT_EQ(read.m_nFreqScale, INTERPOLATION_LOG);
    EXPECT_EQ(read.m_strNotes, CString("notes"));
    EXPECT_EQ(std::vector<CString>(read.m_CompositeTraces.begin(), read.m_CompositeTraces.end()),
              (std::vector<CString>{"Trace 1", "Trace 2"}));
    EXPECT_EQ(read.m_LimitLines.size(), 1u);
    EXPECT_EQ(read.nGetMargin("EN 55022 B"), -6);
    EXPECT_TRUE(read.m_bZoomedIn);
    // The unstored members are not read back.
    EXPECT_TRUE(read.m_strTraceColorName.IsEmpty());

    CGraphSettingsEx ex;
    ex.m_bCreateDiffTrace = true;
    ex.m_strDiffTraceName = "A-B";
    ex.m_MinMaxTraceNames.push_back("T1");
    ex.m_crDiffTraceColor = 0x00FF00;
    // The copy constructor of the extended form carries the diff-trace colour, which is checked
    // before saving.
    CGraphSettingsEx exCopy(ex);
    EXPECT_EQ(exCopy.m_crDiffTraceColor, 0x00FF00u);
    SaveNew(exCopy);
    CGraphSettingsEx exRead;
    EXPECT_EQ(Load(exRead), "");
    EXPECT_TRUE(exRead.m_bCreateDiffTrace);
    EXPECT_EQ(exRead.m_strDiffTraceName, CString("A-B"));
    ASSERT_EQ(exRead.m_MinMaxTraceNames.size(), 1u);
    EXPECT_EQ(exRead.m_MinMaxTraceNames[0], CString("T1"));
}

// A record and its copy store the same; a change of any stored member (a
// case for each, named as the record stores it) makes them differ, and the
// colours given when applied, which are not stored, do not.
TEST_F(GraphSettingsTest, StoresSameAsComparesEveryStoredMember)
{
    CGraphSettings s;
    s.m_CompositeTraces.push_back("Scan");
    s.m_LimitLines.push_back("Class B");
    s.SetMargin("Class B", -6);
    // There is one change per stored property, named exactly as sGetPropName gives it and in
    // property order. StartFreq moves by only 1e-6 to show that even a tiny change counts.
    const std::pair<const char*, std::function<void(CGraphSettings&)>> changes[] = {
        {"StartFreq", [](CGraphSettings& c) { c.m_dStartFreq = 30.000001; }},
        {"StopFreq", [](CGraphSettings& c) { c.m_dStopFreq = 999.0; }},
        {"ZoomInStartFreq", [](CGraphSettings& c) { c.m_dZoomInStartFreq = 31e6; }},
        {"ZoomInStopFreq", [](CGraphSettings& c) { c.m_dZoomInStopFreq = 99e6; }},
        {"Ref Level", [](CGraphSettings& c) { c.m_dRefLevel = 1e308; }},
        {"dBPerDiv", [](CGraphSettings& c) { c.m_nDBPerDiv = 5; }},
        {"Freq Unit", [](CGraphSettings& c) { c.m_nFreqUnit = FREQ_KHZ; }},
        {"Amp Unit", [](CGraphSettings& c) { c.m_nAmpUnit = AMP_DBM; }},
        {"Amp Divs", [](CGraphSettings& c) { c.m_nAmpDivs = 8; }},
        {"Freq Scale", [](CGraphSettings& c) { c.m_nFreqScale = INTERPOLATION_LOG; }},
        {"Notes", [](CGraphSettings& c) { c.m_strNotes = "note"; }},
        {"Composite Traces", [](CGraphSettings& c) { c.m_CompositeTraces.push_back("Peak"); }},
        {"Limit Lines", [](CGraphSettings& c) { c.m_LimitLines.clear(); }},
        {"Limit Lines Margin", [](CGraphSettings& c) { c.SetMargin("Class B", -3); }},
        {"Font Size", [](CGraphSettings& c) { c.m_nFontSize = 2; }},
        {"Grid Color", [](CGraphSettings& c) { c.m_crGridColor = 1; }},
        {"Text Color", [](CGraphSettings& c) { c.m_crTextColor = 1; }},
        {"Background Color", [](CGraphSettings& c) { c.m_crBackgroundColor = 1; }},
        {"Zoomed In State", [](CGraphSettings& c) { c.m_bZoomedIn = true; }}};
    std::vector<std::string> stored;
    // Collects the property names in index order. The final comparison with the case names fails
    // if a stored property gains no case or the order drifts.
    for (int i = 0; i < s.iGetNumProps(); ++i)
        stored.emplace_back(s.sGetPropName(i));
    std::vector<std::string> changed;
    for (const auto& [name, change] : changes)
    {
        changed.emplace_back(name);
        // Each case starts from a fresh copy, so only one member differs. The comparison is
        // checked both ways to catch a one-sided check.
        CGraphSettings copy(s);
        EXPECT_TRUE(copy.bStoresSameAs(s)) << name;
        change(copy);
        EXPECT_FALSE(copy.bStoresSameAs(s)) << name;
        EXPECT_FALSE(s.bStoresSameAs(copy)) << name;
    }
    EXPECT_EQ(changed, stored);
    // The trace colour name and value are not stored, so changing them must not make the records
    // differ.
    CGraphSettings colours(s);
    colours.m_strTraceColorName = "Scan";
    colours.m_crTraceColor = 0x0000FF;
    EXPECT_TRUE(colours.bStoresSameAs(s));
}
