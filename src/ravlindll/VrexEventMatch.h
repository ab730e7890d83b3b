#pragma once
// The matching rules of the event service: whether a registered or wanted
// event's code matches an event's, and whether a location pattern matches a
// location. Texts compare exactly (case counts); in location patterns "*" is
// the wildcard.

#include "ravlindll/EventRecords.h"

#include <string_view>

namespace event_match
{
// Both words equal, or the pattern's ECcode is 0 and every bit set in its
// ECselect is set in the event's (a code of 0 makes the selection a mask).
bool bCodeMatches(const EventCode& pattern, const EventCode& event);
// Host "*" or equal; process id 0 or equal; subsystem and component empty,
// "*" or equal to the location's non-empty one; view by bViewMatches.
bool bLocationMatches(const Loc& pattern, const Loc& location);
// An empty pattern matches every view; an empty view only a pattern of "*"
// and "/" alone. Otherwise the texts are compared from the start: a "*" in
// the pattern matches the rest of the current segment, and both must end,
// or reach a "/", together: "Main/*" matches "Main/Graph" but neither "Main"
// nor "Main/Graph/Axis"; "Ma*/Graph" matches "Main/Graph".
bool bViewMatches(std::string_view pattern, std::string_view view);
} // namespace event_match
