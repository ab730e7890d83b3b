#include "ravlindll/VrexSourceMapEntry.h"

#include <gtest/gtest.h>

namespace
{
EventEntryPtr SourceEvent(std::uint32_t select, std::uint32_t code, const char* description = "")
{
    auto entry = std::make_shared<VrexEventEntry>();
    entry->SetEventCode({select, code});
    entry->SetDescription(description);
    return entry;
}

// An event as SendEvent makes it from an HRESULT.
EventEntryPtr FromResult(std::uint32_t hr, const char* description = "")
{
    return SourceEvent(hr | 0x0007FE00, hr, description);
}

EventSpec Logged(bool bLogged)
{
    return {LATM, 1, bLogged ? 1 : 0};
}
} // namespace

TEST(VrexSourceMapEntry, WithoutARegisteredMatchTheEventTypeDecides)
{
    CVrexSourceMapEntry source;
    ASSERT_TRUE(source.bInit(nullptr, {"h", 1, "", "", ""}, {}, {}));
    const std::pair<std::uint32_t, bool> types[] = {
        {0x20000000, true},  {0x60000000, true},  {0xA0000000, true},  {0xE0000000, true},
        {0x30000000, false}, {0x70000000, false}, {0xB0000000, false}, {0xF0000000, false},
    };
    for (auto [type, bLogged] : types)
    {
        // Bit 29 always counts as set, so 0x0... and 0x8... are the 0x2... and 0xA... rows.
        EXPECT_EQ(source.bIsLogged(*SourceEvent(type | 0x7FE01, 5)), bLogged) << std::hex << type;
        EXPECT_EQ(source.bIsLogged(*SourceEvent((type & ~0x20000000u) | 0x7FE01, 5)), bLogged)
            << std::hex << type;
    }
}

TEST(VrexSourceMapEntry, TheFirstMatchingRegisteredEventDecides)
{
    CVrexSourceMapEntry source;
    // A failure code registered as not logged keeps it out of the log,
    // though its type (0xA0000000) would be logged.
    ASSERT_TRUE(source.bInit(nullptr, {},
                             {FromResult(0x80004005), FromResult(0x80004005, "x"),
                              SourceEvent(0x00000200, 0, "*"), SourceEvent(0x00000200, 0)},
                             {Logged(false), Logged(true), Logged(false), Logged(true)}));
    struct Case
    {
        EventEntryPtr event;
        bool bLogged;
    };
    const Case cases[] = {
        {FromResult(0x80004005), false},
        {FromResult(0x80004005, "x"), false}, // the first registration matches already
        {FromResult(0x30000001, "*"), false}, // "*" is plain text: equal
        {FromResult(0x30000001, "other"), true},
        {SourceEvent(0xB0000000, 1), false}, // no registration: by type
    };
    for (const Case& c : cases)
        EXPECT_EQ(source.bIsLogged(*c.event), c.bLogged)
            << std::hex << c.event->GetEventCode().ECselect << " " << c.event->GetDescription();
}

TEST(VrexSourceMapEntry, ListsOfDifferentLengthOrNullEntriesAreRefused)
{
    CVrexSourceMapEntry source;
    EXPECT_FALSE(source.bInit(nullptr, {}, {FromResult(1)}, {}));
    EXPECT_FALSE(source.bInit(nullptr, {}, {nullptr}, {Logged(true)}));
    EXPECT_TRUE(source.Events().empty());
}
