#include "graphkit/SubsetPolyline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace
{
constexpr double NULL_X = -9999999.9999999;
constexpr float NULL_Y = -9.9999e30f;

// The runs of a built path as lists of points.
std::vector<std::vector<PLOTPOINT>> Runs(const CSubsetPolyline& polyline)
{
    std::vector<std::vector<PLOTPOINT>> runs;
    std::size_t nStart = 0;
    for (std::size_t nEnd : polyline.RunEnds())
    {
        runs.emplace_back(polyline.Points().begin() + static_cast<std::ptrdiff_t>(nStart),
                          polyline.Points().begin() + static_cast<std::ptrdiff_t>(nEnd));
        nStart = nEnd;
    }
    return runs;
}

std::vector<std::pair<double, double>> Pixels(const CSubsetPolyline& polyline)
{
    std::vector<std::pair<double, double>> pixels;
    for (const PLOTPOINT& point : polyline.Points())
        pixels.emplace_back(point.dX, point.dY);
    return pixels;
}
} // namespace

// Null values, and values a log axis cannot place, end a run; what lies
// between them is never drawn.
TEST(SubsetPolylineTest, GapsBreakTheLine)
{
    struct Case
    {
        std::vector<double> x;
        std::vector<float> y;
        bool bLogX;
        std::vector<std::size_t> runSizes;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, false, {5}},
        {{1, 2, 3, 4, 5}, {1, NULL_Y, 3, 4, 5}, false, {1, 3}},
        {{1, NULL_X, 3, 4, 5}, {1, 2, 3, NULL_Y, 5}, false, {1, 1, 1}},
        {{1, 2, 3, 4, 5}, {NULL_Y, NULL_Y, NULL_Y, NULL_Y, NULL_Y}, false, {}},
        {{0, 2, 3, -1, 5}, {1, 2, 3, 4, 5}, true, {2, 1}},
    };
    for (const Case& c : cases)
    {
        const CPlotAxis xAxis(1.0, 5.0, c.bLogX, 0.0, 400.0);
        const CPlotAxis yAxis(0.0, 5.0, false, 100.0, 0.0);
        CSubsetPolyline polyline;
        polyline.Build(c.x.data(), c.y.data(), c.x.size(), xAxis, yAxis, NULL_X, NULL_Y, 400.0);
        std::vector<std::size_t> sizes;
        for (const auto& run : Runs(polyline))
            sizes.push_back(run.size());
        EXPECT_EQ(sizes, c.runSizes);
        EXPECT_FALSE(polyline.bReduced());
    }
}

// More points than twice the width: each pixel column keeps at most four
// points a run, spanning exactly the lowest and highest pixel of the points that
// fall into it; every value without a place (null, zero where null is zero,
// NaN, infinite, not above zero on a log axis) is a gap, alone or in a block
// (which may end inside a column). A null value inside the data's range
// (here 20) must not be taken for data either.
TEST(SubsetPolylineTest, LargeSubsetsKeepEachColumnsExtremes)
{
    constexpr float NAN_Y = std::numeric_limits<float>::quiet_NaN();
    constexpr float INF_Y = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        float fNullY;
        bool bLogY;
        float fBad;  // put at scattered points and into a block
        float fSign; // of the data
    };
    const Case cases[] = {
        {"null", NULL_Y, false, NULL_Y, 1.0f},
        {"null within the data", 20.0f, false, 20.0f, 1.0f},
        {"null zero, negative zero", 0.0f, false, -0.0f, 1.0f},
        {"null zero, negative zero over negative data", 0.0f, false, -0.0f, -1.0f},
        {"null zero, zero", 0.0f, false, 0.0f, 1.0f},
        {"NaN", NULL_Y, false, NAN_Y, 1.0f},
        {"negative NaN", NULL_Y, false, -NAN_Y, -1.0f},
        {"infinite", NULL_Y, false, INF_Y, 1.0f},
        {"minus infinite", NULL_Y, false, -INF_Y, -1.0f},
        {"zero on a log axis", NULL_Y, true, 0.0f, 1.0f},
        {"negative zero on a log axis", NULL_Y, true, -0.0f, 1.0f},
        {"negative on a log axis", NULL_Y, true, -3.0f, 1.0f},
    };
    const std::size_t n = 100001;
    const double dWidth = 800.0;
    for (const Case& c : cases)
    {
        std::vector<double> x(n);
        std::vector<float> y(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            x[i] = static_cast<double>(i);
            // noise with spikes, deterministic
            const std::size_t h = (i * 2654435761u) % 1000;
            y[i] = c.fSign * static_cast<float>(20.0 + h / 100.0 + (i % 997 == 0 ? 50.0 : 0.0));
            if (i % 4999 == 3)
                y[i] = c.fBad;
        }
        for (std::size_t i = 50000; i < 50500; ++i)
            y[i] = c.fBad;
        const auto bPlaced = [&](float fY) { return std::isfinite(fY) && fY != c.fNullY; };
        const CPlotAxis xAxis(0.0, static_cast<double>(n - 1), false, 0.0, dWidth - 1.0);
        const CPlotAxis yAxis(c.bLogY ? 1.0 : -100.0, 100.0, c.bLogY, 599.0, 0.0);
        CSubsetPolyline polyline;
        polyline.Build(x.data(), y.data(), n, xAxis, yAxis, NULL_X, c.fNullY, dWidth, true);
        ASSERT_TRUE(polyline.bReduced()) << c.what;

        // Brute force: the runs between gaps and every column's extremes.
        std::size_t nRuns = 0;
        std::map<double, std::pair<double, double>> expected;
        for (std::size_t i = 0; i < n; ++i)
        {
            if (!bPlaced(y[i]) || (c.bLogY && !(y[i] > 0.0f)))
                continue;
            nRuns += i == 0 || !bPlaced(y[i - 1]) || (c.bLogY && !(y[i - 1] > 0.0f)) ? 1 : 0;
            const double dColumn = std::floor(xAxis.dToPixel(x[i]));
            const double dPixel = yAxis.dToPixel(y[i]);
            auto [it, bNew] = expected.try_emplace(dColumn, dPixel, dPixel);
            it->second.first = std::min(it->second.first, dPixel);
            it->second.second = std::max(it->second.second, dPixel);
        }
        std::map<double, std::pair<double, double>> drawn;
        for (const PLOTPOINT& point : polyline.Points())
        {
            auto [it, bNew] = drawn.try_emplace(point.dX, point.dY, point.dY);
            it->second.first = std::min(it->second.first, point.dY);
            it->second.second = std::max(it->second.second, point.dY);
        }
        EXPECT_EQ(polyline.RunEnds().size(), nRuns) << c.what;
        EXPECT_EQ(drawn, expected) << c.what;
        // Four points a column, and a column that a gap splits holds both parts.
        EXPECT_LE(polyline.Points().size(), 4u * (static_cast<std::size_t>(dWidth) + nRuns))
            << c.what;
    }
}

// Values far outside the range stay within the painter's reach.
TEST(SubsetPolylineTest, FarValuesAreLimited)
{
    const double x[] = {1, 2, 3};
    const float y[] = {1.0f, 3.0e30f, -3.0e30f};
    const CPlotAxis xAxis(1.0, 3.0, false, 0.0, 100.0);
    const CPlotAxis yAxis(0.0, 5.0, false, 100.0, 0.0);
    CSubsetPolyline polyline;
    polyline.Build(x, y, 3, xAxis, yAxis, NULL_X, NULL_Y, 100.0);
    ASSERT_EQ(polyline.Points().size(), 3u);
    EXPECT_EQ(polyline.Points()[1].dY, -CSubsetPolyline::PIXEL_LIMIT);
    EXPECT_EQ(polyline.Points()[2].dY, CSubsetPolyline::PIXEL_LIMIT);
}

// Ascending frequencies take each column's points in one step, other data
// point by point; both give the same columns. The same points with the X
// values of neighbours in one pixel column swapped (the columns, and so the
// picture, unchanged, the order no longer ascending) must draw the same path,
// on linear, logarithmic and reversed axes, with gaps, values a log axis
// cannot place and values outside the range.
TEST(SubsetPolylineTest, AscendingDataDrawsAsPointByPoint)
{
    const std::size_t n = 20000;
    const double dWidth = 800.0;
    struct Case
    {
        const char* what;
        double dMinX, dMaxX;
        bool bLogX;
        double dMinY, dMaxY;
        bool bLogY;
        double dFirstX, dLastX; // the data, beyond the axis where wider
    };
    const Case cases[] = {
        {"linear", 30.0, 1000.0, false, -20.0, 80.0, false, 30.0, 1000.0},
        {"outside the range", 100.0, 200.0, false, 0.0, 60.0, false, -1e12, 1e12},
        {"log frequency", 1e4, 1e9, true, -20.0, 80.0, false, -1e3, 1e9},
        {"log amplitude", 30.0, 1000.0, false, 0.1, 100.0, true, 30.0, 1000.0},
        {"reversed", 1000.0, 30.0, false, 80.0, -20.0, false, 30.0, 1000.0},
    };
    for (const Case& c : cases)
    {
        const CPlotAxis xAxis(c.dMinX, c.dMaxX, c.bLogX, 0.0, dWidth - 1.0);
        const CPlotAxis yAxis(c.dMinY, c.dMaxY, c.bLogY, 599.0, 0.0);
        std::vector<double> x(n);
        std::vector<float> y(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / (n - 1);
            x[i] = c.bLogX && c.dFirstX > 0 ? c.dFirstX * std::pow(c.dLastX / c.dFirstX, t)
                                            : c.dFirstX + (c.dLastX - c.dFirstX) * t;
            const std::size_t h = (i * 2654435761u) % 1000;
            y[i] = static_cast<float>(h / 20.0 - (i % 1999 == 0 ? 30.0 : 0.0));
        }
        for (std::size_t i = 7000; i < 7300; ++i)
            y[i] = NULL_Y;
        x[12000] = NULL_X;
        const auto column = [&](std::size_t i)
        {
            const bool bPlaced = x[i] != NULL_X && xAxis.bCanPlace(x[i]);
            return bPlaced
                       ? std::floor(std::clamp(xAxis.dToPixel(x[i]), -CSubsetPolyline::PIXEL_LIMIT,
                                               CSubsetPolyline::PIXEL_LIMIT))
                       : std::nan("");
        };
        std::vector<double> swapped = x;
        std::size_t nSwaps = 0;
        for (std::size_t i = 1; i + 1 < n; i += 2)
            if (x[i] != x[i + 1] && column(i) == column(i + 1))
            {
                std::swap(swapped[i], swapped[i + 1]);
                ++nSwaps;
            }
        ASSERT_GT(nSwaps, n / 4) << c.what;

        CSubsetPolyline ascending;
        ascending.Build(x.data(), y.data(), n, xAxis, yAxis, NULL_X, NULL_Y, dWidth);
        CSubsetPolyline pointByPoint;
        pointByPoint.Build(swapped.data(), y.data(), n, xAxis, yAxis, NULL_X, NULL_Y, dWidth);
        ASSERT_TRUE(ascending.bReduced()) << c.what;
        EXPECT_EQ(ascending.RunEnds(), pointByPoint.RunEnds()) << c.what;
        EXPECT_EQ(Pixels(ascending), Pixels(pointByPoint)) << c.what;

        // X known to ascend plainly draws the same path unchecked.
        std::vector<double> plain = x;
        plain[12000] = (x[11999] + x[12001]) / 2.0;
        if (!xAxis.bCanPlace(plain[0]))
            continue;
        CSubsetPolyline checked;
        checked.Build(plain.data(), y.data(), n, xAxis, yAxis, NULL_X, NULL_Y, dWidth);
        CSubsetPolyline known;
        known.Build(plain.data(), y.data(), n, xAxis, yAxis, NULL_X, NULL_Y, dWidth, true);
        EXPECT_EQ(known.RunEnds(), checked.RunEnds()) << c.what;
        EXPECT_EQ(Pixels(known), Pixels(checked)) << c.what;
    }
}
