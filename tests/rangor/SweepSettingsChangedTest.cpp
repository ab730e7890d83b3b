// A sweep whose receiver's settings another party changes between a
// segment's set-up and its data: the run stops with a message that says so,
// the segment is not stored, the segments before it are; the next run sweeps
// the whole band.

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
    AddBandOfSegments(3);
    ISimulatorControl* control = Record();
    // Once the second segment's sweep has begun, its settings change.
    ASSERT_TRUE(control->SetSettingsChangeAfter("Sweep", 2));
    bool failed = false;
    ASSERT_TRUE(bRun(&failed));
    EXPECT_TRUE(failed);
    EXPECT_EQ(ShownIds(), std::vector<unsigned int>{IDS_SETTINGS_CHANGED});
    EXPECT_EQ(nCalls("Sweep"), 2u) << "no segment after the changed one";
    CCompositeTrace* trace = m_pSession->pGetCompositeTrace("Scan");
    ASSERT_NE(trace, nullptr);
    CCompositeTrace::PointMap points = trace->GetPoints();
    EXPECT_GT(PointsWithin(points, 29e6, 31e6), 0u) << "the first segment is kept";
    EXPECT_EQ(PointsWithin(points, 31e6, 34e6), 0u) << "the changed segment is not stored";

    // Nothing changes the settings any more: the next run sweeps the band.
    ASSERT_TRUE(bRun(&failed));
    EXPECT_FALSE(failed) << ::testing::PrintToString(ShownIds());
    points = m_pSession->pGetCompositeTrace("Scan")->GetPoints();
    EXPECT_GT(PointsWithin(points, 31e6, 32e6), 0u);
    EXPECT_GT(PointsWithin(points, 32e6, 33e6), 0u);
}
