// A sweep whose receiver's settings another party changes between a
// segment's set-up and its data (right after the set-up itself, or once its
// sweep has begun): the run stops with a message that says so, the segment
// is not stored, the segments before it are; the next run sweeps the whole
// band.

#include "rangor/SweepFixture.h"

namespace
{
constexpr unsigned int IDS_SETTINGS_CHANGED = 11291;
} // namespace

TEST_F(SweepFixture, ASettingsChangeBeforeASegmentsDataStopsTheRunAndKeepsTheSegmentsBefore)
{
    // The band's own set-up sets the state once, then each segment's.
    struct Case
    {
        const char* what;
        const char* operation;
        unsigned int calls;
        size_t changedSegment; // 1-based
    };
    const Case cases[] = {
        {"once the second segment's sweep has begun", "Sweep", 2, 2},
        {"right after the first segment's set-up", "SetState", 2, 1},
        {"right after the second segment's set-up", "SetState", 3, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        AddBandOfSegments(3);
        ISimulatorControl* control = Record();
        ASSERT_TRUE(control->SetSettingsChangeAfter(c.operation, c.calls));
        bool failed = false;
        ASSERT_TRUE(bRun(&failed));
        EXPECT_TRUE(failed);
        EXPECT_EQ(ShownIds(), std::vector<unsigned int>{IDS_SETTINGS_CHANGED});
        EXPECT_EQ(nCalls("Sweep"), c.changedSegment) << "no segment after the changed one";
        // The segments sweep 30 to 31, 31 to 32 and 32 to 33 MHz.
        ExpectOnlyTheSegmentsBefore(c.changedSegment);
        // Nothing changes the settings any more: the next run sweeps the band.
        ExpectTheNextRunSweepsTheBand();
    }
}
