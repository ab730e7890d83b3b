/*
 * Unit tests for CSignal cover several behaviours: the defaults of both constructors, how cable
 * and transducer corrections combine and come off amplitudes, dirty marking by setters, how the
 * four status values read as booleans, copying, comparison and the receiver record round trip, and
 * list texts read from resources. Each test builds its own signals, so the tests share no state.
 * Only the resource test depends on the lexicon language, which it sets first.
 */
#include "ordovan/Signal.h"
#include "lexicon/Lexicon.h"
#include "platform/ResourceStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

TEST(Signal, Defaults)
{
    // The bool-only constructor leaves every amplitude and bandwidth at NOVAL and the frequency at
    // NOFREQ, yet both corrections start at zero rather than NOVAL.
    CSignal signal(false);
    EXPECT_EQ(signal.wGetClassID(), 6);
    EXPECT_EQ(signal.dGetFreq(), NOFREQ);
    for (float v : {signal.fGetPeakAmp(), signal.fGetQPAmp(), signal.fGetAvgAmp(),
                    signal.fGetABAmp(), signal.fGetFreqUncertainty(), signal.fGetRBW(),
                    signal.fGetVBW(), signal.fGetAttenuation()})
        EXPECT_EQ(v, NOVAL);
    EXPECT_EQ(signal.fGetCableCorrection(), 0.0f);
    EXPECT_EQ(signal.fGetTransducerCorrection(), 0.0f);
    EXPECT_EQ(signal.eGetDuplicate(), SIGSTATUS_NO);
    EXPECT_EQ(signal.eGetPotentialAmbient(), SIGSTATUS_NO);
    EXPECT_FALSE(signal.bGetDuplicate());
    EXPECT_FALSE(signal.bGetPotentialAmbient());
    EXPECT_FALSE(signal.bGetAmbient());
    EXPECT_FALSE(signal.bUserUpdatedDuplicate());
    EXPECT_EQ(signal.eGetPolarity(), POLARITY_NONE);
    EXPECT_EQ(signal.nGetTower(), 0);
    EXPECT_EQ(signal.sGetTraceName(), "");
    // Construction stamps a valid timestamp, not an unset one.
    EXPECT_EQ(signal.GetDateTime().GetStatus(), COleDateTime::valid);
    EXPECT_GT(signal.GetDateTime().GetYear(), 2000);

    // The frequency-and-peak constructor also picks horizontal polarity, while the other
    // amplitudes stay NOVAL.
    CSignal found(30.5e6, -40.0f);
    EXPECT_EQ(found.dGetFreq(), 30.5e6);
    EXPECT_EQ(found.fGetPeakAmp(), -40.0f);
    EXPECT_EQ(found.eGetPolarity(), POLARITY_HORZ);
    EXPECT_EQ(found.fGetQPAmp(), NOVAL);
}

TEST(Signal, TotalCorrectionAndUncorrectedAmplitudes)
{
    struct Case
    {
        float cable;
        float transducer;
        float total;
    };
    // A NOVAL correction counts as absent. 2 with NOVAL totals 2, both NOVAL total NOVAL, and 2
    // plus 3.5 totals 5.5.
    const Case cases[] = {
        {2.0f, NOVAL, 2.0f},   {NOVAL, 3.5f, 3.5f}, {2.0f, 3.5f, 5.5f},
        {NOVAL, NOVAL, NOVAL}, {0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.cable << " + " << c.transducer);
        CSignal signal(100e6, -30.0f);
        signal.SetCableCorrection(c.cable);
        signal.SetTransducerCorrection(c.transducer);
        signal.SetQPAmp(-35.0f);
        EXPECT_EQ(signal.fGetTotalCorrection(), c.total);
        // Uncorrected amplitudes subtract the total, so a -30 peak with a 5.5 total reads -35.5.
        // With a NOVAL total the amplitude comes back as set.
        const float expectedPeak = c.total == NOVAL ? -30.0f : -30.0f - c.total;
        EXPECT_EQ(signal.fGetUncorrectedPeakAmp(), expectedPeak);
        EXPECT_EQ(signal.fGetUncorrectedQPAmp(), c.total == NOVAL ? -35.0f : -35.0f - c.total);
        // An amplitude without value stays without value.
        EXPECT_EQ(signal.fGetUncorrectedAvgAmp(), NOVAL);
    }
}

TEST(Signal, SettersMarkDirtyOnlyOnChange)
{
    CSignal signal(100e6, -30.0f);
    // Clears the dirty flag. Each setter below then receives the value the signal already holds,
    // so none of them may set the flag again.
    signal.SetDirty(false, false);
    signal.SetFreq(100e6);
    signal.SetPeakAmp(-30.0f);
    signal.SetRBW(NOVAL);
    signal.SetPolarity(POLARITY_HORZ);
    signal.SetDuplicate(SIGSTATUS_NO);
    signal.SetTraceName("");
    signal.SetDateTime(signal.GetDateTime());
    signal.SetAmbient(false);
    EXPECT_FALSE(signal.IsDirty(false));
    signal.SetComment("near the clock");
    EXPECT_TRUE(signal.IsDirty(false));
    signal.SetDirty(false, false);
    // A real change, here of the tower, marks the signal dirty again just as the comment did.
    signal.SetTower(200);
    EXPECT_TRUE(signal.IsDirty(false));
    EXPECT_EQ(signal.nGetTower(), 200);
}

TEST(Signal, StatusesCountAsTrueForYesAndUserSetYes)
{
    struct Case
    {
        SIGSTATUS status;
        bool expected;
    };
    // YES and USER_SET_YES both read as true and both NO values as false, for duplicate and
    // potential ambient alike.
    for (auto [status, expected] : {Case{SIGSTATUS_YES, true}, Case{SIGSTATUS_USER_SET_YES, true},
                                    Case{SIGSTATUS_NO, false}, Case{SIGSTATUS_USER_SET_NO, false}})
    {
        CSignal signal(false);
        signal.SetDuplicate(status);
        signal.SetPotentialAmbient(status);
        EXPECT_EQ(signal.bGetDuplicate(), expected) << status;
        EXPECT_EQ(signal.bGetPotentialAmbient(), expected) << status;
    }
}

TEST(Signal, CopyCompareAndReceiverRecord)
{
    CSignal signal(100e6, -30.0f);
    signal.SetComment("clock");
    signal.SetVBW(1e5f);
    CSignal copy(signal);
    EXPECT_TRUE(copy == signal);
    std::unique_ptr<CSignal> clone(signal.pClone());
    EXPECT_TRUE(*clone == signal);
    // The table takes part in operator==, so changing only the table breaks equality.
    clone->SetTable(90);
    EXPECT_FALSE(*clone == signal);
    EXPECT_TRUE(clone->bIsAmbientEqual(&signal)); // frequency, uncertainty and peak only
    // The peak counts in ambient equality, so moving it from -30 to -31 breaks that equality too.
    clone->SetPeakAmp(-31.0f);
    EXPECT_FALSE(clone->bIsAmbientEqual(&signal));
    CSignal assigned(false);
    assigned = *clone;
    EXPECT_TRUE(assigned == *clone);

    // The record is positional. The checks below tie its third value to the QP amplitude, its
    // fifth to the uncertainty and its sixth to the RBW.
    const __MIDL_IEMIReceiver_0001 record{150e6, -20.0f, -22.0f, -25.0f, 1000.0, 120e3f, 300e3f};
    signal.SetDirty(false, false);
    // Loading a receiver record counts as a change and marks the signal dirty.
    signal.SetReceiverSignal(record);
    EXPECT_TRUE(signal.IsDirty(false));
    EXPECT_EQ(signal.dGetFreq(), 150e6);
    EXPECT_EQ(signal.fGetQPAmp(), -22.0f);
    EXPECT_EQ(signal.fGetFreqUncertainty(), 1000.0f);
    EXPECT_EQ(signal.fGetRBW(), 120e3f);
    __MIDL_IEMIReceiver_0001 out{};
    // Reading the record back must return the same frequency, average amplitude, uncertainty and
    // VBW that were loaded.
    signal.GetReceiverSignal(out);
    EXPECT_EQ(out.dFreq, record.dFreq);
    EXPECT_EQ(out.fAvgAmp, record.fAvgAmp);
    EXPECT_EQ(out.dFreqUncertainty, record.dFreqUncertainty);
    EXPECT_EQ(out.fVBW, record.fVBW);
}

TEST(Signal, ListResourceTexts)
{
    // The list text comes from the loaded strings, so the language must be set. The guard assert
    // pins the raw string, so a wrong table fails here rather than in the checks below.
    ASSERT_TRUE(LexSetLanguage("ENU"));
    ASSERT_EQ(resource_strings::Load(689).value_or(""), "Peak \r%1");
    // The list text keeps only the leading word and drops the trailing space, carriage return and
    // placeholder of the raw string.
    EXPECT_EQ(CSignal::sGetListRes(689), "Peak");
    EXPECT_EQ(CSignal::sGetListRes(697), "RBW");
}
