/*
 * Checks that CImagePolyline sets exactly the expected pixels of a polyline drawn into a QImage
 * under a clip rectangle. Blank makes a white image, Drawn draws a point list onto one with a
 * given clip, and Inked reads back the set of inked pixel coordinates, so each test compares pixel
 * sets or whole images. The tests cover fixed segments with known pixels, random segments that
 * must draw the same reversed and under any clip, and a trace that CSubsetPolyline reduces to
 * pixel columns, which must draw the same picture as every one of its points.
 */
#include "graphkit/ImagePolyline.h"
#include "graphkit/SubsetPolyline.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace image_polyline_test
{
// Both colours carry an alpha of 0xFF. Format_RGB32 reads pixels back as opaque, so this lets
// pixel() compare exactly equal to them.
constexpr QRgb WHITE = 0xFFFFFFFF;
constexpr QRgb INK = 0xFF102030;

QImage Blank(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(WHITE);
    return image;
}

// The pairs are (x, y) in a set, so a comparison ignores drawing order and pixels set twice.
std::set<std::pair<int, int>> Inked(const QImage& image)
{
    std::set<std::pair<int, int>> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == INK)
                pixels.emplace(x, y);
    return pixels;
}

// The clip is passed separately from the image size, so one image can be drawn under different
// clips.
QImage Drawn(const std::vector<PLOTPOINT>& points, const QSize& size, const QRect& clip)
{
    QImage image = Blank(size);
    CImagePolyline(image, clip, INK).Draw(points.data(), points.size());
    return image;
}
} // namespace image_polyline_test

// A point is the pixel that holds it; a segment steps along its longer axis,
// one pixel a step, both ends included, the other coordinate rounded to the
// nearest pixel, halves upwards.
TEST(ImagePolylineTest, SegmentsSetTheirLinesPixels)
{
    struct Case
    {
        const char* what;
        std::vector<PLOTPOINT> points;
        std::set<std::pair<int, int>> pixels;
    };
    // For "shallow", X is the longer axis, so it takes five steps x = 0..4 with y = x/2 = 0, 0.5,
    // 1, 1.5, 2, rounded halves up to 0, 1, 1, 2, 2. For "steep upwards", Y takes seven steps from
    // 6 down to 0, and at y = 3 the x of 1.5 rounds up to 2.
    const Case cases[] = {
        {"a point", {{3.7, 4.2}}, {{3, 4}}},
        {"a column", {{2.0, 5.9}, {2.5, 2.0}}, {{2, 2}, {2, 3}, {2, 4}, {2, 5}}},
        {"shallow", {{0, 0}, {4, 2}}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {"shallow backwards", {{4, 2}, {0, 0}}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {"steep upwards",
         {{1, 6}, {2, 0}},
         {{1, 6}, {1, 5}, {1, 4}, {2, 3}, {2, 2}, {2, 1}, {2, 0}}},
        {"diagonal", {{0, 3}, {3, 0}}, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
        {"a bend", {{0, 0}, {2, 0}, {2, 2}}, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}},
    };
    // The clip covers the whole 8 by 8 image, so nothing is cut away, and the message names the
    // failing case.
    for (const Case& c : cases)
        EXPECT_EQ(image_polyline_test::Inked(
                      image_polyline_test::Drawn(c.points, QSize(8, 8), QRect(0, 0, 8, 8))),
                  c.pixels)
            << c.what;
}

// Random segments, many reaching far outside: drawn either way they set the
// same pixels, and a clip cuts exactly its part out of the picture without
// the clip (which inside the image is one pixel a step along the longer axis,
// each next to the one before).
TEST(ImagePolylineTest, ASegmentDrawsTheSameEitherWayAndUnderAnyClip)
{
    // A fixed seed makes a failure repeatable from the printed n.
    std::mt19937 random(7);
    const QSize size(120, 90);
    // The clips are the whole image, an interior rectangle, a single pixel, and one that reaches
    // past the image on three sides.
    const QRect clips[] = {QRect(0, 0, 120, 90), QRect(10, 5, 70, 60), QRect(50, 40, 1, 1),
                           QRect(-20, -20, 30, 200)};
    for (int n = 0; n < 500; ++n)
    {
        // One draw in eight lands at plus or minus PIXEL_LIMIT and one in eight is an integer in
        // [-1000, 999]. The rest fall in [-5, nExtent - 5) in steps of a thousandth, so extents of
        // 130 and 100 reach past both edges of the 120 by 90 image.
        const auto coordinate = [&](int nExtent) -> double
        {
            switch (random() % 8)
            {
            case 0:
                return (random() % 2 ? 1 : -1) * CSubsetPolyline::PIXEL_LIMIT;
            case 1:
                return static_cast<double>(random() % 2000) - 1000.0;
            default:
                return static_cast<double>(random() % (nExtent * 1000)) / 1000.0 - 5.0;
            }
        };
        const std::vector<PLOTPOINT> forwards = {{coordinate(130), coordinate(100)},
                                                 {coordinate(130), coordinate(100)}};
        const std::vector<PLOTPOINT> backwards = {forwards[1], forwards[0]};
        // The unclipped picture is the reference both for the reversed draw and for every clipped
        // draw.
        const QImage whole = image_polyline_test::Drawn(forwards, size, QRect(QPoint(0, 0), size));
        ASSERT_EQ(image_polyline_test::Drawn(backwards, size, QRect(QPoint(0, 0), size)), whole)
            << n;
        for (const QRect& clip : clips)
        {
            // The expected image keeps only those pixels of the unclipped picture that lie inside
            // the clip. For the clip at (-20, -20), that is the columns 0 to 9.
            QImage expected = image_polyline_test::Blank(size);
            for (const auto& [x, y] : image_polyline_test::Inked(whole))
                if (clip.contains(x, y))
                    expected.setPixel(x, y, image_polyline_test::INK);
            ASSERT_EQ(image_polyline_test::Drawn(forwards, size, clip), expected) << n;
        }
        // Flooring gives the pixel each end lies in. The shape checks below need both ends inside
        // the image, because pixels outside it are never set.
        const int nX1 = static_cast<int>(std::floor(forwards[0].dX));
        const int nY1 = static_cast<int>(std::floor(forwards[0].dY));
        const int nX2 = static_cast<int>(std::floor(forwards[1].dX));
        const int nY2 = static_cast<int>(std::floor(forwards[1].dY));
        const QRect inside(QPoint(0, 0), size);
        if (!inside.contains(nX1, nY1) || !inside.contains(nX2, nY2))
            continue;
        const std::set<std::pair<int, int>> pixels = image_polyline_test::Inked(whole);
        // When both extents are equal (a diagonal), the segment counts as steep. The count check
        // uses the larger extent either way.
        const bool bSteep = std::abs(nY2 - nY1) >= std::abs(nX2 - nX1);
        // There is one pixel for each step along the longer axis, with both ends included: from
        // (0, 3) to (3, 0) that is 1 + 3 = 4 pixels.
        ASSERT_EQ(pixels.size(), 1u + std::max(std::abs(nX2 - nX1), std::abs(nY2 - nY1))) << n;
        ASSERT_TRUE(pixels.count({nX1, nY1}) && pixels.count({nX2, nY2})) << n;
        // Keyed by the longer axis, neighbouring steps may differ by at most one in the other
        // coordinate, so the line has no jumps.
        std::map<int, int> byMajor;
        for (const auto& [x, y] : pixels)
            byMajor[bSteep ? y : x] = bSteep ? x : y;
        for (auto it = std::next(byMajor.begin()); it != byMajor.end(); ++it)
            ASSERT_LE(std::abs(it->second - std::prev(it)->second), 1) << n;
    }
}

// A trace reduced to its pixel columns draws exactly the picture of all its
// points, on linear, logarithmic and reversed axes, with gaps, values a log
// axis cannot place and values beyond the plot on every side; in order of
// frequency and with neighbours in one column swapped.
TEST(ImagePolylineTest, AReducedTraceDrawsThePictureOfAllItsPoints)
{
    // These are the null markers of X and Y. NULL_Y is a float because the Y data is single
    // precision.
    constexpr double NULL_X = -9999999.9999999;
    constexpr float NULL_Y = -9.9999e30f;
    struct Case
    {
        const char* what;
        double dMinX, dMaxX;
        bool bLogX;
        double dMinY, dMaxY;
        bool bLogY;
        bool bSwapped;
    };
    // The log amplitude range starts at 0.5, so the lowered values below cannot be placed. "Zoomed
    // in" leaves most points outside in X. "Not ascending" swaps neighbours within a pixel column.
    const Case cases[] = {
        {"linear", 30.0, 1000.0, false, -20.0, 80.0, false, false},
        {"log frequency", 3e4, 1e9, true, -20.0, 80.0, false, false},
        {"log amplitude", 30.0, 1000.0, false, 0.5, 100.0, true, false},
        {"reversed", 1000.0, 30.0, false, 80.0, -20.0, false, false},
        {"zoomed in", 300.0, 310.0, false, 20.0, 40.0, false, false},
        {"not ascending", 30.0, 1000.0, false, -20.0, 80.0, false, true},
    };
    const QSize size(400, 300);
    // The plot rectangle sets both the pixel ranges of the axes and the clip of each draw.
    const QRect plot(20, 10, 360, 270);
    const std::size_t n = 20000;
    for (const Case& c : cases)
    {
        const CPlotAxis xAxis(c.dMinX, c.dMaxX, c.bLogX, plot.left(), plot.right());
        // Y maps its minimum to the bottom pixel, so larger values are drawn higher.
        const CPlotAxis yAxis(c.dMinY, c.dMaxY, c.bLogY, plot.bottom(), plot.top());
        std::vector<double> x(n);
        std::vector<float> y(n);
        std::mt19937 random(11);
        for (std::size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / (n - 1);
            // t runs from 0 to 1 over the points, so X spans 30 to 1000 linearly, or 3e4 to 1e9
            // geometrically on a log axis.
            x[i] = c.bLogX ? 3e4 * std::pow(1e9 / 3e4, t) : 30.0 + 970.0 * t;
            // Noise, emitters, steps beyond the plot and values a log axis
            // cannot place.
            double dLevel = 10.0 + static_cast<double>(random() % 1000) / 50.0;
            // 40 of every 2000 points rise by 200, above every Y maximum in the cases.
            if (i % 2000 < 40)
                dLevel += 200.0;
            // 30 of every 3001 points drop by 300. That puts them below every linear minimum, and
            // at or below zero where a log axis cannot place them.
            if (i % 3001 < 30)
                dLevel -= 300.0;
            y[i] = static_cast<float>(dLevel);
        }
        // 300 null Y values in a row split the trace into separate runs.
        for (std::size_t i = 7000; i < 7300; ++i)
            y[i] = NULL_Y;
        x[12000] = NULL_X;
        // Only pairs whose X values fall in the same pixel column are swapped, so the columns
        // still ascend while the points within them do not.
        if (c.bSwapped)
            for (std::size_t i = 1; i + 1 < n; i += 2)
                if (std::floor(xAxis.dToPixel(x[i])) == std::floor(xAxis.dToPixel(x[i + 1])))
                    std::swap(x[i], x[i + 1]);

        CSubsetPolyline reduced;
        reduced.Build(x.data(), y.data(), n, xAxis, yAxis, NULL_X, NULL_Y, plot.width());
        // This assertion makes sure the comparison really exercises the reduced path: 20000 points
        // over 360 columns.
        ASSERT_TRUE(reduced.bReduced()) << c.what;
        QImage fromColumns = image_polyline_test::Blank(size);
        CImagePolyline columns(fromColumns, plot, image_polyline_test::INK);
        std::size_t nStart = 0;
        // RunEnds holds end indexes into Points(). Each run is drawn on its own, from the previous
        // end to this one, so gaps are not bridged.
        for (std::size_t nEnd : reduced.RunEnds())
        {
            columns.Draw(reduced.Points().data() + nStart, nEnd - nStart);
            nStart = nEnd;
        }

        QImage fromPoints = image_polyline_test::Blank(size);
        CImagePolyline all(fromPoints, plot, image_polyline_test::INK);
        std::vector<PLOTPOINT> run;
        // endRun draws the collected points as one polyline and starts a new one. A run may be
        // empty when two skipped points follow each other.
        const auto endRun = [&]
        {
            all.Draw(run.data(), run.size());
            run.clear();
        };
        for (std::size_t i = 0; i < n; ++i)
        {
            // These conditions mirror the points the reduction leaves out: null markers and values
            // an axis cannot place. Each one ends the current run.
            if (x[i] == NULL_X || y[i] == NULL_Y || !xAxis.bCanPlace(x[i]) ||
                !yAxis.bCanPlace(y[i]))
            {
                endRun();
                continue;
            }
            // Far-off pixels are clamped to plus or minus PIXEL_LIMIT before drawing.
            const auto limit = [](double dPixel) {
                return std::clamp(dPixel, -CSubsetPolyline::PIXEL_LIMIT,
                                  CSubsetPolyline::PIXEL_LIMIT);
            };
            run.push_back({limit(xAxis.dToPixel(x[i])), limit(yAxis.dToPixel(y[i]))});
        }
        endRun();
        // Requiring over 1000 inked pixels stops two blank images from passing as equal.
        EXPECT_GT(image_polyline_test::Inked(fromPoints).size(), 1000u) << c.what;
        EXPECT_EQ(fromColumns, fromPoints) << c.what;
    }
}
