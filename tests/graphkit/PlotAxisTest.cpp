#include "graphkit/PlotAxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<double> Values(const std::vector<CPlotAxis::GridLine>& lines)
{
    std::vector<double> values;
    for (const CPlotAxis::GridLine& line : lines)
        values.push_back(line.dValue);
    return values;
}
} // namespace

// Data to pixel and back on linear and logarithmic axes, upright and reversed.
TEST(PlotAxisTest, ConvertsBothWays)
{
    struct Case
    {
        double dMin, dMax;
        bool bLog;
        double dPixelMin, dPixelMax;
        double dValue, dPixel;
    };
    const Case cases[] = {
        {0.0, 100.0, false, 50.0, 1050.0, 25.0, 300.0},
        {0.0, 100.0, false, 500.0, 100.0, 75.0, 200.0}, // Y: minimum at the bottom
        {-50.0, 50.0, false, 400.0, 0.0, 25.0, 100.0},
        {100.0, 0.0, false, 0.0, 100.0, 25.0, 75.0}, // reversed
        {10.0, 1000.0, true, 0.0, 200.0, 100.0, 100.0},
        {30.0, 1000.0, true, 100.0, 100.0 + 2.0 * std::log10(1000.0 / 30.0) * 100.0, 300.0,
         100.0 + 2.0 * std::log10(10.0) * 100.0},
    };
    for (const Case& c : cases)
    {
        const CPlotAxis axis(c.dMin, c.dMax, c.bLog, c.dPixelMin, c.dPixelMax);
        EXPECT_NEAR(axis.dToPixel(c.dValue), c.dPixel, 1e-9) << c.dMin << ".." << c.dMax;
        EXPECT_NEAR(axis.dToData(c.dPixel), c.dValue, 1e-9 * std::abs(c.dValue) + 1e-9);
    }
}

// Ranges that cannot be drawn as given still convert to finite pixels.
TEST(PlotAxisTest, MakesBadRangesDrawable)
{
    struct Case
    {
        double dMin, dMax;
        bool bLog;
        double dExpectMin, dExpectMax;
        bool bExpectLog;
    };
    const double inf = INFINITY;
    const Case cases[] = {
        {5.0, 5.0, false, 4.5, 5.5, false},
        {0.0, 1000.0, true, 0.0, 1000.0, false}, // a log range from 0 is drawn linear
        {-10.0, 10.0, true, -10.0, 10.0, false},
        {NAN, 10.0, false, 0.0, 1.0, false},
        {0.0, inf, false, 0.0, 1.0, false},
    };
    for (const Case& c : cases)
    {
        const CPlotAxis axis(c.dMin, c.dMax, c.bLog, 0.0, 100.0);
        EXPECT_EQ(axis.dGetMin(), c.dExpectMin);
        EXPECT_EQ(axis.dGetMax(), c.dExpectMax);
        EXPECT_EQ(axis.bIsLog(), c.bExpectLog);
        EXPECT_TRUE(std::isfinite(axis.dToPixel(axis.dGetMin())));
        EXPECT_TRUE(std::isfinite(axis.dToPixel(axis.dGetMax())));
    }
    const CPlotAxis log(10.0, 1000.0, true, 0.0, 100.0);
    EXPECT_FALSE(log.bCanPlace(0.0));
    EXPECT_FALSE(log.bCanPlace(-1.0));
    EXPECT_TRUE(log.bCanPlace(1e-3));
}

TEST(PlotAxisTest, GridLines)
{
    struct Case
    {
        double dMin, dMax;
        bool bLog;
        double dSpacing;
        std::vector<double> expected;
    };
    const Case cases[] = {
        // manual spacing at whole multiples
        {-20.0, 80.0, false, 10.0, {-20, -10, 0, 10, 20, 30, 40, 50, 60, 70, 80}},
        {-45.0, 45.0, false, 20.0, {-40, -20, 0, 20, 40}},
        // automatic: 100 pixels for 0..1 at a line per 20 pixels gives steps of 0.2
        {0.0, 1.0, false, 0.0, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},
        // a spacing of 0 or one that gives too many lines falls back to automatic
        {0.0, 100.0, false, 1e-9, {0, 20, 40, 60, 80, 100}},
        {0.0, 100.0, false, -10.0, {0, 20, 40, 60, 80, 100}},
        // log: decades and the lines between them
        {20.0, 100.0, true, 0.0, {20, 30, 40, 50, 60, 70, 80, 90, 100}},
    };
    for (const Case& c : cases)
    {
        const CPlotAxis axis(c.dMin, c.dMax, c.bLog, 0.0, 100.0);
        const std::vector<double> values = Values(axis.Grid(c.dSpacing, 20.0));
        ASSERT_EQ(values.size(), c.expected.size()) << c.dMin << ".." << c.dMax;
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.expected[i], 1e-9);
    }
}

TEST(PlotAxisTest, LogGridLabelsDecadesOverWideRanges)
{
    const CPlotAxis axis(1e3, 1e9, true, 0.0, 600.0);
    int nLabelled = 0;
    for (const CPlotAxis::GridLine& line : axis.Grid(0.0, 90.0))
        if (line.bLabelled)
        {
            ++nLabelled;
            EXPECT_NEAR(std::log10(line.dValue), std::round(std::log10(line.dValue)), 1e-9);
        }
    EXPECT_EQ(nLabelled, 7);
    // Hundreds of decades give a bounded number of lines.
    EXPECT_LE(CPlotAxis(1e-300, 1e300, true, 0.0, 600.0).Grid(0.0, 90.0).size(), 13u);
}
