/*
 * Tests CReceiverState and CTuneSettings. It checks their defaults and not-set marks, the order
 * and names of their stored columns, copying, assignment, equality, dirty marking, and a round
 * trip through a temporary database file. FillAll moves every receiver field away from its
 * default, so the copy and equality tests see any field that is dropped. PropNames lists an
 * object's property names by index. The database tests derive from SupportDBFixture, which
 * installs the numbered texts in SetUp before SaveNew and Load run, and removes them in TearDown.
 */
#include "SupportDBFixture.h"

#include "support/ReceiverState.h"
#include "support/TuneSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Asks for each index from 0 up to iGetNumProps, so the vector follows the stored column order; an
// object with no properties gives an empty vector.
std::vector<std::string> PropNames(const CPersists& obj)
{
    std::vector<std::string> names;
    for (int i = 0; i < obj.iGetNumProps(); ++i)
        names.emplace_back(obj.sGetPropName(i));
    return names;
}

// A state with every field away from its default.
void FillAll(CReceiverState& s)
{
    // Each value differs from the default checked in the first test. For example, 5 dB per
    // division against 10, 801 trace points against 401, and a 5e6 segment size against 24e6. Auto
    // flags that start true are set false, and the others are set true.
    s.SetStartFreq(30e6);
    s.SetStopFreq(1000e6);
    s.SetRefLevel(-20.5f);
    s.SetAttenuation(10.0f);
    s.SetAmpUnits(AMP_DBUV);
    s.SetDBPerDiv(5.0f);
    s.SetRBW(120e3f);
    s.SetVBW(300e3f);
    s.SetDetector(DETECTOR_QUASI_PEAK);
    s.SetSweepTime(0.25f);
    s.SetDwellTime(0.01f);
    s.SetUseDwellTime(true);
    s.SetNumSweeps(3);
    s.SetNumVideoAvgs(7);
    s.SetDemod(DEMOD_ON);
    s.SetDemodDwellTime(0.5f);
    s.SetContinuousSweep(true);
    s.SetSweepStyle(INTERPOLATION_LOG);
    s.SetAutoRange(true);
    s.SetAutoRefLevel(false);
    s.SetAutoAttenuation(false);
    s.SetAutoRBW(false);
    s.SetAutoVBW(false);
    s.SetAutoSweepTime(false);
    s.SetAutoRangeSweepTime(1.5f);
    s.SetAutoRangeDwellTime(0.02f);
    // Segment size and its auto flag are set here so the copy test sees them carried, while the
    // assignment test sees them left alone.
    s.SetSegmentSize(5e6);
    s.SetAutoSegmentSize(false);
    s.SetFreqSearch(true);
    s.SetUsePreamp(false);
    s.SetInput(CString("Input 2"));
    s.SetFreqUncertainty(12.5);
    s.SetNumTracePoints(801);
    s.SetAutoTracePoints(false);
}
} // namespace

TEST(ReceiverStateTest, NewStateHoldsTheNotSetMarksAndDefaults)
{
    // NOFREQ and NOVAL are the not-set marks for frequencies and levels. The sweep, dwell and
    // auto-range times use -99999 directly, and amp units start at the enum's zero value.
    CReceiverState s;
    EXPECT_EQ(s.dGetStartFreq(), NOFREQ);
    EXPECT_EQ(s.dGetStopFreq(), NOFREQ);
    EXPECT_EQ(s.fGetRefLevel(), NOVAL);
    EXPECT_EQ(s.fGetAttenuation(), NOVAL);
    EXPECT_EQ(static_cast<int>(s.eGetAmpUnits()), 0);
    EXPECT_EQ(s.fGetDBPerDiv(), 10.0f);
    EXPECT_EQ(s.fGetRBW(), NOVAL);
    EXPECT_EQ(s.fGetVBW(), NOVAL);
    EXPECT_EQ(s.eGetDetector(), DETECTOR_NONE);
    EXPECT_EQ(s.fGetSweepTime(), -99999.0f);
    EXPECT_EQ(s.fGetDwellTime(), -99999.0f);
    // bGetUseDwellTime returns a float, so the flag is compared against 0.0f.
    EXPECT_EQ(s.bGetUseDwellTime(), 0.0f);
    EXPECT_EQ(s.nGetNumSweeps(), 1u);
    EXPECT_EQ(s.nGetNumVideoAvgs(), 0u);
    EXPECT_EQ(s.eGetDemod(), DEMOD_NOT_SET);
    EXPECT_EQ(s.fGetDemodDwellTime(), -99999.0f);
    EXPECT_FALSE(s.bGetContinuousSweep());
    EXPECT_EQ(s.eGetSweepStyle(), INTERPOLATION_NOT_SET);
    EXPECT_FALSE(s.bGetAutoRange());
    EXPECT_TRUE(s.bGetAutoRefLevel());
    EXPECT_TRUE(s.bGetAutoAttenuation());
    EXPECT_TRUE(s.bGetAutoRBW());
    EXPECT_TRUE(s.bGetAutoVBW());
    EXPECT_TRUE(s.bGetAutoSweepTime());
    EXPECT_EQ(s.fGetAutoRangeSweepTime(), -99999.0f);
    EXPECT_EQ(s.fGetAutoRangeDwellTime(), -99999.0f);
    EXPECT_EQ(s.dGetSegmentSize(), 24000000.0);
    EXPECT_TRUE(s.bGetAutoSegmentSize());
    EXPECT_FALSE(s.bGetFreqSearch());
    EXPECT_TRUE(s.bGetUsePreamp());
    EXPECT_EQ(s.sGetInput(), CString());
    EXPECT_EQ(s.dGetFreqUncertainty(), NOFREQ);
    EXPECT_EQ(s.nGetNumTracePoints(), 401u);
    EXPECT_TRUE(s.bGetAutoTracePoints());
    // The class ID 17 and the class name are checked as fixed values.
    EXPECT_EQ(s.wGetClassID(), 17);
    EXPECT_EQ(s.GetClassNameA(), CString("CReceiverState"));
}

// Thirty-two names in index order. The strings must match the stored column names exactly,
// spelling included. NumTracePoints and AutoTracePoints have no entry, which is why the round-trip
// test expects them back at their defaults.
TEST(ReceiverStateTest, StoresTheThirtyTwoColumnsInOrderWithTheirNames)
{
    CReceiverState s;
    const std::vector<std::string> expected = {"Start Freq",
                                               "Stop Freq",
                                               "Ref Level",
                                               "Attenuation",
                                               "Amp Units",
                                               "DB Per Div",
                                               "RBW",
                                               "VBW",
                                               "Detector",
                                               "Sweep Time",
                                               "Dwell Time",
                                               "Use Dwell Time",
                                               "Num Sweeps",
                                               "Num Video Avergaes",
                                               "Demod",
                                               "Demod Dwell Time",
                                               "Continuouse Sweep",
                                               "Sweep Style",
                                               "Auto Range",
                                               "Auto Ref Level",
                                               "Auto Attenuation",
                                               "Auto RBW",
                                               "Auto VBW",
                                               "Auto Sweep Time",
                                               "Auto Range Sweep Time",
                                               "Auto Range Dwell Time",
                                               "Segment Size",
                                               "Auto Segment Size",
                                               "Freq Search",
                                               "Use PreAmp",
                                               "Input",
                                               "Freq Uncertainty"};
    EXPECT_EQ(PropNames(s), expected);
}

TEST(ReceiverStateTest, AssignmentLeavesTheTargetsSegmentSizeAndIsNotDirtying)
{
    CReceiverState source;
    FillAll(source);
    CReceiverState target;
    target.SetSegmentSize(1e6);
    target.SetAutoSegmentSize(true);
    target.SetDirty(false, false);

    target = source;
    // Equality holds even though the segment sizes differ (1e6 in the target against 5e6 in the
    // source), because operator== skips segment size.
    EXPECT_EQ(target, source);
    EXPECT_EQ(target.dGetSegmentSize(), 1e6);
    EXPECT_TRUE(target.bGetAutoSegmentSize());
    // Every other field came from the source: input "Input 2" and 801 trace points. The target
    // still reads clean afterwards.
    EXPECT_EQ(target.sGetInput(), CString("Input 2"));
    EXPECT_EQ(target.nGetNumTracePoints(), 801u);
    EXPECT_FALSE(target.IsDirty(false));

    // From the driver's record, in place: the same rule.
    __MIDL_IEMIReceiver_0004 record = *static_cast<__MIDL_IEMIReceiver_0004*>(source);
    // Assigning from a driver record follows the same rule. The record's dSegmentSize of 7e6 is
    // ignored and the target keeps 1e6, while RBW and input are taken.
    record.fRBW = 9e3f;
    record.dSegmentSize = 7e6;
    record.sInput = "Input 3";
    target = record;
    EXPECT_EQ(target.fGetRBW(), 9e3f);
    EXPECT_EQ(target.sGetInput(), CString("Input 3"));
    EXPECT_EQ(target.dGetSegmentSize(), 1e6);
    EXPECT_FALSE(target.IsDirty(false));
}

// Unlike assignment, the copy constructor also takes segment size and its auto flag (5e6, false).
// It does not take the OID, which stays empty in the copy.
TEST(ReceiverStateTest, CopyIsComplete)
{
    CReceiverState source;
    FillAll(source);
    const CReceiverState copy(source);
    EXPECT_EQ(copy, source);
    EXPECT_EQ(copy.dGetSegmentSize(), 5e6);
    EXPECT_FALSE(copy.bGetAutoSegmentSize());
    EXPECT_TRUE(copy.GetOID().IsEmpty());
}

TEST(ReceiverStateTest, EqualityIgnoresSegmentSizeAndComparesEveryOtherField)
{
    CReceiverState a;
    CReceiverState b;
    a.SetInput(CString("RF"));
    b.SetInput(CString("RF"));
    EXPECT_TRUE(a == b);
    // Changing only b's segment size and auto flag still leaves a == b.
    b.SetSegmentSize(1.0);
    b.SetAutoSegmentSize(false);
    EXPECT_TRUE(a == b) << "segment size is not compared";

    // Input is compared with case, so "RF" and "rf" differ.
    b.SetInput(CString("rf"));
    EXPECT_TRUE(a != b);
    b.SetInput(CString("RF"));
    // Trace points take part in equality even though they are not stored columns.
    b.SetNumTracePoints(402);
    EXPECT_TRUE(a != b);
    b.SetNumTracePoints(401);
    // 0.0f differs from the NOVAL default, so setting a level to zero counts as a change.
    b.SetAttenuation(0.0f);
    EXPECT_TRUE(a != b);
}

TEST(ReceiverStateTest, SettersMarkDirtyOnlyOnChangeExceptSetInput)
{
    CReceiverState s;
    s.SetDirty(false, false);
    // Each call writes the value a new state already holds (NOVAL, auto on, no detector), so
    // nothing is marked dirty.
    s.SetRBW(NOVAL);
    s.SetAutoRBW(true);
    s.SetDetector(DETECTOR_NONE);
    EXPECT_FALSE(s.IsDirty(false)) << "same values";
    s.SetRBW(9e3f);
    EXPECT_TRUE(s.IsDirty(false));

    s.SetDirty(false, false);
    // An empty input equals the default input, yet SetInput still marks the state dirty.
    s.SetInput(CString());
    EXPECT_TRUE(s.IsDirty(false)) << "SetInput always marks dirty";
}

TEST(ReceiverStateTest, FlagsAreTrueOnlyForOneExceptAutoTracePoints)
{
    CReceiverState s;
    // The conversion yields a pointer into the state's own storage, so writes through the record
    // change what the getters return.
    __MIDL_IEMIReceiver_0004* record = s; // as a driver fills it
    record->bAutoRBW = 2;
    record->bUseDwellTime = 2;
    record->bAutoTracePoints = 2;
    // A stored flag of 2 reads as false for AutoRBW and UseDwellTime, because only 1 counts as
    // true there; AutoTracePoints treats any nonzero as true.
    EXPECT_FALSE(s.bGetAutoRBW());
    EXPECT_EQ(s.bGetUseDwellTime(), 0.0f);
    EXPECT_TRUE(s.bGetAutoTracePoints());
    // The setter writes exactly 1 into the record, so the getter reads 1.0f.
    s.SetUseDwellTime(true);
    EXPECT_EQ(record->bUseDwellTime, 1);
    EXPECT_EQ(s.bGetUseDwellTime(), 1.0f);
}

class ReceiverStateDBTest : public SupportDBFixture
{
};

TEST_F(ReceiverStateDBTest, RoundTripsThroughTheFileWithDefaultTracePoints)
{
    CReceiverState saved;
    FillAll(saved);
    SaveNew(saved);
    // 33 columns: the OID followed by the 32 property names. Index 14 holds the fourteenth
    // property name (index 13), which shows the column order follows the property order after the
    // OID.
    EXPECT_EQ(Columns("CReceiverState").size(), 33u) << "OID and the 32 stored columns";
    EXPECT_EQ(Columns("CReceiverState")[14], "Num Video Avergaes");

    CReceiverState read;
    // Load returns the text of any exception, and an empty string on success.
    EXPECT_EQ(Load(read), "");
    EXPECT_EQ(read.GetOID(), saved.GetOID());
    EXPECT_EQ(read.dGetSegmentSize(), 5e6);
    EXPECT_FALSE(read.bGetAutoSegmentSize());
    EXPECT_EQ(read.sGetInput(), CString("Input 2"));
    // The trace points are not stored: a read state has 401, automatic.
    EXPECT_EQ(read.nGetNumTracePoints(), 401u);
    EXPECT_TRUE(read.bGetAutoTracePoints());
    // Putting the saved state's trace points back to their defaults makes it equal to the state
    // read, which shows no other field is lost.
    saved.SetNumTracePoints(401);
    saved.SetAutoTracePoints(true);
    EXPECT_EQ(read, saved);
}

TEST(TuneSettingsTest, DefaultsColumnsAndAssignment)
{
    CTuneSettings t;
    // Defaults: tune 0, auto span 1, demod off, span 0, demod dwell time 2.
    EXPECT_EQ(t.m_lTune, 0);
    EXPECT_EQ(t.m_lAutoSpan, 1);
    EXPECT_EQ(t.m_nDemod, DEMOD_OFF);
    EXPECT_EQ(t.m_dSpan, 0.0);
    EXPECT_EQ(t.m_fDemodDwellTime, 2.0f);
    EXPECT_EQ(PropNames(t),
              (std::vector<std::string>{"Tune", "Auto Span", "Demod", "Span", "Demod Dwell Time"}));
    // Five stored columns in this order; the class ID 73 is checked as a fixed value.
    EXPECT_EQ(t.wGetClassID(), 73);

    CTuneSettings other;
    other.m_lTune = 1;
    other.m_nDemod = DEMOD_ON;
    other.m_dSpan = 200e3;
    t.SetDirty(false, false);
    // Unlike CReceiverState, assigning a CTuneSettings marks the target dirty.
    t = other;
    EXPECT_EQ(t.m_lTune, 1);
    EXPECT_EQ(t.m_nDemod, DEMOD_ON);
    EXPECT_EQ(t.m_dSpan, 200e3);
    EXPECT_TRUE(t.IsDirty(false)) << "assignment marks dirty";
    const CTuneSettings copy(other);
    EXPECT_EQ(copy.m_dSpan, 200e3);
}

class TuneSettingsDBTest : public SupportDBFixture
{
};

// Every field is set away from its default, so each column is shown to be written and read back.
TEST_F(TuneSettingsDBTest, RoundTripsThroughTheFile)
{
    CTuneSettings saved;
    saved.m_lTune = 1;
    saved.m_lAutoSpan = 0;
    saved.m_nDemod = DEMOD_ON;
    saved.m_dSpan = 150e3;
    saved.m_fDemodDwellTime = 0.5f;
    SaveNew(saved);
    CTuneSettings read;
    EXPECT_EQ(Load(read), "");
    EXPECT_EQ(read.m_lTune, 1);
    EXPECT_EQ(read.m_lAutoSpan, 0);
    EXPECT_EQ(read.m_nDemod, DEMOD_ON);
    EXPECT_EQ(read.m_dSpan, 150e3);
    EXPECT_EQ(read.m_fDemodDwellTime, 0.5f);
}
