/*
 * Runs tables of pattern and value pairs through the three event_match matchers: views split at
 * '/', locations compared field by field, and event codes compared exactly or by mask. Each row
 * gives the expected result, and the failure message names the pair.
 */
#include "ravlindll/VrexEventMatch.h"

#include <gtest/gtest.h>

using event_match::bCodeMatches;
using event_match::bLocationMatches;
using event_match::bViewMatches;

TEST(VrexEventMatch, ViewPatterns)
{
    struct Case
    {
        const char* pattern;
        const char* view;
        bool bMatches;
    };
    // A view pattern needs as many '/'-separated segments as the view, and a trailing '*' in a
    // segment takes whatever follows, so "Ma*" takes "Main". An empty pattern takes any view, and
    // an empty view passes only patterns made of '*' and '/'.
    const Case cases[] = {
        {"Main/*", "Main/Graph", true},
        {"Main/*", "Main", false},
        {"Main/*", "Main/Graph/Axis", false},
        {"Ma*/Graph", "Main/Graph", true},
        {"Ma*/Graph", "Main/List", false},
        {"*/*", "Main/Graph", true},
        {"*", "Main", true},
        {"*", "Main/Graph", false},
        {"Main", "Main", true},
        {"Main", "main", false}, // case counts
        {"Main", "Main/Graph", false},
        {"Main/Graph", "Main", false},
        {"", "Main/Graph", true}, // an empty pattern matches every view
        {"", "", true},
        {"*", "", true}, // an empty view matches only "*" and "/" patterns
        {"*/", "", true},
        {"/", "", true},
        {"Main", "", false},
        {"*x", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bViewMatches(c.pattern, c.view), c.bMatches) << c.pattern << " ~ " << c.view;
}

TEST(VrexEventMatch, LocationPatterns)
{
    const Loc location{"bench", 42, "Main", "Graph", "Main/Graph"};
    struct Case
    {
        const char* what;
        Loc pattern;
        bool bMatches;
    };
    // The host must equal the pattern's host unless the pattern host is "*", and an empty host is
    // no wildcard; process id 0 and an empty subsystem, component or view accept any value.
    const Case cases[] = {
        {"all wildcards", {"*", 0, "", "", ""}, true},
        {"star texts", {"*", 0, "*", "*", "*/*"}, true},
        {"equal", {"bench", 42, "Main", "Graph", "Main/Graph"}, true},
        {"other host", {"lab", 0, "", "", ""}, false},
        {"host case", {"Bench", 0, "", "", ""}, false},
        {"empty host is no wildcard", {"", 0, "", "", ""}, false},
        {"other process", {"*", 41, "", "", ""}, false},
        {"other subsystem", {"*", 0, "Setup", "", ""}, false},
        {"other component", {"*", 0, "", "List", ""}, false},
        {"other view", {"*", 0, "", "", "Main/List"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bLocationMatches(c.pattern, location), c.bMatches) << c.what;

    // A subsystem or component the pattern names must be present.
    EXPECT_FALSE(bLocationMatches({"*", 0, "Main", "", ""}, {"bench", 42, "", "", ""}));
    // A "*" subsystem or component also accepts an empty one, which a named one does not.
    EXPECT_TRUE(bLocationMatches({"*", 0, "*", "*", ""}, {"bench", 42, "", "", ""}));
}

TEST(VrexEventMatch, CodesMatchExactlyOrByMask)
{
    struct Case
    {
        EventCode pattern;
        EventCode event;
        bool bMatches;
    };
    // When the pattern's code is 0, its select acts as a mask: 0x200 takes 0x2007FE00, which has
    // that bit, but not 0x20000000. Otherwise both select and code must be equal.
    const Case cases[] = {
        {{0xA007FE05, 0x80004005}, {0xA007FE05, 0x80004005}, true},
        {{0xA007FE05, 0x80004005}, {0xA007FE05, 0x80004006}, false},
        {{0x00000200, 0}, {0x2007FE00, 0x00000000}, true},
        {{0x00000200, 0}, {0x20000000, 0x00000000}, false},
        {{0x80000000, 0}, {0xA007FE05, 0x80004005}, true}, // every failure
        {{0x80000000, 0}, {0x2007FE00, 0x00000001}, false},
        {{0, 0}, {0x30000001, 0x1234}, true}, // an empty mask takes all
    };
    for (const Case& c : cases)
        EXPECT_EQ(bCodeMatches(c.pattern, c.event), c.bMatches)
            << std::hex << c.pattern.ECselect << "/" << c.pattern.ECcode << " ~ "
            << c.event.ECselect;
}
