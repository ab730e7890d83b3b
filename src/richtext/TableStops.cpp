/*
 * Turns column widths into running tab positions, each width plus COLUMN_GAP: widths {1000, 500}
 * give stops 1120 and 1740.
 */
#include "richtext/TableStops.h"

namespace table_stops
{
std::vector<int> Stops(const std::vector<int>& textWidths)
{
    std::vector<int> stops;
    stops.reserve(textWidths.size());
    int edge = 0;
    for (int width : textWidths)
        stops.push_back(edge += width + COLUMN_GAP);
    return stops;
}
} // namespace table_stops
