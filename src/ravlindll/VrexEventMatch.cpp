/*
 * Decides whether a pattern accepts an event. bCodeMatches compares the two code words, and
 * bLocationMatches checks host, process id, subsystem, component and view in turn. bViewMatches
 * walks pattern and view side by side, one segment at a time. Nothing here keeps state or takes a
 * lock.
 */
#include "ravlindll/VrexEventMatch.h"

#include <algorithm>

namespace
{
// An empty or "*" pattern accepts any name, an empty one included; any other pattern accepts only
// the same text.
bool bNameMatches(const std::string& pattern, const std::string& name)
{
    return pattern.empty() || pattern == "*" || (!name.empty() && pattern == name);
}
} // namespace

namespace event_match
{
bool bCodeMatches(const EventCode& pattern, const EventCode& event)
{
    if (pattern.ECselect == event.ECselect && pattern.ECcode == event.ECcode)
        return true;
    // Mask case: a pattern 0x20000000 with code 0 accepts an event 0x20000003 with code 5, since
    // 0x20000000 & 0x20000003 is 0x20000000. A pattern of 0 and 0 accepts every event.
    return pattern.ECcode == 0 && (pattern.ECselect & event.ECselect) == pattern.ECselect;
}

bool bLocationMatches(const Loc& pattern, const Loc& location)
{
    // An empty host pattern is no wildcard: it accepts only an empty host name.
    return (pattern.hostName == "*" || pattern.hostName == location.hostName) &&
           (pattern.processId == 0 || pattern.processId == location.processId) &&
           bNameMatches(pattern.subSystemName, location.subSystemName) &&
           bNameMatches(pattern.componentName, location.componentName) &&
           bViewMatches(pattern.viewName, location.viewName);
}

bool bViewMatches(std::string_view pattern, std::string_view view)
{
    if (pattern.empty())
        return true;
    if (view.empty())
        return pattern.find_first_not_of("*/") == std::string_view::npos;
    std::size_t p = 0;
    std::size_t v = 0;
    for (;;)
    {
        if (v == view.size())
            return p == pattern.size();
        if (p == pattern.size())
            return false;
        if (pattern[p] == '*')
        {
            // The rest of the segment in both; then both end or both go on.
            p = std::min(pattern.find('/', p), pattern.size());
            v = std::min(view.find('/', v), view.size());
            if (p == pattern.size() && v == view.size())
                return true;
            if (p == pattern.size() || v == view.size())
                return false;
            ++p;
            ++v;
        }
        else if (pattern[p] == view[v])
        {
            ++p;
            ++v;
        }
        else
            return false;
    }
}
} // namespace event_match
