// A composite trace through a database: columns, a save and restore round
// trip, damaged point and state images read safely, the stored bytes of the
// images, and images kept between saves following every change.

#include "CompositeFixture.h"

#include "ordovan/Signal.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using CompositeTraceDB = CompositeDBFixture;

TEST_F(CompositeTraceDB, RoundTripKeepsPointsStatesAndRanges)
{
    CCompositeTrace t("Sweep 1", 0xFF00FF, TRACETYPE_MAX, 12.5, -3.25);
    t.SetDateTime(COleDateTime(2026, 12, 12, 10, 30, 0));
    composite_test::Segment(t, 1e6, 2e6, {10, 20, 30}, 1.5f, NOVAL, 120000.75f,
                            DETECTOR_QUASI_PEAK);
    composite_test::Segment(t, 1e6, 2e6, {5, 25, 35}, 0.5f, 2.5f, 9000.0f, DETECTOR_PEAK);
    composite_test::Segment(t, 5e6, 6e6, {-10, -20}, NOVAL, NOVAL, 200.0f, DETECTOR_AVERAGE);
    // A state without bandwidths (as after a subtraction).
    CCompositeTrace copy(t);
    copy.SetType(TRACETYPE_AB);
    copy.Subtract(CCompositeTrace());
    SaveNew(t);

    EXPECT_EQ(Columns("CCompositeTrace"),
              (std::vector<std::string>{"OID", "Name", "Name X Position", "Name Y Position",
                                        "Color", "Type", "Date Time", "Frequecy Range OID",
                                        "Trace States", "Trace Points"}));

    CCompositeTrace back;
    EXPECT_EQ(Load(back), "");
    EXPECT_EQ(back.sGetName(), "Sweep 1");
    EXPECT_EQ(back.GetColor(), 0xFF00FFu);
    EXPECT_EQ(back.eGetType(), TRACETYPE_MAX);
    EXPECT_DOUBLE_EQ(back.dGetNameX(), 12.5);
    EXPECT_DOUBLE_EQ(back.dGetNameY(), -3.25);
    EXPECT_TRUE(back.GetDateTime() == t.GetDateTime());
    EXPECT_EQ(back.GetRanges(), t.GetRanges());
    EXPECT_EQ(back.GetRanges().size(), 2u);

    const auto want = t.GetPoints();
    const auto got = back.GetPoints();
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [f, p] : want)
    {
        SCOPED_TRACE(f);
        const TRACEPOINT& q = got.at(f);
        EXPECT_EQ(q.fMaxAmp, p.fMaxAmp);
        EXPECT_EQ(q.fMinAmp, p.fMinAmp);
        EXPECT_EQ(q.fCorrection1, p.fCorrection1);
        EXPECT_EQ(q.fCorrection2, p.fCorrection2);
        ASSERT_TRUE(q.pState);
        // Bandwidths come back as whole numbers.
        EXPECT_EQ(q.pState->fGetRBW(), std::trunc(p.pState->fGetRBW()));
        EXPECT_EQ(q.pState->eGetDetector(), p.pState->eGetDetector());
        EXPECT_EQ(q.pState->fGetAttenuation(), p.pState->fGetAttenuation());
        EXPECT_EQ(q.pState->fGetFreqUncert(), p.pState->fGetFreqUncert());
    }
    // The lower minimum at 1 MHz took the second segment's state.
    EXPECT_EQ(back.eGetDetector(), DETECTOR_PEAK);

    // No-value bandwidths stay no value.
    SaveNew(copy);
    CCompositeTrace ab;
    EXPECT_EQ(Load(ab), "");
    ASSERT_EQ(ab.GetStates().size(), 1u);
    EXPECT_TRUE(ab.GetStates()[0] == CTraceState());
    EXPECT_EQ(ab.nGetTotalPoints(), 5u);
}

TEST_F(CompositeTraceDB, SavedAgainAfterMergesRewritesRanges)
{
    CCompositeTrace t("T", 0, TRACETYPE_MEASURED, 0, 0);
    composite_test::Segment(t, 10, 20, {1, 2});
    composite_test::Segment(t, 30, 40, {1, 2});
    SaveNew(t);
    composite_test::Segment(t, 15, 35, {3, 4});
    {
        CDB db;
        db.Open(m_path);
        t.Save(&db, true, true);
    }
    CCompositeTrace back;
    EXPECT_EQ(Load(back), "");
    EXPECT_EQ(back.GetRanges(), (std::vector<std::pair<double, double>>{{10, 40}}));
    EXPECT_EQ(back.nGetTotalPoints(), 6u);
}

TEST_F(CompositeTraceDB, DamagedImagesAreReadWithinTheirLength)
{
    CCompositeTrace t("T", 0, TRACETYPE_MEASURED, 0, 0);
    composite_test::Segment(t, 10, 20, {1, 2});
    SaveNew(t);

    // One and a half point records, the whole one naming a state that does
    // not exist; the states image cut inside its first record.
    std::vector<unsigned char> points;
    composite_test::PutPoint(points, 15.0, 7.0f, 99);
    composite_test::PutPoint(points, 16.0, 8.0f, 0);
    points.resize(48);
    Sql("UPDATE \"CCompositeTrace\" SET \"Trace Points\" = ?", &points);
    std::vector<unsigned char> states(19, 0);
    Sql("UPDATE \"CCompositeTrace\" SET \"Trace States\" = ?", &states);

    CCompositeTrace back;
    EXPECT_EQ(Load(back), "");
    const auto got = back.GetPoints();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FLOAT_EQ(got.at(15.0).fMaxAmp, 7.0f);
    EXPECT_EQ(got.at(15.0).pState, nullptr);
    EXPECT_TRUE(back.GetStates().empty());
    EXPECT_EQ(back.eGetDetector(), DETECTOR_NONE);
    std::unique_ptr<CSignal> s(back.pGetSignalAtFreq(15.0));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->fGetPeakAmp(), NOVAL);
}

namespace
{
// The stored images of the root trace of a database file, as hex text.
std::pair<std::string, std::string> StoredImages(TempDatabase& file)
{
    return {file.Column("SELECT hex(\"Trace States\") FROM \"CCompositeTrace\"").at(0),
            file.Column("SELECT hex(\"Trace Points\") FROM \"CCompositeTrace\"").at(0)};
}
} // namespace

TEST_F(CompositeTraceDB, ImagesHoldTheStoredBytes)
{
    // Two states (one in quasi-peak with bandwidths cut to whole numbers)
    // and three points; and a state without bandwidths or settings.
    CCompositeTrace t("T", 0, TRACETYPE_MEASURED, 0, 0);
    composite_test::Segment(t, 1e6, 2e6, {10, -20.5f}, 1.5f, NOVAL, 120000.75f,
                            DETECTOR_QUASI_PEAK);
    composite_test::Segment(t, 1.5e6, 1.5e6, {2.5f}, NOVAL, 2.5f, 9000.0f, DETECTOR_PEAK);
    CCompositeTrace bare(t);
    bare.SetType(TRACETYPE_AB);
    bare.Subtract(CCompositeTrace());

    struct Case
    {
        CCompositeTrace* trace;
        std::string states;
        std::string points;
    } cases[] = {
        {&t,
         // RBW, VBW, detector, frequency uncertainty, attenuation.
         "2823000078690000460300000000484200002041"
         "C0D40100427E0500470300000000484200002041",
         // Frequency, maximum, minimum, corrections, state, 4 bytes of 0.
         "0000000080842E4100002041000020410000C03FD76EFCF20100000000000000"
         "0000000060E336410000204000002040D76EFCF2000020400000000000000000"
         "0000000080843E410000A4C10000A4C10000C03FD76EFCF20100000000000000"},
        {&bare, "00000080000000804F030000D76EFCF2D76EFCF2",
         "0000000080842E410000204100002041D76EFCF2D76EFCF20000000000000000"
         "0000000060E336410000204000002040D76EFCF2D76EFCF20000000000000000"
         "0000000080843E410000A4C10000A4C1D76EFCF2D76EFCF20000000000000000"},
    };
    for (Case& c : cases)
    {
        SaveNew(*c.trace);
        EXPECT_EQ(StoredImages(*this), std::make_pair(c.states, c.points));
    }
}

// Saved once (its images kept), changed in one way, then saved into a new
// file: the file holds the images of the trace as it is now, the same bytes
// as a copy of it that was never saved.
TEST_F(CompositeTraceDB, EveryChangeAfterASaveIsInTheNextSave)
{
    using composite_test::Segment;
    CCompositeTrace other("T", 0, TRACETYPE_MEASURED, 0, 0);
    Segment(other, 15, 45, {9, -9, 9, -9}, 0.5f, NOVAL, 300.0f, DETECTOR_AVERAGE);
    const std::pair<std::string, std::function<void(CCompositeTrace&)>> changes[] = {
        {"Insert",
         [](CCompositeTrace& t) {
             Segment(t, 12, 18, {50, 60});
         }},
        {"Replace a segment",
         [](CCompositeTrace& t)
         {
             const std::vector<float> amps{-1, -2}, none(2, NOVAL);
             t.Replace(2, amps.data(), composite_test::Corr(none), composite_test::Corr(none),
                       composite_test::State(10, 20, 10.0f));
         }},
        {"Replace by a trace", [&](CCompositeTrace& t) { t.Replace(other); }},
        {"Merge a segment",
         [&](CCompositeTrace& t) { t.MergeSegment(other, std::make_pair(10.0, 20.0)); }},
        {"Delete points", [](CCompositeTrace& t) { t.DeleteTracePoints(30, 35); }},
        {"Max-min hold", [&](CCompositeTrace& t) { t.MaxMinHold(other); }},
        {"Subtract", [&](CCompositeTrace& t) { t.Subtract(other); }},
        {"Assign", [&](CCompositeTrace& t) { t = other; }},
        {"Restore",
         [this](CCompositeTrace& t)
         {
             Sql("UPDATE \"CCompositeTrace\" SET \"Trace States\" = NULL, \"Trace Points\" = "
                 "NULL");
             EXPECT_EQ(Load(t), "");
         }},
    };
    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE(name);
        CCompositeTrace t("T", 0, TRACETYPE_MEASURED, 0, 0);
        Segment(t, 10, 20, {1, 2, 3}, 1.0f, 2.0f);
        Segment(t, 30, 40, {4, 5}, NOVAL, NOVAL, 9000.0f, DETECTOR_QUASI_PEAK);
        SaveNew(t);
        SaveNew(t);
        change(t);
        SaveNew(t);
        const auto saved = StoredImages(*this);

        TempDatabase fresh;
        CCompositeTrace copy(t);
        fresh.SaveNew(copy, true, false);
        EXPECT_EQ(saved, StoredImages(fresh));
    }
}
