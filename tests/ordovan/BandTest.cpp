/*
 * Checks the band node's defaults, its receiver-state list that grows when indexed past its end,
 * its enable mask of 32 flags, auto-range settings pushed into every state, and assignment and
 * cloning. Most tests call SetDirty(false, false) just before one change, so that IsDirty(false)
 * afterwards shows whether that single change marked the band.
 */
#include "ordovan/Band.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A default receiver state that differs only in its RBW, so the tests can tell states apart by RBW
// alone.
CReceiverState StateWithRBW(float rbw)
{
    CReceiverState state(false);
    state.SetRBW(rbw);
    return state;
}
} // namespace

TEST(Band, Defaults)
{
    CBand band(false);
    EXPECT_EQ(band.wGetClassID(), 11);
    EXPECT_EQ(band.dGetStartFreq(), NOFREQ);
    EXPECT_EQ(band.dGetStopFreq(), NOFREQ);
    EXPECT_EQ(band.dGetSegmentSize(), 24000000.0);
    EXPECT_TRUE(band.bGetAutoSegmentSize());
    EXPECT_TRUE(band.bGetUseCISPRSettings());
    EXPECT_TRUE(band.bGetUseAutoRangeDwellTime());
    EXPECT_TRUE(band.bShowEnabledState());
    EXPECT_EQ(band.nGetReceiverStateCount(), 0U);
    // State 0 reads as enabled while the band holds no states at all, so the enable flags do not
    // depend on the state count.
    EXPECT_TRUE(band.bGetReceiverStateEnabled(0)); // only state 0 is enabled
    // The loop runs past 32, so indexes outside the mask also read as disabled.
    for (unsigned int i = 1; i < 40; ++i)
        EXPECT_FALSE(band.bGetReceiverStateEnabled(i)) << i;
}

TEST(Band, ReceiverStatesGrowOnDemand)
{
    CBand band(false);
    band.SetReceiverState(0, StateWithRBW(9e3f));
    band.SetDirty(false, false);
    // Setting a state equal to the one already stored leaves the band clean, so the values are
    // compared before the band is marked.
    band.SetReceiverState(0, StateWithRBW(9e3f)); // equal: not dirty
    EXPECT_FALSE(band.IsDirty(false));

    // Reading past the end grows the states with default ones.
    EXPECT_EQ(band.GetReceiverState(3).fGetRBW(), CReceiverState(false).fGetRBW());
    // Reading index 3 grows the list to index + 1 = 4 states.
    EXPECT_EQ(band.nGetReceiverStateCount(), 4U);
    EXPECT_EQ(band.GetReceiverState(0).fGetRBW(), 9e3f);

    // Setting past the end fills the new places with copies of the state.
    band.SetReceiverState(5, StateWithRBW(120e3f));
    EXPECT_TRUE(band.IsDirty(false));
    ASSERT_EQ(band.nGetReceiverStateCount(), 6U);
    // Index 4 was a filler between the old end and index 5, so it holds a copy of the 120 kHz
    // state.
    EXPECT_EQ(band.GetReceiverState(4).fGetRBW(), 120e3f);
    band.SetDirty(false, false);
    // Changing an existing state to a different value does mark the band.
    band.SetReceiverState(1, StateWithRBW(200.0f));
    EXPECT_TRUE(band.IsDirty(false));

    // Reading through a const band answers a default state past the end and
    // leaves the band as it was: a view or a run reading it changes nothing.
    band.SetDirty(false, true);
    const CBand& constBand = band;
    // Index 7 lies past the six states.
    EXPECT_EQ(constBand.GetReceiverState(7).fGetRBW(), CReceiverState(false).fGetRBW());
    EXPECT_EQ(band.nGetReceiverStateCount(), 6U);
    EXPECT_FALSE(band.IsDirty(true));
}

TEST(Band, EnableMaskIgnoresIndexesFrom32)
{
    CBand band(false);
    band.SetDirty(false, false);
    band.SetReceiverStateEnabled(31, true);
    band.SetReceiverStateEnabled(0, false);
    // Index 32 is outside the 32-bit mask, so setting it has no effect.
    band.SetReceiverStateEnabled(32, true);
    EXPECT_TRUE(band.bGetReceiverStateEnabled(31));
    EXPECT_FALSE(band.bGetReceiverStateEnabled(0));
    EXPECT_FALSE(band.bGetReceiverStateEnabled(32));
    // Enabling and disabling states does not mark the band dirty.
    EXPECT_FALSE(band.IsDirty(false));
}

TEST(Band, AutoRangeValuesGoToEveryState)
{
    CBand empty(false);
    empty.SetAutoRangeSweepTime(0.5f); // no states: nothing is set
    EXPECT_EQ(empty.nGetReceiverStateCount(), 0U);
    // With no states, the band-level getter answers the value a default state has.
    EXPECT_EQ(empty.fGetAutoRangeSweepTime(), CReceiverState(false).fGetAutoRangeSweepTime());
    EXPECT_EQ(empty.nGetReceiverStateCount(), 0U); // a read makes no state

    CBand band(false);
    // Setting index 2 grows the band to three states.
    band.SetReceiverState(2, CReceiverState(false));
    // Set after the states exist, so all three of them receive it.
    band.SetAutoRangeSweepTime(0.5f);
    band.SetAutoRangeDwellTime(0.25f);
    band.SetUsePreamp(false);
    for (unsigned int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(band.GetReceiverState(i).fGetAutoRangeSweepTime(), 0.5f);
        EXPECT_EQ(band.GetReceiverState(i).fGetAutoRangeDwellTime(), 0.25f);
        EXPECT_FALSE(band.GetReceiverState(i).bGetUsePreamp());
    }
    EXPECT_EQ(band.fGetAutoRangeDwellTime(), 0.25f);
    EXPECT_FALSE(band.bGetUsePreamp());
}

TEST(Band, AssignmentMatchesTheStateCount)
{
    CBand two(false);
    two.SetName("Two");
    two.SetPath("LISN");
    two.SetStartFreq(150e3);
    two.SetReceiverState(0, StateWithRBW(9e3f));
    two.SetReceiverState(1, StateWithRBW(200.0f));
    // GetSegmentIndices returns a reference, so this assignment replaces the band's own list.
    two.GetSegmentIndices() = {0, 3};

    CBand five(false);
    five.SetReceiverState(4, StateWithRBW(1e6f));
    five.SetDirty(false, false);
    // Assignment shrinks five states down to the other's two and marks the band dirty.
    five = two;
    EXPECT_TRUE(five.IsDirty(false));
    ASSERT_EQ(five.nGetReceiverStateCount(), 2U);
    EXPECT_EQ(five.GetReceiverState(1).fGetRBW(), 200.0f);
    EXPECT_EQ(five.sGetName(), "Two");
    EXPECT_EQ(five.sGetPath(), "LISN");
    EXPECT_EQ(five.dGetStartFreq(), 150e3);
    EXPECT_EQ(five.GetSegmentIndices(), (std::vector<int>{0, 3}));

    CBand one(false);
    one.SetReceiverState(0, StateWithRBW(1.0f));
    one = two; // grown with copies of the other's last state, then assigned
    ASSERT_EQ(one.nGetReceiverStateCount(), 2U);
    // The state copied in from the other band overwrites the filler state.
    EXPECT_EQ(one.GetReceiverState(0).fGetRBW(), 9e3f);

    CBand none(false);
    // Assigning a band with no states leaves none.
    five = none;
    EXPECT_EQ(five.nGetReceiverStateCount(), 0U);

    // pClone returns a new node that the caller owns; the unique_ptr frees it, and the
    // dynamic_cast checks that it is a CBand.
    std::unique_ptr<CTreeNode> clone(two.pClone());
    auto* copy = dynamic_cast<CBand*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->sGetName(), "Two");
    EXPECT_EQ(copy->nGetReceiverStateCount(), 2U);
    EXPECT_EQ(copy->GetSegmentIndices(), (std::vector<int>{0, 3}));
}
