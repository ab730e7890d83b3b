// Signals at a frequency and the peak search of a composite trace.

#include "CompositeFixture.h"

#include "ordovan/Signal.h"
#include "support/LimitLine.h"
#include "support/LimitMargin.h"

#include <memory>

namespace
{
// FindPeaks hands out CSignal objects that the caller owns, so this helper reads each frequency
// and then deletes the signal.
std::vector<double> Frequencies(std::vector<CSignal*>& signals)
{
    std::vector<double> f;
    for (CSignal* s : signals)
    {
        f.push_back(s->dGetFreq());
        delete s;
    }
    // Clears the vector so that no deleted pointers are left in it.
    signals.clear();
    return f;
}
} // namespace

TEST(CompositeTraceSignal, NearestPointGivesTheSignalAtTheAskedFrequency)
{
    CCompositeTrace t("Sweep 1", 0, TRACETYPE_MEASURED, 0, 0);
    // Points at 100 and 200 with raw values 10 and 20; the corrections 1.5 + 2.5 add 4, giving
    // corrected peaks of 14 and 24.
    composite_test::Segment(t, 100, 200, {10, 20}, 1.5f, 2.5f, 9000, DETECTOR_PEAK);

    struct Case
    {
        double asked;
        float peak; // of the point chosen
    };
    // 160 is nearer to 200 and gives 24; 50 lies below the start and still takes the first point.
    const Case cases[] = {
        {100, 14}, {120, 14}, {160, 24}, {150, 14} /* tie: the point below */, {50, 14},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<CSignal> s(t.pGetSignalAtFreq(c.asked));
        ASSERT_TRUE(s) << c.asked;
        // The signal reports the frequency that was asked for, not the frequency of the chosen
        // point.
        EXPECT_DOUBLE_EQ(s->dGetFreq(), c.asked);
        EXPECT_FLOAT_EQ(s->fGetPeakAmp(), c.peak) << c.asked;
    }
    // Just above the last point no signal is returned, so callers must check for null.
    EXPECT_EQ(t.pGetSignalAtFreq(200.5), nullptr);

    std::unique_ptr<CSignal> s(t.pGetSignalAtFreq(200));
    EXPECT_EQ(s->sGetTraceName(), "Sweep 1");
    EXPECT_TRUE(s->GetDateTime() == t.GetDateTime());
    EXPECT_FLOAT_EQ(s->fGetRBW(), 9000);
    // The fixture sets the VBW to three times the RBW, so 9000 gives 27000; the attenuation of 10
    // and the uncertainty of 50 also come from the fixture state.
    EXPECT_FLOAT_EQ(s->fGetVBW(), 27000);
    EXPECT_FLOAT_EQ(s->fGetAttenuation(), 10);
    EXPECT_FLOAT_EQ(s->fGetFreqUncertainty(), 50);
    EXPECT_FLOAT_EQ(s->fGetCableCorrection(), 1.5f);
    EXPECT_FLOAT_EQ(s->fGetTransducerCorrection(), 2.5f);
    EXPECT_FALSE(s->bGetAmbient());
    EXPECT_EQ(s->eGetPotentialAmbient(), SIGSTATUS_NO);
    EXPECT_EQ(s->fGetQPAmp(), NOVAL);
}

TEST(CompositeTraceSignal, DetectorAndTypeDecideTheAmplitude)
{
    struct Case
    {
        TRACETYPE type;
        DETECTOR detector;
        // Only one amplitude field is expected to hold a value in each case; all the others stay
        // NOVAL.
        float peak, qp, avg, ab;
    };
    // Maximum 10, minimum 4, corrections 1 + 2.
    const Case cases[] = {
        {TRACETYPE_MEASURED, DETECTOR_PEAK, 13, NOVAL, NOVAL, NOVAL},
        {TRACETYPE_MAX, DETECTOR_QUASI_PEAK, NOVAL, 13, NOVAL, NOVAL},
        {TRACETYPE_MIN, DETECTOR_AVERAGE, NOVAL, NOVAL, 7, NOVAL},
        {TRACETYPE_MIN, DETECTOR_PEAK, 7, NOVAL, NOVAL, NOVAL},
        {TRACETYPE_AB, DETECTOR_NONE, NOVAL, NOVAL, NOVAL, 10},
        {TRACETYPE_AB, DETECTOR_PEAK, NOVAL, NOVAL, NOVAL, NOVAL},
        {TRACETYPE_MEASURED, DETECTOR_NONE, NOVAL, NOVAL, NOVAL, NOVAL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.detector);
        CCompositeTrace t("T", 0, c.type, 0, 0);
        composite_test::Segment(t, 50, 50, {10}, 1, 2, 1000, c.detector);
        // The lower second insert only lowers the point's minimum; the corrections stay those of
        // the maximum.
        composite_test::Segment(t, 50, 50, {4}, 0, 0, 1000, c.detector);
        std::unique_ptr<CSignal> s(t.pGetSignalAtFreq(50));
        ASSERT_TRUE(s);
        EXPECT_FLOAT_EQ(s->fGetPeakAmp(), c.peak);
        EXPECT_FLOAT_EQ(s->fGetQPAmp(), c.qp);
        EXPECT_FLOAT_EQ(s->fGetAvgAmp(), c.avg);
        EXPECT_FLOAT_EQ(s->fGetABAmp(), c.ab);
    }
}

struct PeakCase
{
    const char* name;
    std::vector<float> values; // at 1, 2, 3, ...
    // The rise before a maximum and the fall after it must each be at least this large.
    double excursion;
    float limit;                     // constant limit; 0 for none
    std::pair<double, double> range; // (0, 0) for the whole trace
    std::vector<double> expected;
};

TEST(CompositeTracePeaks, PeakSearchFindsRiseAndFallOfTheExcursion)
{
    const std::vector<float> v = {0, 10, 3, 12, 2};
    // With v, the rise 0 to 10 and the fall 10 to 3 both reach 6, giving a peak at 2; the rise 3
    // to 12 and the fall 12 to 2 give a peak at 4. When the last value is 7, the fall 12 to 7 is
    // only 5, so 4 is lost. An excursion of 0 skips the rise and fall test and keeps every point,
    // or every point above the limit when there is one.
    const PeakCase cases[] = {
        {"rise 10 fall 7, rise 9 fall 10", v, 6, 0, {0, 0}, {2, 4}},
        {"no fall after the last maximum", {0, 10, 3, 12, 7}, 6, 0, {0, 0}, {2}},
        {"excursion larger than every rise", v, 11, 0, {0, 0}, {}},
        {"negative excursion", v, -1, 0, {0, 0}, {}},
        {"excursion 0: every point", v, 0, 0, {0, 0}, {1, 2, 3, 4, 5}},
        {"excursion 0: points above the limit", v, 0, 5, {0, 0}, {2, 4}},
        {"peaks above the limit only", v, 6, 11, {0, 0}, {4}},
        {"range from inside", v, 6, 0, {2.5, 5}, {4}},
        {"range ending at the first point", v, 6, 0, {0, 1}, {}},
        {"range starting at the last point", v, 6, 0, {5, 9}, {}},
    };
    for (const PeakCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCompositeTrace t;
        // n values spread linearly from 1 to n put one point at each whole frequency 1, 2, ..., n.
        composite_test::Segment(t, 1, double(c.values.size()), c.values, NOVAL, NOVAL);
        // An empty function means that no limit applies.
        CCompositeTrace::LimitFunction limit;
        if (c.limit != 0)
            limit = [l = c.limit](double) { return l; };
        CFreqRange range(c.range.first, c.range.second);
        std::vector<CSignal*> out;
        // A (0, 0) range stands for the whole trace, so a null range pointer is passed.
        t.FindPeaks(c.range == std::pair<double, double>{0, 0} ? nullptr : &range, out, c.excursion,
                    limit);
        EXPECT_EQ(Frequencies(out), c.expected);
    }
}

TEST(CompositeTracePeaks, PeaksUseCorrectedValuesAndSkipPointsWithoutLimit)
{
    CCompositeTrace t;
    // Raw 0, 10, 3, 12, 2 with 5 dB of corrections: the same peaks, 5 dB higher.
    composite_test::Segment(t, 1, 5, {0, 10, 3, 12, 2}, 3, 2);
    // The vector starts with one entry, to show that the results are appended after it.
    std::vector<CSignal*> out = {nullptr};
    t.FindPeaks(nullptr, out, 6, [](double f) { return f < 3 ? NOVAL : 16.0f; });
    ASSERT_EQ(out.size(), 2u); // appended after what was there
    EXPECT_EQ(out[0], nullptr);
    EXPECT_DOUBLE_EQ(out[1]->dGetFreq(), 4);
    EXPECT_FLOAT_EQ(out[1]->fGetPeakAmp(), 17);
    delete out[1];

    CCompositeTrace empty;
    out.clear();
    // An empty trace with no limit appends nothing.
    empty.FindPeaks(nullptr, out, 0, {});
    EXPECT_TRUE(out.empty());
}

TEST(CompositeTracePeaks, LimitLineOrItsMarginLineIsTheReference)
{
    CCompositeTrace t;
    composite_test::Segment(t, 1, 5, {0, 10, 3, 12, 2});
    CLimitLine whole("L", "L", INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_HZ, AMP_DBM, 0);
    // A flat limit of 11 across the whole trace: only 12 lies above it. A margin of -3 moves the
    // line to 8, so 10 passes as well.
    whole.Insert(CSegment(1, 11, 5, 11));
    CLimitLine upper("U", "U", INTERPOLATION_LINEAR, INTERPOLATION_LOG, FREQ_HZ, AMP_DBM, 0);
    // This line covers only 3 to 5, so the peak at 2 has no limit and is skipped.
    upper.Insert(CSegment(3, 0, 5, 0));

    struct Case
    {
        const char* name;
        const CLimitLine* line;
        int margin;
        bool useMargin;
        double excursion;
        std::vector<double> expected;
    };
    // In the last case the margin of -2 gives a line at 9; with an excursion of 0, only the points
    // 10 and 12 lie above it.
    const Case cases[] = {
        {"no line", nullptr, 0, false, 6, {2, 4}},
        {"limit 11", &whole, 0, false, 6, {4}},
        {"margin line 11 - 3", &whole, -3, true, 6, {2, 4}},
        {"margin not used", &whole, -3, false, 6, {4}},
        {"no limit at the first peak", &upper, 0, false, 6, {4}},
        {"excursion 0 above the margin line", &whole, -2, true, 0, {2, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<CSignal*> out;
        t.FindPeaks(nullptr, out, c.excursion, c.line, c.margin, c.useMargin);
        EXPECT_EQ(Frequencies(out), c.expected);
    }
}

TEST(CompositeTracePeaks, WithoutATestTheMarginNamesNoLine)
{
    CCompositeTrace t;
    composite_test::Segment(t, 1, 5, {0, 10, 3, 12, 2});
    std::vector<CSignal*> out;
    // No line is resolved from this margin, so the search behaves as if there were no limit and
    // finds both peaks.
    t.FindPeaks(nullptr, out, 6, CLimitMargin("Class B", true, 100), true);
    EXPECT_EQ(Frequencies(out), (std::vector<double>{2, 4}));
}
