#include "graphkit/SubsetPolyline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
// points, spanning exactly the lowest and highest pixel of the points that
// fall into it; the gap stays a gap.
TEST(SubsetPolylineTest, LargeSubsetsKeepEachColumnsExtremes)
{
    const std::size_t n = 100001;
    std::vector<double> x(n);
    std::vector<float> y(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        x[i] = static_cast<double>(i);
        // noise with spikes, deterministic
        const std::size_t h = (i * 2654435761u) % 1000;
        y[i] = static_cast<float>(20.0 + h / 100.0 + (i % 997 == 0 ? 50.0 : 0.0));
    }
    for (std::size_t i = 50000; i < 50500; ++i)
        y[i] = NULL_Y;
    const double dWidth = 800.0;
    const CPlotAxis xAxis(0.0, static_cast<double>(n - 1), false, 0.0, dWidth - 1.0);
    const CPlotAxis yAxis(0.0, 100.0, false, 599.0, 0.0);
    CSubsetPolyline polyline;
    polyline.Build(x.data(), y.data(), n, xAxis, yAxis, NULL_X, NULL_Y, dWidth);
    ASSERT_TRUE(polyline.bReduced());
    EXPECT_EQ(polyline.RunEnds().size(), 2u);
    EXPECT_LE(polyline.Points().size(), 4u * static_cast<std::size_t>(dWidth));

    // Brute force: every column's pixel extremes.
    std::map<double, std::pair<double, double>> expected;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (y[i] == NULL_Y)
            continue;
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
    EXPECT_EQ(drawn, expected);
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
