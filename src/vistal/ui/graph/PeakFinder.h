#pragma once
// The peak search of the trace graph view over one subset's points: the
// search of one peak from a point in one direction, and the six searches the
// view's peak commands run on it. Pure functions over the point values (the
// graph's X in its frequency unit, Y in its amplitude unit); no graph, no Qt.
//
// A peak is the highest point of a rise of at least the excursion above the
// lowest point before it that is followed by a fall of at least the
// excursion; a rise cut off by the window's end does not count.
//
// Any thread; nothing is kept between calls.

#include <optional>
#include <span>

// The searches of GraphFindPeak, by their numbers.
enum FIND_PEAK_TYPE
{
    FIND_HIGHEST_PEAK = 0,
    FIND_LOWEST_PEAK = 1,
    FIND_NEXT_PEAK_HIGHER = 2,
    FIND_NEXT_PEAK_LOWER = 3,
    FIND_NEXT_PEAK_LEFT = 4,
    FIND_NEXT_PEAK_RIGHT = 5
};

struct PEAK
{
    int nIndex = 0;
    float fValue = 0.0f;
    bool operator==(const PEAK&) const = default;
};

namespace peak_finder
{
// The fixed excursion of the view's searches (dB).
inline constexpr double EXCURSION = 6.0;

// One peak from index nFrom to the right (bRight) or to the left, within the
// window dStart..dStop. x and y hold the same number of points. None from an
// index outside the points, when no point lies above the window's start, or
// when no peak is confirmed before the walk leaves the window or the points.
std::optional<PEAK> FindPeak(std::span<const double> x, std::span<const float> y, int nFrom,
                             bool bRight, double dStart, double dStop, double dExcursion);

// The point a search of that type moves the cursor to from point nCursor;
// none when the cursor stays.
//   highest / lowest: over every peak found from index 0 rightwards, each
//     search starting at the peak before; the first of equal values;
//   next higher / lower: the peak whose value exceeds (falls below) the
//     cursor point's value by the smallest difference; the first of equal
//     differences;
//   next left / right: one search from the cursor point in that direction.
std::optional<int> FindPeakOfType(FIND_PEAK_TYPE eType, std::span<const double> x,
                                  std::span<const float> y, int nCursor, double dStart,
                                  double dStop, double dExcursion = EXCURSION);
} // namespace peak_finder
