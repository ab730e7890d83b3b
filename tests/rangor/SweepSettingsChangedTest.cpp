// A sweep whose receiver's settings another party changes between a
// segment's set-up and its data (right after the set-up itself, or once its
// sweep has begun): the run stops with a message that says so, the segment
// is not stored, the segments before it are; the next run sweeps the whole
// band.

#include "rangor/SweepFixture.h"

namespace
{
constexpr unsigned int IDS_SETTINGS_CHANGED = 11291;

// The trace's points above start up to stop (a segment's points with its
// stop, without its start, which the segment before it swept).
size_t PointsWithin(const CCompositeTrace::PointMap& points, double start, double stop)
{
    return static_cast<size_t>(std::distance(points.upper_bound(start), points.upper_bound(stop)));
}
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
        CCompositeTrace* trace = m_pSession->pGetCompositeTrace("Scan");
        ASSERT_NE(trace, nullptr);
        CCompositeTrace::PointMap points = trace->GetPoints();
        // The segments sweep 30 to 31, 31 to 32 and 32 to 33 MHz.
        const double changedFrom = 30e6 + 1e6 * static_cast<double>(c.changedSegment - 1);
        EXPECT_EQ(PointsWithin(points, 29e6, changedFrom) > 0, c.changedSegment > 1)
            << "the segments before are kept";
        EXPECT_EQ(PointsWithin(points, changedFrom, 34e6), 0u)
            << "the changed segment is not stored";

        // Nothing changes the settings any more: the next run sweeps the band.
        ASSERT_TRUE(bRun(&failed));
        EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());
        points = m_pSession->pGetCompositeTrace("Scan")->GetPoints();
        EXPECT_GT(PointsWithin(points, 30e6, 31e6), 0u);
        EXPECT_GT(PointsWithin(points, 31e6, 32e6), 0u);
        EXPECT_GT(PointsWithin(points, 32e6, 33e6), 0u);
    }
}
