// The peak search of the trace graph view over plain point values.

#include "vistal/ui/graph/PeakFinder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
// Points at X = 1, 2, 3, ... with the given Y values.
std::vector<double> XFor(const std::vector<float>& y)
{
    // Each index i gets X = i + 1, so a window from 0.5 to a stop covers every point whose X is
    // below the stop; a stop of 4.5 keeps indexes 0 to 3 (X 1 to 4).
    std::vector<double> x(y.size());
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = double(i + 1);
    return x;
}
} // namespace

// Each case runs one search type over points at X = 1, 2, 3, ... and compares the returned index
// with the expected one, or with none.
TEST(PeakFinder, SearchesOfEachType)
{
    struct Case
    {
        const char* what;
        std::vector<float> y;
        FIND_PEAK_TYPE type;
        // Index that the relative searches (next higher, lower, left or right) start from; the
        // highest and lowest searches are given 0.
        int cursor;
        double stop; // the window runs from 0.5 to stop
        // Index of the peak found, or nullopt when the search finds none.
        std::optional<int> expected;
    };
    // Traces: in the second case, index 4 (30) rises from 0 and falls back to 0, but with a stop
    // of 4.5 that index (X = 5) lies outside the window. For next higher from index 5 (12), the
    // higher peaks are 20 and 30, and the smallest step up is 20 at index 1. For next lower from
    // index 1 (20), the lower peak is 12 at index 5.
    const Case cases[] = {
        {"a rise cut by the window end is no peak",
         {0, 0, 10, 20, 30, 0},
         FIND_HIGHEST_PEAK,
         0,
         4.5,
         std::nullopt},
        {"the same rise inside the window falls 6 dB",
         {0, 0, 10, 20, 30, 0},
         FIND_HIGHEST_PEAK,
         0,
         100,
         4},
        {"a plateau rising and falling 6 dB: its first highest point",
         {0, 6, 6, 6, 0},
         FIND_HIGHEST_PEAK,
         0,
         100,
         1},
        {"a rise of less than 6 dB is no peak",
         {0, 5.9f, 0},
         FIND_HIGHEST_PEAK,
         0,
         100,
         std::nullopt},
        {"two equal highest: the lower frequency", {0, 10, 0, 10, 0}, FIND_HIGHEST_PEAK, 0, 100, 1},
        {"lowest", {0, 20, 0, 10, 0, 30, 0}, FIND_LOWEST_PEAK, 0, 100, 3},
        {"next higher: the smallest step up",
         {0, 20, 0, 30, 0, 12, 0},
         FIND_NEXT_PEAK_HIGHER,
         5,
         100,
         1},
        {"next higher from above every peak stays",
         {0, 10, 0, 8, 0, 40},
         FIND_NEXT_PEAK_HIGHER,
         5,
         100,
         std::nullopt},
        {"next lower: the smallest step down",
         {0, 20, 0, 30, 0, 12, 0},
         FIND_NEXT_PEAK_LOWER,
         1,
         100,
         5},
        {"next right from the cursor", {0, 20, 0, 30, 0, 12, 0}, FIND_NEXT_PEAK_RIGHT, 2, 100, 3},
        {"next left from the cursor", {0, 20, 0, 30, 0, 12, 0}, FIND_NEXT_PEAK_LEFT, 4, 100, 3},
        {"next left that runs out of points: no peak",
         {20, 0, 0, 0},
         FIND_NEXT_PEAK_LEFT,
         3,
         100,
         std::nullopt},
    };
    // X is rebuilt for each case to match its number of Y values, and the case text is printed
    // with any failure.
    for (const Case& c : cases)
    {
        const std::vector<double> x = XFor(c.y);
        EXPECT_EQ(peak_finder::FindPeakOfType(c.type, x, c.y, c.cursor, 0.5, c.stop), c.expected)
            << c.what;
    }
}

TEST(PeakFinder, OneSearchFromAnIndexOutsideThePointsFindsNone)
{
    // A flat line of 1000 zeros with a single 20 at index 500.
    std::vector<float> y(1000, 0.0f);
    y[500] = 20.0f;
    const std::vector<double> x = XFor(y);
    struct Case
    {
        int from;
        std::optional<PEAK> expected;
    };
    // Starting indexes -1 and 1000 lie outside 0 to 999 and give none. Index 0 reaches the peak at
    // 500 with its value 20. The last index, 999, finds none.
    const Case cases[] = {
        {-1, std::nullopt}, {1000, std::nullopt}, {0, PEAK{500, 20.0f}}, {999, std::nullopt}};
    // The starting index is printed with any failure.
    for (const Case& c : cases)
        EXPECT_EQ(peak_finder::FindPeak(x, y, c.from, true, 0.5, 2000.0, peak_finder::EXCURSION),
                  c.expected)
            << c.from;
}
